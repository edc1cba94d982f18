#include "ado/tds/TdsSesion.h"

#include "ado/Constantes.h"
#include "ado/ErroresConocidos.h"
#include "ado/embedded/Embebido.h"
#include "ado/tds/TdsBytes.h"
#include "ado/tds/TdsLogin.h"
#include "ado/tds/TdsRespuesta.h"

#include <QDir>
#include <atomic>
#include <poll.h>
#include <thread>

namespace ado::tds {

namespace {

constexpr std::uint32_t kTds72 = 0x72090002;
constexpr int kPaqueteMinimo = 512;
constexpr int kPaqueteMaximo = 32767;
constexpr int kPaquetePorDefecto = 4096;

constexpr std::uint16_t kCabeceraTransaccion = 2;

// Transaction manager requests.
enum PeticionTransaccion : std::uint16_t {
    kIniciar = 5,
    kConfirmar = 7,
    kDeshacer = 8,
};

QByteArray descriptorBytes(std::uint64_t d) {
    EscritorTds e;
    e.u64(d);
    return e.tomar();
}

bool nombraDeshacer(const QString& sql) {
    return sql.contains(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
}

}  // namespace

SesionTds::SesionTds(int fd, const ConfiguracionTds& config, std::shared_ptr<const ContextoTls> tls,
                     std::uint16_t spid, QString cliente)
    : canal_(fd), config_(config), tls_(std::move(tls)), spid_(spid), cliente_(std::move(cliente)) {
    canal_.fijarSpid(spid);
}

SesionTds::~SesionTds() = default;

void SesionTds::registrar(const QString& texto) const {
    if (config_.registro) {
        config_.registro(QStringLiteral("[%1] %2").arg(spid_).arg(texto));
    }
}

void SesionTds::atender() {
    try {
        if (!saludar() || !autenticar()) {
            return;
        }
        while (auto m = canal_.leer()) {
            if (!cn_->vivo()) {
                // The local server dropped the engine's connection: the client's goes too.
                registrar(QStringLiteral("el servidor local corto la conexion de '%1'").arg(usuario_));
                return;
            }
            if (m->ignorar) {
                // A request the client withdrew while sending it: answered, not run.
                EscritorTds e;
                escribirDone(e, kTokenDone, kDoneFinal, 0);
                canal_.enviar(kRespuesta, e.datos());
                continue;
            }
            switch (m->tipo) {
                case kLoteSql:
                    lote(*m);
                    break;
                case kRpc:
                    rpc(*m);
                    break;
                case kGestorTransacciones:
                    transaccion(*m);
                    break;
                case kAtencion: {
                    // The cancel arrived after the answer: acknowledge it alone.
                    EscritorTds e;
                    escribirDone(e, kTokenDone, kDoneAtencion, 0);
                    canal_.enviar(kRespuesta, e.datos());
                    break;
                }
                default:
                    registrar(QStringLiteral("peticion de tipo %1 no admitida; se corta la conexion")
                                  .arg(m->tipo));
                    return;
            }
        }
    } catch (const ProtocoloRoto& p) {
        registrar(QStringLiteral("mensaje TDS mal formado (%1); se corta la conexion")
                      .arg(QString::fromUtf8(p.what())));
    }
    if (cn_ && cn_->transCount() > 0) {
        // A client that leaves inside a transaction leaves nothing half-done.
        try {
            while (cn_->transCount() > 0) {
                cn_->rollbackTrans();
            }
        } catch (...) {
        }
    }
    if (!usuario_.isEmpty()) {
        registrar(QStringLiteral("fin de la sesion de '%1'").arg(usuario_));
    }
}

bool SesionTds::saludar() {
    auto m = canal_.leer();
    if (!m || m->tipo != kPrelogin) {
        return false;
    }
    const Prelogin p = leerPrelogin(m->datos);
    const AcuerdoCifrado acuerdo = acordarCifrado(p, tls_ != nullptr, config_.exigirCifrado);
    canal_.enviar(kRespuesta, respuestaPrelogin(acuerdo.respuesta, spid_));
    switch (acuerdo.modo) {
        case ModoCifrado::Ninguno:
            return true;
        case ModoCifrado::SinCertificado:
            registrar(QStringLiteral("%1 exige cifrado y este servidor no tiene certificado "
                                     "configurado: conexion rechazada (configure el cliente sin "
                                     "cifrado, p. ej. Encrypt=no, para el acceso local, o "
                                     "Certificado y ClavePrivada en [%2])")
                          .arg(cliente_, QString::fromLatin1(kSeccionServidor)));
            return false;
        case ModoCifrado::ExigidoPorServidor:
            registrar(QStringLiteral("%1 no admite cifrado y este servidor lo exige: conexion "
                                     "rechazada (configure el cliente con Encrypt=yes)")
                          .arg(cliente_));
            return false;
        case ModoCifrado::SoloLogin:
        case ModoCifrado::Completo:
            break;
    }
    QString motivo;
    if (!canal_.iniciarTls(*tls_, motivo)) {
        registrar(QStringLiteral("%1: %2; conexion rechazada").arg(cliente_, motivo));
        return false;
    }
    soloLoginCifrado_ = acuerdo.modo == ModoCifrado::SoloLogin;
    registrar(QStringLiteral("%1: %2 cifrado con TLS (%3)")
                  .arg(cliente_,
                       soloLoginCifrado_ ? QStringLiteral("solo el inicio de sesion")
                                         : QStringLiteral("todo"),
                       canal_.descripcionTls()));
    return true;
}

void SesionTds::rechazar(const QString& texto, long numero, int clase) {
    EscritorTds e;
    AvisoTds a;
    a.numero = numero;
    a.clase = clase;
    a.texto = texto;
    a.servidor = servidor_;
    escribirAviso(e, a);
    escribirDone(e, kTokenDone, kDoneError, 0);
    canal_.enviar(kRespuesta, e.datos());
}

bool SesionTds::autenticar() {
    auto m = canal_.leer();
    if (!m) {
        // Told there is no encryption, a client that requires it leaves here.
        registrar(QStringLiteral("%1 se fue al saber que no hay cifrado: si exige cifrado, este "
                                 "servidor no tiene certificado configurado (configure el cliente "
                                 "sin cifrado, p. ej. Encrypt=no, para el acceso local)")
                      .arg(cliente_));
        return false;
    }
    if (soloLoginCifrado_) {
        canal_.terminarTls();  // the client goes on in clear after its login record
    }
    if (m->tipo != kLogin7) {
        return false;
    }
    const Login7 l = leerLogin7(m->datos);
    const QString fallido = QStringLiteral("Login failed for user '%1'.").arg(l.usuario);
    if (l.versionTds < kTds72) {
        registrar(QStringLiteral("%1 habla TDS %2; se necesita 7.2 o posterior")
                      .arg(cliente_)
                      .arg(l.versionTds, 8, 16, QLatin1Char('0')));
        rechazar(QStringLiteral("This server needs TDS 7.2 or later (SQL Server 2005 clients)."),
                 errores::kLoginFallido, severidadDe(errores::kLoginFallido));
        return false;
    }
    if (l.integrada) {
        registrar(QStringLiteral("%1 pide autenticacion de Windows, que no hay").arg(cliente_));
        rechazar(QStringLiteral("Login failed. The login is from an untrusted domain and cannot be "
                                "used with Integrated authentication."),
                 18452, 14);
        return false;
    }
    servidor_ = elegirServidor(config_, l.servidor);
    if (servidor_.isEmpty()) {
        registrar(QStringLiteral("inicio de sesion de '%1' rechazado: ningun servidor local responde "
                                 "al nombre '%2' (use --servidor)")
                      .arg(l.usuario, l.servidor));
        rechazar(fallido, errores::kLoginFallido, severidadDe(errores::kLoginFallido));
        return false;
    }
    try {
        cn_ = embedded::abrir(servidor_, l.base, l.usuario, l.clave);
    } catch (const FalloProveedor& f) {
        const Error e = f.records.empty() ? Error{} : f.records.front();
        registrar(QStringLiteral("inicio de sesion de '%1' rechazado: %2")
                      .arg(l.usuario, e.Description));
        rechazar(e.NativeError ? e.Description : fallido, e.NativeError ? e.NativeError : errores::kLoginFallido,
                 severidad(e, false));
        return false;
    }
    usuario_ = l.usuario;
    registrar(QStringLiteral("sesion de '%1' en %2, base '%3', desde %4 (%5)")
                  .arg(l.usuario, servidor_, cn_->defaultDatabase(), cliente_, l.aplicacion));
    return responderLogin(l, servidor_);
}

bool SesionTds::responderLogin(const Login7& l, const QString& servidor) {
    int paquete = static_cast<int>(l.tamanoPaquete);
    if (paquete == 0) {
        paquete = kPaquetePorDefecto;
    }
    paquete = qBound(kPaqueteMinimo, paquete, kPaqueteMaximo);
    const QString base = cn_->defaultDatabase();
    EscritorTds e;
    escribirCambioTexto(e, kCambioBase, base, QStringLiteral("master"));
    escribirAviso(e, AvisoTds{5701, 2, 0,
                              QStringLiteral("Changed database context to '%1'.").arg(base),
                              servidor, QString(), 1});
    escribirCambioBytes(e, kCambioColacion, colacionServidor(), QByteArray());
    // The engine speaks only us_english (its dates and messages are that language's).
    escribirCambioTexto(e, kCambioIdioma, QStringLiteral("us_english"), QString());
    escribirAviso(e, AvisoTds{5703, 1, 0, QStringLiteral("Changed language setting to us_english."),
                              servidor, QString(), 1});
    escribirLoginAck(e);
    escribirCambioTexto(e, kCambioPaquete, QString::number(paquete), QString::number(paquete));
    escribirDone(e, kTokenDone, kDoneFinal, 0);
    const bool ok = canal_.enviar(kRespuesta, e.datos());
    canal_.fijarTamanoPaquete(paquete);
    return ok;
}

void SesionTds::saltarCabeceras(LectorTds& l) {
    const int inicio = l.pos();
    const std::uint32_t total = l.u32();
    if (total < 4 || total > static_cast<std::uint32_t>(l.quedan() + 4)) {
        throw ProtocoloRoto("ALL_HEADERS con largo imposible");
    }
    while (l.pos() < inicio + static_cast<int>(total)) {
        const int cabecera = l.pos();
        const std::uint32_t largo = l.u32();
        const std::uint16_t tipo = l.u16();
        if (largo < 6) {
            throw ProtocoloRoto("cabecera de peticion con largo imposible");
        }
        if (tipo == kCabeceraTransaccion) {
            l.u64();  // the descriptor the client believes current; the session keeps its own
        }
        l.irA(cabecera + static_cast<int>(largo));
    }
    l.irA(inicio + static_cast<int>(total));
}

TipoDeColumna SesionTds::decimal(const QString& tabla, const QString& columna) {
    const QString clave = tabla.toLower() + QLatin1Char('.') + columna.toLower();
    auto it = decimales_.constFind(clave);
    if (it != decimales_.constEnd()) {
        return *it;
    }
    TipoDeColumna r;
    try {
        const Filas f = cn_->schema(adSchemaColumns, {QVariant(), QVariant(), tabla, columna});
        const auto indice = [&f](const char* nombre) {
            for (std::size_t i = 0; i < f.columns.size(); ++i) {
                if (f.columns[i].name.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0) {
                    return static_cast<int>(i);
                }
            }
            return -1;
        };
        const int p = indice("NUMERIC_PRECISION");
        const int s = indice("NUMERIC_SCALE");
        const int d = indice("DATETIME_PRECISION");
        if (!f.rows.empty()) {
            const auto& fila = f.rows.front();
            if (p >= 0 && s >= 0) {
                r.precision = fila[static_cast<std::size_t>(p)].toInt();
                r.escala = fila[static_cast<std::size_t>(s)].toInt();
            }
            if (d >= 0 && !fila[static_cast<std::size_t>(d)].isNull()) {
                r.fraccion = fila[static_cast<std::size_t>(d)].toInt();
            }
        }
    } catch (...) {
        // Unknown: the values decide the scale.
    }
    decimales_.insert(clave, r);
    return r;
}

void SesionTds::correr(const QString& sql, RespuestaTds& r, const embedded::ValoresLote& valores) {
    if (sql.trimmed().isEmpty()) {
        return;
    }
    if (canal_.atencionEnEspera()) {
        return;  // cancelled before it began: the answer is the cancel's acknowledgement
    }
    const QString base = cn_->defaultDatabase();
    // While the engine works, anything from the client is a cancel (a client
    // sends nothing else while it waits) or its leaving: either stops the work.
    std::atomic<bool> fin{false};
    std::thread vigia([this, &fin] {
        while (!fin) {
            pollfd p{canal_.fd(), POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                embedded::interrumpir(*cn_);
                return;
            }
        }
    });
    struct Fin {
        std::atomic<bool>& fin;
        std::thread& vigia;
        ~Fin() {
            fin = true;
            vigia.join();
        }
    } esperar{fin, vigia};
    try {
        r.resultado(valores.empty() ? cn_->ejecutar(sql, 0)
                                    : embedded::ejecutarConValores(*cn_, sql, valores, 0));
    } catch (const FalloProveedor& f) {
        r.fallo(f);
    } catch (const std::exception& x) {
        r.fallo(FalloProveedor{{Error{kErrorsInCommand, QString::fromUtf8(x.what()), 50000,
                                      QStringLiteral("42000"), QString()}}});
    }
    if (cn_->defaultDatabase() != base) {
        decimales_.clear();
    }
}

void SesionTds::cambiosDeTransaccion(EscritorTds& e, int antes, bool deshecha) {
    const int ahora = cn_->transCount();
    if (antes == 0 && ahora > 0) {
        descriptor_ = siguienteDescriptor_++;
        escribirCambioBytes(e, kCambioInicioTransaccion, descriptorBytes(descriptor_), QByteArray());
    } else if (antes > 0 && ahora == 0) {
        escribirCambioBytes(e, deshecha ? kCambioDeshacerTransaccion : kCambioFinTransaccion,
                            QByteArray(), descriptorBytes(descriptor_));
        descriptor_ = 0;
    }
}

void SesionTds::enviar(EscritorTds& e) {
    if (canal_.atencionPendiente()) {
        // The cancelled request gets an empty answer of its own, then the
        // acknowledgement comes as a message apart: clients wait for it so.
        EscritorTds vacia;
        escribirDone(vacia, kTokenDone, kDoneFinal, 0);
        canal_.enviar(kRespuesta, vacia.datos());
        EscritorTds a;
        escribirDone(a, kTokenDone, kDoneAtencion, 0);
        canal_.enviar(kRespuesta, a.datos());
        return;
    }
    canal_.enviar(kRespuesta, e.datos());
}

void SesionTds::lote(const MensajeTds& m) {
    LectorTds l(m.datos);
    saltarCabeceras(l);
    const QString sql = l.utf16(l.quedan() / 2);
    const QString base = cn_->defaultDatabase();
    const int antes = cn_->transCount();
    EscritorTds e;
    RespuestaTds r(e, servidor_,
                   [this](const QString& t, const QString& c) { return decimal(t, c); }, false);
    correr(sql, r);
    if (cn_->defaultDatabase() != base) {
        escribirCambioTexto(e, kCambioBase, cn_->defaultDatabase(), base);
    }
    cambiosDeTransaccion(e, antes, nombraDeshacer(sql));
    r.cerrar(true);
    enviar(e);
}

void SesionTds::transaccion(const MensajeTds& m) {
    LectorTds l(m.datos);
    saltarCabeceras(l);
    const std::uint16_t peticion = l.u16();
    EscritorTds e;
    RespuestaTds r(e, servidor_, nullptr, false);
    const int antes = cn_->transCount();
    try {
        if (peticion == kIniciar) {
            cn_->beginTrans();
            cambiosDeTransaccion(e, antes, false);
        } else if (peticion == kConfirmar || peticion == kDeshacer) {
            l.bVarchar();  // transaction name
            const bool otra = l.quedan() > 0 && (l.u8() & 0x01);
            if (peticion == kConfirmar) {
                cn_->commitTrans();
            } else {
                while (cn_->transCount() > 0) {
                    cn_->rollbackTrans();
                }
            }
            cambiosDeTransaccion(e, antes, peticion == kDeshacer);
            if (otra) {
                cn_->beginTrans();
                cambiosDeTransaccion(e, 0, false);
            }
        } else {
            r.aviso(AvisoTds{8501, 1, 16,
                             QStringLiteral("Distributed transactions are not supported by this "
                                            "server."),
                             servidor_, QString(), 1});
            r.fallo(FalloProveedor{});
        }
    } catch (const FalloProveedor& f) {
        r.fallo(f);
    }
    r.cerrar(true);
    enviar(e);
}

}  // namespace ado::tds
