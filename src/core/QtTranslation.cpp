#include "core/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vkm {

QTranslator* InstallQtTranslation() {
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& folder :
         {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        // "qt_cs" gathers the modules' catalogues (Qt's deployment tool writes it); "qtbase_cs"
        // alone holds the dialogs and boxes.
        for (const QString& catalogue : {QStringLiteral("qt"), QStringLiteral("qtbase")}) {
            if (translator->load(czech, catalogue, QStringLiteral("_"), folder))
                return QCoreApplication::installTranslator(translator) ? translator : nullptr;
        }
    }
    delete translator;
    return nullptr;
}

}  // namespace vkm
