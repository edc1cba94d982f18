#include "cli/ventanas/ModuloVentanas.h"
#include "access/qt/DialogoAccesoQt.h"
#include "ado/Constantes.h"
#include "app/Inicio.h"
#include "cli/ventanas/Traducciones.h"
#include "db/DB_Dll.h"
#include "designer/qt/PrimerPintado.h"
#include "designer/qt/frmperscampos.h"
#include "lookup/qt/DialogosConsultaQt.h"
#include "ui/Operador.h"
#include "ui/qt/OperadorQt.h"

#include <QApplication>
#include <QStyleFactory>

// The designer window: start-up on the launch text (or the family's command line
// and settings), then the window's own load; the program ends with the window.
extern "C" int quillon_abrir_disenador(int argc, char** argv, const QString& parametros) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    cli::instalarTraduccionesQt();  // without it Qt's own buttons stay in English
    ui::OperadorQt operador;
    ui::OperadorEnUso enUso(operador);
    acceso::instalarDialogoAccesoQt();
    lookup::DialogosConsultaQt consultas;
    lookup::instalarDialogosConsulta(&consultas);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool conectado = app::InicioSistema(false, parametros, QString(), ado::adUseClient);
    QApplication::restoreOverrideCursor();
    if (!conectado) {
        return 1;
    }
    designer::frmperscampos ventana(db::principal());
    if (!ventana.Cargar()) {
        return 1;
    }
    if (qEnvironmentVariableIsSet("QUILLON_MEDIR_ARRANQUE")) {
        designer::salirAlPrimerPintado(&ventana);  // the start-up benchmark's stopwatch
    }
    ventana.show();
    return app.exec();
}
