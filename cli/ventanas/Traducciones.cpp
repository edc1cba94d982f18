#include "cli/ventanas/Traducciones.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace cli {

QTranslator* instalarTraduccionesQt() {
    auto* traductor = new QTranslator(QCoreApplication::instance());
    // The program is Spanish whatever the workstation's language.
    if (!traductor->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traductor;
        return nullptr;
    }
    QCoreApplication::installTranslator(traductor);
    return traductor;
}

}  // namespace cli
