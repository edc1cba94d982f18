// quillon sql: a batch, or a script of batches, through the ADO stand-in, shown
// as an administrator's query tool shows it: every result set, row count,
// message and error in the order the server produced them.
#include "ado/Connection.h"
#include "ado/FormatoResultado.h"
#include "ado/Proveedor.h"
#include "app/Inicio.h"
#include "cli/Comandos.h"
#include "db/DB_Dll.h"
#include "platform/ArchivoTexto.h"
#include "platform/RunError.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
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

// A script's text: by its byte-order mark; UTF-16 without one by its zero
// bytes; else UTF-8 when it is valid UTF-8, and Windows-1252 (the family's
// files) when it is not.
QString decodificar(const QByteArray& bytes) {
    if (QStringConverter::encodingForData(bytes)) {
        return platform::decodificarTexto(bytes);
    }
    if (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0')) {
        QStringDecoder utf16(bytes[0] == '\0' ? QStringConverter::Utf16BE
                                              : QStringConverter::Utf16LE);
        return utf16.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString texto = utf8.decode(bytes);
    return utf8.hasError() ? platform::decodificarTexto(bytes) : texto;
}

QByteArray leerEntrada(const QString& archivo) {
    QFile f;
    const bool abierto = archivo.isEmpty() ? f.open(stdin, QIODevice::ReadOnly)
                                           : (f.setFileName(archivo), f.open(QIODevice::ReadOnly));
    if (!abierto) {
        throw Fallo(QStringLiteral("no se pudo leer %1: %2")
                        .arg(archivo.isEmpty() ? QStringLiteral("la entrada estandar") : archivo,
                             f.errorString()),
                    2);
    }
    return f.readAll();
}

bool hayError(const std::vector<ado::ParteLote>& partes) {
    return std::any_of(partes.begin(), partes.end(), [](const ado::ParteLote& p) {
        return p.tipo == ado::ParteLote::Tipo::Mensaje && ado::esError(p.mensaje);
    });
}

// Runs the batches one after another and shows each as it ends; stops after
// the first batch with an error (as sqlcmd -b). Returns the exit status.
int correrLotes(ado::Connection& cn, const QStringList& lotes, ado::FormatoSalida formato) {
    if (lotes.isEmpty()) {
        escribir(stderr, QStringLiteral("No hay sentencias que ejecutar.\n"));
        return 0;
    }
    bool algo = false;
    for (const QString& lote : lotes) {
        const std::vector<ado::ParteLote> partes = cn.ejecutarLote(lote);
        QString aparte;
        escribir(stdout, ado::renderizarPartes(partes, formato, &aparte));
        std::fflush(stdout);
        escribir(stderr, aparte);
        algo = algo || !partes.empty();
        if (hayError(partes)) {
            return 1;
        }
    }
    if (!algo) {
        // A batch that ran without a result or a message is still an answer.
        escribir(stderr, QStringLiteral("Comandos completados correctamente.\n"));
    }
    return 0;
}

struct Opciones {
    std::string conexion;
    std::string sentencia;
    std::string archivo;
    bool tsv = false;
};

int ejecutarSql(const Opciones& op) {
    QStringList lotes;
    if (!op.sentencia.empty() && !op.archivo.empty()) {
        throw Fallo(QStringLiteral("de una sentencia o de --archivo, no de ambos"), 2);
    }
    if (!op.sentencia.empty()) {
        lotes << QString::fromStdString(op.sentencia);
    } else {
        lotes = ado::partirEnLotes(decodificar(leerEntrada(q(op.archivo))));
    }
    const QString lanzamiento = textoConexion(op.conexion);
    ado::Connection& cn = *db::principal().gCnn;
    try {
        abrirConexion(cn, lanzamiento);
        return correrLotes(cn, lotes,
                           op.tsv ? ado::FormatoSalida::Tsv : ado::FormatoSalida::Tabla);
    } catch (const platform::RunError& e) {
        // The connection did not open (or was closed under the batch): the
        // server's records in sqlcmd's form, or the error itself.
        const QString registros = ado::renderizarErrores(cn.errors());
        if (registros.isEmpty()) {
            imprimirError(
                QStringLiteral("quillon: error %1: %2").arg(e.number()).arg(e.description()));
        } else {
            escribir(stderr, registros);
        }
        return 1;
    }
}

}  // namespace

void registrarSql(CLI::App& app) {
    static Opciones op;
    CLI::App* sub = app.add_subcommand(
        "sql",
        "Ejecuta un lote SQL y muestra todo lo que responde el servidor, en orden (como sqlcmd): "
        "conjuntos de filas, filas afectadas, mensajes y errores");
    agregarOpcionConexion(sub, op.conexion);
    sub->add_option("sentencia", op.sentencia,
                    "El lote a ejecutar (sin el, se lee de --archivo o de la entrada estandar)");
    sub->add_option("--archivo", op.archivo,
                    "Un script: sus lotes, separados por lineas GO, se ejecutan uno tras otro");
    sub->add_flag("--tsv", op.tsv,
                  "Salida separada por tabuladores: por conjunto de filas, una linea de cabecera y "
                  "una por fila, con una linea vacia entre conjuntos; los mensajes van a la salida "
                  "de errores");
    sub->callback([] { estadoSalida() = ejecutarSql(op); });
}

}  // namespace cli
