#include "db/TextosSQL.h"

#include "ado/CadenaConexion.h"
#include "db/DB_Dll.h"
#include "platform/Utilidades.h"

namespace db::textos {

namespace {

using ado::valorCadena;  // quoting of a connection-string value, shared with ado

const QString kCR = QStringLiteral("\r");
const QString kCRLF = QStringLiteral("\r\n");

QString cabezaTop1(const QString& tabla) {
    return QStringLiteral("SELECT TOP 1 * FROM ") + tabla + QStringLiteral(" with(nolock)  WHERE ");
}

QString extra(const QString& condicion) {
    return platform::TrimBlancos(condicion).isEmpty() ? QString()
                                                      : QStringLiteral(" AND ") + condicion;
}

// One "key=value;" piece of a connection string, its value quoted when needed.
QString pieza(const char* clave, const QString& valor) {
    return QLatin1String(clave) + valorCadena(valor) + QLatin1Char(';');
}

bool esTexto(int tipodato) {
    return tipodato == ado::adBSTR || DB_Dll::ADOText(tipodato);
}

}  // namespace

QString cadenaSqlServer(const QString& servidor, const QString& base, const QString& usuario,
                        const QString& clave, const QString& extendido) {
    QString c;
    c += QStringLiteral("PROVIDER=") + DB_Dll::pSQLOLEDB() + QStringLiteral(";");
    c += pieza("Server=", servidor);
    c += pieza("Database =", base);
    c += pieza("UId=", usuario);
    c += pieza("Pwd=", clave);
    c += extendido;
    return c;
}

QString cadenaOracle(const QString& base, const QString& usuario, const QString& clave) {
    return QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + valorCadena(base) +
           QStringLiteral(";User Id=") + valorCadena(usuario) + QStringLiteral(";Password=") +
           valorCadena(clave) + QStringLiteral(";");
}

QString cadenaAccess(const QString& proveedor, const QString& base, const QString& cadenaID,
                     const QString& usuario, const QString& cadenaPWD, const QString& clave,
                     const QString& extendido) {
    return QStringLiteral("PROVIDER=") + proveedor + QStringLiteral(";") +
           QStringLiteral("Data Source =") + valorCadena(base) + QStringLiteral(";") + cadenaID +
           QStringLiteral("=") + valorCadena(usuario) + QStringLiteral(";") + cadenaPWD +
           QStringLiteral("=") + valorCadena(clave) + QStringLiteral(";") + extendido;
}

QString clausulaClaveAccess(const QString& clave) {
    return QStringLiteral("Jet OLEDB:Database Password=") + valorCadena(clave) +
           QStringLiteral(";");
}

QString dentroDeComillas(const QString& valor) {
    QString v = valor;
    return v.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString sentenciaAddField(const QString& tabla, const QString& campo, const QString& tipo,
                          bool permiteNulos, const QVariant& valorDefault) {
    QString s = QStringLiteral("ALTER TABLE dbo.") + tabla + QStringLiteral(" ADD ") + campo +
                QStringLiteral(" ") + tipo;
    s += permiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null ");
    if (valorDefault.isValid()) {
        s += QStringLiteral(" CONSTRAINT DF_") + platform::TrimBlancos(tabla) +
             QStringLiteral("_") + platform::TrimBlancos(campo) + QStringLiteral(" DEFAULT (") +
             valorDefault.toString() + QStringLiteral(")");
    }
    return s;
}

QString numeroSQL(const QString& texto) {
    const double v = platform::ValorNumerico(texto, QLatin1Char('.'));
    return platform::TrimBlancos(platform::FormatoNumero(v, QLatin1Char('.')));
}

QString consultaDatosTabla(const QString& tabla, const QString& valorBuscado, const QString& campo,
                           int tipodato, const QString& condicion, bool usaTrim) {
    const QString cabeza = cabezaTop1(tabla);
    switch (tipodato) {
        case ado::adBSTR:
            if (usaTrim) {
                return cabeza + QStringLiteral("LTRIM(RTRIM(") + campo + QStringLiteral(")) ='") +
                       dentroDeComillas(platform::TrimBlancos(valorBuscado)) +
                       QStringLiteral("' ") + extra(condicion);
            }
            return cabeza + campo + QStringLiteral(" ='") + dentroDeComillas(valorBuscado) +
                   QStringLiteral("' ") + extra(condicion);
        case ado::adDate:
            return cabeza + campo + QStringLiteral(" = #") + platform::TrimBlancos(valorBuscado) +
                   QStringLiteral("# ") + extra(condicion);
        case ado::adInteger:
        case ado::adSingle:
        case ado::adDouble:
            return cabeza + campo + QStringLiteral(" = ") + numeroSQL(valorBuscado) +
                   extra(condicion);
        default:
            return cabeza + campo + QStringLiteral(" = ") + valorBuscado + extra(condicion);
    }
}

QString consultaExisteEnTabla(const QString& tabla, const QString& campo, const QString& valor,
                              int tipodato, const QString& condicion) {
    if (!platform::TrimBlancos(condicion).isEmpty()) {
        const bool tieneWhere = condicion.contains(QStringLiteral(" WHERE "), Qt::CaseInsensitive);
        return QStringLiteral("SELECT TOP 1 * FROM ") + tabla + QStringLiteral(" with(nolock) ") +
               (tieneWhere ? QStringLiteral(" ") : QStringLiteral(" WHERE ")) + condicion;
    }
    if (esTexto(tipodato)) {
        return QStringLiteral("SELECT TOP 1  * FROM ") + tabla +
               QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") + campo +
               QStringLiteral(")) ='") + dentroDeComillas(valor) + QStringLiteral("'");
    }
    return cabezaTop1(tabla) + campo + QStringLiteral(" = ") + valor + QStringLiteral(" ");
}

QString consultaExisteEnTablaST(const QString& tabla, const QString& campo, const QString& valor,
                                int tipodato, const QString& condicion) {
    if (!platform::TrimBlancos(condicion).isEmpty()) {
        const bool tieneWhere = condicion.contains(QStringLiteral(" WHERE "), Qt::CaseInsensitive);
        return QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock)  ") +
               (tieneWhere ? QStringLiteral(" ") : QStringLiteral(" WHERE ")) + condicion;
    }
    const QString cabeza =
        QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock)   WHERE ");
    if (esTexto(tipodato)) {
        return cabeza + campo + QStringLiteral(" ='") + dentroDeComillas(valor) +
               QStringLiteral("'");
    }
    return cabeza + campo + QStringLiteral(" = ") + valor + QStringLiteral(" ");
}

QString consultaBuscaMaximo(const QString& tabla, const QString& campo, const QString& condicion) {
    QString s = QStringLiteral("SELECT MAX(") + campo + QStringLiteral(") AS MAYOR FROM ") + tabla;
    QString cond = condicion;
    if (platform::IgualesTexto(platform::TrimBlancos(tabla), QStringLiteral("V_MA_ARTICULOS"))) {
        // Article codes that begin with "0" are internal and never the highest code.
        cond = cond.isEmpty() ? QStringLiteral(" substring(ltrim(idarticulo),1,1)<>'0'")
                              : cond + QStringLiteral(" and substring(ltrim(idarticulo),1,1)<>'0'");
    }
    if (!cond.isEmpty()) {
        s += QStringLiteral(" WHERE ") + cond;
    }
    return s;
}

QString consultaBuscaMinimo(const QString& tabla, const QString& campo, const QString& condicion) {
    QString s = QStringLiteral("SELECT MIN(") + campo + QStringLiteral(") AS MENOR FROM ") + tabla +
                QStringLiteral("  with(nolock) ");
    if (!condicion.isEmpty()) {
        s += QStringLiteral(" WHERE ") + condicion;
    }
    return s;
}

QString consultaBuscaUltimoCodigo(const QString& tabla, const QString& campo,
                                  const QString& condicion) {
    QString s = QStringLiteral("SELECT MAX(") + campo + QStringLiteral(") AS MAYOR FROM ") + tabla;
    if (!condicion.isEmpty()) {
        s += QStringLiteral(" WHERE ") + condicion;
    }
    return s;
}

QString mensajeErrorConexion(const ado::Error& e, const QString& ejecutable,
                             const QString& servidor, const QString& usuario) {
    return QStringLiteral(" Estado de Sql: ") + e.SQLState + kCR +
           QStringLiteral("Numero de Error: ") + QString::number(e.Number) + kCR +
           QStringLiteral("Descripcion: ") + e.Description + kCR +
           QStringLiteral("Codigo Nativo: ") + QString::number(e.NativeError) + kCR + kCRLF +
           QStringLiteral("Nombre de Proceso: ") + ejecutable + kCR + kCRLF + kCRLF +
           QStringLiteral("1. Verifique el Usuario, contraseña y base de datos") + kCRLF +
           QStringLiteral(
               "2. Verifique el nombre del servidor, quizas necesite agregarle el "
               "nombre de la instancia, por ejemplo : ") +
           servidor + QStringLiteral("\\ZIMORA") + kCRLF +
           QStringLiteral("3. Verifique si el inicio de sesion para el usuario ") + usuario +
           QStringLiteral(" existe") + kCRLF + kCRLF + kCRLF +
           QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
}

QString mensajeConexionPerdida(const QString& base, const QString& servidor) {
    return kCRLF + kCRLF + kCRLF + QStringLiteral("Se perdio la conexion con la base de datos ") +
           base + kCRLF + QStringLiteral(" Servidor ") + servidor + kCRLF + kCRLF +
           QStringLiteral("Elija SI para reintentar conectarse") + kCRLF +
           QStringLiteral("Elija NO para cerrar la aplicacion") + kCRLF + kCRLF + kCRLF;
}

}  // namespace db::textos
