// The application's menu bar: File (New, Open, Open Recent, Close, Save, Save As, the EQ files'
// save and open items, Quit), Setup (the system setup window, the start-up level, the password,
// room profiles, standby timer, extra gain, knob settings) and Help. The actions exist once, owned by the main controller's
// KvtMainMenu; each top-level window of the application (the load list, the main level window)
// gets a QMenuBar of its own holding the same menus.
//
// Enabling: every item carries a tag; before a menu opens and before a key press can fire a
// shortcut, each item asks the validator (the main controller's validateMenuItem) with its tag
// and title. An item that has no handler yet stays disabled.
//
// Open Recent's submenu is rebuilt from the recent list (setRecentFiles): one item per setup,
// titled with its path, tag 10, with Shift+F1 to Shift+F5 in list order. An item chosen by its
// key, or by the mouse with a modifier key held, is a quick compare.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

enum class MenuItem {
    New,
    Open,
    OpenRecent, // the submenu's own item
    Close,
    Save,
    SaveAs,
    SaveEq1,
    SaveEq2,
    SaveEq3,
    OpenEq1,
    OpenEq2,
    OpenEq3,
    Quit,
    Help,
    // The Setup menu: the system setup window, the start-up level, the setup password, the room
    // profiles, the loudspeakers' standby timer and extra gain, and the knob settings.
    SystemSetup,
    StartUpLevel,
    SetPassword,
    RemovePassword,
    ProfileMain, // the room-profile submenu's own item: checked while a profile is in use
    Profile1,
    Profile2,
    Profile3,
    Profile4,
    Profile5,
    ProfileOff,
    Standby, // the standby submenu's own item
    SleepNever,
    SleepHalfHour,
    SleepOneHour,
    SleepTwoHour,
    SleepThreeHour,
    SleepFourHour,
    ExtraGain, // the extra-gain submenu's own item
    ExtraGain0,
    ExtraGain6,
    ExtraGain12,
    ExtraGain18,
    KnobSettings,
    // The acoustic set-up, the SPL reference, the recall of the loudspeakers' stored settings
    // and the channel order.
    AcousticSetup,
    SPLReference,
    RecallSettings,
    ChannelOrder,
    // Loudspeaker memory: the edited loudspeaker's settings stored in it, every loudspeaker's
    // stored (without or with the current level), the edited one's read back.
    StoreSettings,
    StoreAllSettings,
    StoreAllSettingsLevel,
    ReadStoredSettings,
};
constexpr int kMenuItemCount = 46;

// The tags the validator tells the items apart by.
namespace menu_tag {
constexpr int OpenRecent = 1; // the Open Recent item
constexpr int EqFile = 2; // the EQ items: only in an acoustic window
constexpr int AcousticWindow = 2; // the other items that need an acoustic window (store one, read back)
constexpr int Always = 4; // Open, Close, Quit: whatever window is in front
constexpr int Setup = 5; // New, Save, Save As: a loaded setup's items
constexpr int RecentFile = 10; // the recent setups in Open Recent
constexpr int Help = 15;
constexpr int Vylo = 76; // the standby and extra-gain items: only with a model that has them
} // namespace menu_tag

class KvtMainMenu : public QObject {
    Q_OBJECT
public:
    using Validator = std::function<bool(int tag, const QString& title)>;
    // `open` gets the recent item's path and whether it is a quick compare.
    using RecentOpener = std::function<void(const QString& path, bool quickCompare)>;

    KvtMainMenu(Validator validator, RecentOpener openRecent, QObject* parent = nullptr);
    ~KvtMainMenu() override;

    QAction* action(MenuItem item) const;
    // What the item does; until it has one the item stays disabled.
    void setHandler(MenuItem item, std::function<void()> handler);
    bool hasHandler(MenuItem item) const;

    // Gives `window` its menu bar (the window's layout's menu bar), once per window.
    QMenuBar* attach(QWidget* window);
    QMenuBar* menuBarOf(const QWidget* window) const;

    // Open Recent's items: the paths in order (at most five are taken).
    void setRecentFiles(const QStringList& paths);
    const std::vector<QAction*>& recentActions() const { return m_recent; }
    QStringList recentFiles() const;

    // Every item enabled or disabled as the validator says now.
    void validate();

    static int tagOf(const QAction* action);

    QMenu* fileMenu() const { return m_file.get(); }
    QMenu* openRecentMenu() const { return m_openRecent.get(); }
    QMenu* setupMenu() const { return m_setup.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recentChosen(QAction* action);

    Validator m_validate;
    RecentOpener m_openRecentFile;
    std::unique_ptr<QMenu> m_file, m_openRecent, m_help;
    std::unique_ptr<QMenu> m_setup, m_profile, m_standby, m_extraGain;
    std::array<QAction*, kMenuItemCount> m_actions{};
    std::array<std::function<void()>, kMenuItemCount> m_handlers;
    std::vector<QAction*> m_recent;
    std::vector<std::pair<QPointer<QWidget>, QPointer<QMenuBar>>> m_bars;
    QPointer<QAction> m_byShortcut; // the recent item whose key is firing now
};
