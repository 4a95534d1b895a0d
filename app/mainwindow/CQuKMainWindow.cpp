#include "CQuKMainWindow.h"

#include "ui_CQuKMainWindow.h"

#include <QSlider>
#include <QWheelEvent>

CQuKMainWindow::CQuKMainWindow(QWidget* parent)
    : KvtControllerWindow(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::CQuKMainWindow>())
{
    m_ui->setupUi(this);
    setObjectName("m_pMainWindow");
    // The wheel over a slider moves the main level too, one position a notch, never the slider
    // under the pointer by its own steps.
    for (QSlider* slider : findChildren<QSlider*>())
        slider->installEventFilter(this);
}

CQuKMainWindow::~CQuKMainWindow() = default;

void CQuKMainWindow::setStatusTexts(const QString& count, const QString& network, const QString& videoDelay)
{
    m_ui->m_pLoudspeakerCountField->setText(count);
    m_ui->m_pNetworkStatusField->setText(network);
    m_ui->m_pVideoDelayField->setText(videoDelay);
}

void CQuKMainWindow::showFaderColumnOnly(bool faderOnly)
{
    // The full window's mute-all, bypass and network status give way to the fader twins and the
    // way back; the rest of the window goes with them.
    m_ui->m_pMainPane->setVisible(!faderOnly);
    m_ui->m_pMuteAllButton->setVisible(!faderOnly);
    m_ui->m_pByPassButton->setVisible(!faderOnly);
    m_ui->m_pNetworkStatusField->setVisible(!faderOnly);
    m_ui->m_pMuteAllFaderButton->setVisible(faderOnly);
    m_ui->m_pByPassFaderButton->setVisible(faderOnly);
    m_ui->m_pBackToMainButton->setVisible(faderOnly);
}

void CQuKMainWindow::restoreFaderColumn(QWidget* column)
{
    if (column == nullptr || column->parentWidget() == this)
        return;
    m_ui->m_pLayout->insertWidget(0, column);
    column->show();
}

bool CQuKMainWindow::isFaderOnly() const { return !m_ui->m_pBackToMainButton->isHidden(); }

void CQuKMainWindow::wheelEvent(QWheelEvent* event)
{
    if (m_pController == nullptr) {
        KvtControllerWindow::wheelEvent(event);
        return;
    }
    if (const int notches = m_wheelNotches.take(*event))
        m_pController->moveMainSlider(notches);
    event->accept();
}

bool CQuKMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && m_pController != nullptr) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return KvtControllerWindow::eventFilter(watched, event);
}
