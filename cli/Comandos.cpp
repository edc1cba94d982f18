#include "cli/Comandos.h"

#include "ado/Constantes.h"
#include "app/Inicio.h"
#include "db/DB_Dll.h"
#include "platform/TextoPlano.h"

#include <QTextStream>
#include <cstdio>

namespace cli {

int& estadoSalida() {
    static int estado = 0;
    return estado;
}

void agregarOpcionConexion(CLI::App* sub, std::string& destino) {
    sub->add_option(
        "--conexion", destino,
        "Texto de conexion de la familia: \"@Server=...;@DbName=...;@Usuario=...;@Password=...;\" "
        "(por defecto, la variable QUILLON_CONEXION)");
}

QString textoConexion(const std::string& opcion) {
    if (!opcion.empty()) {
        return QString::fromStdString(opcion);
    }
    const QByteArray env = qgetenv("QUILLON_CONEXION");
    if (!env.isEmpty()) {
        return QString::fromUtf8(env);
    }
    throw Fallo(QStringLiteral("falta la conexion: use --conexion o la variable QUILLON_CONEXION"),
                kSalidaRechazo);
}

void imprimir(const QString& linea) {
    const QByteArray utf8 = linea.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
}

void imprimirError(const QString& linea) {
    const QByteArray utf8 = linea.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stderr);
    std::fputc('\n', stderr);
}

QString q(const std::string& texto) {
    return QString::fromStdString(texto);
}

namespace {

// One printable line: what a dialog showed may quote a file's content (a
// statement, a server message about it), which must not reach the terminal raw.
QString unaLinea(QString texto) {
    return platform::textoImprimible(texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                                         .replace(QLatin1Char('\r'), QLatin1Char(' '))
                                         .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                         .simplified());
}

// Why the main connection did not open: the server's first record, else the
// last notice shown.
[[noreturn]] void falloConexion(const ui::OperadorGuionado& operador) {
    const db::DB_Dll& base = db::principal();
    QString motivo;
    if (base.gCnn->errors().Count() > 0) {
        const ado::Error& e = base.gCnn->errors().Item(0);
        motivo = QStringLiteral("error %1: %2")
                     .arg(e.NativeError != 0 ? e.NativeError : e.Number)
                     .arg(unaLinea(e.Description));
    } else if (!operador.mostrados().empty()) {
        motivo = unaLinea(operador.mostrados().back().prompt);
    } else {
        motivo = QStringLiteral("no se obtuvo conexion");
    }
    throw Fallo(QStringLiteral("no se pudo conectar a %1 (base %2, usuario %3): %4")
                    .arg(base.gServidor, base.gDBName, base.gUsuario, motivo));
}

}  // namespace

OperadorSinVentana::OperadorSinVentana() {
    guion.aceptarAvisos(true);
    guion.respuestaPorDefecto(ui::kNo);
}

void OperadorSinVentana::imprimirMostrados() const {
    for (const auto& m : guion.mostrados()) {
        const QString texto = unaLinea(m.prompt);
        imprimirError(
            m.title.trimmed().isEmpty() ? texto : m.title.trimmed() + QStringLiteral(": ") + texto);
    }
}

void abrirPrincipal(const QString& lanzamiento, Apertura modo) {
    OperadorSinVentana operador;
    const bool abierta = modo == Apertura::Inicio
                             ? app::InicioSistema(false, lanzamiento, QString(), ado::adUseClient)
                             : app::AbrirConexionDesdeTexto(lanzamiento);
    if (!abierta) {
        falloConexion(operador.guion);
    }
}

}  // namespace cli
