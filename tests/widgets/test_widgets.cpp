// The shared controls on their own: which keys recall a preset or step the level (as X11 and
// Wayland report the keys, and on a platform that gives no key codes), how the scroll wheel's
// turns make notches, what the name fields refuse, and that a number field takes nothing typed
// while Shift is held.
#include "CQuKLenght20Text.h"
#include "CQuKLenghtFormatter.h"
#include "CQuKNumberFormatter.h"
#include "CQuKSliderCell.h"
#include "LevelControl.h"
#include "OneLineText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// One key press and the preset it should recall, with preset 0 for a press that must recall none.
// The modifiers and scan code go into the event unchanged, so a row can pair the same symbol with
// different physical keys.
struct PresetKeyCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    quint32 scanCode; // 0: the platform gives none
    const char* text;
    int preset;
};

TEST(LevelKeys, ShiftWithTheDigitKeysOfTheMainRowRecallsThePresets)
{
    // The key code outranks the symbol: Key_QuoteDbl recalls preset 2 with code 11 but nothing
    // with code 48, because layouts put different symbols on one key. Codes 10, 11 and 12 are the
    // main row's 1, 2 and 3. With code 0 the digit or its US symbol has to decide, and the keypad
    // modifier still rules the press out.
    const PresetKeyCase cases[] = {
        {"US Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, 10, "!", 1},
        {"US Shift+2", Qt::Key_At, Qt::ShiftModifier, 11, "@", 2},
        {"German Shift+2", Qt::Key_QuoteDbl, Qt::ShiftModifier, 11, "\"", 2},
        {"German Shift+3", Qt::Key_section, Qt::ShiftModifier, 12, "\u00a7", 3},
        {"French Shift+3 gives the digit", Qt::Key_3, Qt::ShiftModifier, 12, "3", 3},
        {"US Shift+apostrophe gives a quote, not key 2", Qt::Key_QuoteDbl, Qt::ShiftModifier, 48, "\"", 0},
        {"Shift+4", Qt::Key_Dollar, Qt::ShiftModifier, 13, "$", 0},
        {"2 without Shift", Qt::Key_2, Qt::NoModifier, 11, "2", 0},
        {"Control+Shift+2", Qt::Key_At, Qt::ShiftModifier | Qt::ControlModifier, 11, "", 0},
        {"keypad 2 with Shift", Qt::Key_Down, Qt::ShiftModifier | Qt::KeypadModifier, 88, "", 0},
        {"no key code: Shift+2", Qt::Key_2, Qt::ShiftModifier, 0, "2", 2},
        {"no key code: the US symbol of 1", Qt::Key_Exclam, Qt::ShiftModifier, 0, "!", 1},
        {"no key code: keypad 1", Qt::Key_1, Qt::ShiftModifier | Qt::KeypadModifier, 0, "1", 0},
    };
    for (const PresetKeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The two zeros after the scan code are the native virtual key and native modifiers, left
        // unset. The text is decoded from UTF-8 because the section sign is not ASCII.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.mods, c.scanCode, 0, 0, QString::fromUtf8(c.text));
        EXPECT_EQ(KvtPresetOfKey(event), c.preset);
    }
}

TEST(LevelKeys, PageKeysAlwaysStepTheLevelAndTheArrowsOnlyWhenAsked)
{
    // Direction 1 raises the level, -1 lowers it and 0 means the key is not a level key. Shift
    // does not stop a page key, but Control does, even in the row where arrows are allowed.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool arrows;
        int direction;
    } cases[] = {
        {Qt::Key_PageUp, Qt::NoModifier, false, 1},    {Qt::Key_PageDown, Qt::NoModifier, false, -1},
        {Qt::Key_PageUp, Qt::ShiftModifier, false, 1}, {Qt::Key_PageUp, Qt::ControlModifier, true, 0},
        {Qt::Key_Up, Qt::NoModifier, false, 0},        {Qt::Key_Up, Qt::NoModifier, true, 1},
        {Qt::Key_Down, Qt::NoModifier, true, -1},      {Qt::Key_Left, Qt::NoModifier, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(KvtLevelDirectionOfKey(event, c.arrows), c.direction);
    }
}

TEST(LevelWheel, EachWholeNotchIsOnePosition)
{
    // A notch is 120 eighths of a degree, and a part of one is kept for the next event: 180 then
    // 60 gives 1 with 60 left over, then 1 more. Reversing must drop the kept part: 60 then -120
    // has to give -1, whereas plain adding would leave -60 and no whole notch.
    struct Case {
        const char* what;
        std::vector<int> turns; // eighths of a degree, one event each
        int notches; // their sum
    } cases[] = {
        {"one notch away", {120}, 1},
        {"one notch toward", {-120}, -1},
        {"a fine wheel's eighths of a notch", {15, 15, 15, 15, 15, 15, 15, 15}, 1},
        {"half a notch", {60}, 0},
        {"two notches in one event", {240}, 2},
        {"half away, then a notch toward", {60, -120}, -1},
        {"a notch and a half, then half", {180, 60}, 2},
        {"sideways only", {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One counter serves all turns of a case, so that parts of a notch can add up, and each
        // case gets a new one, so that no remainder leaks into the next.
        KvtWheelNotches wheel;
        int sum = 0;
        for (int turn : c.turns) {
            // A turn of 0 becomes a horizontal turn of 120, which must not count as a vertical
            // notch.
            const QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(turn == 0 ? 120 : 0, turn),
                                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            sum += wheel.take(event);
        }
        EXPECT_EQ(sum, c.notches);
    }
}

// The strings are borrowed pointers. Those taken from temporaries in the calls below stay valid
// until CheckNames returns, so they must not be stored beyond it.
struct NameCase {
    const char* what;
    const char* before; // the field's text
    const char* typed; // inserted at its end, as one edit
    bool taken;
};

// Relies on QLineEdit undoing an insertion its validator calls invalid. The field does not own the
// validator, which stays the caller's and has to outlive the call.
void CheckNames(QValidator* validator, std::initializer_list<NameCase> cases)
{
    QLineEdit field;
    field.setValidator(validator);
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // setText is not held back by the validator, so the starting text has to be within the
        // limits already.
        field.setText(QString::fromUtf8(c.before));
        field.end(false);
        field.insert(QString::fromUtf8(c.typed));
        // An edit goes in whole or not at all: the field holds either both strings joined or the
        // starting text alone.
        EXPECT_EQ(field.text(), QString::fromUtf8(c.taken ? c.typed : "").prepend(QString::fromUtf8(c.before)));
    }
}

const std::string kA29(29, 'a'), kA28(28, 'a'), kA27(27, 'a'), kA20(20, 'a'), kA19(19, 'a');
// The count is of repetitions, not bytes: 14 accented letters make 28 bytes of UTF-8. A count of 0
// gives an empty string.
std::string Repeat(const char* s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

TEST(NameFields, CableAndChannelNamesKeepTo29CharactersAnd30Bytes)
{
    CQuKLenghtFormatter cable;
    // Both sit just under the byte limit. e14 is 28 bytes, so one more accent makes exactly 30;
    // a27e is 28 characters in 29 bytes, so another accent is within 29 characters but makes 31
    // bytes.
    const std::string e14 = Repeat("\u00e9", 14), a27e = kA27 + "\u00e9";
    CheckNames(&cable,
               {
                   {"the 29th character", kA28.c_str(), "a", true},
                   {"a 30th character", kA29.c_str(), "a", false},
                   {"an accent as the 28th: 29 bytes", kA27.c_str(), "\u00e9", true},
                   {"another as the 29th: 31 bytes", a27e.c_str(), "\u00e9", false},
                   {"15 accents: 30 bytes", e14.c_str(), "\u00e9", true},
                   {"a pasted name of 31 is refused whole, never cut", "", (kA29 + "bb").c_str(), false},
                   {"a character beyond the basic plane is one character of 4 bytes", std::string(26, 'a').c_str(),
                    "\U0001F3B5", true},
                   {"... and past 30 bytes refused", kA27.c_str(), "\U0001F3B5", false},
               });
    // Typed key by key, the 30th key press changes nothing.
    QLineEdit field;
    field.setValidator(&cable);
    QTest::keyClicks(&field, QString(30, QLatin1Char('k')));
    EXPECT_EQ(field.text(), QString(29, QLatin1Char('k')));
}

TEST(NameFields, GroupNamesKeepTo29CharactersAnd40Bytes)
{
    // The argument raises the byte limit to 40 while the character limit stays at 29. Nineteen
    // accents are 38 bytes and leave room for one more; twenty already fill it.
    CQuKLenghtFormatter group(kGroupNameLimit);
    const std::string e19 = Repeat("\u00e9", 19), e20 = Repeat("\u00e9", 20);
    CheckNames(&group,
               {
                   {"a 30th character", kA29.c_str(), "a", false},
                   {"20 accents: 40 bytes", e19.c_str(), "\u00e9", true},
                   {"21 accents: 42 bytes", e20.c_str(), "\u00e9", false},
                   {"29 characters, 38 bytes", (kA19 + Repeat("\u00e9", 9)).c_str(), "\u00e9", true},
               });
}

TEST(NameFields, ConnectionNamesKeepTo20CharactersAnd29Bytes)
{
    // Here either limit can bind first: plain letters stop at 20 characters, while two-byte
    // accents stop at 14, since a fifteenth would make 30 bytes.
    CQuKLenght20Text connection;
    CheckNames(&connection,
               {
                   {"the 20th character", kA19.c_str(), "a", true},
                   {"a 21st character", kA20.c_str(), "a", false},
                   {"14 accents: 28 bytes", Repeat("\u00e9", 13).c_str(), "\u00e9", true},
                   {"15 accents: 30 bytes", Repeat("\u00e9", 14).c_str(), "\u00e9", false},
               });
}

TEST(NumberFields, NothingTypedGetsInWhileShiftIsHeld)
{
    CQuKNumberFormatter formatter;
    QLineEdit field;
    formatter.attach(&field);
    field.setText("-30.0");
    field.end(false);
    // Shows that the field takes an unshifted key, so the refusals below can be put down to Shift.
    QTest::keyClick(&field, Qt::Key_5);
    EXPECT_EQ(field.text().toStdString(), "-30.05");
    QTest::keyClick(&field, Qt::Key_Backspace);
    // QTest wraps a shifted click in a press and a release of Shift, so Shift is up again after
    // each of these clicks.
    QTest::keyClick(&field, Qt::Key_A, Qt::ShiftModifier);
    QTest::keyClick(&field, Qt::Key_Percent, Qt::ShiftModifier);
    // Shift+2 with no controller to recall presets: still nothing typed.
    QTest::keyClick(&field, Qt::Key_2, Qt::ShiftModifier);
    EXPECT_EQ(field.text().toStdString(), "-30.0");
    // A paste while Shift is down is refused too; once it is up, taken.
    QTest::keyPress(&field, Qt::Key_Shift, Qt::ShiftModifier);
    // insert() sends no key event, so refusing shifted key presses alone would not be enough to
    // pass this.
    field.insert("7");
    EXPECT_EQ(field.text().toStdString(), "-30.0");
    // Text set by the window while Shift is down, then a key typed with it: still refused.
    field.setText("-40.0");
    QTest::keyClick(&field, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_EQ(field.text().toStdString(), "-40.0");
    QTest::keyRelease(&field, Qt::Key_Shift, Qt::NoModifier);
    field.insert("7");
    EXPECT_EQ(field.text().toStdString(), "-40.07");
    field.setText("-30.0");
    // The text is the value, whatever it holds.
    QTest::keyClicks(&field, "dB");
    // keyClicks sends the capital B without a Shift modifier, so it is accepted like any other
    // character.
    EXPECT_EQ(field.text().toStdString(), "-30.0dB");
}

TEST(FilterQualitySlider, TheControllersMouseUpRunsOnceTheSliderHasTracked)
{
    CQuKSliderCell slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(0);
    slider.resize(200, 24);
    // Keeping the values rather than a count also shows that the slider had already moved when the
    // call came.
    std::vector<int> seen; // the slider's value at each mouse-up call
    slider.setSelf([&] { seen.push_back(slider.value()); });
    // The centre of the 200 by 24 slider is (99, 11); taking 96 off x gives (3, 11), on the handle
    // at the left end, where value 0 puts it.
    const QPoint handle = slider.rect().center() - QPoint(slider.width() / 2 - 4, 0);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, handle);
    QTest::mouseMove(&slider, slider.rect().center());
    EXPECT_TRUE(seen.empty()); // nothing while tracking
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, slider.rect().center());
    ASSERT_EQ(seen.size(), 1u);
    // A loose bound, because the exact value at the centre depends on the style's handle size.
    EXPECT_GT(seen[0], 30);
    // A click on the bar elsewhere: one call again.
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(190, 12));
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace

TEST(OneLineText, WidthsFollowTheFontAndALongTextStaysInsideItsCell)
{
    KvtOneLineText text;
    QFont plain = QApplication::font();
    QFont bold = plain;
    bold.setBold(true);
    const QString name = QStringLiteral("D412X [8193], D412X, 8193 Channel 1A, Channel 1B");
    // Fonts taken in turn, as a table's header and loudspeaker rows do: each width is its own.
    for (int round = 0; round < 2; ++round)
        for (const QFont& font : {plain, bold}) {
            // The fractional advance is rounded up, so a width of 80.2 needs 81 pixels. The second
            // round asks for each font again after the other was used.
            EXPECT_EQ(text.width(name, font), int(std::ceil(QFontMetricsF(font).horizontalAdvance(name))))
                << font.bold() << " round " << round;
        }
    // If both fonts were equally wide, the loop above could not tell a mixed-up width from a right
    // one.
    EXPECT_GT(text.width(name, bold), text.width(name, plain));
    EXPECT_EQ(text.width(QString(), plain), 0);

    // Too long for its cell: cut, nothing painted past the cell's right edge.
    QImage image(300, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The right edge is column 79, so column 80 already counts as outside, and the image leaves
    // 220 columns to catch an overflow.
    const QRect cell(0, 0, 80, 20);
    {
        // The block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        painter.setPen(Qt::black);
        text.draw(&painter, cell, Qt::AlignLeft, name, plain);
    }
    bool inside = false, outside = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                (x <= cell.right() ? inside : outside) = true;
    // Without this check, a draw that painted nothing would pass.
    EXPECT_TRUE(inside) << "the start of the text is drawn";
    EXPECT_FALSE(outside) << "nothing right of the cell";
}

int main(int argc, char** argv)
{
    // Widgets and fonts need the application object, so it is made before the tests run and
    // outlives them. It also removes the arguments Qt recognises before GoogleTest reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
