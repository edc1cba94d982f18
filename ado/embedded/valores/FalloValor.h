#pragma once

// The one failure of the value layer: SQL Server's native error number and its
// message, thrown by conversions and arithmetic and turned into the engine's
// error record by whoever called them (a SQL function, an INSERT check).
#include <QString>
#include <optional>

namespace ado::embedded::valores {

struct FalloValor {
    long nativo = 0;
    QString mensaje;
};

[[noreturn]] inline void fallar(long nativo, const QString& mensaje) {
    throw FalloValor{nativo, mensaje};
}

// A failure carried through SQLite as a SQL function's error message: the
// number rides in front of the text, between two \x02 marks.
inline QString enMensajeSqlite(const FalloValor& f) {
    return QChar(0x02) + QString::number(f.nativo) + QChar(0x02) + f.mensaje;
}

inline std::optional<FalloValor> desdeMensajeSqlite(const QString& m) {
    if (!m.startsWith(QChar(0x02))) {
        return std::nullopt;
    }
    const auto fin = m.indexOf(QChar(0x02), 1);
    if (fin < 0) {
        return std::nullopt;
    }
    return FalloValor{m.mid(1, fin - 1).toLong(), m.mid(fin + 1)};
}

}  // namespace ado::embedded::valores
