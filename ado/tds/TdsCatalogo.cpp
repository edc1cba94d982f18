#include "ado/tds/TdsCatalogo.h"

#include "ado/Constantes.h"
#include "ado/embedded/Embebido.h"

#include <QRegularExpression>

namespace ado::tds {

namespace {

// ODBC's SQL data types, as sp_columns reports them.
enum TipoOdbc : short {
    kSqlChar = 1,
    kSqlNumeric = 2,
    kSqlDecimal = 3,
    kSqlInteger = 4,
    kSqlSmallInt = 5,
    kSqlFloat = 6,
    kSqlReal = 7,
    kSqlVarChar = 12,
    kSqlTimestamp = 11,
    kSqlDate = 9,
    kSqlTime = 10,
    kSqlLongVarChar = -1,
    kSqlBinary = -2,
    kSqlVarBinary = -3,
    kSqlLongVarBinary = -4,
    kSqlBigInt = -5,
    kSqlTinyInt = -6,
    kSqlBit = -7,
    kSqlWChar = -8,
    kSqlWVarChar = -9,
    kSqlWLongVarChar = -10,
    kSqlGuid = -11,
};

struct TipoServidor {
    int ado;
    short odbc;
    const char* nombre;
    int precision;  // for types whose precision is fixed
};

constexpr TipoServidor kTipos[] = {
    {adChar, kSqlChar, "char", 0},
    {adVarChar, kSqlVarChar, "varchar", 0},
    {adLongVarChar, kSqlLongVarChar, "text", 2147483647},
    {adWChar, kSqlWChar, "nchar", 0},
    {adVarWChar, kSqlWVarChar, "nvarchar", 0},
    {adLongVarWChar, kSqlWLongVarChar, "ntext", 1073741823},
    {adNumeric, kSqlNumeric, "numeric", 0},
    {adDecimal, kSqlDecimal, "decimal", 0},
    {adCurrency, kSqlDecimal, "money", 19},
    {adSmallInt, kSqlSmallInt, "smallint", 5},
    {adInteger, kSqlInteger, "int", 10},
    {adSingle, kSqlReal, "real", 7},
    {adDouble, kSqlFloat, "float", 15},
    {adBoolean, kSqlBit, "bit", 1},
    {adUnsignedTinyInt, kSqlTinyInt, "tinyint", 3},
    {adBigInt, kSqlBigInt, "bigint", 19},
    {adBinary, kSqlBinary, "binary", 0},
    {adVarBinary, kSqlVarBinary, "varbinary", 0},
    {adLongVarBinary, kSqlLongVarBinary, "image", 2147483647},
    {adDBTimeStamp, kSqlTimestamp, "datetime", 23},
    {adDBDate, kSqlDate, "date", 10},
    {adDBTime, kSqlTime, "time", 16},
    {adGUID, kSqlGuid, "uniqueidentifier", 36},
};

const TipoServidor& tipoServidor(int ado) {
    for (const TipoServidor& t : kTipos) {
        if (t.ado == ado) {
            return t;
        }
    }
    return kTipos[4];  // anything else travels as nvarchar
}

// A parameter by its name, else by its position.
QString argumento(const std::vector<ParametroRpc>& p, const char* nombre, std::size_t posicion) {
    for (const ParametroRpc& a : p) {
        if (a.nombre.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0) {
            return a.valor.toString();
        }
    }
    return posicion < p.size() && p[posicion].nombre.isEmpty() ? p[posicion].valor.toString()
                                                                : QString();
}

std::shared_ptr<Filas> nuevasFilas(std::initializer_list<std::pair<const char*, int>> columnas) {
    auto f = std::make_shared<Filas>();
    for (const auto& [nombre, tipo] : columnas) {
        Columna c;
        c.name = QString::fromLatin1(nombre);
        c.type = tipo;
        c.definedSize = tipo == adVarWChar ? 128 : 4;
        f->columns.push_back(c);
    }
    return f;
}

ResultadoLote comoResultado(std::shared_ptr<Filas> f) {
    ResultadoLote r;
    r.filas = f;
    r.partes.push_back(ParteLote::deFilas(f, static_cast<long>(f->rows.size())));
    return r;
}

int columnaDe(const Filas& f, const char* nombre) {
    for (std::size_t i = 0; i < f.columns.size(); ++i) {
        if (f.columns[i].name.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QVariant celda(const std::vector<QVariant>& fila, int i) {
    return i >= 0 && i < static_cast<int>(fila.size()) ? fila[static_cast<std::size_t>(i)] : QVariant();
}

// SQL Server's catalogue procedures answer for the current database only: a
// qualifier naming another one is refused (15250), never answered from the
// current one as if it were the other.
void comprobarCalificador(ConexionProveedor& cn, const std::vector<ParametroRpc>& p,
                          const char* procedimiento) {
    const QString calificador = argumento(p, "@table_qualifier", 2);
    if (calificador.isEmpty() ||
        calificador.compare(cn.defaultDatabase(), Qt::CaseInsensitive) == 0) {
        return;
    }
    if (calificador == QLatin1String("%") && qstrcmp(procedimiento, "sp_tables") == 0) {
        return;  // sp_tables takes "any database", which here is the current one's tables
    }
    Error e;
    e.Number = kErrorsInCommand;
    e.Description = QStringLiteral("The database name component of the object qualifier must be "
                                   "the name of the current database.");
    e.NativeError = 15250;
    e.SQLState = QStringLiteral("42000");
    e.Severidad = 16;
    e.Procedimiento = QString::fromLatin1(procedimiento);
    e.Linea = 1;
    throw FalloProveedor{{e}};
}

// sp_tables: one row per table or view whose names match the patterns; the
// types asked for come as a list of quoted words ("'TABLE','VIEW'").
ResultadoLote spTables(ConexionProveedor& cn, const std::vector<ParametroRpc>& p) {
    comprobarCalificador(cn, p, "sp_tables");
    const QString nombre = argumento(p, "@table_name", 0);
    const QString dueno = argumento(p, "@table_owner", 1);
    const QString tipos = argumento(p, "@table_type", 3);
    auto f = nuevasFilas({{"TABLE_QUALIFIER", adVarWChar},
                          {"TABLE_OWNER", adVarWChar},
                          {"TABLE_NAME", adVarWChar},
                          {"TABLE_TYPE", adVarWChar},
                          {"REMARKS", adVarWChar}});
    const Filas t = cn.schema(adSchemaTables, {});
    for (const auto& fila : t.rows) {
        const QString tipo = fila[3].toString();
        if (!cumplePatron(fila[2].toString(), nombre) || !cumplePatron(fila[1].toString(), dueno) ||
            (!tipos.isEmpty() && !tipos.contains(QLatin1Char('\'') + tipo + QLatin1Char('\''),
                                                 Qt::CaseInsensitive))) {
            continue;
        }
        f->rows.push_back({fila[0], fila[1], fila[2], tipo, QVariant()});
    }
    return comoResultado(f);
}

// sp_columns: ODBC's SQLColumns rows, SQL Server's types and sizes.
ResultadoLote spColumns(ConexionProveedor& cn, const std::vector<ParametroRpc>& p) {
    comprobarCalificador(cn, p, "sp_columns");
    const QString tabla = argumento(p, "@table_name", 0);
    const QString dueno = argumento(p, "@table_owner", 1);
    const QString columna = argumento(p, "@column_name", 3);
    auto f = nuevasFilas({{"TABLE_QUALIFIER", adVarWChar}, {"TABLE_OWNER", adVarWChar},
                          {"TABLE_NAME", adVarWChar},      {"COLUMN_NAME", adVarWChar},
                          {"DATA_TYPE", adSmallInt},       {"TYPE_NAME", adVarWChar},
                          {"PRECISION", adInteger},        {"LENGTH", adInteger},
                          {"SCALE", adSmallInt},           {"RADIX", adSmallInt},
                          {"NULLABLE", adSmallInt},        {"REMARKS", adVarWChar},
                          {"COLUMN_DEF", adVarWChar},      {"SQL_DATA_TYPE", adSmallInt},
                          {"SQL_DATETIME_SUB", adSmallInt}, {"CHAR_OCTET_LENGTH", adInteger},
                          {"ORDINAL_POSITION", adInteger}, {"IS_NULLABLE", adVarWChar},
                          {"SS_DATA_TYPE", adUnsignedTinyInt}});
    // A plain name reads that table alone; a pattern reads them all.
    const bool patron = tabla.contains(QLatin1Char('%')) || tabla.contains(QLatin1Char('_'));
    const Filas c = cn.schema(adSchemaColumns,
                              {QVariant(), QVariant(), patron ? QVariant() : QVariant(tabla)});
    const int kCatalogo = columnaDe(c, "TABLE_CATALOG");
    const int kTabla = columnaDe(c, "TABLE_NAME");
    const int kEsquema = columnaDe(c, "TABLE_SCHEMA");
    const int kColumna = columnaDe(c, "COLUMN_NAME");
    const int kTipo = columnaDe(c, "DATA_TYPE");
    const int kLargo = columnaDe(c, "CHARACTER_MAXIMUM_LENGTH");
    const int kOctetos = columnaDe(c, "CHARACTER_OCTET_LENGTH");
    const int kPrecision = columnaDe(c, "NUMERIC_PRECISION");
    const int kEscala = columnaDe(c, "NUMERIC_SCALE");
    const int kNulos = columnaDe(c, "IS_NULLABLE");
    const int kDefecto = columnaDe(c, "COLUMN_DEFAULT");
    const int kOrdinal = columnaDe(c, "ORDINAL_POSITION");
    for (const auto& fila : c.rows) {
        if (!cumplePatron(celda(fila, kTabla).toString(), tabla) ||
            !cumplePatron(celda(fila, kEsquema).toString(), dueno) ||
            !cumplePatron(celda(fila, kColumna).toString(), columna)) {
            continue;
        }
        const TipoServidor& t = tipoServidor(celda(fila, kTipo).toInt());
        const bool texto = !celda(fila, kLargo).isNull();
        const bool decimal = t.odbc == kSqlNumeric || t.odbc == kSqlDecimal;
        const int precision = texto     ? celda(fila, kLargo).toInt()
                              : decimal ? celda(fila, kPrecision).toInt()
                                        : t.precision;
        const QVariant escala = decimal ? QVariant(celda(fila, kEscala).toInt())
                                : t.odbc == kSqlTimestamp ? QVariant(3)
                                                          : QVariant();
        const bool nulos = celda(fila, kNulos).toBool();
        f->rows.push_back({celda(fila, kCatalogo),
                           celda(fila, kEsquema),
                           celda(fila, kTabla),
                           celda(fila, kColumna),
                           QVariant(static_cast<int>(t.odbc)),
                           QString::fromLatin1(t.nombre),
                           QVariant(precision),
                           texto ? celda(fila, kOctetos) : QVariant(precision),
                           escala,
                           decimal || t.precision > 0 ? QVariant(10) : QVariant(),
                           QVariant(nulos ? 1 : 0),
                           QVariant(),
                           celda(fila, kDefecto),
                           QVariant(static_cast<int>(t.odbc == kSqlTimestamp ? 9 : t.odbc)),
                           t.odbc == kSqlTimestamp ? QVariant(3) : QVariant(),
                           texto ? celda(fila, kOctetos) : QVariant(),
                           celda(fila, kOrdinal),
                           nulos ? QStringLiteral("YES") : QStringLiteral("NO"),
                           QVariant()});
    }
    return comoResultado(f);
}

// sp_pkeys: the table's key columns in key order.
ResultadoLote spPkeys(ConexionProveedor& cn, const std::vector<ParametroRpc>& p) {
    comprobarCalificador(cn, p, "sp_pkeys");
    const QString tabla = argumento(p, "@table_name", 0);
    const embedded::ClavePrimaria clave = embedded::clavePrimaria(cn, tabla);
    auto f = nuevasFilas({{"TABLE_QUALIFIER", adVarWChar},
                          {"TABLE_OWNER", adVarWChar},
                          {"TABLE_NAME", adVarWChar},
                          {"COLUMN_NAME", adVarWChar},
                          {"KEY_SEQ", adSmallInt},
                          {"PK_NAME", adVarWChar}});
    for (qsizetype i = 0; i < clave.columnas.size(); ++i) {
        f->rows.push_back({cn.defaultDatabase(), QStringLiteral("dbo"), tabla, clave.columnas[i],
                           QVariant(static_cast<int>(i + 1)), clave.nombre});
    }
    return comoResultado(f);
}

}  // namespace

bool cumplePatron(const QString& valor, const QString& patron) {
    if (patron.isEmpty()) {
        return true;
    }
    QString re;
    for (qsizetype i = 0; i < patron.size(); ++i) {
        const QChar c = patron[i];
        if (c == QLatin1Char('%')) {
            re += QStringLiteral(".*");
        } else if (c == QLatin1Char('_')) {
            re += QLatin1Char('.');
        } else if (c == QLatin1Char('\\') && i + 1 < patron.size()) {
            re += QRegularExpression::escape(QString(patron[++i]));
        } else if (c == QLatin1Char('[') && i + 2 < patron.size() && patron[i + 2] == QLatin1Char(']')) {
            re += QRegularExpression::escape(QString(patron[i + 1]));
            i += 2;
        } else {
            re += QRegularExpression::escape(QString(c));
        }
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption)
        .match(valor)
        .hasMatch();
}

ProcedimientoCatalogo procedimientoDeCatalogo(const QString& nombre) {
    // Drivers name them with the database in front ("[Gestion]..sp_columns"):
    // the last part decides. They answer for the connection's database.
    QString n = nombre.trimmed();
    n = n.mid(n.lastIndexOf(QLatin1Char('.')) + 1);
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']'))) {
        n = n.mid(1, n.size() - 2);
    }
    static const std::pair<const char*, ResultadoLote (*)(ConexionProveedor&, const std::vector<ParametroRpc>&)>
        kProcedimientos[] = {{"sp_tables", spTables}, {"sp_columns", spColumns}, {"sp_pkeys", spPkeys}};
    for (const auto& [texto, f] : kProcedimientos) {
        if (n.compare(QLatin1String(texto), Qt::CaseInsensitive) == 0) {
            return f;
        }
    }
    return {};
}

}  // namespace ado::tds
