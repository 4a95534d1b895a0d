/*
 * Keeps a level in range and on half steps by passing each new value through Clamp.
 */
#include "LevelModel.h"

#include <cmath>

double LevelModel::Clamp(double level)
{
    if (std::isnan(level))
        return kLevelMin;
    // Ties go away from zero: -30.25 doubles to -60.5, rounds to -61 and gives -30.5.
    const double half = std::round(level * 2.0) / 2.0;
    return half < kLevelMin ? kLevelMin : (half > kLevelMax ? kLevelMax : half);
}

int LevelModel::Position(double level) { return static_cast<int>(std::trunc(Clamp(level))); }

bool LevelModel::set(double level)
{
    if (std::isnan(level))
        return false;
    const double next = Clamp(level);
    if (next == m_level)
        return false;
    m_level = next;
    return true;
}
