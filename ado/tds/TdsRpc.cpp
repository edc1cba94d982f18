// Procedure calls (RPC) as drivers send them: sp_executesql for a statement
// with parameters, sp_prepare / sp_execute / sp_prepexec / sp_unprepare for a
// prepared one, and any other procedure by name as an EXEC of the engine.
#include "ado/ErroresConocidos.h"
#include "ado/tds/TdsBytes.h"
#include "ado/tds/TdsCatalogo.h"
#include "ado/tds/TdsColumnas.h"
#include "ado/tds/TdsParametros.h"
#include "ado/tds/TdsRespuesta.h"
#include "ado/tds/TdsSesion.h"

#include <QRegularExpression>

namespace ado::tds {

namespace {

// "Could not find stored procedure", as the engine words it for EXEC.
AvisoTds procedimientoInexistente(const QString& nombre, const QString& servidor) {
    const long n = errores::kProcedimientoInexistente;
    return AvisoTds{n, estadoDe(n), severidadDe(n),
                    QStringLiteral("Could not find stored procedure '%1'.").arg(nombre),
                    servidor, QString(), 1};
}

// Procedures a driver may name by number instead of by name.
enum ProcedimientoFijo : std::uint16_t {
    kSpExecuteSql = 10,
    kSpPrepare = 11,
    kSpExecute = 12,
    kSpPrepExec = 13,
    kSpUnprepare = 15,
};

constexpr std::uint8_t kSeparadorLotes = 0xFF;
constexpr std::uint8_t kSeparadorAntiguo = 0x80;
constexpr std::uint8_t kSinEjecutar = 0xFE;

struct Llamada {
    QString nombre;
    int numero = 0;
    std::vector<ParametroRpc> parametros;
};

int numeroDe(const QString& nombre) {
    static const std::pair<const char*, int> kNombres[] = {{"sp_executesql", kSpExecuteSql},
                                                           {"sp_prepare", kSpPrepare},
                                                           {"sp_execute", kSpExecute},
                                                           {"sp_prepexec", kSpPrepExec},
                                                           {"sp_unprepare", kSpUnprepare}};
    QString n = nombre.trimmed();
    for (const QString& prefijo : {QStringLiteral("master.."), QStringLiteral("master.dbo."),
                                  QStringLiteral("dbo."), QStringLiteral("sys.")}) {
        if (n.startsWith(prefijo, Qt::CaseInsensitive)) {
            n = n.mid(prefijo.size());
        }
    }
    for (const auto& [texto, numero] : kNombres) {
        if (n.compare(QLatin1String(texto), Qt::CaseInsensitive) == 0) {
            return numero;
        }
    }
    return 0;
}

// Values by declared name: named ones by their name, the others by position.
embedded::ValoresLote enlazar(const QStringList& declarados, const std::vector<ParametroRpc>& valores) {
    embedded::ValoresLote r;
    for (std::size_t i = 0; i < valores.size(); ++i) {
        const QString nombre = valores[i].nombre.isEmpty() && i < std::size_t(declarados.size())
                                   ? declarados[static_cast<qsizetype>(i)]
                                   : valores[i].nombre;
        if (!nombre.isEmpty()) {
            r.emplace_back(nombre, valores[i].valor);
        }
    }
    return r;
}

// A procedure's name as a client may send it: a name of one to four parts,
// each plain or in brackets; nothing that could end the EXEC it becomes.
bool esNombreDeProcedimiento(const QString& nombre) {
    static const QRegularExpression kNombre(QStringLiteral(
        R"(^(?:(?:\[[^\]]+\]|[\w@#$]+)?\.){0,3}(?:\[[^\]]+\]|[\w@#$]+)$)"));
    return kNombre.match(nombre).hasMatch();
}

std::vector<ParametroRpc> desde(const std::vector<ParametroRpc>& p, std::size_t primero) {
    return primero < p.size() ? std::vector<ParametroRpc>(p.begin() + static_cast<long>(primero), p.end())
                              : std::vector<ParametroRpc>{};
}

void escribirRetorno(EscritorTds& e, std::uint16_t ordinal, const QString& nombre, int valor) {
    e.u8(kTokenReturnValue);
    e.u16(ordinal);
    e.bVarchar(nombre);
    e.u8(0x01);  // an output parameter
    e.u32(0);
    e.u16(0x0001);
    ColumnaTds c;
    c.tipo = kIntN;
    c.largo = 4;
    escribirInfoTipo(e, c);
    escribirValor(e, c, QVariant(valor));
}

}  // namespace

void SesionTds::rpc(const MensajeTds& m) {
    LectorTds l(m.datos);
    saltarCabeceras(l);
    EscritorTds e;
    const int antes = cn_->transCount();
    const QString base = cn_->defaultDatabase();
    bool deshecha = false;
    while (l.quedan() > 0) {
        Llamada llamada;
        const std::uint16_t largo = l.u16();
        if (largo == 0xFFFF) {
            llamada.numero = l.u16();
        } else {
            llamada.nombre = l.utf16(largo);
            llamada.numero = numeroDe(llamada.nombre);
        }
        l.u16();  // option flags
        QString problema;
        while (l.quedan() > 0) {
            const auto siguiente = static_cast<std::uint8_t>(m.datos[l.pos()]);
            if (siguiente == kSeparadorLotes || siguiente == kSeparadorAntiguo ||
                siguiente == kSinEjecutar) {
                l.u8();
                break;
            }
            try {
                llamada.parametros.push_back(leerParametro(l));
            } catch (const std::runtime_error& x) {
                if (dynamic_cast<const ProtocoloRoto*>(&x)) {
                    throw;
                }
                // The rest of the message cannot be read past an unknown type.
                problema = QString::fromUtf8(x.what());
                l.irA(static_cast<int>(m.datos.size()));
                break;
            }
        }
        RespuestaTds r(e, servidor_,
                       [this](const QString& t, const QString& c) { return decimal(t, c); }, true);
        int retorno = 0;
        std::optional<int> handle;
        const auto& p = llamada.parametros;
        auto texto = [&](std::size_t i) { return i < p.size() ? p[i].valor.toString() : QString(); };
        if (!problema.isEmpty()) {
            r.aviso(AvisoTds{8016, 1, 16, problema, servidor_, llamada.nombre, 1});
            r.fallo(FalloProveedor{});
            retorno = -6;
        } else if (llamada.numero == kSpExecuteSql) {
            const QString sql = texto(0);
            correr(sql, r, enlazar(nombresDeclarados(texto(1)), desde(p, 2)));
            deshecha = deshecha || sql.contains(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
        } else if (llamada.numero == kSpPrepare || llamada.numero == kSpPrepExec) {
            const int h = siguienteHandle_++;
            preparadas_.insert(h, {texto(1), texto(2)});
            handle = h;
            if (llamada.numero == kSpPrepExec) {
                correr(texto(2), r, enlazar(nombresDeclarados(texto(1)), desde(p, 3)));
            }
        } else if (llamada.numero == kSpExecute) {
            const int h = p.empty() ? 0 : p[0].valor.toInt();
            auto it = preparadas_.constFind(h);
            if (it == preparadas_.constEnd()) {
                r.aviso(AvisoTds{8179, 1, 16,
                                 QStringLiteral("Could not find prepared statement with handle %1.")
                                     .arg(h),
                                 servidor_, QString(), 1});
                r.fallo(FalloProveedor{});
            } else {
                correr(it->second, r, enlazar(nombresDeclarados(it->first), desde(p, 1)));
            }
        } else if (llamada.numero == kSpUnprepare) {
            preparadas_.remove(p.empty() ? 0 : p[0].valor.toInt());
        } else if (const auto catalogo = procedimientoDeCatalogo(llamada.nombre)) {
            try {
                r.resultado(catalogo(*cn_, p));
            } catch (const FalloProveedor& f) {
                r.fallo(f);
            }
        } else if (llamada.numero != 0) {
            r.aviso(procedimientoInexistente(QString::number(llamada.numero), servidor_));
            r.fallo(FalloProveedor{});
        } else if (!esNombreDeProcedimiento(llamada.nombre)) {
            r.aviso(procedimientoInexistente(llamada.nombre, servidor_));
            r.fallo(FalloProveedor{});
        } else {
            // Any other procedure: the engine's EXEC, each value bound to a
            // variable of the call's own.
            embedded::ValoresLote valores;
            QStringList argumentos;
            QString malo;
            for (std::size_t i = 0; i < p.size(); ++i) {
                const QString variable = QStringLiteral("@rpc_%1").arg(i + 1);
                valores.emplace_back(variable, p[i].valor);
                if (p[i].nombre.isEmpty()) {
                    argumentos << variable;
                } else if (esNombreDeParametro(p[i].nombre)) {
                    argumentos << p[i].nombre + QStringLiteral(" = ") + variable;
                } else {
                    malo = p[i].nombre;
                }
            }
            if (!malo.isEmpty()) {
                r.aviso(AvisoTds{8016, 1, 16,
                                 QStringLiteral("The incoming tabular data stream (TDS) remote "
                                                "procedure call (RPC) protocol stream is incorrect. "
                                                "Parameter name '%1' is not valid.")
                                     .arg(malo),
                                 servidor_, llamada.nombre, 1});
                r.fallo(FalloProveedor{});
                retorno = -6;
            } else {
                correr(QStringLiteral("EXEC ") + llamada.nombre + QLatin1Char(' ') +
                           argumentos.join(QStringLiteral(", ")),
                       r, valores);
            }
        }
        r.terminar();
        if (cn_->defaultDatabase() != base) {
            escribirCambioTexto(e, kCambioBase, cn_->defaultDatabase(), base);
        }
        e.u8(kTokenReturnStatus);
        e.u32(static_cast<std::uint32_t>(retorno));
        if (handle) {
            escribirRetorno(e, 0, p.empty() ? QStringLiteral("@handle") : p[0].nombre, *handle);
        }
        escribirDone(e, kTokenDoneProc, static_cast<std::uint16_t>(l.quedan() > 0 ? kDoneMas : 0),
                     0);
    }
    // A transaction begun or ended by the calls is reported ahead of their answer.
    EscritorTds cambios;
    cambiosDeTransaccion(cambios, antes, deshecha);
    cambios.bytes(e.datos());
    enviar(cambios);
}

}  // namespace ado::tds
