#include "platform/Equipo.h"
#include "ui/DialogoArchivo.h"
#include "platform/Fechas.h"
#include "platform/RunError.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace platform;

TEST(Equipo, NamesAndFoldersComeFromTheSystem) {
    EXPECT_FALSE(NombreEquipo().isEmpty());
    EXPECT_FALSE(NombreEquipo().contains('.'));
    EXPECT_FALSE(NombreUsuarioWindows().isEmpty());

    const QFileInfo trabajo(CarpetaTrabajo());
    EXPECT_TRUE(trabajo.isDir());
    EXPECT_TRUE(trabajo.isWritable());
    EXPECT_TRUE(trabajo.absoluteFilePath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));

    EXPECT_EQ(nombreEjecutable(), "test_platform");
    EXPECT_TRUE(QFileInfo(carpetaPrograma()).isDir());
}

TEST(Equipo, OpeningAMissingFileIsAnError) {
    QTemporaryDir dir;
    try {
        AbrirConAplicacion("\"" + dir.path() + "/no existe.txt\"", 6);
        FAIL() << "expected RunError";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), err::kFileNotFound);
    }
}

TEST(DialogoArchivo, TheOperatorChoosesOrCancels) {
    ui::OperadorGuionado op;
    ui::OperadorEnUso enUso(op);
    op.responderTexto(QString("/datos/Completo.sql"));
    op.responderTexto(std::nullopt);

    ui::DialogoArchivo d;
    d.Titulo = "Buscar Base de Datos";
    d.Filtro = "Scripts |*.SQL";
    d.PatronPorDefecto = "*.SQL";
    d.MostrarAbrir();
    EXPECT_FALSE(d.Cancelado);
    EXPECT_EQ(d.NombreArchivo, "/datos/Completo.sql");

    d.MostrarAbrir();
    EXPECT_TRUE(d.Cancelado);
    EXPECT_EQ(d.NombreArchivo, "");
}

TEST(Fechas, FixedFormatsIgnoreTheLocale) {
    const QDateTime t(QDate(2009, 1, 5), QTime(7, 4, 9));
    EXPECT_EQ(FormatoFechaHora(t), "05/01/09 07:04");
    EXPECT_EQ(FormatoFecha(t.date()), "05/01/09");
    EXPECT_EQ(FormatoHora(QTime(23, 59)), "23:59");
}
