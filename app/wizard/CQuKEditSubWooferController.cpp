/*
 * Edits the cable, channels and name of the engine's current loudspeaker, either in a system
 * window or as a wizard page. addData() loads the texts, shows the subwoofer or the monitor part
 * and passes the stored cables through cableSel() or cableSel11(), the same handlers the combo
 * boxes call with sender true. User choices go straight to the engine, after which the combo boxes
 * are refilled. A combo index is also the engine's cable number, with 0 for no cable.
 */
#include "CQuKEditSubWooferController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKLenght20Text.h"
#include "CQuKSystemController.h"
#include "EngineMutex.h"
#include "KVTTypes.h"
#include "NameLimits.h"
#include "ui_CQuKEditSubWooferController.h"

#include <QMessageBox>
#include <QSignalBlocker>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr int kInputs = 4;
constexpr int kNameSlot = 30; // the record's name field: 29 bytes of UTF-8 and the NUL
constexpr int kChannelNameSlot = 64; // what CheckInput1 and GetChannelNames write at most

const QString kNone = QStringLiteral("-None");

QString FromEngine(const char* text) { return QString::fromUtf8(text); }

// EngineLock around a bus-touching call in the system window; the wizard's page action already
// holds it for the whole action.
class OptionalEngineLock {
public:
    explicit OptionalEngineLock(bool take)
    {
        // Once taken, the lock lasts until the end of the scope that declares this object, so
        // callers open a block to keep it short. With take false the optional stays empty and
        // nothing is released.
        if (take)
            m_lock.emplace();
    }

private:
    std::optional<EngineLock> m_lock;
};

} // namespace

CQuKEditSubWooferController::CQuKEditSubWooferController(Mode mode, QWidget* parent)
    : KvtControllerWindow(parent)
    , m_mode(mode)
    , m_ui(std::make_unique<Ui::CQuKEditSubWooferController>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("m_pEditInputWindow"));
    m_ui->m_pCancelInputButton->setObjectName(QStringLiteral("m_pCancelInputButton"));
    m_ui->m_pNameOfSW->setValidator(new CQuKLenght20Text(m_ui->m_pNameOfSW));
    m_ui->m_pNameOfSW->setAccessibleName(qtTrId("EditInput_NameLabel"));

    for (int i = 0; i < kInputs; ++i) {
        // activated and clicked are emitted for the user's actions and not for setCurrentIndex()
        // or setChecked(), so filling the widgets from code does not run these handlers.
        connect(subCombo(i), qOverload<int>(&QComboBox::activated), this,
                [this, i] { act([this, i] { cableSel(i, true); }); });
        connect(boxA(i), &QCheckBox::clicked, this,
                [this, i](bool on) { act([this, i, on] { bassMan(i, false, on); }); });
        connect(boxB(i), &QCheckBox::clicked, this,
                [this, i](bool on) { act([this, i, on] { bassMan(i, true, on); }); });
    }
    connect(m_ui->m_pIsSlave, &QCheckBox::clicked, this, [this] { act([this] { useAsSlave(true); }); });
    connect(m_ui->m_pInputCom11, qOverload<int>(&QComboBox::activated), this,
            [this] { act([this] { cableSel11(true); }); });
    connect(m_ui->m_pSel1, &QCheckBox::clicked, this, [this] { act([this] { reproduce1A(true); }); });
    connect(m_ui->m_pSel1B, &QCheckBox::clicked, this, [this] { act([this] { reproduce1B(true); }); });
    connect(m_ui->m_pNameOfSW, &QLineEdit::returnPressed, this, [this] { act([this] { textAction(); }); });
    connect(m_ui->m_pTestToneButton, &QPushButton::clicked, this, [this] { act([this] { testTone(); }); });

    const bool wizardPage = wizard();
    for (QPushButton* button : {m_ui->m_pConnectionHelp, m_ui->m_pConnectionBack, m_ui->m_pConnectionNext})
        button->setVisible(wizardPage);
    m_ui->m_pSaveInputButton->setVisible(!wizardPage);
    if (wizardPage) {
        setObjectName(QStringLiteral("m_pSubwooferConnection"));
        m_ui->m_pSaveInputButton->setDefault(false);
        m_ui->m_pConnectionNext->setDefault(true);
        m_ui->m_pMainText1->setText(qtTrId("Wizard_Connection_MainText1"));
        // A wizard page serves as its own title window and as the parent of its alerts.
        m_pSpeakerWindow = this;
        m_pThisWindow = this;
    }
}

void CQuKEditSubWooferController::act(const std::function<void()>& action)
{
    if (!wizard()) {
        action();
        return;
    }
    // One lock spans the whole action, so the code it runs must not lock again in the wizard;
    // hence OptionalEngineLock(!wizard()) below. Direct calls such as addData() do not pass
    // through here, so a wizard caller must already hold the lock.
    EngineLock lock;
    action();
}

QPushButton* CQuKEditSubWooferController::wizardButton(const char* name) const
{
    return findChild<QPushButton*>(QLatin1String(name));
}

// Defaulted here because unique_ptr needs the generated form's complete type to delete it.
CQuKEditSubWooferController::~CQuKEditSubWooferController() = default;

void CQuKEditSubWooferController::setSysController(CQuKSystemController* controller)
{
    m_pSystemController = controller;
}

QPushButton* CQuKEditSubWooferController::saveButton() const { return m_ui->m_pSaveInputButton; }

QPushButton* CQuKEditSubWooferController::cancelButton() const { return m_ui->m_pCancelInputButton; }

QWidget* CQuKEditSubWooferController::titleWindow() const
{
    // The const_cast is needed because this const method hands out a widget whose title the caller
    // changes.
    return wizard() && m_pSpeakerWindow ? m_pSpeakerWindow.data() : const_cast<CQuKEditSubWooferController*>(this);
}

QComboBox* CQuKEditSubWooferController::subCombo(int input) const
{
    // The input must be 0 to 3, as in the loops over kInputs; boxA() and boxB() use the same
    // numbering.
    QComboBox* combos[kInputs] = {m_ui->m_InputCom1, m_ui->m_InputCom2, m_ui->m_InputCom3, m_ui->m_InputCom4};
    return combos[input];
}

QCheckBox* CQuKEditSubWooferController::boxA(int input) const
{
    QCheckBox* boxes[kInputs] = {m_ui->m_pBass1, m_ui->m_pBass2, m_ui->m_pBass3, m_ui->m_pBass4};
    return boxes[input];
}

QCheckBox* CQuKEditSubWooferController::boxB(int input) const
{
    QCheckBox* boxes[kInputs] = {m_ui->m_pBass1B, m_ui->m_pBass2B, m_ui->m_pBass3B, m_ui->m_pBass4B};
    return boxes[input];
}

// ---- Filling ------------------------------------------------------------------------------------

void CQuKEditSubWooferController::addData()
{
    // The cable lists must be in place first, since the steps further down select entries by
    // index.
    clear();
    char name[KVT_TABLE_TEXT_SIZE] = "", model[KVT_TABLE_TEXT_SIZE] = "", serial[KVT_TABLE_TEXT_SIZE] = "";
    char hardware[KVT_TABLE_TEXT_SIZE] = "", controller[KVT_TABLE_TEXT_SIZE] = "", dsp[KVT_TABLE_TEXT_SIZE] = "";
    CEngineAPI::GetLoudspeakerString(name, model, serial, hardware, controller, dsp);
    // TempName is the base for later rename checks: a field text equal to it counts as unchanged.
    // It moves on only when the engine accepts a new name.
    TempName = FromEngine(name);
    m_pOldName = TempName;
    {
        // The loaded name may be longer than the field takes; it is shown as it stands.
        QSignalBlocker block(m_ui->m_pNameOfSW);
        const QValidator* validator = m_ui->m_pNameOfSW->validator();
        m_ui->m_pNameOfSW->setValidator(nullptr);
        m_ui->m_pNameOfSW->setText(TempName);
        m_ui->m_pNameOfSW->setValidator(validator);
    }
    m_ui->m_pModelNo->setText(FromEngine(model));
    m_ui->m_pSerialNo->setText(FromEngine(serial));
    setSerialString(FromEngine(serial));

    m_subwoofer = CEngineAPI::SubwooferType();
    // A loudspeaker that is neither a subwoofer nor two-way or three-way gets neither part, and no
    // cable data is loaded for it.
    const bool monitor = !m_subwoofer && (CEngineAPI::TwoWayType() || CEngineAPI::ThreeWayType());
    // Visibility is settled before the data is added, because in the wizard cableSel() returns
    // early when m_pBoxSub1 is hidden. isHidden() reflects this call even while the window itself
    // is not yet on screen.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->m_pBoxSub1), static_cast<QWidget*>(m_ui->m_pBoxSub2),
                       static_cast<QWidget*>(m_ui->m_pSubText), static_cast<QWidget*>(m_ui->m_pSubText1),
                       static_cast<QWidget*>(m_ui->m_pIsSlave)})
        w->setVisible(m_subwoofer);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->m_pDescSub), static_cast<QWidget*>(m_ui->m_pText1Sub)})
        w->setVisible(m_subwoofer && !wizard());
    for (QWidget* w : {static_cast<QWidget*>(m_ui->m_pBoxMain1), static_cast<QWidget*>(m_ui->m_pBoxMain2),
                       static_cast<QWidget*>(m_ui->m_pMainText), static_cast<QWidget*>(m_ui->m_pMainText1)})
        w->setVisible(monitor);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->m_pDescLoud), static_cast<QWidget*>(m_ui->m_pText1Loud)})
        w->setVisible(monitor && !wizard());
    if (m_subwoofer)
        AddSubwooferData();
    else if (monitor)
        AddMonitorData();
    adjustSize(); // the window fits the part it shows
    OptionalEngineLock lock(!wizard());
    CEngineAPI::MakeSound();
}

void CQuKEditSubWooferController::clear()
{
    the_pArray.clear();
    the_pArray << QStringLiteral("-no cable-");
    // The engine's names count from 0 but land one place later, after "-no cable-". With two
    // cables the list has indexes 0, 1 and 2, and index 2 is cable number 2. The loop ends at the
    // first index the engine has no name for.
    for (unsigned i = 0;; ++i) {
        char text[KVT_TABLE_TEXT_SIZE] = "";
        if (!CEngineAPI::GetAllChannelNames(text, i))
            break;
        text[sizeof text - 1] = '\0';
        the_pArray << FromEngine(text);
    }
    m_filling = true;
    for (QComboBox* combo :
         {m_ui->m_InputCom1, m_ui->m_InputCom2, m_ui->m_InputCom3, m_ui->m_InputCom4, m_ui->m_pInputCom11}) {
        QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(the_pArray);
        // Selections are lost here, so whoever calls clear() has to put them back.
        combo->setCurrentIndex(0);
    }
    m_filling = false;
}

void CQuKEditSubWooferController::refreshCombos()
{
    // The monitor's combo box is set again by its own action; only the subwoofer's keep theirs.
    int kept[kInputs];
    // Saved before clear() sets the boxes to 0. What a box shows counts here, not what the engine
    // stores, so a handler that refuses a cable must reset its box before it calls this.
    for (int i = 0; i < kInputs; ++i)
        kept[i] = subCombo(i)->currentIndex();
    const int keptMonitor = m_ui->m_pInputCom11->currentIndex();
    clear();
    for (int i = 0; i < kInputs; ++i) {
        // currentIndex() is -1 in a box without a selection; only then is the engine's stored
        // cable used. An index past the end of the new list falls back to 0.
        const int index = kept[i] >= 0 ? kept[i] : CEngineAPI::GetSubCable(i);
        QSignalBlocker block(subCombo(i));
        subCombo(i)->setCurrentIndex(index < the_pArray.size() ? index : 0);
    }
    // The wizard keeps the monitor selection as shown, while the system window reads it from the
    // engine. For a subwoofer in the system window the box stays at 0.
    if (wizard()) {
        QSignalBlocker block(m_ui->m_pInputCom11);
        m_ui->m_pInputCom11->setCurrentIndex(keptMonitor >= 0 && keptMonitor < the_pArray.size() ? keptMonitor : 0);
    } else if (!m_subwoofer) {
        const int cable = CEngineAPI::GetMonCable();
        QSignalBlocker block(m_ui->m_pInputCom11);
        m_ui->m_pInputCom11->setCurrentIndex(cable >= 0 && cable < the_pArray.size() ? cable : 0);
    }
}

void CQuKEditSubWooferController::visibleItems(bool subwoofer)
{
    const bool singleWire = CEngineAPI::CheckMode();
    if (subwoofer) {
        titleWindow()->setWindowTitle(QStringLiteral("Vartelo Kovanti - Subwoofer Connection"));
        for (int i = 0; i < kInputs; ++i)
            boxB(i)->setVisible(singleWire);
        m_ui->m_pIsSlave->setVisible(true);
    } else {
        titleWindow()->setWindowTitle(QStringLiteral("Vartelo Kovanti - Loudspeaker Connection"));
        m_ui->m_pSel1->setVisible(singleWire);
        // Hidden state doubles as a mode flag: cableSel11() and reproduce1A() ask isHidden() on
        // these boxes and do not call CheckMode() again for it. Changing their visibility
        // elsewhere would change what those methods do.
        m_ui->m_pSel1B->setVisible(singleWire);
        m_ui->m_pEditInputDualModeChannelName->setVisible(!singleWire);
        m_ui->m_pIsSlave->setVisible(false);
    }
}

// ---- Subwoofer ----------------------------------------------------------------------------------

void CQuKEditSubWooferController::AddSubwooferData()
{
    visibleItems(true);
    {
        QSignalBlocker block(m_ui->m_pIsSlave);
        // Must be set before useAsSlave() runs below, because that method writes the state of this
        // box back to the engine.
        m_ui->m_pIsSlave->setChecked(CEngineAPI::Get_Daisy());
    }
    for (int i = 0; i < kInputs; ++i) {
        const int cable = CEngineAPI::GetSubCable(i);
        QSignalBlocker block(subCombo(i));
        subCombo(i)->setCurrentIndex(cable >= 0 && cable < the_pArray.size() ? cable : 0);
    }
    // With sender false a stored cable is shown without being assigned again.
    for (int i = 0; i < kInputs; ++i)
        cableSel(i, false);
    useAsSlave(false);
}

void CQuKEditSubWooferController::resetInputBoxes(int input)
{
    for (QCheckBox* box : {boxA(input), boxB(input)}) {
        box->setText(kNone);
        // No clicked signal follows from setChecked(), so the engine hears nothing of this; the
        // caller switches its channels off itself.
        box->setChecked(false);
        box->setEnabled(false);
    }
}

void CQuKEditSubWooferController::cableSel(int i, bool sender)
{
    // The wizard goes by the part it shows, the system window by the type of the engine's current
    // loudspeaker.
    if (wizard() ? m_ui->m_pBoxSub1->isHidden() : !CEngineAPI::SubwooferType())
        return;
    // No selection, -1, is treated like "-no cable-".
    const int n = std::max(subCombo(i)->currentIndex(), 0);
    if (sender || wizard())
        CEngineAPI::SetInputEdited();

    // The wizard has no undo: "-no cable-" clears the input in the engine even when only shown.
    auto noCable = [this, i, sender] {
        // Both channels are switched off before the input is cleared, the same order as for a
        // newly chosen cable. In the system window, merely showing an empty input leaves the
        // engine's assignment as it is.
        resetInputBoxes(i);
        if (sender || wizard()) {
            {
                OptionalEngineLock lock(!wizard());
                CEngineAPI::ToggleSubwooferInput(true, false, i);
                CEngineAPI::ToggleSubwooferInput(false, false, i);
            }
            CEngineAPI::ClearSubwooferInput(i);
        }
        refreshCombos();
    };

    // Only input 4 takes a cable that carries an LFE channel.
    if (i < kInputs - 1 && n > 0 && CEngineAPI::LFEInput(n, i)) {
        showAlert("LFECableAssignWarning", true, [this] { sheetDidEndLFE(); });
        {
            QSignalBlocker block(subCombo(i));
            // The box goes back to 0 before noCable(), whose refreshCombos() keeps the shown
            // index; otherwise the refused cable would stay selected.
            subCombo(i)->setCurrentIndex(0);
        }
        noCable();
        return;
    }
    if (n == 0) {
        noCable();
        return;
    }

    bool useA = false, useB = false, typeA = false, typeB = false;
    char nameA[kChannelNameSlot] = "", nameB[kChannelNameSlot] = "";
    if (sender) {
        {
            // A user's choice first empties the input, so DubCable() is asked while this input
            // holds no cable. If the cable is then refused, the input remains empty and its former
            // cable does not come back.
            OptionalEngineLock lock(!wizard());
            CEngineAPI::ToggleSubwooferInput(true, false, i);
            CEngineAPI::ToggleSubwooferInput(false, false, i);
        }
        CEngineAPI::ClearSubwooferInput(i);
        if (CEngineAPI::DubCable(n)) {
            showAlert("CableUsedWarning", true, [this] { sheetDidEndLFE(); });
            {
                QSignalBlocker block(subCombo(i));
                subCombo(i)->setCurrentIndex(0);
            }
            resetInputBoxes(i);
            CEngineAPI::ClearSubwooferInput(i);
            refreshCombos();
            return;
        }
        {
            OptionalEngineLock lock(!wizard());
            CEngineAPI::ToggleSubwooferInput(true, false, i);
            CEngineAPI::ToggleSubwooferInput(false, false, i);
        }
        CEngineAPI::ClearSubwooferInput(i);
        // The cable is assigned before CheckInput1() reads its channels and before the toggles
        // switch them on.
        CEngineAPI::SetCable(i, n);
        CEngineAPI::CheckInput1(useA, useB, typeA, typeB, nameA, nameB, n, i);
        {
            OptionalEngineLock lock(!wizard());
            CEngineAPI::ToggleSubwooferInput(true, true, i);
            CEngineAPI::ToggleSubwooferInput(false, true, i);
        }
        refreshCombos();
        useA = useB = true; // a channel in use is switched on by the toggles
    } else {
        // When only showing, the use flags come from the engine, so a channel switched off earlier
        // appears unchecked.
        CEngineAPI::CheckInput1(useA, useB, typeA, typeB, nameA, nameB, n, i);
    }
    // FromEngine() reads up to a NUL, so the last byte is forced to one to keep it inside the
    // array.
    nameA[sizeof nameA - 1] = nameB[sizeof nameB - 1] = '\0';
    const std::pair<QCheckBox*, std::pair<bool, bool>> boxes[] = {{boxA(i), {typeA, useA}}, {boxB(i), {typeB, useB}}};
    for (const auto& [box, state] : boxes) {
        // The type flag decides whether a box can be used, the use flag whether it is checked. If
        // a user picks a cable with typeA true and typeB false, A is enabled and checked, while B
        // is disabled and its check mark is left alone.
        box->setEnabled(state.first);
        if (state.first)
            box->setChecked(state.second);
    }
    boxA(i)->setText(FromEngine(nameA));
    boxB(i)->setText(FromEngine(nameB));
    refreshCombos();
}

void CQuKEditSubWooferController::bassMan(int input, bool channelB, bool on)
{
    {
        OptionalEngineLock lock(!wizard());
        // The first argument is true for channel A, hence the negation.
        CEngineAPI::ToggleSubwooferInput(!channelB, on, input);
    }
    clear();
    for (int i = 0; i < kInputs; ++i) {
        // Unlike refreshCombos(), this takes the selections from the engine and not from what the
        // boxes showed, so they follow it after the toggle.
        const int cable = CEngineAPI::GetSubCable(i);
        QSignalBlocker block(subCombo(i));
        subCombo(i)->setCurrentIndex(cable >= 0 && cable < the_pArray.size() ? cable : 0);
    }
}

void CQuKEditSubWooferController::useAsSlave(bool sender)
{
    (void)sender;
    // The check box alone decides, whoever calls; sender has no effect. While loading, this writes
    // back the state just read and sets the group title to match.
    const bool passThrough = m_ui->m_pIsSlave->isChecked();
    {
        OptionalEngineLock lock(!wizard());
        CEngineAPI::Set_Daisy(passThrough);
    }
    CEngineAPI::SetInputEdited();
    CEngineAPI::CheckBassManagements();
    refreshCombos();
    m_ui->m_pBoxSub2->setTitle(passThrough ? QStringLiteral("Use Subwoofer in Pass-Through Mode")
                                           : QStringLiteral("Bass Management/Channel Selections"));
}

// ---- Monitor ------------------------------------------------------------------------------------

void CQuKEditSubWooferController::AddMonitorData()
{
    visibleItems(false);
    const int cable = CEngineAPI::GetMonCable();
    {
        QSignalBlocker block(m_ui->m_pInputCom11);
        // cableSel11() takes the cable from this box, so the selection has to be set first.
        m_ui->m_pInputCom11->setCurrentIndex(cable >= 0 && cable < the_pArray.size() ? cable : 0);
    }
    cableSel11(false);
}

void CQuKEditSubWooferController::cableSel11(bool sender)
{
    if (!wizard() && CEngineAPI::SubwooferType())
        return;
    const int n = std::max(m_ui->m_pInputCom11->currentIndex(), 0);
    if (sender || wizard())
        CEngineAPI::SetInputEdited();
    if (n > 0) {
        if (sender || wizard())
            CEngineAPI::SetMonCable(n);
        const bool singleWire = CEngineAPI::CheckMode();
        if (singleWire)
            addSingleWireData();
        else
            addDualAnalogueData();
        // A hidden B box means the cable has a single channel here, so A is marked as playing.
        if (m_ui->m_pSel1B->isHidden())
            m_ui->m_pSel1->setChecked(true);
        if (!wizard())
            refreshCombos();
        {
            QSignalBlocker block(m_ui->m_pInputCom11);
            // refreshCombos() selects what GetMonCable() returns; this makes sure the box ends on
            // the cable being handled.
            m_ui->m_pInputCom11->setCurrentIndex(n);
        }
        if (singleWire && (sender || wizard())) {
            // These send the check boxes to the engine, so they must follow addSingleWireData(),
            // which fills them. Loading in the system window skips this and leaves the engine's
            // channels unchanged.
            reproduce1A(false);
            reproduce1B(false);
            refreshCombos();
        }
        return;
    }
    // A hidden m_pSel1 means the channel name stands in the separate label, so that one gets the
    // text.
    if (m_ui->m_pSel1->isHidden())
        m_ui->m_pEditInputDualModeChannelName->setText(kNone);
    else
        m_ui->m_pSel1->setText(kNone);
    m_ui->m_pSel1B->setText(kNone);
    for (QCheckBox* box : {m_ui->m_pSel1, m_ui->m_pSel1B}) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    {
        QSignalBlocker block(m_ui->m_pInputCom11);
        m_ui->m_pInputCom11->setCurrentIndex(0);
    }
    // Loading a monitor without a cable in the system window changes nothing in the engine. A
    // user's choice, or the wizard in either case, clears the connections and turns both channels
    // off.
    if (sender || wizard()) {
        CEngineAPI::ClearMainMonitorConnections();
        OptionalEngineLock lock(!wizard());
        CEngineAPI::SetMonChan(false, false);
    }
}

void CQuKEditSubWooferController::addSingleWireData()
{
    // The getters below take no cable argument, so the monitor's cable is made the current one
    // first.
    CEngineAPI::SetCurrentCable(CEngineAPI::GetMonCable());
    char a[kChannelNameSlot] = "", b[kChannelNameSlot] = "";
    CEngineAPI::GetChannelNames(a, b);
    a[sizeof a - 1] = b[sizeof b - 1] = '\0';
    m_ui->m_pSel1->setText(FromEngine(a));
    m_ui->m_pSel1B->setText(FromEngine(b));
    char typeA = 0, typeB = 0;
    CEngineAPI::GetChannelType(typeA, typeB);
    // A type of 0 disables the channel's box.
    m_ui->m_pSel1->setEnabled(typeA != 0);
    m_ui->m_pSel1B->setEnabled(typeB != 0);
    m_ui->m_pSel1->setChecked(CEngineAPI::GetInputA());
    m_ui->m_pSel1B->setChecked(CEngineAPI::GetInputB());
}

void CQuKEditSubWooferController::addDualAnalogueData()
{
    CEngineAPI::SetCurrentCable(CEngineAPI::GetMonCable());
    // The channel name goes into a label instead of the check box. Hiding the box also steers
    // cableSel11() to that label when the cable is removed.
    m_ui->m_pSel1->hide();
    char a[kChannelNameSlot] = "", b[kChannelNameSlot] = "";
    CEngineAPI::GetChannelNames(a, b);
    a[sizeof a - 1] = '\0';
    // Only the first channel's name is shown; the second is fetched because the call delivers
    // both.
    m_ui->m_pEditInputDualModeChannelName->setText(FromEngine(a));
    OptionalEngineLock lock(!wizard());
    CEngineAPI::DefineMainDualAnalog();
}

void CQuKEditSubWooferController::reproduce1A(bool sender)
{
    (void)sender;
    if (m_ui->m_pSel1B->isHidden()) {
        m_ui->m_pSel1->setChecked(true); // outside single-wire mode channel A always plays
        return;
    }
    CEngineAPI::SetInputEdited();
    OptionalEngineLock lock(!wizard());
    // Both channels go to the engine as a pair, so either box's handler sends the state of the
    // other as well.
    CEngineAPI::SetMonChan(m_ui->m_pSel1->isChecked(), m_ui->m_pSel1B->isChecked());
}

void CQuKEditSubWooferController::reproduce1B(bool sender)
{
    (void)sender;
    CEngineAPI::SetInputEdited();
    OptionalEngineLock lock(!wizard());
    CEngineAPI::SetMonChan(m_ui->m_pSel1->isChecked(), m_ui->m_pSel1B->isChecked());
}

// ---- Name, tone, alerts -------------------------------------------------------------------------

void CQuKEditSubWooferController::textAction()
{
    const QByteArray name = m_ui->m_pNameOfSW->text().toUtf8();
    // The limit counts UTF-8 bytes, not characters: 29 bytes fit beside the NUL and 30 do not.
    // Fourteen two-byte letters take 28 bytes and pass, fifteen take 30 and are ignored.
    if (name.isEmpty() || name.size() >= kNameSlot)
        return; // the field refuses longer text; an empty one renames nothing
    char copy[kNameSlot] = "";
    // The array starts zeroed, so the bytes after the copied name already end it.
    std::memcpy(copy, name.constData(), size_t(name.size()));
    // A true result means the engine refused the name; TempName then keeps the old one, so the
    // field still counts as changed.
    if (CEngineAPI::ChangeNodeName(copy))
        showAlert("NameIgnoredAlert", wizard(), [this] { sheetDidEndLFE(); });
    else
        TempName = m_pOldName = m_ui->m_pNameOfSW->text();
}

bool CQuKEditSubWooferController::changeSubWooferName()
{
    // Returns true when the name could not be used, and false both after a rename and when there
    // was nothing to rename. No alert is shown here, so telling the user is up to the caller.
    const QString text = m_ui->m_pNameOfSW->text();
    const QByteArray name = text.toUtf8();
    // An empty field and the name as loaded are no rename (loudspeakers of one model may share
    // the name they came with).
    if (name.isEmpty() || text == TempName)
        return false;
    // The field refuses a longer name; one given otherwise is never cut into another name.
    if (!KvtNameFits(text, kConnectionNameLimit))
        return true;
    // The copy relies on the check above, so kConnectionNameLimit must keep a name below kNameSlot
    // bytes.
    char copy[kNameSlot] = "";
    std::memcpy(copy, name.constData(), size_t(name.size()));
    if (CEngineAPI::ChangeNodeName(copy))
        return true;
    TempName = m_pOldName = text;
    return false;
}

// True while the field still holds the name as loaded or as last accepted by the engine.
bool CQuKEditSubWooferController::getNameComparision() const { return m_ui->m_pNameOfSW->text() == TempName; }

void CQuKEditSubWooferController::doTextEditedAction()
{
    const QByteArray name = m_ui->m_pNameOfSW->text().toUtf8();
    if (name.isEmpty() || name.size() >= kNameSlot)
        return;
    char copy[kNameSlot] = "";
    std::memcpy(copy, name.constData(), size_t(name.size()));
    if (!CEngineAPI::ChangeNodeName(copy)) {
        TempName = m_pOldName = m_ui->m_pNameOfSW->text();
        // An accepted name takes the follow-up step at once. After a refusal it waits for the
        // alert to close and runs through sheetDidEndSameName().
        if (m_pSystemController)
            m_pSystemController->loudspeakerSameNameSheetDidEnd();
        return;
    }
    showAlert("NameIgnoredAlert", false, [this] { sheetDidEndSameName(); });
}

void CQuKEditSubWooferController::testTone()
{
    if (wizard()) {
        // The wizard plays nothing when CheckDemo() is true, and needs no lock here because act()
        // already holds it.
        if (!CEngineAPI::CheckDemo())
            CEngineAPI::MakeSound();
        return;
    }
    EngineLock lock;
    CEngineAPI::MakeSound();
}

void CQuKEditSubWooferController::showAlert(const char* key, bool critical, std::function<void()> then)
{
    QWidget* window = wizard() && m_pThisWindow ? m_pThisWindow.data() : this;
    // The wizard's sheets have no follow-up.
    std::function<void(int)> done;
    // In the wizard done stays an empty function, so then is dropped and the system controller is
    // not called.
    if (!wizard())
        done = [then](int) { then(); };
    QMessageBox* box = ShowAlertSheet(window, {"Warning_String", key, "OK_String"}, std::move(done));
    // The icon is set only if a box was returned.
    if (box)
        box->setIcon(critical ? QMessageBox::Critical : QMessageBox::Information);
}

void CQuKEditSubWooferController::sheetDidEndLFE()
{
    if (m_pSystemController)
        m_pSystemController->ifLost();
}

void CQuKEditSubWooferController::sheetDidEndSameName()
{
    // A true result from ifLost() ends the matter here; the same-name step follows only on false.
    if (m_pSystemController && !m_pSystemController->ifLost())
        m_pSystemController->loudspeakerSameNameSheetDidEnd();
}

void CQuKEditSubWooferController::setSerialString(const QString& serial)
{
    // The serial has its own mutex, apart from EngineLock, so reading it does not have to wait for
    // engine work.
    std::lock_guard<std::mutex> lock(m_serialLock);
    m_serial = serial.toStdString();
}

std::string CQuKEditSubWooferController::getSerialString() const
{
    std::lock_guard<std::mutex> lock(m_serialLock);
    // The copy is made while the lock is held, so the caller's string is unaffected when addData()
    // stores another serial.
    return m_serial;
}
