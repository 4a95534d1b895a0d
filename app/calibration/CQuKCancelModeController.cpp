/*
 * Runs a modal dialog that takes two different subwoofers and a distance, and hands them to the
 * calibration controller. Starting it resets the fields and has the engine worker collect the
 * subwoofer labels, which fill both lists back on the GUI thread. The list handlers then decide
 * when Add is enabled; Add keeps the two serials and enables OK, and OK writes the file and
 * closes. Code that changes a list itself sets mIgnoreSelection around the change, so the handlers
 * react to the user only, and must update the remembered selections by hand.
 */
#include "CQuKCancelModeController.h"

#include "CEngineAPI.h"
#include "CQuKStereoEqController.h"
#include "CQuKTunevoController.h"
#include "CalibrationPaths.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "PairChoiceDialog.h"
#include "Registry.h"
#include "StereoPairFiles.h"
#include "SupportFolder.h"
#include "ui_CQuKCancelModeWindow.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>

#include <cmath>
#include <limits>
#include <vector>

using namespace calibration;

// Text such as "1,5", "nan" or "-2" gives none. The upper bound is the largest float, not the
// largest double, because the distance is handed on as a float: "1e39" is a valid double but is
// refused here.
std::optional<double> KvtParseDistance(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // QString::toDouble reads the C locale whatever the process's locale is.
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0.0 || value > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return value;
}

CQuKCancelModeWindow::CQuKCancelModeWindow(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKCancelModeWindow>())
{
    m_ui->setupUi(this);
}

CQuKCancelModeWindow::~CQuKCancelModeWindow() = default;

void CQuKCancelModeWindow::keyPressEvent(QKeyEvent* event)
{
    // A default button that is disabled is passed over. Before the first pair is taken, OK is the
    // default but disabled, so Return presses nothing here and goes on to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QPushButton* button : {m_ui->mButtonAdd, m_ui->mButtonOK}) {
            if (button->isDefault() && button->isEnabled() && button->isVisible()) {
                button->click();
                event->accept();
                return;
            }
        }
    }
    KvtControllerWindow::keyPressEvent(event);
}

CQuKCancelModeController::CQuKCancelModeController(CQuKTunevoController* tunevo)
    : KvtWindowController(tunevo)
    , m_tunevo(tunevo)
    , m_window(std::make_unique<CQuKCancelModeWindow>())
{
    m_window->setWindowModality(Qt::ApplicationModal);
    Ui::CQuKCancelModeWindow* ui = m_window->ui();
    // Only the window's own Return handling presses a button.
    for (QPushButton* button : {ui->mButtonAdd, ui->mButtonOK, ui->mButtonCancel})
        button->setAutoDefault(false);
    connect(ui->mButtonAdd, &QPushButton::clicked, this, &CQuKCancelModeController::addButtonClick);
    connect(ui->mButtonOK, &QPushButton::clicked, this, &CQuKCancelModeController::oKButtonClick);
    connect(ui->mButtonCancel, &QPushButton::clicked, this, &CQuKCancelModeController::cancelButtonClick);
    // Closing the window by its frame takes the same path as Cancel, so the calibration controller
    // is told in both cases.
    connect(m_window.get(), &KvtControllerWindow::closeRequested, this, &CQuKCancelModeController::cancelButtonClick);
    // Each list passes itself first and the other list second; subwooferListChanged relies on this
    // order to know which one the user changed.
    connect(ui->mComboMainSubwoofer, &QComboBox::currentIndexChanged, this, [this] {
        subwooferListChanged(m_window->ui()->mComboMainSubwoofer, m_window->ui()->mComboCancelModeSubwoofer);
    });
    connect(ui->mComboCancelModeSubwoofer, &QComboBox::currentIndexChanged, this, [this] {
        subwooferListChanged(m_window->ui()->mComboCancelModeSubwoofer, m_window->ui()->mComboMainSubwoofer);
    });
    connect(ui->mComboDistance, &QComboBox::currentIndexChanged, this, &CQuKCancelModeController::unitListChanged);
    // A corrected distance clears the mark.
    connect(ui->mTextboxDistance, &QLineEdit::textEdited, this, [this] { markDistance(false); });
}

// The shared pointer is cleared only while it still names this object; another controller that has
// registered itself since stays registered.
CQuKCancelModeController::~CQuKCancelModeController()
{
    if (GetSharedCancelModeController() == this)
        SetSharedCancelModeController(nullptr);
}

int CQuKCancelModeController::getHelpPageForWindow(const QWidget* window) const
{
    return window != nullptr && window == m_window.get() ? -1 : 0;
}

void CQuKCancelModeController::setDefaultButton(QPushButton* button)
{
    Ui::CQuKCancelModeWindow* ui = m_window->ui();
    ui->mButtonAdd->setDefault(button == ui->mButtonAdd);
    ui->mButtonOK->setDefault(button == ui->mButtonOK);
}

// Value and text are stored as a pair, so later reads can tell whether the user has typed over the
// field. The mark is cleared explicitly because setText does not emit textEdited, the signal that
// clears it otherwise.
void CQuKCancelModeController::showDistance(double value)
{
    m_shownValue = value;
    m_shownText = QString::number(value, 'f', 2);
    m_window->ui()->mTextboxDistance->setText(m_shownText);
    markDistance(false);
}

void CQuKCancelModeController::markDistance(bool bad)
{
    QLineEdit* field = m_window->ui()->mTextboxDistance;
    // The property holds the present state, so typing in an unmarked field does not set the style
    // sheet again at every key. An unset property reads as false, which matches a new field.
    if (field->property("invalid").toBool() == bad)
        return;
    field->setProperty("invalid", bad);
    field->setStyleSheet(bad ? QStringLiteral("QLineEdit { border: 2px solid #c00000; }") : QString());
}

std::optional<float> CQuKCancelModeController::distanceInMetres()
{
    const QString text = m_window->ui()->mTextboxDistance->text();
    // Unchanged text stands for the unrounded value. One metre shown as "39.37" inches is read as
    // 39.3700787... and gives 1 m again, where parsing the text would give 0.999998 m.
    std::optional<double> value = text == m_shownText ? std::optional<double>(m_shownValue) : KvtParseDistance(text);
    if (value && mCurrentUnit == kInches)
        value = *value * kMetresPerInch;
    if (!value || !std::isfinite(static_cast<float>(*value))) {
        markDistance(true);
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

// Brings the dialog back to its first state, whatever an earlier run left behind. OK stays
// disabled until Add has taken a pair.
void CQuKCancelModeController::startCancelModeController()
{
    Ui::CQuKCancelModeWindow* ui = m_window->ui();
    SetSharedCancelModeController(this);
    m_mainSerial.clear();
    m_cancelSerial.clear();
    mSheet = false;
    setDefaultButton(ui->mButtonOK);
    ui->mButtonOK->setEnabled(false);
    ui->mButtonAdd->setEnabled(false);
    ui->mChosenLabel->setText(QString());
    // If the unit list still stood on inches, setting it to metres would run unitListChanged and
    // convert the old distance. With the handler silenced, mCurrentUnit has to be set here as
    // well.
    mIgnoreSelection = true;
    ui->mComboDistance->setCurrentIndex(kMetres);
    mCurrentUnit = kMetres;
    showDistance(0.0);
    ResetChoiceLists(ui->mComboMainSubwoofer, ui->mComboCancelModeSubwoofer);
    mMainSubSelection = mCancelSubSelection = 0;
    mIgnoreSelection = false;
    // The job and the GUI callback share this vector: the worker fills it completely before
    // posting the callback, so the two threads do not use it at the same time.
    auto texts = std::make_shared<std::vector<std::string>>();
    QPointer<CQuKCancelModeController> self(this);
    EngineWorker::instance().post([self, texts] {
        // The number moves on after each call, whether or not something was found, so the walk
        // never asks for the same one twice.
        int rid = 2;
        *texts = WalkChoiceLabels([&rid](char* text, char* channels) {
            const bool found = CEngineAPI::SearchSubwoofers(rid, text, channels);
            ++rid;
            return found;
        });
        // The controller may be destroyed while the search runs. The pointer is therefore tested
        // on the GUI thread, just before the widgets are touched.
        PostToGui([self, texts] {
            if (!self)
                return;
            Ui::CQuKCancelModeWindow* ui = self->m_window->ui();
            self->mIgnoreSelection = true;
            FillChoiceLists(ui->mComboMainSubwoofer, ui->mComboCancelModeSubwoofer, *texts);
            self->mMainSubSelection = self->mCancelSubSelection = 0;
            self->mIgnoreSelection = false;
            emit self->listsFilled();
        });
    });
}

bool CQuKCancelModeController::showSheet(const char* key, QComboBox* reset)
{
    // The signal goes out only when ShowChoiceSheet reports true, and the caller gets the same
    // answer.
    if (!ShowChoiceSheet(this, mSheet, m_window.get(), key, reset, m_tunevo))
        return false;
    emit sheetShown(QString::fromLatin1(key));
    return true;
}

void CQuKCancelModeController::unitListChanged()
{
    if (mIgnoreSelection)
        return;
    QComboBox* units = m_window->ui()->mComboDistance;
    const int unit = units->currentIndex();
    if (unit == mCurrentUnit)
        return;
    const QString text = m_window->ui()->mTextboxDistance->text();
    const std::optional<double> value =
        text == m_shownText ? std::optional<double>(m_shownValue) : KvtParseDistance(text);
    if (!value) {
        // Nothing to convert: the unit stays what the shown text is in.
        markDistance(true);
        mIgnoreSelection = true;
        units->setCurrentIndex(mCurrentUnit);
        mIgnoreSelection = false;
        return;
    }
    // The value is still in the old unit here, and `unit` is the new one: 2.54 m becomes 2.54 /
    // 0.0254 = 100.00 inches, and switching back multiplies again. showDistance also removes a
    // mark left by an earlier bad entry.
    showDistance(unit == kInches ? *value / kMetresPerInch : *value * kMetresPerInch);
    mCurrentUnit = unit;
}

// `a` is the list just changed, `b` the other one. The new index of `a` is remembered, `b` is put
// back on its own remembered index if it differs, and Add is enabled only for two different real
// entries.
void CQuKCancelModeController::subwooferListChanged(QComboBox* a, QComboBox* b)
{
    if (mIgnoreSelection)
        return;
    Ui::CQuKCancelModeWindow* ui = m_window->ui();
    const bool main = a == ui->mComboMainSubwoofer;
    (main ? mMainSubSelection : mCancelSubSelection) = a->currentIndex();
    const int other = main ? mCancelSubSelection : mMainSubSelection;
    mIgnoreSelection = true;
    if (b->currentIndex() != other)
        b->setCurrentIndex(other);
    mIgnoreSelection = false;
    // Index 0 is the "Select" entry and -1 means no entry at all; neither can be half of a pair.
    if (a->currentIndex() < 1) {
        ui->mButtonAdd->setEnabled(false);
        return;
    }
    // The sheet gets `a` as the list to reset, so the test below reads both indexes afresh instead
    // of relying on the ones compared here.
    if (a->currentIndex() == b->currentIndex())
        showSheet("You cannot select the same loudspeaker in both list", a);
    if (ui->mComboMainSubwoofer->currentIndex() > 0 && ui->mComboCancelModeSubwoofer->currentIndex() > 0 &&
        ui->mComboMainSubwoofer->currentIndex() != ui->mComboCancelModeSubwoofer->currentIndex()) {
        // Both chosen: Return now presses Add.
        ui->mButtonAdd->setEnabled(true);
        setDefaultButton(ui->mButtonAdd);
    } else {
        ui->mButtonAdd->setEnabled(false);
    }
}

// Takes the pair shown in the lists. A refused pair leaves one taken earlier, and the state of OK,
// as they were. The distance is read in both cases; an unusable one only marks the field and does
// not undo the pair.
void CQuKCancelModeController::addButtonClick()
{
    Ui::CQuKCancelModeWindow* ui = m_window->ui();
    mIgnoreSelection = true;
    ui->mComboMainSubwoofer->setCurrentIndex(mMainSubSelection);
    ui->mComboCancelModeSubwoofer->setCurrentIndex(mCancelSubSelection);
    mIgnoreSelection = false;
    const std::string mainSerial = KvtSerialOfLabel(ui->mComboMainSubwoofer->currentText());
    const std::string cancelSerial = KvtSerialOfLabel(ui->mComboCancelModeSubwoofer->currentText());
    // The serials are compared as well as the rows, so two rows that carry the same serial are
    // refused, and so is a label that yields no serial.
    if (ui->mComboMainSubwoofer->currentIndex() > 0 && ui->mComboCancelModeSubwoofer->currentIndex() > 0 &&
        !mainSerial.empty() && !cancelSerial.empty() && mainSerial != cancelSerial) {
        m_mainSerial = mainSerial;
        m_cancelSerial = cancelSerial;
        // The pair taken, to be seen once both lists are back on "Select".
        ui->mChosenLabel->setText(qtTrId("CancelMode_Chosen_Main") + QLatin1Char(' ') +
                                  ui->mComboMainSubwoofer->currentText() + QLatin1Char('\n') +
                                  qtTrId("CancelMode_Chosen_Cancel") + QLatin1Char(' ') +
                                  ui->mComboCancelModeSubwoofer->currentText());
        m_tunevo->setCancelModeSubs(1);
        mIgnoreSelection = true;
        // The handler is silenced during this reset, so the remembered selections are cleared and
        // Add is disabled by hand below.
        ui->mComboMainSubwoofer->setCurrentIndex(0);
        ui->mComboCancelModeSubwoofer->setCurrentIndex(0);
        mMainSubSelection = mCancelSubSelection = 0;
        mIgnoreSelection = false;
        ui->mButtonAdd->setEnabled(false);
        ui->mButtonOK->setEnabled(true);
        setDefaultButton(ui->mButtonOK);
    } else {
        showSheet("Selection not possible", nullptr);
    }
    // The distance as it stands now (OK reads it again).
    if (const std::optional<float> metres = distanceInMetres())
        m_tunevo->setCancelDistance(*metres);
}

void CQuKCancelModeController::oKButtonClick()
{
    // Add sets both serials together and starting the dialog clears both, so an empty one means
    // that no pair has been taken.
    if (m_mainSerial.empty() || m_cancelSerial.empty())
        return;
    // A distance changed after Add counts; one that is no distance stops here.
    const std::optional<float> metres = distanceInMetres();
    // The dialog stays open with the pair kept, and nothing is handed over or written until the
    // marked field is corrected.
    if (!metres) {
        m_window->ui()->mTextboxDistance->setFocus();
        return;
    }
    m_tunevo->setCancelDistance(*metres);
    const bool written = WriteChosenLines(CalibrationSupportFolder(), kCancelSubFile, [this](std::string_view marovi) {
        return CancelModeLines(marovi, m_mainSerial, m_cancelSerial);
    });
    // The result of the write is passed on, so a failed write reports false; the dialog closes
    // either way.
    m_tunevo->setCancelMode(written);
    close();
}

void CQuKCancelModeController::cancelButtonClick() { close(); }

// Shared by OK and Cancel, so cancelModeCancel is also called after a successful OK, following
// setCancelMode.
void CQuKCancelModeController::close()
{
    setDefaultButton(m_window->ui()->mButtonOK);
    m_tunevo->cancelModeCancel();
}
