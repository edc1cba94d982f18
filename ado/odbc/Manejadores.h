#pragma once

#include "ado/odbc/Diagnosticos.h"

#ifdef _WIN32
#include <windows.h>  // the system ODBC headers need it first
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QString>
#include <utility>
#include <vector>

// Owners of ODBC handles, and the conversions between QString and SQLWCHAR.
namespace ado::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the provider speaks UTF-16 to the driver");

// Frees its handle on destruction. A connection handle is disconnected first
// (rolling back what is still open), so no path has to remember it.
template <SQLSMALLINT Tipo>
class Manejador {
  public:
    Manejador() = default;
    explicit Manejador(SQLHANDLE h) : h_(h) {}
    ~Manejador() { reset(); }
    Manejador(Manejador&& o) noexcept
        : h_(std::exchange(o.h_, nullptr)), conectado_(o.conectado_) {}
    Manejador& operator=(Manejador&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, nullptr);
            conectado_ = o.conectado_;
        }
        return *this;
    }
    Manejador(const Manejador&) = delete;
    Manejador& operator=(const Manejador&) = delete;

    SQLHANDLE get() const { return h_; }
    SQLHANDLE* out() {
        reset();
        return &h_;
    }
    // For a connection handle: SQLDriverConnect succeeded.
    void marcarConectado(bool c) { conectado_ = c; }
    bool conectado() const { return conectado_; }

    void reset() {
        if (h_ == nullptr) {
            return;
        }
        if constexpr (Tipo == SQL_HANDLE_DBC) {
            if (conectado_) {
                SQLEndTran(SQL_HANDLE_DBC, h_, SQL_ROLLBACK);
                SQLDisconnect(h_);
            }
        }
        SQLFreeHandle(Tipo, h_);
        h_ = nullptr;
        conectado_ = false;
    }

  private:
    SQLHANDLE h_ = nullptr;
    bool conectado_ = false;
};

using Entorno = Manejador<SQL_HANDLE_ENV>;
using Enlace = Manejador<SQL_HANDLE_DBC>;
using Sentencia = Manejador<SQL_HANDLE_STMT>;

inline const SQLWCHAR* wc(const QString& s) {
    return reinterpret_cast<const SQLWCHAR*>(s.utf16());
}
inline SQLWCHAR* wcm(const QString& s) {
    return const_cast<SQLWCHAR*>(wc(s));
}
inline QString deWc(const SQLWCHAR* p, qsizetype n) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), n);
}

// Every diagnostic record the handle holds, in order.
std::vector<RegistroDiag> leerRegistros(SQLSMALLINT tipo, SQLHANDLE h);

}  // namespace ado::odbc
