/*
 * Keeps a reference level in half-dB steps, shows it in a text field and a stepper, and reports
 * user actions as signals. Levels given to showLevel and typed text both pass through
 * KvtSPLReferenceLevel, and m_shown stands in when a value is unusable. The receiver of a signal
 * reads typedLevel or counterLevel and brings the two controls into line with showLevel or
 * showCounterInText.
 */
#include "CQuKSPLReferenceWindow.h"

#include "ui_CQuKSPLReferenceWindow.h"

#include <QCloseEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

std::optional<double> KvtSPLReferenceLevel(double value)
{
    // std::clamp would pass a NaN through unchanged and turn an infinity into a plausible 100.0.
    if (!std::isfinite(value))
        return std::nullopt;
    // Held to the range first, so that no huge value meets the rounding, then rounded toward zero
    // to half a dB, then held again: 100.7 is 100.0, never 100.5.
    const double held = std::clamp(value, -1000.0, 1000.0);
    // Doubling makes half dB whole steps: 72.9 gives 145.8, cut to 145, back to 72.5.
    const double half = std::trunc(held * 2.0) / 2.0;
    return std::clamp(half, kSPLReferenceMin, kSPLReferenceMax);
}

std::optional<double> KvtParseSPLReference(const QString& text)
{
    QString t = text.trimmed();
    // "72,5" reads as 72.5, while "1,000.5" becomes "1.000.5" and is refused.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return KvtSPLReferenceLevel(value);
}

CQuKSPLReferenceWindow::CQuKSPLReferenceWindow(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::CQuKSPLReferenceWindow>())
{
    m_ui->setupUi(this);
    setObjectName("m_pCalibrationWindow");
    connect(m_ui->m_pCalibrationText, &QLineEdit::returnPressed, this, &CQuKSPLReferenceWindow::textEdited);
    // valueChanged also fires when code sets the value, unlike the clicked signals below, which
    // setChecked doesn't raise.
    connect(m_ui->m_pCounter, &QDoubleSpinBox::valueChanged, this, &CQuKSPLReferenceWindow::counterChanged);
    connect(m_ui->m_pTestButton, &QCheckBox::clicked, this, &CQuKSPLReferenceWindow::testToggled);
    connect(m_ui->m_pFindNext, &QPushButton::clicked, this, &CQuKSPLReferenceWindow::findNextClicked);
    connect(m_ui->m_pOKCalibration, &QPushButton::clicked, this, &CQuKSPLReferenceWindow::okClicked);
    connect(m_ui->m_pCancelCalibration, &QPushButton::clicked, this, &CQuKSPLReferenceWindow::cancelClicked);
}

CQuKSPLReferenceWindow::~CQuKSPLReferenceWindow() = default;

void CQuKSPLReferenceWindow::showLevel(double level)
{
    // A level that is not finite leaves the previous one in place, and the controls show that
    // again.
    m_shown = KvtSPLReferenceLevel(level).value_or(m_shown);
    m_ui->m_pCalibrationText->setText(QString::asprintf("%.1f", m_shown));
    // Without the blocker, setValue would emit counterChanged as if the user had stepped.
    const QSignalBlocker quiet(m_ui->m_pCounter);
    m_ui->m_pCounter->setValue(m_shown);
}

// The field itself is not rewritten: a typed 120 returns 100.0 while the text still reads 120.
double CQuKSPLReferenceWindow::typedLevel() const
{
    return KvtParseSPLReference(m_ui->m_pCalibrationText->text()).value_or(m_shown);
}

double CQuKSPLReferenceWindow::counterLevel() const { return m_ui->m_pCounter->value(); }

// m_shown stays as it was, so typedLevel still falls back to the level last kept by showLevel.
void CQuKSPLReferenceWindow::showCounterInText()
{
    m_ui->m_pCalibrationText->setText(QString::asprintf("%.1f", m_ui->m_pCounter->value()));
}

QLineEdit* CQuKSPLReferenceWindow::text() const { return m_ui->m_pCalibrationText; }
QDoubleSpinBox* CQuKSPLReferenceWindow::counter() const { return m_ui->m_pCounter; }
QCheckBox* CQuKSPLReferenceWindow::useButton() const { return m_ui->m_pDisableButton; }
QCheckBox* CQuKSPLReferenceWindow::testButton() const { return m_ui->m_pTestButton; }
QAbstractButton* CQuKSPLReferenceWindow::findNextButton() const { return m_ui->m_pFindNext; }
QAbstractButton* CQuKSPLReferenceWindow::okButton() const { return m_ui->m_pOKCalibration; }
QAbstractButton* CQuKSPLReferenceWindow::cancelButton() const { return m_ui->m_pCancelCalibration; }

// The text, the stepper and useButton stay enabled while busy.
void CQuKSPLReferenceWindow::setBusy(bool busy)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->m_pFindNext, m_ui->m_pOKCalibration,
                                                      m_ui->m_pCancelCalibration, m_ui->m_pTestButton})
        w->setEnabled(!busy);
}

void CQuKSPLReferenceWindow::closeEvent(QCloseEvent* event)
{
    // The close box cancels; the controller closes the window.
    event->ignore();
    // Sent even while setBusy has Cancel disabled, so the receiver must be ready for it then.
    emit cancelClicked();
}
