#pragma once

// One connection of the embedded engine: a SQLite handle on one database file
// of a local server, speaking T-SQL through the translator.
#include "ado/embedded/Embebido.h"
#include "ado/embedded/CapturaFilas.h"
#include "ado/embedded/ForaneasDiferidas.h"
#include "ado/embedded/Disparadores.h"
#include "ado/embedded/EscrituraTipada.h"
#include "ado/embedded/FallosPrueba.h"
#include "ado/embedded/Modulos.h"
#include "ado/embedded/Motor.h"
#include "ado/embedded/Permisos.h"
#include "ado/embedded/TablasVariables.h"
#include "ado/embedded/Tipos.h"

#include <QSet>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <unordered_map>

namespace ado::embedded {

struct EnlaceServidor;  // the server's registry entry for this connection
struct Cursor;

class ConexionEmbebida : public ConexionProveedor, private Motor {
  public:
    // Opens `archivo` as database `base`; throws FalloProveedor.
    ConexionEmbebida(const QString& carpetaServidor, const QString& servidor, const QString& base,
                     const QString& archivo, const QString& usuario, bool administrador);
    ~ConexionEmbebida() override;

    ResultadoLote ejecutar(const QString& sql, int timeoutSeconds) override;
    // The same, with bound values as the batch's variables from its start.
    ResultadoLote ejecutarConValores(const QString& sql, const ValoresLote& valores,
                                     int timeoutSeconds);
    void beginTrans() override;
    void commitTrans() override;
    void rollbackTrans() override;
    int transCount() const override { return sesion_.trancount; }
    QString defaultDatabase() const override { return sesion_.base; }
    void setDefaultDatabase(const QString& name) override;
    void setIsolationLevel(int level) override { isolation_ = level; }
    Filas schema(int schema, const std::vector<QVariant>& restrictions) override;
    QVariant insertRow(const QString& table, const QStringList& columns,
                       const std::vector<QVariant>& values) override;
    QVariant updateRow(const QString& table, const QVariant& locator, const QStringList& columns,
                       const std::vector<QVariant>& values) override;
    bool vivo() const override;
    ClavePrimaria clavePrimaria(const QString& tabla);
    // The login's default language, set once the connection is open.
    void idiomaInicial(const QString& idioma);
    // From another thread: stops the statement running now, which fails as a
    // timed-out one does (a client's cancel).
    void interrumpir();
    // A scalar user function's call from SQLite (FuncionesUsuario.cpp): runs
    // its body and gives the result or the error to `ctx`; never throws.
    void funcionUsuario(sqlite3_context* ctx, const QString& nombre, int argc,
                        sqlite3_value** argv);

  private:
    // Per batch: the first result set, the counts and the errors so far, and
    // the whole outcome in order.
    struct Corrida {
        std::shared_ptr<Filas> filas;
        long afectados = -1;
        std::vector<Error> errores;
        std::vector<Error> mensajes;
        std::vector<ParteLote> partes;
    };

    sqlite3* db() const override { return db_.get(); }
    Sesion& sesion() override { return sesion_; }
    void ejecutarAnidado(const QString& sql) override;
    void esquemaCambiado() override;
    void objetoCreado() override;
    void mensaje(const Error& e) override;
    void temporalGlobal(const QString& tabla, bool creada) override;

    void abrirArchivo(const QString& archivo);
    void comprobarEnlace() const;
    // `conocidas`: variables the batch receives declared (sp_executesql's parameters).
    std::shared_ptr<Lote> analizar(const QString& sql, const QStringList& conocidas = {});
    void verificar(const Lote& lote, const std::vector<Nodo>& nodos);
    void correrLote(const Lote& lote);
    // Declares (null) every variable the scope's text DECLAREs, before it runs.
    void predeclarar(const Lote& lote);
    // 195 for a user function called without its schema (FuncionesUsuario.cpp).
    void exigirEsquemaEnFunciones(const QStringList& nombres);
    // The outcome's pieces as statements produce them.
    void resultado(Filas f) override;
    void cuenta(long filas);
    void registrarFallo(const FalloProveedor& f);
    void inyectarFallo(fallos::Tipo t);  // a test's armed fault (FallosPrueba.cpp)
    int lineaEnCurso();
    void correrNodo(const Lote& lote, const Nodo& n);
    // Control of flow and errors (Control.cpp).
    void correrSentencia(const Lote& lote, const Nodo& n);
    // A list of statements (a batch's, a block's), from the start or from the
    // label at `ruta` (child indices, from `k` on); a GOTO to a label in it
    // goes on from there.
    void correrLista(const Lote& lote, const std::vector<Nodo>& nodos,
                     const std::vector<int>& ruta = {}, std::size_t k = 0);
    // The rest of `n` from the label at `ruta`, as if it had run up to there.
    void reanudar(const Lote& lote, const Nodo& n, const std::vector<int>& ruta, std::size_t k);
    // WAITFOR DELAY | TIME (Espera.cpp).
    void correrEspera(const Lote& lote, const Nodo& n);
    void contarSentencia(const Lote& lote, const Nodo& n);
    void tratarFallo(const FalloProveedor& f, bool terminaLote = false, bool xactAbort = true);
    bool capturable(const Error& e) const;
    void correrMientras(const Lote& lote, const Nodo& n);
    void correrIntento(const Lote& lote, const Nodo& n);
    void correrThrow(const Lote& lote, const Nodo& n);
    void correrReturn(const Lote& lote, const Nodo& n);
    void comprobarLimite();
    void cerrarLote();
    // Procedures and sp_executesql (Llamadas.cpp). Salidas: OUTPUT parameters
    // (parameter, caller's variable), both folded.
    using Salidas = std::vector<std::pair<QString, QString>>;
    bool correrDdlModulo(const Lote& lote, const Nodo& n);
    bool llamarProcedimiento(const Lote& lote, const Nodo& n, const QString& proc, int i,
                             int retorno);
    QVariant correrSpExecutesql(const Lote& lote, const std::vector<ArgumentoLlamada>& args);
    std::unordered_map<QString, QVariant> enlazarArgumentos(
        const Lote& lote, const std::vector<ArgumentoLlamada>& args, const Lote& declaracion,
        const std::vector<ParametroModulo>& parametros, const QString& proc, Salidas& salidas);
    QVariant convertirParametro(const QString& tipo, const QVariant& v);
    QVariant correrAmbito(const Lote& lote, std::unordered_map<QString, QVariant> locales,
                          const QString& proc, const Salidas& salidas);
    std::shared_ptr<Modulo> moduloDe(const QString& nombre, const QString& texto);
    bool registrarFuncionUsuario(const FalloSqlite& f);
    Sentencia preparar(const QString& sql);
    void correrDml(const Lote& lote, const Nodo& n);
    // Runs a prepared statement: its rows affected, or -1 when it gave rows or
    // assigned variables.
    long correrPlan(Plan& p);
    long correrEscritura(Plan& p);
    void conClaves(const Plan& p, const std::function<void()>& escritura);
    // Triggers (Disparos.cpp): a write statement whose table or view has
    // triggers to run is run here with them; false when there are none.
    bool correrConDisparadores(const Lote& lote, const Nodo& n);
    QString destinoEscritura(const Lote& lote, const Nodo& n);
    std::optional<Objeto> objetoConDisparadores(const QString& nombre);
    // The same in two steps: the cache checked against other connections'
    // commits, then looked up (several times per statement at no extra cost).
    void vigenciaDisparadores();
    std::optional<Objeto> buscarConDisparadores(const QString& nombre);
    bool hayDisparadores();
    // PRAGMA data_version: changes when another connection commits to the file.
    unsigned int versionDatos();
    std::vector<Cascada> cascadasConDisparadores(const QString& nombre, char verbo);
    void dispararCascadas(const std::vector<Cascada>& cascadas);
    void dispararUno(const DisparadorActivo& d, const Disparo& base);
    static void registrarFuncionesDisparo(sqlite3* db, ConexionEmbebida* c);
    QVariant escribirConDisparadores(const QString& tabla, const QStringList& columnas,
                                     const std::vector<QVariant>& valores,
                                     const QVariant& localizador);
    Sentencia versionDatos_;  // PRAGMA data_version, prepared once per file
    QVariant filaEscrita_;  // the rowid of the row the last outermost INSERT with triggers wrote
    void correrSelectInto(const Lote& lote, const Nodo& n, int into);
    // OUTPUT and INSERT ... EXEC (Salida.cpp).
    void correrConSalida(const Lote& lote, const Nodo& n, int salida, bool deMerge = false);
    // MERGE (MergeEjecucion.cpp).
    void correrMerge(const Lote& lote, const Nodo& n);
    void correrParteMerge(const Lote& lote, std::vector<Token> tokens);
    void correrInsertExec(const Lote& lote, const Nodo& n, int exec);
    bool evaluarCondicion(const Lote& lote, int a, int b);
    Sentencia& planExpresion(const Lote& lote, int clave, int a, int b, const QString& antes,
                             const QString& despues);
    void correrExec(const Lote& lote, const Nodo& n);
    void correrSet(const Lote& lote, const Nodo& n);
    void ajustarTopeFilas(const Lote& lote, int i, int hasta);
    void ajustarTamanoTexto(const Lote& lote, int i, int hasta);
    const Lote& expresionCompuesta(const Lote& lote, int i, int hasta);
    void correrDeclare(const Lote& lote, const Nodo& n);
    // Table variables (TablasVariables.cpp): DECLARE @t TABLE (...) from the
    // TABLE word at `i` (advanced past its columns); the running scope's end;
    // a rollback (of everything, or to the SQLite savepoint `punto`) that
    // leaves them as they were.
    void declararTablaVariable(const Lote& lote, int variable, int& i, int hasta);
    void cerrarAmbitoTablas();
    void revertirSqlite(const QString& punto = QString());
    // Cursors (Cursores.cpp).
    void correrCursor(const Lote& lote, const Nodo& n);
    void correrDeclararCursor(const Lote& lote, const Nodo& n);
    void correrFetch(const Lote& lote, const Nodo& n);
    void abrirCursor(Cursor& c);
    // A KEYSET cursor's row at `posicion` with its values as they are now;
    // false when it was deleted since OPEN.
    bool releerFilaKeyset(Cursor& c, long posicion);
    // A DYNAMIC cursor (CursoresDinamicos.cpp): its rows as they are now, read
    // again when anything was written since its last read, with its position
    // kept on the same row (or between its neighbours when it is gone).
    void releerDinamico(Cursor& c);
    // The kind SQL Server gives a DYNAMIC cursor over this SELECT (static over
    // a grouping, keyset when its ORDER BY needs a sort); throws for a join.
    void elegirClaseDinamica(Cursor& c);
    // A KEYSET cursor over a join or computed columns (CursoresKeyset.cpp):
    // its rows with each table's locator, or a static copy where SQL Server
    // gives one; and a row read again by those locators.
    void abrirKeysetCompuesto(Cursor& c);
    bool releerFilaCompuesta(Cursor& c, long posicion);
    std::shared_ptr<Cursor> cursorDe(const Lote& lote, int& i, int b);
    bool correrCurrentOf(const Lote& lote, const Nodo& n);
    // Table-valued functions in FROM (FuncionesTabla.cpp).
    std::vector<LlamadaTabla> buscarLlamadasTabla(const Lote& lote, const Nodo& n);
    bool correrConFuncionesTabla(const Lote& lote, const Nodo& n);
    // Refuses by name a call in tokens [a, b) where the engine cannot run one yet.
    void sinFuncionesTabla(const Lote& lote, int a, int b);
    void llenarFuncionTabla(const Lote& lote, const LlamadaTabla& l, const QString& tabla);
    const Lote& cuerpoEnLinea(const Modulo& m);
    const Lote& cuerpoConTabla(const Modulo& m);
    void correrRaiserror(const Lote& lote, const Nodo& n);
    void correrUse(const Lote& lote, const Nodo& n);
    // Transactions and save points (Transacciones.cpp).
    QString nombreTransaccion(const Lote& lote, const Nodo& n);
    void tomarEscrituraDeLaBase();
    void iniciarTransaccion(const QString& nombre = QString());
    void confirmarTransaccion();
    void revertirTransaccion(const QString& nombre = QString());
    void guardarPunto(const QString& nombre);
    void revertirAlPunto(const QString& nombre);
    void sincronizarTransaccion();
    void enlazarVariables(Sentencia& s);
    QVariant evaluar(const Lote& lote, int a, int b);
    void ajustarPrimerDia(const Lote& lote, int i, int hasta);
    Plan& plan(const Lote& lote, const Nodo& n);
    bool copiaSinChecks(Plan& p);
    Filas leerFilas(Sentencia& s, const QString& tablaBase);
    const Lote* escrituraConTope(const Lote& lote, const Nodo& n);
    bool esTabla(const QString& nombre);

    QString carpeta_;
    BasePtr db_;
    Guardia guardia_;  // what the client's statements may touch
    Sesion sesion_;
    std::shared_ptr<EnlaceServidor> enlace_;
    int isolation_ = 4096;
    std::unordered_map<QString, std::shared_ptr<Lote>> lotes_;
    std::unordered_map<QString, QVariant> variables_;
    // The declared type of each variable: every value assigned is converted to it.
    std::unordered_map<QString, TipoSql> tiposVariables_;
    void asignarVariable(const QString& clave, const QVariant& valor);
    std::vector<QVariant> parametros_;          // the running batch's literal values
    std::unordered_map<QString, bool> tablas_;  // name (folded) -> is a table
    quint64 generacion_ = 0;                    // schema changes made through this connection
    quint64 generacionDisparadores_ = 0;        // those of them that may touch triggers or keys
    qint64 versionPermisos_ = -1;  // the permissions a restricted session's plans were made under
    Sentencia consultaPermisos_;   // reads that version, prepared once per file
    // What that version was last read under (see permisosPorReleer).
    struct {
        bool leida = false;
        unsigned int datos = 0;
        quint64 propios = 0;     // changes made through this handle
        bool pendiente = false;  // one of them read inside a transaction not yet ended
    } vigilanciaPermisos_;
    bool permisosPorReleer();
    CacheColumnas columnas_;                    // typed columns, per schema version
    Corrida* corrida_ = nullptr;
    // The statement running (its batch and first token), for the line number
    // of its messages; and the last line worked out, so a long batch with many
    // messages is not counted from its start each time.
    const Lote* loteEnCurso_ = nullptr;
    int tokenEnCurso_ = 0;
    struct {
        const Lote* lote = nullptr;
        int desde = 0;
        int linea = 1;
    } lineas_;
    int profundidad_ = 0;
    // The scopes (profundidad_) of the TRY blocks running, innermost last; the
    // procedure running, for its errors' records.
    std::vector<int> intentos_;
    QString procEnCurso_;
    std::atomic<bool> interrumpido_{false};
    // Procedures read from their text, by name (folded).
    struct ModuloCacheado {
        QString texto;
        quint64 generacion = 0;
        std::shared_ptr<Modulo> modulo;
    };
    std::unordered_map<QString, ModuloCacheado> modulos_;
    QString nombreTransaccion_;    // BEGIN TRAN name of the outermost transaction
    std::vector<QString> puntos_;  // SAVE TRAN names, oldest first
    // The triggers running now, innermost last; their bodies read from their
    // text; the tables and views with triggers, while nothing changed the schema.
    CapturaFilas captura_;
    fk::Diferidas foraneas_;
    std::vector<Disparo> disparos_;
    struct CuerpoCacheado {
        QString texto;
        quint64 generacion = 0;
        std::shared_ptr<Lote> lote;
    };
    std::unordered_map<qint64, CuerpoCacheado> cuerpos_;
    struct {
        quint64 generacion = ~0ULL;
        unsigned int version = 0;
        std::optional<bool> alguno;  // whether the database has any trigger at all
        std::unordered_map<QString, std::optional<Objeto>> objetos;
        std::unordered_map<QString, std::vector<Cascada>> cascadas;  // by verb and name
    } conDisparadores_;
    // The tables whose `inserted` and `deleted` sets wait for triggers still to
    // run: a statement run meanwhile on one of them keeps them for later.
    std::vector<qint64> conjuntosEnUso_;
    int funciones_ = 0;  // user functions running: their errors fail the calling statement
    QSet<QString> funcionesUsuario_;  // user functions registered on the handle (folded)
    // The table variables of each running scope, innermost last.
    std::vector<AmbitoTablas> ambitosTablas_;
    // The table variable a multi-statement function returns, and the level of
    // scopes it lives at: kept (as kTablaRetorno) when that scope ends.
    std::pair<std::size_t, QString> conservarTabla_{0, QString()};
    // Cursors by folded name: GLOBAL ones live until DEALLOCATE or the
    // connection's end, LOCAL ones until their scope ends.
    std::unordered_map<QString, std::shared_ptr<Cursor>> cursoresGlobales_;
    std::unordered_map<QString, std::shared_ptr<Cursor>> cursoresLocales_;
    std::chrono::steady_clock::time_point limite_{};
    bool conLimite_ = false;

    friend int progresoConexion(void*);
};

}  // namespace ado::embedded
