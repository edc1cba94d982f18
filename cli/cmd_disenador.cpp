#include "cli/Comandos.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace cli {

// Until the designer window exists the program shows what it is.
int abrirDisenador(int argc, char** argv, const QString& parametros) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillon"));
    auto* label =
        new QLabel(QStringLiteral("Quillon %1").arg(QStringLiteral(QUILLON_VERSION)), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(640, 400);
    window.show();
    return app.exec();
}

}  // namespace cli
