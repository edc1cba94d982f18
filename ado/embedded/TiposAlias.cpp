#include "ado/embedded/TiposAlias.h"

#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/TipoEscrito.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/VistasSistema.h"

namespace ado::embedded {

namespace {

thread_local sqlite3* tDb = nullptr;

constexpr int kPrimerTipoUsuario = 257;

bool hayTablaTipos(sqlite3* db) {
    return valorSql(db, QStringLiteral("SELECT 1 FROM main.sqlite_schema WHERE name = 'qx_tipos'"))
        .isValid();
}

[[noreturn]] void noExiste(const QString& nombre) {
    lanzarNativo(218, QStringLiteral("Cannot find the type '%1', because it does not exist or you "
                                     "do not have permission.")
                          .arg(nombre));
}

void agregar(Motor& m, const QString& nombre, const QString& base, const QString& nulidad) {
    if (nombre.isEmpty() || base.trimmed().isEmpty()) {
        lanzarSintaxis(nombre.isEmpty() ? QStringLiteral("TYPE") : nombre);
    }
    const QString n = nulidad.simplified().toUpper();
    if (!(n.isEmpty() || n == QLatin1String("NULL") || n == QLatin1String("NOT NULL") ||
          n == QLatin1String("NONULL"))) {
        lanzarNativo(15040, QStringLiteral("User-defined data types must be declared NULL or NOT "
                                           "NULL (nulltype '%1').")
                                .arg(nulidad));
    }
    bool noNulo = false;
    const TipoSql tipo = tipoDeclarado(base, &noNulo);
    if (!n.isEmpty()) {
        noNulo = n != QLatin1String("NULL");
    }
    if (leerTipo(nombre).conocido() || buscarTipoAlias(nombre)) {
        lanzarNativo(219, QStringLiteral("The type '%1' already exists, or you do not have "
                                         "permission to create it.")
                              .arg(nombre));
    }
    sqlite3* db = m.db();
    atomico(db, [&] {
        if (!hayTablaTipos(db)) {
            crearTablaTiposUsuario(db);
        }
        ejecutarSql(db, QStringLiteral("INSERT INTO qx_tipos (nombre, base, no_nulo, id) SELECT "
                                       "%1, %2, %3, coalesce(max(id) + 1, %4) FROM qx_tipos")
                            .arg(literal(nombre), literal(tipo.texto()))
                            .arg(noNulo ? 1 : 0)
                            .arg(kPrimerTipoUsuario));
    });
    m.esquemaCambiado();
}

void quitar(Motor& m, const QString& nombre, bool siExiste) {
    if (!buscarTipoAlias(nombre)) {
        if (siExiste) {
            return;
        }
        noExiste(nombre);
    }
    ejecutarSql(m.db(), QStringLiteral("DELETE FROM qx_tipos WHERE nombre = %1 COLLATE NOCASE")
                            .arg(literal(nombre)));
    m.esquemaCambiado();
}

QString argumento(const std::vector<ArgumentoExec>& args, const char* nombre, std::size_t pos) {
    for (const ArgumentoExec& a : args) {
        if (a.nombre == QLatin1String(nombre)) {
            return a.valor.toString();
        }
    }
    return pos < args.size() && args[pos].nombre.isEmpty() ? args[pos].valor.toString() : QString();
}

}  // namespace

AmbitoTipos::AmbitoTipos(sqlite3* db) : anterior_(tDb) {
    tDb = db;
}

AmbitoTipos::~AmbitoTipos() {
    tDb = anterior_;
}

std::optional<TipoAlias> buscarTipoAlias(const QString& nombre) {
    if (!tDb) {
        return std::nullopt;
    }
    try {
        if (!hayTablaTipos(tDb)) {
            return std::nullopt;
        }
        Sentencia s(tDb, QStringLiteral("SELECT base, no_nulo FROM qx_tipos WHERE nombre = ?1 "
                                        "COLLATE NOCASE"));
        s.bind(1, nombre.trimmed());
        if (s.step()) {
            return TipoAlias{s.texto(0), s.entero(1) != 0};
        }
    } catch (const FalloSqlite&) {
    }
    return std::nullopt;
}

void crearTipoAlias(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 2;  // CREATE TYPE
    const QString nombre = leerNombreObjeto(t, i, n.hasta);
    if (i < n.hasta && t[i].es("AS")) {
        lanzarNoSoportado(QStringLiteral("CREATE TYPE ... AS TABLE"));
    }
    if (nombre.isEmpty() || i >= n.hasta || !t[i].es("FROM")) {
        lanzarSintaxis(t[qMin(i, n.hasta - 1)].texto);
    }
    ++i;
    const QString base = leerTipoEscrito(t, i, n.hasta);
    QString nulidad;
    if (i + 1 < n.hasta && t[i].es("NOT") && t[i + 1].es("NULL")) {
        nulidad = QStringLiteral("NOT NULL");
        i += 2;
    } else if (i < n.hasta && t[i].es("NULL")) {
        nulidad = QStringLiteral("NULL");
        ++i;
    }
    if (i < n.hasta && !t[i].simbolo(';')) {
        lanzarSintaxis(t[i].texto);
    }
    agregar(m, nombre, base, nulidad);
}

void borrarTipoAliasSql(Motor& m, const Lote& l, const Nodo& n, int i) {
    const auto& t = l.tokens;
    const bool siExiste = i + 1 < n.hasta && t[i].es("IF") && t[i + 1].es("EXISTS");
    if (siExiste) {
        i += 2;
    }
    const QString nombre = leerNombreObjeto(t, i, n.hasta);
    if (nombre.isEmpty() || (i < n.hasta && !t[i].simbolo(';'))) {
        lanzarSintaxis(t[qMin(i, n.hasta - 1)].texto);
    }
    quitar(m, nombre, siExiste);
}

bool correrProcedimientoTipo(Motor& m, const QString& proc,
                             const std::vector<ArgumentoExec>& args) {
    if (proc.compare(QLatin1String("sp_addtype"), Qt::CaseInsensitive) == 0) {
        agregar(m, argumento(args, "typename", 0).trimmed(), argumento(args, "phystype", 1),
                argumento(args, "nulltype", 2));
        return true;
    }
    if (proc.compare(QLatin1String("sp_droptype"), Qt::CaseInsensitive) == 0) {
        quitar(m, argumento(args, "typename", 0).trimmed(), false);
        return true;
    }
    return false;
}

}  // namespace ado::embedded
