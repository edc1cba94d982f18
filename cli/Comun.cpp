#include "cli/Comandos.h"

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
                2);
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

}  // namespace cli
