// The pure members of DB_Dll: type classes, literals and names.
#include "db/DB_Dll.h"
#include "platform/Utilidades.h"

#include <gtest/gtest.h>

using db::DB_Dll;

namespace {

TEST(TiposAdo, ClasesPorNumero) {
    struct Caso {
        int tipo;
        bool fecha, texto, numero, moneda, logico;
        const char* comilla;
    };
    const Caso casos[] = {
        {7, true, false, false, false, false, "'"},   {135, true, false, false, false, false, "'"},
        {8, false, true, false, false, false, "'"},   {200, false, true, false, false, false, "'"},
        {203, false, true, false, false, false, "'"}, {3, false, false, true, false, false, ""},
        {131, false, false, true, false, false, ""},  {6, false, false, false, true, false, ""},
        {11, false, false, false, false, true, ""},   {72, false, false, false, false, false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(DB_Dll::adodate(c.tipo), c.fecha);
        EXPECT_EQ(DB_Dll::ADOText(c.tipo), c.texto);
        EXPECT_EQ(DB_Dll::ADONumeric(c.tipo), c.numero);
        EXPECT_EQ(DB_Dll::ADOCurrency(c.tipo), c.moneda);
        EXPECT_EQ(DB_Dll::ADOBoolean(c.tipo), c.logico);
        EXPECT_EQ(DB_Dll::ADOComilla(c.tipo), QString::fromLatin1(c.comilla));
    }
    EXPECT_FALSE(DB_Dll::adodate(QVariant()));  // an empty type is no class
}

TEST(SQLValue, MarcadoresYNulos) {
    const QString coma = QString(platform::SeparadorDecimal());
    struct Caso {
        QVariant valor;
        QString marcador;
        QString esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("abc"), QStringLiteral("'"), QStringLiteral("'abc'")},
        // Quotes are the caller's business: they are neither doubled nor removed here.
        {QStringLiteral("O'Brien"), QStringLiteral("'"), QStringLiteral("'O'Brien'")},
        {QVariant(), QStringLiteral("'"), QStringLiteral("NULL")},
        {QVariant(), QStringLiteral("@"), QStringLiteral("0")},
        {QVariant(), QStringLiteral("x"), QStringLiteral("NULL")},
        {QStringLiteral("12") + coma + QStringLiteral("5"), QStringLiteral("@"),
         QStringLiteral("12.5")},
        {QStringLiteral("7"), QStringLiteral("@"), QStringLiteral("7")},
        {QStringLiteral("GETDATE()"), QStringLiteral(""), QStringLiteral("GETDATE()")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.toString().toStdString() + " " + c.marcador.toStdString());
        EXPECT_EQ(DB_Dll::SQLValue(c.valor, c.marcador), c.esperado);
    }
}

TEST(Nombres, CorchetesDuenoYArchivo) {
    EXPECT_EQ(DB_Dll::AddBrackets(QStringLiteral("Mi Tabla")), QStringLiteral("[Mi Tabla]"));
    EXPECT_EQ(DB_Dll::AddBrackets(QStringLiteral("[Mi Tabla]")), QStringLiteral("[Mi Tabla]"));
    EXPECT_EQ(DB_Dll::AddBrackets(QStringLiteral("Clientes")), QStringLiteral("Clientes"));
    EXPECT_EQ(DB_Dll::StripBrackets(QStringLiteral("[Mi Tabla]")), QStringLiteral("Mi Tabla"));
    EXPECT_EQ(DB_Dll::StripBrackets(QStringLiteral("Clientes")), QStringLiteral("Clientes"));

    QString conDueno = QStringLiteral("dbo.Clientes");
    EXPECT_EQ(DB_Dll::StripOwner(conDueno), QStringLiteral("Clientes"));
    EXPECT_EQ(conDueno, QStringLiteral("Clientes"));  // the argument is replaced

    EXPECT_EQ(DB_Dll::StripConnect(QStringLiteral("Clientes ->origen")),
              QStringLiteral("Clientes"));
    EXPECT_EQ(DB_Dll::StripConnect(QStringLiteral("Tabla ->x")), QStringLiteral("Tabla"));
    EXPECT_EQ(DB_Dll::StripConnect(QStringLiteral("abc")), QStringLiteral("abc"));

    EXPECT_EQ(DB_Dll::StripFileName(QStringLiteral("C:\\Datos\\base.mdb")),
              QStringLiteral("C:\\Datos"));
    EXPECT_EQ(DB_Dll::StripFileName(QStringLiteral("/srv/datos/base.mdb")),
              QStringLiteral("/srv/datos"));
    EXPECT_EQ(DB_Dll::StripFileName(QStringLiteral("base.mdb")), QString());
}

TEST(Nombres, stSTF) {
    QString n = QStringLiteral("Clientes.Nombre");
    EXPECT_EQ(DB_Dll::stSTF(n, false), QStringLiteral("Clientes"));
    EXPECT_EQ(DB_Dll::stSTF(n, true), QStringLiteral("Nombre"));
    QString largo = QStringLiteral("dbo.Clientes.Nombre");
    EXPECT_EQ(DB_Dll::stSTF(largo, true), QStringLiteral("Clientes.Nombre"));
    EXPECT_EQ(largo, QStringLiteral("Clientes.Nombre"));
    QString sinPunto = QStringLiteral("Clientes");
    EXPECT_EQ(DB_Dll::stSTF(sinPunto, true), QStringLiteral("Clientes"));
    // The part before a missing "." is the runtime's invalid call, for the caller's trap.
    try {
        DB_Dll::stSTF(sinPunto, false);
        FAIL() << "se esperaba un error";
    } catch (const platform::RunError& e) {
        EXPECT_EQ(e.number(), platform::err::kInvalidCall);
    }
}

}  // namespace
