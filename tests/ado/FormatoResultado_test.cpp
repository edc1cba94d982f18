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
                        QStringLiteral("42S02"), QStringLiteral("Microsoft OLE DB Provider")});
    e.Append(ado::Error{ado::kIntegrityViolation,
                        QStringLiteral("Violation of PRIMARY KEY."),
                        2627,
                        QStringLiteral("23000"),
                        {}});
    e.Append(ado::Error{ado::kProviderFailure, QStringLiteral("Server not found."), 0, {}, {}});
    EXPECT_EQ(ado::renderizarErrores(e),
              QStringLiteral("Msg 208, Level 16, State 1: Invalid object name 'X'.\n"
                             "Msg 2627, Level 14, State 1: Violation of PRIMARY KEY.\n"
                             "Server not found.\n"));
}

}  // namespace
