/*
 * Loads the translator once and keeps it in a static pointer that is set only on success, so a
 * failed call can be repeated and a call after success returns at once.
 */
#include "Translations.h"

#include "SupportFolderRefresh.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <cstdio>

bool InstallTranslations()
{
    static QTranslator* translator = nullptr;
    if (translator != nullptr)
        return true;
    const QString folder = QString::fromStdString((InstallationShareFolder() / "translations").string());
    // The application object owns it and must already exist.
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load("kvt_en", folder)) {
        std::fprintf(stderr, "KVT: no texts in %s/kvt_en.qm; the text keys are shown instead\n",
                     folder.toLocal8Bit().constData());
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}
