// The system level as the level controls hold it: a fader position from -140 (muted) to 0 in half
// steps, so two half steps from the remote control or a level field make one engine step. The
// engine and the sliders get its integer part, truncated toward zero (-60.5 gives -60).
#pragma once

constexpr double kLevelMin = -140.0;
constexpr double kLevelMax = 0.0;

class LevelModel {
public:
    // The level kept within -140..0 and on a half step (rounded to the nearest; a value that is
    // not a number leaves the level as it was). Returns whether it changed.
    bool set(double level);
    bool add(double delta) { return set(m_level + delta); }
    double value() const { return m_level; }
    // What the engine and the sliders get.
    int position() const { return Position(m_level); }

    static int Position(double level);
    static double Clamp(double level);

private:
    double m_level = kLevelMin;
};
