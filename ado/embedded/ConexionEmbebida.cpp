#include "ado/embedded/ConexionEmbebida.h"

#include "ado/Constantes.h"
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/EscrituraTipada.h"
#include "ado/embedded/FilasCrudas.h"
#include "ado/embedded/FuncionesAritmetica.h"
#include "ado/embedded/Servidor.h"
#include "ado/embedded/Suma.h"
#include "ado/embedded/TemporalesGlobales.h"
#include "ado/embedded/Tipos.h"
#include "ado/embedded/VistasTempdb.h"
#include "ado/embedded/valores/FechaPrecisa.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ado::embedded {

int progresoConexion(void* p) {
    auto* c = static_cast<ConexionEmbebida*>(p);
    return c->conLimite_ && std::chrono::steady_clock::now() > c->limite_ ? 1 : 0;
}

namespace {

QVariant convertir(const QVariant& crudo, int tipoAdo, const TipoSql& tipo) {
    if (crudo.isNull()) {
        return QVariant();
    }
    if (tipo.esFechaPrecisa() && crudo.typeId() == QMetaType::QString) {
        const QVariant v = valores::valorAdoPreciso(crudo.toString(), tipo);
        return v.isValid() ? v : crudo;
    }
    switch (tipoAdo) {
        case adVarWChar:
        case adVarChar:
        case adWChar:
        case adChar:
        case adLongVarWChar:
        case adLongVarChar:
        case adGUID:
            if (crudo.typeId() == QMetaType::Double) {
                return QVariant(QString::number(crudo.toDouble(), 'g', 15));
            }
            if (crudo.typeId() == QMetaType::QByteArray) {
                return QVariant(QString::fromUtf8(crudo.toByteArray()));
            }
            return QVariant(crudo.toString());
        case adInteger:
        case adSmallInt:
        case adUnsignedTinyInt:
        case adTinyInt:
            return QVariant(static_cast<int>(crudo.toLongLong()));
        case adBigInt:
            return QVariant(crudo.toLongLong());
        case adBoolean:
            if (crudo.typeId() == QMetaType::QString) {
                const QString s = crudo.toString().trimmed();
                return QVariant(s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                                s.toDouble() != 0);
            }
            return QVariant(crudo.toDouble() != 0);
        case adCurrency:
        case adDouble:
        case adSingle:
        case adNumeric:
        case adDecimal:
            return QVariant(crudo.toDouble());
        case adDBDate: {
            const QVariant v = convertir(crudo, adDBTimeStamp, TipoSql{});
            return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().date()) : v;
        }
        case adDBTimeStamp: {
            bool ok = false;
            // Values stored before dates were converted on writing read as they did then.
            const QString iso = fechaGuardadaAntes(crudo.toString(), &ok);
            if (!ok) {
                return QVariant(crudo.toString());
            }
            return QVariant(fechaHoraIso(iso));
        }
        case adLongVarBinary:
        case adVarBinary:
        case adBinary:
            if (crudo.typeId() == QMetaType::QString) {
                return QVariant(crudo.toString().toUtf8());
            }
            return QVariant(crudo.toByteArray());
        default:
            return crudo;
    }
}

// Helper threads SQLite may use for one sort (0 = none).
constexpr int kHilosOrdenacion = 2;

}  // namespace

void atomico(sqlite3* db, const std::function<void()>& cuerpo) {
    ejecutarSql(db, QStringLiteral("SAVEPOINT qx_ddl"));
    try {
        cuerpo();
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO qx_ddl; RELEASE qx_ddl", nullptr, nullptr, nullptr);
        throw;
    }
    ejecutarSql(db, QStringLiteral("RELEASE qx_ddl"));
}

void lanzarDesdeSqlite(Motor& m, const FalloSqlite& f, const QString& verbo, const QString& tabla) {
    ContextoError ctx{m.sesion().base, verbo, tabla, m.db()};
    Error e = traducirFallo(f, ctx);
    if (f.codigo == SQLITE_CONSTRAINT_TRIGGER && f.mensaje.startsWith(kMarcaRollback)) {
        throw FalloProveedor{
            {e, errorNativo(3609, QStringLiteral("The transaction ended in the "
                                                 "trigger. The batch has been aborted."))}};
    }
    throw FalloProveedor{{e}};
}

ConexionEmbebida::ConexionEmbebida(const QString& carpetaServidor, const QString& servidor,
                                   const QString& base, const QString& archivo,
                                   const QString& usuario, bool administrador) try
    : carpeta_(carpetaServidor), enlace_(registrarEnlace(carpetaServidor)) {
    sesion_.usuario = usuario;
    sesion_.administrador = administrador;
    sesion_.base = base;
    sesion_.servidor = servidor;
    abrirArchivo(archivo);
} catch (...) {
    relanzarComoFallo(nullptr, base);
}

ConexionEmbebida::~ConexionEmbebida() {
    lotes_.clear();
    if (db_ && sesion_.trancount > 0) {
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (db_) {
        soltarTemporalesGlobales(db_.get(), carpeta_, this);
    }
}

void ConexionEmbebida::temporalGlobal(const QString& tabla, bool creada) {
    if (creada) {
        registrarTemporalGlobal(carpeta_, tabla, this);
    } else {
        olvidarTemporalGlobal(carpeta_, tabla);
    }
}

void ConexionEmbebida::abrirArchivo(const QString& archivo) {
    esquemaCambiado();  // what is known of the schema was the other file's
    consultaPermisos_ = Sentencia();
    versionDatos_ = Sentencia();
    vigilanciaPermisos_.leida = false;
    columnas_ = CacheColumnas{};  // another database's columns, and its statement goes first
    // The database in use stays open until the new one is entered: a USE
    // refused (916) leaves the session where it was.
    // Only `quillon demo` and CREATE DATABASE make database files: an empty or
    // missing one is an error naming it, never a new empty database.
    const QFileInfo info(archivo);
    if (!info.exists()) {
        lanzarNativo(4060, QStringLiteral("Cannot open database \"%1\" requested by the login. The "
                                          "login failed. Its file '%2' does not exist.")
                               .arg(sesion_.base, archivo));
    }
    if (info.size() == 0) {
        throw FalloProveedor{{errorCabeceraInvalida(archivo, QStringLiteral("FILE SIZE"))}};
    }
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(archivo).constData(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    BasePtr db(raw);
    if (rc != SQLITE_OK) {
        throw FalloProveedor{
            {Error{kProviderFailure,
                   QStringLiteral("Cannot open the database file of \"%1\".").arg(sesion_.base),
                   4060, QStringLiteral("42000"), kFuente}}};
    }
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    registrarFunciones(raw, &sesion_);
    registrarSuma(raw);
    registrarAritmetica(raw);
    registrarFuncionesControl(raw, &sesion_);
    registrarFuncionesDisparo(raw, this);
    foraneas_.instalar(raw);
    registrarFuncionesPermisos(raw, &sesion_);
    sqlite3_progress_handler(raw, 4000, &progresoConexion, this);
    guardia_.instalar(raw, &sesion_);
    try {
        // secure_delete=FAST: some builds zero every freed page, which makes
        // dropping a large table (a rebuild's last step) write it all again.
        // threads: large sorts (an index built over a whole table) use a second
        // core; small statements never start a thread.
        ejecutarSql(raw, QStringLiteral("PRAGMA synchronous=NORMAL; PRAGMA legacy_alter_table=ON; "
                                        "PRAGMA foreign_keys=OFF; PRAGMA recursive_triggers=OFF; "
                                        "PRAGMA secure_delete=FAST; PRAGMA threads=%1")
                             .arg(kHilosOrdenacion));
        // Every database of a local server has its catalogue from its first
        // version on; a SQLite file without one is not a database of this server.
        if (valorSql(raw, QStringLiteral("PRAGMA user_version")).toInt() == 0 &&
            !valorSql(raw, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'qx_objetos'"))
                 .isValid()) {
            throw FalloProveedor{{errorCabeceraInvalida(archivo, QStringLiteral("PageAudit"))}};
        }
        prepararCatalogo(raw);
        adjuntarTemporalesGlobales(raw, carpeta_);
        crearVistasTempdb(raw);
        adoptarPrincipales(raw, sesion_.servidor,
                           sesion_.base.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0,
                           true);
        if (!puedeEntrar(raw, sesion_)) {
            if (db_) {
                lanzarNativo(916, QStringLiteral("The server principal \"%1\" is not able to "
                                                 "access the database \"%2\" under the current "
                                                 "security context.")
                                      .arg(sesion_.usuario, sesion_.base));
            }
            lanzarNativo(4060, QStringLiteral("Cannot open database \"%1\" requested by the "
                                              "login. The login failed.")
                                   .arg(sesion_.base));
        }
    } catch (const FalloSqlite& f) {
        if ((f.codigo & 0xff) == SQLITE_NOTADB) {
            throw FalloProveedor{{errorCabeceraInvalida(archivo, QStringLiteral("PageAudit"))}};
        }
        throw FalloProveedor{{traducirFallo(f, ContextoError{sesion_.base, {}, {}, raw})}};
    }
    db_ = std::move(db);
}

void ConexionEmbebida::interrumpir() {
    interrumpido_ = true;  // a loop between statements sees it too
    if (db_) {
        sqlite3_interrupt(db_.get());
    }
}

void interrumpir(ConexionProveedor& conexion) {
    if (auto* c = dynamic_cast<ConexionEmbebida*>(&conexion)) {
        c->interrumpir();
    }
}

ResultadoLote ejecutarConValores(ConexionProveedor& conexion, const QString& sql,
                                 const ValoresLote& valores, int timeoutSeconds) {
    if (auto* c = dynamic_cast<ConexionEmbebida*>(&conexion)) {
        return c->ejecutarConValores(sql, valores, timeoutSeconds);
    }
    throw FalloProveedor{{Error{kErrorsInCommand,
                                QStringLiteral("Bound values need a connection of the embedded engine."),
                                0, QStringLiteral("HY000"), QString(), 16}}};
}

void ConexionEmbebida::comprobarEnlace() const {
    if (enlace_->cortado || !db_) {
        auto* yo = const_cast<ConexionEmbebida*>(this);
        // Every statement of the handle goes first: SQLite keeps a handle with a
        // statement left open, and its transaction's locks with it.
        yo->lotes_.clear();
        yo->consultaPermisos_ = Sentencia();
        yo->versionDatos_ = Sentencia();
        yo->cuerpos_.clear();
        // A dropped link takes its transaction with it, as the server rolls back
        // a lost connection's work, even if some statement still holds the handle.
        if (yo->db_ && !sqlite3_get_autocommit(yo->db_.get())) {
            sqlite3_exec(yo->db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        yo->db_.reset();
        yo->sesion_.trancount = 0;
        lanzarEnlacePerdido();
    }
}

bool ConexionEmbebida::vivo() const {
    return db_ && !enlace_->cortado;
}

void ConexionEmbebida::esquemaCambiado() {
    objetoCreado();
    ++generacionDisparadores_;
}

void ConexionEmbebida::objetoCreado() {
    lotes_.clear();
    tablas_.clear();
    ++generacion_;
}

void ConexionEmbebida::mensaje(const Error& e) {
    if (corrida_) {
        Error m = e;
        if (m.Linea == 0) {
            m.Linea = lineaEnCurso();
        }
        corrida_->mensajes.push_back(m);
        corrida_->partes.push_back(ParteLote::deMensaje(std::move(m)));
    }
}

bool ConexionEmbebida::esTabla(const QString& nombre) {
    const QString clave = nombre.toCaseFolded();
    auto it = tablas_.find(clave);
    if (it != tablas_.end()) {
        return it->second;
    }
    const auto o = buscarObjeto(db_.get(), nombre);
    const bool es = o && o->xtype == QLatin1String("U");
    tablas_[clave] = es;
    return es;
}

void ConexionEmbebida::setDefaultDatabase(const QString& name) try {
    comprobarEnlace();
    QString real;
    const QString archivo = archivoBase(carpeta_, name, &real);
    if (archivo.isEmpty()) {
        lanzarNativo(911, QStringLiteral("Database '%1' does not exist. Make sure that the name is "
                                         "entered correctly.")
                              .arg(name.trimmed()));
    }
    // Naming the database already in use changes nothing (start-up names it
    // several times), inside a transaction too: the file is not opened again.
    if (db_) {
        const char* abierto = sqlite3_db_filename(db_.get(), "main");
        if (abierto && QDir::cleanPath(QFile::decodeName(abierto)) == QDir::cleanPath(archivo)) {
            sesion_.base = real;
            return;
        }
    }
    // A transaction lives in one database file: moving to another would have to
    // end it, so the change is refused and the open work stays to be committed.
    sincronizarTransaccion();
    if (sesion_.trancount > 0) {
        lanzarNativo(574,
                     QStringLiteral("USE statement cannot be used inside a user transaction."));
    }
    const QString anterior = sesion_.base;
    sesion_.base = real;
    try {
        abrirArchivo(archivo);
    } catch (...) {
        sesion_.base = anterior;
        throw;
    }
} catch (...) {
    relanzarComoFallo(db_.get(), sesion_.base);
}

void ConexionEmbebida::beginTrans() try {
    comprobarEnlace();
    try {
        iniciarTransaccion();
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(*this, f);
    }
} catch (...) {
    relanzarComoFallo(db_.get(), sesion_.base);
}

void ConexionEmbebida::commitTrans() try {
    comprobarEnlace();
    confirmarTransaccion();
} catch (...) {
    relanzarComoFallo(db_.get(), sesion_.base);
}

void ConexionEmbebida::rollbackTrans() try {
    comprobarEnlace();
    revertirTransaccion();
} catch (...) {
    relanzarComoFallo(db_.get(), sesion_.base);
}

Filas ConexionEmbebida::leerFilas(Sentencia& s, const QString& tablaBase) {
    return armarFilas(leerFilasCrudas(s, tablaBase));
}

namespace {

// A statement where a column of a NOT NULL column may still give nulls: an
// outer join, or a query joined to another by UNION, EXCEPT or INTERSECT.
bool puedeDarNulos(sqlite3_stmt* st) {
    static const QRegularExpression forma(
        QStringLiteral(R"(\b(LEFT|RIGHT|FULL)\b[\s\w]*?\bJOIN\b|\b(UNION|EXCEPT|INTERSECT)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    const char* sql = sqlite3_sql(st);
    return sql && forma.match(QString::fromUtf8(sql)).hasMatch();
}

// Whether a result column can hold NULL, as SQL Server reports it: a table's
// NOT NULL column (or its identity) cannot, unless an outer join or a set
// operation may give nulls; an expression can (SQLite cannot tell more).
bool columnaNulable(sqlite3_stmt* st, int i, bool conNulos) {
    const char* tabla = sqlite3_column_table_name(st, i);
    const char* origen = sqlite3_column_origin_name(st, i);
    if (conNulos || !tabla || !origen) {
        return true;
    }
    int noNulo = 0;
    int clave = 0;
    const char* tipo = nullptr;
    if (sqlite3_table_column_metadata(sqlite3_db_handle(st), sqlite3_column_database_name(st, i),
                                      tabla, origen, &tipo, nullptr, &noNulo, &clave,
                                      nullptr) != SQLITE_OK) {
        return true;
    }
    // An INTEGER PRIMARY KEY is the row's id, never null.
    const bool filaId =
        clave && tipo && QByteArray(tipo).compare("INTEGER", Qt::CaseInsensitive) == 0;
    return !noNulo && !filaId;
}

}  // namespace

FilasCrudas leerFilasCrudas(Sentencia& s, const QString& tablaBase) {
    sqlite3_stmt* st = s.get();
    const int total = s.columnas();
    const int visibles = tablaBase.isEmpty() ? total : total - 1;
    const bool conNulos = puedeDarNulos(st);
    FilasCrudas r;
    r.tablaBase = tablaBase;
    r.tipos.resize(static_cast<std::size_t>(visibles));
    r.todasDeLaTabla = !tablaBase.isEmpty();
    for (int i = 0; i < visibles; ++i) {
        Columna c;
        c.name = QString::fromUtf8(sqlite3_column_name(st, i));
        const char* decl = sqlite3_column_decltype(st, i);
        c.baseTable = QString::fromUtf8(sqlite3_column_table_name(st, i));
        c.baseColumn = QString::fromUtf8(sqlite3_column_origin_name(st, i));
        c.nullable = columnaNulable(st, i, conNulos);
        if (decl && *decl) {
            r.tipos[static_cast<std::size_t>(i)] = leerTipo(QString::fromUtf8(decl));
        }
        if (c.baseTable.compare(tablaBase, Qt::CaseInsensitive) != 0) {
            r.todasDeLaTabla = false;
        }
        r.columnas.push_back(std::move(c));
    }
    while (s.step()) {
        std::vector<QVariant> fila;
        fila.reserve(static_cast<std::size_t>(visibles));
        for (int i = 0; i < visibles; ++i) {
            fila.push_back(s.valor(i));
            if (fila.back().isNull()) {
                r.columnas[static_cast<std::size_t>(i)].nullable = true;  // a view's outer join
            }
        }
        r.filas.push_back(std::move(fila));
        if (!tablaBase.isEmpty()) {
            r.localizadores.push_back(QVariant(s.entero(visibles)));
        }
    }
    return r;
}

Filas armarFilas(FilasCrudas r) {
    Filas f;
    f.columns = std::move(r.columnas);
    std::vector<TipoSql>& tipos = r.tipos;
    auto& crudas = r.filas;
    const int visibles = static_cast<int>(f.columns.size());
    for (int i = 0; i < visibles; ++i) {
        TipoSql& t = tipos[static_cast<std::size_t>(i)];
        Columna& c = f.columns[static_cast<std::size_t>(i)];
        if (t.base.isEmpty() || !t.conocido()) {
            // An expression: its type is that of its values.
            int largo = 1;
            t.base = QStringLiteral("int");
            for (const auto& fila : crudas) {
                const QVariant& v = fila[static_cast<std::size_t>(i)];
                if (v.typeId() == QMetaType::Double) {
                    t.base = QStringLiteral("float");
                } else if (v.typeId() == QMetaType::QString) {
                    t.base = QStringLiteral("nvarchar");
                    largo = qMax(largo, static_cast<int>(v.toString().size()));
                } else if (v.typeId() == QMetaType::QByteArray) {
                    t.base = QStringLiteral("image");
                } else if (v.typeId() == QMetaType::LongLong &&
                           (v.toLongLong() > INT32_MAX || v.toLongLong() < INT32_MIN) &&
                           t.base == QLatin1String("int")) {
                    t.base = QStringLiteral("bigint");
                }
                if (t.base != QLatin1String("int") && t.base != QLatin1String("bigint") &&
                    t.base != QLatin1String("float")) {
                    if (t.base == QLatin1String("nvarchar")) {
                        continue;
                    }
                    break;
                }
            }
            if (t.base == QLatin1String("nvarchar")) {
                t.largo = largo;
            }
        }
        c.type = t.tipoAdo();
        c.definedSize = t.tamanoDefinido();
        if (c.type == adNumeric) {
            c.precision = t.precision;
            c.numericScale = t.escala;
        }
    }
    f.rows.reserve(crudas.size());
    for (auto& fila : crudas) {
        for (int i = 0; i < visibles; ++i) {
            auto& v = fila[static_cast<std::size_t>(i)];
            v = convertir(v, f.columns[static_cast<std::size_t>(i)].type,
                          tipos[static_cast<std::size_t>(i)]);
        }
        f.rows.push_back(std::move(fila));
    }
    if (r.todasDeLaTabla) {
        f.baseTable = r.tablaBase;
        f.rowLocators = std::move(r.localizadores);
    }
    return f;
}

QVariant ConexionEmbebida::insertRow(const QString& table, const QStringList& columns,
                                     const std::vector<QVariant>& values) try {
    comprobarEnlace();
    if (objetoConDisparadores(table)) {
        return escribirConDisparadores(table, columns, values, QVariant());
    }
    QString sql = QStringLiteral("INSERT INTO ") + citar(table);
    if (columns.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList cols;
        QStringList marcas;
        const auto tipos = columnasTipadas(db_.get(), table);
        for (const QString& c : columns) {
            cols << citar(c);
            marcas << marcaTipada(tipos, c);
        }
        sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    try {
        Sentencia s = guardia_.preparar(db_.get(), sql);
        for (std::size_t i = 0; i < values.size() && i < static_cast<std::size_t>(columns.size());
             ++i) {
            s.bind(static_cast<int>(i) + 1, values[i]);
        }
        s.step();
    } catch (const FalloSqlite& f) {
        sincronizarTransaccion();
        lanzarDesdeSqlite(*this, f, QStringLiteral("INSERT"), table);
    }
    return QVariant(static_cast<qlonglong>(sqlite3_last_insert_rowid(db_.get())));
} catch (...) {
    relanzarComoFallo(db_.get(), sesion_.base);
}

QVariant ConexionEmbebida::updateRow(const QString& table, const QVariant& locator,
                                     const QStringList& columns,
                                     const std::vector<QVariant>& values) try {
    comprobarEnlace();
    if (columns.isEmpty()) {
        return locator;
    }
    if (objetoConDisparadores(table) || !cascadasConDisparadores(table, 'U').empty()) {
        return escribirConDisparadores(table, columns, values, locator);
    }
    QStringList sets;
    const auto tipos = columnasTipadas(db_.get(), table);
    for (const QString& c : columns) {
        sets << citar(c) + QStringLiteral(" = ") + marcaTipada(tipos, c);
    }
    const QString sql = QStringLiteral("UPDATE ") + citar(table) + QStringLiteral(" SET ") +
                        sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?");
    try {
        Sentencia s = guardia_.preparar(db_.get(), sql);
        int i = 1;
        for (std::size_t k = 0; k < values.size() && k < static_cast<std::size_t>(columns.size());
             ++k) {
            s.bind(i++, values[k]);
        }
        s.bind(i, locator);
        s.step();
    } catch (const FalloSqlite& f) {
        sincronizarTransaccion();
        lanzarDesdeSqlite(*this, f, QStringLiteral("UPDATE"), table);
    }
    return locator;  // a rowid stays with its row
} catch (...) {
    relanzarComoFallo(db_.get(), sesion_.base);
}

}  // namespace ado::embedded
