#pragma once

// A fresh local server per test, with one database and one login, under the
// test's private data root.
#include "ado/Constantes.h"
#include "ado/Proveedor.h"
#include "ado/embedded/Embebido.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QStringList>
#include <QUuid>
#include <memory>

namespace prueba {

// A value as SQL Server's own tools show it: a datetime "yyyy-MM-dd
// HH:mm:ss.zzz", a date without its time, a bit 1 or 0.
inline QString comoTexto(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        default:
            return v.toString();
    }
}

// The cases of the table-driven tests, run by ServidorLocal's comprobar...
// helpers below.
namespace casos {
// A batch and the first value of its result as text (comoTexto); nullptr: NULL.
struct Valor {
    const char* sql;
    const char* esperado;
};
// A batch and its rows as textoFilas writes them.
struct Filas {
    const char* sql;
    const char* filas;
};
// A batch that fails with `numero`, its message starting with `mensaje`.
struct Error {
    const char* sql;
    long numero;
    const char* mensaje = "";
};
}  // namespace casos

class ServidorLocal : public ::testing::Test {
  protected:
    void SetUp() override {
        servidor =
            QStringLiteral("SRV") + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
        ado::embedded::crearServidor(servidor);
        ado::embedded::crearBase(servidor, QStringLiteral("Gestion"));
        ado::embedded::crearLogin(servidor, QStringLiteral("admin"), QStringLiteral("clave"), true);
        cn = ado::embedded::abrir(servidor, QStringLiteral("Gestion"), QStringLiteral("admin"),
                                  QStringLiteral("clave"));
    }

    ado::ResultadoLote ok(const QString& sql) {
        try {
            return cn->ejecutar(sql, 30);
        } catch (const ado::FalloProveedor& f) {
            ADD_FAILURE() << "failed: " << sql.toStdString() << "\n  -> "
                          << (f.records.empty() ? std::string("?")
                                                : f.records.front().Description.toStdString());
            return {};
        }
    }

    // The first error record of a failing batch (a default one when it succeeds).
    ado::Error falla(const QString& sql) {
        try {
            cn->ejecutar(sql, 30);
        } catch (const ado::FalloProveedor& f) {
            return f.records.empty() ? ado::Error{} : f.records.front();
        }
        ADD_FAILURE() << "did not fail: " << sql.toStdString();
        return {};
    }

    QVariant valor(const QString& sql) {
        const auto r = ok(sql);
        if (!r.filas || r.filas->rows.empty()) {
            return QVariant();
        }
        return r.filas->rows.front().front();
    }

    std::vector<std::vector<QVariant>> filas(const QString& sql) {
        const auto r = ok(sql);
        return r.filas ? r.filas->rows : std::vector<std::vector<QVariant>>{};
    }

    // The rows of the batch's result as "a,b;c,d" (NULL as "NULL").
    QString textoFilas(const QString& sql) {
        QStringList filasTexto;
        for (const auto& fila : filas(sql)) {
            QStringList celdas;
            for (const QVariant& v : fila) {
                celdas << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            filasTexto << celdas.join(QLatin1Char(','));
        }
        return filasTexto.join(QLatin1Char(';'));
    }

    // Every row of every result set of the batch, in order: values joined by
    // '|', rows by ';' (NULL as "NULL").
    QString textoResultados(const QString& sql) {
        QStringList filasTexto;
        for (const ado::ParteLote& p : ok(sql).partes) {
            if (p.tipo != ado::ParteLote::Tipo::Filas) {
                continue;
            }
            for (const auto& fila : p.filas->rows) {
                QStringList celdas;
                for (const QVariant& v : fila) {
                    celdas << (v.isNull() ? QStringLiteral("NULL") : v.toString());
                }
                filasTexto << celdas.join(QLatin1Char('|'));
            }
        }
        return filasTexto.join(QLatin1Char(';'));
    }

    void comprobarValores(std::initializer_list<casos::Valor> tabla) {
        for (const casos::Valor& c : tabla) {
            const QVariant v = valor(QString::fromUtf8(c.sql));
            if (c.esperado) {
                EXPECT_EQ(comoTexto(v), QString::fromUtf8(c.esperado)) << c.sql;
            } else {
                EXPECT_TRUE(v.isNull()) << c.sql << " -> " << v.toString().toStdString();
            }
        }
    }

    void comprobarFilas(std::initializer_list<casos::Filas> tabla) {
        for (const casos::Filas& c : tabla) {
            EXPECT_EQ(textoFilas(QString::fromUtf8(c.sql)), QString::fromUtf8(c.filas)) << c.sql;
        }
    }

    void comprobarErrores(std::initializer_list<casos::Error> tabla) {
        for (const casos::Error& c : tabla) {
            const ado::Error e = falla(QString::fromUtf8(c.sql));
            EXPECT_EQ(e.NativeError, c.numero) << c.sql;
            EXPECT_TRUE(e.Description.startsWith(QString::fromUtf8(c.mensaje)))
                << c.sql << " -> " << e.Description.toStdString();
        }
    }

    QString servidor;
    std::unique_ptr<ado::ConexionProveedor> cn;
};

}  // namespace prueba
