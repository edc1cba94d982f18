#include "ado/CadenaConexion.h"
#include "ado/Lanzamiento.h"
#include "ado/Proveedor.h"
#include "ado/odbc/CadenaOdbc.h"

#include <gtest/gtest.h>

namespace {

using ado::CadenaConexion;

TEST(CadenaConexion, ReadsTheFamilysThreeStrings) {
    struct Caso {
        const char* texto;
        const char* servidor;
        const char* base;
        const char* usuario;
        const char* clave;
        bool sqlServer, oracle, jet;
    } casos[] = {
        {"PROVIDER=SQLOLEDB;Server=SRV1;Database =Base;UId=sa;Pwd=;", "SRV1", "Base", "sa", "",
         true, false, false},
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;", "", "ORCL", "u", "p",
         false, true, false},
        {"PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =C:\\Datos\\base.mdb;User Id=admin;"
         "Password=x;",
         "", "C:\\Datos\\base.mdb", "admin", "x", false, false, true},
        // Keys in any case, blanks around keys and values, a quoted value holding ";".
        {"  provider = sqloledb.1 ; SERVER = DEMO ;  database  = Ventas ; uid= ana ;"
         "PWD=\"a;b\"\"c\";",
         "DEMO", "Ventas", "ana", "a;b\"c", true, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const CadenaConexion cc(QString::fromUtf8(c.texto));
        EXPECT_EQ(cc.servidor(), QString::fromUtf8(c.servidor));
        EXPECT_EQ(cc.base(), QString::fromUtf8(c.base));
        EXPECT_EQ(cc.usuario(), QString::fromUtf8(c.usuario));
        EXPECT_EQ(cc.clave(), QString::fromUtf8(c.clave));
        EXPECT_EQ(cc.esSqlServer(), c.sqlServer);
        EXPECT_EQ(cc.esOracle(), c.oracle);
        EXPECT_EQ(cc.esJet(), c.jet);
    }
}

TEST(CadenaConexion, PiecesWithoutEqualsAndEmptyTextsCarryNothing) {
    EXPECT_TRUE(CadenaConexion(QString()).pares().empty());
    const CadenaConexion cc(QStringLiteral("basura;Server=S;;otra"));
    ASSERT_EQ(cc.pares().size(), 1u);
    EXPECT_EQ(cc.valor({QStringLiteral("server")}), QStringLiteral("S"));
    EXPECT_TRUE(cc.esOdbc());  // no provider: ADO's default, the ODBC bridge
}

TEST(CadenaConexion, QuotedValuesReadBackWhole) {
    struct Caso {
        const char* valor;
        const char* escrito;
    } casos[] = {
        {"Ventas", "Ventas"},
        {"a;b", "\"a;b\""},
        {"\"x", "\"\"\"x\""},
        {"'x;\"y", "\"'x;\"\"y\""},
        {"{x}", "\"{x}\""},
        {" x ", "\" x \""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        const QString valor = QString::fromUtf8(c.valor);
        EXPECT_EQ(ado::valorCadena(valor), QString::fromUtf8(c.escrito));
        const CadenaConexion cc(QStringLiteral("Server=") + ado::valorCadena(valor) +
                                QStringLiteral(";Database=B;"));
        EXPECT_EQ(cc.servidor(), valor);
        EXPECT_EQ(cc.base(), QStringLiteral("B"));
    }
}

// Every provider reads a string by the one rule: the embedded path
// (CadenaConexion) and the ODBC path (partirCadena) see the same password.
TEST(CadenaConexion, OneRuleForEveryProvider) {
    struct Caso {
        const char* texto;
        const char* clave;
        bool bienFormada;
        const char* claveAntes;  // named by the refusal
    } casos[] = {
        {"Server=S;Pwd=ab;", "ab", true, ""},
        {"Server=S;Pwd={ab;c};", "ab;c", true, ""},
        {"Server=S;Pwd={a}}b};Uid=u;", "a}b", true, ""},
        {"Server=S;Pwd=\"ab;c\";", "ab;c", true, ""},
        {"Server=S;Pwd='ab;c';", "ab;c", true, ""},
        {"Server=S;Pwd=\"a\"\"b\";", "a\"b", true, ""},
        {"Server=S;Pwd=  ab  ;", "ab", true, ""},
        {"Server=S;Pwd=a=b;", "a=b", true, ""},
        {"Server=S;Pwd=;;", "", true, ""},
        // Hand-written and unquoted: "ab" and a stray piece, on every path.
        {"Server=S;Pwd=ab;c;", "ab", false, "Pwd"},
        {"basura;Server=S;Pwd=x", "x", false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString texto = QString::fromUtf8(c.texto);
        const CadenaConexion cc(texto);
        EXPECT_EQ(cc.clave(), QString::fromUtf8(c.clave));
        EXPECT_EQ(ado::odbc::valorDe(ado::odbc::partirCadena(texto), {"Pwd"}),
                  QString::fromUtf8(c.clave));
        EXPECT_EQ(cc.bienFormada(), c.bienFormada);
        EXPECT_EQ(cc.claveAntesDeSuelta(), QString::fromUtf8(c.claveAntes));
    }
}

// A malformed string is refused before any provider guesses at it, and the
// refusal names the key, never the password's pieces.
TEST(CadenaConexion, AMalformedStringIsRefusedByName) {
    try {
        ado::conectar(QStringLiteral("PROVIDER=SQLOLEDB;Server=NoHay;UId=sa;Pwd=Secreto;Resto;"),
                      QString(), QString());
        ADD_FAILURE() << "a malformed string was taken";
    } catch (const ado::FalloProveedor& f) {
        ASSERT_FALSE(f.records.empty());
        const QString texto = f.records.front().Description;
        EXPECT_TRUE(texto.contains(QStringLiteral("tras la clave Pwd"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Secreto")));
        EXPECT_FALSE(texto.contains(QStringLiteral("Resto")));
    }
}

TEST(Lanzamiento, ReadsTheLaunchTextAsTheFamilyWritesIt) {
    // The form that start-up builds from the settings file: blanks after "=",
    // lower-case names, extra parameters.
    const ado::Lanzamiento l = ado::leerLanzamiento(QStringLiteral(
        "@server=SRV1; @dbname= Ventas; @UsuarioLogeado=otro; @usuario= ana; @Password= a=b ; "
        "@ParametroAdicional=; @Caja=1;kxpt@"));
    EXPECT_EQ(l.servidor, QStringLiteral("SRV1"));
    EXPECT_EQ(l.base, QStringLiteral("Ventas"));
    EXPECT_EQ(l.usuario, QStringLiteral("ana"));  // not taken from @UsuarioLogeado
    EXPECT_EQ(l.clave, QStringLiteral("ab"));     // every "=" is removed
    EXPECT_EQ(ado::cadenaSqlServer(l),
              QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV1;Database =Ventas;"));
    EXPECT_EQ(ado::leerLanzamiento(ado::textoLanzamiento(l)).usuario, QStringLiteral("ana"));
    // A ";" in a name cannot add keys to the connection string.
    EXPECT_EQ(ado::cadenaSqlServer(
                  ado::Lanzamiento{QStringLiteral("S"), QStringLiteral("B;Provider=X"), {}, {}}),
              QStringLiteral("PROVIDER=SQLOLEDB;Server=S;Database =\"B;Provider=X\";"));
}

}  // namespace
