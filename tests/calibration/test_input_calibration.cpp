// The input calibration: the search's decisions as a table, "Loopback.txt" written in the C locale
// and read back bounded (damaged files refused, the device name compared whole), and the loop-back
// stage with a stand-in "g_ringtest.sh" in the support folder: started without a shell in that
// folder with the environment unchanged, ended by its two result files (a stale one does not end
// a new run), by "error.txt", and as a failure when it cannot start or ends without its results.
#include "CalibrationPoll.h"
#include "ComponentStart.h"
#include "InputCalibration.h"
#include "SupportFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, just like an empty one, so the tests that
// care about the difference ask fs::exists. Binary mode keeps each byte as stored, which the exact
// comparisons of line feeds and carriage returns rely on.
std::string Slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream is closed at the end of the statement, so the whole text is in the file
// before Put returns and a script started next can read or run it. An existing file is cut to
// nothing first.
void Put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Ended: no such process, or one that has ended and waits to be reaped (a zombie).
bool Gone(pid_t pid)
{
    // Signal 0 delivers nothing and just asks whether the process exists. A refusal for another
    // reason, such as EPERM, means that it does exist, so ESRCH alone counts as gone.
    if (kill(pid, 0) != 0)
        return errno == ESRCH;
    // The line reads like "123 (sleep) Z 1 ...", with the state two characters after the closing
    // parenthesis. The program name may hold spaces and parentheses itself, hence the search from
    // the end. If the process vanishes between the kill above and this read, the text is empty and
    // the answer is false once; the next call of a polling caller then gets ESRCH.
    const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// The conversion stops at the line feed that echo leaves after the number. It throws on an empty
// or missing file, so callers first wait for something the script does after writing its process
// ID.
pid_t PidIn(const fs::path& file) { return static_cast<pid_t>(std::stol(Slurp(file))); }

// Runs the event loop of the calling thread until the condition holds, because the poll's signals
// and timers are delivered on that thread and a plain sleep would hold them back. The condition is
// looked at before the clock, so one that is already true succeeds without any wait. With a
// condition that is never true it serves as "let events run for this long".
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // processEvents returns as soon as nothing is pending, so the short sleep after it keeps
        // the loop from using a whole processor while a script works.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        usleep(2000);
    }
    return true;
}

// ---- The search ----

const char* ActionName(KvtInputAction action)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when an action is added. The "?" below is reached by a value outside the enumeration.
    switch (action) {
    case KvtInputAction::Record: return "Record";
    case KvtInputAction::StartLoopback: return "StartLoopback";
    case KvtInputAction::RecordingLevelNotSet: return "RecordingLevelNotSet";
    case KvtInputAction::CableNotConnected: return "CableNotConnected";
    case KvtInputAction::TooManyRecordings: return "TooManyRecordings";
    }
    return "?";
}

// The two vectors grow together: index i in both belongs to the same recording.
struct SearchRun {
    std::vector<float> volumes; // the volume of each recording, in order
    std::vector<bool> attenuatorSwitches; // whether the attenuator was switched on before it
    KvtInputStep last; // the decision that ended the search
};

// Runs a search whose recordings peak as `peakAt` says (given the volume, the attenuator and the
// multiplier), for at most 100 decisions.
SearchRun RunSearch(const std::function<double(float volume, bool attenuator, float multiplier)>& peakAt)
{
    SearchRun run;
    KvtInputStep step = KvtInputSearchBegin();
    // The bound of 100 lies well above the search's own limit of 30. A search that failed to end
    // would leave the loop with the action still at Record, which no row of the table expects, so
    // the test fails instead of hanging.
    for (int i = 0; i < 100 && step.action == KvtInputAction::Record; ++i) {
        run.volumes.push_back(step.volume);
        // This flag marks the one recording before which the attenuator is switched on, while
        // step.search.attenuator is the lasting state. The peak function gets the lasting state,
        // since the attenuator goes on acting in later recordings. Both values must be read before
        // step is replaced below.
        run.attenuatorSwitches.push_back(step.switchAttenuatorOn);
        step = KvtInputSearchNext(step.search, peakAt(step.volume, step.search.attenuator, step.search.multiplier));
    }
    run.last = step;
    return run;
}

TEST(InputSearch, Table)
{
    // One case: a rule that gives the peak, and what the search must do with it. In the last row
    // the list of volumes is left empty, because there just the number of recordings is checked.
    struct Row {
        const char* what;
        std::function<double(float, bool, float)> peak;
        std::vector<float> volumes;
        std::vector<int> attenuatorOnAt; // index of the recording before which it is switched on
        KvtInputAction end;
        float multiplier;
    };
    // The way down with one attenuator setting: halved from 1 to 0.0625, then a last step to
    // 0.0125. After the attenuator comes on, the same six volumes are tried again from the top,
    // which makes index 6 the first recording with it.
    const std::vector<float> down = {1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.0125f};
    std::vector<float> downTwice = down;
    downTwice.insert(downTwice.end(), down.begin(), down.end());
    // The accepted window runs from 0.7 to 0.9, both included. A weak peak at full volume sets the
    // multiplier to 0.8 divided by the peak: 0.5 gives 1.6, and 0.5 * 1.6 = 0.8 is then accepted.
    // For 0.3 it becomes 2.667, but that row's function ignores the multiplier, so the second
    // recording is as weak as the first and the search reports the cable.
    const std::vector<Row> rows = {
        {"too high at every volume: down to 0.0125, the attenuator, down again, then no level",
         [](float, bool, float) { return 0.95; },
         downTwice,
         {6},
         KvtInputAction::RecordingLevelNotSet,
         1.0f},
        {"too high without the attenuator, right with it",
         [](float, bool attenuator, float) { return attenuator ? 0.8 : 0.95; },
         {1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.0125f, 1.0f},
         {6},
         KvtInputAction::StartLoopback,
         1.0f},
        {"0.5 at full volume: the multiplier 1.6 at the same volume, then right",
         [](float, bool, float multiplier) { return 0.5 * multiplier; },
         {1.0f, 1.0f},
         {},
         KvtInputAction::StartLoopback,
         1.6f},
        {"at most 0.25 at full volume: no cable, the multiplier untouched",
         [](float, bool, float) { return 0.25; },
         {1.0f},
         {},
         KvtInputAction::CableNotConnected,
         1.0f},
        {"too weak even with the multiplier: no cable",
         [](float, bool, float) { return 0.3; },
         {1.0f, 1.0f},
         {},
         KvtInputAction::CableNotConnected,
         static_cast<float>(0.8 / 0.3)},
        {"right at once", [](float, bool, float) { return 0.85; }, {1.0f}, {}, KvtInputAction::StartLoopback, 1.0f},
        {"exactly 0.7 is accepted",
         [](float, bool, float) { return 0.7; },
         {1.0f},
         {},
         KvtInputAction::StartLoopback,
         1.0f},
        {"exactly 0.9 is accepted",
         [](float volume, bool, float) { return volume >= 1.0f ? 0.95 : 0.9; },
         {1.0f, 0.5f},
         {},
         KvtInputAction::StartLoopback,
         1.0f},
        {"a peak that is no number counts as no pulse",
         [](float, bool, float) { return std::nan(""); },
         {1.0f},
         {},
         KvtInputAction::CableNotConnected,
         1.0f},
        // The pulse swings around the window: the search never settles and ends at 30 recordings.
        {"never right: 30 recordings, then the end",
         [](float volume, bool, float) { return volume > 0.6f ? 0.95 : 0.5; },
         {},
         {},
         KvtInputAction::TooManyRecordings,
         1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const SearchRun run = RunSearch(row.peak);
        // The names are compared instead of the enumerators so that a failure prints which action
        // came out.
        EXPECT_STREQ(ActionName(run.last.action), ActionName(row.end));
        EXPECT_NEAR(run.last.search.multiplier, row.multiplier, 1e-5);
        // The count inside the search includes the recording just judged, so at the end it equals
        // the number of recordings made here.
        EXPECT_EQ(run.last.search.recordings, run.volumes.size());
        // A search that wanders around the window is held to its length, not to its path. Without
        // the jump to the next row, its empty list of volumes would fail the size check below.
        if (row.end == KvtInputAction::TooManyRecordings) {
            EXPECT_EQ(run.volumes.size(), kInputSearchMaxRecordings);
            continue;
        }
        // This check must end the test on failure, because the loop below indexes the run's
        // vectors by the expected length.
        ASSERT_EQ(run.volumes.size(), row.volumes.size());
        for (std::size_t i = 0; i < row.volumes.size(); ++i) {
            EXPECT_NEAR(run.volumes[i], row.volumes[i], 1e-6) << "recording " << i;
            // Turns the list of indexes into the flag expected for recording i: with {6} it is
            // true for the seventh recording alone, and with an empty list for none.
            const bool switched = std::find(row.attenuatorOnAt.begin(), row.attenuatorOnAt.end(),
                                            static_cast<int>(i)) != row.attenuatorOnAt.end();
            EXPECT_EQ(run.attenuatorSwitches[i], switched) << "recording " << i;
        }
    }
}

TEST(InputSearch, TheThirtiethRecordingEndsTheSearchEvenWhenRight)
{
    // The state is set by hand to the middle of a search, so the limit can be tested without
    // playing 29 recordings first.
    KvtInputSearch search;
    search.position = 0.5f;
    search.step = 0.25f;
    search.recordingLevel = 0.5f;
    search.recordings = 29;
    EXPECT_EQ(KvtInputSearchNext(search, 0.8).action, KvtInputAction::StartLoopback);
    // Nothing but the count differs from the call above, where the peak of 0.8 was accepted. The
    // limit therefore wins over a good peak, and the next line shows the same for a weak one.
    search.recordings = 30;
    EXPECT_EQ(KvtInputSearchNext(search, 0.8).action, KvtInputAction::TooManyRecordings);
    EXPECT_EQ(KvtInputSearchNext(search, 0.5).action, KvtInputAction::TooManyRecordings);
}

TEST(InputSearch, TheAcceptedSettingsAreWhatTheSearchFound)
{
    // 0.5 at full volume, then 0.8 with the multiplier: level 1, attenuator off, multiplier 1.6.
    KvtInputStep step = KvtInputSearchBegin();
    // The first peak sets the multiplier to 0.8 / 0.5 = 1.6. The second is the peak as recorded
    // with that multiplier, inside the window, so the search ends with the volume still at 1.
    step = KvtInputSearchNext(step.search, 0.5);
    step = KvtInputSearchNext(step.search, 0.8);
    ASSERT_EQ(step.action, KvtInputAction::StartLoopback);
    // The four lines are level, attenuator, device name and multiplier, with no line feed after
    // the last.
    EXPECT_EQ(KvtFormatLoopbackFile(KvtLoopbackSettingsOf(step.search, "USB Audio CODEC")),
              "1\n0\nUSB Audio CODEC\n1.6");
    // With the attenuator: its line is 1, the level the one found after it.
    step = KvtInputSearchBegin();
    // Without the attenuator the pulse is 0.95 at each volume, so the search goes down to 0.0125
    // and switches it on. Back at volume 1 the peak is still 0.95, and at 0.5 it is 0.75, which is
    // accepted. The multiplier was never needed and stays 1.
    while (step.action == KvtInputAction::Record)
        step = KvtInputSearchNext(step.search, step.search.attenuator && step.volume <= 0.5f ? 0.75 : 0.95);
    ASSERT_EQ(step.action, KvtInputAction::StartLoopback);
    EXPECT_EQ(KvtFormatLoopbackFile(KvtLoopbackSettingsOf(step.search, "Card")), "0.5\n1\nCard\n1");
}

// ---- "Loopback.txt" ----

TEST(LoopbackFile, DamagedContentIsRefused)
{
    // Nearly all rows spoil one thing in the good text "1\n0\nCard\n1.6", so a row that is
    // accepted by mistake points at one missing check. The two values of ten characters are valid
    // numbers within their ranges and are refused for their length alone. The last row passes the
    // length 13 because a string built from the bare literal would end at the NUL and lose what
    // the row is about.
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"empty", ""},
        {"three lines", "1\n0\nCard"},
        {"five lines", "1\n0\nCard\n1.6\nmore"},
        {"two final line feeds", "1\n0\nCard\n1.6\n\n"},
        {"level not a number", "loud\n0\nCard\n1.6"},
        {"level of ten characters", "0.50000001\n0\nCard\n1.6"},
        {"level infinite", "inf\n0\nCard\n1.6"},
        {"level not a number (nan)", "nan\n0\nCard\n1.6"},
        {"level beyond a float", "1e300\n0\nCard\n1.6"},
        {"level above full volume", "1.5\n0\nCard\n1.6"},
        {"level below none", "-0.5\n0\nCard\n1.6"},
        {"level with a space", " 1\n0\nCard\n1.6"},
        {"level empty", "\n0\nCard\n1.6"},
        {"multiplier with a decimal comma", "1\n0\nCard\n1,6"},
        {"multiplier of ten characters", "1\n0\nCard\n1.60000001"},
        {"multiplier 0", "1\n0\nCard\n0"},
        {"multiplier negative", "1\n0\nCard\n-1.6"},
        {"multiplier with trailing text", "1\n0\nCard\n1.6x"},
        {"multiplier with a carriage return", "1\n0\nCard\n1.6\r"},
        {"a NUL in the name", std::string("1\n0\nCa\0rd\n1.6", 13)},
    };
    for (const auto& [what, text] : damaged) {
        SCOPED_TRACE(what);
        KvtLoopbackSettings settings;
        // A value to recognise later: a refused file must leave the caller's settings as they
        // were, even when its first lines were good and the fault is in the fourth.
        settings.deviceName = "untouched";
        std::string error;
        EXPECT_FALSE(KvtParseLoopbackFile(text, &settings, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(settings.deviceName, "untouched");
    }
    KvtLoopbackSettings settings;
    std::string error;
    // The good case goes to the edge of what is allowed: a name with spaces, a multiplier of seven
    // characters (0.8 / 0.35 to six digits) and one final line feed. A second line feed is among
    // the refused rows above.
    ASSERT_TRUE(KvtParseLoopbackFile("0.0625\n1\nUSB Audio CODEC\n2.28571\n", &settings, &error)) << error;
    EXPECT_FLOAT_EQ(settings.recordingLevel, 0.0625f);
    EXPECT_TRUE(settings.attenuator);
    EXPECT_EQ(settings.deviceName, "USB Audio CODEC");
    EXPECT_FLOAT_EQ(settings.multiplier, 2.28571f);
    // The attenuator is on unless its line starts with "0".
    for (const auto& [line, on] : std::vector<std::pair<std::string, bool>>{{"0", false}, {"1", true}, {"", true}}) {
        // The settings are used again from the parse above, which left the attenuator on, so the
        // first row must really turn it off. An empty attenuator line is accepted, unlike an empty
        // level line.
        ASSERT_TRUE(KvtParseLoopbackFile("1\n" + line + "\nCard\n1", &settings, &error));
        EXPECT_EQ(settings.attenuator, on) << line;
    }
}

// Gives each test a temporary folder of its own, which goes away with dir_ when the fixture is
// destroyed.
class LoopbackFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The slash at the end belongs to the value, because names are appended to it directly, as
        // in folder_ + "missing/".
        folder_ = dir_.path().toStdString() + "/";
    }
    fs::path file(const char* name) const { return fs::path(folder_) / name; }
    // Writes both files, as a stored setting does not count without the loop-back result beside
    // it. The text in the second file is no real MAT file; its presence is enough for the check.
    void storeCalibration(const std::string& loopback)
    {
        Put(file("Loopback.txt"), loopback);
        Put(file("_SystemLoopback.mat"), "MATLAB 5.0 MAT-file");
    }

    QTemporaryDir dir_;
    std::string folder_;
};

TEST_F(LoopbackFolder, TheStoredCalibrationIsUsedForTheSameDeviceOnly)
{
    // Longer than 29 characters, differing from the stored one only after that.
    const std::string device = "USB Audio CODEC at usb-0000:00:14.0-2, full speed";
    // The names agree in their first 36 characters and differ in the 37th, "2" against "3". A
    // comparison cut at 29 characters would take them for the same device and answer Use.
    const std::string other = "USB Audio CODEC at usb-0000:00:14.0-3, full speed";
    KvtLoopbackSettings written;
    written.recordingLevel = 0.25f;
    written.attenuator = true;
    written.deviceName = device;
    written.multiplier = 1.6f;
    std::string error;
    ASSERT_TRUE(KvtWriteLoopbackFile(folder_, written, &error)) << error;
    EXPECT_EQ(Slurp(file("Loopback.txt")), "0.25\n1\n" + device + "\n1.6");

    // Without the loop-back result the stored file does not count.
    EXPECT_EQ(KvtCheckStoredCalibration(folder_, device).kind, KvtStoredCalibration::NewSearch);
    // Nothing else changes between the check above and the one below, so the result file alone
    // turns the answer from a new search into use of the stored setting.
    Put(file("_SystemLoopback.mat"), "MATLAB 5.0 MAT-file");

    KvtStoredCheck check = KvtCheckStoredCalibration(folder_, device);
    ASSERT_EQ(check.kind, KvtStoredCalibration::Use) << check.error;
    EXPECT_FLOAT_EQ(check.stored.recordingLevel, 0.25f);
    EXPECT_TRUE(check.stored.attenuator);
    EXPECT_FLOAT_EQ(check.stored.multiplier, 1.6f);

    check = KvtCheckStoredCalibration(folder_, other);
    EXPECT_EQ(check.kind, KvtStoredCalibration::DeviceChanged);
    // When the device has changed, the stored settings still come back with the answer, so the
    // caller can name the old device.
    EXPECT_EQ(check.stored.deviceName, device);

    // No device name stored: a new calibration, no question.
    storeCalibration("1\n0\n\n1");
    EXPECT_EQ(KvtCheckStoredCalibration(folder_, device).kind, KvtStoredCalibration::NewSearch);

    // A tab in the name is written as a space, and the same device still matches.
    written.deviceName = "Card\tone\r\n";
    ASSERT_TRUE(KvtWriteLoopbackFile(folder_, written, &error)) << error;
    EXPECT_EQ(Slurp(file("Loopback.txt")), "0.25\n1\nCard one  \n1.6");
    EXPECT_EQ(KvtCheckStoredCalibration(folder_, "Card\tone\r\n").kind, KvtStoredCalibration::Use);
}

TEST_F(LoopbackFolder, ADamagedStoredFileIsAFailureNeverAHang)
{
    storeCalibration("1\n0\nCard\n1.6.1");
    KvtStoredCheck check = KvtCheckStoredCalibration(folder_, "Card");
    EXPECT_EQ(check.kind, KvtStoredCalibration::Damaged);
    EXPECT_NE(check.error.find("line 4"), std::string::npos) << check.error;

    // One long line without a line feed: the reading is bounded, and the result must be an error
    // with a text.
    storeCalibration(std::string(5000, '1'));
    check = KvtCheckStoredCalibration(folder_, "Card");
    EXPECT_EQ(check.kind, KvtStoredCalibration::Damaged);
    EXPECT_FALSE(check.error.empty());

    // A FIFO in its place is refused at once, not waited on.
    fs::remove(file("Loopback.txt"));
    // Nothing holds the other end of the FIFO, so an ordinary open for reading would wait without
    // end and the test would hang here.
    ASSERT_EQ(mkfifo(file("Loopback.txt").c_str(), 0600), 0);
    check = KvtCheckStoredCalibration(folder_, "Card");
    EXPECT_EQ(check.kind, KvtStoredCalibration::Damaged);
    EXPECT_NE(check.error.find("not a regular file"), std::string::npos) << check.error;
}

TEST_F(LoopbackFolder, WritingWhereThereIsNoFolderIsAnError)
{
    KvtLoopbackSettings settings;
    settings.deviceName = "Card";
    std::string error;
    // The folder is not created on the way, and the error must carry the path so that the user can
    // see which file was meant.
    EXPECT_FALSE(KvtWriteLoopbackFile(folder_ + "missing/", settings, &error));
    EXPECT_NE(error.find("missing/Loopback.txt"), std::string::npos) << error;
    // With an empty folder the path would be the bare file name, which means the process's current
    // folder. The call has to fail instead of writing there.
    EXPECT_FALSE(KvtWriteLoopbackFile("", settings, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(LoopbackFolder, ASearchStartsWithoutTheOldResults)
{
    // These three are what a new run writes or what would end it, so any left over could be taken
    // for the new run's answer.
    for (const char* name : {"soundcardLF.txt", "_SystemLoopback.mat", "error.txt"})
        Put(file(name), "old");
    Put(file("Loopback.txt"), "0.5\n0\nCard\n1");
    std::string error;
    ASSERT_TRUE(KvtPrepareLoopbackSearch(folder_, &error)) << error;
    for (const char* name : {"soundcardLF.txt", "_SystemLoopback.mat", "error.txt"})
        EXPECT_FALSE(fs::exists(file(name))) << name;
    // The stored setting is not removed: it is replaced when the new one is found.
    EXPECT_TRUE(fs::exists(file("Loopback.txt")));
    // Nothing to remove is no error; one that cannot be removed is.
    EXPECT_TRUE(KvtPrepareLoopbackSearch(folder_, &error));
    // A folder with something in it cannot be removed as a single file can. That holds for root
    // too, whereas taking away the write permission would not stop root.
    fs::create_directory(file("error.txt"));
    Put(file("error.txt") / "inside", "x");
    EXPECT_FALSE(KvtPrepareLoopbackSearch(folder_, &error));
    EXPECT_NE(error.find("error.txt"), std::string::npos) << error;
}

// ---- The component and the loop-back stage ----

// A decimal-comma locale for the process: an installed one, else one made with localedef.
bool UseDecimalCommaLocale(const std::string& scratch)
{
    // Asks printf itself, because a name accepted by setlocale does not prove that the decimal
    // sign is a comma.
    auto comma = [] {
        char text[16];
        std::snprintf(text, sizeof text, "%g", 1.5);
        return std::string(text) == "1,5";
    };
    // Both spellings of the same locale are tried, since systems list it under either one. On
    // success the locale stays set for the whole process, and the caller has to set it back.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr && comma())
            return true;
    }
    const std::string made = scratch + "/locales";
    fs::create_directories(made);
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                     QString::fromStdString(made + "/de_DE.UTF-8")});
    // Also false when localedef is not installed and could not be started. Its exit code is not
    // looked at, because the setlocale call and the printed number below decide whether a usable
    // locale came out.
    if (!localedef.waitForFinished(60000))
        return false;
    // glibc looks for locales in this folder first, so the variable must be set before the
    // setlocale call below.
    setenv("LOCPATH", made.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr && comma();
}

// Runs the poll against a support folder inside a temporary one and counts its signals, so the
// tests can tell how a run ended and that it ended once.
class LoopbackStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Must come before the support folder is asked for, so that the path lies in the temporary
        // folder and not among the user's own data.
        setenv("XDG_DATA_HOME", dir_.path().toLocal8Bit().constData(), 1);
        folder_ = CalibrationSupportFolder();
        ASSERT_FALSE(folder_.empty());
        fs::create_directories(folder_);
        poll_ = std::make_unique<KvtCalibrationPoll>(QString::fromStdString(folder_), nullptr, 20);
        QObject::connect(poll_.get(), &KvtCalibrationPoll::cycle, [this] { ++cycles_; });
        QObject::connect(poll_.get(), &KvtCalibrationPoll::loopbackStored, [this] { ++stored_; });
        // The two vectors grow together, one entry in each for a failure.
        QObject::connect(poll_.get(), &KvtCalibrationPoll::loopbackFailed,
                         [this](const QString& key, const QString& detail) {
                             failures_.push_back(key.toStdString());
                             details_.push_back(detail.toStdString());
                         });
    }
    void TearDown() override
    {
        // The poll goes first, while the counters its signals write to still exist. It is declared
        // before them, so left to the destructor it would be destroyed after them.
        poll_.reset();
        unsetenv("XDG_DATA_HOME");
    }
    fs::path file(const char* name) const { return fs::path(folder_) / name; }
    // The mode is set after writing, since a file made by a stream has no execute permission. A
    // row of the failure test passes 0644 to leave it that way.
    void script(const char* name, const std::string& body, mode_t mode = 0755)
    {
        Put(file(name), body);
        ASSERT_EQ(chmod(file(name).c_str(), mode), 0);
    }
    // The settings are taken after one weak recording, with the multiplier at 0.8 / 0.5 = 1.6.
    // Written out they give "1\n0\nUSB Audio CODEC\n1.6", the text the tests look for.
    static KvtLoopbackSettings Found()
    {
        // What a search finds for a pulse of 0.5 at full volume.
        KvtInputStep step = KvtInputSearchBegin();
        step = KvtInputSearchNext(step.search, 0.5);
        return KvtLoopbackSettingsOf(step.search, "USB Audio CODEC");
    }
    // True after the first signal of either kind. The separate counts remain, so a test can still
    // notice a second signal or one of the wrong kind.
    bool ended() const { return stored_ + failures_.size() > 0; }

    QTemporaryDir dir_;
    std::string folder_;
    std::unique_ptr<KvtCalibrationPoll> poll_;
    int cycles_ = 0;
    int stored_ = 0;
    std::vector<std::string> failures_;
    std::vector<std::string> details_;
};

// Logs where and how it was started, then leaves the two results.
const char* const kRingtestStandIn = "#!/bin/sh\n"
                                     "{ echo \"folder=$(pwd -P)\"; echo \"arguments=$#\";\n"
                                     "  echo \"marker=${KVT_TEST_MARKER-unset}\";\n"
                                     "  echo \"library path=${LD_LIBRARY_PATH-unset}\"; } > ringtest.log\n"
                                     "echo result > soundcardLF.txt\n"
                                     "echo result > _SystemLoopback.mat\n";

TEST_F(LoopbackStage, TheComponentRunsInTheSupportFolderAndItsResultsStoreTheSetting)
{
    // A variable no program sets by itself: finding it in the script's log proves that the
    // environment was passed on.
    setenv("KVT_TEST_MARKER", "passed on", 1);
    const char* libraryPath = std::getenv("LD_LIBRARY_PATH");
    // Uses the same word as the script's ${LD_LIBRARY_PATH-unset}, which prints "unset" for a
    // missing variable and nothing for an empty one. The text is copied at once, because later
    // changes of the environment can invalidate the pointer from getenv.
    const std::string expectedLibraryPath = libraryPath != nullptr ? libraryPath : "unset";
    script("g_ringtest.sh", kRingtestStandIn);
    // Left by an earlier, failed stage: it must not fail this one.
    Put(file("error.txt"), "OldFailure\n");

    poll_->startLoopback(Found(), 0.8, 2);
    ASSERT_TRUE(WaitUntil([this] { return ended(); }));
    unsetenv("KVT_TEST_MARKER");
    EXPECT_EQ(stored_, 1);
    EXPECT_TRUE(failures_.empty()) << (details_.empty() ? "" : details_.front());
    EXPECT_FALSE(poll_->isPolling());
    EXPECT_GE(cycles_, 1);
    EXPECT_EQ(Slurp(file("Loopback.txt")), "1\n0\nUSB Audio CODEC\n1.6");
    // The script prints its folder with pwd -P, which resolves symbolic links, so the expected
    // path must be resolved too. The argument count of 0 shows that nothing was added to the
    // command.
    EXPECT_EQ(Slurp(file("ringtest.log")),
              "folder=" + fs::canonical(folder_).string() +
                  "\narguments=0\nmarker=passed on\nlibrary path=" + expectedLibraryPath + "\n");
    // Nothing more happens after the end.
    const int cyclesAtEnd = cycles_;
    // The condition never holds, so this just lets events run for 100 ms, time in which a poll
    // that had not stopped would count further cycles.
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(cycles_, cyclesAtEnd);
    EXPECT_EQ(stored_, 1);
}

TEST_F(LoopbackStage, PeaksAtTheWindowsEdgesAreStoredWithAPointUnderADecimalComma)
{
    if (!UseDecimalCommaLocale(dir_.path().toStdString()))
        GTEST_SKIP() << "no decimal-comma locale can be made here";
    script("g_ringtest.sh", kRingtestStandIn);
    for (double peak : {0.7, 0.9}) {
        SCOPED_TRACE(peak);
        // The same poll runs twice. Without this clean-up ended() would be true at once in the
        // second round, and the file from the first would satisfy the comparison.
        fs::remove(file("Loopback.txt"));
        stored_ = 0;
        failures_.clear();
        poll_->startLoopback(Found(), peak, 29);
        ASSERT_TRUE(WaitUntil([this] { return ended(); }));
        EXPECT_EQ(stored_, 1);
        // The decimal point matters: written as "1,6" the multiplier would be refused when the
        // file is read back.
        EXPECT_EQ(Slurp(file("Loopback.txt")), "1\n0\nUSB Audio CODEC\n1.6");
    }
    // The locale belongs to the whole process, so the tests that follow would otherwise run with
    // the decimal comma.
    std::setlocale(LC_ALL, "C");
}

TEST_F(LoopbackStage, StaleResultsDoNotEndANewRun)
{
    // The component writes its first result at once and the second only when told to.
    script("g_ringtest.sh",
           "#!/bin/sh\n"
           "echo new > soundcardLF.txt\n"
           "while [ ! -e go ]; do sleep 0.02; done\n"
           "echo new > _SystemLoopback.mat\n");
    // If this file survived the start, it would make a full pair with the first result the script
    // writes at once, and the run would end before the component was done.
    Put(file("_SystemLoopback.mat"), "stale");
    Put(file("soundcardLF.txt"), "stale");
    poll_->startLoopback(Found(), 0.8, 3);
    // Ten cycles give the poll plenty of chances to be misled by one new result and a stale one.
    ASSERT_TRUE(WaitUntil([this] { return cycles_ >= 10; }));
    EXPECT_FALSE(ended());
    EXPECT_TRUE(poll_->isPolling());
    EXPECT_FALSE(fs::exists(file("Loopback.txt")));

    // Lets the script out of its loop to write the second result.
    Put(file("go"), "");
    ASSERT_TRUE(WaitUntil([this] { return ended(); }));
    EXPECT_EQ(stored_, 1);
    // The content shows that the run ended on the file the script wrote, not on the stale one.
    EXPECT_EQ(Slurp(file("_SystemLoopback.mat")), "new\n");
}

TEST_F(LoopbackStage, AnErrorFileFailsTheRunAndEndsTheComponent)
{
    // The process ID is written before the error file, so it can be read once the failure is
    // reported. Because of exec, the sleep takes over the shell's process and keeps that ID.
    script("g_ringtest.sh",
           "#!/bin/sh\n"
           "echo $$ > ringtest.pid\n"
           "printf '  NoLoopbackSignal on input 1\\n' > error.txt\n"
           "exec sleep 60\n");
    poll_->startLoopback(Found(), 0.8, 3);
    ASSERT_TRUE(WaitUntil([this] { return ended(); }));
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(stored_, 0);
    EXPECT_EQ(failures_.front(), "Input Calibration failed");
    // The detail is the first word of the file, without the spaces before it and the text after
    // it.
    EXPECT_EQ(details_.front(), "NoLoopbackSignal");
    EXPECT_FALSE(fs::exists(file("Loopback.txt")));
    // The component is ended, not left running.
    const pid_t pid = PidIn(file("ringtest.pid"));
    // The limit of 3 seconds is far below the script's 60, so the process cannot pass this check
    // by finishing on its own.
    EXPECT_TRUE(WaitUntil([pid] { return Gone(pid); }, 3000));
}

TEST_F(LoopbackStage, AComponentThatCannotStartOrEndsWithoutResultsFails)
{
    struct Row {
        const char* what;
        const char* script; // nullptr: no script at all
        mode_t mode;
        const char* detail;
    };
    // Each row expects a piece of the message, not all of it. For the missing interpreter the
    // piece is just the script's name, as the rest is the system's wording. The last row leaves
    // one of the two results and exits with 0, so a good exit code does not stand in for a missing
    // file.
    const std::vector<Row> rows = {
        {"no script", nullptr, 0755, "no such file"},
        {"not executable", "#!/bin/sh\necho x > soundcardLF.txt\n", 0644, "not executable"},
        {"an interpreter that does not exist", "#!/nonexistent/interpreter\n", 0755, "g_ringtest.sh"},
        {"ends without its results", "#!/bin/sh\necho x > soundcardLF.txt\nexit 0\n", 0755, "without its results"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove(file("g_ringtest.sh"));
        if (row.script != nullptr)
            script("g_ringtest.sh", row.script, row.mode);
        // Needed because one poll serves all rows: ended() would otherwise be true from the row
        // before. The count of stored settings is not cleared, so the check after the loop covers
        // every row.
        failures_.clear();
        details_.clear();
        poll_->startLoopback(Found(), 0.8, 3);
        ASSERT_TRUE(WaitUntil([this] { return ended(); }));
        ASSERT_EQ(failures_.size(), 1u);
        EXPECT_EQ(failures_.front(), "Input Calibration failed");
        EXPECT_NE(details_.front().find(row.detail), std::string::npos) << details_.front();
        EXPECT_FALSE(poll_->isPolling());
        EXPECT_FALSE(fs::exists(file("Loopback.txt")));
        // One failure only.
        WaitUntil([] { return false; }, 100);
        EXPECT_EQ(failures_.size(), 1u);
    }
    EXPECT_EQ(stored_, 0);
}

TEST_F(LoopbackStage, AnUnwritableLoopbackFileIsAFailure)
{
    script("g_ringtest.sh", kRingtestStandIn);
    // A folder in its place, not empty: it cannot be replaced.
    fs::create_directory(file("Loopback.txt"));
    // The component itself succeeds in this test. The failure comes afterwards, when the setting
    // is to be stored, and the folder's content must survive the attempt.
    Put(file("Loopback.txt") / "keep", "kept");
    poll_->startLoopback(Found(), 0.8, 3);
    ASSERT_TRUE(WaitUntil([this] { return ended(); }));
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_NE(details_.front().find("Loopback.txt"), std::string::npos) << details_.front();
    EXPECT_EQ(Slurp(file("Loopback.txt") / "keep"), "kept");
}

TEST_F(LoopbackStage, StopEndsTheComponentAndWhatItStartedWithoutASignal)
{
    // A launch script that ignores SIGTERM and runs its launcher as a child.
    script("g_ringtest.sh",
           "#!/bin/sh\n"
           "trap '' TERM\n"
           "echo $$ > ringtest.pid\n"
           "sleep 60 &\n"
           "echo $! > launcher.pid\n"
           "while :; do wait; done\n");
    poll_->startLoopback(Found(), 0.8, 3);
    // The launcher's ID is written last, so by the time its file exists the script's own ID has
    // been written too.
    ASSERT_TRUE(WaitUntil([this] { return fs::exists(file("launcher.pid")) && cycles_ >= 1; }));
    const pid_t script = PidIn(file("ringtest.pid"));
    const pid_t launcher = PidIn(file("launcher.pid"));
    // An ignored signal stays ignored in child processes, so the script and its sleep both outlast
    // a SIGTERM. Stopping therefore has to reach the child as well and use something stronger.
    poll_->stop();
    EXPECT_FALSE(poll_->isPolling());
    // Gone also accepts a process that has ended but is not yet reaped, since the launcher is not
    // the test's own child and another process has to collect it.
    EXPECT_TRUE(WaitUntil([&] { return Gone(script) && Gone(launcher); }, 5000));
    WaitUntil([] { return false; }, 100);
    // A stop is neither a success nor a failure, so no signal of either kind may follow it.
    EXPECT_FALSE(ended());
}

TEST(ComponentProcess, ArgumentsReachTheComponentAsTheyAreWithoutAShell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder = dir.path().toStdString();
    Put(folder / "zerowoof1", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > arguments.log\n");
    ASSERT_EQ(chmod((folder / "zerowoof1").c_str(), 0755), 0);

    KvtComponentProcess component;
    bool ended = false;
    QObject::connect(&component, &KvtComponentProcess::ended, [&] { ended = true; });
    // Each argument would change if a shell or a conversion came between: "1.50" could lose its
    // zero, "two words" could become two arguments, and the last two would create a file named
    // "injected".
    const QStringList arguments = {QStringLiteral("2"), QStringLiteral("1.50"), QStringLiteral("two words"),
                                   QStringLiteral("$(touch injected)"), QStringLiteral("; touch injected")};
    QString error;
    ASSERT_TRUE(component.start(dir.path() + QStringLiteral("/"), QStringLiteral("zerowoof1"), arguments, &error))
        << error.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return ended; }));
    EXPECT_TRUE(component.hasEnded());
    EXPECT_FALSE(component.isRunning());
    // One line for each argument received, so a split or joined argument shows up as a different
    // number of lines.
    EXPECT_EQ(Slurp(folder / "arguments.log"), "2\n1.50\ntwo words\n$(touch injected)\n; touch injected\n");
    EXPECT_FALSE(fs::exists(folder / "injected"));

    // Names that make no file name in the folder are refused before anything starts.
    for (const char* name : {"", ".", "..", "../zerowoof1", "sub/zerowoof1"}) {
        EXPECT_FALSE(component.start(dir.path() + QStringLiteral("/"), QString::fromLatin1(name), {}, &error)) << name;
        EXPECT_FALSE(error.isEmpty());
    }
    // The name is good here, so the refusal is due to the empty folder alone.
    EXPECT_FALSE(component.start(QString(), QStringLiteral("zerowoof1"), {}, &error));
}

} // namespace

int main(int argc, char** argv)
{
    // Made before any test runs, because the timers, the processes and WaitUntil all need an
    // application object for their events. That is why this program has its own main.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
