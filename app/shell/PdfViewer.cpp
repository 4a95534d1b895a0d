/*
 * Builds the command that opens the manual, and starts it. ChoosePdfViewer tries the user's
 * setting, then the known viewers in table order, then the desktop's opener, and hands back a
 * PdfViewerLaunch that StartPdfViewer runs without waiting for it to finish. The manual's path
 * comes separately from ManualFile, which a process-wide override can redirect.
 */
#include "PdfViewer.h"

#include "SupportFolderRefresh.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace {

struct KnownViewer {
    const char* name;
    const char* pageOption;
};
constexpr KnownViewer kKnownViewers[] = {{"evince", "-i"}, {"okular", "-p"}, {"zathura", "-P"}};

QString FindProgram(const QString& nameOrPath)
{
    if (nameOrPath.contains('/')) {
        const QFileInfo info(nameOrPath);
        // A relative path with a slash is refused because its meaning would depend on the working
        // directory. isFile() is needed too, since directories can also carry the execute bit.
        return info.isAbsolute() && info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(nameOrPath);
}

PdfViewerLaunch Launch(const QString& program, const QString& manual, int page)
{
    PdfViewerLaunch launch{program, {}};
    const QString name = QFileInfo(program).fileName();
    // The match is on the bare file name, so a chosen /opt/bin/evince with page 12 gets "-i 12"
    // before the manual; a program outside the table gets the manual alone.
    for (const KnownViewer& viewer : kKnownViewers) {
        if (name == QLatin1String(viewer.name) && page > 0)
            launch.arguments << QString::fromLatin1(viewer.pageOption) << QString::number(page);
    }
    launch.arguments << manual;
    return launch;
}

QString& ManualFileOverride()
{
    static QString path;
    return path;
}

} // namespace

void SetManualFile(const QString& path) { ManualFileOverride() = path; }

QString ManualFile()
{
    if (!ManualFileOverride().isEmpty())
        return ManualFileOverride();
    const std::filesystem::path share = InstallationShareFolder();
    // Without this check an empty folder would give the relative path Help/Manual.pdf.
    if (share.empty())
        return {};
    return QString::fromStdString((share / "Help" / "Manual.pdf").string());
}

std::optional<PdfViewerLaunch> ChoosePdfViewer(const QString& manual, int page)
{
    const QString chosen = QSettings().value("PDFViewer").toString().trimmed();
    if (!chosen.isEmpty()) {
        const QString program = FindProgram(chosen);
        if (!program.isEmpty())
            return Launch(program, manual, page);
        std::fprintf(stderr,
                     "KVT: the PDF viewer \"%s\" set in PDFViewer is not an executable program; looking for another\n",
                     chosen.toLocal8Bit().constData());
    }
    for (const KnownViewer& viewer : kKnownViewers) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(viewer.name));
        if (!program.isEmpty())
            return Launch(program, manual, page);
    }
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (!opener.isEmpty())
        return PdfViewerLaunch{opener, {manual}};
    return std::nullopt;
}

bool StartPdfViewer(const PdfViewerLaunch& launch)
{
    if (QProcess::startDetached(launch.program, launch.arguments))
        return true;
    std::fprintf(stderr, "KVT: cannot start the PDF viewer %s\n", launch.program.toLocal8Bit().constData());
    return false;
}
