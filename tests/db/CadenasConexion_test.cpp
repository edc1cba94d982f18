// The connection strings and the texts of the connection questions.
#include "db/TextosSQL.h"

#include <gtest/gtest.h>

namespace t = db::textos;

namespace {

TEST(CadenasConexion, TablaDeCasos) {
    struct Caso {
        const char* nombre;
        QString obtenida;
        QString esperada;
    };
    const Caso casos[] = {
        {"sql server", t::cadenaSqlServer("SRV1", "Base", "sa", "", ""),
         "PROVIDER=SQLOLEDB;Server=SRV1;Database =Base;UId=sa;Pwd=;"},
        {"sql server extendido", t::cadenaSqlServer("SRV1", "Base", "sa", "x", "Network=dbmssocn;"),
         "PROVIDER=SQLOLEDB;Server=SRV1;Database =Base;UId=sa;Pwd=x;Network=dbmssocn;"},
        {"oracle", t::cadenaOracle("ORCL", "u", ""),
         "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=;"},
        {"access",
         t::cadenaAccess("Microsoft.Jet.OLEDB.4.0", "C:\\b.mdb", "User Id", "Admin", "Password", "",
                         ""),
         "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =C:\\b.mdb;User Id=Admin;Password=;"},
        // A ";" inside a value would add keys of its own: the value is quoted instead.
        {"clave con punto y coma", t::cadenaSqlServer("SRV1", "Base", "sa", "a;Server=otro", ""),
         "PROVIDER=SQLOLEDB;Server=SRV1;Database =Base;UId=sa;Pwd=\"a;Server=otro\";"},
        {"comillas dobladas", t::cadenaOracle("ORCL", "u", "\"x;y"),
         "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=\"\"\"x;y\";"},
        {"clave de la base access", t::clausulaClaveAccess("a;Mode=Share Exclusive"),
         "Jet OLEDB:Database Password=\"a;Mode=Share Exclusive\";"},
        {"clave de la base access simple", t::clausulaClaveAccess("abc"),
         "Jet OLEDB:Database Password=abc;"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(c.obtenida, c.esperada) << c.nombre;
    }
}

TEST(CadenasConexion, PreguntaDeErrorDeConexion) {
    ado::Error e;
    e.SQLState = QStringLiteral("28000");
    e.Number = -2147217843;
    e.Description = QStringLiteral("Login failed for user 'sa'.");
    e.NativeError = 18456;
    const QString texto = t::mensajeErrorConexion(e, QStringLiteral("quillon"),
                                                  QStringLiteral("SRV1"), QStringLiteral("sa"));
    EXPECT_EQ(texto,
              QStringLiteral(" Estado de Sql: 28000\rNumero de Error: -2147217843\r"
                             "Descripcion: Login failed for user 'sa'.\rCodigo Nativo: 18456\r\r\n"
                             "Nombre de Proceso: quillon\r\r\n\r\n"
                             "1. Verifique el Usuario, contraseña y base de datos\r\n"
                             "2. Verifique el nombre del servidor, quizas necesite agregarle el "
                             "nombre de la instancia, por ejemplo : SRV1\\ZIMORA\r\n"
                             "3. Verifique si el inicio de sesion para el usuario sa existe"
                             "\r\n\r\n\r\n - Desea Intentarlo Nuevamente??? "));
    EXPECT_EQ(t::kTituloErrorConexion, QStringLiteral(" Error de Conexion a Base de Datos"));
}

TEST(CadenasConexion, PreguntaDeConexionPerdida) {
    EXPECT_EQ(t::mensajeConexionPerdida(QStringLiteral("DEMO"), QStringLiteral("SRV")),
              QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos DEMO\r\n"
                             " Servidor SRV\r\n\r\nElija SI para reintentar conectarse\r\n"
                             "Elija NO para cerrar la aplicacion\r\n\r\n\r\n"));
}

}  // namespace
