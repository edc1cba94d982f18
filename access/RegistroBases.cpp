#include "access/RegistroBases.h"

#include "access/Bitacora.h"
#include "platform/ArchivoTexto.h"
#include "platform/Equipo.h"
#include "platform/RunError.h"
#include "platform/Utilidades.h"

#include <QFile>
#include <QFileInfo>

namespace acceso {

namespace {

constexpr int kCampos = 5;
const QString kCrLf = QStringLiteral("\r\n");

// The stored password field, decoded; nullopt when it is not something Codificar
// could have written (a hand-edited or damaged line).
std::optional<QString> decodificarCampo(const QString& campo) {
    try {
        const QString claro = platform::Decodificar(campo);
        if (platform::Codificar(claro).trimmed() != campo) {
            return std::nullopt;
        }
        return claro;
    } catch (const platform::RunError&) {
        return std::nullopt;
    }
}
// The first line of a new file is written in Windows-1252 with no mark before
// it: bytes that read as a UTF-8 or UTF-16 byte-order mark ("ï»¿", "ÿþ", "þÿ")
// would make the reader take the whole file for another encoding.
bool empiezaComoMarca(const QString& linea) {
    platform::Codificacion como{};
    (void)platform::decodificarTexto(platform::aWindows1252(linea.left(3)), &como);
    return como != platform::Codificacion::Windows1252;
}

}  // namespace

RegistroBases::RegistroBases(QString ruta, Anotador anotar)
    : ruta_(ruta.isEmpty() ? rutaPorDefecto() : std::move(ruta)),
      anotar_(anotar ? std::move(anotar) : Anotador(anotarEnBitacora)) {}

QString RegistroBases::rutaPorDefecto() {
    const QString propia = qEnvironmentVariable("QUILLON_BASES");
    if (!propia.isEmpty()) {
        return propia;
    }
    return platform::BarraFinal(platform::carpetaPrograma()) + QStringLiteral("BASES.TXT");
}

bool RegistroBases::existe() const {
    return QFileInfo(ruta_).isFile();
}

std::optional<EntradaBase> RegistroBases::interpretar(const QString& linea, int numero) const {
    if (linea.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QStringList campos = linea.split(QLatin1Char(','));
    const auto anotar = [&](const QString& motivo) {
        anotar_(
            QStringLiteral("BASES.TXT: linea %1 leida en parte (%2): %3").arg(numero).arg(motivo, ruta_));
    };
    // A line that another program wrote keeps its place in the list: only what
    // cannot be read of it is left empty (and noted).
    if (campos.size() != kCampos) {
        anotar(QStringLiteral("tiene %1 campos en lugar de %2").arg(campos.size()).arg(kCampos));
    }
    auto campo = [&](int i) {
        return i < campos.size() ? platform::TrimBlancos(campos[i]) : QString();
    };
    std::optional<QString> password = decodificarCampo(campo(3));
    if (!password) {
        // The field itself is a scrambled secret: it is never copied into the log.
        anotar(QStringLiteral("la clave guardada no se puede leer"));
        password = QString();
    }
    return EntradaBase{campo(0), campo(1), campo(2), *password, campo(4)};
}

std::vector<EntradaBase> RegistroBases::leer() const {
    std::vector<EntradaBase> entradas;
    if (!existe()) {
        return entradas;
    }
    QString texto = platform::leerTexto(ruta_);
    // A file edited elsewhere may end its lines with LF alone; both are accepted.
    texto.replace(kCrLf, QStringLiteral("\n"));
    const QStringList lineas = texto.split(QLatin1Char('\n'));
    for (int i = 0; i < lineas.size(); ++i) {
        if (auto entrada = interpretar(lineas[i], i + 1)) {
            entradas.push_back(std::move(*entrada));
        }
    }
    return entradas;
}

QStringList RegistroBases::nombres() const {
    QStringList lista;
    for (const EntradaBase& entrada : leer()) {
        if (!entrada.nombre.isEmpty()) {
            lista << entrada.nombre;
        }
    }
    return lista;
}

std::optional<EntradaBase> RegistroBases::buscar(const QString& nombre,
                                                 bool ignorarMayusculas) const {
    const QString buscado = platform::TrimBlancos(nombre);
    const Qt::CaseSensitivity cs = ignorarMayusculas ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (EntradaBase& entrada : leer()) {
        if (QString::compare(entrada.nombre, buscado, cs) == 0) {
            return std::move(entrada);
        }
    }
    return std::nullopt;
}

QString RegistroBases::motivoCampoInvalido(const QString& texto) {
    if (texto.contains(QLatin1Char(','))) {
        return QStringLiteral("contiene una coma");
    }
    if (texto.contains(QLatin1Char('\r')) || texto.contains(QLatin1Char('\n'))) {
        return QStringLiteral("contiene un salto de linea");
    }
    if (platform::deWindows1252(platform::aWindows1252(texto)) != texto) {
        return QStringLiteral("contiene caracteres que el registro no puede guardar");
    }
    return {};
}

QString RegistroBases::lineaRegistro(const QString& Nombre, const QString& BaseDeDatos,
                                     const QString& Usuario, const QString& Password,
                                     const QString& Servidor) {
    return QStringList{platform::TrimBlancos(Nombre), platform::TrimBlancos(BaseDeDatos), platform::TrimBlancos(Usuario),
                       platform::TrimBlancos(platform::Codificar(Password)), platform::TrimBlancos(Servidor)}
        .join(QLatin1Char(','));
}

void RegistroBases::registrar(const QString& Nombre, const QString& BaseDeDatos,
                              const QString& Usuario, const QString& Password,
                              const QString& Servidor) const {
    const QString linea = lineaRegistro(Nombre, BaseDeDatos, Usuario, Password, Servidor);
    const QStringList campos = linea.split(QLatin1Char(','));
    const QStringList etiquetas{QStringLiteral("el nombre"), QStringLiteral("la base de datos"),
                                QStringLiteral("el usuario"), QStringLiteral("la clave"),
                                QStringLiteral("el servidor")};
    // A comma inside a field would shift every field after it when read back.
    const QStringList originales{Nombre, BaseDeDatos, Usuario, platform::Codificar(Password),
                                 Servidor};
    for (int i = 0; i < kCampos; ++i) {
        const QString motivo = motivoCampoInvalido(originales[i]);
        if (!motivo.isEmpty()) {
            throw platform::RunError(platform::err::kInvalidCall,
                                     QStringLiteral("No se puede registrar la conexion: %1 %2")
                                         .arg(etiquetas[i], motivo),
                                     QStringLiteral("RegistrarBase"));
        }
    }
    QString texto = linea + kCrLf;
    QByteArray actual;
    if (QFile archivo(ruta_); archivo.open(QIODevice::ReadOnly)) {
        actual = archivo.readAll();
    }
    if (actual.isEmpty() && empiezaComoMarca(linea)) {
        throw platform::RunError(
            platform::err::kInvalidCall,
            QStringLiteral("No se puede registrar la conexion: el nombre empieza con caracteres "
                           "que el registro leeria como marca de codificacion"),
            QStringLiteral("RegistrarBase"));
    }
    // A hand-edited file may lack its last line end; the new line must not join it.
    if (!actual.isEmpty() && !platform::decodificarTexto(actual).endsWith(QLatin1Char('\n'))) {
        texto.prepend(kCrLf);
    }
    platform::agregarTexto(ruta_, texto);
}

QString nombreRegistro(const QString& baseDeDatos, const QString& servidor) {
    QString clave = platform::TrimBlancos(servidor).toUpper();
    const int dosPuntos = clave.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) {
        clave = clave.left(dosPuntos);
    }
    return platform::TrimBlancos(baseDeDatos).toUpper() + QStringLiteral(" / ") + clave;
}

void RegistrarBase(const QString& Nombre, const QString& BaseDeDatos, const QString& Usuario,
                   const QString& Password, const QString& Servidor) {
    RegistroBases().registrar(Nombre, BaseDeDatos, Usuario, Password, Servidor);
}

}  // namespace acceso
