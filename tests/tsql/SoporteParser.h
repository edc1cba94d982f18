#pragma once

// Helpers shared by the parser's tests: a statement parses, prints back
// unchanged, and the printed text parses to the same text again.
#include "ado/embedded/tsql/TsqlImpresora.h"
#include "ado/embedded/tsql/TsqlParser.h"

#include <gtest/gtest.h>

namespace prueba_tsql {

using namespace ado::embedded::tsql;

inline QString q(const char* s) { return QString::fromUtf8(s); }

// The text the parser and the printer make of `sql`, or the error's message.
inline QString normalizado(const QString& sql) {
    try {
        return analizarLote(sql).imprimir();
    } catch (const ErrorTsql& e) {
        return QStringLiteral("Msg %1: %2").arg(e.numero).arg(e.mensaje);
    }
}

// Parses `sql`, expects one statement and returns it.
inline Lote uno(const char* sql) {
    Lote l = analizarLote(q(sql));
    EXPECT_EQ(l.sentencias.size(), 1u) << sql;
    return l;
}

template <class T>
const T& como(const Sentencia& s) {
    const T* t = dynamic_cast<const T*>(&s);
    EXPECT_NE(t, nullptr);
    return *t;
}

// A table of statements in normalised form: each comes back unchanged.
inline void vuelvenIguales(std::initializer_list<const char*> casos) {
    for (const char* sql : casos) {
        const QString una = normalizado(q(sql));
        EXPECT_EQ(una.toStdString(), std::string(sql));
        EXPECT_EQ(normalizado(una).toStdString(), una.toStdString()) << sql;
    }
}

}  // namespace prueba_tsql
