// The cable pages' controller: fills the cable page from the engine's current cable, checks and
// stores the names typed there, fills the list of cables and deletes a cable from it. The cable
// table lives in the engine; the pages always show its current cable and hand it every edit.
//
// The wizard controller calls these with EngineLock held (one page action); the sheets they show
// return at once, and what runs when a sheet ends takes the lock itself.
#pragma once

#include <QButtonGroup>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class CQuKCableListModel;
class CQuKWizardCablePage;
class CQuKWizardCableListPage;
class QWidget;

class CQuKSingleModeController : public QObject {
    Q_OBJECT
public:
    CQuKSingleModeController(CQuKWizardCablePage* cablePage, CQuKWizardCableListPage* listPage,
                             QObject* parent = nullptr);
    ~CQuKSingleModeController() override;

    // The type radios' rows: 0 normal (type 1), 1 LFE (type 2), 2 not used (type 0).
    static char TypeOfRow(int row);
    static int RowOfType(char type); // -1 for a type outside 0 to 2

    void formShow();
    // True when a shown name was refused ("NameIgnoredAlert", the stored names back in the
    // fields); the names are stored in either case (the engine keeps a name only when it is set).
    bool checkCableNames();
    void saveCurrentStatus();
    int goNext(); // 0: on the next cable; non-zero: the last cable was left
    int goBack(); // 0: on the previous cable; non-zero: the first cable was left
    void setTableValue();
    // The list's Delete: a cable in use is refused ("CannotDeleteCableInUse"); another is deleted
    // once the question is answered OK.
    void deleteItem();
    const QStringList& DoubleCables() const;

    // Whether the A/B box is shown (digital with two channels per cable).
    bool twoChannels() const;
    void showTwoChannels(bool two);

    QButtonGroup* typeGroupA() const { return m_groupA; }
    QButtonGroup* typeGroupB() const { return m_groupB; }
    QButtonGroup* typeGroupOne() const { return m_groupOne; }
    CQuKCableListModel* listModel() const { return m_model; }

signals:
    // A cable was deleted from the list (the list shows the cables left).
    void cableDeleted();

private:
    QString nameA() const;
    QString nameB() const;
    void showNames(const char* a, const char* b);
    void selectRow(QButtonGroup* group, char type);

    QPointer<CQuKWizardCablePage> m_cablePage;
    QPointer<CQuKWizardCableListPage> m_listPage;
    CQuKCableListModel* m_model;
    QButtonGroup* m_groupA;
    QButtonGroup* m_groupB;
    QButtonGroup* m_groupOne;
};
