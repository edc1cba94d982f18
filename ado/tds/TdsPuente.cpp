#include "ado/tds/TdsPuente.h"

#include "ado/embedded/Servidor.h"
#include "ado/odbc/CadenaOdbc.h"
#include "ado/odbc/Odbc.h"
#include "ado/tds/TdsServidor.h"

#include <map>
#include <mutex>

namespace ado::tds {

namespace {

// One endpoint per local server (by its folder), so each knows which it serves.
int puertoDe(const QString& servidor) {
    static std::mutex m;
    static std::map<QString, std::unique_ptr<ServidorTds>> endpoints;
    std::lock_guard<std::mutex> lock(m);
    const QString carpeta = embedded::carpetaServidor(servidor);
    auto it = endpoints.find(carpeta);
    if (it == endpoints.end()) {
        ConfiguracionTds c;
        c.puerto = 0;
        c.servidor = servidor.trimmed();
        auto e = std::make_unique<ServidorTds>(c);
        e->iniciar();
        it = endpoints.emplace(carpeta, std::move(e)).first;
    }
    return it->second->puerto();
}

}  // namespace

bool porTds() {
    return qEnvironmentVariable("QUILLON_POR_TDS") == QLatin1String("1");
}

std::unique_ptr<ConexionProveedor> conectarPorTds(const QString& servidor, const QString& base,
                                                  const QString& usuario, const QString& clave) {
    QString cadena = QStringLiteral("Driver={FreeTDS};Server=127.0.0.1;Port=%1;")
                         .arg(puertoDe(servidor));
    const std::pair<const char*, QString> partes[] = {
        {"Database", base}, {"UID", usuario}, {"PWD", clave}};
    for (const auto& [clave_, valor] : partes) {
        cadena += QString::fromLatin1(clave_) + QLatin1Char('=') + odbc::valorOdbc(valor) +
                  QLatin1Char(';');
    }
    cadena += QStringLiteral("ClientCharset=UTF-8;APP=Quillon;");
    return odbc::abrirCadenaOdbc(cadena);
}

}  // namespace ado::tds
