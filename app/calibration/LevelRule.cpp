/*
 * Turns the check of one sweep recording into the next step of the measurement, keeping no state
 * between calls. The sync code is looked at first, so the peaks count only for a pulse that was
 * found. The tests then go from unusable through too quiet to too loud, and what passes them all
 * is accepted.
 */
#include "LevelRule.h"

#include "WaveAnalysis.h"

#include <algorithm>
#include <cmath>

namespace calibration {

namespace {

// 20 log10 of a peak; a peak of 0 (or less, or not a number) reads as -200 dB, never -infinity.
double Db(double peak)
{
    if (!(peak > 1e-10))
        return -200.0;
    return 20.0 * std::log10(peak);
}

} // namespace

LevelDecision DecideLevel(int syncCode, int level, double pulsePeak, double sweepMax)
{
    LevelDecision d;
    d.level = level;
    if (syncCode == kSyncPulseBadWidth) {
        d.action = LevelAction::AskWidePulse;
        return d;
    }
    if (syncCode != kSyncPulseFound) {
        d.action = LevelAction::AskSyncNotFound;
        return d;
    }
    const double P = std::isfinite(pulsePeak) ? pulsePeak : 0.0;
    const double S = std::isfinite(sweepMax) ? sweepMax : 0.0;
    double A = 0.0, B = 0.0, C = 0.0;
    // Where this does not apply, A, B and C stay 0 and the C > A test below fails.
    if (level < 0 && P >= 0.65) {
        A = Db(S);
        B = Db(P) - 6.0;
        C = Db(P) - 12.0;
    }
    if ((S < 0.05 && level == kTopLevel) || P < 0.5) {
        d.action = P < 0.5 ? LevelAction::AskSyncNotFound : LevelAction::AskLowSignal;
        return d;
    }
    // From level -40 with P = 0.8 and S = 0.1, A is -20, B about -7.9 and D about 14.1, which
    // gives 28 steps and level -12.
    if (C > A && level < 0) {
        const double D = B - A + 2.0;
        // At most 140 steps up: the whole range, so the truncation never overflows.
        const double steps = std::clamp(std::trunc(2.0 * D), -280.0, 280.0);
        d.levelDifferenceDb = static_cast<float>(D);
        d.level = std::min(kTopLevel, level + static_cast<int>(steps));
        d.action = LevelAction::MeasureAgain;
        return d;
    }
    if (S >= P) {
        if (level <= kLowestAudibleLevel) {
            d.action = LevelAction::AskLowSignal;
            return d;
        }
        d.levelDifferenceDb = -6.0f;
        // From -20 this gives -32; from -130 it stops at -139.
        d.level = std::max(kLowestAudibleLevel, level - kLevelStepDown);
        d.action = LevelAction::MeasureAgain;
        return d;
    }
    d.action = LevelAction::Accept;
    d.levelDifferenceDb = static_cast<float>((level + 20) * 0.5);
    return d;
}

} // namespace calibration
