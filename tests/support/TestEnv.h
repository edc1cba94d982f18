#pragma once

#include <QByteArray>
#include <QString>

namespace testenv {

// The private temporary folders that the test main set up for this process.
inline QString home() {
    return QString::fromUtf8(qgetenv("HOME"));
}
inline QString temp() {
    return QString::fromUtf8(qgetenv("TEMP"));
}
inline QString datos() {
    return QString::fromUtf8(qgetenv("QUILLON_DATOS"));
}
inline QString config() {
    return QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
}

// Whether this run reaches the local servers through the ODBC provider, FreeTDS
// and the TDS endpoint (the second run of the suites that run SQL).
inline bool porTds() {
    return qgetenv("QUILLON_POR_TDS") == "1";
}

}  // namespace testenv

#include <ostream>

// Lets GoogleTest print QStrings as text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
