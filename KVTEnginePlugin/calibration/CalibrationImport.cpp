// Calibration import and settings recall.
#include "CalibrationImport.h"

#include "Acoustic.h"
#include "Commands.h"
#include "Discovery.h"
#include "Dsp.h"
#include "EditorNodes.h"
#include "Files.h"
#include "Frames.h"
#include "KVTProtocol.h"
#include "NodeRecords.h"
#include "Records.h"
#include "SafeFile.h"
#include "Subwoofer.h"
#include "SystemSettings.h"
#include "TKVT.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace editor_nodes;

namespace {

KvtTunevoImportStatus g_lastImport;

// The last answer accepted the command: acknowledged, and not "cannot do".
bool Accepted() { return Acknowledged && !Got_No_Can_Do; }

enum class FileRead { Ok, Missing, CannotRead, NotAFile, TooLarge };

// Reads a whole regular file of at most `max` bytes. On CannotRead, `error` (when given) holds
// the system's reason.
FileRead ReadSmallFile(const std::string& path, std::size_t max, std::vector<char>& out, int* error = nullptr)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (error != nullptr)
            *error = errno;
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::CannotRead;
    }
    struct stat st { };
    FileRead result = FileRead::Ok;
    if (::fstat(fd, &st) != 0) {
        result = FileRead::CannotRead;
        if (error != nullptr)
            *error = errno;
    } else if (!S_ISREG(st.st_mode))
        result = FileRead::NotAFile;
    else if (static_cast<unsigned long long>(st.st_size) > max)
        result = FileRead::TooLarge;
    if (result == FileRead::Ok) {
        out.resize(max + 1);
        std::size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                result = FileRead::CannotRead;
                if (error != nullptr)
                    *error = errno;
                break;
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (result == FileRead::Ok && got > max)
            result = FileRead::TooLarge; // grew while being read
        out.resize(result == FileRead::Ok ? got : 0);
    }
    ::close(fd);
    return result;
}

// The folder of `dir` as a prefix ending in '/', or empty when none is set.
std::string ExchangeFolder()
{
    const std::size_t n = strnlen(dir, PATH_SLOT_SIZE);
    if (n == 0 || n >= PATH_SLOT_SIZE)
        return std::string();
    std::string folder(dir, n);
    if (folder.back() != '/')
        folder.push_back('/');
    return folder;
}

// The open setup's name as GetFileName gives it.
std::string SetupName()
{
    char name[FILE_NAME_MAX + 8] = {};
    KVT->GetFileName(name);
    name[sizeof name - 1] = '\0';
    return name;
}

// ---- Taking one loudspeaker's results into a copy of its record ---------------------------------

void TakeBand(const KvtBandResult& b, int32_t& freq, float& gain, double threshold)
{
    freq = KvtImportedFrequency(b.freq);
    gain = KvtImportedGain(b.gain, threshold);
}

void TakeMonitorResult(two& r, const KvtCalibrationResult& c, double base, int notches, bool raiseByExtraGain)
{
    r.delay = static_cast<float>((c.time - base) * 1000.0);
    for (int s = 0; s < MONITOR_SHELVES; ++s)
        TakeBand(c.hfShelf[s], r.hf_shelf_freq[s], r.hf_shelf_gain[s], KVT_MONITOR_GAIN_THRESHOLD);
    for (int s = 0; s < MONITOR_SHELVES; ++s)
        TakeBand(c.lfShelf[s], r.lf_shelf_freq[s], r.lf_shelf_gain[s], KVT_MONITOR_GAIN_THRESHOLD);
    for (int n = 0; n < notches; ++n) {
        TakeBand(c.notch[n], r.notch_freq[n], r.notch_gain[n], KVT_MONITOR_GAIN_THRESHOLD);
        r.notch_q[n] = static_cast<float>(c.notch[n].q);
    }
    const double level = c.level + (raiseByExtraGain ? r.extra_gain : 0);
    r.sensitivity = static_cast<float>(level - c.reference);
    r.placement = 3; // manual EQ
}

void TakeSubwooferResult(sub& r, const KvtCalibrationResult& c, double base)
{
    r.delay = static_cast<float>(base * 1000.0);
    for (int n = 0; n < SUB_NOTCHES; ++n) {
        TakeBand(c.notch[n], r.notch_freq[n], r.notch_gain[n], KVT_SUB_GAIN_THRESHOLD);
        r.notch_q[n] = static_cast<float>(c.notch[n].q);
    }
    r.sensitivity = static_cast<float>(c.level - c.reference);
    r.roll_off = static_cast<int32_t>(std::trunc(c.rollOff));
    r.cancel_distance = static_cast<float>(c.cancelDistance);
}

// A loudspeaker's record in the working copies: the monitor or the subwoofer one.
struct CopyRef {
    two* monitor = nullptr;
    sub* subwoofer = nullptr;
    bool threeWay = false;
};
CopyRef RefInCopies(int32_t ref, std::vector<two>& tw, std::vector<three>& th, std::vector<sub>& su)
{
    CopyRef c;
    const std::size_t index = static_cast<std::size_t>(ref & REF_INDEX_MASK);
    if (index == 0)
        return c;
    if ((ref & REF_SUBWOOFER) && index <= su.size())
        c.subwoofer = &su[index - 1];
    else if ((ref & REF_TWO_WAY) && index <= tw.size())
        c.monitor = &tw[index - 1];
    else if ((ref & REF_THREE_WAY) && index <= th.size()) {
        c.monitor = &th[index - 1];
        c.threeWay = true;
    }
    return c;
}

// Copies the text of a number into `out`, "%f" style (six decimals), '.' as the decimal point.
void AppendFixed(std::string& out, double v)
{
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    if (ec == std::errc())
        out.append(buf, end);
    else
        out.append("0.000000");
}

// A word of a result file as it may be shown in a message: printable ASCII, anything else '?'.
std::string Printable(const KvtTextWord& w)
{
    std::string out(w.text, std::min(w.length, KVT_RESULT_TOKEN_MAX));
    for (char& c : out)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return out;
}

// Records a failed import and names the file (or folder) and the reason on standard error; the
// setup is left as it was.
bool FailImport(TunevoImportResult r, uint32_t serial, const std::string& where, const std::string& detail = {})
{
    g_lastImport = KvtTunevoImportStatus{};
    g_lastImport.result = r;
    g_lastImport.serial = serial;
    std::fprintf(stderr, "KVT engine: calibration results not taken: %s%s%s%s; every record is left as it was\n",
                 where.empty() ? "" : where.c_str(), where.empty() ? "" : ": ", TunevoImportResultText(r),
                 detail.c_str());
    return false;
}

// The word `number` (from 1) of a result file, for the message of a failed import.
std::string FailedWordText(const std::vector<char>& text, std::size_t number, TunevoImportResult r)
{
    if (number == 0)
        return std::string();
    std::string detail = " (word " + std::to_string(number);
    if (r == TunevoImportResult::NotANumber || r == TunevoImportResult::OutOfRange ||
        r == TunevoImportResult::WrongCount) {
        std::size_t at = 0;
        KvtTextWord word{};
        for (std::size_t n = 0; n < number && KvtNextWord(text.data(), text.size(), at, word); ++n) { }
        detail += ", \"" + Printable(word) + "\"";
    }
    return detail + ")";
}

} // namespace

// ---- Outcome of the last import ------------------------------------------------------------------

KvtTunevoImportStatus LastTunevoImport() { return g_lastImport; }

// ---- The levels file ----------------------------------------------------------------------------

std::string KvtLevelsLine(uint32_t serial, float level, float reference)
{
    std::string line = "[" + std::to_string(serial) + "]\t";
    AppendFixed(line, level);
    line.push_back('\t');
    AppendFixed(line, reference);
    line.push_back('\n');
    return line;
}

std::string KvtCalibrationLevelsPath()
{
    const std::string documents = DefaultSetupFolder();
    if (documents.empty())
        return std::string();
    const std::string name = SetupName();
    return documents + name + "_Tunevo/" + name + "_tunevo_levels.txt";
}

// ---- Import ---------------------------------------------------------------------------------------

bool TKVT::SetTunevoValues()
{
    const std::string folder = ExchangeFolder();
    if (folder.empty())
        return FailImport(TunevoImportResult::NoFolder, 0, std::string());

    // Everything is worked out on copies; the setup's records change only when all went well.
    std::vector<two> tw = two_way;
    std::vector<three> th = three_way;
    std::vector<sub> su = subi;
    struct Measured {
        int rid;
        uint32_t serial;
        float reference;
    };
    std::vector<Measured> measured;
    std::vector<char> text;

    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        const uint32_t serial = static_cast<uint32_t>(Node_Array[rid]);
        if (serial == 0)
            continue;
        const CopyRef c = RefInCopies(UID[rid], tw, th, su);
        if (c.monitor == nullptr && c.subwoofer == nullptr)
            continue;
        const std::string path = folder + std::to_string(serial) + ".txt";
        int error = 0;
        switch (ReadSmallFile(path, KVT_RESULT_FILE_MAX, text, &error)) {
        case FileRead::Ok: break;
        case FileRead::Missing: continue; // not measured: the record stays as it is
        case FileRead::CannotRead:
            return FailImport(TunevoImportResult::CannotRead, serial, path,
                              std::string(" (") + std::strerror(error) + ")");
        case FileRead::NotAFile: return FailImport(TunevoImportResult::NotAFile, serial, path);
        case FileRead::TooLarge: return FailImport(TunevoImportResult::TooLarge, serial, path);
        }
        const KvtResultKind kind = c.subwoofer ? KvtResultKind::Subwoofer
            : c.threeWay                       ? KvtResultKind::ThreeWay
                                               : KvtResultKind::TwoWay;
        KvtCalibrationResult result;
        std::size_t failedWord = 0;
        const TunevoImportResult parsed = KvtParseResultText(text.data(), text.size(), kind, result, &failedWord);
        if (parsed != TunevoImportResult::Ok)
            return FailImport(parsed, serial, path, FailedWordText(text, failedWord, parsed));
        const double base = GetBaseDelayForTestSignal(rid);
        if (c.subwoofer) {
            TakeSubwooferResult(*c.subwoofer, result, base);
        } else {
            char model[MODEL_SIZE];
            std::memcpy(model, c.monitor->model, MODEL_SIZE);
            model[MODEL_SIZE - 1] = '\0';
            const bool raise = c.threeWay && getModelSupportsDBM(model);
            TakeMonitorResult(*c.monitor, result, base, c.threeWay ? THREE_WAY_NOTCHES : TWO_WAY_NOTCHES, raise);
        }
        measured.push_back({rid, serial, static_cast<float>(result.reference)});
    }
    if (measured.empty())
        return FailImport(TunevoImportResult::NoResults, 0, folder);

    // Every online loudspeaker with a record, in running-ID order.
    std::vector<CopyRef> online;
    std::vector<int> onlineRid;
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (!Online(rid))
            continue;
        const CopyRef c = RefInCopies(UID[rid], tw, th, su);
        if (c.monitor == nullptr && c.subwoofer == nullptr)
            continue;
        online.push_back(c);
        onlineRid.push_back(rid);
    }
    auto levelOf = [](const CopyRef& c) -> float& {
        return c.monitor ? c.monitor->sensitivity : c.subwoofer->sensitivity;
    };
    auto delayOf = [](const CopyRef& c) -> float& { return c.monitor ? c.monitor->delay : c.subwoofer->delay; };

    // Levels: the quietest loudspeaker (but not above the cap) plays at 0, the others are cut to it.
    float m = levelOf(online.front());
    for (const CopyRef& c : online)
        m = std::min(m, levelOf(c));
    m = std::min(m, KVT_TUNEVO_LEVEL_CAP);
    for (const CopyRef& c : online) {
        float& level = levelOf(c);
        level = level == m ? 0.0f : static_cast<float>(static_cast<double>(m) - level - 0.0001);
    }

    // Delays: the loudspeaker that sounds last gets no delay, each other one the difference; each
    // monitor's distance is where its arrival time puts it, every subwoofer stands at the farthest.
    float d = delayOf(online.front());
    for (const CopyRef& c : online)
        d = std::max(d, delayOf(c));
    const double farthest = static_cast<double>(d) / 1000.0 * KVT_DSP_SPEED_OF_SOUND;
    for (const CopyRef& c : online) {
        if (c.monitor) {
            const double old = c.monitor->delay;
            if (c.monitor->delay != d) {
                const double delay = static_cast<double>(d) - old;
                c.monitor->delay = static_cast<float>(delay);
                c.monitor->distance = static_cast<float>(farthest - delay / 1000.0 * KVT_DSP_SPEED_OF_SOUND);
            } else {
                c.monitor->distance = static_cast<float>(farthest);
                c.monitor->delay = 0.0f;
            }
        } else {
            c.subwoofer->distance = static_cast<float>(farthest);
            c.subwoofer->delay = 0.0f;
        }
    }

    // The levels file: a line for each measured loudspeaker.
    std::string lines;
    for (const Measured& x : measured) {
        const std::size_t at =
            static_cast<std::size_t>(std::find(onlineRid.begin(), onlineRid.end(), x.rid) - onlineRid.begin());
        lines += KvtLevelsLine(x.serial, levelOf(online[at]), x.reference);
    }
    const std::string levelsPath = folder + SetupName() + "_tunevo_levels.txt";
    const bool written = KvtSafeWriteFile(levelsPath, lines.data(), lines.size());

    two_way = std::move(tw);
    three_way = std::move(th);
    subi = std::move(su);
    SyncRecordCounts();
    SETUPS_CHANGEDED = true;
    g_lastImport = KvtTunevoImportStatus{};
    g_lastImport.measured = static_cast<int>(measured.size());
    g_lastImport.levelsWritten = written;
    return true;
}

void TKVT::GetTunevoLevel(int serial, float& level, float& reference)
{
    const std::string path = KvtCalibrationLevelsPath();
    std::vector<char> text;
    if (path.empty() || ReadSmallFile(path, KVT_LEVELS_FILE_MAX, text) != FileRead::Ok) {
        level = 0.0f;
        reference = 0.0f;
        return;
    }
    if (!KvtFindLevelsRecord(text.data(), text.size(), serial, level, reference))
        reference = 0.0f; // not found: the level stays as it was
}

// ---- Test-signal base delay, system level, interface switches -------------------------------------

float TKVT::GetBaseDelayForTestSignal(int rid)
{
    if (const two* t = TwoWayOfRid(rid))
        return ModelIs(t->model, "D412X") || ModelIs(t->model, "D512X") ? -0.0003f : 0.0f;
    const three* t = ThreeWayOfRid(rid);
    if (t == nullptr)
        return 0.0f;
    if (ModelIs(t->model, "T105KF") || ModelIs(t->model, "D612X"))
        return 0.0001f;
    if (Demo() || !Online(rid))
        return 0.0f;
    float seconds = 0.0f; // the loudspeaker's internal delay, as the acoustic editor reads it
    return KvtReadInternalDelay(rid, seconds) ? seconds : 0.0f;
}

bool TKVT::SendSystemLevel(float dB)
{
    const int rid = CURRENT_ID;
    if (Demo() || !Online(rid) || SubwooferOfRid(rid) == nullptr)
        return false;
    uint32_t word = 0;
    if (!KvtLevelWord(dB, false, word)) // above 0 dB it is sent as 0 dB
        return false;
    const uint8_t data[4] = {WHOLE_SYSTEM, static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
                             static_cast<uint8_t>(word)};
    Send_DSP_Coefficients(static_cast<uint8_t>(rid), SENSITIVITY, data);
    Wait_Answer();
    return Accepted();
}

void TKVT::ClearSubwooferAcustic()
{
    const int rid = CURRENT_ID;
    sub* s = SubwooferOfRid(rid);
    if (s == nullptr)
        return;
    SendSensitivity(rid, 0.0f);
    s->crossover = KVT_DSP_SUB_DEFAULT_CROSSOVER;
    s->delay = 0.0f;
    SendDelay(rid, false);
    SendSubwooferRollOff(rid, 0);
    for (int n = 0; n < SUB_NOTCHES; ++n)
        s->notch_gain[n] = 0.0f;
    SETUPS_CHANGEDED = true;
    // The notches keep the frequency and Q of the subwoofer's edit record (its own record's when
    // the edit record holds another loudspeaker) and lose their gain, as the record does.
    const bool edited = s_acu.serial == s->serial;
    for (int n = 0; n < SUB_NOTCHES; ++n) {
        const int32_t hz = edited ? s_acu.notch_freq[n] : s->notch_freq[n];
        const float q = edited ? s_acu.notch_q[n] : s->notch_q[n];
        SendSubwooferNotch(rid, static_cast<uint8_t>(NOTCH_SELECTOR_1 + n), static_cast<unsigned>(std::max(hz, 0)),
                           0.0f, q);
    }
}

bool TKVT::ToggleInterfaceAttenuation(bool on)
{
    if (Demo())
        return false;
    Send_Set_Bypass(MY_ADDR, on ? KVT_IF_ATTENUATION_ON : KVT_IF_ATTENUATION_OFF);
    Wait_Answer();
    return Accepted();
}

bool TKVT::ToggleInterfaceSoundcard(bool on)
{
    if (Demo())
        return false;
    Send_Set_Bypass(MY_ADDR, on ? KVT_IF_SOUNDCARD_ON : KVT_IF_SOUNDCARD_OFF);
    Wait_Answer();
    return Accepted();
}

// ---- Settings recall ----------------------------------------------------------------------------

namespace {

KvtRecallStatus g_lastRecall;

// A monitor's edit record set to the monitor's own record, so that whatever the read-back does not
// get keeps the record's value.
void EditFromRecord(acoustic& e, const two& r)
{
    e.sensitivity = r.sensitivity;
    e.delay = r.delay;
    e.distance = r.distance;
    e.axis = r.axis;
    e.placement = r.placement;
    for (int i = 0; i < FILTER_SLOTS; ++i) {
        e.lf_shelf_freq[i] = r.lf_shelf_freq[i];
        e.lf_shelf_gain[i] = r.lf_shelf_gain[i];
        e.hf_shelf_freq[i] = r.hf_shelf_freq[i];
        e.hf_shelf_gain[i] = r.hf_shelf_gain[i];
        e.notch_freq[i] = r.notch_freq[i];
        e.notch_gain[i] = r.notch_gain[i];
        e.notch_q[i] = r.notch_q[i];
    }
    e.extra_gain = r.extra_gain;
}

// The values the recall takes from a monitor's read-back.
void RecordFromEdit(two& r, const acoustic& e, bool threeWay)
{
    r.sensitivity = e.sensitivity;
    r.delay = e.delay;
    for (int i = 0; i < MONITOR_SHELVES; ++i) {
        r.lf_shelf_freq[i] = e.lf_shelf_freq[i];
        r.lf_shelf_gain[i] = e.lf_shelf_gain[i];
        r.hf_shelf_freq[i] = e.hf_shelf_freq[i];
        r.hf_shelf_gain[i] = e.hf_shelf_gain[i];
    }
    const int notches = threeWay ? THREE_WAY_NOTCHES : TWO_WAY_NOTCHES;
    for (int i = 0; i < notches; ++i) {
        r.notch_freq[i] = e.notch_freq[i];
        r.notch_gain[i] = e.notch_gain[i];
        r.notch_q[i] = e.notch_q[i];
    }
    if (threeWay)
        r.extra_gain = e.extra_gain;
}

// Reads the settings of the monitor CURRENT_ID back through its acoustic edit record; false when
// the loudspeaker had stopped answering by the end (its record is then left as it was).
bool ReadMonitorBack(two& r, bool threeWay)
{
    acoustic& edit = threeWay ? acu_3 : acu;
    const acoustic kept = edit;
    const two before = r;
    EditFromRecord(edit, r);
    Timed_Out = false;
    KVT->ReadMonSettingsFromDSP();
    const bool answered = !Timed_Out;
    if (answered)
        RecordFromEdit(r, edit, threeWay);
    else
        r = before; // the read-back also writes the distance straight into the record
    edit = kept;
    return answered;
}

// Reads a subwoofer's settings back into its record; false (record as it was) when it had stopped
// answering by the end. Each value is taken only from an accepted answer.
bool ReadSubwooferBack(int rid, sub& r)
{
    const sub before = r;
    Timed_Out = false;
    const float centimetres = KvtReadWriteDistance(rid, true, 0.0f);
    if (centimetres >= 0.0f && std::isfinite(centimetres))
        r.distance = std::min(centimetres / 100.0f, MAX_DISTANCE);
    int degrees = 0;
    if (KVT->ReadPhase(rid, degrees))
        r.phase = degrees;
    // The phase is in place first: the delay read back is the loudspeaker's less the phase's part.
    // Like a monitor's, it keeps the video delay the loudspeaker plays: the recall works the video
    // delay out again from all of them, so it is not taken out here as the editor's read-back does.
    Acknowledged = false;
    const int8_t videoDelay = volume.video_delay;
    volume.video_delay = 0;
    const float delay = KVT->ReadTimeOfFlightDelay(rid, false);
    volume.video_delay = videoDelay;
    if (Accepted())
        r.delay = delay;
    Acknowledged = false;
    const int crossover = KVT->ReadSubwooferBand(rid);
    if (Accepted())
        r.crossover = crossover;
    Acknowledged = false;
    const int lfeBand = KVT->ReadSubwooferLFEBand(rid);
    const bool lfeBandRead = Accepted();
    Acknowledged = false;
    const float level = KVT->ReadSensitivity(rid);
    if (Accepted())
        r.sensitivity = level;
    Acknowledged = false;
    const int rollOff = KVT->ReadSubwooferRollOff(rid);
    if (Accepted())
        r.roll_off = rollOff;
    unsigned lfe[4] = {r.lfe_redirect ? 1u : 0u, static_cast<unsigned>(static_cast<uint8_t>(r.lfe_gain)), r.lfe_channel,
                       r.lfe_route};
    KVT->ReadSubwooferLFEParameters(rid, lfe);
    for (int n = 0; n < SUB_NOTCHES; ++n) {
        int hz = 0;
        float dB = 0.0f, q = 0.0f;
        if (KvtReadSubwooferNotch(rid, static_cast<uint8_t>(NOTCH1 + n), hz, dB, q)) {
            r.notch_freq[n] = hz;
            r.notch_gain[n] = dB;
            r.notch_q[n] = q;
        }
    }
    if (Timed_Out) {
        r = before;
        return false;
    }
    if (lfe[2] != 0) {
        if (lfeBandRead)
            r.lfe_band = lfeBand;
        r.lfe_redirect = lfe[0] != 0;
        r.lfe_gain = static_cast<int8_t>(lfe[1]);
        r.lfe_channel = static_cast<uint8_t>(lfe[2]);
        r.lfe_route = static_cast<uint8_t>(lfe[3]);
    } else {
        r.lfe_band = 120;
        r.lfe_redirect = false;
        r.lfe_gain = 0;
        r.lfe_route = 0;
    }
    return true;
}

} // namespace

KvtRecallStatus LastRecall() { return g_lastRecall; }

int KvtRecallDelayOffset(const two* const* monitors, std::size_t count)
{
    double smallest = 999.0, largest = 0.0, largestDelay = 0.0;
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        const two* m = monitors[i];
        if (m == nullptr)
            continue;
        any = true;
        if (std::isfinite(m->distance)) {
            smallest = std::min(smallest, static_cast<double>(m->distance));
            largest = std::max(largest, static_cast<double>(m->distance));
        }
        if (std::isfinite(m->delay))
            largestDelay = std::max(largestDelay, static_cast<double>(m->delay));
    }
    if (!any)
        return 0; // no monitor: nothing in common (the starting values would make 2904 ms)
    if (smallest > largest)
        smallest = largest; // no usable distance
    const double offset =
        std::trunc((largest - smallest) / -static_cast<double>(KVT_DSP_SPEED_OF_SOUND) * 1000.0 + largestDelay + 0.01);
    return static_cast<int>(std::clamp(offset, 0.0, static_cast<double>(KVT_VIDEO_DELAY_MAX_MS)));
}

char TKVT::RecallAllSettings(float& highest, int& offset, int /*unused*/)
{
    g_lastRecall = KvtRecallStatus{};
    if (Demo()) {
        highest = 0.0f;
        return VideoDelay(false, offset);
    }
    const int current = CURRENT_ID;
    bool answered[NODE_TABLE_SIZE] = {};
    float loudest = -100.0f;
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (!Online(rid))
            continue;
        CURRENT_ID = rid;
        bool ok = false;
        float level = 0.0f;
        if (sub* s = SubwooferOfRid(rid)) {
            ok = ReadSubwooferBack(rid, *s);
            level = s->sensitivity;
        } else if (two* m = MonitorOfRid(rid)) {
            ok = ReadMonitorBack(*m, ThreeWayOfRid(rid) != nullptr);
            level = m->sensitivity;
        } else {
            continue;
        }
        if (!ok) {
            ++g_lastRecall.silent;
            continue;
        }
        answered[rid] = true;
        ++g_lastRecall.read;
        SETUPS_CHANGEDED = true;
        if (std::isfinite(level))
            loudest = std::max(loudest, level);
    }
    CURRENT_ID = current;

    // The delay every monitor carries beyond its alignment: over all monitor records.
    std::vector<const two*> monitors;
    monitors.reserve(two_way.size() + three_way.size());
    for (const two& m : two_way)
        monitors.push_back(&m);
    for (const three& m : three_way)
        monitors.push_back(&m);
    const int common = KvtRecallDelayOffset(monitors.data(), monitors.size());
    highest = g_lastRecall.read > 0 ? loudest : 0.0f;

    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (!answered[rid])
            continue;
        float* level = nullptr;
        float* delay = nullptr;
        if (sub* s = SubwooferOfRid(rid)) {
            level = &s->sensitivity;
            delay = &s->delay;
        } else if (two* m = MonitorOfRid(rid)) {
            level = &m->sensitivity;
            delay = &m->delay;
        } else {
            continue;
        }
        *level -= highest;
        SendSensitivity(rid, *level);
        float d = std::isfinite(*delay) ? *delay - static_cast<float>(common) : 0.0f;
        d = std::max(d, 0.0f);
        if (Max_Tof > 0.0f)
            d = std::min(d, Max_Tof);
        *delay = d;
    }
    offset = common;
    return VideoDelay(true, offset);
}
