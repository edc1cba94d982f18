// Extended properties kept by sp_addextendedproperty and its siblings, read
// by fn_listextendedproperty and sys.extended_properties, with SQL Server's
// errors; a database file made before they existed gets them on opening.
#include "Fixture.h"

#include "ado/embedded/Servidor.h"

#include <sqlite3.h>

namespace prueba {
namespace {

class PropiedadesExtendidas : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(
            QStringLiteral("CREATE TABLE Cliente (Id int NOT NULL, Nombre nvarchar(40) NULL, "
                           "CONSTRAINT PK_Cliente PRIMARY KEY (Id))"));
    }

    // What a table designer writes for a column's description.
    static QString describir(const char* proc, const QString& valor, const QString& columna) {
        return QStringLiteral(
                   "EXEC sys.%1 @name=N'MS_Description', @value=N'%2' , "
                   "@level0type=N'SCHEMA',@level0name=N'dbo', "
                   "@level1type=N'TABLE',@level1name=N'Cliente', "
                   "@level2type=N'COLUMN',@level2name=N'%3'")
            .arg(QString::fromLatin1(proc), valor, columna);
    }
};

TEST_F(PropiedadesExtendidas, SeGuardanLeenCambianYBorran) {
    ok(describir("sp_addextendedproperty", QStringLiteral("Nombre fiscal"),
                 QStringLiteral("Nombre")));
    ok(
        QStringLiteral("EXEC sp_addextendedproperty 'Version', '7', 'SCHEMA', 'dbo', 'TABLE', "
                       "'Cliente'"));
    ok(QStringLiteral("EXEC sp_addextendedproperty N'Origen', N'migrado'"));
    const auto col = filas(QStringLiteral(
        "SELECT objtype, objname, name, value FROM fn_listextendedproperty(N'MS_Description', "
        "N'SCHEMA', N'dbo', N'TABLE', N'Cliente', N'COLUMN', NULL)"));
    ASSERT_EQ(col.size(), 1u);
    EXPECT_EQ(col[0][0].toString(), QStringLiteral("COLUMN"));
    EXPECT_EQ(col[0][1].toString(), QStringLiteral("Nombre"));
    EXPECT_EQ(col[0][3].toString(), QStringLiteral("Nombre fiscal"));
    // The table's level lists the table's own property, not its columns'.
    const auto tabla = filas(QStringLiteral(
        "SELECT objname, name, value FROM ::fn_listextendedproperty(default, 'user', 'dbo', "
        "'table', 'Cliente', default, default)"));
    ASSERT_EQ(tabla.size(), 1u);
    EXPECT_EQ(tabla[0][1].toString(), QStringLiteral("Version"));
    EXPECT_EQ(valor(QStringLiteral("SELECT value FROM sys.fn_listextendedproperty(NULL, NULL, "
                                   "NULL, NULL, NULL, NULL, NULL)"))
                  .toString(),
              QStringLiteral("migrado"));
    const auto sys = filas(
        QStringLiteral("SELECT class_desc, minor_id FROM sys.extended_properties WHERE major_id = "
                       "OBJECT_ID('Cliente') AND name = 'MS_Description'"));
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0][0].toString(), QStringLiteral("OBJECT_OR_COLUMN"));
    EXPECT_EQ(sys[0][1].toInt(), 2);

    ok(describir("sp_updateextendedproperty", QStringLiteral("Razón social"),
                 QStringLiteral("Nombre")));
    ok(QStringLiteral("EXEC sp_rename 'Cliente.Nombre', 'Razon', 'COLUMN'"));
    EXPECT_EQ(valor(QStringLiteral("SELECT value FROM fn_listextendedproperty('MS_Description', "
                                   "'SCHEMA', 'dbo', 'TABLE', 'Cliente', 'COLUMN', 'Razon')"))
                  .toString(),
              QStringLiteral("Razón social"));
    ok(
        QStringLiteral("EXEC sp_dropextendedproperty @name = N'MS_Description', @level0type = "
                       "N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = "
                       "N'Cliente', @level2type = N'COLUMN', @level2name = N'Razon'"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.extended_properties WHERE class = "
                                   "1"))
                  .toInt(),
              1);
    // Dropping the table takes its properties with it.
    ok(QStringLiteral("DROP TABLE Cliente"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.extended_properties")).toInt(), 1);
}

TEST_F(PropiedadesExtendidas, ErroresDeSqlServer) {
    ok(describir("sp_addextendedproperty", QStringLiteral("x"), QStringLiteral("Nombre")));
    const struct {
        QString sql;
        long nativo;
        const char* mensaje;
    } casos[] = {
        {describir("sp_addextendedproperty", QStringLiteral("y"), QStringLiteral("Nombre")), 15233,
         "Property cannot be added. Property 'MS_Description' already exists for "
         "'dbo.Cliente.Nombre'."},
        {describir("sp_updateextendedproperty", QStringLiteral("y"), QStringLiteral("Id")), 15217,
         "Property cannot be updated or deleted. Property 'MS_Description' does not exist for "
         "'dbo.Cliente.Id'."},
        {describir("sp_addextendedproperty", QStringLiteral("y"), QStringLiteral("NoHay")), 15135,
         "Object is invalid. Extended properties are not permitted on 'dbo.Cliente.NoHay', or the "
         "object does not exist."},
        {QStringLiteral("EXEC sp_dropextendedproperty 'MS_Description', 'SCHEMA', 'dbo', "
                        "'TABLE', 'NoHay'"),
         15135,
         "Object is invalid. Extended properties are not permitted on 'dbo.NoHay', or the object "
         "does not exist."},
        {QStringLiteral("EXEC sp_addextendedproperty @nombre = 'x'"), 8145,
         "@nombre is not a parameter for procedure sp_addextendedproperty."},
    };
    for (const auto& c : casos) {
        const ado::Error e = falla(c.sql);
        EXPECT_EQ(e.NativeError, c.nativo) << c.sql.toStdString();
        EXPECT_EQ(e.Description, QString::fromUtf8(c.mensaje)) << c.sql.toStdString();
    }
    // The failed calls changed nothing.
    EXPECT_EQ(valor(QStringLiteral("SELECT CAST(value AS nvarchar(10)) FROM "
                                   "sys.extended_properties"))
                  .toString(),
              QStringLiteral("x"));
}

TEST_F(PropiedadesExtendidas, UnaBaseAnteriorLasTieneAlAbrirse) {
    // A file as the previous version left it: no property table, no sys views.
    const QString archivo = ado::embedded::archivoBase(ado::embedded::carpetaServidor(servidor),
                                                       QStringLiteral("Gestion"));
    cn.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(archivo.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP TABLE qx_propiedades; DROP TABLE qx_opciones; DROP VIEW "
                           "\"sys.objects\" ; PRAGMA user_version = 2",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    cn = ado::embedded::abrir(servidor, QStringLiteral("Gestion"), QStringLiteral("admin"),
                              QStringLiteral("clave"));
    ok(describir("sp_addextendedproperty", QStringLiteral("x"), QStringLiteral("Nombre")));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM sys.objects WHERE name = 'Cliente'")).toInt(),
        1);
}

}  // namespace
}  // namespace prueba
