// KVTSimNet.so: the ZQH functions of a HID plug-in, backed by the simulated interface device and
// its loudspeakers, and the control API of SimNet.h.
//
// Threads: senders call ZQHSetReport (a completed frame is decoded and answered at once, under
// the state lock, so the loudspeakers' state is current when the sender returns); the engine's
// reader thread calls ZQHRunLoopRunOnce, which handles device arrival and removal and hands the
// queued answer reports to the installed callback, outside the lock; the test thread calls the
// control API. One mutex guards all state.
#include "KVTHidLink.h"
#include "SimNet.h"
#include "SimNetCodec.h"
#include "SimNetNetwork.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Output reports are assembled into frames, each frame is checked and given to the network, and
// the answer is stuffed, cut into input reports and put on a queue ordered by due time, which the
// run loop empties into the engine's callbacks. Plugging and unplugging sets what is wanted
// (object, attached, reportSize, knobAttached), and State::reconcile() makes the open interfaces
// follow. The State object comes from S(), which builds it and loads the network file on first
// use. The control API changes the same fields, queues faults and reads back what was recorded.
// ZQHOpenInterface must come first, since sending and the run loop refuse to work without the
// object.
#define ZQH_EXPORT extern "C" __attribute__((visibility("default")))

namespace simnet {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kInputReportSize = KVT_HID_MAX_INPUT_REPORT_SIZE;
// Limits the frames kept in memory; the log file of the network file is not bound by it.
constexpr size_t kMaxLoggedFrames = 200000;
constexpr size_t kMaxErrors = 1000;

// A size outside the range is not clamped: deviceWanted() turns false and the device closes until
// a usable size is set.
bool ValidReportSize(int n) { return n >= KVT_HID_MIN_OUTPUT_REPORT_SIZE && n <= KVT_HID_MAX_OUTPUT_REPORT_SIZE; }

// One HID interface handed to the engine. Every opening of a device makes a new one; old ones
// stay allocated (a stale pointer kept by the engine never points at freed memory) but refuse
// a handler and get no reports.
struct DeviceInterface {
    // The engine holds a pointer to this member, and iface.impl points back to the enclosing
    // DeviceInterface, so the object must not move in memory.
    KvtHidInterface iface{};
    bool knob = false;
    // True from newInterface() until closeInterface(). An interface that has lost it never gets it
    // back; a returning device gets a new object.
    bool current = false;
    // Memory of the engine. ZQHRunLoopRunOnce writes each report into it just before the callback,
    // without holding the lock.
    void* buffer = nullptr;
    uint32_t bufferSize = 0;
    KvtHidReportCallback callback = nullptr;
    void* target = nullptr;
    void* refcon = nullptr;
};

// One input report on its way to an interface. size must not exceed report.size(), because the run
// loop copies up to size bytes out of report.
struct Delivery {
    Bytes report;
    int size = 0;
    DeviceInterface* to = nullptr;
};

struct FaultEntry {
    int kind;
    // Uses left; the entry goes when it reaches 0.
    int remaining;
    int address; // -1: any
};

// What is remembered of one frame. raw is the frame as assembled, bytes its de-stuffed form, or a
// copy of raw where de-stuffing was not tried (too short, no end marker, cut). answer is kept
// unstuffed and without the changes a fault makes on the way out.
struct FrameRecord {
    SimNetFrameInfo info{};
    Bytes bytes;
    Bytes raw;
    Bytes answer;
};

// Declared early because newInterface() stores its address, while the definition needs S() and
// State.
int SetHandler(KvtHidInterface* self, void* buffer, uint32_t bufferSize, KvtHidReportCallback callback, void* target,
               void* refcon);

// All the simulation's data. The methods do not lock; the caller must hold m, and since m is not
// recursive, nothing called from here may take it again.
struct State {
    std::mutex m;
    // Shared by the run loop and SimNet_WaitIdle, which wait for different things, so it is
    // signalled with notify_all.
    std::condition_variable cv;
    Network net;

    bool object = false; // ZQHOpenInterface called, ZQHDeleteInterface not since
    bool attached = true; // the interface device is plugged in
    bool open = false; // ... and open for the engine
    // The size as asked for, which may be out of range; the assembler is given usable sizes only.
    int reportSize = 32;
    bool knobAttached = false;
    bool knobOpen = false;
    DeviceInterface* device = nullptr;
    DeviceInterface* knob = nullptr;
    std::vector<std::unique_ptr<DeviceInterface>> interfaces;
    OutputReportAssembler assembler{32};
    // Time in nowUs() terms at which a removed device comes back by itself; -1 when no return is
    // planned.
    int64_t rearriveAt = -1;
    bool unplugged = false; // removed since the run loop last looked, maybe back already

    std::map<std::pair<int64_t, uint64_t>, Delivery> queue; // by (due time, order)
    // Breaks ties between equal due times, so the reports of one answer stay in order. It runs on
    // across resets.
    uint64_t sequence = 0;
    // Reports already off the queue whose callbacks have not all returned yet. Without it
    // SimNet_WaitIdle would see an empty queue and report idle too early.
    int delivering = 0;
    // Stays set until a run loop call uses it, so a wake-up that arrives before the wait begins is
    // not lost.
    bool wake = false;

    std::deque<FaultEntry> faults;
    std::vector<FrameRecord> frames;
    std::vector<std::string> errors;
    int outputReports = 0;
    int inputReports = 0;
    int unansweredFrames = 0; // frames to a device that no device answered (faults apart)
    int unknownCommands = 0; // frames whose command identifier the device reached does not know

    int optNotice = 1;
    int optAnswerDelayUs = 0;
    int optLateMs = 150;
    // With 0 a device removed by a fault stays away until SimNet_AttachInterface or a reset.
    int optRearrivalMs = 0;
    int optLogFrames = 1;
    std::FILE* frameLog = nullptr; // "log <path>" of the network file: a line per frame received

    Clock::time_point epoch = Clock::now();

    State()
    {
        // Both callbacks run inside net.handle(), where the mutex is already held, so they must
        // not lock. They capture this, which ties them to the address of this State.
        net.reportError = [this](const std::string& text) { addError(text); };
        net.takeFault = [this](int address) { return takeFault(address, true); };
    }

    // Microseconds since epoch. Due times and rearriveAt use this scale, so they lose their
    // meaning when epoch is moved.
    int64_t nowUs() const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count();
    }

    void addError(const std::string& text)
    {
        if (errors.size() < kMaxErrors)
            errors.push_back(text);
    }

    // Relies on the answer faults lying side by side in the numbering of the fault kinds; a new
    // answer fault has to go between these two.
    static bool AnswerFault(int kind) { return kind >= SIMNET_FAULT_NO_ANSWER && kind <= SIMNET_FAULT_LEAVE_BUS; }

    // Takes one use of the first queued fault that fits: an answer fault for a frame to
    // `address` when `answer` is set, else one of kind `kindWanted` (write error, removal).
    int takeFault(int address, bool answer, int kindWanted = 0)
    {
        // Searches from the oldest entry, so faults of one class are used up in the order they
        // were injected. With remaining 2, the first match leaves 1 and the second removes the
        // entry. An entry that does not fit is passed over and keeps its place.
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            const bool classMatch = answer ? AnswerFault(it->kind) : it->kind == kindWanted;
            if (!classMatch)
                continue;
            // A negative entry address fits every frame; any other must equal the address asked
            // for.
            if (it->address >= 0 && it->address != address)
                continue;
            // Copied first, because erase() ends the life of the entry.
            const int kind = it->kind;
            if (--it->remaining <= 0)
                faults.erase(it);
            return kind;
        }
        return 0;
    }

    // The vector owns the object through a unique_ptr, so the returned address stays good when the
    // vector grows. The callback starts out null, and reports that fall due before the engine sets
    // one are dropped by the run loop.
    DeviceInterface* newInterface(bool isKnob)
    {
        auto d = std::make_unique<DeviceInterface>();
        d->iface.setInterruptReportHandler = SetHandler;
        d->iface.impl = d.get();
        d->knob = isKnob;
        d->current = true;
        interfaces.push_back(std::move(d));
        return interfaces.back().get();
    }

    // Takes the member pointer by reference in order to clear it. The object itself stays in
    // interfaces.
    void closeInterface(DeviceInterface*& d)
    {
        if (!d)
            return;
        d->current = false;
        d->callback = nullptr;
        // Removes the reports still queued for this interface, leaving those of the other one.
        // This has to happen before d is cleared, because the comparison uses it.
        for (auto it = queue.begin(); it != queue.end();)
            it = it->second.to == d ? queue.erase(it) : std::next(it);
        d = nullptr;
    }

    // Records a half-received frame as cut when its remaining reports can no longer arrive, then
    // empties the assembler so that the next report starts a new frame.
    void logCutFrame()
    {
        if (!assembler.midFrame())
            return;
        FrameRecord rec;
        rec.raw = assembler.pending();
        // An incomplete frame cannot be de-stuffed, so both forms show the same bytes and both
        // lengths agree.
        rec.bytes = rec.raw;
        rec.info.status = SIMNET_FRAME_CUT;
        rec.info.reports = assembler.pendingPieces();
        rec.info.stuffed_length = static_cast<int>(rec.raw.size());
        rec.info.length = rec.info.stuffed_length;
        rec.info.time_us = nowUs();
        logFrame(std::move(rec));
        assembler.reset();
    }

    void logFrame(FrameRecord rec)
    {
        // The file gets its line before the option and the memory limit are looked at, so it goes
        // on when the in-memory log is off or full. Flushing each line keeps the file readable
        // while the process runs and complete if it dies.
        if (frameLog) {
            std::fprintf(frameLog, "%s\n", Hex(rec.bytes).c_str());
            std::fflush(frameLog);
        }
        if (!optLogFrames)
            return;
        if (frames.size() >= kMaxLoggedFrames) {
            if (frames.size() == kMaxLoggedFrames)
                addError("frame log full");
            return;
        }
        frames.push_back(std::move(rec));
    }

    bool deviceWanted() const { return object && attached && ValidReportSize(reportSize); }
    bool knobWanted() const { return object && knobAttached; }
    // True while the run loop still has a change to make, a planned return included. unplugged
    // matters when the device was pulled and put back between two turns: open and deviceWanted()
    // are then both true, yet a removal and an arrival are due.
    bool eventsPending() const
    {
        return (unplugged && open) || open != deviceWanted() || knobOpen != knobWanted() || rearriveAt >= 0;
    }

    // Brings the open devices in line with what is plugged in; the number of changes.
    int reconcile()
    {
        int events = 0;
        // A planned return comes first, so that the comparison below already sees the device as
        // attached.
        if (rearriveAt >= 0 && nowUs() >= rearriveAt) {
            rearriveAt = -1;
            attached = true;
        }
        const bool want = deviceWanted();
        // A detach and attach in quick succession leaves want true, and unplugged alone forces the
        // closing. The old interface closes here and a new one opens below, which makes 2 events
        // in one call.
        if (open && (unplugged || !want)) {
            // Must precede the opening below, where the assembler is set up for the new device.
            logCutFrame();
            closeInterface(device);
            open = false;
            ++events;
        }
        // Cleared only after the closing has looked at it; otherwise each turn would close and
        // reopen the device.
        unplugged = false;
        if (!open && want) {
            device = newInterface(false);
            assembler.setReportSize(reportSize);
            open = true;
            ++events;
        }
        const bool wantKnob = knobWanted();
        if (knobOpen && !wantKnob) {
            closeInterface(knob);
            knobOpen = false;
            ++events;
        } else if (!knobOpen && wantKnob) {
            knob = newInterface(true);
            knobOpen = true;
            ++events;
        }
        if (events)
            cv.notify_all();
        return events;
    }

    // The key pairs the due time with a running number: two reports due at 5000 with numbers 7 and
    // 8 leave in that order, and one due at 4000 goes before both.
    void enqueue(DeviceInterface* to, Bytes report, int size, int64_t due)
    {
        Delivery d;
        d.report = std::move(report);
        d.size = size;
        d.to = to;
        queue.emplace(std::make_pair(due, sequence++), std::move(d));
    }

    // Queues the input reports of one answer (not stuffed yet), with the fault's changes.
    void sendAnswer(const Bytes& answer, int fault)
    {
        // An answer for a device that has gone is dropped.
        if (!open || !device)
            return;
        Bytes stuffed = Stuff(answer);
        // Cuts after stuffing, so the end of the transmitted form is lost: 12 stuffed bytes become
        // 10. An answer of two bytes or fewer stays as it is.
        if (fault == SIMNET_FAULT_TRUNCATED && stuffed.size() > 2)
            stuffed.resize(stuffed.size() - 2);
        if (fault == SIMNET_FAULT_TRAILING_BYTES)
            stuffed.insert(stuffed.end(), {0x01, 0x09, 0x55});
        // Normally a piece leaves one byte of the report free; the split fault asks for pieces of
        // a single byte, which spreads the answer over many reports.
        const int piece = fault == SIMNET_FAULT_SPLIT ? 1 : kInputReportSize - 1;
        std::vector<Bytes> reports = CutIntoInputReports(stuffed, kInputReportSize, piece);
        if (fault == SIMNET_FAULT_EMPTY_REPORT)
            reports.insert(reports.begin(), Bytes(kInputReportSize, 0));
        int64_t due = nowUs() + optAnswerDelayUs;
        // Replaces the ordinary delay rather than adding to it. The default of 150 ms gives
        // nowUs() + 150000, so answers to later frames can overtake this one. The cast keeps a
        // large option value from overflowing int.
        if (fault == SIMNET_FAULT_LATE_ANSWER)
            due = nowUs() + static_cast<int64_t>(optLateMs) * 1000;
        // All reports of an answer share one due time; their order rests on the sequence number.
        for (auto& r : reports)
            enqueue(device, std::move(r), kInputReportSize, due);
        cv.notify_all();
    }

    // Tells from destination and command alone whether a sender would expect an answer: the
    // interface itself, a single running ID, a race sent to all, or the setting of a running ID.
    // It serves broken frames, which never reach the network.
    static bool WantsAnswer(const Bytes& f)
    {
        if (f.size() < 2)
            return false;
        const uint8_t dest = f[0];
        return dest == bus::kHostAddr || (dest >= bus::kFirstRid && dest <= bus::kLastRid) ||
            (dest == bus::kBroadcastAddr && f[1] == bus::kRace) ||
            (dest == bus::kMulticastAddr && f[1] == bus::kSetRid);
    }

    // Checks a complete frame, lets the network act on it, queues the answer and logs the result.
    // The tests build on each other, and the first that fails sets the status: a frame of 4 bytes
    // is too short and is not looked at for end marker, stuffing or CRC.
    void processFrame(const Bytes& stuffed, int pieces, const std::string& reportError)
    {
        FrameRecord rec;
        rec.raw = stuffed;
        rec.info.reports = pieces;
        rec.info.stuffed_length = static_cast<int>(stuffed.size());
        rec.info.time_us = nowUs();
        // The assembler can complete a frame and still have a complaint about its reports; that is
        // noted and the frame is handled all the same.
        if (!reportError.empty())
            addError("output report: " + reportError);
        std::string why;
        if (stuffed.size() < 5) {
            rec.info.status = SIMNET_FRAME_TOO_SHORT;
            rec.bytes = stuffed;
            addError("frame of " + std::to_string(stuffed.size()) + " bytes: " + Hex(stuffed));
        } else if (stuffed.back() != bus::kEndMarker) {
            rec.info.status = SIMNET_FRAME_NO_END_MARKER;
            rec.bytes = stuffed;
            addError("frame without end marker: " + Hex(stuffed));
        } else if (!Destuff(stuffed, rec.bytes, &why)) {
            rec.info.status = SIMNET_FRAME_BAD_STUFFING;
            addError("bad stuffing (" + why + "): " + Hex(stuffed));
        } else if (!CrcMatches(rec.bytes)) {
            rec.info.status = SIMNET_FRAME_BAD_CRC;
            addError("frame with a bad CRC: " + Hex(rec.bytes));
        } else {
            rec.info.status = SIMNET_FRAME_OK;
        }
        rec.info.length = static_cast<int>(rec.bytes.size());

        Outcome outcome;
        if (rec.info.status == SIMNET_FRAME_OK) {
            // The network raises this flag while handling a frame, so it is cleared beforehand to
            // count this frame alone.
            net.unknownCommand = false;
            outcome = net.handle(rec.bytes);
            if (net.unknownCommand)
                ++unknownCommands;
            // A race that no loudspeaker without a running ID answers is how every search ends.
            const bool race = rec.bytes[0] == bus::kBroadcastAddr && rec.bytes[1] == bus::kRace;
            // A frame left unanswered because of an injected fault does not count, so the counter
            // shows only frames that found no taker.
            if (outcome.notice && outcome.fault == 0 && !race)
                ++unansweredFrames;
        } else {
            outcome.notice = WantsAnswer(rec.bytes); // no node takes a broken frame
        }
        rec.info.fault = outcome.fault;
        if (outcome.answered) {
            // Stored before the fault's changes, so SimNet_GetAnswer shows the full answer even
            // when a truncated one was sent.
            rec.answer = outcome.answer;
            sendAnswer(outcome.answer, outcome.fault);
        } else if (outcome.notice && (optNotice || outcome.fault == SIMNET_FAULT_NO_ANSWER_NOTICE)) {
            // The notice goes out with fault 0 and is never altered. With the option off, and no
            // fault asking for the notice, the sender gets nothing at all and has to run into its
            // own timeout.
            rec.answer = bus::NoAnswerNotice();
            sendAnswer(rec.answer, 0);
        }
        rec.info.answer_length = static_cast<int>(rec.answer.size());
        logFrame(std::move(rec));
    }

    // Returns to the starting state while the engine stays connected: object, the interfaces made
    // so far and the log file are kept. A device that is open stays open on the same interface,
    // even if it was detached a moment ago, because attached and unplugged are put right before
    // reconcile() looks.
    void resetAll()
    {
        net.reset();
        faults.clear();
        frames.clear();
        errors.clear();
        unansweredFrames = 0;
        unknownCommands = 0;
        outputReports = 0;
        inputReports = 0;
        optNotice = 1;
        optAnswerDelayUs = 0;
        optLateMs = 150;
        optRearrivalMs = 0;
        optLogFrames = 1;
        rearriveAt = -1;
        attached = true;
        unplugged = false;
        knobAttached = false;
        // Queued reports carry due times of the old epoch, so they have to go before it is moved;
        // rearriveAt was cleared above for the same reason.
        queue.clear();
        assembler.reset();
        epoch = Clock::now();
        if (reportSize != 32) {
            reportSize = 32;
            // A closed device gets its size from reconcile() when it opens; an open one is not
            // reopened and needs it here.
            if (open)
                assembler.setReportSize(32);
        }
        reconcile();
        // Wakes a waiting run loop even if nothing was opened or closed, since its wake-up time
        // was worked out from the old queue and epoch.
        cv.notify_all();
    }
};

// The network file KVT_SIMNET_NETWORK names, one item a line ('#' starts a comment):
//   twoway <unique ID> [model]   threeway <unique ID> [model]   subwoofer <unique ID> [model]
//   log <path>                   (a line of hex per frame received, de-stuffed)
// A line that does not parse: a line on standard error naming it, and the network stays empty.
void LoadNetworkFile(State& s)
{
    const char* path = std::getenv("KVT_SIMNET_NETWORK");
    if (!path || !*path)
        return;
    std::FILE* f = std::fopen(path, "r");
    if (!f) {
        std::fprintf(stderr, "KVTSimNet: cannot read the network file %s (%s); the network stays empty\n", path,
                     std::strerror(errno));
        return;
    }
    struct Item {
        int kind;
        uint32_t uid;
        std::string model;
        int line;
        std::string text;
    };
    // Lines are collected first and applied after the whole file has parsed, so that a bad line
    // near the end leaves no half-built network.
    std::vector<Item> items;
    std::string logPath;
    std::string bad;
    int badLine = 0;
    char buffer[1024];
    for (int lineNumber = 1; std::fgets(buffer, sizeof buffer, f); ++lineNumber) {
        std::string line(buffer);
        // fgets() leaves out the newline when a line does not fit the buffer, and also on a last
        // line that has none. The end-of-file test below tells the two apart.
        const bool whole = !line.empty() && line.back() == '\n';
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (!whole && !std::feof(f)) { // longer than any item
            bad = line.substr(0, 80) + "...";
            badLine = lineNumber;
            break;
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::vector<std::string> words;
        // Splits at blanks and tabs. At the last word find_first_of() gives npos, which min()
        // turns into the line length; when nothing follows, at becomes npos and ends the loop.
        // "twoway 12" gives the ranges 0 to 6 and 7 to 9.
        for (size_t at = first; at < line.size();) {
            const size_t end = std::min(line.find_first_of(" \t", at), line.size());
            words.push_back(line.substr(at, end - at));
            at = line.find_first_not_of(" \t", end);
        }
        if (words[0] == "log" && words.size() >= 2) {
            // The path is the rest of the line and may contain blanks. The second word is known to
            // exist, so the search finds something and the trimming below stops before the path is
            // empty. A later log line replaces an earlier one.
            logPath = line.substr(line.find_first_not_of(" \t", first + 3));
            while (logPath.back() == ' ' || logPath.back() == '\t')
                logPath.pop_back();
            continue;
        }
        int kind = 0;
        if (words[0] == "twoway")
            kind = SIMNET_TWO_WAY;
        else if (words[0] == "threeway")
            kind = SIMNET_THREE_WAY;
        else if (words[0] == "subwoofer")
            kind = SIMNET_SUBWOOFER;
        // Eight digits at most keeps std::stoul from throwing; 99999999 passes here and is refused
        // below for exceeding 0xFFFFFF, which is 16777215.
        const bool number =
            words.size() >= 2 && words[1].size() <= 8 && words[1].find_first_not_of("0123456789") == std::string::npos;
        const unsigned long uid = number ? std::stoul(words[1]) : 0;
        bool printable = true;
        for (const char c : words.size() == 3 ? words[2] : std::string())
            printable = printable && static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
        // The size of the field includes the terminating zero, so a model of exactly that length
        // does not fit.
        if (words.size() == 3 && words[2].size() >= sizeof(SimNetSpeakerInfo{}.model))
            printable = false; // longer than the software answer's model text
        // A line with "log" and no path also ends up here, because it matches no kind.
        if (kind == 0 || words.size() > 3 || !number || uid == 0 || uid > 0xFFFFFF || !printable) {
            bad = line;
            badLine = lineNumber;
            break;
        }
        items.push_back({kind, static_cast<uint32_t>(uid), words.size() == 3 ? words[2] : "", lineNumber, line});
    }
    std::fclose(f);
    // A rejected line is never empty, so bad serves as the flag too.
    if (!bad.empty()) {
        std::fprintf(stderr,
                     "KVTSimNet: %s line %d does not parse: \"%s\" (expected twoway, threeway or subwoofer with a "
                     "unique ID and an optional model, or log with a path); the network stays empty\n",
                     path, badLine, bad.c_str());
        return;
    }
    std::vector<int> added;
    for (const auto& item : items) {
        SimNetSpeakerInfo info;
        SimNet_InitSpeakerInfo(&info, item.kind, item.uid);
        if (!item.model.empty())
            std::snprintf(info.model, sizeof info.model, "%s", item.model.c_str());
        bool duplicate = false;
        // Compares with the loudspeakers added so far, which also finds the same unique ID twice
        // within the file.
        for (const auto& sp : s.net.speakers)
            duplicate = duplicate || sp.info.uid == item.uid;
        if (duplicate || s.net.speakers.size() >= SIMNET_MAX_LOUDSPEAKERS) {
            std::fprintf(stderr,
                         "KVTSimNet: %s line %d: \"%s\" cannot join the network (%s); the network stays empty\n", path,
                         item.line, item.text.c_str(),
                         duplicate ? "its unique ID is taken" : "more loudspeakers than the network holds");
            // Takes out the loudspeakers added from earlier lines, as the message promises an
            // empty network.
            s.resetAll();
            return;
        }
        s.net.add(info);
    }
    // Opened last, so a rejected network file does not overwrite an existing log. A log that
    // cannot be opened leaves the network in place.
    if (!logPath.empty()) {
        s.frameLog = std::fopen(logPath.c_str(), "w");
        if (!s.frameLog)
            std::fprintf(stderr, "KVTSimNet: cannot write the frame log %s (%s)\n", logPath.c_str(),
                         std::strerror(errno));
    }
}

// The static is initialised once, and threads that arrive meanwhile wait for it. Calling S() again
// from within the initialiser would re-enter it, which C++ leaves undefined.
State& S()
{
    // Never destroyed: the reader thread may outlive exit handlers.
    static State* state = [] {
        auto* s = new State;
        LoadNetworkFile(*s);
        return s;
    }();
    return *state;
}

// The engine reaches this through the interface structure. The run loop reads the handler when it
// takes a report off the queue, so a new handler also gets reports queued before it was set.
int SetHandler(KvtHidInterface* self, void* buffer, uint32_t bufferSize, KvtHidReportCallback callback, void* target,
               void* refcon)
{
    if (!self || !self->impl)
        return -1;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    auto* d = static_cast<DeviceInterface*>(self->impl);
    // The engine may still hold the interface of a device that has gone; it is turned away here
    // instead of being hooked to something that delivers nothing.
    if (!d->current)
        return KVT_HID_RESULT_OFFLINE;
    d->buffer = buffer;
    d->bufferSize = bufferSize;
    d->callback = callback;
    d->target = target;
    d->refcon = refcon;
    return 0;
}

// A handle is the index into net.speakers. Taking a loudspeaker off the bus only marks it offline,
// which keeps the other handles valid. The pointer is good only while the lock is held.
Speaker* Find(State& s, int handle)
{
    if (handle < 0 || handle >= static_cast<int>(s.net.speakers.size()))
        return nullptr;
    return &s.net.speakers[static_cast<size_t>(handle)];
}

// Returns the full length even if less was copied: 12 bytes into a buffer of 8 copies 8 and
// returns 12. A null buffer or a size of 0 just asks for the length.
int CopyOut(const Bytes& from, uint8_t* buffer, int size)
{
    if (buffer && size > 0 && !from.empty())
        std::memcpy(buffer, from.data(), std::min(from.size(), static_cast<size_t>(size)));
    return static_cast<int>(from.size());
}

// True for a terminated, non-empty text without blanks or control characters. strnlen() stops at
// max, so a field lacking its terminator is not read past its end and is refused through n >= max.
bool ValidText(const char* text, size_t max)
{
    const size_t n = strnlen(text, max);
    if (n == 0 || n >= max)
        return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control characters.
    for (size_t i = 0; i < n; ++i)
        if (text[i] == ' ' || static_cast<unsigned char>(text[i]) < 0x21)
            return false;
    return true;
}

} // namespace
} // namespace simnet

using namespace simnet;

// ---------------------------------------------------------------- ZQH functions

ZQH_EXPORT KvtHidInterface* ZQHOpenInterface(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.object = true;
    if (s.attached && !ValidReportSize(s.reportSize))
        std::fprintf(stderr, "KVTSimNet: the interface's output report size %d lies outside 3..129; device not used\n",
                     s.reportSize);
    s.reconcile();
    return s.open ? &s.device->iface : nullptr;
}

// Only unhooks the handler; the device stays open. Reports that fall due with no handler set are
// dropped.
ZQH_EXPORT int ZQHCloseInterface(KvtHidInterface* iface)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    if (iface && iface->impl)
        static_cast<DeviceInterface*>(iface->impl)->callback = nullptr;
    return 0;
}

// Withdraws the object, which makes both deviceWanted() and knobWanted() false, so reconcile()
// closes whatever is open.
ZQH_EXPORT int ZQHDeleteInterface(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    if (!s.object)
        return KVT_HID_RESULT_NO_OBJECT;
    s.object = false;
    s.reconcile();
    return 0;
}

// The report carries no length, so the sender must hand over a full report of the size
// ZQHGetMaxOutputReportSize gives. A result of 0 means the write went through and says nothing
// about whether the frame was good or got an answer.
ZQH_EXPORT int ZQHSetReport(char* report, void* /*device*/)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    if (!s.object)
        return KVT_HID_RESULT_NO_OBJECT;
    if (!s.open)
        return KVT_HID_RESULT_OFFLINE;
    // Between the unplugging and the next run loop turn the device still counts as open, and
    // writes fail with an I/O error instead of the offline result.
    if (!s.attached || !report)
        return KVT_HID_RESULT_IO_ERROR;
    // Asked for after the state checks, so the fault is used up only by a write that would
    // otherwise have gone through.
    if (s.takeFault(-1, false, SIMNET_FAULT_WRITE_ERROR))
        return KVT_HID_RESULT_IO_ERROR;
    ++s.outputReports;
    // Must be read before add(), which changes it.
    const bool startOfFrame = !s.assembler.midFrame();
    const auto result = s.assembler.add(reinterpret_cast<const uint8_t*>(report));
    if (result == OutputReportAssembler::Result::Error) {
        s.addError("output report: " + s.assembler.error());
        // The fault lies in the content of the report, not in the write, so the sender sees
        // success and the error list holds the detail.
        return 0;
    }
    // Takes effect with the first report of a frame; if the fault is injected in the middle of
    // one, that frame is finished normally. The sender gets 0 and no answer follows.
    if (startOfFrame && s.takeFault(-1, false, SIMNET_FAULT_INTERFACE_REMOVED)) {
        s.attached = false;
        s.unplugged = true;
        if (s.optRearrivalMs > 0)
            s.rearriveAt = s.nowUs() + static_cast<int64_t>(s.optRearrivalMs) * 1000;
        // A frame that fits one report is already complete and no longer pending in the assembler,
        // so it is logged here. A longer one stays pending, and reconcile() logs it as cut through
        // logCutFrame().
        if (result == OutputReportAssembler::Result::Frame) {
            FrameRecord rec;
            rec.raw = s.assembler.frame();
            rec.bytes = rec.raw;
            rec.info.status = SIMNET_FRAME_CUT;
            rec.info.reports = 1;
            rec.info.stuffed_length = rec.info.length = static_cast<int>(rec.raw.size());
            rec.info.fault = SIMNET_FAULT_INTERFACE_REMOVED;
            rec.info.time_us = s.nowUs();
            s.logFrame(std::move(rec));
        }
        s.cv.notify_all();
        return 0;
    }
    if (result == OutputReportAssembler::Result::Frame)
        s.processFrame(s.assembler.frame(), s.assembler.pieces(), s.assembler.error());
    return 0;
}

ZQH_EXPORT int ZQHGetReport(char* buffer, void* /*device*/)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    if (!s.object)
        return KVT_HID_RESULT_NO_OBJECT;
    if (!s.open)
        return KVT_HID_RESULT_OFFLINE;
    // Clears 8 bytes, so the caller's buffer must hold at least that many.
    if (buffer)
        std::memset(buffer, 0, 8);
    return 0;
}

ZQH_EXPORT int ZQHGetMaxOutputReportSize(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return ValidReportSize(s.reportSize) ? s.reportSize : 0;
}

ZQH_EXPORT int ZQHGetMaxInputReportSize(void) { return kInputReportSize; }

// The pointer still points at valid memory after the device has gone, but it then refuses a
// handler.
ZQH_EXPORT KvtHidInterface* ZQHGetDeviceInterface(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return s.open ? &s.device->iface : nullptr;
}

ZQH_EXPORT KvtHidInterface* ZQHGetKnopInterface(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return s.knobOpen ? &s.knob->iface : nullptr;
}

ZQH_EXPORT bool ZQHISDeviceConnected(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return s.open;
}

ZQH_EXPORT bool ZQHISKnopConnected(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return s.knobOpen;
}

// Returns the number of arrivals, removals and delivered reports, 0 after a timeout or a bare
// wake-up, and -1 without the object. A negative timeout waits without limit; 0 handles what is
// due and returns.
ZQH_EXPORT int ZQHRunLoopRunOnce(int timeoutMs)
{
    State& s = S();
    std::unique_lock<std::mutex> lock(s.m);
    if (!s.object)
        return -1;
    const auto start = Clock::now();
    const bool forever = timeoutMs < 0;
    const auto deadline = start + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    int events = 0;
    // A report with the handler as it stood under the lock, so that delivery needs nothing from
    // State.
    struct Ready {
        Delivery d;
        KvtHidReportCallback callback;
        void* buffer;
        uint32_t bufferSize;
        void* target;
        void* refcon;
    };
    std::vector<Ready> ready;
    for (;;) {
        events += s.reconcile();
        const int64_t now = s.nowUs();
        // The map is sorted by due time, so the loop can stop at the first report that is not due
        // yet.
        while (!s.queue.empty() && s.queue.begin()->first.first <= now) {
            Delivery d = std::move(s.queue.begin()->second);
            s.queue.erase(s.queue.begin());
            DeviceInterface* to = d.to;
            if (!to || !to->current || !to->callback)
                continue; // nobody listens: the report is lost
            ready.push_back({std::move(d), to->callback, to->buffer, to->bufferSize, to->target, to->refcon});
        }
        if (events || !ready.empty() || s.wake)
            break;
        // Sleeps until the earliest of deadline, next due report and planned return. With a
        // timeout of 100 ms and a report due in 30 ms, the wait ends at 30 ms, the loop takes the
        // report and the call returns 1.
        auto until = forever ? Clock::time_point::max() : deadline;
        if (!s.queue.empty())
            until = std::min(until, s.epoch + std::chrono::microseconds(s.queue.begin()->first.first));
        if (s.rearriveAt >= 0)
            until = std::min(until, s.epoch + std::chrono::microseconds(s.rearriveAt));
        // Checked after the due reports were collected, so even a timeout of 0 delivers them.
        if (!forever && Clock::now() >= deadline)
            break;
        // An unlimited wait uses wait(), since time_point::max() can overflow in the clock
        // arithmetic of a timed wait.
        if (until == Clock::time_point::max())
            s.cv.wait(lock);
        else
            s.cv.wait_until(lock, until);
        // The object may have been deleted during the wait, which released the lock.
        if (!s.object)
            return events;
    }
    s.wake = false;
    // Raised under the same lock that took the reports off the queue, so SimNet_WaitIdle never
    // sees both at zero while reports are under way.
    s.delivering += static_cast<int>(ready.size());
    // The callbacks may send the next frame through ZQHSetReport, which takes the same mutex;
    // calling them with the lock held would deadlock.
    lock.unlock();
    for (auto& r : ready) {
        // A report longer than the engine's buffer is shortened to fit, and the callback is told
        // the shortened length.
        const uint32_t n = std::min<uint32_t>(r.bufferSize, static_cast<uint32_t>(r.d.size));
        if (r.buffer && n)
            std::memcpy(r.buffer, r.d.report.data(), n);
        // Reports to one interface share its buffer, so the callback must have used the data
        // before it returns; the next report overwrites it.
        r.callback(r.target, 0, r.refcon, r.d.to ? &r.d.to->iface : nullptr, n);
    }
    lock.lock();
    s.delivering -= static_cast<int>(ready.size());
    s.inputReports += static_cast<int>(ready.size());
    s.cv.notify_all();
    return events + static_cast<int>(ready.size());
}

ZQH_EXPORT void ZQHRunLoopWakeUp(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.wake = true;
    s.cv.notify_all();
}

// ---------------------------------------------------------------- control API

SIMNET_API void SimNet_Reset(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.resetAll();
}

// Fills in defaults that pass the checks of SimNet_AddLoudspeakerEx, apart from the unique ID,
// which is not checked here. It does not touch S(), and LoadNetworkFile depends on that.
SIMNET_API int SimNet_InitSpeakerInfo(SimNetSpeakerInfo* info, int kind, uint32_t uid)
{
    // Also guards the index into models below; a new kind needs an entry at the position of its
    // value.
    if (!info || kind < SIMNET_SUBWOOFER || kind > SIMNET_OTHER)
        return SIMNET_ERR_ARGUMENT;
    std::memset(info, 0, sizeof *info);
    info->kind = kind;
    info->uid = uid;
    static const char* const models[] = {"", "S931X", "D412X", "D612X", "X100Z"};
    std::snprintf(info->model, sizeof info->model, "%s", models[kind]);
    // The first character is the digit of the kind: a kind of 2 gives "20105". This holds for
    // kinds of one digit.
    std::snprintf(info->versions[0], sizeof info->versions[0], "%c0105", '0' + kind);
    std::snprintf(info->versions[1], sizeof info->versions[1], "0104");
    std::snprintf(info->versions[2], sizeof info->versions[2], "0001");
    std::snprintf(info->versions[3], sizeof info->versions[3], "0003");
    const uint8_t spl[4] = {0x40, 0x0A, 0x00, 0x03};
    std::memcpy(info->spl, spl, 4);
    info->switches[0] = kind == SIMNET_SUBWOOFER ? 0x04 : 0x01; // memory writes allowed
    // Gives 16368 for a subwoofer and 4800 for the others, both well below the limit of 0xFFFFFF
    // that adding enforces.
    info->max_delay = kind == SIMNET_SUBWOOFER ? 341 * 48 : 100 * 48;
    info->filter_rate = 48000;
    return SIMNET_OK;
}

// The arguments are checked before the lock is taken, as these checks read only the caller's
// structure. The limit and the unique IDs depend on the network and are checked under the lock,
// together with the adding, so two callers cannot take the same ID.
SIMNET_API int SimNet_AddLoudspeakerEx(const SimNetSpeakerInfo* info)
{
    if (!info || info->kind < SIMNET_SUBWOOFER || info->kind > SIMNET_OTHER)
        return SIMNET_ERR_ARGUMENT;
    if (info->uid == 0 || info->uid > 0xFFFFFF)
        return SIMNET_ERR_ARGUMENT;
    if (!ValidText(info->model, sizeof info->model))
        return SIMNET_ERR_ARGUMENT;
    for (const auto& v : info->versions)
        if (!ValidText(v, sizeof v))
            return SIMNET_ERR_ARGUMENT;
    if (info->max_delay > 0xFFFFFF || info->filter_rate > 0xFFFFFF)
        return SIMNET_ERR_ARGUMENT;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    if (s.net.speakers.size() >= SIMNET_MAX_LOUDSPEAKERS)
        return SIMNET_ERR_FULL;
    // A test can ask for two loudspeakers with the same unique ID; the check is then skipped.
    if (!info->allow_duplicate_uid)
        for (const auto& sp : s.net.speakers)
            if (sp.info.uid == info->uid)
                return SIMNET_ERR_DUPLICATE;
    return s.net.add(*info);
}

// Takes no lock itself, because SimNet_AddLoudspeakerEx does and the mutex is not recursive.
SIMNET_API int SimNet_AddLoudspeaker(int kind, const char* model, uint32_t uid)
{
    SimNetSpeakerInfo info;
    if (SimNet_InitSpeakerInfo(&info, kind, uid) != SIMNET_OK)
        return SIMNET_ERR_ARGUMENT;
    // A null model keeps the default of the kind, while an empty one is refused when adding. The
    // length is checked first because snprintf() would shorten the text without a word.
    if (model) {
        if (std::strlen(model) >= sizeof info.model)
            return SIMNET_ERR_ARGUMENT;
        std::snprintf(info.model, sizeof info.model, "%s", model);
    }
    return SimNet_AddLoudspeakerEx(&info);
}

SIMNET_API int SimNet_LoudspeakerCount(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return static_cast<int>(s.net.speakers.size());
}

// Finds offline loudspeakers too. Where a unique ID occurs twice, the one added first is returned.
SIMNET_API int SimNet_FindByUid(uint32_t uid)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    for (size_t i = 0; i < s.net.speakers.size(); ++i)
        if (s.net.speakers[i].info.uid == uid)
            return static_cast<int>(i);
    return -1;
}

SIMNET_API int SimNet_FindByRid(int rid)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    if (rid <= 0)
        return -1;
    // Offline loudspeakers are skipped, since one taken off the bus keeps its old running ID in
    // the record.
    for (size_t i = 0; i < s.net.speakers.size(); ++i)
        if (s.net.speakers[i].online && s.net.speakers[i].rid == rid)
            return static_cast<int>(i);
    return -1;
}

// Only marks the loudspeaker offline. The record stays, so its handle can be used to read its
// state or bring it back.
SIMNET_API int SimNet_RemoveLoudspeaker(int handle)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    Speaker* sp = Find(s, handle);
    if (!sp)
        return SIMNET_ERR_ARGUMENT;
    sp->online = false;
    return SIMNET_OK;
}

SIMNET_API int SimNet_RejoinLoudspeaker(int handle, int keepAddress)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    Speaker* sp = Find(s, handle);
    if (!sp)
        return SIMNET_ERR_ARGUMENT;
    // With keepAddress set the loudspeaker returns just as it left; otherwise net.powerUp() is
    // applied before it is online again.
    if (!keepAddress)
        s.net.powerUp(*sp);
    sp->online = true;
    return SIMNET_OK;
}

// Sizes out of range are accepted and SIMNET_OK is returned: the open device is closed, as one the
// engine cannot use. A usable size set later opens a new interface.
SIMNET_API int SimNet_SetOutputReportSize(int n)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    if (n == s.reportSize)
        return SIMNET_OK;
    // Comes before the change, because the reports received so far belong to the old size and the
    // frame cannot be completed with the new one.
    s.logCutFrame();
    s.reportSize = n;
    if (s.open && ValidReportSize(n))
        s.assembler.setReportSize(n);
    if (s.object && !ValidReportSize(n))
        std::fprintf(stderr, "KVTSimNet: the interface's output report size %d lies outside 3..129; device not used\n",
                     n);
    s.reconcile();
    return SIMNET_OK;
}

// Only marks the removal; the run loop closes the interface on its next turn. A planned return is
// cancelled.
SIMNET_API int SimNet_DetachInterface(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.attached = false;
    s.unplugged = true;
    s.rearriveAt = -1;
    s.cv.notify_all();
    return SIMNET_OK;
}

// Leaves unplugged alone, so a detach followed at once by an attach still reaches the engine as a
// removal and an arrival.
SIMNET_API int SimNet_AttachInterface(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.attached = true;
    s.rearriveAt = -1;
    s.cv.notify_all();
    return SIMNET_OK;
}

// Answers from open, not attached, so a detach or attach shows only after the run loop has acted
// on it.
SIMNET_API int SimNet_IsInterfaceAttached(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return s.open ? 1 : 0;
}

SIMNET_API int SimNet_GetInterfaceAttenuation(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return s.net.interfaceAttenuation;
}

SIMNET_API int SimNet_GetInterfaceSoundCard(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return s.net.interfaceSoundCard;
}

SIMNET_API int SimNet_SetKnobPresent(int present)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.knobAttached = present != 0;
    s.cv.notify_all();
    return SIMNET_OK;
}

// Works once the run loop has opened the knob, not right after SimNet_SetKnobPresent. The report
// is due at once and joins the same queue as the answers.
SIMNET_API int SimNet_KnobReport(uint8_t button, uint8_t rotation)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    if (!s.knobOpen || !s.knob)
        return SIMNET_ERR_STATE;
    s.enqueue(s.knob, Bytes{button, rotation}, 2, s.nowUs());
    s.cv.notify_all();
    return SIMNET_OK;
}

// New times apply to answers and removals from now on; reports already queued keep their due time.
// Negative times are refused.
SIMNET_API int SimNet_SetOption(int option, int value)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    switch (option) {
    case SIMNET_OPT_NO_ANSWER_NOTICE: s.optNotice = value != 0; return SIMNET_OK;
    case SIMNET_OPT_ANSWER_DELAY_US:
        if (value < 0)
            return SIMNET_ERR_ARGUMENT;
        s.optAnswerDelayUs = value;
        return SIMNET_OK;
    case SIMNET_OPT_LATE_ANSWER_MS:
        if (value < 0)
            return SIMNET_ERR_ARGUMENT;
        s.optLateMs = value;
        return SIMNET_OK;
    case SIMNET_OPT_REARRIVAL_MS:
        if (value < 0)
            return SIMNET_ERR_ARGUMENT;
        s.optRearrivalMs = value;
        return SIMNET_OK;
    case SIMNET_OPT_INTERFACE_TYPE:
        if (value < 0 || value > 0xFF)
            return SIMNET_ERR_ARGUMENT;
        s.net.interfaceType = value;
        return SIMNET_OK;
    case SIMNET_OPT_LOG_FRAMES: s.optLogFrames = value != 0; return SIMNET_OK;
    case SIMNET_OPT_DSP_READ_LENGTH:
        if (value < 0 || value > 40)
            return SIMNET_ERR_ARGUMENT;
        s.net.dspReadLength = value;
        return SIMNET_OK;
    default: return SIMNET_ERR_ARGUMENT;
    }
}

SIMNET_API int SimNet_GetOption(int option)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    switch (option) {
    case SIMNET_OPT_NO_ANSWER_NOTICE: return s.optNotice;
    case SIMNET_OPT_ANSWER_DELAY_US: return s.optAnswerDelayUs;
    case SIMNET_OPT_LATE_ANSWER_MS: return s.optLateMs;
    case SIMNET_OPT_REARRIVAL_MS: return s.optRearrivalMs;
    case SIMNET_OPT_INTERFACE_TYPE: return s.net.interfaceType;
    case SIMNET_OPT_LOG_FRAMES: return s.optLogFrames;
    case SIMNET_OPT_DSP_READ_LENGTH: return s.net.dspReadLength;
    default: return SIMNET_ERR_ARGUMENT;
    }
}

// Entries queue up behind earlier ones. An address of -1 fits any frame, while 0 to 0xFF limits
// the fault to frames for that address.
SIMNET_API int SimNet_InjectFaultAt(int kind, int count, int address)
{
    if (kind < SIMNET_FAULT_NO_ANSWER || kind > SIMNET_FAULT_INTERFACE_REMOVED)
        return SIMNET_ERR_ARGUMENT;
    if (count <= 0 || address < -1 || address > 0xFF)
        return SIMNET_ERR_ARGUMENT;
    // A removal is queued for a single use, whatever count was given.
    if (kind == SIMNET_FAULT_INTERFACE_REMOVED)
        count = 1;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.faults.push_back({kind, count, address});
    return SIMNET_OK;
}

SIMNET_API int SimNet_InjectFault(int kind, int count) { return SimNet_InjectFaultAt(kind, count, -1); }

SIMNET_API void SimNet_ClearFaults(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.faults.clear();
}

// Adds up the uses left, not the entries: one with 2 and one with 3 left give 5.
SIMNET_API int SimNet_PendingFaults(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    int n = 0;
    for (const auto& f : s.faults)
        n += f.remaining;
    return n;
}

SIMNET_API int SimNet_FrameCount(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return static_cast<int>(s.frames.size());
}

// The pointer is good only under the lock, since logging or clearing frames can move or destroy
// the record.
static const FrameRecord* Frame(State& s, int i)
{
    if (i < 0 || i >= static_cast<int>(s.frames.size()))
        return nullptr;
    return &s.frames[static_cast<size_t>(i)];
}

SIMNET_API int SimNet_GetFrame(int i, uint8_t* buffer, int size)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    const FrameRecord* f = Frame(s, i);
    return f ? CopyOut(f->bytes, buffer, size) : -1;
}

SIMNET_API int SimNet_GetRawFrame(int i, uint8_t* buffer, int size)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    const FrameRecord* f = Frame(s, i);
    return f ? CopyOut(f->raw, buffer, size) : -1;
}

// A result of 0 means the frame is in the log but got no answer; -1 means there is no such frame.
SIMNET_API int SimNet_GetAnswer(int i, uint8_t* buffer, int size)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    const FrameRecord* f = Frame(s, i);
    return f ? CopyOut(f->answer, buffer, size) : -1;
}

SIMNET_API int SimNet_GetFrameInfo(int i, SimNetFrameInfo* info)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    const FrameRecord* f = Frame(s, i);
    if (!f || !info)
        return SIMNET_ERR_ARGUMENT;
    *info = f->info;
    return SIMNET_OK;
}

// Also restarts the counts of unanswered frames and unknown commands, but leaves the report
// counters and the errors alone.
SIMNET_API void SimNet_ClearFrames(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.frames.clear();
    s.unansweredFrames = 0;
    s.unknownCommands = 0;
}

SIMNET_API int SimNet_UnansweredFrameCount(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return s.unansweredFrames;
}

SIMNET_API int SimNet_UnknownCommandCount(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return s.unknownCommands;
}

SIMNET_API int SimNet_OutputReportCount(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return s.outputReports;
}

SIMNET_API int SimNet_InputReportCount(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return s.inputReports;
}

SIMNET_API int SimNet_ErrorCount(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    return static_cast<int>(s.errors.size());
}

// Returns the full length of the text even when the buffer holds only a part, which snprintf()
// ends with a zero.
SIMNET_API int SimNet_GetError(int i, char* buffer, int size)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    if (i < 0 || i >= static_cast<int>(s.errors.size()))
        return SIMNET_ERR_ARGUMENT;
    const std::string& e = s.errors[static_cast<size_t>(i)];
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", e.c_str());
    return static_cast<int>(e.size());
}

SIMNET_API void SimNet_ClearErrors(void)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.errors.clear();
}

// Waits until the queue is empty, the callbacks have returned and no arrival or removal is
// outstanding. It moves nothing along itself, so another thread has to keep the run loop going. A
// negative timeout counts as 0 and checks once.
SIMNET_API int SimNet_WaitIdle(int timeoutMs)
{
    State& s = S();
    std::unique_lock<std::mutex> lock(s.m);
    const bool idle = s.cv.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                                    [&] { return s.queue.empty() && s.delivering == 0 && !s.eventsPending(); });
    return idle ? SIMNET_OK : SIMNET_ERR_TIMEOUT;
}

// ---------------------------------------------------------------- one loudspeaker

#define SIMNET_SPEAKER(fallback)                                                                                       \
    State& s = S();                                                                                                    \
    std::lock_guard<std::mutex> lock(s.m);                                                                             \
    Speaker* sp = Find(s, handle);                                                                                     \
    if (!sp)                                                                                                           \
    return fallback

// The macro declares s, lock and sp in the function's own scope, so the lock lasts to the closing
// brace, and it needs a parameter named handle. The fallback 0 cannot be mistaken for a
// loudspeaker, because adding refuses a unique ID of 0.
SIMNET_API uint32_t SimNet_GetUid(int handle)
{
    SIMNET_SPEAKER(0);
    return sp->info.uid;
}

SIMNET_API int SimNet_GetKind(int handle)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return sp->info.kind;
}

SIMNET_API int SimNet_GetRid(int handle)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return sp->rid;
}

SIMNET_API int SimNet_IsOnline(int handle)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return sp->online ? 1 : 0;
}

SIMNET_API int32_t SimNet_GetVolume(int handle)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return sp->volume;
}

SIMNET_API int SimNet_GetGroupCode(int handle)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return sp->group;
}

SIMNET_API int SimNet_GetBypass(int handle)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return sp->bypass;
}

SIMNET_API int SimNet_GetNetMode(int handle)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return sp->netMode;
}

SIMNET_API int SimNet_GetDaisyChain(int handle)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return sp->current.daisyChain;
}

SIMNET_API int SimNet_GetStandby(int handle)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return sp->standby;
}

// Returns 1 and fills out when the input holds its two bytes, 0 with out untouched when it does
// not. The next two getters work the same way.
SIMNET_API int SimNet_GetInput(int handle, int input, uint8_t out[2])
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    if (input < 0 || input > 4 || !out)
        return SIMNET_ERR_ARGUMENT;
    const Bytes& in = sp->current.inputs[static_cast<size_t>(input)];
    if (in.size() != 2)
        return 0;
    out[0] = in[0];
    out[1] = in[1];
    return 1;
}

SIMNET_API int SimNet_GetLfe(int handle, uint8_t out[2])
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    if (!out)
        return SIMNET_ERR_ARGUMENT;
    if (sp->current.lfe.size() != 2)
        return 0;
    out[0] = sp->current.lfe[0];
    out[1] = sp->current.lfe[1];
    return 1;
}

SIMNET_API int SimNet_GetBassManage(int handle, uint8_t out[3])
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    if (!out)
        return SIMNET_ERR_ARGUMENT;
    if (sp->current.bassManage.size() != 3)
        return 0;
    std::memcpy(out, sp->current.bassManage.data(), 3);
    return 1;
}

SIMNET_API int SimNet_GetBassManageXo(int handle)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return sp->current.bassManageXo;
}

SIMNET_API int SimNet_GetCommandCount(int handle, int cid)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    if (cid < 0 || cid > 0xFF)
        return SIMNET_ERR_ARGUMENT;
    return sp->commandCounts[static_cast<size_t>(cid)];
}

// Packs both into one map key: type 2 with selector 0x15 gives 0x0215. Higher bits are dropped, so
// callers check the pair with DspParamLength() first.
static uint16_t DspKey(int type, int selector) { return static_cast<uint16_t>((type & 0x0F) << 8 | (selector & 0xFF)); }

SIMNET_API int SimNet_GetDspParam(int handle, int type, int selector, uint8_t* buffer, int size)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    if (DspParamLength(sp->info, type, selector) == 0)
        return SIMNET_ERR_ARGUMENT;
    return CopyOut(sp->current.dsp[DspKey(type, selector)], buffer, size);
}

// Sets the value directly, without a frame, and leaves the write count as it is. The length must
// match the parameter's exactly.
SIMNET_API int SimNet_SetDspParam(int handle, int type, int selector, const uint8_t* value, int length)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    const int want = DspParamLength(sp->info, type, selector);
    if (want == 0 || !value || length != want)
        return SIMNET_ERR_ARGUMENT;
    sp->current.dsp[DspKey(type, selector)] = Bytes(value, value + length);
    return SIMNET_OK;
}

SIMNET_API int SimNet_GetDspWriteCount(int handle, int type, int selector)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    if (DspParamLength(sp->info, type, selector) == 0)
        return SIMNET_ERR_ARGUMENT;
    // Uses find() so that asking for a count does not create an entry.
    auto it = sp->writeCounts.find(DspKey(type, selector));
    return it == sp->writeCounts.end() ? 0 : it->second;
}

SIMNET_API int SimNet_GetStoredDspParam(int handle, int type, int selector, uint8_t* buffer, int size)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    if (DspParamLength(sp->info, type, selector) == 0)
        return SIMNET_ERR_ARGUMENT;
    // Nothing has been stored yet, which is reported as length 0 and not as an error.
    if (!sp->stored)
        return 0;
    return CopyOut(sp->stored->dsp[DspKey(type, selector)], buffer, size);
}

SIMNET_API int SimNet_GetStoreCount(int handle)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return sp->storeCount;
}

SIMNET_API int SimNet_GetRecallCount(int handle)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return sp->recallCount;
}

SIMNET_API int SimNet_GetTestSignal(int handle, uint8_t* buffer, int size)
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    return CopyOut(sp->testSignal, buffer, size);
}

// Copies exactly four bytes into the loudspeaker's description; SimNet_SetSpl does the same for
// its own field.
SIMNET_API int SimNet_SetSwitches(int handle, const uint8_t switches[4])
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    if (!switches)
        return SIMNET_ERR_ARGUMENT;
    std::memcpy(sp->info.switches, switches, 4);
    return SIMNET_OK;
}

SIMNET_API int SimNet_SetSpl(int handle, const uint8_t spl[4])
{
    SIMNET_SPEAKER(SIMNET_ERR_ARGUMENT);
    if (!spl)
        return SIMNET_ERR_ARGUMENT;
    std::memcpy(sp->info.spl, spl, 4);
    return SIMNET_OK;
}
