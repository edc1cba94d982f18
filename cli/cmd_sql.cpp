// quillon sql: one statement through the ADO stand-in, as an administrator runs
// it with a query tool.
#include "ado/Connection.h"
#include "ado/FormatoResultado.h"
#include "ado/Recordset.h"
#include "app/Inicio.h"
#include "cli/Comandos.h"
#include "db/DB_Dll.h"
#include "platform/RunError.h"

#include <cstdio>

namespace cli {

namespace {

// Opens the connection named by the family's launch text: the main connection
// of the database access class, opened as start-up opens it, without questions.
void abrirConexion(ado::Connection& cn, const QString& textoLanzamiento) {
    // Read by the same parser that opens it, so the two cannot disagree.
    if (app::LeerParametros(textoLanzamiento).Server.isEmpty()) {
        throw Fallo(QStringLiteral("el texto de conexion no nombra el servidor (@Server=...;)"), kSalidaRechazo);
    }
    if (!app::AbrirConexionDesdeTexto(textoLanzamiento)) {
        const bool hay = cn.errors().Count() > 0;
        throw platform::RunError(
            hay ? cn.errors().Item(0).Number : ado::kProviderFailure,
            hay ? cn.errors().Item(0).Description : QStringLiteral("No se pudo abrir la conexion"));
    }
}

void escribir(std::FILE* destino, const QString& texto) {
    const QByteArray utf8 = texto.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), destino);
}

// Reports a failure as the query tool does: the server's records in sqlcmd's
// form, or the error's description when the server gave none.
void informarFallo(const ado::Connection& cn, const platform::RunError& e) {
    const QString registros = ado::renderizarErrores(cn.errors());
    if (registros.isEmpty()) {
        imprimirError(QStringLiteral("quillon: error %1: %2").arg(e.number()).arg(e.description()));
    } else {
        escribir(stderr, registros);
    }
}

int ejecutarSql(const QString& lanzamiento, const QString& sentencia, bool tsv) {
    ado::Connection& cn = *db::principal().gCnn;
    try {
        abrirConexion(cn, lanzamiento);
        long afectadas = -1;
        std::unique_ptr<ado::Recordset> rs = cn.Execute(sentencia, &afectadas);
        // Informational messages (PRINT, warnings) go beside the result, not in it.
        escribir(stderr, ado::renderizarErrores(cn.errors()));
        escribir(stdout,
                 ado::renderizarResultado(
                     *rs, afectadas, tsv ? ado::FormatoSalida::Tsv : ado::FormatoSalida::Tabla));
        std::fflush(stdout);
        return 0;
    } catch (const platform::RunError& e) {
        informarFallo(cn, e);
        return 1;
    }
}

}  // namespace

void registrarSql(CLI::App& app) {
    struct Opciones {
        std::string conexion;
        std::string sentencia;
        bool tsv = false;
    };
    static Opciones op;
    CLI::App* sub =
        app.add_subcommand("sql", "Ejecuta una sentencia SQL y muestra su resultado (como sqlcmd)");
    agregarOpcionConexion(sub, op.conexion);
    sub->add_option("sentencia", op.sentencia, "La sentencia o el lote a ejecutar")->required();
    sub->add_flag("--tsv", op.tsv,
                  "Salida separada por tabuladores: una linea de cabecera y una por fila");
    sub->callback([] {
        estadoSalida() =
            ejecutarSql(textoConexion(op.conexion), QString::fromStdString(op.sentencia), op.tsv);
    });
}

}  // namespace cli
