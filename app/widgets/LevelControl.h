// What the level controls of the windows move (the main level fields, the selection text, the
// tables, the outlines, the scroll wheel): the system's main level, a fader position from -140
// (muted) to 0 kept in half steps, and its three presets. The system level implements it; the
// controls hold it as a plain reference, set by the window's owner.
//
// Also here: the keys the level controls share (the preset keys, the level steps) and the scroll
// wheel's notches.
#pragma once

class QKeyEvent;
class QWheelEvent;

class KvtLevelControl {
public:
    // The level as the level model holds it (half steps).
    virtual double level() const = 0;
    // Moves the level and the main slider without applying it.
    virtual void setLevel(double level) = 0;
    // Applies it without marking the setup as changed: the presets stored, the main level sent
    // and shown ("ClickNoSave").
    virtual void updateSliderNoSave() = 0;
    // Applies the main level alone (the level sent and shown).
    virtual void mainSliderAction() = 0;
    // Moves the level by whole positions and applies it, while the level window rule lets it.
    virtual void moveMainSlider(int delta) = 0;
    // The main level moves to preset `index` (1..3).
    virtual void preset(int index) = 0;

protected:
    ~KvtLevelControl() = default;
};

// The step of one level key: half an engine step, so two make one.
constexpr double kLevelKeyStep = 0.5;

// 1, 2 or 3 for Shift with the digit key 1, 2 or 3 of the main row: the key itself counts, not the
// character the keyboard layout gives with Shift ("!", "\"", "§" ...). 0 for any other key, for
// the keypad's digits and while Control, Alt or Meta is held.
int KvtPresetOfKey(const QKeyEvent& event);

// +1 for Page Up, -1 for Page Down; with `arrows`, +1 for Up and -1 for Down too; 0 for any other
// key and while Control, Alt or Meta is held.
int KvtLevelDirectionOfKey(const QKeyEvent& event, bool arrows);

// The scroll wheel's notches: the vertical turn gathered until it makes whole notches (a notch
// is 15 degrees; a fine-grained wheel or a touchpad sends parts of one), so one notch makes one
// position whatever the device sends.
class KvtWheelNotches {
public:
    // The whole notches `event` completes, away from the user positive; the rest is kept for
    // the next event.
    int take(const QWheelEvent& event);
    void reset() { m_rest = 0; }

private:
    int m_rest = 0; // in eighths of a degree
};
