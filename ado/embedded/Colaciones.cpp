// The collations a statement can name beside the server's own. Every one of
// them ignores trailing blanks, as SQL Server pads the shorter text before it
// compares.
#include "ado/embedded/Colaciones.h"

#include "ado/embedded/ErroresNativos.h"

#include <sqlite3.h>

#include <cstring>

namespace ado::embedded {

namespace {

QString texto(int n, const void* a) {
    const auto* x = static_cast<const char*>(a);
    while (n > 0 && x[n - 1] == ' ') {
        --n;
    }
    return QString::fromUtf8(x, n);
}

int signo(int c) {
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Case-sensitive: texts that differ only in case sort together, lower case
// first, as SQL Server's case-sensitive collations order them.
int compararCs(void*, int n1, const void* a, int n2, const void* b) {
    const QString u = texto(n1, a);
    const QString v = texto(n2, b);
    if (const int c = u.toCaseFolded().compare(v.toCaseFolded())) {
        return signo(c);
    }
    for (qsizetype i = 0; i < u.size() && i < v.size(); ++i) {
        if (u[i] != v[i]) {
            return u[i].isLower() ? -1 : 1;
        }
    }
    return signo(static_cast<int>(u.size() - v.size()));
}

QString sinAcentos(const QString& s) {
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(d.size());
    for (const QChar c : d) {
        if (c.category() != QChar::Mark_NonSpacing) {
            r += c;
        }
    }
    return r.toCaseFolded();
}

int compararCiAi(void*, int n1, const void* a, int n2, const void* b) {
    return signo(sinAcentos(texto(n1, a)).compare(sinAcentos(texto(n2, b))));
}

// Binary collations order by code point, which UTF-8's byte order keeps.
int compararBin(void*, int n1, const void* a, int n2, const void* b) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    while (n1 > 0 && x[n1 - 1] == ' ') {
        --n1;
    }
    while (n2 > 0 && y[n2 - 1] == ' ') {
        --n2;
    }
    const int n = n1 < n2 ? n1 : n2;
    if (const int c = n > 0 ? std::memcmp(x, y, static_cast<size_t>(n)) : 0) {
        return signo(c);
    }
    return signo(n1 - n2);
}

}  // namespace

QString colacionSqlite(const QString& nombre) {
    const QString n = nombre.toUpper();
    if (n == QLatin1String("DATABASE_DEFAULT")) {
        return QStringLiteral("QXCI");
    }
    if (n.endsWith(QLatin1String("_BIN")) || n.endsWith(QLatin1String("_BIN2"))) {
        return QStringLiteral("QXBIN");
    }
    // Kana and width sensitivity (_KS, _WS) change nothing for the texts the
    // engine keeps, so they ride along.
    if (n.contains(QLatin1String("_CI_AS"))) {
        return QStringLiteral("QXCI");
    }
    if (n.contains(QLatin1String("_CS_AS"))) {
        return QStringLiteral("QXCS");
    }
    if (n.contains(QLatin1String("_CI_AI"))) {
        return QStringLiteral("QXCIAI");
    }
    lanzarNoSoportado(QStringLiteral("COLLATE %1").arg(nombre));
}

void registrarColaciones(sqlite3* db) {
    sqlite3_create_collation_v2(db, "QXCS", SQLITE_UTF8, nullptr, compararCs, nullptr);
    sqlite3_create_collation_v2(db, "QXCIAI", SQLITE_UTF8, nullptr, compararCiAi, nullptr);
    sqlite3_create_collation_v2(db, "QXBIN", SQLITE_UTF8, nullptr, compararBin, nullptr);
}

}  // namespace ado::embedded
