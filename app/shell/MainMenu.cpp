/*
 * Builds the application's menus once from a table of items and shows them in a menu bar per
 * window. The constructor turns each table row into an action, stored by its MenuItem value, and
 * then arranges the actions in menus. A triggered action runs validate, which asks the validator
 * about every item, and then its handler if it is still enabled. The same validation runs before a
 * menu opens and before a key press is matched with shortcuts. Recent setups are separate actions,
 * rebuilt by setRecentFiles and opened through recentChosen.
 */
#include "MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

// Also the size of the key array in setRecentFiles, so a larger limit needs further keys there.
constexpr int kRecentMax = 5;
// The dynamic property that carries an action's tag; tagOf reads it back.
constexpr const char* kTagProperty = "kvtMenuTag";

struct ItemInfo {
    MenuItem item;
    const char* key; // the title's text key
    int tag;
    QKeySequence shortcut;
    const char* objectName;
};

// Each MenuItem needs exactly one row. The array has a fixed size, so a forgotten row would be
// filled with zeros and pass for MenuItem::New with a null key. The order of the rows does not
// matter, since the constructor files actions by the row's item.
const std::array<ItemInfo, kMenuItemCount>& Items()
{
    // Built on first use and not at program start, because standard keys such as
    // QKeySequence::Save are looked up through the platform theme, which needs the application
    // object.
    static const std::array<ItemInfo, kMenuItemCount> items{{
        {MenuItem::New, "Menu_New", menu_tag::Setup, QKeySequence::New, "m_pNewMenuItem"},
        {MenuItem::Open, "Menu_Open", menu_tag::Always, QKeySequence::Open, "m_pOpenMenuItem"},
        {MenuItem::OpenRecent, "Menu_OpenRecent", menu_tag::OpenRecent, {}, "m_pOpenRecentMenu"},
        {MenuItem::Close, "Menu_Close", menu_tag::Always, QKeySequence::Close, "m_pCloseMenuItem"},
        {MenuItem::Save, "Menu_Save", menu_tag::Setup, QKeySequence::Save, "m_pSaveMenuItem"},
        {MenuItem::SaveAs, "Menu_SaveAs", menu_tag::Setup, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         "m_pSaveAsMenuItem"},
        {MenuItem::SaveEq1, "Menu_SaveEq1", menu_tag::EqFile, {}, "m_pSaveEq1MenuItem"},
        {MenuItem::SaveEq2, "Menu_SaveEq2", menu_tag::EqFile, {}, "m_pSaveEq2MenuItem"},
        {MenuItem::SaveEq3, "Menu_SaveEq3", menu_tag::EqFile, {}, "m_pSaveEq3MenuItem"},
        {MenuItem::OpenEq1, "Menu_OpenEq1", menu_tag::EqFile, {}, "m_pOpenEq1MenuItem"},
        {MenuItem::OpenEq2, "Menu_OpenEq2", menu_tag::EqFile, {}, "m_pOpenEq2MenuItem"},
        {MenuItem::OpenEq3, "Menu_OpenEq3", menu_tag::EqFile, {}, "m_pOpenEq3MenuItem"},
        {MenuItem::Quit, "Menu_Quit", menu_tag::Always, QKeySequence(Qt::CTRL | Qt::Key_Q), "m_pQuitMenuItem"},
        {MenuItem::Help, "Menu_Help", menu_tag::Help, QKeySequence::HelpContents, "m_pHelpMenuItem"},
        {MenuItem::SystemSetup, "Menu_SystemSetup", menu_tag::Setup, {}, "m_pSystemSetupMenuItem"},
        {MenuItem::StartUpLevel, "Menu_StartUpLevel", menu_tag::Setup, {}, "m_pStartUpLevelMenuItem"},
        {MenuItem::SetPassword, "Menu_SetPassword", menu_tag::Setup, {}, "m_pSetPasswordMenuItem"},
        {MenuItem::RemovePassword, "Menu_RemovePassword", menu_tag::Setup, {}, "m_pRemovePasswordMenuItem"},
        {MenuItem::ProfileMain, "Menu_RoomProfile", menu_tag::Setup, {}, "m_pProfileMain"},
        {MenuItem::Profile1, "Menu_Profile1", menu_tag::Setup, {}, "m_pProfile1"},
        {MenuItem::Profile2, "Menu_Profile2", menu_tag::Setup, {}, "m_pProfile2"},
        {MenuItem::Profile3, "Menu_Profile3", menu_tag::Setup, {}, "m_pProfile3"},
        {MenuItem::Profile4, "Menu_Profile4", menu_tag::Setup, {}, "m_pProfile4"},
        {MenuItem::Profile5, "Menu_Profile5", menu_tag::Setup, {}, "m_pProfile5"},
        {MenuItem::ProfileOff, "Menu_ProfileOff", menu_tag::Setup, {}, "m_pProfileOff"},
        {MenuItem::Standby, "Menu_Standby", menu_tag::Vylo, {}, "m_pSleepMenu"},
        {MenuItem::SleepNever, "Menu_SleepNever", menu_tag::Vylo, {}, "m_pSleepNever"},
        {MenuItem::SleepHalfHour, "Menu_SleepHalfHour", menu_tag::Vylo, {}, "m_pSleepHalfHour"},
        {MenuItem::SleepOneHour, "Menu_SleepOneHour", menu_tag::Vylo, {}, "m_pSleepOneHour"},
        {MenuItem::SleepTwoHour, "Menu_SleepTwoHour", menu_tag::Vylo, {}, "m_pSleepTwoHour"},
        {MenuItem::SleepThreeHour, "Menu_SleepThreeHour", menu_tag::Vylo, {}, "m_pSleepThreeHour"},
        {MenuItem::SleepFourHour, "Menu_SleepFourHour", menu_tag::Vylo, {}, "m_pSleepFourHour"},
        {MenuItem::ExtraGain, "Menu_ExtraGain", menu_tag::Vylo, {}, "m_pExtraGainMenu"},
        {MenuItem::ExtraGain0, "Menu_ExtraGain0", menu_tag::Vylo, {}, "m_pExtraGain_0"},
        {MenuItem::ExtraGain6, "Menu_ExtraGain6", menu_tag::Vylo, {}, "m_pExtraGain_6"},
        {MenuItem::ExtraGain12, "Menu_ExtraGain12", menu_tag::Vylo, {}, "m_pExtraGain_12"},
        {MenuItem::ExtraGain18, "Menu_ExtraGain18", menu_tag::Vylo, {}, "m_pExtraGain_18"},
        {MenuItem::KnobSettings, "Menu_KnobSettings", menu_tag::Setup, {}, "m_pKnobSettingsMenuItem"},
        {MenuItem::AcousticSetup, "Menu_AcousticSetup", menu_tag::Setup, {}, "m_pAcousticSetupMenuItem"},
        {MenuItem::SPLReference, "Menu_SPLReference", menu_tag::Setup, {}, "m_pSPLReferenceMenuItem"},
        {MenuItem::RecallSettings, "Menu_RecallSettings", menu_tag::Setup, {}, "m_pRecallSettingsMenuItem"},
        {MenuItem::ChannelOrder, "Menu_ChannelOrder", menu_tag::Setup, {}, "m_pChannelOrderMenuItem"},
        {MenuItem::StoreSettings, "Menu_StoreSettings", menu_tag::AcousticWindow, {}, "m_pStoreSettingsMenuItem"},
        {MenuItem::StoreAllSettings, "Menu_StoreAllSettings", menu_tag::Setup, {}, "m_pStoreAllSettingsMenuItem"},
        {MenuItem::StoreAllSettingsLevel,
         "Menu_StoreAllSettingsLevel",
         menu_tag::Setup,
         {},
         "m_pStoreAllSettingsLevelMenuItem"},
        {MenuItem::ReadStoredSettings,
         "Menu_ReadStoredSettings",
         menu_tag::AcousticWindow,
         {},
         "m_pReadStoredSettingsMenuItem"},
    }};
    return items;
}

// Relies on the enumerators counting up from 0 without gaps, as they do while none is given a
// value of its own.
size_t Index(MenuItem item) { return static_cast<size_t>(item); }

// The submenus' own items: they open their submenu.
bool IsSubmenu(MenuItem item)
{
    return item == MenuItem::OpenRecent || item == MenuItem::ProfileMain || item == MenuItem::Standby ||
        item == MenuItem::ExtraGain;
}

} // namespace

// The order of the steps matters: the submenus exist first because their own actions serve as
// items, the table loop then fills m_actions, and only after that can action() supply the entries
// for the menus. The titles are translated here once, so the translations must be installed before
// this object is made.
KvtMainMenu::KvtMainMenu(Validator validator, RecentOpener openRecent, QObject* parent)
    : QObject(parent)
    , m_validate(std::move(validator))
    , m_openRecentFile(std::move(openRecent))
    , m_file(std::make_unique<QMenu>(qtTrId("Menu_File")))
    , m_openRecent(std::make_unique<QMenu>(qtTrId("Menu_OpenRecent")))
    , m_help(std::make_unique<QMenu>(qtTrId("Menu_HelpMenu")))
    , m_setup(std::make_unique<QMenu>(qtTrId("Menu_SetupMenu")))
    , m_profile(std::make_unique<QMenu>(qtTrId("Menu_RoomProfile")))
    , m_standby(std::make_unique<QMenu>(qtTrId("Menu_Standby")))
    , m_extraGain(std::make_unique<QMenu>(qtTrId("Menu_ExtraGain")))
{
    m_setup->setObjectName("m_pSetupMenu");
    m_file->setObjectName("m_pFileMenu");
    m_openRecent->setObjectName("m_pOpenRecentSubmenu");
    m_help->setObjectName("m_pHelpMenu");
    for (const ItemInfo& info : Items()) {
        QAction* action = nullptr;
        if (info.item == MenuItem::OpenRecent) {
            // The submenu's own action serves as the item, so disabling the item also greys out
            // the submenu's entry. Such items get no triggered connection, since choosing them
            // just opens the submenu.
            action = m_openRecent->menuAction();
        } else if (info.item == MenuItem::ProfileMain) {
            action = m_profile->menuAction();
            action->setCheckable(true);
        } else if (info.item == MenuItem::Standby) {
            action = m_standby->menuAction();
        } else if (info.item == MenuItem::ExtraGain) {
            action = m_extraGain->menuAction();
        } else {
            action = new QAction(qtTrId(info.key), this);
            if (!info.shortcut.isEmpty()) {
                action->setShortcut(info.shortcut);
                // Application-wide, so the key also works while another of the application's
                // windows is active.
                action->setShortcutContext(Qt::ApplicationShortcut);
            }
            const MenuItem item = info.item;
            // The handler is looked up when the item fires, so setHandler can supply or replace it
            // long after this connection is made.
            connect(action, &QAction::triggered, this, [this, item] {
                // The state may have changed since the menu was drawn.
                validate();
                if (m_actions[Index(item)]->isEnabled() && m_handlers[Index(item)])
                    m_handlers[Index(item)]();
            });
        }
        action->setObjectName(info.objectName);
        action->setProperty(kTagProperty, info.tag);
        action->setEnabled(false);
        m_actions[Index(info.item)] = action;
    }
    auto add = [this](MenuItem item) { m_file->addAction(action(item)); };
    add(MenuItem::New);
    add(MenuItem::Open);
    // Inserts the submenu's own action, the one already stored for MenuItem::OpenRecent, so add()
    // is not used for it. The room profile, standby and extra gain submenus go into the Setup menu
    // in the same way.
    m_file->addMenu(m_openRecent.get());
    m_file->addSeparator();
    add(MenuItem::Close);
    add(MenuItem::Save);
    add(MenuItem::SaveAs);
    m_file->addSeparator();
    for (MenuItem item : {MenuItem::SaveEq1, MenuItem::SaveEq2, MenuItem::SaveEq3})
        add(item);
    m_file->addSeparator();
    for (MenuItem item : {MenuItem::OpenEq1, MenuItem::OpenEq2, MenuItem::OpenEq3})
        add(item);
    m_file->addSeparator();
    add(MenuItem::Quit);
    m_help->addAction(action(MenuItem::Help));

    auto setup = [this](MenuItem item) { m_setup->addAction(action(item)); };
    setup(MenuItem::SystemSetup);
    setup(MenuItem::StartUpLevel);
    m_setup->addSeparator();
    setup(MenuItem::SetPassword);
    setup(MenuItem::RemovePassword);
    m_setup->addSeparator();
    m_setup->addMenu(m_profile.get());
    for (MenuItem item :
         {MenuItem::Profile1, MenuItem::Profile2, MenuItem::Profile3, MenuItem::Profile4, MenuItem::Profile5}) {
        // Qt flips the mark of a checkable item before it emits triggered, so a handler finds the
        // mark already changed.
        action(item)->setCheckable(true);
        m_profile->addAction(action(item));
    }
    m_profile->addSeparator();
    m_profile->addAction(action(MenuItem::ProfileOff));
    m_setup->addMenu(m_standby.get());
    for (MenuItem item : {MenuItem::SleepNever, MenuItem::SleepHalfHour, MenuItem::SleepOneHour, MenuItem::SleepTwoHour,
                          MenuItem::SleepThreeHour, MenuItem::SleepFourHour})
        m_standby->addAction(action(item));
    m_setup->addMenu(m_extraGain.get());
    for (MenuItem item : {MenuItem::ExtraGain0, MenuItem::ExtraGain6, MenuItem::ExtraGain12, MenuItem::ExtraGain18})
        m_extraGain->addAction(action(item));
    m_setup->addSeparator();
    setup(MenuItem::KnobSettings);
    m_setup->addSeparator();
    setup(MenuItem::AcousticSetup);
    setup(MenuItem::SPLReference);
    setup(MenuItem::RecallSettings);
    setup(MenuItem::ChannelOrder);
    m_setup->addSeparator();
    for (MenuItem item : {MenuItem::StoreSettings, MenuItem::StoreAllSettings, MenuItem::StoreAllSettingsLevel,
                          MenuItem::ReadStoredSettings})
        setup(item);
    // Submenus are validated on their own as well, because the state may change between the
    // opening of the parent menu and theirs.
    for (QMenu* menu : {m_setup.get(), m_profile.get(), m_standby.get(), m_extraGain.get()})
        connect(menu, &QMenu::aboutToShow, this, &KvtMainMenu::validate);

    connect(m_file.get(), &QMenu::aboutToShow, this, &KvtMainMenu::validate);
    connect(m_openRecent.get(), &QMenu::aboutToShow, this, &KvtMainMenu::validate);
    connect(m_help.get(), &QMenu::aboutToShow, this, &KvtMainMenu::validate);
    // Before a key press reaches the shortcuts, the items are brought up to date.
    qApp->installEventFilter(this);
}

// A bar is a child of its window, so if the window is gone its QPointer is null and the delete
// does nothing. The bars of surviving windows go here, before the menus they show, which are
// members and are destroyed after this body.
KvtMainMenu::~KvtMainMenu()
{
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
    // The windows may outlive the menu (the main level window lives for the process).
    for (auto& [window, bar] : m_bars)
        delete bar.data();
}

QAction* KvtMainMenu::action(MenuItem item) const { return m_actions[Index(item)]; }

// Validates at once, so the item becomes available without waiting for a menu to open. An empty
// handler disables an ordinary item again.
void KvtMainMenu::setHandler(MenuItem item, std::function<void()> handler)
{
    m_handlers[Index(item)] = std::move(handler);
    validate();
}

bool KvtMainMenu::hasHandler(MenuItem item) const
{
    // A submenu's own item opens its submenu.
    return IsSubmenu(item) || static_cast<bool>(m_handlers[Index(item)]);
}

// A second call for the same window returns the existing bar. The layout must be set before the
// first call, because only a layout found then is told to keep room for the bar.
QMenuBar* KvtMainMenu::attach(QWidget* window)
{
    if (window == nullptr)
        return nullptr;
    if (QMenuBar* bar = menuBarOf(window))
        return bar;
    auto* bar = new QMenuBar(window);
    bar->setObjectName("m_pMenuBar");
    // addMenu does not take ownership, which is what lets several bars show the same menus while
    // this object keeps them.
    bar->addMenu(m_file.get());
    bar->addMenu(m_setup.get());
    bar->addMenu(m_help.get());
    if (QLayout* layout = window->layout())
        layout->setMenuBar(bar);
    m_bars.emplace_back(window, bar);
    validate();
    return bar;
}

// Entries of destroyed windows stay in the list with null pointers, so a new window at a reused
// address does not match them. If only the bar was deleted, the result is null and attach makes a
// new one.
QMenuBar* KvtMainMenu::menuBarOf(const QWidget* window) const
{
    for (const auto& [w, bar] : m_bars)
        if (w == window && bar)
            return bar.data();
    return nullptr;
}

void KvtMainMenu::setRecentFiles(const QStringList& paths)
{
    for (QAction* old : m_recent) {
        m_openRecent->removeAction(old);
        // Deleted later and not at once, because the list may be rebuilt while one of these items
        // is still emitting triggered.
        old->deleteLater();
    }
    m_recent.clear();
    static constexpr std::array<Qt::Key, kRecentMax> keys{Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5};
    for (const QString& path : paths) {
        if (m_recent.size() == keys.size())
            break;
        auto* item = new QAction(path, this);
        // The size before the push is the new item's index: the third path becomes m_pRecentItem2
        // with Shift+F3. With seven paths the last two are dropped.
        item->setObjectName(QStringLiteral("m_pRecentItem%1").arg(m_recent.size()));
        item->setProperty(kTagProperty, menu_tag::RecentFile);
        item->setShortcut(QKeySequence(Qt::SHIFT | keys[m_recent.size()]));
        item->setShortcutContext(Qt::ApplicationShortcut);
        item->installEventFilter(this);
        connect(item, &QAction::triggered, this, [this, item] { recentChosen(item); });
        m_openRecent->addAction(item);
        m_recent.push_back(item);
    }
    validate();
}

// The paths are kept only as the items' texts, so the text must remain the bare path; recentChosen
// passes it on as the file to open.
QStringList KvtMainMenu::recentFiles() const
{
    QStringList paths;
    for (const QAction* item : m_recent)
        paths << item->text();
    return paths;
}

void KvtMainMenu::recentChosen(QAction* item)
{
    // Taken and cleared before anything can return, so that a later mouse click on the same item
    // is not mistaken for its key.
    const bool byKey = m_byShortcut == item;
    m_byShortcut = nullptr;
    validate();
    if (!item->isEnabled() || !m_openRecentFile)
        return;
    // By its key, or by the mouse with a modifier key held down.
    const bool quickCompare = byKey || QGuiApplication::keyboardModifiers() != Qt::NoModifier;
    m_openRecentFile(item->text(), quickCompare);
}

// The validator is asked only about items that have a handler or open a submenu; without a
// validator everything is disabled. It gets the title too because tags are shared: EqFile and
// AcousticWindow are both 2.
void KvtMainMenu::validate()
{
    for (const ItemInfo& info : Items()) {
        QAction* item = m_actions[Index(info.item)];
        const bool on = hasHandler(info.item) && m_validate && m_validate(info.tag, item->text());
        item->setEnabled(on);
    }
    // Recent items have no entry in m_handlers; the shared opener takes the handler's place.
    for (QAction* item : m_recent)
        item->setEnabled(m_openRecentFile && m_validate && m_validate(menu_tag::RecentFile, item->text()));
}

// Gives 0 for a null action or one without the property; no constant in menu_tag has that value.
int KvtMainMenu::tagOf(const QAction* action) { return action != nullptr ? action->property(kTagProperty).toInt() : 0; }

bool KvtMainMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before it matches the key with shortcuts, and a disabled action's
    // shortcut does not fire, so the enabled states must be current by now.
    if (event->type() == QEvent::ShortcutOverride) {
        validate();
    } else if (event->type() == QEvent::Shortcut) {
        // The action receives the Shortcut event before it emits triggered, so the mark is in
        // place when recentChosen runs. Other actions with keys are noted too, which is why
        // recentChosen compares the mark with its own item.
        if (auto* item = qobject_cast<QAction*>(watched))
            m_byShortcut = item;
    }
    // The base class returns false, so events are only observed here and still reach their target.
    return QObject::eventFilter(watched, event);
}
