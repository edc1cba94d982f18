#include "app/MascaraConsultas.h"

#include "platform/ArchivoTexto.h"
#include "platform/RunError.h"
#include "platform/Utilidades.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace app {

namespace {

QByteArray campo(const QString& texto, int largo) {
    QByteArray bytes = platform::aWindows1252(texto.left(largo));
    bytes.append(largo - bytes.size(), ' ');
    return bytes;
}

MascaraConsulta mascaraDe(const QByteArray& registro) {
    int desde = 0;
    auto tomar = [&](int largo) {
        const QString t = platform::deWindows1252(registro.mid(desde, largo));
        desde += largo;
        return t;
    };
    MascaraConsulta m;
    m.titulo = tomar(kLargoTitulo);
    m.fuente = tomar(kLargoFuente);
    m.columnas = tomar(kLargoColumnas);
    m.condicion = tomar(kLargoCondicion);
    return m;
}

[[noreturn]] void rehusar(const QString& ruta, const QString& motivo) {
    throw platform::RunError(
        platform::err::kPermissionDenied,
        QStringLiteral("El archivo de consultas %1 %2: no se usa, porque sus condiciones se "
                       "ejecutan como SQL. Dejelo solo con permiso de escritura para su dueño "
                       "(chmod 600) o borrelo para que se cree de nuevo.")
            .arg(ruta, motivo),
        QStringLiteral("consultas.qxd"));
}

// Opens the mask file without following a link and checks that nobody but this
// user can change it; `crear` makes a missing file, owner-only. The descriptor
// is handed to `f`, which owns it from then on.
bool abrirSeguro(QFile& f, const QString& ruta, bool crear) {
#ifdef Q_OS_UNIX
    const QByteArray nativa = QFile::encodeName(ruta);
    const int modo = (crear ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    const int fd = ::open(nativa.constData(), modo, 0600);
    if (fd < 0) {
        if (errno == ELOOP) {
            rehusar(ruta, QStringLiteral("es un enlace"));
        }
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        rehusar(ruta, QStringLiteral("pertenece a otro usuario"));
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        rehusar(ruta, QStringLiteral("puede ser modificado por otros usuarios"));
    }
    return f.open(fd, crear ? QIODevice::ReadWrite : QIODevice::ReadOnly,
                  QFileDevice::AutoCloseHandle);
#else
    f.setFileName(ruta);
    return f.open(crear ? QIODevice::ReadWrite : QIODevice::ReadOnly);
#endif
}

}  // namespace

const std::vector<MascaraConsulta>& MascarasPorDefecto() {
    static const std::vector<MascaraConsulta> mascaras = {
        {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|", {}},
        {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|", {}},
        {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|", {}},
        {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|", {}},
        {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|", {}},
        {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|", {}},
        {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|", {}},
        {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|", {}},
        {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|", {}},
        {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|", {}},
        {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|", {}},
    };
    return mascaras;
}

QByteArray RegistroMascara(const MascaraConsulta& m) {
    QByteArray r;
    r.reserve(kLargoRegistroMascara);
    r += campo(platform::TrimBlancos(m.titulo), kLargoTitulo);
    r += campo(m.fuente, kLargoFuente);
    r += campo(platform::TrimBlancos(m.columnas), kLargoColumnas);
    r += campo(m.condicion, kLargoCondicion);
    r += "\r\n";
    return r;
}

void CrearMascaraConsultas(const QString& ruta) {
    QFile f;
    if (!abrirSeguro(f, ruta, true)) {
        throw platform::RunError(platform::err::kPathNotFound,
                                 QStringLiteral("No se encontró la ruta de acceso"), ruta);
    }
    for (const MascaraConsulta& m : MascarasPorDefecto()) {
        // Each record goes after the last complete one, as a random-access file
        // numbers them.
        const qint64 posicion = (f.size() / kLargoRegistroMascara) * kLargoRegistroMascara;
        const QByteArray registro = RegistroMascara(m);
        if (!f.seek(posicion) || f.write(registro) != registro.size()) {
            throw platform::RunError(platform::err::kDeviceIO,
                                     QStringLiteral("Error de E/S en el dispositivo"), ruta);
        }
    }
    if (!f.flush()) {
        throw platform::RunError(platform::err::kDeviceIO,
                                 QStringLiteral("Error de E/S en el dispositivo"), ruta);
    }
}

bool ExisteArchivo(QString ruta) {
    ruta.remove(QLatin1Char('"'));
    const QFileInfo info(ruta);
    // Only regular files: opening a folder is refused, and a pipe or device could
    // block the caller waiting for a writer.
    if (ruta.isEmpty() || !info.isFile()) {
        return false;
    }
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly);
}

std::vector<MascaraConsulta> LeerMascaras(const QString& ruta) {
    std::vector<MascaraConsulta> mascaras;
    QFile f;
    if (!abrirSeguro(f, ruta, false)) {
        return mascaras;
    }
    for (;;) {
        const QByteArray registro = f.read(kLargoRegistroMascara);
        if (registro.size() < kLargoRegistroMascara) {
            break;  // a partial record at the end is never read
        }
        mascaras.push_back(mascaraDe(registro));
    }
    return mascaras;
}

std::optional<MascaraConsulta> BuscarMascara(const QString& ruta, const QString& fuente) {
    const QString buscada = fuente.trimmed();
    for (MascaraConsulta& m : LeerMascaras(ruta)) {
        QString propia = m.fuente;
        propia.replace(QChar(0), QChar(0xFF));
        if (propia.trimmed().compare(buscada, Qt::CaseInsensitive) == 0) {
            return std::move(m);
        }
    }
    return std::nullopt;
}

}  // namespace app
