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

constexpr int kRecentMax = 5;
constexpr const char* kTagProperty = "kvtMenuTag";

struct ItemInfo {
    MenuItem item;
    const char* key; // the title's text key
    int tag;
    QKeySequence shortcut;
    const char* objectName;
};

const std::array<ItemInfo, kMenuItemCount>& Items()
{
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
    }};
    return items;
}

size_t Index(MenuItem item) { return static_cast<size_t>(item); }

} // namespace

KvtMainMenu::KvtMainMenu(Validator validator, RecentOpener openRecent, QObject* parent)
    : QObject(parent)
    , m_validate(std::move(validator))
    , m_openRecentFile(std::move(openRecent))
    , m_file(std::make_unique<QMenu>(qtTrId("Menu_File")))
    , m_openRecent(std::make_unique<QMenu>(qtTrId("Menu_OpenRecent")))
    , m_help(std::make_unique<QMenu>(qtTrId("Menu_HelpMenu")))
{
    m_file->setObjectName("m_pFileMenu");
    m_openRecent->setObjectName("m_pOpenRecentSubmenu");
    m_help->setObjectName("m_pHelpMenu");
    for (const ItemInfo& info : Items()) {
        QAction* action = nullptr;
        if (info.item == MenuItem::OpenRecent) {
            action = m_openRecent->menuAction();
        } else {
            action = new QAction(qtTrId(info.key), this);
            if (!info.shortcut.isEmpty()) {
                action->setShortcut(info.shortcut);
                action->setShortcutContext(Qt::ApplicationShortcut);
            }
            const MenuItem item = info.item;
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

    connect(m_file.get(), &QMenu::aboutToShow, this, &KvtMainMenu::validate);
    connect(m_openRecent.get(), &QMenu::aboutToShow, this, &KvtMainMenu::validate);
    connect(m_help.get(), &QMenu::aboutToShow, this, &KvtMainMenu::validate);
    // Before a key press reaches the shortcuts, the items are brought up to date.
    qApp->installEventFilter(this);
}

KvtMainMenu::~KvtMainMenu()
{
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
    // The windows may outlive the menu (the main level window lives for the process).
    for (auto& [window, bar] : m_bars)
        delete bar.data();
}

QAction* KvtMainMenu::action(MenuItem item) const { return m_actions[Index(item)]; }

void KvtMainMenu::setHandler(MenuItem item, std::function<void()> handler)
{
    m_handlers[Index(item)] = std::move(handler);
    validate();
}

bool KvtMainMenu::hasHandler(MenuItem item) const
{
    // Open Recent's own item opens its submenu.
    return item == MenuItem::OpenRecent || static_cast<bool>(m_handlers[Index(item)]);
}

QMenuBar* KvtMainMenu::attach(QWidget* window)
{
    if (window == nullptr)
        return nullptr;
    if (QMenuBar* bar = menuBarOf(window))
        return bar;
    auto* bar = new QMenuBar(window);
    bar->setObjectName("m_pMenuBar");
    bar->addMenu(m_file.get());
    bar->addMenu(m_help.get());
    if (QLayout* layout = window->layout())
        layout->setMenuBar(bar);
    m_bars.emplace_back(window, bar);
    validate();
    return bar;
}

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
        old->deleteLater();
    }
    m_recent.clear();
    static constexpr std::array<Qt::Key, kRecentMax> keys{Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5};
    for (const QString& path : paths) {
        if (m_recent.size() == keys.size())
            break;
        auto* item = new QAction(path, this);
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

QStringList KvtMainMenu::recentFiles() const
{
    QStringList paths;
    for (const QAction* item : m_recent)
        paths << item->text();
    return paths;
}

void KvtMainMenu::recentChosen(QAction* item)
{
    const bool byKey = m_byShortcut == item;
    m_byShortcut = nullptr;
    validate();
    if (!item->isEnabled() || !m_openRecentFile)
        return;
    // By its key, or by the mouse with a modifier key held down.
    const bool quickCompare = byKey || QGuiApplication::keyboardModifiers() != Qt::NoModifier;
    m_openRecentFile(item->text(), quickCompare);
}

void KvtMainMenu::validate()
{
    for (const ItemInfo& info : Items()) {
        QAction* item = m_actions[Index(info.item)];
        const bool on = hasHandler(info.item) && m_validate && m_validate(info.tag, item->text());
        item->setEnabled(on);
    }
    for (QAction* item : m_recent)
        item->setEnabled(m_openRecentFile && m_validate && m_validate(menu_tag::RecentFile, item->text()));
}

int KvtMainMenu::tagOf(const QAction* action) { return action != nullptr ? action->property(kTagProperty).toInt() : 0; }

bool KvtMainMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        validate();
    } else if (event->type() == QEvent::Shortcut) {
        if (auto* item = qobject_cast<QAction*>(watched))
            m_byShortcut = item;
    }
    return QObject::eventFilter(watched, event);
}
