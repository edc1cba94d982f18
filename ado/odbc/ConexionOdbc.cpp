#include "ado/odbc/ConexionOdbc.h"

#include "ado/Constantes.h"

#include <QRegularExpression>
#include <algorithm>

namespace ado::odbc {

namespace {

// A batch hands back at most this many results; a driver that never says
// "no more" cannot hold the program forever.
constexpr int kMaxResultados = 100000;

QString infoTexto(SQLHDBC dbc, SQLUSMALLINT tipo) {
    SQLWCHAR buf[256] = {};
    SQLSMALLINT largo = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, tipo, buf, sizeof(buf), &largo))) {
        return {};
    }
    return deWc(buf, std::min<qsizetype>(largo / 2, 255));
}

// A batch that may change a table's columns or keys (its text is not parsed
// further: a word inside a string only costs a cache refill).
bool cambiaEsquema(const QString& sql) {
    static const QRegularExpression ddl(QStringLiteral(R"(\b(CREATE|ALTER|DROP|sp_rename)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

bool soloSecuencia(const std::vector<RegistroDiag>& registros) {
    return std::all_of(registros.begin(), registros.end(),
                       [](const RegistroDiag& r) { return r.sqlState == QLatin1String("HY010"); });
}

FalloProveedor falloPropio(long numero, const QString& texto, const QString& estado,
                           const QString& fuente) {
    return FalloProveedor{{Error{numero, texto, 0, estado, fuente}}};
}

}  // namespace

std::unique_ptr<ConexionOdbc> ConexionOdbc::conectar(const QString& cadena, const QString& fuente,
                                                     const QString& secreto, int loginTimeout) {
    Entorno env;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, env.out()))) {
        throw falloPropio(
            kProviderFailure,
            QStringLiteral("No se pudo iniciar el administrador de controladores ODBC."),
            QStringLiteral("HY001"), fuente);
    }
    SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Enlace dbc;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env.get(), dbc.out()))) {
        throw FalloProveedor{
            erroresDeFallo(leerRegistros(SQL_HANDLE_ENV, env.get()), fuente, secreto)};
    }
    SQLSetConnectAttrW(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout)), 0);
    const SQLRETURN rc = SQLDriverConnectW(dbc.get(), nullptr, wcm(cadena), SQL_NTS, nullptr, 0,
                                           nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        auto registros = erroresDeFallo(leerRegistros(SQL_HANDLE_DBC, dbc.get()), fuente, secreto);
        // Whatever stops a connect (no server, no database, no driver) is the
        // provider failure that callers test for; a refused login keeps its own number.
        for (auto& e : registros) {
            if (e.Number != 0 && e.Number != kAuthFailed) {
                e.Number = kProviderFailure;
            }
        }
        throw FalloProveedor{std::move(registros)};
    }
    dbc.marcarConectado(true);
    return std::unique_ptr<ConexionOdbc>(
        new ConexionOdbc(std::move(env), std::move(dbc), fuente, secreto));
}

ConexionOdbc::ConexionOdbc(Entorno env, Enlace dbc, QString fuente, QString secreto)
    : env_(std::move(env)),
      dbc_(std::move(dbc)),
      fuente_(std::move(fuente)),
      secreto_(std::move(secreto)) {
    dialecto_ = dialectoDe(infoTexto(dbc_.get(), SQL_DBMS_NAME));
    catalogos_ = infoTexto(dbc_.get(), SQL_CATALOG_NAME) != QLatin1String("N");
    SQLUINTEGER opciones = 0;
    if (SQL_SUCCEEDED(SQLGetInfoW(dbc_.get(), SQL_TXN_ISOLATION_OPTION, &opciones, sizeof(opciones),
                                  nullptr))) {
        aislamientos_ = opciones;
    }
}

ConexionOdbc::~ConexionOdbc() = default;

void ConexionOdbc::cortar() {
    SQLDisconnect(dbc_.get());
}

bool ConexionOdbc::vivo() const {
    if (!vivo_) {
        return false;
    }
    SQLUINTEGER muerta = SQL_CD_FALSE;
    const SQLRETURN rc =
        SQLGetConnectAttrW(dbc_.get(), SQL_ATTR_CONNECTION_DEAD, &muerta, sizeof(muerta), nullptr);
    if (rc == SQL_ERROR) {
        for (const auto& r : leerRegistros(SQL_HANDLE_DBC, dbc_.get())) {
            if (esEnlacePerdido(r.sqlState)) {
                vivo_ = false;
            }
        }
    } else if (SQL_SUCCEEDED(rc) && muerta == SQL_CD_TRUE) {
        vivo_ = false;
    }
    return vivo_;
}

void ConexionOdbc::exigirVivo() const {
    if (!vivo_) {
        throw falloPropio(kProviderFailure,
                          QStringLiteral("Se perdio el enlace con el servidor de base de datos."),
                          QStringLiteral("08S01"), fuente_);
    }
}

std::vector<Error> ConexionOdbc::errores(SQLSMALLINT tipo, SQLHANDLE h) {
    return errores(leerRegistros(tipo, h));
}

std::vector<Error> ConexionOdbc::errores(const std::vector<RegistroDiag>& registros) {
    auto salida = erroresDeFallo(registros, fuente_, secreto_);
    bool perdido = std::any_of(registros.begin(), registros.end(),
                               [](const RegistroDiag& r) { return esEnlacePerdido(r.sqlState); });
    if (!perdido && !vivo()) {
        perdido = true;
    }
    if (perdido) {
        vivo_ = false;
        // The lost-connection path of the callers keys on the provider failure.
        salida.front().Number = kProviderFailure;
    }
    return salida;
}

void ConexionOdbc::fallar(SQLSMALLINT tipo, SQLHANDLE h, const std::vector<Error>* previos) {
    auto salida = errores(tipo, h);
    if (previos != nullptr) {
        salida.insert(salida.end(), previos->begin(), previos->end());
    }
    throw FalloProveedor{std::move(salida)};
}

SQLRETURN ConexionOdbc::comprobar(SQLRETURN rc, SQLSMALLINT tipo, SQLHANDLE h,
                                  std::vector<Error>* mensajes) {
    if (rc == SQL_SUCCESS_WITH_INFO && mensajes != nullptr) {
        auto m = mensajesInformativos(leerRegistros(tipo, h), fuente_, secreto_);
        mensajes->insert(mensajes->end(), m.begin(), m.end());
    } else if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) {
        fallar(tipo, h, mensajes);
    }
    return rc;
}

Sentencia ConexionOdbc::nuevaSentencia() {
    exigirVivo();
    Sentencia st;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_.get(), st.out()))) {
        fallar(SQL_HANDLE_DBC, dbc_.get(), nullptr);
    }
    return st;
}

ResultadoLote ConexionOdbc::ejecutar(const QString& sql, int timeoutSeconds) {
    return ejecutarLote(sql, timeoutSeconds, true);
}

ResultadoLote ConexionOdbc::ejecutarLectura(const QString& sql, int timeoutSeconds) {
    return ejecutarLote(sql, timeoutSeconds, false);
}

ResultadoLote ConexionOdbc::ejecutarLote(const QString& sql, int timeoutSeconds, bool localizar) {
    if (!claves_.isEmpty() && cambiaEsquema(sql)) {
        claves_.clear();  // a table's primary key may be another one now
    }
    ResultadoLote r;
    std::vector<Error> fallos;
    auto mensajesEnOrden = [&](const std::vector<RegistroDiag>& registros) {
        for (const RegistroDiag& reg : registros) {
            r.partes.push_back(ParteLote::deMensaje(entradaDiag(reg, fuente_, secreto_)));
        }
    };
    {
        Sentencia st = nuevaSentencia();
        if (timeoutSeconds > 0) {
            // A driver without time-outs runs the statement anyway.
            SQLSetStmtAttrW(st.get(), SQL_ATTR_QUERY_TIMEOUT,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0);
        }
        SQLRETURN rc = SQLExecDirectW(st.get(), wcm(sql), SQL_NTS);
        // Every result of the batch is read, so that a failing statement in the
        // middle is reported and the ones after it still run.
        for (int vuelta = 0; vuelta < kMaxResultados; ++vuelta) {
            if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) {
                const auto registros = leerRegistros(SQL_HANDLE_STMT, st.get());
                auto e = errores(registros);
                fallos.insert(fallos.end(), e.begin(), e.end());
                if (registros.empty() || !vivo_) {
                    for (const Error& x : e) {
                        r.partes.push_back(ParteLote::deMensaje(x));
                    }
                } else {
                    mensajesEnOrden(registros);
                }
                if (!vivo_ || rc == SQL_INVALID_HANDLE) {
                    break;
                }
            } else if (rc == SQL_NO_DATA) {
                // A searched UPDATE or DELETE that matched no row; or, when the
                // server sent no count at all, a statement that counts nothing
                // (DECLARE, SET, anything under SET NOCOUNT ON).
                SQLLEN contadas = 0;
                if (!(dialecto_ == Dialecto::SqlServer &&
                      SQL_SUCCEEDED(SQLRowCount(st.get(), &contadas)) && contadas < 0)) {
                    r.recordsAffected = std::max(r.recordsAffected, 0L);
                    r.partes.push_back(ParteLote::deCuenta(0));
                }
            } else {
                if (rc == SQL_SUCCESS_WITH_INFO) {
                    const auto registros = leerRegistros(SQL_HANDLE_STMT, st.get());
                    auto m = mensajesInformativos(registros, fuente_, secreto_);
                    r.messages.insert(r.messages.end(), m.begin(), m.end());
                    mensajesEnOrden(registros);
                }
                SQLSMALLINT columnas = 0;
                SQLNumResultCols(st.get(), &columnas);
                if (columnas > 0) {
                    std::vector<Error> alLeer;
                    auto filas = std::make_shared<Filas>(leerFilas(*this, st.get(), &alLeer));
                    long n = static_cast<long>(filas->rows.size());
                    SQLLEN contadas = 0;
                    if (dialecto_ == Dialecto::SqlServer &&
                        SQL_SUCCEEDED(SQLRowCount(st.get(), &contadas)) && contadas < 0) {
                        n = -1;  // SET NOCOUNT ON: the server kept the count back
                    }
                    if (!r.filas) {
                        r.filas = filas;
                    }
                    r.partes.push_back(ParteLote::deFilas(std::move(filas), n));
                    for (const Error& m : alLeer) {
                        r.partes.push_back(ParteLote::deMensaje(m));
                    }
                    r.messages.insert(r.messages.end(), alLeer.begin(), alLeer.end());
                } else {
                    SQLLEN filas = -1;
                    if (SQL_SUCCEEDED(SQLRowCount(st.get(), &filas)) && filas >= 0) {
                        r.recordsAffected = std::max(r.recordsAffected, 0L) + filas;
                        r.partes.push_back(ParteLote::deCuenta(static_cast<long>(filas)));
                    }
                }
            }
            rc = SQLMoreResults(st.get());
            if (rc == SQL_NO_DATA) {
                break;
            }
            if (rc == SQL_ERROR && soloSecuencia(leerRegistros(SQL_HANDLE_STMT, st.get()))) {
                break;  // nothing was pending
            }
        }
    }
    if (!fallos.empty()) {
        fallos.insert(fallos.end(), r.messages.begin(), r.messages.end());
        throw FalloProveedor{std::move(fallos), std::move(r.partes)};
    }
    if (r.filas && localizar) {
        ponerLocalizadores(*r.filas, sql);
    }
    return r;
}

void ConexionOdbc::autocommit(bool activo) {
    const SQLULEN valor = activo ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    comprobar(
        SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(valor), 0),
        SQL_HANDLE_DBC, dbc_.get(), nullptr);
}

void ConexionOdbc::beginTrans() {
    exigirVivo();
    if (trans_ == 0) {
        autocommit(false);
    }
    ++trans_;
}

void ConexionOdbc::commitTrans() {
    exigirVivo();
    if (trans_ == 0) {
        throw falloPropio(kNoTransaction, QStringLiteral("No hay ninguna transaccion activa."),
                          QStringLiteral("25000"), fuente_);
    }
    if (trans_ > 1) {
        --trans_;  // an inner level: the outermost commit writes
        return;
    }
    terminarTransaccion(SQL_COMMIT);
}

void ConexionOdbc::rollbackTrans() {
    exigirVivo();
    if (trans_ == 0) {
        throw falloPropio(kNoTransaction, QStringLiteral("No hay ninguna transaccion activa."),
                          QStringLiteral("25000"), fuente_);
    }
    terminarTransaccion(SQL_ROLLBACK);  // as on the server, a rollback undoes every level
}

void ConexionOdbc::terminarTransaccion(SQLSMALLINT como) {
    trans_ = 0;
    if (SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), como))) {
        autocommit(true);
        return;
    }
    auto e = errores(SQL_HANDLE_DBC, dbc_.get());
    if (vivo_) {
        // A commit that failed leaves nothing pending, and turning autocommit back
        // on must not write what the failed commit was meant to settle.
        if (como == SQL_COMMIT) {
            SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
        }
        SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                           reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }
    throw FalloProveedor{std::move(e)};
}

QString ConexionOdbc::defaultDatabase() const {
    if (!catalogos_ || !vivo_) {
        return catalogoLocal_;
    }
    SQLWCHAR buf[512] = {};
    SQLINTEGER largo = 0;
    if (!SQL_SUCCEEDED(SQLGetConnectAttrW(dbc_.get(), SQL_ATTR_CURRENT_CATALOG, buf,
                                          sizeof(buf) - sizeof(SQLWCHAR), &largo))) {
        return catalogoLocal_;
    }
    return deWc(buf, std::min<qsizetype>(largo / 2, 511));
}

void ConexionOdbc::setDefaultDatabase(const QString& name) {
    exigirVivo();
    if (!catalogos_) {
        catalogoLocal_ = name;  // a file database has no other catalogue to switch to
        return;
    }
    // The driver quotes the name itself (SQL Server runs USE [name]).
    comprobar(SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_CURRENT_CATALOG, wcm(name),
                                 static_cast<SQLINTEGER>(name.size() * 2)),
              SQL_HANDLE_DBC, dbc_.get(), nullptr);
    catalogoLocal_ = name;
}

void ConexionOdbc::setIsolationLevel(int level) {
    exigirVivo();
    // ADO's levels, weakest first, with ODBC's equivalents.
    static const std::pair<int, SQLULEN> niveles[] = {
        {adXactReadUncommitted, SQL_TXN_READ_UNCOMMITTED},
        {adXactReadCommitted, SQL_TXN_READ_COMMITTED},
        {adXactRepeatableRead, SQL_TXN_REPEATABLE_READ},
        {adXactSerializable, SQL_TXN_SERIALIZABLE},
    };
    std::size_t i = 0;
    while (i < std::size(niveles) && niveles[i].first != level) {
        ++i;
    }
    if (i == std::size(niveles)) {
        return;  // unspecified or chaos: the server's default stays
    }
    // As OLE DB does, a level the driver lacks becomes the next stronger one.
    for (; i < std::size(niveles); ++i) {
        if (aislamientos_ == 0 || (aislamientos_ & niveles[i].second) != 0) {
            comprobar(SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_TXN_ISOLATION,
                                         reinterpret_cast<SQLPOINTER>(niveles[i].second), 0),
                      SQL_HANDLE_DBC, dbc_.get(), nullptr);
            return;
        }
    }
}

}  // namespace ado::odbc
