// The types of SQL Server 2000-2019 schemas in columns, variables and
// conversions: each round-trips with its ADO type and value, the synonyms are
// the types they stand for in the catalogue, timestamp columns are the
// engine's to write, and the binary, money and ODBC constants read as the
// server reads them.
#include "tests/embedded/Fixture.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace prueba {
namespace {

class TiposDatos : public ServidorLocal {};

TEST_F(TiposDatos, CadaTipoVuelveConSuTipoAdoYSuValor) {
    const struct {
        const char* tipo;
        const char* valor;
        int tipoAdo;
        QVariant esperado;
    } casos[] = {
        {"nvarchar(max)", "N'ñandú'", ado::adLongVarWChar, QStringLiteral("ñandú")},
        {"varchar(max)", "'texto'", ado::adLongVarChar, QStringLiteral("texto")},
        {"varbinary(max)", "0x0102FF", ado::adLongVarBinary, QByteArray("\x01\x02\xff", 3)},
        {"varbinary(4)", "0xABC", ado::adVarBinary, QByteArray("\x0a\xbc", 2)},
        {"binary(3)", "0x01", ado::adBinary, QByteArray("\x01", 1)},
        {"uniqueidentifier", "'{a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11}'", ado::adGUID,
         QStringLiteral("A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11")},
        {"date", "'2024-05-06'", ado::adDBDate, QDate(2024, 5, 6)},
        {"time(2)", "'10:11:12.345'", ado::adDBTime, QTime(10, 11, 12, 350)},
        {"datetime2(3)", "'2024-01-02 03:04:05.1234567'", ado::adDBTimeStamp,
         QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 123))},
        {"datetime2", "'0001-01-01 00:00:00'", ado::adDBTimeStamp,
         QDateTime(QDate(1, 1, 1), QTime(0, 0))},
        {"datetimeoffset(0)", "'2024-01-02 03:04:05 -05:30'", ado::adDBTimeStamp,
         QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, -(5 * 3600 + 1800))},
        {"xml", "N'<a b=\"1\"/>'", ado::adLongVarWChar, QStringLiteral("<a b=\"1\"/>")},
        {"sysname", "N'Clientes'", ado::adVarWChar, QStringLiteral("Clientes")},
        {"dec(10,2)", "1.239", ado::adNumeric, 1.24},
        {"national character varying(7)", "N'abc'", ado::adVarWChar, QStringLiteral("abc")},
        {"char varying(5)", "'abc'", ado::adVarChar, QStringLiteral("abc")},
        {"national char(3)", "N'ab'", ado::adWChar, QStringLiteral("ab")},
        {"integer", "7", ado::adInteger, 7},
        {"double precision", "0.5", ado::adDouble, 0.5},
        {"money", "$20.25", ado::adCurrency, 20.25},
        {"sql_variant", "N'x'", ado::adVariant, QStringLiteral("x")},
    };
    int n = 0;
    for (const auto& c : casos) {
        const QString tabla = QStringLiteral("T%1").arg(++n);
        SCOPED_TRACE(c.tipo);
        ok(QStringLiteral("CREATE TABLE %1 (v %2)").arg(tabla, QLatin1String(c.tipo)));
        ok(QStringLiteral("INSERT INTO %1 (v) VALUES (%2)").arg(tabla, QString::fromUtf8(c.valor)));
        const auto r = ok(QStringLiteral("SELECT v FROM %1").arg(tabla));
        ASSERT_TRUE(r.filas);
        ASSERT_EQ(r.filas->rows.size(), 1u);
        EXPECT_EQ(r.filas->columns[0].type, c.tipoAdo);
        const QVariant v = r.filas->rows[0][0];
        if (c.esperado.typeId() == QMetaType::QDateTime) {
            EXPECT_EQ(v.toDateTime(), c.esperado.toDateTime());
            EXPECT_EQ(v.toDateTime().offsetFromUtc(), c.esperado.toDateTime().offsetFromUtc());
        } else if (c.esperado.typeId() == QMetaType::Double) {
            EXPECT_DOUBLE_EQ(v.toDouble(), c.esperado.toDouble());
        } else {
            EXPECT_EQ(v, c.esperado) << v.toString().toStdString();
        }
    }
}

TEST_F(TiposDatos, ElCatalogoMuestraLosSinonimosComoSusTipos) {
    ok(QStringLiteral(
        "CREATE TABLE Tipos (a nvarchar(max), b varbinary(max), c datetime2(3), d time, "
        "e datetimeoffset(4), f sysname, g dec(9,3), h character varying(5), i binary varying(4), "
        "j rowversion, k xml, l national char varying(6), m double precision)"));
    const auto f = filas(QStringLiteral(
        "SELECT name, system_type_id, user_type_id, max_length, precision, scale FROM sys.columns "
        "WHERE object_id = OBJECT_ID('Tipos') ORDER BY column_id"));
    const int esperado[][5] = {
        {231, 231, -1, 0, 0}, {165, 165, -1, 0, 0},  {42, 42, 7, 23, 3},   {41, 41, 5, 16, 7},
        {43, 43, 9, 31, 4},   {231, 256, 256, 0, 0}, {106, 106, 5, 9, 3},  {167, 167, 5, 0, 0},
        {165, 165, 4, 0, 0},  {189, 189, 8, 0, 0},   {241, 241, -1, 0, 0}, {231, 231, 12, 0, 0},
        {62, 62, 8, 53, 0},
    };
    ASSERT_EQ(f.size(), std::size(esperado));
    for (std::size_t k = 0; k < f.size(); ++k) {
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(f[k][static_cast<std::size_t>(j) + 1].toInt(), esperado[k][j])
                << f[k][0].toString().toStdString() << " column " << j;
        }
    }
    // A sysname column is NOT NULL unless declared otherwise; so is a timestamp.
    EXPECT_EQ(valor(QStringLiteral("SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                                   "TABLE_NAME = 'Tipos' AND COLUMN_NAME = 'h'"))
                  .toString(),
              QStringLiteral("varchar"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DATETIME_PRECISION FROM INFORMATION_SCHEMA.COLUMNS "
                                   "WHERE TABLE_NAME = 'Tipos' AND COLUMN_NAME = 'c'"))
                  .toInt(),
              3);
}

TEST_F(TiposDatos, LosLargosMaxNoTienenLimite) {
    ok(QStringLiteral("CREATE TABLE Notas (t nvarchar(max), b varbinary(max))"));
    ok(
        QStringLiteral("DECLARE @x nvarchar(max) = REPLICATE(CAST(N'a' AS nvarchar(max)), 9000) "
                       "INSERT INTO Notas (t) VALUES (@x)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT LEN(t) FROM Notas")).toInt(), 9000);
    EXPECT_EQ(valor(QStringLiteral("SELECT LEN(CAST(t AS nvarchar(max))) FROM Notas")).toInt(),
              9000);
}

// SET TEXTSIZE cuts what a SELECT returns of text, ntext, image and (max)
// values, and of nothing else; 0 is the server's default of 4096 bytes.
TEST_F(TiposDatos, TextsizeRecortaLosValoresLargos) {
    ok(
        QStringLiteral("CREATE TABLE L (a varchar(max), b nvarchar(max), c varbinary(max), "
                       "d varchar(20), e ntext)"));
    ok(
        QStringLiteral("INSERT L VALUES (REPLICATE('a', 5000), REPLICATE(N'b', 5000), "
                       "CAST(REPLICATE('c', 5000) AS varbinary(max)), 'dddddddddddd', N'eeeeee')"));
    // A session that never set it gets every byte, as the server's client
    // drivers ask for at login.
    ok(
        QStringLiteral("CREATE TABLE G (f varchar(max)); "
                       "INSERT G SELECT REPLICATE(CAST('z' AS varchar(max)), 100000)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT f FROM G")).toString().size(), 100000);
    EXPECT_EQ(valor(QStringLiteral("SELECT @@TEXTSIZE")).toInt(), 2147483647);
    comprobarFilas({
        {"SET TEXTSIZE 10; SELECT a, b, DATALENGTH(c), LEN(a), d, e FROM L",
         "aaaaaaaaaa,bbbbb,5000,5000,dddddddddddd,eeeee"},
        {"SET TEXTSIZE 0; SELECT LEN(a), DATALENGTH(b) FROM L", "5000,8000"},
    });
    comprobarValores({
        {"SET TEXTSIZE 10; SELECT @@TEXTSIZE", "10"},
        {"SET TEXTSIZE 0; SELECT @@TEXTSIZE", "4096"},
        {"SET TEXTSIZE 10; SELECT DATALENGTH(c) FROM L", "5000"},
        {"DECLARE @n int = 4; SET TEXTSIZE @n; SELECT a FROM L", "aaaa"},
        {"SET TEXTSIZE 0; SELECT LEN(a) FROM (SELECT a FROM L) x", "5000"},
    });
    EXPECT_EQ(valor(QStringLiteral("SET TEXTSIZE 0; SELECT a FROM L")).toString().size(), 4096);
    EXPECT_EQ(valor(QStringLiteral("SET TEXTSIZE 0; SELECT c FROM L")).toByteArray().size(), 4096);
    EXPECT_EQ(valor(QStringLiteral("SET TEXTSIZE 2147483647; SELECT a FROM L")).toString().size(),
              5000);
}

TEST_F(TiposDatos, TiposYValoresQueElServidorRechaza) {
    ok(QStringLiteral("CREATE TABLE Versionada (id int, rv rowversion)"));
    const struct {
        const char* sql;
        long nativo;
    } casos[] = {
        {"CREATE TABLE Mala (a geografia)", 2715},
        {"DECLARE @a tipo_inexistente", 2715},
        {"CREATE TABLE Mala (a datetime2(8))", 1002},
        {"SELECT CAST('2024-01-01' AS time(9))", 1002},
        {"SELECT CAST('no es un guid' AS uniqueidentifier)", 8169},
        {"CREATE TABLE Mala (a timestamp, b rowversion)", 2738},
        {"ALTER TABLE Versionada ADD rv2 rowversion", 2738},
        {"INSERT INTO Versionada (id, rv) VALUES (1, 0x01)", 273},
        {"UPDATE Versionada SET rv = 0x01", 272},
        {"SELECT CAST('2024-13-01' AS datetime2)", 241},
        {"SELECT CAST(5 AS datetime2)", 529},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(falla(QString::fromUtf8(c.sql)).NativeError, c.nativo) << c.sql;
    }
    EXPECT_FALSE(valor(QStringLiteral("SELECT OBJECT_ID('Mala')")).isValid() &&
                 !valor(QStringLiteral("SELECT OBJECT_ID('Mala')")).isNull());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.columns WHERE object_id = "
                                   "OBJECT_ID('Versionada')"))
                  .toInt(),
              2);
}

// DATEADD keeps a datetime2, time or datetimeoffset in its type, to 100 ns;
// DATEDIFF reads them (a datetimeoffset at UTC).
TEST_F(TiposDatos, LasFechasPrecisasSeSumanYRestanEnSuTipo) {
    ok(QStringLiteral("CREATE TABLE Marcas (h time, c datetime2, d datetimeoffset)"));
    ok(QStringLiteral("INSERT INTO Marcas VALUES ('10:11:12.1234567', "
                      "'2024-01-31T10:11:12.1234567', '2024-01-31T23:30:00.5+01:00')"));
    const struct {
        const char* expresion;
        const char* esperado;
    } casos[] = {
        {"DATEADD(day, 1, c)", "2024-02-01 10:11:12.1234567"},
        {"DATEADD(month, 1, c)", "2024-02-29 10:11:12.1234567"},
        {"DATEADD(ms, 1, c)", "2024-01-31 10:11:12.1244567"},
        {"DATEADD(minute, 50, h)", "11:01:12.1234567"},
        {"DATEADD(hour, 14, h)", "00:11:12.1234567"},
        {"DATEADD(hour, 1, d)", "2024-02-01 00:30:00.5000000 +01:00"},
        {"DATEDIFF(minute, '20240131 23:00', d)", "-30"},
        {"DATEDIFF(day, c, '20240305')", "34"},
        {"DATEDIFF(second, h, '10:11:13')", "1"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(valor(QStringLiteral("SELECT CAST(%1 AS varchar(40)) FROM Marcas")
                            .arg(QLatin1String(c.expresion)))
                      .toString(),
                  QLatin1String(c.esperado))
            << c.expresion;
    }
    EXPECT_EQ(falla(QStringLiteral("SELECT DATEADD(day, 1, h) FROM Marcas")).NativeError, 9810);
    EXPECT_EQ(falla(QStringLiteral("SELECT DATEADD(year, 1, CAST('9999-06-01' AS datetime2))"))
                  .NativeError,
              517);
}

// A result's column says whether it can hold NULL (the TDS endpoint sends it
// in the column's flags): not for a NOT NULL column or an identity, unless an
// outer join can give it nulls.
TEST_F(TiposDatos, LasColumnasNoNulasSeInformanComoTales) {
    ok(QStringLiteral("CREATE TABLE P (id int IDENTITY NOT NULL, c int NOT NULL, n int NULL)"));
    ok(QStringLiteral("CREATE TABLE H (c int NOT NULL)"));
    ok(QStringLiteral("INSERT INTO P (c, n) VALUES (1, NULL)"));
    const struct {
        const char* sql;
        std::vector<bool> nulables;
    } casos[] = {
        {"SELECT id, c, n FROM P", {false, false, true}},
        {"SELECT P.c, H.c FROM P LEFT JOIN H ON H.c = P.c", {true, true}},
        {"SELECT H.c FROM H RIGHT OUTER JOIN P ON H.c = P.c", {true}},
        {"SELECT MAX(c) FROM P", {true}},
    };
    for (const auto& c : casos) {
        const auto r = ok(QString::fromUtf8(c.sql));
        ASSERT_TRUE(r.filas) << c.sql;
        std::vector<bool> vistas;
        for (const auto& col : r.filas->columns) {
            vistas.push_back(col.nullable);
        }
        EXPECT_EQ(vistas, c.nulables) << c.sql;
    }
}

TEST_F(TiposDatos, ElMotorEscribeYAvanzaElTimestamp) {
    ok(
        QStringLiteral("CREATE TABLE Pedidos (id int IDENTITY(1,1) PRIMARY KEY, nombre "
                       "nvarchar(20), rv timestamp)"));
    // The implicit column list leaves the identity and the timestamp out.
    ok(
        QStringLiteral("INSERT INTO Pedidos VALUES (N'uno') INSERT INTO Pedidos (nombre) VALUES "
                       "(N'dos')"));
    const auto antes = filas(QStringLiteral("SELECT id, rv FROM Pedidos ORDER BY id"));
    ASSERT_EQ(antes.size(), 2u);
    const QByteArray a = antes[0][1].toByteArray();
    const QByteArray b = antes[1][1].toByteArray();
    ASSERT_EQ(a.size(), 8);
    EXPECT_LT(a, b);
    EXPECT_EQ(valor(QStringLiteral("SELECT @@DBTS")).toByteArray(), b);
    ok(QStringLiteral("UPDATE Pedidos SET nombre = N'uno bis' WHERE id = 1"));
    const QByteArray tras =
        valor(QStringLiteral("SELECT rv FROM Pedidos WHERE id = 1")).toByteArray();
    EXPECT_GT(tras, b);
    EXPECT_EQ(valor(QStringLiteral("SELECT @@DBTS")).toByteArray(), tras);
    EXPECT_EQ(valor(QStringLiteral("SELECT rv FROM Pedidos WHERE id = 2")).toByteArray(), b);
    // An optimistic check: the row's value as read finds it only while unchanged.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Pedidos WHERE rv = CAST(%1 AS "
                                   "binary(8))")
                        .arg(QString::number(
                            valor(QStringLiteral("SELECT CAST(rv AS bigint) FROM Pedidos WHERE id "
                                                 "= 1"))
                                .toLongLong())))
                  .toInt(),
              1);
    // A table renamed keeps its counter; a column added later fills the rows there.
    ok(QStringLiteral("EXEC sp_rename 'Pedidos', 'Encargos'"));
    ok(QStringLiteral("UPDATE Encargos SET nombre = N'dos bis' WHERE id = 2"));
    EXPECT_GT(valor(QStringLiteral("SELECT rv FROM Encargos WHERE id = 2")).toByteArray(), tras);
    ok(
        QStringLiteral("CREATE TABLE Viejos (n int) INSERT INTO Viejos VALUES (1) INSERT INTO "
                       "Viejos VALUES (2) ALTER TABLE Viejos ADD rv rowversion"));
    const auto viejos = filas(QStringLiteral("SELECT rv FROM Viejos ORDER BY n"));
    ASSERT_EQ(viejos.size(), 2u);
    EXPECT_NE(viejos[0][0].toByteArray(), viejos[1][0].toByteArray());
    EXPECT_EQ(valor(QStringLiteral("SELECT @@DBTS")).toByteArray(),
              qMax(viejos[0][0].toByteArray(), viejos[1][0].toByteArray()));
}

TEST_F(TiposDatos, ConstantesBinariasDeMonedaYOdbc) {
    const struct {
        const char* expresion;
        QVariant esperado;
    } casos[] = {
        {"CAST(0x0000A1B200000000 AS datetime)", QDateTime(QDate(2013, 5, 2), QTime(0, 0))},
        {"CAST(0x0000A1B20062E080 AS datetime)", QDateTime(QDate(2013, 5, 2), QTime(6, 0))},
        {"CAST(0xABC AS int)", 0xABC},
        {"0x13 & 0xf", 3},
        {"CAST(0xFFFFFFFF AS int)", -1},
        {"CAST(258 AS binary(4))", QByteArray("\x00\x00\x01\x02", 4)},
        {"$20.00 + 1", 21.0},
        {"-$1.5", -1.5},
        {"{d '2024-01-02'}", QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
        {"{ts '2024-01-02 10:11:12'}", QDateTime(QDate(2024, 1, 2), QTime(10, 11, 12))},
        {"CAST(CAST('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11' AS uniqueidentifier) AS nvarchar(36))",
         QStringLiteral("A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11")},
        {"CAST('2024-01-02 03:04:05.1234567' AS datetime2(7))",
         QStringLiteral("2024-01-02 03:04:05.1234567")},
        {"CAST('23:59:59.9999999' AS time(0))", QStringLiteral("00:00:00")},
        {"CAST('2024-01-02T03:04:05.5+01:00' AS datetimeoffset(1))",
         QStringLiteral("2024-01-02 03:04:05.5 +01:00")},
        {"SQL_VARIANT_PROPERTY(CAST(5 AS sql_variant), 'BaseType')", QStringLiteral("int")},
    };
    for (const auto& c : casos) {
        const QVariant v = valor(QStringLiteral("SELECT ") + QString::fromUtf8(c.expresion));
        if (c.esperado.typeId() == QMetaType::QDateTime) {
            EXPECT_EQ(v.toDateTime(), c.esperado.toDateTime()) << c.expresion;
        } else if (c.esperado.typeId() == QMetaType::Double) {
            EXPECT_DOUBLE_EQ(v.toDouble(), c.esperado.toDouble()) << c.expresion;
        } else if (c.esperado.typeId() == QMetaType::Int) {
            EXPECT_EQ(v.toLongLong(), c.esperado.toLongLong()) << c.expresion;
        } else {
            EXPECT_EQ(v, c.esperado) << c.expresion << " gave " << v.toString().toStdString();
        }
    }
    // A money constant is money: stored in a float column it keeps four decimals.
    ok(QStringLiteral("CREATE TABLE Importes (f float) INSERT INTO Importes VALUES ($1.23456)"));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT f FROM Importes")).toDouble(), 1.2346);
}

TEST_F(TiposDatos, NewidDaGuidsDistintosEnLaFormaDelServidor) {
    ok(QStringLiteral("CREATE TABLE Claves (g uniqueidentifier DEFAULT NEWID(), n int)"));
    ok(QStringLiteral("INSERT INTO Claves (n) VALUES (1) INSERT INTO Claves (n) VALUES (2)"));
    const auto f = filas(QStringLiteral("SELECT g FROM Claves"));
    ASSERT_EQ(f.size(), 2u);
    const QRegularExpression forma(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(forma.match(f[0][0].toString()).hasMatch()) << f[0][0].toString().toStdString();
    EXPECT_NE(f[0][0], f[1][0]);
    // Compared in any case, as the server compares uniqueidentifiers.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Claves WHERE g = '%1'")
                        .arg(f[0][0].toString().toLower()))
                  .toInt(),
              1);
}

}  // namespace
}  // namespace prueba

namespace prueba {
namespace {

class TiposAlias : public ServidorLocal {};

TEST_F(TiposAlias, SeDeclaranSeUsanSeListanYSeBorran) {
    ok(QStringLiteral("EXEC sp_addtype 'Codigo', 'nvarchar(15)', 'NOT NULL'"));
    ok(QStringLiteral("CREATE TYPE dbo.Importe FROM decimal(12, 2) NULL"));
    ok(QStringLiteral("CREATE TABLE Articulos (cod Codigo, precio Importe, nota Codigo NULL)"));
    ok(
        QStringLiteral("DECLARE @c Codigo = N'A-1' INSERT INTO Articulos (cod, precio) VALUES "
                       "(@c, 10.555)"));
    const auto cols = filas(QStringLiteral(
        "SELECT name, system_type_id, max_length, precision, scale, is_nullable FROM sys.columns "
        "WHERE object_id = OBJECT_ID('Articulos') ORDER BY column_id"));
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0][1].toInt(), 231);  // the base type: nvarchar(15)
    EXPECT_EQ(cols[0][2].toInt(), 30);
    EXPECT_EQ(cols[0][5].toInt(), 0);  // the alias's NOT NULL
    EXPECT_EQ(cols[1][3].toInt(), 12);
    EXPECT_EQ(cols[1][5].toInt(), 1);
    EXPECT_EQ(cols[2][5].toInt(), 1);  // the column's NULL wins
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT precio FROM Articulos")).toDouble(), 10.56);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT CAST('7.125' AS Importe)")).toDouble(), 7.13);
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO Articulos (cod) VALUES (N'1234567890123456')"))
                  .NativeError,
              8152);
    const auto tipos = filas(QStringLiteral(
        "SELECT name, system_type_id, user_type_id, max_length, is_nullable, is_user_defined "
        "FROM sys.types WHERE is_user_defined = 1 ORDER BY user_type_id"));
    ASSERT_EQ(tipos.size(), 2u);
    EXPECT_EQ(tipos[0][0].toString(), QStringLiteral("Codigo"));
    EXPECT_EQ(tipos[0][2].toInt(), 257);
    EXPECT_EQ(tipos[0][3].toInt(), 30);
    EXPECT_EQ(tipos[0][4].toInt(), 0);
    EXPECT_EQ(tipos[1][1].toInt(), 106);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM systypes WHERE name = 'Importe'")).toInt(),
              1);
    EXPECT_EQ(falla(QStringLiteral("CREATE TYPE Codigo FROM int")).NativeError, 219);
    EXPECT_EQ(falla(QStringLiteral("CREATE TYPE Otro FROM inexistente")).NativeError, 2715);
    EXPECT_EQ(falla(QStringLiteral("CREATE TYPE Fila AS TABLE (a int)")).NativeError, 50000);
    ok(QStringLiteral("EXEC sp_droptype 'Codigo' DROP TYPE Importe DROP TYPE IF EXISTS Importe"));
    EXPECT_EQ(falla(QStringLiteral("DROP TYPE Importe")).NativeError, 218);
    EXPECT_EQ(falla(QStringLiteral("CREATE TABLE Otra (c Codigo)")).NativeError, 2715);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM sys.types WHERE is_user_defined = 1")).toInt(),
        0);
}

TEST_F(TiposAlias, XmlNoSeCompara) {
    ok(QStringLiteral("CREATE TABLE Docs (id int, x xml)"));
    ok(
        QStringLiteral("INSERT INTO Docs VALUES (1, N'<a/>') UPDATE Docs SET x = N'<b/>' WHERE "
                       "id = 1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Docs WHERE x IS NOT NULL")).toInt(), 1);
    for (const char* sql :
         {"SELECT * FROM Docs WHERE x = N'<b/>'", "SELECT * FROM Docs d WHERE N'<b/>' <> d.x",
          "SELECT CASE WHEN x LIKE '%b%' THEN 1 END FROM Docs"}) {
        EXPECT_EQ(falla(QString::fromLatin1(sql)).NativeError, 305) << sql;
    }
}

}  // namespace
}  // namespace prueba
