// sp_help, sp_helptext, sp_columns and sp_tables: their result sets, read from
// the catalogue, with SQL Server's columns and messages.
#include "ado/Constantes.h"
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Procedimientos.h"
#include "ado/embedded/Tipos.h"
#include "ado/embedded/TiposSistema.h"

namespace ado::embedded {

namespace {

struct ColumnaAyuda {
    const char* nombre;
    int tipo;
    long largo;
};

Filas vacias(const std::vector<ColumnaAyuda>& cols) {
    Filas f;
    for (const ColumnaAyuda& c : cols) {
        Columna col;
        col.name = QString::fromLatin1(c.nombre);
        col.type = c.tipo;
        col.definedSize = c.largo;
        f.columns.push_back(col);
    }
    return f;
}

// The rows of `sql` (parameters ?1, ?2... from `p`) under the columns `cols`.
Filas consultar(sqlite3* db, const QString& sql, const std::vector<QVariant>& p,
                const std::vector<ColumnaAyuda>& cols) {
    Filas f = vacias(cols);
    Sentencia s(db, sql);
    for (std::size_t i = 0; i < p.size(); ++i) {
        s.bind(static_cast<int>(i) + 1, p[i]);
    }
    while (s.step()) {
        std::vector<QVariant> fila;
        for (std::size_t k = 0; k < cols.size(); ++k) {
            const int i = static_cast<int>(k);
            if (s.esNulo(i)) {
                fila.emplace_back();
            } else if (cols[k].tipo == adSmallInt || cols[k].tipo == adInteger) {
                fila.emplace_back(static_cast<int>(s.entero(i)));
            } else if (cols[k].tipo == adDBTimeStamp) {
                fila.emplace_back(fechaHoraIso(s.texto(i)));
            } else {
                fila.emplace_back(s.texto(i));
            }
        }
        f.rows.push_back(std::move(fila));
    }
    return f;
}

// The last part of an object's name as written ("[dbo].[T]" is T).
QString nombreSimple(const QString& escrito) {
    QString n = escrito.trimmed();
    if (n.endsWith(QLatin1Char(']'))) {
        const int abre = n.lastIndexOf(QLatin1Char('['));
        return abre < 0 ? n : n.mid(abre + 1, n.size() - abre - 2);
    }
    const int punto = n.lastIndexOf(QLatin1Char('.'));
    return punto < 0 ? n : n.mid(punto + 1);
}

[[noreturn]] void noExiste(Motor& m, const QString& nombre) {
    lanzarNativo(15009, QStringLiteral("The object '%1' does not exist in database '%2' or is "
                                       "invalid for this operation.")
                            .arg(nombre, m.sesion().base));
}

[[noreturn]] void falta(const QString& proc, const char* parametro) {
    lanzarNativo(201, QStringLiteral("Procedure or function '%1' expects parameter '@%2', which "
                                     "was not supplied.")
                          .arg(proc, QString::fromLatin1(parametro)));
}

// sp_helptext: the text of a view, trigger, default or check, line by line.
void helptext(Motor& m, const std::vector<QVariant>& p) {
    if (p[0].isNull()) {
        falta(QStringLiteral("sp_helptext"), "objname");
    }
    const QString nombre = p[0].toString();
    const auto o = buscarCualquiera(m.db(), nombreSimple(nombre));
    if (!o) {
        noExiste(m, nombre);
    }
    const QVariant texto = valorSql(m.db(),
                                    QStringLiteral("SELECT texto FROM qx_objetos WHERE id "
                                                   "= ?1"),
                                    o->id);
    if (texto.isNull() || texto.toString().isEmpty()) {
        lanzarNativo(15197, QStringLiteral("There is no text for object '%1'.").arg(nombre));
    }
    Filas f = vacias({{"Text", adVarWChar, 255}});
    const QString t = texto.toString();
    int desde = 0;
    while (desde < t.size()) {
        int fin = t.indexOf(QLatin1Char('\n'), desde);
        fin = fin < 0 ? t.size() : fin + 1;
        f.rows.push_back({t.mid(desde, fin - desde)});
        desde = fin;
    }
    m.resultado(std::move(f));
}

// What ODBC (version 2, sp_columns' default) says of a type.
struct TipoOdbc {
    int tipo;
    QVariant precision, largo, escala, base, datetimeSub;
    int sqlTipo;
};

TipoOdbc tipoOdbc(const QString& declarado) {
    const TipoSql s = leerTipo(declarado);
    const TipoColumna c = tipoColumna(declarado);
    const QVariant nada;
    const QString b = s.base;
    const int caracteres = c.largo < 0 ? 0 : (s.esUnicode() ? c.largo / 2 : c.largo);
    if (b == QLatin1String("int"))
        return {4, 10, 4, 0, 10, nada, 4};
    if (b == QLatin1String("smallint"))
        return {5, 5, 2, 0, 10, nada, 5};
    if (b == QLatin1String("tinyint"))
        return {-6, 3, 1, 0, 10, nada, -6};
    if (b == QLatin1String("bigint"))
        return {-5, 19, 8, 0, 10, nada, -5};
    if (b == QLatin1String("bit"))
        return {-7, 1, 1, nada, nada, nada, -7};
    if (b == QLatin1String("decimal") || b == QLatin1String("numeric"))
        return {
            b == QLatin1String("decimal") ? 3 : 2, c.precision, c.precision + 2, c.escala, 10, nada,
            b == QLatin1String("decimal") ? 3 : 2};
    if (b == QLatin1String("money"))
        return {3, 19, 21, 4, 10, nada, 3};
    if (b == QLatin1String("smallmoney"))
        return {3, 10, 12, 4, 10, nada, 3};
    if (b == QLatin1String("float"))
        return {6, 15, 8, nada, 10, nada, 6};
    if (b == QLatin1String("real"))
        return {7, 7, 4, nada, 10, nada, 7};
    if (b == QLatin1String("datetime"))
        return {11, 23, 16, 3, nada, 3, 9};
    if (b == QLatin1String("smalldatetime"))
        return {11, 16, 16, 0, nada, 3, 9};
    if (b == QLatin1String("uniqueidentifier"))
        return {-11, 36, 16, nada, nada, nada, -11};
    const struct {
        const char* nombre;
        int tipo;
    } textos[] = {{"char", 1},      {"varchar", 12},   {"nchar", -8},
                  {"nvarchar", -9}, {"text", -1},      {"ntext", -10},
                  {"binary", -2},   {"varbinary", -3}, {"image", -4}};
    for (const auto& x : textos) {
        if (b == QLatin1String(x.nombre)) {
            const bool largo = b == QLatin1String("text") || b == QLatin1String("ntext") ||
                               b == QLatin1String("image");
            const int precision = largo ? static_cast<int>(*s.largoMaximo()) : caracteres;
            const int bytes = largo ? static_cast<int>(*s.largoOctetos()) : c.largo;
            return {x.tipo, precision, bytes, nada, nada, nada, x.tipo};
        }
    }
    return {-150, 0, c.largo, nada, nada, nada, -150};  // sql_variant and the like
}

// sp_columns @table_name [, @table_owner, @table_qualifier, @column_name].
void columnas(Motor& m, const std::vector<QVariant>& p) {
    if (p[0].isNull()) {
        falta(QStringLiteral("sp_columns"), "table_name");
    }
    Filas f = vacias({{"TABLE_QUALIFIER", adVarWChar, 128},
                      {"TABLE_OWNER", adVarWChar, 128},
                      {"TABLE_NAME", adVarWChar, 128},
                      {"COLUMN_NAME", adVarWChar, 128},
                      {"DATA_TYPE", adSmallInt, 2},
                      {"TYPE_NAME", adVarWChar, 128},
                      {"PRECISION", adInteger, 4},
                      {"LENGTH", adInteger, 4},
                      {"SCALE", adSmallInt, 2},
                      {"RADIX", adSmallInt, 2},
                      {"NULLABLE", adSmallInt, 2},
                      {"REMARKS", adVarChar, 254},
                      {"COLUMN_DEF", adVarWChar, 4000},
                      {"SQL_DATA_TYPE", adSmallInt, 2},
                      {"SQL_DATETIME_SUB", adSmallInt, 2},
                      {"CHAR_OCTET_LENGTH", adInteger, 4},
                      {"ORDINAL_POSITION", adInteger, 4},
                      {"IS_NULLABLE", adVarChar, 254},
                      {"SS_DATA_TYPE", adUnsignedTinyInt, 1}});
    const bool dueno =
        p[1].isNull() || p[1].toString().compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0;
    Sentencia s(m.db(),
                QStringLiteral(
                    "SELECT o.name, p.name, coalesce(c.tipo, p.type), coalesce(c.identidad, 0), "
                    "p.\"notnull\", d.texto, p.cid + 1 FROM qx_objetos o JOIN "
                    "pragma_table_xinfo(o.name) p LEFT JOIN qx_columnas c ON c.tabla = o.name AND "
                    "c.columna = p.name LEFT JOIN qx_objetos d ON d.xtype = 'D' AND d.parent_obj "
                    "= o.id AND d.columna = p.name WHERE o.xtype IN ('U','V') AND o.name LIKE ?1 "
                    "AND (?2 IS NULL OR p.name LIKE ?2) ORDER BY o.name, p.cid"));
    s.bind(1, p[0]);
    s.bind(2, p[3]);
    while (dueno && s.step()) {
        const TipoOdbc t = tipoOdbc(s.texto(2));
        const bool identidad = s.entero(3) != 0;
        const bool nulos = s.entero(4) == 0 && !identidad;
        const TipoSistema* sistema = tipoSistema(leerTipo(s.texto(2)).base);
        const QString nombreTipo =
            (sistema ? QString::fromLatin1(sistema->nombre) : leerTipo(s.texto(2)).base) +
            (identidad ? QStringLiteral(" identity") : QString());
        const bool texto = t.tipo == 1 || t.tipo == 12 || t.tipo == -8 || t.tipo == -9 ||
                           t.tipo == -1 || t.tipo == -10;
        f.rows.push_back(
            {m.sesion().base, QStringLiteral("dbo"), s.texto(0), s.texto(1), t.tipo, nombreTipo,
             t.precision, t.largo, t.escala, t.base, nulos ? 1 : 0, QVariant(),
             s.esNulo(5) ? QVariant() : QVariant(s.texto(5)), t.sqlTipo, t.datetimeSub,
             texto ? t.largo : QVariant(), static_cast<int>(s.entero(6)),
             nulos ? QStringLiteral("YES") : QStringLiteral("NO"), sistema ? sistema->id : 0});
    }
    m.resultado(std::move(f));
}

// sp_tables [@table_name, @table_owner, @table_qualifier, @table_type].
void tablas(Motor& m, const std::vector<QVariant>& p) {
    const QString tipos = p[3].isNull() ? QStringLiteral("'TABLE','VIEW'") : p[3].toString();
    const bool dueno =
        p[1].isNull() || p[1].toString().compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0;
    Filas f = consultar(
        m.db(),
        QStringLiteral("SELECT qx_db(), 'dbo', name, CASE xtype WHEN 'U' THEN 'TABLE' ELSE "
                       "'VIEW' END AS tipo, NULL FROM qx_objetos WHERE xtype IN ('U','V') AND "
                       "(?1 IS NULL OR name LIKE ?1) AND ?2 AND instr(upper(?3), '''' || CASE "
                       "xtype WHEN 'U' THEN 'TABLE' ELSE 'VIEW' END || '''') > 0 ORDER BY tipo, "
                       "name"),
        {p[0], dueno ? 1 : 0, tipos},
        {{"TABLE_QUALIFIER", adVarWChar, 128},
         {"TABLE_OWNER", adVarWChar, 128},
         {"TABLE_NAME", adVarWChar, 128},
         {"TABLE_TYPE", adVarChar, 32},
         {"REMARKS", adVarChar, 254}});
    m.resultado(std::move(f));
}

QString tipoObjeto(const QString& xtype) {
    static const std::pair<const char*, const char*> tipos[] = {{"U", "user table"},
                                                                {"V", "view"},
                                                                {"TR", "trigger"},
                                                                {"P", "stored procedure"},
                                                                {"PK", "primary key cns"},
                                                                {"UQ", "unique key cns"},
                                                                {"D", "default (maybe cns)"},
                                                                {"C", "check cns"},
                                                                {"F", "foreign key cns"},
                                                                {"FN", "scalar function"}};
    for (const auto& [x, texto] : tipos) {
        if (xtype.compare(QLatin1String(x), Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(texto);
        }
    }
    return xtype;
}

// sp_help's column list of a table or view.
Filas columnasDeAyuda(Motor& m, qint64 id) {
    Filas f = vacias({{"Column_name", adVarWChar, 128},
                      {"Type", adVarWChar, 128},
                      {"Computed", adVarChar, 35},
                      {"Length", adInteger, 4},
                      {"Prec", adChar, 5},
                      {"Scale", adChar, 5},
                      {"Nullable", adVarChar, 35},
                      {"TrimTrailingBlanks", adVarChar, 35},
                      {"FixedLenNullInSource", adVarChar, 35},
                      {"Collation", adVarWChar, 128}});
    Sentencia s(m.db(), QStringLiteral("SELECT name, system_type_id, max_length, precision, "
                                       "scale, is_nullable, collation_name, is_computed "
                                       "FROM \"sys.columns\" "
                                       "WHERE object_id = ?1 ORDER BY column_id"));
    s.bind(1, id);
    while (s.step()) {
        const TipoSistema* t = tipoSistemaPorId(static_cast<int>(s.entero(1)));
        const QString tipo = t ? QString::fromLatin1(t->nombre) : QStringLiteral("sql_variant");
        const bool numerico =
            esUnoDe(tipo, {"int", "smallint", "tinyint", "bigint", "decimal", "numeric", "money",
                           "smallmoney", "float", "real", "bit"});
        const bool texto = !s.esNulo(6);
        const bool fijo = esUnoDe(tipo, {"char", "nchar", "binary"});
        auto campo = [](qint64 v) { return QString::number(v).leftJustified(5); };
        f.rows.push_back(
            {s.texto(0), tipo, s.entero(7) ? QStringLiteral("yes") : QStringLiteral("no"),
             static_cast<int>(s.entero(2)), numerico ? campo(s.entero(3)) : QStringLiteral("     "),
             numerico && tipo != QLatin1String("float") && tipo != QLatin1String("real")
                 ? campo(s.entero(4))
                 : QStringLiteral("     "),
             s.entero(5) ? QStringLiteral("yes") : QStringLiteral("no"),
             texto || esUnoDe(tipo, {"binary", "varbinary"}) ? QStringLiteral("no")
                                                             : QStringLiteral("(n/a)"),
             texto || esUnoDe(tipo, {"binary", "varbinary"})
                 ? (fijo && s.entero(5) ? QStringLiteral("yes") : QStringLiteral("no"))
                 : QStringLiteral("(n/a)"),
             texto ? QVariant(s.texto(6)) : QVariant()});
    }
    return f;
}

void ayudaDeObjeto(Motor& m, const Objeto& o) {
    sqlite3* db = m.db();
    m.resultado(consultar(db,
                          QStringLiteral("SELECT name, 'dbo', ?2, crdate FROM qx_objetos WHERE id "
                                         "= ?1"),
                          {o.id, tipoObjeto(o.xtype)},
                          {{"Name", adVarWChar, 128},
                           {"Owner", adVarWChar, 128},
                           {"Type", adVarWChar, 31},
                           {"Created_datetime", adDBTimeStamp, 8}}));
    const bool tabla = o.xtype.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0;
    if (!tabla && o.xtype.compare(QLatin1String("V"), Qt::CaseInsensitive) != 0) {
        return;
    }
    m.resultado(columnasDeAyuda(m, o.id));
    Filas identidad = consultar(
        db,
        QStringLiteral("SELECT name, 1, 1, 0 FROM \"sys.columns\" WHERE object_id = ?1 AND "
                       "is_identity = 1"),
        {o.id},
        {{"Identity", adVarWChar, 128},
         {"Seed", adNumeric, 19},
         {"Increment", adNumeric, 19},
         {"Not For Replication", adInteger, 4}});
    if (identidad.rows.empty()) {
        identidad.rows.push_back(
            {QStringLiteral("No identity column defined."), QVariant(), QVariant(), QVariant()});
    }
    m.resultado(std::move(identidad));
    Filas guid = vacias({{"RowGuidCol", adVarWChar, 128}});
    guid.rows.push_back({QStringLiteral("No rowguidcol column defined.")});
    m.resultado(std::move(guid));
    if (!tabla) {
        return;
    }
    Filas grupo = vacias({{"Data_located_on_filegroup", adVarWChar, 128}});
    grupo.rows.push_back({QStringLiteral("PRIMARY")});
    m.resultado(std::move(grupo));
    // Keys list their columns in order, a descending one marked "(-)".
    const QString claves = QStringLiteral(
        "(SELECT group_concat(c.name || CASE WHEN ic.is_descending_key THEN '(-)' ELSE '' END, "
        "', ') FROM (SELECT * FROM \"sys.index_columns\" ORDER BY key_ordinal) ic JOIN "
        "\"sys.columns\" c ON c.object_id = ic.object_id AND c.column_id = ic.column_id WHERE "
        "ic.object_id = i.object_id AND ic.index_id = i.index_id)");
    Filas indices = consultar(
        db,
        QStringLiteral("SELECT i.name, 'nonclustered' || CASE WHEN i.is_unique THEN ', unique' "
                       "ELSE '' END || CASE WHEN i.is_primary_key THEN ', primary key' WHEN "
                       "i.is_unique_constraint THEN ', unique key' ELSE '' END || ' located on "
                       "PRIMARY', ") +
            claves +
            QStringLiteral(" FROM \"sys.indexes\" i WHERE i.object_id = ?1 AND i.index_id > 0 "
                           "ORDER BY i.name"),
        {o.id},
        {{"index_name", adVarWChar, 128},
         {"index_description", adVarChar, 210},
         {"index_keys", adVarWChar, 2126}});
    if (indices.rows.empty()) {
        m.mensaje(mensajeInformativo(15472,
                                     QStringLiteral("The object '%1' does not have any indexes, "
                                                    "or you do not have permissions.")
                                         .arg(o.nombre),
                                     10));
    } else {
        m.resultado(std::move(indices));
    }
    Filas restricciones = consultar(
        db,
        QStringLiteral(
            "SELECT CASE upper(k.xtype) WHEN 'PK' THEN 'PRIMARY KEY (non-clustered)' WHEN 'UQ' "
            "THEN 'UNIQUE (non-clustered)' WHEN 'C' THEN CASE WHEN k.columna IS NULL THEN "
            "'CHECK Table Level ' ELSE 'CHECK on column ' || k.columna END WHEN 'D' THEN "
            "'DEFAULT on column ' || k.columna ELSE 'FOREIGN KEY' END, k.name, CASE WHEN "
            "upper(k.xtype) = 'F' THEN 'No Action' ELSE '(n/a)' END, CASE WHEN upper(k.xtype) = "
            "'F' THEN 'No Action' ELSE '(n/a)' END, CASE WHEN upper(k.xtype) IN ('C','F') THEN "
            "'Enabled' ELSE '(n/a)' END, CASE WHEN upper(k.xtype) IN ('C','F') THEN "
            "'Is_For_Replication' ELSE '(n/a)' END, CASE WHEN upper(k.xtype) IN ('PK','UQ') THEN "
            "(SELECT group_concat(c.name, ', ') FROM (SELECT * FROM \"sys.index_columns\" ORDER "
            "BY key_ordinal) ic JOIN \"sys.indexes\" i ON i.object_id = ic.object_id AND "
            "i.index_id = ic.index_id JOIN \"sys.columns\" c ON c.object_id = ic.object_id AND "
            "c.column_id = ic.column_id WHERE i.object_id = k.parent_obj AND i.name = k.name) "
            "ELSE k.texto END FROM qx_objetos k WHERE k.parent_obj = ?1 AND k.xtype IN "
            "('PK','UQ','C','D','F') ORDER BY k.name"),
        {o.id},
        {{"constraint_type", adVarWChar, 146},
         {"constraint_name", adVarWChar, 128},
         {"delete_action", adVarWChar, 9},
         {"update_action", adVarWChar, 9},
         {"status_enabled", adVarChar, 8},
         {"status_for_replication", adVarChar, 19},
         {"constraint_keys", adVarWChar, 2126}});
    if (restricciones.rows.empty()) {
        m.mensaje(mensajeInformativo(15469,
                                     QStringLiteral("No constraints are defined on object '%1', or "
                                                    "you do not have permissions.")
                                         .arg(o.nombre),
                                     10));
    } else {
        m.resultado(std::move(restricciones));
    }
}

// sp_help [@objname]: the database's objects, or one object's description.
void ayuda(Motor& m, const std::vector<QVariant>& p) {
    if (p[0].isNull()) {
        Filas f = consultar(m.db(),
                            QStringLiteral("SELECT name, 'dbo', xtype FROM qx_objetos ORDER BY "
                                           "name"),
                            {},
                            {{"Name", adVarWChar, 128},
                             {"Owner", adVarWChar, 128},
                             {"Object_type", adVarWChar, 31}});
        for (auto& fila : f.rows) {
            fila[2] = tipoObjeto(fila[2].toString());
        }
        m.resultado(std::move(f));
        return;
    }
    const QString nombre = p[0].toString();
    const auto o = buscarCualquiera(m.db(), nombreSimple(nombre));
    if (!o) {
        noExiste(m, nombre);
    }
    ayudaDeObjeto(m, *o);
}

}  // namespace

bool correrProcedimientoAyuda(Motor& m, const QString& proc,
                              const std::vector<ArgumentoExec>& args) {
    const QString p = proc.toLower();
    if (p == QLatin1String("sp_helptext")) {
        helptext(m, parametros(p, args, {"objname", "columnname"}));
    } else if (p == QLatin1String("sp_columns")) {
        columnas(m, parametros(p, args,
                               {"table_name", "table_owner", "table_qualifier", "column_name",
                                "odbcver"}));
    } else if (p == QLatin1String("sp_tables")) {
        tablas(m, parametros(p, args,
                             {"table_name", "table_owner", "table_qualifier", "table_type",
                              "fusepattern"}));
    } else if (p == QLatin1String("sp_help")) {
        ayuda(m, parametros(p, args, {"objname"}));
    } else {
        return false;
    }
    return true;
}

}  // namespace ado::embedded
