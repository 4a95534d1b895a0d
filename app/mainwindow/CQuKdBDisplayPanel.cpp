/*
 * Keeps the last level given to showLevel and lays it out as rich text only when the panel can be
 * seen. A level that arrives while the panel is hidden is just stored, and showEvent renders it
 * before the panel appears, so old figures are not shown.
 */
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
    // The panel is still hidden here, so this only sets the stored values; the first showEvent
    // writes the label.
    showLevel(0.0f, 0.0);
}

CQuKdBDisplayPanel::~CQuKdBDisplayPanel() = default;

QLabel* CQuKdBDisplayPanel::dBValue() const { return m_ui->m_pdBValue; }
QLabel* CQuKdBDisplayPanel::setupName() const { return m_ui->m_pSetupName; }

void CQuKdBDisplayPanel::showLevel(float value, double level)
{
    m_value = value;
    m_level = level;
    // Laid out only while shown (the rich text is the costly part of a level change).
    if (isVisible())
        render();
}

QString CQuKdBDisplayPanel::number() const
{
    return muted() ? QStringLiteral("--") : QString::asprintf("%.1f", m_level);
}

QString CQuKdBDisplayPanel::plainText() const { return number() + QStringLiteral(" dB"); }

void CQuKdBDisplayPanel::showEvent(QShowEvent* event)
{
    render();
    QWidget::showEvent(event);
}

void CQuKdBDisplayPanel::render()
{
    const QString number = this->number();
    const int numberPoints = muted() ? 60 : 80;
    m_ui->m_pdBValue->setText(QStringLiteral("<span style=\"font-size:%1pt; font-weight:bold;\">%2</span>"
                                             "<span style=\"font-size:40pt;\"> dB</span>")
                                  .arg(numberPoints)
                                  .arg(number.toHtmlEscaped()));
}

// Slots connected directly run before the panel is hidden, since QWidget hides it only after this
// handler returns. A plain hide() does not come through here.
void CQuKdBDisplayPanel::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closed();
}
