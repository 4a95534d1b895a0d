#include "CQuKdBDisplayPanel.h"

#include "ui_CQuKdBDisplayPanel.h"

#include <QCloseEvent>

CQuKdBDisplayPanel::CQuKdBDisplayPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_ui(std::make_unique<Ui::CQuKdBDisplayPanel>())
{
    m_ui->setupUi(this);
    setObjectName("m_pOptionaldBValueDisplayPanel");
    // A floating panel that stays up while another application is active.
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    showLevel(0.0f, 0.0);
}

CQuKdBDisplayPanel::~CQuKdBDisplayPanel() = default;

QLabel* CQuKdBDisplayPanel::dBValue() const { return m_ui->m_pdBValue; }
QLabel* CQuKdBDisplayPanel::setupName() const { return m_ui->m_pSetupName; }

void CQuKdBDisplayPanel::showLevel(float value, double level)
{
    QString number;
    int numberPoints = 80;
    if (value == -140.0f) {
        number = QStringLiteral("--");
        numberPoints = 60;
    } else {
        number = QString::asprintf("%.1f", level);
    }
    m_plain = number + QStringLiteral(" dB");
    m_number = number;
    m_numberPoints = numberPoints;
    // Laid out only while shown (the rich text is the costly part of a level change).
    if (isVisible())
        render();
}

void CQuKdBDisplayPanel::showEvent(QShowEvent* event)
{
    render();
    QWidget::showEvent(event);
}

void CQuKdBDisplayPanel::render()
{
    const QString number = m_number;
    const int numberPoints = m_numberPoints;
    m_ui->m_pdBValue->setText(QStringLiteral("<span style=\"font-size:%1pt; font-weight:bold;\">%2</span>"
                                             "<span style=\"font-size:40pt;\"> dB</span>")
                                  .arg(numberPoints)
                                  .arg(number.toHtmlEscaped()));
}

void CQuKdBDisplayPanel::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closed();
}
