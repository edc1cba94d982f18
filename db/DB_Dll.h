#pragma once

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ui/DialogoArchivo.h"
#include "platform/ErrorTrap.h"
#include "platform/RunError.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

// The program's only road to a database: the connection state of the run in
// public members, and the operations that open the connection, run statements,
// write literals and names, and answer schema questions. Every text comparison
// ignores letter case. Trapped members report through TratamientoErrores.
//
// Where the members live:
//   DB_Dll.cpp       construction, TratamientoErrores
//   Conexion.cpp     OpenServerADODB, ReintentaConectar, OpenLocalADODB and the
//                    login helpers (armarCadena, leerAdministrador, pedirParametros)
//   Consultas.cpp    BuscaMaximo, BuscaMinimo, BuscaUltimoCodigo, DatosTabla,
//                    ExisteEnTabla, ExisteEnTablaST
//   Literales.cpp    adodate, ADOComilla, ADONumeric, ADOCurrency, ADOBoolean,
//                    SQLValue, stSTF and the name helpers (AddBrackets, Strip*)
//   TextosSQL.cpp    ADOText, pSQLOLEDB (and the free text builders of TextosSQL.h)
//   Sentencias.cpp   EjecutaConsultaSQL, EjecutaConsultaRSQL, AbrirRecordset,
//                    CierraRecordset, ORACLE_Dicc and the statement filters
//   Sinonimos.cpp    SS_TSinonimos (confidential accounts, gConfidencialidad)
//   Esquema.cpp      ExisteTablaDB, ExisteCampoDB, VerCampoDB, AddField
//   Compartidos.cpp  the shared instances (principal(), estadisticas()), the
//                    login dialog and the program's end (FinPrograma.h)
//   the header       ArchivoErrores, pJETOLEDB40/35 and the empty QConsulta,
//                    QGridConsulta
class DB_Dll {
  public:
    DB_Dll();
    ~DB_Dll();
    DB_Dll(const DB_Dll&) = delete;
    DB_Dll& operator=(const DB_Dll&) = delete;

    // --- Connection state -------------------------------------------------
    ui::DialogoArchivo CmdDlg;  // file chooser of OpenLocalADODB
    bool gOpenFlag = false;           // result of the last open attempt
    QVariant gIgnoraPassWord;         // true: answer an Access password with gUserPassWord
    // Never null: the connection object exists from construction on (opening it
    // is what OpenServerADODB does).
    std::unique_ptr<ado::Connection> gCnn;
    std::unique_ptr<ado::Recordset> glrcs;  // not used by this program
    QVariant gCursorLocation;               // not used by this program
    QString gProveedor;                     // "SQLOLEDB" when empty at OpenServerADODB
    QString gDsn;                           // not used by this program
    QString gServidor;                      // a "#" anywhere marks an Oracle connection
    QString gDBName;
    QString gUsuario;
    bool gEsAdmin = false;
    QString gUserPassWord;
    QString gConnString;  // the connection string of the last open
    QString gExtended;    // appended unchanged to the strings this class builds
    QString gLogErr;      // error-log path (ArchivoErrores)
    QVariant ParametrosSQL;
    QVariant gQXTimeOut;

    // --- Lookups ----------------------------------------------------------
    QVariant BuscaMaximo(const QString& QueTabla, const QString& QueCampo,
                         const QVariant& Tipo = {}, const QVariant& Condicion = {});
    QVariant BuscaMinimo(const QString& QueTabla, const QString& QueCampo,
                         const QVariant& Tipo = {}, const QVariant& Condicion = {});

    // --- Connection -------------------------------------------------------
    // Outcome in gOpenFlag, gConnString, gEsAdmin and the login members.
    void OpenServerADODB(bool PideParametrosSQL, int lCursor, const QString& ConnString,
                         bool ValidaAdmin, bool MuestraError);
    // gEsAdmin from the login's "Administrador" column in TA_USUARIOS (1 is an
    // administrator; no row, or a failed lookup, is not).
    void leerAdministrador(bool IgnoraError);
    // Silent re-open of a dropped connection; outcome in gOpenFlag.
    void ReintentaConectar();
    void OpenLocalADODB(const QString& ConnString, const QString& CadenaID,
                        const QString& CadenaPWD);

    // True when a row matches. With Lrcs the rows are left open in it.
    bool ExisteEnTablaST(const QString& Tabla, const QString& Campo, const QString& ValorBuscado,
                         const QVariant& Tipodato, const QString& Condicion = {},
                         ado::Recordset* Lrcs = nullptr, bool SoloLectura = true);
    bool ExisteEnTabla(const QString& Tabla, const QString& Campo, const QString& ValorBuscado,
                       const QVariant& Tipodato, const QString& Condicion = {},
                       ado::Recordset* Lrcs = nullptr, bool SoloLectura = true);
    // One column of the first matching row, as text ("" when none).
    QString DatosTabla(const QString& Tabla, const QString& ValorBuscado,
                       const QString& CampoDevuelto, const QString& Campo, const QVariant& Tipodato,
                       const QString& Condicion = {}, bool UsaTrim = true,
                       bool IgnoraError = false);

    // --- ADO type classes and literals --------------------------------------
    static bool adodate(const QVariant& Qtype);
    static QString ADOComilla(const QVariant& Qtype);
    static bool ADOText(const QVariant& Qtype);
    static bool ADONumeric(const QVariant& Qtype);
    static bool ADOCurrency(const QVariant& Qtype);
    static bool ADOBoolean(const QVariant& Qtype);

    void CierraRecordset(ado::Recordset& LrcsTemp);
    void QConsulta() {}
    void QGridConsulta() {}

    // --- Names --------------------------------------------------------------
    static QString stSTF(QString& rsName, bool rnPart);
    static QString AddBrackets(const QString& rObjName);
    static QString StripConnect(const QString& rsTblName);
    static QString StripBrackets(const QString& rsObjName);
    static QString StripOwner(QString& rsTblName);  // replaces the argument when it holds "."
    static QString StripFileName(const QString& rsFileName);

    // --- Statements -----------------------------------------------------------
    // Server errors are not raised: they stay in gCnn->errors() for the caller.
    // SentenciaSQL receives the filtered statement; Lrcs, when given, the result set.
    void EjecutaConsultaSQL(QString& SentenciaSQL, long* RecordsAffected = nullptr,
                            std::unique_ptr<ado::Recordset>* Lrcs = nullptr);
    void EjecutaConsultaSQL(const QString& SentenciaSQL);
    // As EjecutaConsultaSQL, and shows unexpected failures to the operator.
    void EjecutaConsultaRSQL(QString& SentenciaSQL, long* RecordsAffected = nullptr,
                             std::unique_ptr<ado::Recordset>* Lrcs = nullptr);
    // Opens Lrcs on the filtered statement; re-connects silently once when the
    // link was lost. Conexionactiva nullptr means gCnn.
    void AbrirRecordset(QString& SentenciaSQL, ado::Recordset& Lrcs,
                        ado::Connection* Conexionactiva = nullptr,
                        int CursorType = ado::adOpenForwardOnly, int LockType = ado::adLockReadOnly,
                        long Options = -1, bool ConvOracle = true);
    void AbrirRecordset(const QString& SentenciaSQL, ado::Recordset& Lrcs,
                        ado::Connection* Conexionactiva = nullptr,
                        int CursorType = ado::adOpenForwardOnly, int LockType = ado::adLockReadOnly,
                        long Options = -1, bool ConvOracle = true);

    // SQL Server syntax to Oracle's, when gConnString names Oracle.
    QString ORACLE_Dicc(const QString& Valor) const;
    QVariant BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo,
                               const QVariant& Tipo = {}, const QString& Condicion = {});

    static QString pJETOLEDB40() { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
    static QString pJETOLEDB35() { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
    static QString pSQLOLEDB() { return QStringLiteral("SQLOLEDB"); }

    // "@" number, "'" text between quotes (quotes inside are the caller's
    // business), anything else unchanged; a null is NULL (0 for "@").
    static QString SQLValue(const QVariant& valor, const QString& marcador);

    // --- Schema -----------------------------------------------------------
    void AddField(const QString& Tabla, const QString& Campo, const QString& Tipo,
                  bool PermiteNulos, const QVariant& ValorDefault = {});
    bool ExisteTablaDB(const QString& Tabla);
    bool ExisteCampoDB(const QString& Tabla, const QString& Campo);
    bool VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo,
                    bool PermiteNulos, const QVariant& ValorDefault = {});
    // Redirects a non-administrator to the restricted views; removes "@Admin_".
    QString SS_TSinonimos(const QString& Sentencia) const;

    // --- Errors -------------------------------------------------------------
    QVariant ArchivoErrores() const { return gLogErr; }
    void setArchivoErrores(const QVariant& v) { gLogErr = v.toString(); }
    // Asks the operator (Abort/Retry/Ignore unless Botones says otherwise), logs
    // the answer, returns the button chosen (0 for an error numbered 0).
    int TratamientoErrores(const platform::RunError& CodErr, int Botones = 18,
                           const QString& Rutina = {});

    // True when the connection string of gCnn names Oracle.
    bool esOracle() const;

    // The filter every executed statement passes: a table rebuild (DROP and
    // CREATE, no DELETE, no "@ADMIN_") goes through SS_TSinonimos; any other
    // statement only loses its "@Admin_" markers.
    QString filtrarSentencia(const QString& sentencia) const;

    // Called after each silent re-open inside AbrirRecordset, before the open is
    // tried again (diagnostics; tests use it to drop the link a second time).
    std::function<void()> trasReconectar;

  private:
    void EjecutaSentenciaOracle(QString& lote, long& filas);
    QString FiltraSentenciaOracle(QString& sentencia) const;
    void ejecutarFiltrada(QString& SentenciaSQL, long* RecordsAffected,
                          std::unique_ptr<ado::Recordset>* Lrcs, bool avisar);
    // Drops a lone truncation warning (8152) unless the statement handles a transaction.
    void limpiarAvisoTruncado(const QString& sentencia, bool soloUnoODos);
    void armarCadena();
    bool pedirParametros();
    platform::Reporter reporte(const QString& rutina);

    // esOracle's answer for the connection string it was last asked about.
    mutable QString cadenaVista_;
    mutable bool esOracle_ = false;
    mutable bool oracleSabido_ = false;

    friend class PruebaDB_Dll;  // tests reach the private Oracle batch runner
};

// The shared object of the run (the main connection), created on first use.
DB_Dll& principal();
// The second shared object: the statistics connection.
DB_Dll& estadisticas();

}  // namespace db
