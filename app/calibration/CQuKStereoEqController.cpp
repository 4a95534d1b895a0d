/*
 * Lets the user build a list of loudspeaker pairs and hands it to the calibration controller.
 * Opening clears the old state and fills two choice lists from an engine walk on the worker; each
 * selection is then checked against the other list and the pairs already taken. The serials lie
 * flat in mSerials, two to a table row, so the vector and the table have to change together. A
 * flag mutes the selection handler while the code itself changes the lists. OK and Cancel both end
 * in close(), which empties the list, so OK takes what it needs first.
 */
#include "CQuKStereoEqController.h"

#include "CEngineAPI.h"
#include "CQuKTunevoController.h"
#include "CalibrationPaths.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "PairChoiceDialog.h"
#include "Registry.h"
#include "StereoPairFiles.h"
#include "SupportFolder.h"
#include "ui_CQuKStereoEqWindow.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPointer>


using namespace calibration;

// For a label such as "A, B, 1234" the last word "1234" is returned; "--None--" or a blank label
// gives an empty string, which addPairToList refuses.
std::string KvtSerialOfLabel(const QString& label)
{
    const QStringList words = label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString last = words.last();
    for (QChar c : last)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return {};
    return last.toStdString();
}

CQuKStereoEqWindow::CQuKStereoEqWindow(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKStereoEqWindow>())
{
    m_ui->setupUi(this);
}

CQuKStereoEqWindow::~CQuKStereoEqWindow() = default;

CQuKStereoEqController::CQuKStereoEqController(CQuKTunevoController* tunevo)
    : KvtWindowController(tunevo)
    , m_tunevo(tunevo)
    , m_window(std::make_unique<CQuKStereoEqWindow>())
{
    m_window->setWindowModality(Qt::ApplicationModal);
    Ui::CQuKStereoEqWindow* ui = m_window->ui();
    connect(ui->mAddPairButton, &QPushButton::clicked, this, &CQuKStereoEqController::addPairToList);
    connect(ui->mRemovePairButton, &QPushButton::clicked, this, &CQuKStereoEqController::removePairToList);
    connect(ui->mOKButton, &QPushButton::clicked, this, &CQuKStereoEqController::oKClick);
    connect(ui->mCancelButton, &QPushButton::clicked, this, &CQuKStereoEqController::cancelClick);
    connect(ui->mHelpButton, &QPushButton::clicked, this, [this] { m_tunevo->KVTHelp(); });
    // The window's own close request takes the same way as the Cancel button.
    connect(m_window.get(), &KvtControllerWindow::closeRequested, this, &CQuKStereoEqController::cancelClick);
    connect(ui->mComboBoxLS1, &QComboBox::currentIndexChanged, this,
            [this] { comboBoxSelectionDidChange(m_window->ui()->mComboBoxLS1, m_window->ui()->mComboBoxLS2); });
    connect(ui->mComboBoxLS2, &QComboBox::currentIndexChanged, this,
            [this] { comboBoxSelectionDidChange(m_window->ui()->mComboBoxLS2, m_window->ui()->mComboBoxLS1); });
}

CQuKStereoEqController::~CQuKStereoEqController()
{
    // The shared slot may meanwhile hold another controller, which has to stay.
    if (GetSharedStereoEqController() == this)
        SetSharedStereoEqController(nullptr);
}

int CQuKStereoEqController::getHelpPageForWindow(const QWidget* window) const
{
    return window != nullptr && window == m_window.get() ? 36 : 0;
}

void CQuKStereoEqController::startStereoEq()
{
    SetSharedStereoEqController(this);
    mSerials.clear();
    mSheet = false;
    Ui::CQuKStereoEqWindow* ui = m_window->ui();
    ui->mPairList->setRowCount(0);
    ui->mAddPairButton->setEnabled(false);
    mLoudSelected1 = mLoudSelected2 = 0;
    // Emptying and filling the lists changes their current index, and the handler would take that
    // for a choice by the user.
    mIgnoreSelection = true;
    ResetChoiceLists(ui->mComboBoxLS1, ui->mComboBoxLS2);
    mIgnoreSelection = false;
    auto texts = std::make_shared<std::vector<std::string>>();
    QPointer<CQuKStereoEqController> self(this);
    EngineWorker::instance().post([self, texts] {
        // Both variables live outside the lambda and are captured by reference, so their values
        // last from one step of the walk to the next.
        int rid = 2, position = 0;
        *texts = WalkChoiceLabels([&rid, &position](char* text, char* channels) {
            return CEngineAPI::SearchMains(rid, position, text, channels);
        });
        PostToGui([self, texts] {
            if (!self)
                return;
            Ui::CQuKStereoEqWindow* ui = self->m_window->ui();
            self->mIgnoreSelection = true;
            FillChoiceLists(ui->mComboBoxLS1, ui->mComboBoxLS2, *texts);
            self->mIgnoreSelection = false;
            emit self->listsFilled();
        });
    });
}

bool CQuKStereoEqController::showSheet(const char* key, QComboBox* reset)
{
    if (!ShowChoiceSheet(this, mSheet, m_window.get(), key, reset, m_tunevo))
        return false;
    emit sheetShown(QString::fromLatin1(key));
    return true;
}

// `a` is the list that changed and `b` the other one. The new index of `a` is remembered, `b` is
// put back to its own remembered index if it has drifted, and then the pair is checked.
void CQuKStereoEqController::comboBoxSelectionDidChange(QComboBox* a, QComboBox* b)
{
    if (mIgnoreSelection)
        return;
    Ui::CQuKStereoEqWindow* ui = m_window->ui();
    const bool first = a == ui->mComboBoxLS1;
    (first ? mLoudSelected1 : mLoudSelected2) = a->currentIndex();
    mIgnoreSelection = true;
    if (b->currentIndex() != (first ? mLoudSelected2 : mLoudSelected1))
        b->setCurrentIndex(first ? mLoudSelected2 : mLoudSelected1);
    mIgnoreSelection = false;
    // Index 0 is the entry without a loudspeaker and -1 means nothing is selected; neither can be
    // part of a pair.
    if (a->currentIndex() < 1) {
        ui->mAddPairButton->setEnabled(false);
        return;
    }
    if (a->currentIndex() == b->currentIndex()) {
        showSheet("You cannot select the same loudspeaker in both list", a);
    } else {
        const std::string serial = KvtSerialOfLabel(a->currentText());
        if (std::find(mSerials.begin(), mSerials.end(), serial) != mSerials.end())
            showSheet("You cannot select the same loudspeaker twice!", a);
    }
    // Runs after a sheet as well, so the button follows whatever the lists hold by then.
    updateAddButton();
}

void CQuKStereoEqController::updateAddButton()
{
    Ui::CQuKStereoEqWindow* ui = m_window->ui();
    // The table holds 15 pairs: Add stops there.
    ui->mAddPairButton->setEnabled(ui->mComboBoxLS1->currentIndex() > 0 && ui->mComboBoxLS2->currentIndex() > 0 &&
                                   static_cast<int>(mSerials.size()) < 2 * kMostPairs);
}

// Checks everything again instead of relying on the button's state, since the serials come from
// label text and may be empty or equal although the indexes differ.
void CQuKStereoEqController::addPairToList()
{
    Ui::CQuKStereoEqWindow* ui = m_window->ui();
    mIgnoreSelection = true;
    // The remembered indexes are put back first, so the pair added is the one the handler last
    // recorded.
    ui->mComboBoxLS1->setCurrentIndex(mLoudSelected1);
    ui->mComboBoxLS2->setCurrentIndex(mLoudSelected2);
    mIgnoreSelection = false;
    const std::string s1 = KvtSerialOfLabel(ui->mComboBoxLS1->currentText());
    const std::string s2 = KvtSerialOfLabel(ui->mComboBoxLS2->currentText());
    const bool taken = std::find(mSerials.begin(), mSerials.end(), s1) != mSerials.end() ||
        std::find(mSerials.begin(), mSerials.end(), s2) != mSerials.end();
    if (ui->mComboBoxLS1->currentIndex() < 1 || ui->mComboBoxLS2->currentIndex() < 1 || s1.empty() || s2.empty() ||
        s1 == s2 || taken || static_cast<int>(mSerials.size()) >= 2 * kMostPairs) {
        showSheet("Selection not possible", nullptr);
        return;
    }
    const int row = ui->mPairList->rowCount();
    ui->mPairList->setRowCount(row + 1);
    ui->mPairList->setItem(
        row, 0,
        new QTableWidgetItem(ui->mComboBoxLS1->currentText() + QStringLiteral("+") + ui->mComboBoxLS2->currentText()));
    // Row r owns the serials 2r and 2r + 1: the third pair, row 2, lands at 4 and 5.
    // removePairToList relies on this order.
    mSerials.push_back(s1);
    mSerials.push_back(s2);
    // The handler is not muted here, so these changes also set the remembered indexes back to 0.
    ui->mComboBoxLS2->setCurrentIndex(0);
    ui->mComboBoxLS1->setCurrentIndex(0);
    updateAddButton();
}

void CQuKStereoEqController::removePairToList()
{
    Ui::CQuKStereoEqWindow* ui = m_window->ui();
    const QList<QTableWidgetItem*> selected = ui->mPairList->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    // Row 3 needs the serials 6 and 7, so at least 8 have to be present before anything is erased.
    if (row < 0 || 2 * row + 1 >= static_cast<int>(mSerials.size()))
        return;
    mSerials.erase(mSerials.begin() + 2 * row, mSerials.begin() + 2 * row + 2);
    ui->mPairList->removeRow(row);
    updateAddButton();
}

void CQuKStereoEqController::oKClick()
{
    // Two serials make one pair; counted here because close() clears the list.
    const int pairs = static_cast<int>(mSerials.size() / 2);
    const bool written = WriteChosenLines(CalibrationSupportFolder(), kStereoFile, [this](std::string_view marovi) {
        return StereoPairLines(marovi, mSerials, m_tunevo->getSecondaryPoints());
    });
    m_tunevo->setPairs(pairs);
    // Stereo is switched on only when the file was written, while the number of pairs is reported
    // either way.
    m_tunevo->setStereo(written);
    close();
}

void CQuKStereoEqController::cancelClick() { close(); }

// Shared end of OK and Cancel: empties the list and the table together, then lets the calibration
// controller end the dialog.
void CQuKStereoEqController::close()
{
    mSerials.clear();
    m_window->ui()->mPairList->setRowCount(0);
    m_tunevo->stereoEqCancel();
}
