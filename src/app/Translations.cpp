/*
 * Loads qtbase_zh_CN from Qt's translations folder into a translator owned by the application,
 * installs it, and reports whether that worked.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

namespace zc {

bool InstallQtChineseTranslations(QCoreApplication& app) {
    // Parented to app so it lives as long as the application; deleted by hand when loading fails.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        qWarning("Qt's Chinese translations are missing in %s; Qt's own dialogs stay untranslated",
                 qUtf8Printable(folder));
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace zc
