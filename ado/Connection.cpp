#include "ado/Connection.h"

#include "ado/ErroresAdo.h"
#include "ado/Proveedor.h"
#include "ado/Recordset.h"

#include <algorithm>

namespace ado {

namespace {
const QString kFuente = QStringLiteral("ADODB.Connection");

// A table name as adCmdTable gives it, in brackets part by part ("owner.table"),
// "]" doubled; a name that already has brackets or quotes is taken as written.
QString tablaCitada(const QString& nombre) {
    const QString t = nombre.trimmed();
    if (t.contains(QLatin1Char('[')) || t.contains(QLatin1Char('"'))) {
        return t;
    }
    QStringList partes = t.split(QLatin1Char('.'));
    for (QString& p : partes) {
        p = QLatin1Char('[') + p.trimmed().replace(QLatin1Char(']'), QLatin1String("]]")) +
            QLatin1Char(']');
    }
    return partes.join(QLatin1Char('.'));
}
}  // namespace

std::vector<ParteLote> partesSiguientes(ResultadoLote&& r) {
    // The recordset stands for the first result set or, when the batch has
    // none, for its first count; the results after it are NextRecordset's.
    auto actual = std::find_if(r.partes.begin(), r.partes.end(), [&](const ParteLote& p) {
        return r.filas ? p.filas == r.filas : p.tipo == ParteLote::Tipo::Cuenta;
    });
    if (actual == r.partes.end()) {
        return {};
    }
    return std::vector<ParteLote>(std::make_move_iterator(actual + 1),
                                  std::make_move_iterator(r.partes.end()));
}

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::Open(const QString& connectionString, const QString& user,
                      const QString& password) {
    if (impl_) {
        lanzarErrorAdo(adErrObjectOpen, kFuente);
    }
    if (!connectionString.isEmpty()) {
        ConnectionString = connectionString;
    }
    errors_.Clear();
    try {
        impl_ = conectar(ConnectionString, user, password);
        apertura_ = std::make_shared<const int>(0);
        if (isolationLevel_ != adXactReadCommitted) {
            impl_->setIsolationLevel(isolationLevel_);
        }
    } catch (const FalloProveedor& f) {
        impl_.reset();
        raise(f);
    }
}

void Connection::adoptar(std::unique_ptr<ConexionProveedor> proveedor) {
    if (impl_) {
        lanzarErrorAdo(adErrObjectOpen, kFuente);
    }
    errors_.Clear();
    impl_ = std::move(proveedor);
    apertura_ = std::make_shared<const int>(0);
}

void Connection::Close() {
    if (!impl_) {
        lanzarErrorAdo(adErrObjectClosed, kFuente);
    }
    impl_.reset();
    apertura_.reset();
}

int Connection::State() const {
    return impl_ ? adStateOpen : adStateClosed;
}

std::unique_ptr<Recordset> Connection::Execute(const QString& sql, long* recordsAffected,
                                               int options) {
    ResultadoLote r = ejecutarFuente(sql, options, false);  // Execute's rows are read-only
    if (recordsAffected) {
        *recordsAffected = r.recordsAffected;
    }
    auto rs = std::make_unique<Recordset>();
    const bool sinFilas = options != adCmdUnspecified && (options & adExecuteNoRecords) != 0;
    if (sinFilas) {
        return rs;
    }
    rs->CursorLocation = CursorLocation;
    if (r.filas) {
        rs->attach(this, std::move(*r.filas), adLockReadOnly);
    }
    rs->conservarSiguientes(partesSiguientes(std::move(r)));
    return rs;
}

std::vector<ParteLote> Connection::ejecutarLote(const QString& sql) {
    requireOpen();
    errors_.Clear();
    try {
        ResultadoLote r = impl_->ejecutarLectura(sql, CommandTimeout);
        for (Error& m : r.messages) {
            errors_.Append(std::move(m));
        }
        return std::move(r.partes);
    } catch (const FalloProveedor& f) {
        for (const Error& e : f.records) {
            errors_.Append(e);
        }
        if (!f.partes.empty()) {
            return f.partes;
        }
        // Nothing ran (a lost link, a batch that could not be read): the
        // failure itself is the outcome.
        std::vector<ParteLote> partes;
        for (const Error& e : f.records) {
            partes.push_back(ParteLote::deMensaje(e));
        }
        return partes;
    }
}

QString Connection::DefaultDatabase() const {
    return impl_ ? impl_->defaultDatabase() : QString();
}

void Connection::setDefaultDatabase(const QString& name) {
    requireOpen();
    errors_.Clear();
    try {
        impl_->setDefaultDatabase(name);
    } catch (const FalloProveedor& f) {
        raise(f);
    }
}

void Connection::setIsolationLevel(int level) {
    isolationLevel_ = level;
    if (!impl_) {
        return;
    }
    try {
        impl_->setIsolationLevel(level);
    } catch (const FalloProveedor& f) {
        raise(f);
    }
}

long Connection::BeginTrans() {
    requireOpen();
    errors_.Clear();
    try {
        impl_->beginTrans();
        return impl_->transCount();
    } catch (const FalloProveedor& f) {
        raise(f);
    }
}

void Connection::CommitTrans() {
    requireOpen();
    errors_.Clear();
    try {
        impl_->commitTrans();
    } catch (const FalloProveedor& f) {
        raise(f);
    }
}

void Connection::RollbackTrans() {
    requireOpen();
    errors_.Clear();
    try {
        impl_->rollbackTrans();
    } catch (const FalloProveedor& f) {
        raise(f);
    }
}

std::unique_ptr<Recordset> Connection::OpenSchema(int schema,
                                                  const std::vector<QVariant>& restrictions) {
    requireOpen();
    errors_.Clear();
    Filas filas;
    try {
        filas = impl_->schema(schema, restrictions);
    } catch (const FalloProveedor& f) {
        raise(f);
    }
    // A schema rowset is never written through, whatever it was read from.
    filas.baseTable.clear();
    filas.rowLocators.clear();
    auto rs = std::make_unique<Recordset>();
    rs->CursorLocation = CursorLocation;
    rs->attach(this, std::move(filas), adLockReadOnly);
    return rs;
}

ResultadoLote Connection::ejecutarFuente(const QString& fuente, long options, bool escritura) {
    requireOpen();
    errors_.Clear();
    // A table name alone, as ADO's adCmdTable, reads the whole table.
    const bool tabla = options != adCmdUnspecified && (options & adCmdTable) == adCmdTable &&
                       (options & adCmdText) != adCmdText;
    const QString texto = tabla ? QStringLiteral("SELECT * FROM ") + tablaCitada(fuente) : fuente;
    ResultadoLote r;
    try {
        r = escritura ? impl_->ejecutar(texto, CommandTimeout)
                      : impl_->ejecutarLectura(texto, CommandTimeout);
    } catch (const FalloProveedor& f) {
        raise(f);
    }
    for (Error& m : r.messages) {
        errors_.Append(std::move(m));
    }
    return r;
}

ConexionProveedor& Connection::proveedor() {
    requireOpen();
    return *impl_;
}

void Connection::raise(const FalloProveedor& f) {
    lanzarFalloProveedor(f, errors_);
}

void Connection::requireOpen() const {
    if (!impl_) {
        lanzarErrorAdo(adErrInvalidConnection, kFuente);
    }
}

}  // namespace ado
