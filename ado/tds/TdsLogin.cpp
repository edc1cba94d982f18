#include "ado/tds/TdsLogin.h"

#include "ado/tds/TdsBytes.h"

namespace ado::tds {

namespace {

enum OpcionPrelogin : std::uint8_t {
    kVersion = 0x00,
    kEncryption = 0x01,
    kInstOpt = 0x02,
    kThreadId = 0x03,
    kMars = 0x04,
    kTerminador = 0xFF,
};

// The version the server reports: SQL Server 2019 (15.0), which drivers take
// as a TDS 7.4 server.
constexpr std::uint8_t kVersionMayor = 15;
constexpr std::uint8_t kVersionMenor = 0;
constexpr std::uint16_t kCompilacion = 2000;

QString campo(const QByteArray& d, LectorTds& l) {
    const std::uint16_t desplazamiento = l.u16();
    const std::uint16_t caracteres = l.u16();
    LectorTds t(d, desplazamiento);
    return t.utf16(caracteres);
}

std::uint8_t revelar(std::uint8_t b) {
    b ^= 0xA5;
    return static_cast<std::uint8_t>((b << 4) | (b >> 4));
}

}  // namespace

Prelogin leerPrelogin(const QByteArray& datos) {
    Prelogin p;
    LectorTds l(datos);
    for (int vueltas = 0; vueltas < 64; ++vueltas) {
        const std::uint8_t opcion = l.u8();
        if (opcion == kTerminador) {
            return p;
        }
        const std::uint16_t desplazamiento = l.u16be();
        const std::uint16_t largo = l.u16be();
        if (opcion == kEncryption && largo >= 1) {
            LectorTds v(datos, desplazamiento);
            p.cifrado = v.u8();
            p.tieneCifrado = true;
        }
    }
    throw ProtocoloRoto("PRELOGIN sin terminador");
}

AcuerdoCifrado acordarCifrado(const Prelogin& p, bool hayCertificado, bool exigido) {
    const bool ofrece = p.tieneCifrado && p.cifrado == kCifradoApagado;
    if (!hayCertificado) {
        return {kCifradoNoSoportado,
                exigeCifrado(p) ? ModoCifrado::SinCertificado : ModoCifrado::Ninguno};
    }
    if (exigeCifrado(p) || (ofrece && exigido)) {
        return {kCifradoEncendido, ModoCifrado::Completo};
    }
    if (ofrece) {
        return {kCifradoApagado, ModoCifrado::SoloLogin};
    }
    return exigido ? AcuerdoCifrado{kCifradoRequerido, ModoCifrado::ExigidoPorServidor}
                   : AcuerdoCifrado{kCifradoNoSoportado, ModoCifrado::Ninguno};
}

QByteArray respuestaPrelogin(std::uint8_t cifrado, std::uint32_t hilo) {
    struct Opcion {
        std::uint8_t token;
        QByteArray valor;
    };
    QByteArray version;
    version.append(static_cast<char>(kVersionMayor));
    version.append(static_cast<char>(kVersionMenor));
    version.append(static_cast<char>(kCompilacion >> 8));
    version.append(static_cast<char>(kCompilacion & 0xFF));
    version.append(2, '\0');  // sub-build
    QByteArray idHilo;
    for (int i = 0; i < 4; ++i) {
        idHilo.append(static_cast<char>((hilo >> (8 * (3 - i))) & 0xFF));
    }
    const Opcion opciones[] = {{kVersion, version},
                               {kEncryption, QByteArray(1, static_cast<char>(cifrado))},
                               {kInstOpt, QByteArray(1, '\0')},
                               {kThreadId, idHilo},
                               {kMars, QByteArray(1, '\0')}};
    const int cabeceras = static_cast<int>(std::size(opciones)) * 5 + 1;
    EscritorTds e;
    int desplazamiento = cabeceras;
    for (const Opcion& o : opciones) {
        e.u8(o.token);
        e.u16be(static_cast<std::uint16_t>(desplazamiento));
        e.u16be(static_cast<std::uint16_t>(o.valor.size()));
        desplazamiento += static_cast<int>(o.valor.size());
    }
    e.u8(kTerminador);
    for (const Opcion& o : opciones) {
        e.bytes(o.valor);
    }
    return e.tomar();
}

Login7 leerLogin7(const QByteArray& datos) {
    LectorTds l(datos);
    Login7 r;
    const std::uint32_t largo = l.u32();
    if (largo > static_cast<std::uint32_t>(datos.size())) {
        throw ProtocoloRoto("LOGIN7 mas corto de lo que declara");
    }
    r.versionTds = l.u32();
    r.tamanoPaquete = l.u32();
    l.saltar(4 + 4 + 4);  // client version, process id, connection id
    l.u8();               // OptionFlags1
    const std::uint8_t flags2 = l.u8();
    r.integrada = (flags2 & 0x80) != 0;  // fIntSecurity
    l.saltar(1 + 1 + 4 + 4);             // TypeFlags, OptionFlags3, time zone, LCID
    r.equipo = campo(datos, l);
    r.usuario = campo(datos, l);
    {
        const std::uint16_t desplazamiento = l.u16();
        const std::uint16_t caracteres = l.u16();
        LectorTds t(datos, desplazamiento);
        const QByteArray oculta = t.bytes(caracteres * 2);
        QString clave(caracteres, Qt::Uninitialized);
        for (int i = 0; i < caracteres; ++i) {
            const auto lo = revelar(static_cast<std::uint8_t>(oculta[2 * i]));
            const auto hi = revelar(static_cast<std::uint8_t>(oculta[2 * i + 1]));
            clave[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
        }
        r.clave = clave;
    }
    r.aplicacion = campo(datos, l);
    r.servidor = campo(datos, l);
    l.saltar(4);  // extension
    campo(datos, l);  // client interface library
    r.idioma = campo(datos, l);
    r.base = campo(datos, l);
    return r;
}

QByteArray ofuscarClave(const QString& clave) {
    QByteArray r;
    for (const QChar c : clave) {
        for (const std::uint8_t b : {static_cast<std::uint8_t>(c.unicode() & 0xFF),
                                     static_cast<std::uint8_t>(c.unicode() >> 8)}) {
            const auto x = static_cast<std::uint8_t>((b << 4) | (b >> 4));
            r.append(static_cast<char>(x ^ 0xA5));
        }
    }
    return r;
}

}  // namespace ado::tds
