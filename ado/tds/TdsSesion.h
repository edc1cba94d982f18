#pragma once

// One client of the endpoint, on its own thread: the PRELOGIN and LOGIN7
// exchange against the local server's logins, then requests (SQL batches,
// procedure calls, transaction requests, cancels) until the client leaves.
#include "ado/Proveedor.h"
#include "ado/embedded/Embebido.h"
#include "ado/tds/TdsCanal.h"
#include "ado/tds/TdsConfiguracion.h"
#include "ado/tds/TdsRespuesta.h"

#include <QHash>
#include <QString>
#include <memory>

namespace ado::tds {

class ContextoTls;
class EscritorTds;
class LectorTds;
class RespuestaTds;
struct Login7;

class SesionTds {
  public:
    // `tls` is the server's certificate, null when it has none.
    SesionTds(int fd, const ConfiguracionTds& config, std::shared_ptr<const ContextoTls> tls,
              std::uint16_t spid, QString cliente);
    ~SesionTds();

    // Serves the client until it leaves or the link is cut.
    void atender();
    // From another thread: cuts the link (the endpoint is stopping).
    void cortar() { canal_.cerrar(); }

  private:
    bool saludar();
    bool autenticar();
    bool responderLogin(const Login7& l, const QString& servidor);
    void rechazar(const QString& texto, long numero, int clase);
    void lote(const MensajeTds& m);
    void rpc(const MensajeTds& m);
    void transaccion(const MensajeTds& m);
    // Runs one batch on the local server, with `valores` bound by name, and
    // writes its outcome.
    void correr(const QString& sql, RespuestaTds& r, const embedded::ValoresLote& valores = {});
    // Sends an answer, or only the acknowledgement of a cancel that came meanwhile.
    void enviar(EscritorTds& e);
    void saltarCabeceras(LectorTds& l);
    // ENVCHANGE for a transaction begun or ended by the request just run.
    void cambiosDeTransaccion(EscritorTds& e, int antes, bool deshecha);
    TipoDeColumna decimal(const QString& tabla, const QString& columna);
    void registrar(const QString& texto) const;

    CanalTds canal_;
    const ConfiguracionTds& config_;
    std::shared_ptr<const ContextoTls> tls_;
    bool soloLoginCifrado_ = false;
    std::uint16_t spid_;
    QString cliente_;
    QString servidor_;
    QString usuario_;
    std::unique_ptr<ConexionProveedor> cn_;
    std::uint64_t descriptor_ = 0;  // the open transaction's descriptor, 0 when none
    std::uint64_t siguienteDescriptor_ = 1;
    QHash<QString, TipoDeColumna> decimales_;
    // Prepared statements (sp_prepare): handle -> parameter list and text.
    QHash<int, std::pair<QString, QString>> preparadas_;
    int siguienteHandle_ = 1;
};

}  // namespace ado::tds
