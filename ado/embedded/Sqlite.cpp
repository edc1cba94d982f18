#include "ado/embedded/Sqlite.h"

#include <QDateTime>

namespace ado::embedded {

namespace {

// SQLite counts every allocation under a global mutex for sqlite3_memory_used(),
// which nothing here reads; the count is switched off before SQLite starts (a
// static initializer runs before any connection is opened).
[[maybe_unused]] const bool kSinCuentaDeMemoria = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
}();

}  // namespace

void lanzarSqlite(sqlite3* db, int codigo) {
    FalloSqlite f;
    f.codigo = db ? sqlite3_extended_errcode(db) : codigo;
    if (f.codigo == SQLITE_OK) {
        f.codigo = codigo;
    }
    f.mensaje =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(codigo));
    throw f;
}

Sentencia::Sentencia(sqlite3* db, const QString& sql, Vida vida) {
    // In UTF-8, SQLite's own encoding: its UTF-16 entry converts the text itself,
    // more slowly than Qt does.
    const QByteArray texto = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db, texto.constData(), static_cast<int>(texto.size()),
                                      vida == Vida::Larga ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_,
                                      nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        lanzarSqlite(db, rc);
    }
}

Sentencia& Sentencia::operator=(Sentencia&& o) noexcept {
    if (this != &o) {
        sqlite3_finalize(stmt_);
        stmt_ = o.stmt_;
        o.stmt_ = nullptr;
    }
    return *this;
}

Sentencia::~Sentencia() {
    sqlite3_finalize(stmt_);
}

void Sentencia::bind(int index, const QVariant& v) {
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(stmt_, index);
        return;
    }
    switch (v.typeId()) {
        case QMetaType::Bool:
            sqlite3_bind_int(stmt_, index, v.toBool() ? 1 : 0);
            return;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::Long:
            sqlite3_bind_int64(stmt_, index, v.toLongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(stmt_, index, v.toDouble());
            return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob64(stmt_, index, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDateTime: {
            const QString t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            sqlite3_bind_text16(stmt_, index, t.utf16(), static_cast<int>(t.size() * 2),
                                SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDate: {
            const QString t = v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00.000"));
            sqlite3_bind_text16(stmt_, index, t.utf16(), static_cast<int>(t.size() * 2),
                                SQLITE_TRANSIENT);
            return;
        }
        default: {
            const QString t = v.toString();
            sqlite3_bind_text16(stmt_, index, t.utf16(), static_cast<int>(t.size() * 2),
                                SQLITE_TRANSIENT);
        }
    }
}

bool Sentencia::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    sqlite3* db = sqlite3_db_handle(stmt_);
    FalloSqlite f{sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
    sqlite3_reset(stmt_);
    throw f;
}

void Sentencia::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

QString Sentencia::texto(int i) const {
    const void* p = sqlite3_column_text16(stmt_, i);
    if (!p) {
        return QString();
    }
    return QString(reinterpret_cast<const QChar*>(p), sqlite3_column_bytes16(stmt_, i) / 2);
}

QVariant Sentencia::valor(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, i));
        case SQLITE_TEXT:
            return QVariant(texto(i));
        case SQLITE_BLOB: {
            const char* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
            return QVariant(QByteArray(p, sqlite3_column_bytes(stmt_, i)));
        }
        default:
            return QVariant();
    }
}

void ejecutarSql(sqlite3* db, const QString& sql) {
    const QByteArray u = sql.toUtf8();
    char* err = nullptr;
    const int rc = sqlite3_exec(db, u.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        FalloSqlite f{sqlite3_extended_errcode(db),
                      err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc))};
        sqlite3_free(err);
        throw f;
    }
}

QVariant valorSql(sqlite3* db, const QString& sql, const QVariant& p1, const QVariant& p2) {
    Sentencia s(db, sql);
    const int n = sqlite3_bind_parameter_count(s.get());
    if (n >= 1) {
        s.bind(1, p1);
    }
    if (n >= 2) {
        s.bind(2, p2);
    }
    return s.step() ? s.valor(0) : QVariant();
}

namespace {

QString entre(QChar marca, const QString& texto) {
    QString r;
    r.reserve(texto.size() + 2);
    r += marca;
    if (texto.contains(marca)) {
        QString doble = texto;
        doble.replace(marca, QString(2, marca));
        r += doble;
    } else {
        r += texto;
    }
    r += marca;
    return r;
}

}  // namespace

QString citar(const QString& nombre) {
    return entre(QLatin1Char('"'), nombre);
}

QString literal(const QString& texto) {
    return entre(QLatin1Char('\''), texto);
}

}  // namespace ado::embedded
