#include "ado/FormatoResultado.h"
#include "ado/Errores.h"
#include "ado/Proveedor.h"
#include "ado/Recordset.h"

#include <gtest/gtest.h>
#include <QDateTime>

namespace {

using ado::FormatoSalida;

// A result as a provider hands it over: two columns, a null and a text with a
// tab and a line break in it.
ado::Columna columna(const char* nombre, int tipo, long largo) {
    ado::Columna c;
    c.name = QString::fromLatin1(nombre);
    c.type = tipo;
    c.definedSize = largo;
    return c;
}

std::unique_ptr<ado::Recordset> resultado() {
    ado::Filas f;
    f.columns = {columna("Codigo", ado::adVarWChar, 10), columna("Saldo", ado::adCurrency, 8),
                 columna("Nota", ado::adLongVarWChar, 1073741823)};
    f.rows = {{QStringLiteral("C1"), 1234.5, QStringLiteral("Peña\tnorte\nsur")},
              {QStringLiteral("C22"), QVariant(), QVariant()}};
    auto rs = std::make_unique<ado::Recordset>();
    rs->attach(nullptr, std::move(f), ado::adLockReadOnly);
    return rs;
}

TEST(FormatoResultado, TableHasHeaderRuleRowsAndCount) {
    auto rs = resultado();
    EXPECT_EQ(ado::renderizarResultado(*rs, -1, FormatoSalida::Tabla),
              QStringLiteral("Codigo     Saldo Nota\n"
                             "------ --------- --------------\n"
                             "C1     1234.5000 Peña norte sur\n"
                             "C22         NULL NULL\n"
                             "\n"
                             "(2 filas afectadas)\n"));
}

TEST(FormatoResultado, TsvIsHeaderAndOneEscapedLinePerRow) {
    auto rs = resultado();
    EXPECT_EQ(ado::renderizarResultado(*rs, -1, FormatoSalida::Tsv),
              QStringLiteral("Codigo\tSaldo\tNota\n"
                             "C1\t1234.5000\tPeña\\tnorte\\nsur\n"
                             "C22\tNULL\tNULL\n"));
}

TEST(FormatoResultado, StatementWithoutRowsShowsOnlyItsCount) {
    ado::Recordset cerrado;
    EXPECT_EQ(ado::renderizarResultado(cerrado, 3, FormatoSalida::Tabla),
              QStringLiteral("(3 filas afectadas)\n"));
    EXPECT_EQ(ado::renderizarResultado(cerrado, 1, FormatoSalida::Tabla),
              QStringLiteral("(1 fila afectada)\n"));
    EXPECT_EQ(ado::renderizarResultado(cerrado, -1, FormatoSalida::Tabla), QString());
    EXPECT_EQ(ado::renderizarResultado(cerrado, 3, FormatoSalida::Tsv), QString());
}

TEST(FormatoResultado, ValuesAsAQueryToolWritesThem) {
    EXPECT_EQ(ado::textoValor(QDateTime(QDate(2026, 12, 7), QTime(9, 5)), ado::adDBTimeStamp),
              QStringLiteral("2026-12-07 09:05:00.000"));
    EXPECT_EQ(ado::textoValor(true, ado::adBoolean), QStringLiteral("1"));
    EXPECT_EQ(ado::textoValor(QByteArray("\x01\xAB", 2), ado::adLongVarBinary),
              QStringLiteral("0x01AB"));
    EXPECT_EQ(ado::textoValor(0.1, ado::adDouble), QStringLiteral("0.1"));
}

TEST(FormatoResultado, ErrorsInSqlcmdForm) {
    ado::Errors e;
    e.Append(ado::Error{ado::kNoSuchTable, QStringLiteral("Invalid object name 'X'."), 208,
                        QStringLiteral("42S02"), QStringLiteral("Microsoft OLE DB Provider"), 16,
                        1, 3});
    ado::Error procedimiento{ado::kErrorsInCommand, QStringLiteral("malo"), 50000, {}, {}, 16, 2,
                             7};
    procedimiento.Procedimiento = QStringLiteral("p_Alta");
    e.Append(procedimiento);
    // A provider that gave no severity: SQL Server's own for that number.
    e.Append(ado::Error{ado::kIntegrityViolation, QStringLiteral("Violation of PRIMARY KEY."),
                        2627, QStringLiteral("23000"), {}});
    e.Append(ado::Error{0, QStringLiteral("aviso"), 50000, QStringLiteral("01000"), {}, 10, 1, 2});
    e.Append(ado::Error{ado::kProviderFailure, QStringLiteral("Server not found."), 0, {}, {}});
    EXPECT_EQ(ado::renderizarErrores(e),
              QStringLiteral("Msg 208, Level 16, State 1, Line 3\n"
                             "Invalid object name 'X'.\n"
                             "Msg 50000, Level 16, State 2, Procedure p_Alta, Line 7\n"
                             "malo\n"
                             "Msg 2627, Level 14, State 1\n"
                             "Violation of PRIMARY KEY.\n"
                             "aviso\n"
                             "Server not found.\n"));
}

// A batch's outcome: two result sets, a count, a PRINT and an error where they
// occurred; the same as TSV keeps only the rows, and the messages apart.
TEST(FormatoResultado, UnLoteEnteroEnOrden) {
    auto filas = [](const char* nombre, int valor) {
        auto f = std::make_shared<ado::Filas>();
        f->columns = {columna(nombre, ado::adInteger, 4)};
        f->rows = {{QVariant(valor)}};
        return f;
    };
    const std::vector<ado::ParteLote> partes = {
        ado::ParteLote::deFilas(filas("a", 1), 1),
        ado::ParteLote::deMensaje(
            ado::Error{0, QStringLiteral("entre"), 0, QStringLiteral("01000"), {}, 0, 1, 2}),
        ado::ParteLote::deCuenta(3),
        ado::ParteLote::deMensaje(ado::Error{ado::kErrorsInCommand, QStringLiteral("malo"), 50000,
                                             QStringLiteral("42000"), {}, 16, 1, 4}),
        ado::ParteLote::deFilas(filas("b", 2), -1),  // under SET NOCOUNT ON
    };
    EXPECT_EQ(ado::renderizarPartes(partes, FormatoSalida::Tabla, nullptr),
              QStringLiteral("a\n-\n1\n\n(1 fila afectada)\n"
                             "entre\n"
                             "(3 filas afectadas)\n"
                             "Msg 50000, Level 16, State 1, Line 4\nmalo\n"
                             "b\n-\n2\n"));
    QString aparte;
    EXPECT_EQ(ado::renderizarPartes(partes, FormatoSalida::Tsv, &aparte),
              QStringLiteral("a\n1\n\nb\n2\n"));
    EXPECT_EQ(aparte, QStringLiteral("entre\nMsg 50000, Level 16, State 1, Line 4\nmalo\n"));
}

TEST(FormatoResultado, UnScriptSeParteEnLasLineasGo) {
    struct Caso {
        const char* script;
        QStringList lotes;
    } casos[] = {
        {"SELECT 1\ngo\nSELECT 2\n  GO  \r\nSELECT 3", {"SELECT 1", "SELECT 2", "SELECT 3"}},
        {"PRINT 'x'\nGO 3\n", {"PRINT 'x'", "PRINT 'x'", "PRINT 'x'"}},
        {"SELECT 1\nGO -- fin\n\nGO\n", {"SELECT 1"}},
        // GO inside a string or a block comment, or as a word of a line, is text.
        {"SELECT 'a\nGO\nb'\nGO", {"SELECT 'a\nGO\nb'"}},
        {"/* uno\nGO\n/* anidado */\nGO\n*/ SELECT 1", {"/* uno\nGO\n/* anidado */\nGO\n*/ SELECT 1"}},
        {"SELECT 1 -- don't\nGO\nSELECT [GO\nGO]", {"SELECT 1 -- don't", "SELECT [GO\nGO]"}},
        {"GOTO fin\nfin:", {"GOTO fin\nfin:"}},
        {"  \nGO\n", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(ado::partirEnLotes(QString::fromUtf8(c.script)), c.lotes);
    }
}

}  // namespace
