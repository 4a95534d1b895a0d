/*
 * Moves loudspeaker settings between the engine and plain result structs by calls to CEngineAPI. A
 * read-back first has the engine fetch the stored settings, then raises the setup-load flag, loads
 * the edit copy, collects values and texts through shared helpers, and lowers the flag again. The
 * EQ-file loaders use the same helpers without the fetch, because the record is already in the
 * engine. The functions keep no state of their own: the engine's current loudspeaker, its edit
 * copy and its flags link one call to the next, so the order of calls matters.
 */
#include "MemoryJobs.h"

#include "CEngineAPI.h"
#include "TimeScale.h"

#include <algorithm>
#include <array>

namespace kvt_memory {

namespace {

constexpr int kAllLoudspeakers = 255;
using Text = std::array<char, 256>;

// Copies up to the first NUL; a buffer without one yields all 256 characters instead of a read
// past its end.
std::string FromEngine(const Text& text)
{
    const auto end = std::find(text.begin(), text.end(), '\0');
    return std::string(text.begin(), end);
}

// Stops at the first band the engine refuses, so the result can be shorter than `count` and a
// caller must go by its size. An entry's index is its band number.
std::vector<Band> MonitorBands(int count)
{
    std::vector<Band> bands;
    for (int band = 0; band < count; ++band) {
        Band b;
        if (!CEngineAPI::GetAllMonFilterValues(band, b.hz, b.dB, b.q))
            break;
        bands.push_back(b);
    }
    return bands;
}

std::vector<Band> SubNotches(int count)
{
    std::vector<Band> notches;
    for (int i = 0; i < count; ++i) {
        Band b;
        // No result is looked at here, so the list has exactly `count` entries; an entry keeps the
        // struct's zeros where the call writes nothing.
        CEngineAPI::GetSubNotch(i, b.hz, b.dB, b.q);
        notches.push_back(b);
    }
    return notches;
}

// The monitor's values once its edit copy holds them: the texts the engine makes of them, each
// sent to the loudspeaker unless the setup-load flag is set.
void MonitorTexts(MonitorReadBack& r, bool threeWay, int axisKept, bool edited, bool applyOn)
{
    Text distance{}, delay{}, level{}, axis{};
    bool changed = true, changed2 = false;
    CEngineAPI::ChangeDistance(distance.data(), delay.data(), edited, applyOn);
    CEngineAPI::ChangeLevel(level.data(), r.level10, changed, changed2);
    // A three-way's read or loaded axis is dropped for the slider's, so ChangeMonAxis below gets
    // the value the window already shows.
    if (threeWay)
        r.axis = axisKept;
    CEngineAPI::ChangeMonAxis(axis.data(), r.axis, changed, changed2);
    r.distance = FromEngine(distance);
    r.delay = FromEngine(delay);
    r.levelText = FromEngine(level);
    r.axisText = FromEngine(axis);
}

void SubwooferValues(SubwooferReadBack& r)
{
    Text distance{}, cancelDistance{}, caption{};
    int spare = 0;
    CEngineAPI::GetSubSetupControlData(r.phase, r.level10, r.crossover, r.lfeBand, r.lfeGain, r.rollOff, r.redirect,
                                       r.cancel, spare, r.hasLfe, distance.data(), cancelDistance.data(),
                                       caption.data());
    r.caption = FromEngine(caption);
    Text shown{}, delay{};
    bool changed = false, changed2 = false;
    CEngineAPI::ChangeDistance(shown.data(), delay.data(), changed, changed2);
    CEngineAPI::DistanceUnit(false, r.unit);
    // Replaces the distance that came with the setup data. The distance ChangeDistance wrote to
    // `shown` is dropped; that call is used for its delay.
    CEngineAPI::GetDistance(distance.data());
    r.distance = FromEngine(distance);
    r.delay = FromEngine(delay);
}

} // namespace

StoreResult StoreCurrent()
{
    StoreResult r;
    r.demo = CEngineAPI::CheckDemo();
    if (r.demo)
        return r;
    r.stored = CEngineAPI::StoreSettings(CEngineAPI::GetCurrentID(), false);
    return r;
}

StoreResult StoreAll(bool levelIncluded, int pauseMs)
{
    StoreResult r;
    r.demo = CEngineAPI::CheckDemo();
    r.stored = CEngineAPI::StoreSettings(kAllLoudspeakers, levelIncluded);
    PauseMs(pauseMs);
    return r;
}

MonitorReadBack ReadBackMonitor(bool threeWay, int axisKept, bool extraGainShown, int axisLow, int axisHigh,
                                int levelLowest10, int bandCount)
{
    MonitorReadBack r;
    // The demo check comes first, so in demo mode the loudspeaker is not asked at all.
    if (CEngineAPI::CheckDemo() || !CEngineAPI::ReadSettings(CEngineAPI::GetCurrentID()))
        return r;
    r.read = true;
    // The settings go into the edit copy only: nothing is sent back while they are read.
    CEngineAPI::SetSetupLoad();
    CEngineAPI::ReadMonSettingsFromDSP();
    CEngineAPI::GetCompensations(true, r.word);
    r.axis = std::clamp(CEngineAPI::GetAcuAxis(), axisLow, axisHigh);
    // With a levelLowest10 of -400, a stored -450 becomes -400 and 30 becomes 0. std::clamp needs
    // its low bound not above the high one, so levelLowest10 must not be positive.
    r.level10 = std::clamp(CEngineAPI::GetAcuSensitivity(), levelLowest10, 0);
    if (threeWay && extraGainShown) {
        r.extraGainRead = true;
        r.extraGain = CEngineAPI::GetAcuExtraGain();
    }
    MonitorTexts(r, threeWay, axisKept, true, false);
    CEngineAPI::SetSetupChanged();
    CEngineAPI::ResetSetupLoad();
    r.bands = MonitorBands(bandCount);
    return r;
}

SubwooferReadBack ReadBackSubwoofer(int notchCount)
{
    SubwooferReadBack r;
    if (CEngineAPI::CheckDemo() || !CEngineAPI::ReadSettings(CEngineAPI::GetCurrentID()))
        return r;
    r.read = true;
    CEngineAPI::SetSetupLoad();
    CEngineAPI::ReadSubwooferSettingsFromDSP();
    SubwooferValues(r);
    CEngineAPI::SetSetupChanged();
    CEngineAPI::ResetSetupLoad();
    r.notches = SubNotches(notchCount);
    // The edit copy as a whole to the subwoofer, as a roll-off change sends it.
    CEngineAPI::LoadNewSubSettings();
    return r;
}

MonitorReadBack LoadEqMonitor(bool threeWay, int axisKept, bool extraGainShown, bool edited, bool applyOn, int axisLow,
                              int axisHigh, int levelLowest10, int bandCount)
{
    MonitorReadBack r;
    r.read = true;
    if (threeWay && extraGainShown) {
        r.extraGainRead = true;
        r.extraGain = CEngineAPI::GetAcuExtraGain();
    }
    int level10 = 0, axis = 0, placement = 0;
    CEngineAPI::LoadMonFile(level10, axis, placement);
    r.level10 = std::clamp(level10, levelLowest10, 0);
    r.axis = std::clamp(axis, axisLow, axisHigh);
    MonitorTexts(r, threeWay, axisKept, edited, applyOn);
    CEngineAPI::GetCompensations(true, r.word);
    CEngineAPI::SetSetupChanged();
    r.bands = MonitorBands(bandCount);
    return r;
}

SubwooferReadBack LoadEqSubwoofer(int notchCount)
{
    SubwooferReadBack r;
    r.read = true;
    r.notches = SubNotches(notchCount);
    SubwooferValues(r);
    CEngineAPI::ResetSetupLoad();
    CEngineAPI::SetSetupChanged();
    CEngineAPI::LoadNewSubSettings();
    return r;
}

} // namespace kvt_memory
