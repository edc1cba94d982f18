// The upgrade window on the offscreen platform: captions, default paths, browse
// buttons, a run and the cancel button.
#include "scripts/qt/FrmVerifica.h"
#include "SoporteGuiones.h"
#include "platform/Equipo.h"
#include "platform/Utilidades.h"
#include "scripts/qt/CajaEstadoQt.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace soporte;
using scripts::FrmVerifica;

TEST(FrmVerifica, CaptionsAndDefaultPaths) {
    FrmVerifica f;
    EXPECT_EQ(f.windowTitle(), "Verifica Base de Datos");
    const char* const captions[8] = {
        "Tablas",
        "Campos",
        "Vistas",
        "Disparadores (Trigger)",
        "Procesos Almacenados",
        "Crear Menu ZIMO",
        "Crear Todos los Objetos de la base (Tablas, Disparadores, Vistas, Procesos)",
        "Indices",
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f.Chk[i]->text(), captions[i]);
    }
    EXPECT_EQ(f.ChkDesactivarTrigger->text(), "DESACTIVAR TODOS LOS DISPARADORES (Trigger)");
    EXPECT_EQ(f.CmdEjecutar->text(), "&Ejecutar");
    EXPECT_EQ(f.CmdCancelar->text(), "&Cancelar");
    const QString carpeta = platform::BarraFinal(platform::carpetaPrograma());
    EXPECT_EQ(f.TxtVistas->text(), carpeta + "vistas.sql");
    EXPECT_EQ(f.TxtStores->text(), carpeta + "Stores.sql");
    EXPECT_EQ(f.TxtMenu->text(), carpeta + "Menujr.sql");
    EXPECT_EQ(f.TxtCompleto->text(), carpeta + "Completo.sql");
    EXPECT_TRUE(f.txtArchSQL->text().isEmpty());
    EXPECT_TRUE(f.picStatusBox->isHidden());
}

TEST(FrmVerifica, BrowseFillsItsBoxAndCancelEmptiesIt) {
    Operador op;
    FrmVerifica f;
    op.guion.responderTexto(QString("/datos/otro.sql"));
    QTest::mouseClick(f.CmdBuscar[4], Qt::LeftButton);
    EXPECT_EQ(f.txtArchSQL->text(), "/datos/otro.sql");
    op.guion.responderTexto(std::nullopt);
    QTest::mouseClick(f.CmdBuscar[0], Qt::LeftButton);
    EXPECT_TRUE(f.TxtVistas->text().isEmpty());
}

TEST(FrmVerifica, RunPaintsTheStatusBoxAndFinishes) {
    abrirBaseNueva();
    Operador op;
    ejecutar({"CREATE TABLE T (id int NULL)"});
    FrmVerifica f;
    f.show();
    f.Chk[2]->setChecked(true);
    f.TxtVistas->setText(escribir("Vistas.sql", "CREATE VIEW dbo.V_UNA AS SELECT id FROM T\nGO\n"));
    QTest::mouseClick(f.CmdEjecutar, Qt::LeftButton);
    EXPECT_TRUE(existe("V_UNA"));
    EXPECT_TRUE(f.ultimoResultado().completo);
    EXPECT_TRUE(f.picStatusBox->texto().startsWith("Ciclo: 1(1 de 1) 1%"))
        << f.picStatusBox->texto().toStdString();
    EXPECT_TRUE(f.picStatusBox->isHidden());
    EXPECT_EQ(op.mensajes(), QStringList({"PROCESO FINALIZADO"}));

    QTest::mouseClick(f.CmdCancelar, Qt::LeftButton);
    EXPECT_FALSE(f.gEjecutar);
    EXPECT_FALSE(f.isVisible());
}

TEST(CajaEstadoQt, RibbonInvertsUpToTheFractionAndTheTextIsCentred) {
    scripts::CajaEstadoQt caja;
    caja.resize(200, 20);
    scripts::PintarProgreso(caja, 50, 100, true, "Ciclo");
    EXPECT_EQ(caja.texto(), "Ciclo 50%");
    const QImage img = caja.grab().toImage();
    // Not-xor of dark blue over white leaves dark blue; the right stays white.
    EXPECT_EQ(img.pixelColor(5, 2), QColor(0, 0, 128));
    EXPECT_EQ(img.pixelColor(195, 2), QColor(Qt::white));
    scripts::PintarProgreso(caja, 0, 100, false, "Nada");
    EXPECT_EQ(caja.texto(), "Nada 1%");
    EXPECT_EQ(caja.grab().toImage().pixelColor(5, 2), QColor(Qt::white));
}
