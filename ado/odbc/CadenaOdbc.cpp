#include "ado/odbc/CadenaOdbc.h"

#include "ado/CadenaConexion.h"
#include "ado/Constantes.h"
#include "ado/Proveedor.h"

namespace ado::odbc {

namespace {

[[noreturn]] void faltaControlador(const QString& texto) {
    throw FalloProveedor{{Error{adErrProviderNotFound, texto, 0, QStringLiteral("IM002"),
                                QStringLiteral("Quillon ODBC")}}};
}

const ControladorOdbc* buscar(const std::vector<ControladorOdbc>& instalados,
                              const QString& nombre) {
    for (const auto& c : instalados) {
        if (c.nombre.compare(nombre, Qt::CaseInsensitive) == 0) {
            return &c;
        }
    }
    return nullptr;
}

QString textoAjuste(const char* clave) {
    return QStringLiteral("la clave %1 de la seccion [%2] de %3")
        .arg(QLatin1String(clave), QLatin1String(kSeccionAjustes), QLatin1String(kArchivoAjustes));
}

// The driver named by the setting, or the first installed of the defaults.
// `paquetes` says what to install, for the message when none is there.
ControladorOdbc elegirControlador(const std::vector<ControladorOdbc>& instalados,
                                  const QString& ajuste, const char* clave,
                                  const QStringList& porDefecto, bool contieneBasta,
                                  const QString& clase, const QString& paquetes) {
    if (!ajuste.isEmpty()) {
        if (ajuste.contains(QLatin1Char('/'))) {
            return {ajuste, ajuste};  // a driver library given by its path
        }
        if (const auto* c = buscar(instalados, ajuste)) {
            return *c;
        }
        faltaControlador(
            QStringLiteral("El controlador ODBC \"%1\" indicado en %2 no esta instalado. %3, "
                           "o corrija esa clave.")
                .arg(ajuste, textoAjuste(clave), paquetes));
    }
    for (const QString& nombre : porDefecto) {
        if (const auto* c = buscar(instalados, nombre)) {
            return *c;
        }
    }
    if (contieneBasta) {
        for (const auto& c : instalados) {
            for (const QString& nombre : porDefecto) {
                if (c.nombre.contains(nombre, Qt::CaseInsensitive)) {
                    return c;
                }
            }
        }
    }
    faltaControlador(QStringLiteral("No hay ningun controlador ODBC %1 instalado. %2, o indique el "
                                    "nombre del controlador en %3.")
                         .arg(clase, paquetes, textoAjuste(clave)));
}

void agregar(QString& cadena, const char* clave, const QString& valor) {
    if (!valor.isEmpty()) {
        cadena += QLatin1String(clave) + QLatin1Char('=') + valorOdbc(valor) + QLatin1Char(';');
    }
}

QString conPuntoYComa(QString extra) {
    extra = extra.trimmed();
    if (!extra.isEmpty() && !extra.endsWith(QLatin1Char(';'))) {
        extra += QLatin1Char(';');
    }
    return extra;
}

bool esVerdadero(const QString& v) {
    const QString s = v.trimmed().toLower();
    return s == QLatin1String("yes") || s == QLatin1String("true") || s == QLatin1String("sspi") ||
           s == QLatin1String("1");
}

QString cadenaSqlServer(const std::vector<ParteCadena>& partes, const QString& usuario,
                        const QString& clave, const AjustesOdbc& ajustes,
                        const ControladorOdbc& driver) {
    const bool freeTds = driver.nombre.contains(QLatin1String("freetds"), Qt::CaseInsensitive) ||
                         driver.biblioteca.contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive);
    const Servidor srv =
        partirServidor(valorDe(partes, {"Server", "Data Source", "Address", "Addr"}));
    const bool integrada =
        usuario.isEmpty() && (esVerdadero(valorDe(partes, {"Trusted_Connection"})) ||
                              esVerdadero(valorDe(partes, {"Integrated Security"})));
    QString app = valorDe(partes, {"Application Name", "APP"});
    if (app.isEmpty()) {
        app = QStringLiteral("Quillon");
    }

    QString s = QStringLiteral("Driver={%1};").arg(driver.nombre);
    if (freeTds) {
        QString host = srv.host;
        if (!srv.instancia.isEmpty() && srv.puerto.isEmpty()) {
            host += QLatin1Char('\\') + srv.instancia;
        }
        agregar(s, "Server", host);
        agregar(s, "Port", srv.puerto);
    } else {
        QString server = srv.host;
        if (!srv.instancia.isEmpty()) {
            server += QLatin1Char('\\') + srv.instancia;
        }
        if (!srv.puerto.isEmpty()) {
            server += QLatin1Char(',') + srv.puerto;
        }
        agregar(s, "Server", server);
    }
    agregar(s, "Database", valorDe(partes, {"Database", "Initial Catalog"}));
    if (integrada) {
        s += QLatin1String("Trusted_Connection=yes;");
    } else {
        agregar(s, "UID", usuario);
        agregar(s, "PWD", clave);
    }
    if (freeTds) {
        // FreeTDS checks the certificate only against the "ca file" of freetds.conf.
        const QString nivel = ajustes.encrypt == QLatin1String("no") ? QStringLiteral("request")
                              : ajustes.encrypt == QLatin1String("strict")
                                  ? QStringLiteral("strict")
                                  : QStringLiteral("require");
        agregar(s, "Encryption", nivel);
        agregar(s, "ClientCharset", QStringLiteral("UTF-8"));
    } else {
        agregar(s, "Encrypt", ajustes.encrypt);
        agregar(s, "TrustServerCertificate",
                ajustes.trustServerCertificate ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    agregar(s, "APP", app);
    agregar(s, "WSID", valorDe(partes, {"Workstation ID", "WSID"}));
    return s + conPuntoYComa(ajustes.sqlServerExtra);
}

}  // namespace

std::vector<ParteCadena> partirCadena(const QString& cadena) {
    return CadenaConexion(cadena).pares();
}

QString valorDe(const std::vector<ParteCadena>& partes, std::initializer_list<const char*> claves) {
    for (const char* clave : claves) {
        for (const auto& [k, v] : partes) {
            if (k.compare(QLatin1String(clave), Qt::CaseInsensitive) == 0) {
                return v.isNull() ? QString(QLatin1String("")) : v;
            }
        }
    }
    return {};
}

QString valorOdbc(const QString& valor) {
    const bool necesita = valor.contains(QLatin1Char(';')) || valor.contains(QLatin1Char('{')) ||
                          valor.contains(QLatin1Char('}')) || valor.startsWith(QLatin1Char(' ')) ||
                          valor.endsWith(QLatin1Char(' '));
    if (!necesita) {
        return valor;
    }
    QString v = valor;
    v.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

Servidor partirServidor(const QString& servidor) {
    Servidor s;
    QString t = servidor.trimmed();
    if (t.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) {
        t = t.mid(4);
    }
    const qsizetype barra = t.indexOf(QLatin1Char('\\'));
    const qsizetype coma = t.lastIndexOf(QLatin1Char(','));
    if (coma >= 0) {
        s.puerto = t.mid(coma + 1).trimmed();
        t = t.left(coma);
    } else if (barra < 0 && t.count(QLatin1Char(':')) == 1) {
        const qsizetype dos = t.indexOf(QLatin1Char(':'));
        s.puerto = t.mid(dos + 1).trimmed();
        t = t.left(dos);
    }
    if (barra >= 0) {
        s.instancia = t.mid(barra + 1).trimmed();
        t = t.left(barra);
    }
    s.host = t.trimmed();
    // "(local)" and "." name this machine on Windows; the drivers here want a host name.
    if (s.host == QLatin1String(".") ||
        s.host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0) {
        s.host = QStringLiteral("localhost");
    }
    return s;
}

CadenaTraducida traducir(const QString& cadena, const QString& usuario, const QString& clave,
                         const AjustesOdbc& ajustes,
                         const std::vector<ControladorOdbc>& instalados) {
    const auto partes = partirCadena(cadena);
    CadenaTraducida t;
    const QString user =
        !usuario.isEmpty() ? usuario : valorDe(partes, {"UId", "User Id", "User", "UserName"});
    t.clave = !clave.isEmpty() ? clave : valorDe(partes, {"Pwd", "Password"});
    t.loginTimeout = ajustes.loginTimeout;
    bool ok = false;
    const int espera = valorDe(partes, {"Connect Timeout", "Connection Timeout"}).toInt(&ok);
    if (ok && espera >= 0) {
        t.loginTimeout = espera;
    }

    const QString proveedor = valorDe(partes, {"Provider"}).trimmed();
    const bool msdasql = proveedor.startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive);
    if (msdasql || (proveedor.isEmpty() && (!valorDe(partes, {"Driver"}).isNull() ||
                                            !valorDe(partes, {"DSN"}).isNull()))) {
        // Already ODBC (a DSN a DBA set up, or OLE DB's bridge to ODBC): the ODBC
        // part goes to the driver manager as it stands.
        t.plataforma = Plataforma::Odbc;
        const QString extendidas = valorDe(partes, {"Extended Properties"});
        if (!extendidas.isEmpty()) {
            t.odbc = extendidas;
        } else if (msdasql) {
            // The bridge's own keys stay out: its user and password go below
            // under the names drivers read.
            static const QStringList propias = {QStringLiteral("Provider"), QStringLiteral("UId"),
                                                QStringLiteral("User Id"),  QStringLiteral("User"),
                                                QStringLiteral("UserName"), QStringLiteral("Pwd"),
                                                QStringLiteral("Password")};
            for (const auto& [k, v] : partes) {
                if (!propias.contains(k, Qt::CaseInsensitive)) {
                    agregar(t.odbc, k.toUtf8().constData(), v);
                }
            }
        } else {
            t.odbc = cadena.trimmed();
        }
        const auto odbc = partirCadena(t.odbc);
        t.driver = valorDe(odbc, {"Driver", "DSN"});
        if (!t.odbc.isEmpty() && !t.odbc.endsWith(QLatin1Char(';'))) {
            t.odbc += QLatin1Char(';');
        }
        const QString clavePropia = valorDe(odbc, {"PWD", "Password"});
        if (msdasql) {
            // ADO's arguments, else the bridge's User ID and Password, unless the
            // ODBC part names its own.
            if (!usuario.isEmpty() || valorDe(odbc, {"UID"}).isNull()) {
                agregar(t.odbc, "UID", user);
            }
            if (!clave.isEmpty() || clavePropia.isNull()) {
                agregar(t.odbc, "PWD", t.clave);
                return t;
            }
        } else {
            agregar(t.odbc, "UID", usuario);
            agregar(t.odbc, "PWD", clave);
        }
        if (clave.isEmpty()) {
            t.clave = clavePropia;
        }
        return t;
    }

    const auto empieza = [&](const char* p) {
        return proveedor.startsWith(QLatin1String(p), Qt::CaseInsensitive);
    };
    if (proveedor.isEmpty() || empieza("SQLOLEDB") || empieza("SQLNCLI") || empieza("MSOLEDBSQL")) {
        const auto driver = elegirControlador(
            instalados, ajustes.sqlServerDriver, kClaveDriverSqlServer,
            {QStringLiteral("ODBC Driver 18 for SQL Server"),
             QStringLiteral("ODBC Driver 17 for SQL Server"), QStringLiteral("FreeTDS")},
            false, QStringLiteral("para SQL Server"),
            QStringLiteral("Instale el paquete msodbcsql18 de Microsoft o el paquete tdsodbc "
                           "(FreeTDS) de Debian"));
        t.plataforma = Plataforma::SqlServer;
        t.driver = driver.nombre;
        t.odbc = cadenaSqlServer(partes, user, t.clave, ajustes, driver);
    } else if (proveedor.contains(QLatin1String("oracle"), Qt::CaseInsensitive) ||
               empieza("MSDAORA")) {
        const auto driver = elegirControlador(
            instalados, ajustes.oracleDriver, kClaveDriverOracle, {QStringLiteral("Oracle")}, true,
            QStringLiteral("de Oracle"),
            QStringLiteral("Instale el cliente ODBC de Oracle (Oracle Instant Client, paquetes "
                           "basic y odbc) y registrelo con odbc_update_ini.sh"));
        t.plataforma = Plataforma::Oracle;
        t.driver = driver.nombre;
        t.odbc = QStringLiteral("Driver={%1};").arg(driver.nombre);
        agregar(t.odbc, "DBQ", valorDe(partes, {"Data Source"}));
        agregar(t.odbc, "UID", user);
        agregar(t.odbc, "PWD", t.clave);
    } else if (empieza("Microsoft.Jet.OLEDB") || empieza("Microsoft.ACE.OLEDB")) {
        const auto driver = elegirControlador(
            instalados, ajustes.accessDriver, kClaveDriverAccess,
            {QStringLiteral("MDBTools"), QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)"),
             QStringLiteral("Microsoft Access Driver (*.mdb)")},
            false, QStringLiteral("para archivos de Access"),
            QStringLiteral("Instale el paquete odbc-mdbtools (solo lectura)"));
        t.plataforma = Plataforma::Access;
        t.driver = driver.nombre;
        const QString archivo = valorDe(partes, {"Data Source"});
        const QString claveBase = valorDe(partes, {"Jet OLEDB:Database Password"});
        if (!claveBase.isEmpty()) {
            t.clave = claveBase;
        }
        t.odbc = QStringLiteral("Driver={%1};").arg(driver.nombre);
        agregar(t.odbc, "DBQ", archivo);
        if (driver.nombre.contains(QLatin1String("mdb"), Qt::CaseInsensitive) &&
            !driver.nombre.contains(QLatin1String("Microsoft"))) {
            agregar(t.odbc, "Database", archivo);  // MDBTools reads this key
        }
        agregar(t.odbc, "UID", user);
        agregar(t.odbc, "PWD", t.clave);
    } else {
        faltaControlador(QStringLiteral("El proveedor \"%1\" no se conoce; se admiten SQLOLEDB, "
                                        "OraOLEDB.Oracle y Microsoft.Jet.OLEDB.")
                             .arg(proveedor));
    }
    return t;
}

}  // namespace ado::odbc
