#pragma once

#include "ado/Constantes.h"
#include "ado/Errores.h"
#include "ado/Recordset.h"  // Execute and OpenSchema hand recordsets back

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace ado {

class ConexionProveedor;
class Recordset;
struct ResultadoLote;
struct ParteLote;

// ADO's Connection as the program uses it. Failures throw platform::RunError
// with ADO's number, and fill Errors() with every record the provider gave
// (native number, SQLSTATE, message); informational messages are added to
// Errors() without throwing.
class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString ConnectionString;
    int CommandTimeout = 30;
    int ConnectionTimeout = 15;
    int CursorLocation = adUseServer;

    // Opens with the given string (or ConnectionString when empty).
    // Throws 3705 when already open; provider failures otherwise.
    void Open(const QString& connectionString = {}, const QString& user = {},
              const QString& password = {});
    // Opens on a provider connection made elsewhere (a provider's own tests,
    // tools that connect by other means). Throws 3705 when already open.
    void adoptar(std::unique_ptr<ConexionProveedor> proveedor);
    // Throws 3704 when already closed.
    void Close();
    int State() const;

    // Runs a batch. Returns its first result set as an open Recordset, or a
    // closed one when it has none; NextRecordset walks the results after it.
    // Any error of the batch raises (its informational messages do not).
    std::unique_ptr<Recordset> Execute(const QString& sql, long* recordsAffected = nullptr,
                                       int options = adCmdUnspecified);

    // Runs a batch for a tool that shows everything the server answered: the
    // result sets, row counts, messages and errors in the order they came.
    // The server's errors do not raise: they are parts, and entries of
    // Errors() (after the batch's informational messages). Throws only when
    // the connection is not open.
    std::vector<ParteLote> ejecutarLote(const QString& sql);

    Errors& errors() { return errors_; }
    const Errors& errors() const { return errors_; }

    QString DefaultDatabase() const;
    void setDefaultDatabase(const QString& name);
    int IsolationLevel() const { return isolationLevel_; }
    void setIsolationLevel(int level);

    long BeginTrans();  // returns the nesting level
    void CommitTrans();
    void RollbackTrans();

    std::unique_ptr<Recordset> OpenSchema(int schema,
                                          const std::vector<QVariant>& restrictions = {});

    // For the recordsets of this connection; throws 3709 when the connection is not open.
    ConexionProveedor& proveedor();

  private:
    // Turns a provider failure into Errors() entries and a thrown RunError.
    [[noreturn]] void raise(const struct FalloProveedor& f);
    void requireOpen() const;
    // Runs a batch for Execute and Recordset::Open: `fuente` is statement text,
    // or a table name under adCmdTable. Errors() is cleared, then gets the
    // batch's messages; a failure raises. `escritura` asks the provider for
    // what writing the rows back needs.
    ResultadoLote ejecutarFuente(const QString& fuente, long options, bool escritura);

    std::unique_ptr<ConexionProveedor> impl_;
    // One token per opening: recordsets keep a weak reference, so a recordset
    // that outlives its connection's opening refuses to write instead of
    // reaching a provider that is gone.
    std::shared_ptr<const int> apertura_;
    Errors errors_;
    int isolationLevel_ = adXactReadCommitted;
    friend class Recordset;
};

}  // namespace ado
