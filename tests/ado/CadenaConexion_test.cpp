#include "ado/CadenaConexion.h"
#include "ado/Lanzamiento.h"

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

TEST(OcultarClaves, MasksEveryPasswordForm) {
    struct Caso {
        const char* texto;
        const char* oculto;
    } casos[] = {
        {"PROVIDER=SQLOLEDB;Server=S;Database =B;UId=sa;Pwd=secreta;",
         "PROVIDER=SQLOLEDB;Server=S;Database =B;UId=sa;Pwd=****;"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=O;User Id=u;Password=p w;",
         "Provider=OraOLEDB.Oracle.1;Data Source=O;User Id=u;Password=****;"},
        {"Data Source=x; Jet OLEDB:Database Password=abc;",
         "Data Source=x; Jet OLEDB:Database Password=****;"},
        {"@Server=DEMO;@DbName=DEMO;@Usuario=admin;@Password=Xy9;",
         "@Server=DEMO;@DbName=DEMO;@Usuario=admin;@Password=****;"},
        {"PWD = \"a;b\";Server=S", "PWD =****;Server=S"},
        {"Server=S;Pwd=ultima", "Server=S;Pwd=****"},
        // A key that merely ends in "pwd" is not a password.
        {"Server=S;OldPwdHint=x;", "Server=S;OldPwdHint=x;"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(ado::ocultarClaves(QString::fromUtf8(c.texto)), QString::fromUtf8(c.oculto));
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
}

}  // namespace
