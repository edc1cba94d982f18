#pragma once

// A small local server for the database tests, in the test's private data root:
// server "PRUEBAS" with a main database "BASE" (the family's configuration,
// permission, audit and error tables, and a Clientes table) and the statistics
// database "QX_ESTADISTICAS". Logins: "admin" (administrator), "ana" (not an
// administrator) and the statistics login, both owners of both databases.
#include "ado/Connection.h"
#include "ado/Lanzamiento.h"
#include "ado/embedded/Embebido.h"
#include "app/ClavesPredeterminadas.h"
#include "app/Globales.h"
#include "db/DB_Dll.h"
#include "db/TextosSQL.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"

#include <QDir>
#include <QFile>

#include <QString>
#include <QStringList>

namespace prueba {

inline const QString kServidor = QStringLiteral("PRUEBAS");
inline const QString kBase = QStringLiteral("BASE");
inline const QString kAdmin = QStringLiteral("admin");
inline const QString kClaveAdmin = QStringLiteral("clave-admin");
inline const QString kUsuario = QStringLiteral("ana");
inline const QString kClaveUsuario = QStringLiteral("clave-ana");

inline QString cadena(const QString& base) {
    return db::textos::cadenaSqlServer(kServidor, base, kAdmin, kClaveAdmin, QString());
}

// Runs batches on a database as the administrator.
inline void ejecutar(const QString& base, const QStringList& lotes) {
    ado::Connection cn;
    cn.Open(cadena(base));
    for (const QString& l : lotes) {
        cn.Execute(l);
    }
    cn.Close();
}

// One value of the first row of a query, as the administrator sees it.
inline QVariant valor(const QString& base, const QString& sql) {
    ado::Connection cn;
    cn.Open(cadena(base));
    auto rs = cn.Execute(sql);
    const QVariant v =
        rs->State() == ado::adStateOpen && !rs->EOF_() ? (*rs)[0].Value() : QVariant();
    cn.Close();
    return v;
}

// Opens `base` on the test server as the administrator, as start-up would.
inline void abrirComoAdministrador(db::DB_Dll& base) {
    base.gServidor = kServidor;
    base.gDBName = kBase;
    base.gUsuario = kAdmin;
    base.gUserPassWord = kClaveAdmin;
    base.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
}

inline QString tablaConfiguracion() {
    return QStringLiteral(
        "CREATE TABLE [dbo].[TA_CONFIGURACION] ([Grupo] [nvarchar] (50) NULL, [Clave] [nvarchar] "
        "(100) NOT NULL, [Valor] [nvarchar] (255) NULL, [ValorAux] [nvarchar] (255) NULL, "
        "[PoliticaNegocio] [bit] NOT NULL DEFAULT (0), CONSTRAINT [PK_TA_CONFIGURACION] PRIMARY "
        "KEY ([Clave]))");
}

inline QString tablaAuxErr() {
    return QStringLiteral(
        "CREATE TABLE [dbo].[AUX_ERR] ([id] [int] IDENTITY (1, 1) NOT NULL PRIMARY KEY, "
        "[Proceso] [nvarchar] (50) NULL, [fecha] [nvarchar] (20) NULL, [Error] [int] "
        "NULL, [Descripcion] [nvarchar] (250) NULL, [SQL] [ntext] NULL, [pc] [nvarchar] "
        "(50) NULL, [Usuario] [nvarchar] (50) NULL)");
}

// Creates the server once per test process.
inline void crearServidor() {
    if (ado::embedded::existeBase(kServidor, kBase)) {
        return;
    }
    namespace e = ado::embedded;
    e::crearServidor(kServidor);
    e::crearBase(kServidor, kBase);
    e::crearBase(kServidor, app::kBaseEstadisticas);
    e::crearLogin(kServidor, kAdmin, kClaveAdmin, true);
    e::crearLogin(kServidor, kUsuario, kClaveUsuario, false);
    e::crearLogin(kServidor, app::kUsuarioEstadisticas, app::kClaveEstadisticasPredeterminada,
                  false);
    const QString programa = platform::nombreEjecutable();
    ejecutar(kBase,
             {
                 tablaConfiguracion(),
                 "CREATE TABLE [dbo].[TA_USUARIOS] ([Nombre] [nvarchar] (50) NOT NULL PRIMARY KEY, "
                 "[Administrador] [int] NOT NULL DEFAULT (0), [UNegocio] [nvarchar] (4) NULL, "
                 "[verproforma] [bit] NOT NULL DEFAULT (0))",
                 "CREATE TABLE [dbo].[TA_MENU] ([Clave] [nvarchar] (20) NOT NULL PRIMARY KEY, "
                 "[Proceso] [nvarchar] (100) NULL, [Nombre] [nvarchar] (100) NULL)",
                 "CREATE TABLE [dbo].[TA_TAREAS] ([USUARIO] [nvarchar] (50) NOT NULL, [TAREA] "
                 "[nvarchar] (20) NOT NULL)",
                 "CREATE TABLE [dbo].[Control_Acceso] ([id] [int] IDENTITY (1, 1) NOT NULL "
                 "PRIMARY KEY, [Maquina] [nvarchar] (50) NULL, [Usuario] [nvarchar] (50) NULL, "
                 "[Formulario] [nvarchar] (100) NULL, [Tarea] [nvarchar] (100) NULL, [Ingreso] "
                 "[nvarchar] (20) NULL, [NombreUsuario] [nvarchar] (50) NULL)",
                 tablaAuxErr(),
                 "CREATE TABLE [dbo].[Clientes] ([Codigo] [nvarchar] (10) NOT NULL PRIMARY KEY, "
                 "[Nombre] [nvarchar] (50) NULL, [Saldo] [decimal] (12, 2) NULL)",
                 "INSERT INTO TA_USUARIOS (Nombre, Administrador, UNegocio) VALUES ('admin', 1, "
                 "'  7')",
                 "INSERT INTO TA_USUARIOS (Nombre, Administrador) VALUES ('ana', 0)",
                 "INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('M1', 'x" + programa +
                     "x', 'Campos personalizados')",
                 "INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('admin', 'M1')",
                 "INSERT INTO Clientes (Codigo, Nombre, Saldo) VALUES ('C1', 'Uno', 10.5)",
                 "INSERT INTO Clientes (Codigo, Nombre, Saldo) VALUES ('C2', 'O''Brien', 3)",
                 "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux) VALUES ('G', "
                 "'SS_CONFIDENCIALIDAD', 'SI', '')",
                 "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux) VALUES ('G', "
                 "'CONDIVA', '3', '')",
                 "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux) VALUES ('G', "
                 "'TituloClientes', ' Socios ', 'aux')",
                 "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux) VALUES ('G', "
                 "'Top_Default', ' 50 ', NULL)",
             });
    ejecutar(app::kBaseEstadisticas, {tablaConfiguracion()});
    // Both logins own both databases, as every login of a server made before
    // users existed does.
    for (const QString& base : {kBase, app::kBaseEstadisticas}) {
        for (const QString& login : {kUsuario, app::kUsuarioEstadisticas}) {
            ejecutar(base, {QStringLiteral("CREATE USER [%1]; ALTER ROLE db_owner ADD MEMBER [%1]")
                                .arg(login)});
        }
    }
}

// The shared connections closed and the globals as before start-up, and the
// rows that earlier tests of the same process wrote removed: each test starts
// as in a fresh process.
inline void reiniciarEstado() {
    for (db::DB_Dll* d : {&db::principal(), &db::estadisticas()}) {
        d->gCnn = std::make_unique<ado::Connection>();
        d->gOpenFlag = false;
        d->gEsAdmin = false;
        d->gProveedor.clear();
        d->gConnString.clear();
        d->gServidor.clear();
        d->gDBName.clear();
        d->gUsuario.clear();
        d->gUserPassWord.clear();
        d->trasReconectar = nullptr;
    }
    app::reiniciarGlobales();
    QFile::remove(QDir(platform::carpetaConfiguracion()).filePath(QStringLiteral("DE000da.INI")));
    ejecutar(kBase, {"DELETE FROM Control_Acceso", "DELETE FROM AUX_ERR",
                     "DELETE FROM Clientes WHERE Codigo NOT IN ('C1', 'C2')"});
    ejecutar(app::kBaseEstadisticas, {"DELETE FROM TA_CONFIGURACION"});
}

inline void prepararServidor() {
    crearServidor();
    reiniciarEstado();
}

// The family's launch text for a login of the test server.
inline QString lanzamiento(const QString& usuario = kAdmin, const QString& clave = kClaveAdmin,
                           const QString& base = kBase) {
    return ado::textoLanzamiento({kServidor, base, usuario, clave});
}

}  // namespace prueba
