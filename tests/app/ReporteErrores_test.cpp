#include "ui/ReporteErrores.h"

#include "platform/ArchivoTexto.h"
#include "platform/Equipo.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>

using platform::RunError;

namespace {

// Sets environment variables for one test and puts the old values back.
class Entorno {
  public:
    void fijar(const char* nombre, const std::optional<QString>& valor) {
        guardados_.push_back({nombre, qEnvironmentVariableIsSet(nombre)
                                          ? std::optional<QByteArray>(qgetenv(nombre))
                                          : std::nullopt});
        if (valor) {
            qputenv(nombre, valor->toUtf8());
        } else {
            qunsetenv(nombre);
        }
    }
    ~Entorno() {
        for (auto it = guardados_.rbegin(); it != guardados_.rend(); ++it) {
            if (it->second) {
                qputenv(it->first, *it->second);
            } else {
                qunsetenv(it->first);
            }
        }
    }

  private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> guardados_;
};

QByteArray leerBytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The log's lines without their time stamp, which is checked for its shape.
QStringList lineasSinFecha(const QString& ruta) {
    const QString texto = platform::deWindows1252(leerBytes(ruta));
    QStringList lineas = texto.split("\r\n");
    EXPECT_EQ(lineas.takeLast(), "");  // every line ends in CR LF
    static const QRegularExpression fecha(R"(^\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)");
    for (QString& l : lineas) {
        EXPECT_TRUE(fecha.match(l).hasMatch()) << l.toStdString();
        l = l.mid(19);
    }
    return lineas;
}

class Reportes : public ::testing::Test {
  protected:
    void SetUp() override {
        entorno.fijar("TEMP", dir.path());
        entorno.fijar("TMP", dir.path() + "/tmp/ ");  // TMP is read, trimmed, given its separator
        QDir(dir.path()).mkpath("tmp");
    }
    QString logTmp() const { return dir.path() + "/tmp/QXERR.LOG"; }

    QTemporaryDir dir;
    Entorno entorno;
    ui::OperadorGuionado op;
    ui::OperadorEnUso enUso{op};
};

}  // namespace

TEST(ReporteErrores, LogLineFormat) {
    const QDateTime t(QDate(2024, 3, 7), QTime(9, 5, 7));
    struct Caso {
        const char* nombre;
        QString rutina;
        int respuesta;
        QString linea;
    };
    const Caso casos[] = {
        {"rutina y reintentar", "Cfg", 4,
         "03-07-2024 09:05:07 Rutina: - Cfg Mensaje M Respondió : Reintentar\r\n"},
        {"sin rutina", "", 3, "03-07-2024 09:05:07 Rutina:  Mensaje M Respondió : Abortar\r\n"},
        {"respuesta ajena", "X", 1, "03-07-2024 09:05:07 Rutina: - X Mensaje M Respondió : \r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(ui::LineaLogErrores(t, c.rutina, "  M  ", c.respuesta), c.linea);
    }
    const std::pair<int, const char*> captions[] = {
        {3, "Abortar"}, {4, "Reintentar"}, {5, "Ignorar"}, {2, "Cancelar"},
        {6, "Sí"},      {7, "No"},         {1, ""},        {0, ""}};
    for (const auto& [r, caption] : captions) {
        EXPECT_EQ(ui::CaptionRespuesta(r), QString::fromUtf8(caption)) << r;
    }
}

TEST_F(Reportes, AvisoErrorAsksAndLogs) {
    op.responder(4);
    const RunError e(3021, " Registro  actual eliminado  ", "Microsoft OLE DB");
    EXPECT_EQ(ui::AvisoError(e, 18, "CierraRecordset"), 4);
    ASSERT_EQ(op.mostrados().size(), 1u);
    EXPECT_EQ(op.mostrados()[0].prompt,
              "Ha ocurrido el Siguiente Error (3021) Registro  actual eliminado");
    EXPECT_EQ(op.mostrados()[0].title,
              "Microsoft OLE DB - CierraRecordset Aviso al operador!!! - 2 ");
    EXPECT_EQ(op.mostrados()[0].style, 18);

    // A missing routine and an answer outside the six.
    op.responder(1);
    EXPECT_EQ(ui::AvisoError(RunError(5, "x", "Src"), 0), 1);
    EXPECT_EQ(op.mostrados()[1].title, "Src Aviso al operador!!! - 2 ");

    EXPECT_EQ(lineasSinFecha(logTmp()),
              QStringList({" Rutina: - CierraRecordset Mensaje Ha ocurrido el Siguiente Error "
                           "(3021) Registro  actual eliminado Respondió : Reintentar",
                           " Rutina:  Mensaje Ha ocurrido el Siguiente Error (5) x Respondió : "}));
    EXPECT_TRUE(leerBytes(logTmp()).contains("Respondi\xF3 :"));  // Windows-1252
}

TEST_F(Reportes, ErrorNumberZeroAsksNothing) {
    EXPECT_EQ(ui::AvisoError(RunError(0, "none")), 0);
    EXPECT_EQ(ui::AvisoErrorLib(RunError(0, "none")), 0);
    EXPECT_TRUE(op.mostrados().empty());
    // AvisoError leaves an empty log behind; the database class's twin touches nothing.
    EXPECT_TRUE(QFile::exists(logTmp()));
    EXPECT_EQ(leerBytes(logTmp()), QByteArray());

    const QString propio = dir.path() + "/propio.log";
    EXPECT_EQ(ui::TratamientoErroresEn(RunError(0, "none"), 18, "R", propio), 0);
    EXPECT_FALSE(QFile::exists(propio));
}

TEST_F(Reportes, LogFolderFollowsTempAndTmp) {
    // TEMP unset: the working folder, even with TMP set.
    entorno.fijar("TEMP", std::nullopt);
    EXPECT_EQ(ui::RutaLogAvisoError(), platform::CarpetaTrabajo() + "/QXERR.LOG");
    // TEMP set but TMP blank: the working folder too.
    entorno.fijar("TEMP", "x");
    entorno.fijar("TMP", "   ");
    EXPECT_EQ(ui::RutaLogAvisoError(), platform::CarpetaTrabajo() + "/QXERR.LOG");
    // A folder already ending in a separator gets no second one.
    entorno.fijar("TMP", dir.path() + "/");
    EXPECT_EQ(ui::RutaLogAvisoError(), dir.path() + "/QXERR.LOG");

    // Never beside the program, in its installation folder.
    EXPECT_EQ(ui::RutaLogTratamiento(""), platform::CarpetaTrabajo() + "/QXERR.LOG");
    EXPECT_EQ(ui::RutaLogTratamiento("/var/log/x.log"), "/var/log/x.log");
}

TEST_F(Reportes, TratamientoErroresWritesItsOwnLog) {
    const QString propio = dir.path() + "/propio.log";
    op.responder(5);
    EXPECT_EQ(
        ui::TratamientoErroresEn(RunError(-2147217900, "Sintaxis", "SQLOLEDB"), 18, "", propio),
        5);
    EXPECT_EQ(op.mostrados()[0].title, "SQLOLEDB Aviso al operador!!! - 5 ");
    EXPECT_EQ(lineasSinFecha(propio),
              QStringList({" Rutina:  Mensaje Ha ocurrido el Siguiente Error (-2147217900) "
                           "Sintaxis Respondió : Ignorar"}));
    EXPECT_FALSE(QFile::exists(logTmp()));
}

TEST_F(Reportes, AnUnwritableLogStillAsks) {
    op.responder(3);
    const QString imposible = dir.path() + "/propio.log/dentro";  // parent is not a folder
    QFile(dir.path() + "/propio.log").open(QIODevice::WriteOnly);
    EXPECT_EQ(ui::TratamientoErroresEn(RunError(9, "x"), 18, "R", imposible), 3);
    entorno.fijar("TMP", imposible);
    op.responder(4);
    EXPECT_EQ(ui::AvisoError(RunError(9, "x"), 18, "R"), 4);
}

TEST_F(Reportes, LibraryDialogHasItsOwnLookAndTheSameLog) {
    op.responder(5);
    EXPECT_EQ(
        ui::AvisoErrorLib(RunError(13, "Tipos no coinciden", "Designer"), 18, "ListItemNames"), 5);
    EXPECT_EQ(op.mostrados()[0].title, "Aviso al Operador");
    EXPECT_TRUE(op.mostrados()[0].prompt.contains("Tipos no coinciden"));
    EXPECT_TRUE(op.mostrados()[0].prompt.contains("ListItemNames"));
    EXPECT_EQ(lineasSinFecha(logTmp()),
              QStringList({" Rutina: - ListItemNames Mensaje Ha ocurrido el Siguiente Error (13) "
                           "Tipos no coinciden Respondió : Ignorar"}));
}

TEST_F(Reportes, AdaptersDriveTheErrorTrap) {
    const QString propio = dir.path() + "/db.log";
    op.responder(4);  // AvisoError: repeat
    op.responder(5);  // TratamientoErrores: continue
    op.responder(3);  // AvisoErrorLib: leave
    int intentos = 0;
    auto falla = [&] {
        if (intentos++ == 0) {
            throw RunError(91, "falla", "App");
        }
    };
    using platform::ErrorTrap;
    using platform::Resultado;
    EXPECT_EQ(ErrorTrap(ui::reporteAvisoError("Cfg")).run({falla}), Resultado::Completo);
    EXPECT_EQ(ErrorTrap(ui::reporteTratamientoErrores("AbrirRecordset", [&] { return propio; }))
                  .run({[] { throw RunError(3704, "cerrado"); }}),
              Resultado::Completo);
    EXPECT_EQ(ErrorTrap(ui::reporteAvisoErrorLib()).run({[] { throw RunError(3, "x"); }}),
              Resultado::Abandonado);
    ASSERT_EQ(op.mostrados().size(), 3u);
    EXPECT_EQ(op.mostrados()[0].title, "App - Cfg Aviso al operador!!! - 2 ");
    EXPECT_EQ(op.mostrados()[1].title, " - AbrirRecordset Aviso al operador!!! - 5 ");
    EXPECT_EQ(lineasSinFecha(propio).size(), 1);
    EXPECT_EQ(lineasSinFecha(logTmp()).size(), 2);
}

// The log holds failed SQL in a shared temporary folder: it is written only as a
// plain file of this user, owner-only, never through a link planted there.
TEST_F(Reportes, TheLogIsOwnerOnlyAndNeverWrittenThroughALink) {
    op.responder(5);
    op.responder(5);
    ASSERT_EQ(ui::AvisoError(RunError(9, "primera"), 18, "R"), 5);
    EXPECT_EQ(QFile(logTmp()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // A link planted in place of the log: the target stays untouched.
    const QString victima = dir.path() + "/victima.txt";
    QFile v(victima);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("intacto");
    v.close();
    QFile::remove(logTmp());
    ASSERT_TRUE(QFile::link(victima, logTmp()));
    EXPECT_EQ(ui::AvisoError(RunError(9, "segunda"), 18, "R"), 5);  // still asked
    EXPECT_EQ(leerBytes(victima), QByteArray("intacto"));

    // A log of ours left readable by others is narrowed to the owner.
    QFile::remove(logTmp());
    QFile abierto(logTmp());
    ASSERT_TRUE(abierto.open(QIODevice::WriteOnly));
    abierto.close();
    abierto.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadOther | QFileDevice::WriteOther);
    op.responder(5);
    ui::AvisoError(RunError(9, "tercera"), 18, "R");
    EXPECT_EQ(QFile(logTmp()).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(lineasSinFecha(logTmp()).size(), 1);
}
