// Opening the user manual at a page in a PDF viewer.
//
// The viewer is the program the user set (the setting "PDFViewer": a program name found on PATH or
// a path), else the first of the known viewers on PATH that take a page argument (evince -i,
// okular -p, zathura -P), else xdg-open without a page. Page 0 opens the manual without a page.
// The viewer is started with an argument list, never through a shell.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct PdfViewerLaunch {
    QString program; // absolute path of the program
    QStringList arguments;
};

// <installation share folder>/Help/Manual.pdf, or the file SetManualFile named.
QString ManualFile();
// Where the manual is looked for from now on; empty: the installation's (tests name others).
void SetManualFile(const QString& path);

// The command that opens `manual` at `page`; none when no viewer is found. A "PDFViewer" setting
// that names no program is reported on standard error and passed over.
std::optional<PdfViewerLaunch> ChoosePdfViewer(const QString& manual, int page);

// Starts the viewer detached from KVT; false (with a line on standard error) when it cannot start.
bool StartPdfViewer(const PdfViewerLaunch& launch);
