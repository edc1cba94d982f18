#pragma once

// A fresh database on a local test server, opened as the program's main
// connection, and small helpers to write scripts and read results.
#include "ado/Recordset.h"
#include "ado/demo/Demo.h"
#include "ado/embedded/Embebido.h"
#include "app/Globales.h"
#include "db/DB_Dll.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUuid>
#include <memory>

namespace soporte {

inline const QString kServidor = QStringLiteral("PRUEBAS");

// Opens db::principal() on a new, empty database of the test server.
inline void abrirBaseNueva() {
    static int n = 0;
    ado::embedded::crearServidor(kServidor);
    ado::embedded::crearLogin(kServidor, QStringLiteral("sa"), QStringLiteral("Clave.123"), true);
    const QString base = QStringLiteral("B%1").arg(++n);
    ado::embedded::crearBase(kServidor, base);
    db::DB_Dll& db = db::principal();
    if (db.gCnn->State() == ado::adStateOpen) {
        db.gCnn->Close();
    }
    db.gServidor = kServidor;
    db.gDBName = base;
    db.gUsuario = QStringLiteral("sa");
    db.gUserPassWord = QStringLiteral("Clave.123");
    db.OpenServerADODB(false, 3, QString(), true, false);
    ASSERT_TRUE(db.gOpenFlag);
    db.gCnn->errors().Clear();
    // Every database of the family has its shared settings table.
    db.gCnn->Execute(QStringLiteral(
        "CREATE TABLE TA_CONFIGURACION (Grupo nvarchar(50) NULL, Clave nvarchar(100) NOT NULL, "
        "Valor nvarchar(255) NULL, ValorAux nvarchar(255) NULL, PoliticaNegocio bit NOT NULL "
        "DEFAULT 0)"));
}

// The demonstration database's passwords, one set for every test that opens it.
inline const QString kClaveDemo = QStringLiteral("Demo.Clave.2026");
inline const QString kClaveOperadorDemo = QStringLiteral("Operador.2026");

// Opens db::principal() on the demonstration database as `usuario` (the
// administrator by default), creating it first with every login the tests use:
// whichever test runs first makes it for all the others.
inline void conectarDemo(const QString& usuario = ado::demo::kAdministrador) {
    if (!ado::demo::existe()) {
        ado::demo::crear(kClaveDemo, ado::demo::kBaseEstadisticas, "Estadisticas.2026",
                         kClaveOperadorDemo);
    }
    db::DB_Dll& db = db::principal();
    if (db.gCnn->State() == ado::adStateOpen) {
        db.gCnn->Close();
    }
    db.gServidor = ado::demo::kServidor;
    db.gDBName = ado::demo::kBase;
    db.gUsuario = usuario;
    db.gUserPassWord = usuario == ado::demo::kOperador ? kClaveOperadorDemo : kClaveDemo;
    db.OpenServerADODB(false, 3, QString(), true, false);
}

// Runs statements directly on the connection (set-up, not under test).
inline void ejecutar(const QStringList& sentencias) {
    for (const QString& s : sentencias) {
        db::principal().gCnn->Execute(s);
    }
}

// The rows of a query, each row's columns joined by "|".
inline QStringList filas(const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, *db::principal().gCnn, ado::adOpenStatic, ado::adLockReadOnly);
    QStringList r;
    while (!rs.EOF_()) {
        QStringList columnas;
        for (int i = 0; i < rs.fields().Count(); ++i) {
            columnas << rs[i].Value().toString();
        }
        r << columnas.join(QLatin1Char('|'));
        rs.MoveNext();
    }
    return r;
}

inline bool existe(const QString& objeto) {
    return db::principal().ExisteTablaDB(objeto);
}

// Writes a script into a private folder of the temporary folder.
inline QString escribirBytes(const QString& nombre, const QByteArray& bytes) {
    const QString carpeta = QDir(qEnvironmentVariable("TEMP")).filePath(QStringLiteral("guiones"));
    QDir().mkpath(carpeta);
    const QString ruta = QDir(carpeta).filePath(nombre);
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "no se pudo escribir " << ruta.toStdString();
    }
    return ruta;
}
inline QString escribir(const QString& nombre, const QString& texto) {
    return escribirBytes(nombre, texto.toUtf8());
}

inline QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A scripted operator in use for one test; the launch parameter is reset.
struct Operador {
    Operador() {
        guion.aceptarAvisos(true);
        app::inicio().gParametroAdicional.clear();
    }
    ui::OperadorGuionado guion;
    ui::OperadorEnUso enUso{guion};

    QStringList mensajes() const {
        QStringList r;
        for (const auto& m : guion.mostrados()) {
            r << m.prompt;
        }
        return r;
    }
};

}  // namespace soporte
