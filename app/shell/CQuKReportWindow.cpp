/*
 * Shows a report's bytes as fixed-width text and supplies the clock and translated texts that go
 * with a report. setReport decodes the bytes and fillFrom appends them piece by piece, each piece
 * queuing the next through a zero timer. m_fill ties a queued piece to the report it belongs to.
 */
#include "CQuKReportWindow.h"

#include "ui_CQuKReportWindow.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kReportColumns = 80;
constexpr int kReportLines = 28;
constexpr qsizetype kPieceCharacters = 8192; // what one step of the event loop lays out

} // namespace

CQuKReportWindow::CQuKReportWindow(QWidget* parent)
    : KvtControllerWindow(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::CQuKReportWindow>())
{
    m_ui->setupUi(this);
    // The report's columns line up in a font of fixed width.
    QPlainTextEdit* text = m_ui->m_pContentText;
    text->setUndoRedoEnabled(false);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Room for the report's widest lines (the separator's 73 columns) and a page of its lines.
    const QFontMetrics metrics(text->font());
    const int scrollBar = text->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The scroll bar, frame and document margins are added so that they take nothing from the 80
    // columns.
    text->setMinimumSize(metrics.horizontalAdvance(QString(kReportColumns, QLatin1Char('x'))) + scrollBar +
                             2 * text->frameWidth() + 2 * int(text->document()->documentMargin()),
                         metrics.lineSpacing() * kReportLines);
}

CQuKReportWindow::~CQuKReportWindow() = default;

void CQuKReportWindow::setReport(const std::string& bytes, std::function<void()> ready)
{
    // Raised before anything else, so a piece still queued for an earlier report finds another
    // number and stops; that report's `ready` then never runs.
    const quint64 fill = ++m_fill;
    m_ui->m_pContentText->clear();
    fillFrom(fill, QString::fromUtf8(bytes.data(), qsizetype(bytes.size())), 0, std::move(ready));
}

void CQuKReportWindow::fillFrom(quint64 fill, QString text, qsizetype at, std::function<void()> ready)
{
    if (fill != m_fill)
        return;
    // A piece ends at a line's end, so that every step lays out whole lines.
    qsizetype end = std::min(text.size(), at + kPieceCharacters);
    // With 20000 characters and the first line end past 8192 at 8200, this piece covers 0 to 8200
    // and the next starts at 8201. When no line end follows, the whole rest goes in as one piece.
    if (end < text.size()) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), end);
        end = lineEnd < 0 ? text.size() : lineEnd + 1;
    }
    QTextCursor cursor(m_ui->m_pContentText->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text.mid(at, end - at));
    if (end < text.size()) {
        // With `this` as the timer's context, a queued piece is dropped when the window is
        // destroyed. Text and callback are moved along from step to step, not copied.
        QTimer::singleShot(0, this, [this, fill, text = std::move(text), end, ready = std::move(ready)]() mutable {
            fillFrom(fill, std::move(text), end, std::move(ready));
        });
        return;
    }
    // The inserted text can carry the widget's own cursor along to the end; this brings the view
    // back to the top.
    m_ui->m_pContentText->moveCursor(QTextCursor::Start);
    if (ready)
        ready();
}

QString CQuKReportWindow::report() const { return m_ui->m_pContentText->toPlainText(); }

QPlainTextEdit* CQuKReportWindow::contentText() const { return m_ui->m_pContentText; }

QPushButton* CQuKReportWindow::okButton() const { return m_ui->m_pOKButton; }

namespace {

// A static inside the function is made on first use, so the clock can be set or read at any point
// of start-up.
std::function<QDateTime()>& Clock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

void KvtSetReportClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }

QDateTime KvtReportNow() { return Clock() ? Clock()() : QDateTime::currentDateTime(); }

KvtReportTexts KvtReportTextsAt(const QDateTime& now)
{
    KvtReportTexts texts;
    texts.setupString1 = qtTrId("Setup_String1").toStdString();
    texts.dateAndTime = qtTrId("Date & Time: ").toStdString();
    const QDate d = now.date();
    const QTime t = now.time();
    // Date, time and UTC offset (in seconds) all come from the one `now`, so they can't disagree
    // around midnight or a clock change.
    texts.dateTime = KvtReportDate(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), now.offsetFromUtc());
    return texts;
}
