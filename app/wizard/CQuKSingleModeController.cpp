/*
 * Moves the contents of the cable pages between the Qt widgets and the engine. formShow reads the
 * engine's current cable into the fields and radios; checkCableNames and saveCurrentStatus write
 * the typed names back, and goNext and goBack save before they move to another cable. The engine's
 * name calls take no cable number, so the order of saving and moving matters. setTableValue fills
 * the list, whose row numbers deleteItem turns into cable numbers.
 */
#include "CQuKSingleModeController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKCableListModel.h"
#include "CQuKLenghtFormatter.h"
#include "CQuKWizardCableListPage.h"
#include "CQuKWizardCablePage.h"
#include "EngineMutex.h"
#include "KVTTypes.h"
#include "NameLimits.h"
#include "ui_CQuKWizardCableListPage.h"
#include "ui_CQuKWizardCablePage.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kNameBuffer = 64; // names travel in 64-byte buffers
constexpr size_t kCaptionBuffer = 32;
constexpr size_t kCountBuffer = 16;

// A channel name the engine can store and find again: within its slot, and without " [", where
// the engine's labels end a channel's name and begin its mark.
bool StorableChannelName(const QString& name)
{
    return KvtNameFits(name, kCableNameLimit) && !name.contains(QLatin1String(" ["));
}

// Zeroes the whole buffer, then copies at most 63 bytes of UTF-8, so the text ends inside the
// buffer whatever its length.
void CopyName(char (&out)[kNameBuffer], const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    std::memset(out, 0, sizeof out);
    std::memcpy(out, utf8.constData(), std::min(size_t(utf8.size()), sizeof out - 1));
}

// Sets a field's text even when a validator would refuse typing it.
void SetField(QLineEdit* field, const QString& text)
{
    // Filling a field from the engine must not reach listeners of textChanged as if the user had
    // typed.
    QSignalBlocker block(field);
    const QValidator* validator = field->validator();
    // A line edit does not own its validator, so taking it off does not delete it and it can be
    // put back below.
    field->setValidator(nullptr);
    field->setText(text);
    field->setValidator(validator);
}

} // namespace

CQuKSingleModeController::CQuKSingleModeController(CQuKWizardCablePage* cablePage, CQuKWizardCableListPage* listPage,
                                                   QObject* parent)
    : QObject(parent)
    , m_cablePage(cablePage)
    , m_listPage(listPage)
    , m_model(new CQuKCableListModel(this))
    , m_groupA(new QButtonGroup(this))
    , m_groupB(new QButtonGroup(this))
    , m_groupOne(new QButtonGroup(this))
{
    Ui::CQuKWizardCablePage& ui = cablePage->ui();
    // The button IDs are the rows that TypeOfRow and RowOfType translate; another ID here would
    // send another type to the engine.
    m_groupA->addButton(ui.m_pANormal, 0);
    m_groupA->addButton(ui.m_pALfe, 1);
    m_groupA->addButton(ui.m_pAUnused, 2);
    m_groupB->addButton(ui.m_pBNormal, 0);
    m_groupB->addButton(ui.m_pBLfe, 1);
    m_groupB->addButton(ui.m_pBUnused, 2);
    m_groupOne->addButton(ui.m_pOneNormal, 0);
    m_groupOne->addButton(ui.m_pOneLfe, 1);
    m_groupOne->addButton(ui.m_pOneUnused, 2);
    for (QLineEdit* field : {ui.m_pAChannelName, ui.m_pBChannelName, ui.m_pChannelName})
        field->setValidator(new CQuKLenghtFormatter(field));
    // setModel also gives the view its selection model, which deleteItem reads.
    listPage->ui().m_pCablesTable->setModel(m_model);
    listPage->ui().m_pCablesTable->horizontalHeader()->setStretchLastSection(true);
}

CQuKSingleModeController::~CQuKSingleModeController() = default;

// Row 2 gets its 0 from the default, and so does the -1 that QButtonGroup reports when no radio is
// checked.
char CQuKSingleModeController::TypeOfRow(int row)
{
    switch (row) {
    case 0: return 1;
    case 1: return 2;
    default: return 0;
    }
}

int CQuKSingleModeController::RowOfType(char type)
{
    switch (type) {
    case 1: return 0;
    case 2: return 1;
    case 0: return 2;
    default: return -1;
    }
}

// isHidden follows the box's own setting even while the page is off screen, when isVisible would
// be false for both boxes.
bool CQuKSingleModeController::twoChannels() const { return !m_cablePage->ui().m_pBox->isHidden(); }

void CQuKSingleModeController::showTwoChannels(bool two)
{
    m_cablePage->ui().m_pBox->setVisible(two);
    m_cablePage->ui().m_pBox1->setVisible(!two);
}

QString CQuKSingleModeController::nameA() const
{
    const Ui::CQuKWizardCablePage& ui = m_cablePage->ui();
    return twoChannels() ? ui.m_pAChannelName->text() : ui.m_pChannelName->text();
}

// In one-channel mode this field is out of sight but may still hold text, so callers put an empty
// name in its place.
QString CQuKSingleModeController::nameB() const { return m_cablePage->ui().m_pBChannelName->text(); }

// Name A goes into the fields of both layouts, so nameA finds it whichever box is shown.
void CQuKSingleModeController::showNames(const char* a, const char* b)
{
    const Ui::CQuKWizardCablePage& ui = m_cablePage->ui();
    SetField(ui.m_pAChannelName, QString::fromUtf8(a));
    SetField(ui.m_pChannelName, QString::fromUtf8(a));
    SetField(ui.m_pBChannelName, QString::fromUtf8(b));
}

void CQuKSingleModeController::selectRow(QButtonGroup* group, char type)
{
    const int row = RowOfType(type);
    if (row < 0)
        return; // an unknown type leaves the radios as they were
    // setChecked does not emit idClicked, so showing a type does not send it back to the engine
    // through the radio handlers.
    if (QAbstractButton* button = group->button(row))
        button->setChecked(true);
}

void CQuKSingleModeController::formShow()
{
    m_listPage->ui().m_pDeleteButton->setEnabled(true);
    char caption[kCaptionBuffer] = "Cable";
    char count[kCountBuffer] = "";
    bool more = false;
    CEngineAPI::GetCableCaptions(caption, count, more);
    // The last byte is forced to zero after the engine has written, so fromUtf8 stops inside the
    // buffer even if the text filled it.
    caption[sizeof caption - 1] = count[sizeof count - 1] = '\0';
    const Ui::CQuKWizardCablePage& ui = m_cablePage->ui();
    ui.m_pBox->setTitle(QString::fromUtf8(caption));
    ui.m_pBox1->setTitle(QString::fromUtf8(caption));
    ui.m_pCableNo->setText(QString::fromUtf8(count));
    ui.m_pAddButton->setEnabled(more);

    char a[kNameBuffer] = "", b[kNameBuffer] = "";
    CEngineAPI::DefineAudioCable(a, b);
    a[sizeof a - 1] = b[sizeof b - 1] = '\0';
    showNames(a, b);

    char typeA = 0, typeB = 0;
    CEngineAPI::GetChannelType(typeA, typeB);
    selectRow(m_groupA, typeA);
    selectRow(m_groupOne, typeA);
    selectRow(m_groupB, typeB);
}

// The two names stand or fall together: one bad name brings back both stored ones. On true the
// wizard's action returns, and the user stays on this cable.
bool CQuKSingleModeController::checkCableNames()
{
    const QString typedA = nameA();
    const QString typedB = twoChannels() ? nameB() : QString();
    char a[kNameBuffer] = "", b[kNameBuffer] = "";
    CopyName(a, typedA);
    CopyName(b, typedB);

    // The names the cable will have: an empty field keeps the stored name.
    char storedA[kNameBuffer] = "", storedB[kNameBuffer] = "";
    CEngineAPI::GetChannelNames(storedA, storedB);
    storedA[sizeof storedA - 1] = storedB[sizeof storedB - 1] = '\0';
    // If B is left empty and its stored name is "Left", typing "Left" for A makes newA equal newB,
    // and the name is refused although the fields differ.
    const QString newA = typedA.isEmpty() ? QString::fromUtf8(storedA) : typedA;
    const QString newB = typedB.isEmpty() ? QString::fromUtf8(storedB) : typedB;

    // A channel is found by its name: two channels of one cable may not share one either.
    const bool refused = CEngineAPI::CheckDoubleName(a) || CEngineAPI::CheckDoubleName(b) ||
        (!typedA.isEmpty() && !StorableChannelName(typedA)) || (!typedB.isEmpty() && !StorableChannelName(typedB)) ||
        (twoChannels() && !newA.isEmpty() && newA == newB);
    if (refused) {
        // With the stored names in a and b, the calls below put them back in the engine and the
        // fields.
        std::memcpy(a, storedA, sizeof a);
        std::memcpy(b, storedB, sizeof b);
        ShowAlertSheet(m_cablePage, {"Alert_String", "NameIgnoredAlert", "OK_String"});
    }
    CEngineAPI::SetChannelNames(a, b);
    showNames(a, b);
    return refused;
}

// Checks nothing itself; the wizard runs checkCableNames before each path that leads here.
void CQuKSingleModeController::saveCurrentStatus()
{
    char a[kNameBuffer] = "", b[kNameBuffer] = "";
    CopyName(a, nameA());
    CopyName(b, twoChannels() ? nameB() : QString());
    CEngineAPI::SetChannelNames(a, b);
}

int CQuKSingleModeController::goNext()
{
    // Saved before the move, since afterwards the names would go to the cable the engine has moved
    // to.
    saveCurrentStatus();
    return CEngineAPI::CableDefinitionNext();
}

int CQuKSingleModeController::goBack()
{
    m_listPage->ui().m_pDeleteButton->setEnabled(true);
    saveCurrentStatus();
    return CEngineAPI::CableDefinitionBack();
}

void CQuKSingleModeController::setTableValue()
{
    QStringList rows;
    // Cables count from 1 and a false from the engine ends the list, so row 0 of the table is
    // cable 1.
    for (unsigned c = 1;; ++c) {
        char text[KVT_TABLE_TEXT_SIZE] = ""; // the engine writes a table text
        if (!CEngineAPI::GetChannelNamesForCableResult(text, c))
            break;
        text[sizeof text - 1] = '\0';
        rows << QString::fromUtf8(text);
    }
    m_model->setRows(rows);
    // With a single cable left Delete is off, so the list cannot be emptied from here.
    m_listPage->ui().m_pDeleteButton->setEnabled(CEngineAPI::CableTotal() >= 2);
}

const QStringList& CQuKSingleModeController::DoubleCables() const { return m_model->rows(); }

void CQuKSingleModeController::deleteItem()
{
    const QModelIndexList selected = m_listPage->ui().m_pCablesTable->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    // The engine keeps a cable that a loudspeaker still uses: say so rather than seem to do nothing.
    if (CEngineAPI::CableInUse(unsigned(row + 1))) {
        ShowAlertSheet(m_listPage, {"Information_String", "CannotDeleteCableInUse", "OK_String"});
        return;
    }
    // The answer comes after this method has returned, so the row is copied into the callback and
    // the QPointer tells whether the controller still exists.
    QPointer<CQuKSingleModeController> self(this);
    ShowAlertSheet(
        m_listPage, {"Confirm_String", "DeleteAudioCableWarning", "OK_String", "Cancel_String"},
        [self, row](int answer) {
            if (!self || answer != 1)
                return;
            EngineLock lock;
            // Asked again because the lock was free while the question stood open, and a
            // loudspeaker may have taken the cable meanwhile.
            if (CEngineAPI::CableInUse(unsigned(row + 1))) {
                ShowAlertSheet(self->m_listPage, {"Information_String", "CannotDeleteCableInUse", "OK_String"});
                return;
            }
            CEngineAPI::ReOrganizeCables(unsigned(row + 1));
            // The list is filled again before the signal, so listeners see the numbering that
            // holds after the deletion.
            self->setTableValue();
            emit self->cableDeleted();
        });
}
