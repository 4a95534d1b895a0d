#include "CQuKReportWindow.h"

#include "ui_CQuKReportWindow.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>

namespace {

constexpr int kReportColumns = 80;
constexpr int kReportLines = 28;

} // namespace

CQuKReportWindow::CQuKReportWindow(QWidget* parent)
    : KvtControllerWindow(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::CQuKReportWindow>())
{
    m_ui->setupUi(this);
    // The report's columns line up in a font of fixed width.
    QPlainTextEdit* text = m_ui->m_pContentText;
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Room for the report's widest lines (the separator's 73 columns) and a page of its lines.
    const QFontMetrics metrics(text->font());
    const int scrollBar = text->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    text->setMinimumSize(metrics.horizontalAdvance(QString(kReportColumns, QLatin1Char('x'))) + scrollBar +
                             2 * text->frameWidth() + 2 * int(text->document()->documentMargin()),
                         metrics.lineSpacing() * kReportLines);
}

CQuKReportWindow::~CQuKReportWindow() = default;

void CQuKReportWindow::setReport(const std::string& bytes)
{
    m_ui->m_pContentText->setPlainText(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    m_ui->m_pContentText->moveCursor(QTextCursor::Start);
}

QString CQuKReportWindow::report() const { return m_ui->m_pContentText->toPlainText(); }

QPlainTextEdit* CQuKReportWindow::contentText() const { return m_ui->m_pContentText; }

QPushButton* CQuKReportWindow::okButton() const { return m_ui->m_pOKButton; }

namespace {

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
    texts.dateTime = KvtReportDate(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), now.offsetFromUtc());
    return texts;
}
