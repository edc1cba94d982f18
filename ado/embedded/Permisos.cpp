#include "ado/embedded/Permisos.h"

#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/VistasSistema.h"

#include <QRegularExpression>
#include <cstring>

namespace ado::embedded {

namespace {

bool empiezaPor(const char* nombre, const char* prefijo) {
    return sqlite3_strnicmp(nombre, prefijo, static_cast<int>(std::strlen(prefijo))) == 0;
}

// The views the engine made to stand for SQL Server's catalogue (exactly as it
// stores them, so a view of a login's own named alike is not one): they read
// its tables on behalf of any login, as SQL Server's catalogue views do.
bool vistaDelCatalogo(const char* vista) {
    if (!vista) {
        return false;
    }
    const QString nombre = QString::fromUtf8(vista);
    if (nombre == QLatin1String("qx_propiedades_niveles")) {
        return true;  // fn_listextendedproperty's rows, read from a client's statement
    }
    const qsizetype punto = nombre.indexOf(QLatin1Char('.'));
    const QString esquema = punto < 0 ? QStringLiteral("sys") : nombre.left(punto);
    return vistaSistema(esquema, nombre.mid(punto + 1)) == nombre;
}

// SQLite's triggers of a statement (never the engine's own tables) and the
// statements' own ephemeral tables have no name worth checking.
bool accionSobreTabla(int accion) {
    switch (accion) {
        case SQLITE_READ:
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_VIEW:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_INDEX:
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_ALTER_TABLE:
        case SQLITE_ANALYZE:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Whether the statement's text names `tabla` itself (not only through a view).
bool Guardia::nombradaEnTexto(const QString& tabla) const {
    const QRegularExpression palabra(
        QStringLiteral("(?<![\\w$#@])") + QRegularExpression::escape(tabla) +
            QStringLiteral("(?![\\w$#@])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return texto_.contains(palabra);
}

bool tablaDelMotor(const char* nombre) {
    // Named one by one: a family's own objects may begin with qx_ too (the
    // demo's qx_documentador view). A new catalogue table belongs here.
    static const char* const kTablas[] = {
        "qx_objetos",         "qx_columnas",          "qx_propiedades",
        "qx_opciones",        "qx_logins",            "qx_principales",
        "qx_miembros",        "qx_permisos",          "qx_propiedades_niveles",
        "qx_claves_foraneas", "qx_columnas_foraneas", "qx_estado_restricciones",
        "qx_tipos",           "qx_dbts"};
    if (nombre && sqlite3_stricmp(nombre, "sqlite_sequence") == 0) {
        return true;  // the IDENTITY counters: a client resetting them would reuse numbers
    }
    if (!nombre || !empiezaPor(nombre, "qx_")) {
        return false;
    }
    for (const char* t : kTablas) {
        if (sqlite3_stricmp(nombre, t) == 0) {
            return true;
        }
    }
    return false;
}

void Guardia::instalar(sqlite3* db, const Sesion* sesion) {
    sesion_ = sesion;
    sqlite3_set_authorizer(db, &Guardia::autorizar, this);
}

int Guardia::autorizar(void* yo, int accion, const char* a, const char* b, const char*,
                       const char* contexto) {
    auto* g = static_cast<Guardia*>(yo);
    if (accion == SQLITE_CREATE_TRIGGER || accion == SQLITE_DROP_TRIGGER ||
        accion == SQLITE_DROP_TABLE || accion == SQLITE_ALTER_TABLE) {
        ++g->cambiosDeDisparadores_;
    }
    if (!g->vigilando_) {
        return SQLITE_OK;
    }
    // CREATE INDEX, CREATE TRIGGER and ALTER TABLE name the table second.
    const bool segundo = accion == SQLITE_CREATE_INDEX || accion == SQLITE_CREATE_TRIGGER ||
                         accion == SQLITE_DROP_INDEX || accion == SQLITE_DROP_TRIGGER ||
                         accion == SQLITE_ALTER_TABLE;
    return g->decidir(accion, segundo ? b : a, segundo || !b ? "" : b, contexto);
}

int Guardia::decidir(int accion, const char* tabla, const char* columna,
                    const char* contexto) {
    if (accion == SQLITE_ATTACH || accion == SQLITE_DETACH) {
        negado_ = QStringLiteral("ATTACH");
        return SQLITE_DENY;
    }
    if (politica_ && !permisoDeObjeto(accion, tabla, columna, contexto)) {
        return SQLITE_DENY;
    }
    if (accion == SQLITE_FUNCTION && politica_ && !encadenado_ && !contexto &&
        !funcionPermitida(QString::fromUtf8(columna))) {
        return SQLITE_DENY;
    }
    if (!accionSobreTabla(accion) || !tablaDelMotor(tabla) ||
        (accion == SQLITE_READ && vistaDelCatalogo(tabla))) {
        return SQLITE_OK;
    }
    // The rowversion triggers count the database's versions in qx_dbts.
    if (contexto && empiezaPor(contexto, "qx_rv$") && sqlite3_stricmp(tabla, "qx_dbts") == 0) {
        return SQLITE_OK;
    }
    if (accion == SQLITE_READ) {
        const QString nombre = QString::fromUtf8(tabla);
        if (vistaDelCatalogo(contexto)) {
            leidasPorCatalogo_.insert(nombre);
            return SQLITE_OK;
        }
        // A query that reads no column of a table (COUNT(*) over a catalogue
        // view) has it checked once more, outside the view that reads it: it
        // passes when a catalogue view already read that table in the statement
        // and the statement does not name it besides.
        if (!contexto && !columna[0] && leidasPorCatalogo_.contains(nombre) &&
            !nombradaEnTexto(nombre)) {
            return SQLITE_OK;
        }
    }
    if (negado_.isEmpty()) {
        negado_ = QString::fromUtf8(tabla);
    }
    return SQLITE_DENY;
}

// A restricted user's reads and writes: an object named by the statement needs
// its permission; one reached through a view or trigger does not, as every
// object belongs to dbo and the ownership chain is unbroken.
bool Guardia::permisoDeObjeto(int accion, const char* tabla, const char* columna,
                              const char* contexto) {
    const char* permiso = accion == SQLITE_READ     ? "SELECT"
                          : accion == SQLITE_INSERT ? "INSERT"
                          : accion == SQLITE_UPDATE ? "UPDATE"
                          : accion == SQLITE_DELETE ? "DELETE"
                                                    : nullptr;
    // qx$...: a connection's own temp tables (a trigger's inserted and deleted rows).
    // #...: the session's own temporary tables, table variables and function rows.
    if (!permiso || !tabla || encadenado_ || tablaDelMotor(tabla) || empiezaPor(tabla, "sqlite_") ||
        empiezaPor(tabla, "qx$") || empiezaPor(tabla, "#") || empiezaPor(tabla, "tempdb.") ||
        vistaDelCatalogo(tabla)) {
        return true;
    }
    const QString nombre = QString::fromUtf8(tabla);
    if (contexto) {
        leidasEnVista_.insert(nombre);
        return true;
    }
    // COUNT(*) over a view checks its table once more, outside the view; a
    // statement that also names the table itself (a join counting its rows)
    // needs the permission.
    if (accion == SQLITE_READ && !columna[0] && leidasEnVista_.contains(nombre) &&
        !nombradaEnTexto(nombre)) {
        return true;
    }
    // A column's own GRANT or DENY decides for it; with none, the object's.
    const bool deColumna = politica_->hayColumnas &&
                           (accion == SQLITE_READ || accion == SQLITE_UPDATE) && columna[0];
    const QString col = deColumna ? QString::fromUtf8(columna) : QString();
    const std::optional<bool> propio =
        deColumna ? politica_->columna(nombre, col, permiso) : std::nullopt;
    if (propio ? *propio : politica_->permite(nombre, permiso)) {
        return true;
    }
    // A statement that reads no column (COUNT(*)) needs SELECT on one of them.
    if (!propio && accion == SQLITE_READ && !columna[0] && politica_->algunaColumna(nombre, permiso)) {
        return true;
    }
    if (permisoNegado_.isEmpty()) {
        permisoNegado_ = QString::fromLatin1(permiso) + QLatin1Char('|') + nombre;
        if (deColumna && (propio || politica_->algunaColumna(nombre, permiso))) {
            permisoNegado_ += QLatin1Char('|') + col;  // 230, naming the column
        }
    }
    return false;
}

// A scalar function of the database needs EXECUTE on it.
bool Guardia::funcionPermitida(const QString& funcion) {
    if (!politica_->funciones.contains(funcion.toCaseFolded()) ||
        politica_->permite(funcion, "EXECUTE")) {
        return true;
    }
    if (permisoNegado_.isEmpty()) {
        permisoNegado_ = QStringLiteral("EXECUTE|") + funcion;
    }
    return false;
}

Sentencia Guardia::preparar(sqlite3* db, const QString& sql) {
    // The policy is read before compiling: the authorizer may not run SQL.
    politica_ = sesion_ ? politicaDe(db, *sesion_) : std::nullopt;
    texto_ = sql;
    vigilando_ = true;
    negado_.clear();
    permisoNegado_.clear();
    leidasPorCatalogo_.clear();
    leidasEnVista_.clear();
    struct Fin {
        bool& v;
        ~Fin() { v = false; }
    } fin{vigilando_};
    try {
        return Sentencia(db, sql, Sentencia::Vida::Larga);  // a plan, kept with its batch
    } catch (const FalloSqlite& f) {
        // A function refused is SQLite's plain error "not authorized to use function".
        const bool autorizacion = (f.codigo & 0xff) == SQLITE_AUTH ||
                                  f.mensaje.startsWith(QLatin1String("not authorized"));
        if (!autorizacion || (negado_.isEmpty() && permisoNegado_.isEmpty())) {
            throw;
        }
    }
    if (negado_.isEmpty()) {
        const QStringList partes = permisoNegado_.split(QLatin1Char('|'));
        if (partes.size() == 3) {
            lanzarNativo(230, QStringLiteral("The %1 permission was denied on the column '%2' of "
                                             "the object '%3', database '%4', schema 'dbo'.")
                                  .arg(partes[0], partes[2], partes[1],
                                       sesion_ ? sesion_->base : QString()));
        }
        const qsizetype barra = permisoNegado_.indexOf(QLatin1Char('|'));
        lanzarNativo(229, QStringLiteral("The %1 permission was denied on the object '%2', "
                                         "database '%3', schema 'dbo'.")
                              .arg(permisoNegado_.left(barra), permisoNegado_.mid(barra + 1),
                                   sesion_ ? sesion_->base : QString()));
    }
    lanzarNativo(208, QStringLiteral("Invalid object name '%1'.").arg(negado_));
}

}  // namespace ado::embedded
