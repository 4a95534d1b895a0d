// The system setup window: the setup's audio cables, groups and loudspeakers in three tables, the
// buttons that edit them, the bypass-EQ button, the video-delay field with its stepper, and at its
// left edge the panel into which the main window's level controls move while it is open.
//
// The window holds the tables' models and the buttons; the system controller decides what they
// show and does what they ask (CQuKSystemControllerSetup.cpp). An action button is enabled only
// when its action is connected (connectAction) and the controller's rules allow it
// (allowAction): a button whose editor is not part of the program stays disabled.
#pragma once

#include "ControllerWindow.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

namespace Ui {
class CQuKSystemSetupWindow;
}

class QAbstractButton;
class QAbstractItemView;
class QTableView;
class SetupGroupModel;
class SetupLoudspeakerModel;
class SetupTextModel;

class CQuKSystemSetupWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKSystemSetupWindow(QWidget* parent = nullptr);
    ~CQuKSystemSetupWindow() override;

    Ui::CQuKSystemSetupWindow* ui() const { return m_ui.get(); }

    SetupTextModel* cableModel() const { return m_cables; }
    SetupGroupModel* groupModel() const { return m_groups; }
    SetupLoudspeakerModel* loudspeakerModel() const { return m_loudspeakers; }

    // The selected row of a table; -1 with none.
    static int selectedRow(const QAbstractItemView* table);
    // Selects `row` of a table (none when out of range).
    static void selectRow(QTableView* table, int row);

    // `action` runs when the button is clicked; from then on the button follows allowAction.
    void connectAction(QAbstractButton* button, std::function<void()> action);
    bool actionConnected(const QAbstractButton* button) const;
    // Whether the rules allow the button now (the controller's button enabling).
    void allowAction(QAbstractButton* button, bool allowed);
    bool actionAllowed(const QAbstractButton* button) const;

    // The panel at the left edge: `content` shown in it, or taken out of it (nullptr when empty).
    void putInPanel(QWidget* content);
    QWidget* takeFromPanel();
    QWidget* panelContent() const { return m_panelContent.data(); }

protected:
    // A drop on the group table: the gap between the rows it falls in goes to the group model.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateButton(QAbstractButton* button);

    std::unique_ptr<Ui::CQuKSystemSetupWindow> m_ui;
    SetupTextModel* m_cables = nullptr;
    SetupGroupModel* m_groups = nullptr;
    SetupLoudspeakerModel* m_loudspeakers = nullptr;
    struct ButtonState {
        bool connected = false;
        bool allowed = false;
    };
    std::map<const QAbstractButton*, ButtonState> m_buttons;
    QPointer<QWidget> m_panelContent;
};
