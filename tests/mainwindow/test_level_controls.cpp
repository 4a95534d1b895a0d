// The level controls on the simulated network: what the level keys, the preset keys, the scroll
// wheel and the clicks do to the level, what the loudspeakers then receive, and whether a save is
// owed; the selection text's border deciding the arrows; the window grabbed with it bordered.
#include "CQUKLevelText.h"
#include "CQuKDrawerContentView.h"
#include "CQuKEditFieldText.h"
#include "CQuKEditFieldTextLS.h"
#include "CQuKMyTableView.h"
#include "CQuKMyTextField.h"
#include "CQuKSelectedText.h"
#include "LevelControl.h"
#include "LevelWindowFixture.h"
#include "Screens.h"

#include <QSlider>
#include <QSpontaneKeyEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QWheelEvent>

namespace {

class LevelControlsTest : public LevelWindowTest {
protected:
    void SetUp() override
    {
        LevelWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        level->showSetup(setupPath()); // presets -60, -80, -100
        ASSERT_TRUE(settle());
        mainField = qobject_cast<CQuKMyTextField*>(ui()->m_pMainSliderValue);
        presetField = qobject_cast<CQuKMyTextField*>(ui()->m_pSlider1Value);
        selection = window->findChild<CQuKSelectedText*>("m_pSelectedTextCont");
        ASSERT_NE(mainField, nullptr);
        ASSERT_NE(presetField, nullptr);
        ASSERT_NE(selection, nullptr);
        control = mainField->slider();
        ASSERT_NE(control, nullptr);
        // The setup window's controls, given the level as the system controller gives it.
        levelText.setSlider(control);
        levelText.setSelectionText(selection);
        table.setSlider(control);
        table.setSelectionText(selection);
        rows.setRowCount(3);
        rows.setColumnCount(1);
        table.setModel(&rows);
        table.setCurrentIndex(rows.index(0, 0));
        drawer.setSlider(control);
    }

    // The level and its frame on the network, from a fresh start with no save owed.
    void startAt(double start)
    {
        level->setLevel(start);
        level->mainSliderAction();
        ASSERT_TRUE(settle());
        level->resetSave();
    }

    // What the loudspeakers play at slider position `position` (no dim): 0.5 dB a step above
    // -120.
    static int32_t FractionAt(int position)
    {
        if (position == -140)
            return 0;
        return FractionOf(position >= -120 ? position * 0.5f : -60.0f + (position + 120) * 2.0f);
    }

    static void Wheel(QWidget* target, int turn)
    {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, turn), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As the window system delivers it: a widget that does not take it passes it on to the
        // widgets round it.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
    }

    CQuKMyTextField* mainField = nullptr;
    CQuKMyTextField* presetField = nullptr;
    CQuKSelectedText* selection = nullptr;
    KvtLevelControl* control = nullptr;
    CQUKLevelText levelText;
    CQuKMyTableView table;
    QStandardItemModel rows;
    CQuKDrawerContentView drawer;
};

enum class Control { MainField, PresetField, SelectionText, LevelText, Table };

struct KeyCase {
    const char* what;
    Control control;
    bool bordered; // the selection text, before the keys
    int key;
    Qt::KeyboardModifiers mods;
    int presses;
    double level; // the level model afterwards (from -50)
    bool saveOwed;
    bool textKept; // the control typed in keeps its text
};

TEST_F(LevelControlsTest, LevelAndPresetKeysOfEachControl)
{
    constexpr auto None = Qt::NoModifier;
    constexpr auto Shift = Qt::ShiftModifier;
    const KeyCase cases[] = {
        {"Page Up in the main level field: half a step, no save owed", Control::MainField, false, Qt::Key_PageUp, None,
         1, -49.5, false, false},
        {"Page Up twice: one engine step", Control::MainField, false, Qt::Key_PageUp, None, 2, -49.0, false, false},
        {"Page Down once: the half step is kept", Control::MainField, false, Qt::Key_PageDown, None, 1, -50.5, false,
         false},
        {"Page Down twice: one engine step down", Control::MainField, false, Qt::Key_PageDown, None, 2, -51.0, false,
         false},
        {"Page Up in a preset field moves the main level", Control::PresetField, false, Qt::Key_PageUp, None, 2, -49.0,
         false, true},
        {"Page Up in a level text: a save is owed", Control::LevelText, false, Qt::Key_PageUp, None, 1, -49.5, true,
         false},
        {"Up in the main level field, unbordered: the field's", Control::MainField, false, Qt::Key_Up, None, 1, -50.0,
         false, true},
        {"Up in the main level field while bordered", Control::MainField, true, Qt::Key_Up, None, 1, -49.5, false,
         false},
        {"Down in the level text while bordered", Control::LevelText, true, Qt::Key_Down, None, 2, -51.0, true, false},
        {"Down in the selection text while bordered", Control::SelectionText, true, Qt::Key_Down, None, 2, -51.0, false,
         false},
        {"Page Up in the selection text while bordered", Control::SelectionText, true, Qt::Key_PageUp, None, 1, -49.5,
         false, false},
        {"Up in the selection text, unbordered: nothing", Control::SelectionText, false, Qt::Key_Up, None, 1, -50.0,
         false, false},
        {"Down in a table, unbordered: the table's selection", Control::Table, false, Qt::Key_Down, None, 1, -50.0,
         false, false},
        {"Down in a table while bordered", Control::Table, true, Qt::Key_Down, None, 1, -50.5, false, false},
        {"Page Up in a table", Control::Table, false, Qt::Key_PageUp, None, 2, -49.0, false, false},
        {"Shift+2 in a preset field: preset 2, nothing typed", Control::PresetField, false, Qt::Key_2, Shift, 1, -80.0,
         false, true},
        {"Shift+3 in the main level field: preset 3", Control::MainField, false, Qt::Key_3, Shift, 1, -100.0, false,
         false},
        {"Shift+1 in a table: preset 1", Control::Table, false, Qt::Key_1, Shift, 1, -60.0, false, false},
        {"Shift+A in a preset field: refused", Control::PresetField, false, Qt::Key_A, Shift, 1, -50.0, false, true},
        {"2 in a preset field is typed", Control::PresetField, false, Qt::Key_2, None, 1, -50.0, false, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        startAt(-50.0);
        selection->setBordered(c.bordered);
        QWidget* target = nullptr;
        switch (c.control) {
        case Control::MainField: target = mainField; break;
        case Control::PresetField: target = presetField; break;
        case Control::SelectionText: target = selection; break;
        case Control::LevelText: target = &levelText; break;
        case Control::Table: target = &table; break;
        }
        if (auto* field = qobject_cast<QLineEdit*>(target)) {
            field->setText(c.control == Control::LevelText ? "level" : field->text());
            field->setCursorPosition(field->text().size());
        }
        table.setCurrentIndex(rows.index(0, 0));
        auto* typedIn = qobject_cast<QLineEdit*>(target);
        const QString textBefore = typedIn != nullptr ? typedIn->text() : QString();
        for (int i = 0; i < c.presses; ++i)
            QTest::keyClick(target, static_cast<Qt::Key>(c.key), c.mods);
        ASSERT_TRUE(settle());
        EXPECT_EQ(level->level(), c.level);
        EXPECT_EQ(ui()->m_pMainSlider->value(), static_cast<int>(c.level));
        EXPECT_EQ(fraction(), FractionAt(static_cast<int>(c.level))) << sim.dump();
        EXPECT_EQ(level->isSaveNeeded(), c.saveOwed);
        if (c.textKept) {
            ASSERT_NE(typedIn, nullptr);
            EXPECT_EQ(typedIn->text(), textBefore);
        }
        if (c.control == Control::Table) {
            EXPECT_EQ(table.currentIndex().row(), c.key == Qt::Key_Down && !c.bordered ? 1 : 0);
        }
    }
    // A German layout gives "§" for Shift with the digit key 3: the key still recalls preset 3.
    startAt(-50.0);
    const QString before = presetField->text();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, Qt::Key_section, Qt::ShiftModifier, 12, 0xa7, 0, QStringLiteral("§"));
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(presetField, &event);
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(level->level(), -100.0);
    EXPECT_EQ(fraction(), FractionAt(-100));
    EXPECT_EQ(presetField->text(), before);
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
}

TEST_F(LevelControlsTest, ClicksGiveAndTakeTheLevelKeyboard)
{
    window->show();
    ASSERT_TRUE(kvt_testing::WaitUntil([&] { return window->isVisible(); }));
    startAt(-50.0);
    // A level action borders the selection text; a click in a level field takes the border away.
    EXPECT_TRUE(selection->isBordered());
    QTest::mouseClick(mainField, Qt::LeftButton);
    EXPECT_FALSE(selection->isBordered());
    QTest::mouseClick(selection, Qt::LeftButton);
    EXPECT_TRUE(selection->isBordered());
    EXPECT_TRUE(selection->hasFocus());
    GrabWindow(window.get(), "mainwindow_level_keys");
    QTest::keyClick(selection, Qt::Key_Up);
    ASSERT_TRUE(settle());
    EXPECT_EQ(level->level(), -49.5);
    EXPECT_FALSE(level->isSaveNeeded());
    QTest::mouseClick(table.viewport(), Qt::LeftButton);
    EXPECT_FALSE(selection->isBordered());

    // A filter field's click unborders too and selects its filter through the acoustic editor's
    // handler, the subwoofer's or the loudspeaker's by the field's kind.
    CQuKEditFieldText subwooferField;
    CQuKEditFieldTextLS loudspeakerField;
    QSlider filterSlider(Qt::Horizontal);
    filterSlider.setRange(0, 100);
    filterSlider.setValue(40);
    std::vector<std::pair<char, QObject*>> selected;
    // The handlers go with this test, however it ends.
    struct Uninstall {
        ~Uninstall()
        {
            CQuKEditFieldText::SetSelectNotchDown({});
            CQuKEditFieldTextLS::SetSelectNotchDownLS({});
        }
    } uninstall;
    CQuKEditFieldText::SetSelectNotchDown([&](CQuKEditFieldText* f) { selected.emplace_back('S', f); });
    CQuKEditFieldTextLS::SetSelectNotchDownLS([&](CQuKEditFieldText* f) { selected.emplace_back('L', f); });
    for (CQuKEditFieldText* field : {&subwooferField, static_cast<CQuKEditFieldText*>(&loudspeakerField)}) {
        field->setSelectionText(selection);
        field->setSlider(&filterSlider);
        selection->setBordered(true);
        QTest::mouseClick(field, Qt::LeftButton);
        EXPECT_FALSE(selection->isBordered());
    }
    const std::vector<std::pair<char, QObject*>> expected{{'S', &subwooferField}, {'L', &loudspeakerField}};
    EXPECT_EQ(selected, expected);
    // Its keys move its own filter's slider a whole step and owe a save; the level applied again
    // borders the selection text, so Up steps too, until a click takes the border away.
    QTest::keyClick(&subwooferField, Qt::Key_Up);
    EXPECT_EQ(filterSlider.value(), 40);
    QTest::keyClick(&subwooferField, Qt::Key_PageUp);
    ASSERT_TRUE(settle());
    EXPECT_EQ(filterSlider.value(), 41);
    EXPECT_TRUE(level->isSaveNeeded());
    EXPECT_TRUE(selection->isBordered());
    QTest::keyClick(&subwooferField, Qt::Key_Up);
    EXPECT_EQ(filterSlider.value(), 42);
    QTest::mouseClick(&subwooferField, Qt::LeftButton);
    QTest::keyClick(&subwooferField, Qt::Key_Down);
    EXPECT_EQ(filterSlider.value(), 42);
    ASSERT_TRUE(settle());
    EXPECT_EQ(level->level(), -49.5); // the main level stays
}

TEST_F(LevelControlsTest, OneWheelNotchIsOnePosition)
{
    bool ruleHolds = true;
    KvtLevelHooks hooks;
    hooks.levelWindowRule = [&] { return ruleHolds; };
    level->setHooks(hooks);
    window->show();
    ASSERT_TRUE(kvt_testing::WaitUntil([&] { return window->isVisible(); }));
    startAt(-50.0);

    struct Case {
        const char* what;
        QWidget* over;
        std::vector<int> turns;
        int position; // afterwards, from -50
    } cases[] = {
        {"a notch away over the window's status", window->findChild<QWidget*>("m_pStatusBox"), {120}, -49},
        {"a notch toward over a label", window->findChild<QWidget*>("m_pMainSliderUnit"), {-120}, -51},
        {"a notch over the main slider: one position, not the slider's own steps", ui()->m_pMainSlider, {120}, -49},
        {"a notch over a preset slider: the main level, the preset stays", ui()->m_pSlider2, {120}, -49},
        {"a fine wheel's eighths make one notch", mainField, {15, 15, 15, 15, 15, 15, 15, 15}, -49},
        {"half a notch away, then a notch toward", mainField, {60, -120}, -51},
        {"three notches", window.get(), {120, 120, 120}, -47},
        {"a notch in the drawer", &drawer, {120}, -49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.over, nullptr);
        startAt(-50.0);
        for (int turn : c.turns)
            Wheel(c.over, turn);
        ASSERT_TRUE(settle());
        EXPECT_EQ(ui()->m_pMainSlider->value(), c.position);
        EXPECT_EQ(ui()->m_pSlider2->value(), -80);
        EXPECT_EQ(fraction(), FractionAt(c.position)) << sim.dump();
        EXPECT_FALSE(level->isSaveNeeded());
    }
    // While the user works in another window, the main window's wheel leaves the level.
    startAt(-50.0);
    ruleHolds = false;
    Wheel(window.get(), 120);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ui()->m_pMainSlider->value(), -50);
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
