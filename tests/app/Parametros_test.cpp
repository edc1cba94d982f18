// Launch parameters, workstation key, settings-file text and the audit and
// configuration statements.
#include "app/Auditoria.h"
#include "app/ClavesPredeterminadas.h"
#include "app/Configuracion.h"
#include "app/Inicio.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"
#include "platform/Utilidades.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

TEST(Parametros, LecturaDelTextoDeLanzamiento) {
    const app::ParametrosLanzamiento p = app::LeerParametros(
        "@UsuarioLogeado=pepe;@SERVER=tcp/srv:1433; @dbname= Base; @usuario= sa;"
        "@Password= a=b;@Menu=M1;");
    EXPECT_EQ(p.UsuarioLogeado, QStringLiteral("pepe"));
    EXPECT_EQ(p.Usuario, QStringLiteral("sa"));  // not read out of @UsuarioLogeado
    EXPECT_EQ(p.Server, QStringLiteral("tcp/srv:1433"));
    EXPECT_EQ(p.DbName, QStringLiteral("Base"));
    EXPECT_EQ(p.Password, QStringLiteral("ab"));  // every "=" is removed
    EXPECT_EQ(p.Menu, QStringLiteral("M1"));
    EXPECT_EQ(p.ParametroAdicional, QString());
    EXPECT_EQ(p.Caja, QStringLiteral("1"));
    EXPECT_EQ(app::ValorParametro("@Caja=7", "@Caja", "1"), QStringLiteral("7"));
    EXPECT_EQ(app::ValorParametro("@Cajas=3;@CAJA  = 7", "@Caja", "1"), QStringLiteral("7"));
    EXPECT_EQ(app::ValorParametro("@Caja;@Menu=M", "@Caja", "1"), QStringLiteral("1"));

    EXPECT_EQ(app::NombreServidor("tcp/srv:1433"), QStringLiteral("srv"));
    EXPECT_EQ(app::NombreServidor("srv"), QStringLiteral("srv"));
    EXPECT_EQ(app::NombreServidor("srv:1433"), QStringLiteral("srv"));
}

TEST(Parametros, TextoDesdeElArchivoDeAjustes) {
    QFile::remove(QDir(platform::carpetaConfiguracion()).filePath(QStringLiteral("DE000da.INI")));
    // Defaults: no server, the family's login and password.
    EXPECT_EQ(app::TextoDesdeIni(),
              QStringLiteral("@server=; @dbname= ; @usuario= Brenlow; @Password= trevano; "
                             "@ParametroAdicional=; @Caja=1;kxpt@"));
    const QString seccion = app::SeccionBaseDeDatos();
    platform::EscribirIni("DE000da.INI", seccion, "Servidor", "S|RV");
    platform::EscribirIni("DE000da.INI", seccion, "DbName", "BASE");
    platform::EscribirIni("DE000da.INI", seccion, "Usuario", platform::Codificar("ana"));
    platform::EscribirIni("DE000da.INI", seccion, "UserPassWord", platform::Codificar("x|y"));
    const app::ParametrosLanzamiento p = app::LeerParametros(app::TextoDesdeIni());
    EXPECT_EQ(p.Server, QStringLiteral("SRV"));
    EXPECT_EQ(p.DbName, QStringLiteral("BASE"));
    EXPECT_EQ(p.Usuario, QStringLiteral("ana"));
    EXPECT_EQ(p.Password, QStringLiteral("xy"));
    // A login key written empty is an empty login, not the family's default.
    platform::EscribirIni("DE000da.INI", seccion, "Usuario", QString());
    EXPECT_EQ(app::LeerParametros(app::TextoDesdeIni()).Usuario, QString());
}

TEST(Parametros, CredencialesPredeterminadasConfigurables) {
    platform::EscribirIni("DE000da.INI", app::kSeccionCredencialesPredeterminadas, "Usuario",
                          platform::Codificar("otro"));
    EXPECT_EQ(app::usuarioPredeterminado(), QStringLiteral("otro"));
    EXPECT_EQ(app::clavePredeterminada(), QStringLiteral("trevano"));
    EXPECT_EQ(app::usuarioEstadisticas(), QStringLiteral("QX_ESTADISTICAS"));
    // Here an empty value is as good as none.
    platform::EscribirIni("DE000da.INI", app::kSeccionCredencialesPredeterminadas, "Usuario",
                          QString());
    EXPECT_EQ(app::usuarioPredeterminado(), QStringLiteral("Brenlow"));
}

TEST(Parametros, ClaveDeEquipo) {
    const QString clave = app::ClaveEquipo();
    EXPECT_LE(clave.size(), 50);
    const QString completa =
        platform::NombreEquipo().toUpper() + "|" + platform::NombreUsuarioWindows().toUpper();
    EXPECT_EQ(clave, completa.left(50));
}

TEST(Sentencias, ConfiguracionYAuditoria) {
    EXPECT_EQ(app::SentenciaCfg("TA_CONFIGURACION", " TimeOut "),
              QStringLiteral("SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE "
                             "CLAVE = 'TimeOut'"));
    EXPECT_EQ(app::SentenciaCfg("ta_configuracion", "[Fecha Desde]"),
              QStringLiteral("SELECT VALOR, VALORAUX FROM TA_CONFIGURACION WITH(NOLOCK)  WHERE "
                             "CLAVE = '[FECHA DESDE]'"));
    // A quote in the key cannot end the literal.
    EXPECT_EQ(app::SentenciaCfg("T", "a' OR '1'='1"),
              QStringLiteral("SELECT VALOR, valoraux FROM T with(nolock)  WHERE CLAVE = 'a'' OR "
                             "''1''=''1'"));
    EXPECT_EQ(app::SentenciaGrabaCfg("T", " k "),
              QStringLiteral("SELECT * FROM T with(nolock)  WHERE CLAVE = ' k '"));
    EXPECT_EQ(app::SentenciaTareas("o'neil", "quillon"),
              QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , "
                             "TA_MENU.Nombre  FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON "
                             "TA_TAREAS.TAREA = TA_MENU.Clave  WHERE (TA_TAREAS.USUARIO = "
                             "'o''neil') AND (TA_MENU.Proceso LIKE '%quillon%')"));
    EXPECT_EQ(app::TextoIngreso(QDateTime(QDate(2026, 12, 7), QTime(9, 5))),
              QStringLiteral("07/12/26 09:05"));
}

}  // namespace
