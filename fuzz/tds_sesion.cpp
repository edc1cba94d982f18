// The TDS endpoint as a client meets it: any bytes arrive on a session's socket
// (PRELOGIN, LOGIN7, SQL batches, procedure calls, transaction requests,
// cancels, in packets of any size and order). The session answers, refuses or
// ends; it never crashes, trips a sanitizer or hangs, and the server stays up.
// The seeds log in as "admin" / "clave", so mutations reach past the login.
#include "ado/tds/TdsConfiguracion.h"
#include "ado/tds/TdsSesion.h"
#include "fuzz/ServidorFuzz.h"

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kEntradasPorEstado = 256;

// The client's side: sends the input, says it has no more, and reads every
// answer until the session closes its end.
void cliente(int fd, const uint8_t* datos, size_t largo) {
    size_t enviados = 0;
    while (enviados < largo) {
        const ssize_t n = ::send(fd, datos + enviados, largo - enviados, MSG_NOSIGNAL);
        if (n <= 0) {
            break;  // the session closed: it read what it wanted
        }
        enviados += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char basura[4096];
    while (::read(fd, basura, sizeof basura) > 0) {
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    static int entradas = 0;
    if (entradas++ % kEntradasPorEstado == 0) {
        std::signal(SIGPIPE, SIG_IGN);
        fuzz::servidorLimpio();
    }
    int par[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0) {
        return 0;
    }
    std::thread otro(cliente, par[0], datos, largo);
    {
        ado::tds::ConfiguracionTds config;
        config.servidor = fuzz::kServidor;
        if (qEnvironmentVariableIsSet("FUZZ_REGISTRO")) {  // to see what a seed reaches
            config.registro = [](const QString& t) { std::fprintf(stderr, "%s\n", qPrintable(t)); };
        }
        ado::tds::SesionTds sesion(par[1], config, nullptr, 51, QStringLiteral("fuzz"));
        sesion.atender();
    }
    otro.join();
    return 0;
}
