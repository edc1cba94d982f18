#pragma once

#include "ado/Proveedor.h"
#include "ado/odbc/CadenaOdbc.h"
#include "ado/odbc/Manejadores.h"
#include "ado/odbc/SentenciasOdbc.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// A live ODBC connection behind ADO's Connection. Inside the provider only:
// callers reach it through ado::odbc::abrir.
namespace ado::odbc {

class ConexionOdbc final : public ConexionProveedor {
  public:
    // Connects with an ODBC connection string. `fuente` names the driver in every
    // Error; `secreto` (the password) is blanked out of every message.
    // Throws FalloProveedor.
    static std::unique_ptr<ConexionOdbc> conectar(const QString& cadena, const QString& fuente,
                                                  const QString& secreto, int loginTimeout);
    ~ConexionOdbc() override;

    ResultadoLote ejecutar(const QString& sql, int timeoutSeconds) override;
    ResultadoLote ejecutarLectura(const QString& sql, int timeoutSeconds) override;
    void beginTrans() override;
    void commitTrans() override;
    void rollbackTrans() override;
    int transCount() const override { return trans_; }

    QString defaultDatabase() const override;
    void setDefaultDatabase(const QString& name) override;
    void setIsolationLevel(int level) override;

    Filas schema(int schema, const std::vector<QVariant>& restrictions) override;

    QVariant insertRow(const QString& table, const QStringList& columns,
                       const std::vector<QVariant>& values) override;
    QVariant updateRow(const QString& table, const QVariant& locator, const QStringList& columns,
                       const std::vector<QVariant>& values) override;

    std::optional<std::vector<QVariant>> leerFila(const QString& table, const QVariant& locator,
                                                  const QStringList& columns) override;

    bool vivo() const override;

    // Drops the link under the connection, as a server that goes away does; the
    // next call finds it gone. For tests.
    void cortar();

    // For the reading and schema code of the provider.
    Sentencia nuevaSentencia();
    // Informational records of a call that succeeded go to `mensajes` (when given);
    // a failed call throws FalloProveedor with its records, then `mensajes`.
    SQLRETURN comprobar(SQLRETURN rc, SQLSMALLINT tipo, SQLHANDLE h, std::vector<Error>* mensajes);
    [[noreturn]] void fallar(SQLSMALLINT tipo, SQLHANDLE h, const std::vector<Error>* previos);
    // The entries for a failed call's records; notes a lost link.
    std::vector<Error> errores(SQLSMALLINT tipo, SQLHANDLE h);
    std::vector<Error> errores(const std::vector<RegistroDiag>& registros);
    Dialecto dialecto() const { return dialecto_; }

  private:
    ConexionOdbc(Entorno env, Enlace dbc, QString fuente, QString secreto);
    void exigirVivo() const;
    void autocommit(bool activo);
    void terminarTransaccion(SQLSMALLINT como);
    QStringList clavesPrimarias(const QString& tabla);
    void ponerLocalizadores(Filas& filas, const QString& sql);
    // `localizar`: find the base table and the row locators (a one-table SELECT
    // that is to be written back).
    ResultadoLote ejecutarLote(const QString& sql, int timeoutSeconds, bool localizar);

    Entorno env_;
    Enlace dbc_;
    QString fuente_;
    QString secreto_;
    Dialecto dialecto_ = Dialecto::Otro;
    bool catalogos_ = true;
    unsigned long aislamientos_ = 0;  // SQL_TXN_ISOLATION_OPTION
    QString catalogoLocal_;
    int trans_ = 0;
    mutable bool vivo_ = true;
    QHash<QString, QStringList> claves_;  // primary keys by table; emptied by DDL
};

// Reads the statement's current result set whole (ADO types, nulls as null
// QVariants, text as UTF-16).
Filas leerFilas(ConexionOdbc& c, SQLHSTMT st, std::vector<Error>* mensajes);

// Binds `valores` as the statement's parameters, from the first on. `almacen`
// keeps the buffers alive until the statement has run.
struct Parametro {
    std::vector<char> datos;
    SQLLEN indicador = 0;
};
void vincular(ConexionOdbc& c, SQLHSTMT st, const std::vector<QVariant>& valores,
              std::vector<std::unique_ptr<Parametro>>& almacen);

// The drivers installed on this machine (odbcinst.ini), as SQLDrivers lists them.
std::vector<ControladorOdbc> controladoresInstalados();

}  // namespace ado::odbc
