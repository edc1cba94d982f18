#pragma once

// A local server of the embedded engine in the tests' private data root, with
// one fresh database per test, opened through the ADO stand-in.
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/embedded/Embebido.h"
#include "platform/RunError.h"

#include <gtest/gtest.h>
#include <functional>

namespace pruebas {

inline const QString kServidor = QStringLiteral("PRUEBAS");
inline const QString kUsuario = QStringLiteral("sa");
inline const QString kClave = QStringLiteral("Clave.1");

// The name of a database of its own for the running test.
inline QString baseDeLaPrueba() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("%1_%2").arg(QString::fromLatin1(info->test_suite_name()),
                                       QString::fromLatin1(info->name()));
}

inline QString cadena(const QString& base, const QString& usuario = kUsuario,
                      const QString& clave = kClave) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%3;Pwd=%4;")
        .arg(kServidor, base, usuario, clave);
}

class ConBase : public ::testing::Test {
  protected:
    void SetUp() override {
        base = baseDeLaPrueba();
        ado::embedded::crearServidor(kServidor);
        ado::embedded::crearBase(kServidor, base);
        ado::embedded::crearLogin(kServidor, kUsuario, kClave, true);
        cn.Open(cadena(base));
    }

    // Runs a batch that must succeed.
    void ejecutar(const QString& sql) { cn.Execute(sql, nullptr, ado::adExecuteNoRecords); }

    // The single value of a one-row query.
    QVariant valor(const QString& sql) {
        auto rs = cn.Execute(sql);
        EXPECT_FALSE(rs->EOF_()) << sql.toStdString();
        return rs->EOF_() ? QVariant() : rs->fields()[0].Value();
    }

    QString base;
    ado::Connection cn;
};

// The RunError that `accion` throws (a failed expectation when it throws none).
inline platform::RunError errorDe(const std::function<void()>& accion) {
    try {
        accion();
    } catch (const platform::RunError& e) {
        return e;
    }
    ADD_FAILURE() << "no error was raised";
    return platform::RunError();
}

}  // namespace pruebas
