// Renders the user manual: one PDF page per manual page, so that page N of the viewer is page N of
// the manual. Each page-NNN.html of the given folder is the text of manual page NNN; the pages in
// between carry only their number.
//
//   kvt_manual_tool <output.pdf> <folder of page-NNN.html files>
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output.pdf> <pages folder>\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QDir pages(QString::fromLocal8Bit(argv[2]));
    QMap<int, QString> texts;
    const QRegularExpression name("^page-(\\d+)\\.html$");
    for (const QString& file : pages.entryList({"page-*.html"}, QDir::Files)) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch())
            continue;
        QFile in(pages.filePath(file));
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "manual: cannot read %s\n", qPrintable(in.fileName()));
            return 1;
        }
        texts.insert(m.captured(1).toInt(), QString::fromUtf8(in.readAll()));
    }
    if (texts.isEmpty() || texts.firstKey() < 1) {
        std::fprintf(stderr, "manual: no pages in %s\n", qPrintable(pages.path()));
        return 1;
    }

    // Written to a temporary file and renamed into place when complete.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "manual: cannot write %s\n", qPrintable(output));
        return 1;
    }
    QPdfWriter pdf(&file);
    pdf.setTitle("KVT user manual");
    pdf.setCreator("KVT");
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                  QPageLayout::Millimeter));
    QPainter painter(&pdf);
    const QRect area = pdf.pageLayout().paintRectPixels(pdf.resolution());
    const QRect body(0, 0, area.width(), area.height() - 120);
    QFont font("DejaVu Sans");
    font.setPointSizeF(11);
    const int last = texts.lastKey();
    for (int page = 1; page <= last; ++page) {
        if (page > 1)
            pdf.newPage();
        if (texts.contains(page)) {
            QTextDocument doc;
            doc.setDefaultFont(font);
            doc.setHtml(texts.value(page));
            // The document's own units are the painter's device pixels at the writer's resolution.
            doc.setPageSize(QSizeF(body.width(), body.height()));
            doc.documentLayout()->setPaintDevice(&pdf);
            doc.setPageSize(QSizeF(body.width(), body.height()));
            painter.save();
            painter.setClipRect(body);
            doc.drawContents(&painter, body);
            painter.restore();
        }
        painter.setFont(font);
        painter.drawText(QRect(0, area.height() - 100, area.width(), 100), Qt::AlignCenter,
                         QString("KVT user manual, page %1").arg(page));
    }
    painter.end();
    if (!file.commit()) {
        std::fprintf(stderr, "manual: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
