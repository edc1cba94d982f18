// Scalar user functions (CREATE FUNCTION ... RETURNS type): a SQLite function
// of the same name, registered the first time a statement of this connection
// names it, runs the body as a scope of its own for each call and gives its
// RETURN value in the declared type. An error in the body fails the calling
// statement with that error.
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/FuncionesSql.h"

namespace ado::embedded {

namespace {

struct DatosFuncion {
    ConexionEmbebida* conexion;
    QString nombre;
};

void liberarDatos(void* p) {
    delete static_cast<DatosFuncion*>(p);
}

}  // namespace

void llamarFuncionUsuario(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* d = static_cast<DatosFuncion*>(sqlite3_user_data(ctx));
    d->conexion->funcionUsuario(ctx, d->nombre, argc, argv);
}

bool ConexionEmbebida::registrarFuncionUsuario(const FalloSqlite& f) {
    static const QString prefijo = QStringLiteral("no such function: ");
    if (!f.mensaje.startsWith(prefijo)) {
        return false;
    }
    const QString nombre = f.mensaje.mid(prefijo.size()).trimmed();
    if (!textoModulo(db_.get(), nombre, "FN")) {
        return false;
    }
    // SQLite frees the data when the function is replaced or the handle closes
    // (and when registering fails).
    funcionesUsuario_.insert(nombre.toCaseFolded());
    auto* datos = new DatosFuncion{this, nombre};
    return sqlite3_create_function_v2(db_.get(), nombre.toUtf8().constData(), -1, SQLITE_UTF8,
                                      datos, llamarFuncionUsuario, nullptr, nullptr,
                                      liberarDatos) == SQLITE_OK;
}

void ConexionEmbebida::exigirEsquemaEnFunciones(const QStringList& nombres) {
    for (const QString& nombre : nombres) {
        if (!textoModulo(db_.get(), nombre, "FN")) {
            continue;
        }
        // A built-in function of the same name is the one a bare name calls.
        const bool incorporada =
            !funcionesUsuario_.contains(nombre.toCaseFolded()) &&
            valorSql(db_.get(),
                     QStringLiteral("SELECT 1 FROM pragma_function_list WHERE name = ?1 COLLATE "
                                    "NOCASE"),
                     nombre)
                .isValid();
        if (!incorporada) {
            lanzarNativo(195, QStringLiteral("'%1' is not a recognized built-in function name.")
                                  .arg(nombre));
        }
    }
}

Sentencia ConexionEmbebida::preparar(const QString& sql) {
    QString registrada;
    for (;;) {
        try {
            return guardia_.preparar(db_.get(), sql);
        } catch (const FalloSqlite& f) {
            // Each user function it names is registered once, then it is prepared again.
            if (f.mensaje == registrada || !registrarFuncionUsuario(f)) {
                throw;
            }
            registrada = f.mensaje;
        }
    }
}

void ConexionEmbebida::funcionUsuario(sqlite3_context* ctx, const QString& nombre, int argc,
                                      sqlite3_value** argv) {
    // No exception may cross SQLite's frames: every failure becomes the
    // function's error, which the calling statement reports as its own.
    try {
        const auto texto = textoModulo(db_.get(), nombre, "FN");
        if (!texto) {
            const QString m = QStringLiteral("no such function: ") + nombre;
            sqlite3_result_error16(ctx, m.utf16(), static_cast<int>(m.size() * 2));
            return;
        }
        std::shared_ptr<Modulo> m = moduloDe(nombre, *texto);
        if (m->enUso > 0) {
            m = leerModulo(*texto);  // a recursive call: its own statements
        }
        const auto total = static_cast<int>(m->parametros.size());
        if (argc < total) {
            lanzarNativo(313, QStringLiteral("An insufficient number of arguments were supplied "
                                             "for the procedure or function %1.")
                                  .arg(m->nombre));
        }
        if (argc > total) {
            lanzarNativo(8144, QStringLiteral("Procedure or function %1 has too many arguments "
                                              "specified.")
                                   .arg(m->nombre));
        }
        std::unordered_map<QString, QVariant> locales;
        for (int k = 0; k < argc; ++k) {
            const ParametroModulo& p = m->parametros[static_cast<std::size_t>(k)];
            locales[p.nombre.toCaseFolded()] = convertirParametro(p.tipo, sql::valorDe(argv[k]));
        }
        // The body's statements leave the calling statement's @@ROWCOUNT alone.
        struct EnUso {
            Modulo& m;
            int& funciones;
            long& filas;
            long antes;
            ~EnUso() {
                --m.enUso;
                --funciones;
                filas = antes;
            }
        } enUso{*m, funciones_, sesion_.rowcount, sesion_.rowcount};
        ++m->enUso;
        ++funciones_;
        const Guardia::Cadena cadena(guardia_, true);
        const QVariant r = correrAmbito(*m->lote, std::move(locales), m->nombre, {});
        sql::resultadoValor(ctx, convertirParametro(m->tipoRetorno, r));
    } catch (const FalloProveedor& f) {
        const Error e = f.records.empty() ? Error{} : f.records.front();
        sql::errorValor(ctx, valores::FalloValor{e.NativeError, e.Description});
    } catch (const FalloSqlite& f) {
        sqlite3_result_error16(ctx, f.mensaje.utf16(), static_cast<int>(f.mensaje.size() * 2));
    } catch (...) {
        sqlite3_result_error(ctx, "the user function failed", -1);
    }
}

}  // namespace ado::embedded
