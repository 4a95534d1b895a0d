// The recorder without a sound card: ALSA's configuration is replaced by one whose default
// capture device is the `file` plug-in over the `null` device, reading a prepared raw recording
// (`infile`). What the recorder saves is compared with the prepared frames and with the WAV
// layout's table.
#include "CQuRecorder.h"
#include "CaptureConversion.h"
#include "PrivateTempFile.h"
#include "RecorderStatus.h"
#include "SoundInputs.h"
#include "WaveAnalysis.h"
#include "WaveFixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace wavetest;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // The name pointer is kept, not copied, so it must outlive the object; the tests pass string
    // literals.
    ScopedEnv(const char* name, const std::string& value)
        : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // Copied now, because the setenv below may invalidate the pointer that getenv returned.
        if (had_)
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // A variable that was unset is removed again instead of being left empty, which other code
        // could tell apart.
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// The prepared recording: distinct, changing values on both channels.
std::vector<int16_t> PreparedFrames(std::size_t frames)
{
    std::vector<int16_t> lr(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // Left steps by 7919 modulo 60000 and is shifted into -30000..29999, which fits 16 bits:
        // frame 0 gives -30000, frame 1 gives -22081, frame 8 gives 63352 % 60000 - 30000 =
        // -26648. A shifted or repeated frame therefore shows in a comparison.
        lr[2 * i] = static_cast<int16_t>(static_cast<int>((i * 7919) % 60000) - 30000);
        lr[2 * i + 1] = static_cast<int16_t>(std::lround(20000.0 * std::sin(static_cast<double>(i) * 0.01)));
    }
    return lr;
}

// Gives each test its own runtime folder and, through UseFileDevice or WriteConfig, its own ALSA
// configuration. A test that records must choose the configuration before the recorder opens a
// device; prepared_ then holds what the recording should contain.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime_ = tmp_ / "run";
        // The owner-only mode matters: WithoutAPrivateFolderNothingIsRecorded opens it to 0777 and
        // then expects the folder to be refused.
        ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
        runtimeEnv_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", runtime_);
    }

    // Writes the raw recording and an ALSA configuration whose default capture device reads it.
    void UseFileDevice(std::size_t frames, const std::string& configName = "asoundrc")
    {
        prepared_ = PreparedFrames(frames);
        const std::string raw = tmp_ / (configName + ".raw");
        std::vector<unsigned char> bytes(prepared_.size() * 2);
        // Raw interleaved 16-bit little-endian samples with no header; frame n starts at byte 4 *
        // n.
        for (std::size_t i = 0; i < prepared_.size(); ++i)
            Put16(bytes, 2 * i, static_cast<uint16_t>(prepared_[i]));
        WriteBytes(raw, bytes);
        WriteConfig(configName,
                    "pcm.null { type null }\n"
                    "pcm.!default {\n"
                    "  type file\n"
                    "  slave.pcm null\n"
                    "  file \"/dev/null\"\n"
                    "  infile \"" +
                        raw +
                        "\"\n"
                        "  format \"raw\"\n"
                        "}\n");
    }
    void WriteConfig(const std::string& name, const std::string& text)
    {
        const std::string path = tmp_ / name;
        // The unnamed stream is closed at the end of the statement, so the text is in the file
        // before ALSA is pointed at it.
        std::ofstream(path) << text;
        // The old object must go first. Assigning directly would build the new one and then
        // destroy the old one, whose destructor would put the earlier ALSA_CONFIG_PATH back over
        // the new path.
        alsaEnv_.reset();
        alsaEnv_ = std::make_unique<ScopedEnv>("ALSA_CONFIG_PATH", path);
    }

    static bool WaitDone(CQuRecorder& recorder, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!recorder.isRecordingDone()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    std::size_t TemporaryFiles() const
    {
        // The folder need not exist yet, for example before the first recording; that counts as
        // zero, since directory_iterator would throw on it.
        const std::string folder = runtime_ + "/kvt";
        if (!fs::exists(folder))
            return 0;
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    // Declared first and so destroyed last: both variables are restored before the folder they
    // point into is removed.
    TempFolder tmp_;
    std::string runtime_;
    std::unique_ptr<ScopedEnv> runtimeEnv_;
    std::unique_ptr<ScopedEnv> alsaEnv_;
    std::vector<int16_t> prepared_;
};

// A record length and the frames it must give at 48000 Hz, for example 1.2 s * 48000 = 57600.
struct LengthCase {
    float seconds;
    std::size_t frames;
};

class RecordLengthTest : public RecorderTest, public ::testing::WithParamInterface<LengthCase> { };

TEST_P(RecordLengthTest, RecordsExactlyTheLengthsFramesIntoTheLayout)
{
    const LengthCase c = GetParam();
    UseFileDevice(c.frames + 5000); // more than the recording takes
    CQuRecorder recorder;
    ASSERT_EQ(recorder.recordWaveForInterval(c.seconds, false), 0);
    // Preparing already creates the temporary file, but the recorder must not count as done before
    // it has been started.
    EXPECT_FALSE(recorder.isRecordingDone());
    EXPECT_EQ(TemporaryFiles(), 1u);
    ASSERT_EQ(recorder.startRecordUnit(), 0);
    ASSERT_TRUE(WaitDone(recorder));
    EXPECT_EQ(recorder.getTheDeviceStatus(), 0);
    EXPECT_EQ(recorder.overrunCount(), 0u);

    const std::string saved = tmp_ / "saved.wav";
    ASSERT_EQ(recorder.saveFileToPath(saved), 0);
    const std::vector<unsigned char> file = ReadBytes(saved);
    ASSERT_EQ(file.size(), 44 + 4 * c.frames);
    const std::vector<unsigned char> header = LayoutHeader(48000, static_cast<uint32_t>(4 * c.frames));
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin())) << "the 44-byte header";
    const std::vector<int16_t> samples = SamplesOf(file);
    ASSERT_EQ(samples.size(), 2 * c.frames);
    // prepared_ is 5000 frames longer, so just its beginning is compared; the recording must start
    // at its first frame.
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), prepared_.begin())) << "the frames as prepared";

    EXPECT_EQ(TemporaryFiles(), 0u) << "the temporary recording is deleted once saved";
    // The successful save used up the temporary file, so a second save has no source and must not
    // create a file.
    EXPECT_EQ(recorder.saveFileToPath(tmp_ / "again.wav"), kRecorderNoTemporaryFile);
    EXPECT_FALSE(fs::exists(tmp_ / "again.wav"));
}

INSTANTIATE_TEST_SUITE_P(Lengths, RecordLengthTest,
                         ::testing::Values(LengthCase{1.2f, 57600}, LengthCase{2.0f, 96000}, LengthCase{4.0f, 192000}));

TEST_F(RecorderTest, TheSavedRecordingIsReadByTheAnalysis)
{
    UseFileDevice(60000);
    CQuRecorder recorder;
    ASSERT_EQ(recorder.recordWaveForInterval(1.2f, false), 0);
    ASSERT_EQ(recorder.startRecordUnit(), 0);
    ASSERT_TRUE(WaitDone(recorder));
    const std::string saved = tmp_ / "b_noise.wav";
    ASSERT_EQ(recorder.saveFileToPath(saved), 0);
    SyncPuls sync;
    SetSyncPulsLimits(sync, 0.7, 0.9, 1.0f);
    float rms = 0.0f;
    float peak = 0.0f;
    EXPECT_EQ(MeasureWaveLevel(sync, saved.c_str(), 0, rms, peak), kWaveLevelMeasured);
    EXPECT_EQ(sync.waveHeader.sampleRate, 48000u);
    EXPECT_EQ(sync.waveHeader.dataSize, 57600u * 4);
}

TEST_F(RecorderTest, SavingReplacesTheDestinationWithoutFollowingALinkThere)
{
    UseFileDevice(60000);
    const std::string victim = tmp_ / "victim.txt";
    std::ofstream(victim) << "keep me";
    const std::string saved = tmp_ / "sync.wav";
    // The destination is a link to the victim: writing through it would change the text, while
    // replacing the name leaves the victim alone.
    ASSERT_EQ(symlink(victim.c_str(), saved.c_str()), 0);
    CQuRecorder recorder;
    ASSERT_EQ(recorder.recordWaveForInterval(1.2f, false), 0);
    ASSERT_EQ(recorder.startRecordUnit(), 0);
    ASSERT_TRUE(WaitDone(recorder));
    ASSERT_EQ(recorder.saveFileToPath(saved), 0);
    struct stat st { };
    // lstat looks at the name itself; stat would follow a remaining link and report the regular
    // victim file.
    ASSERT_EQ(lstat(saved.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadText(victim), "keep me");
    EXPECT_EQ(ReadBytes(saved).size(), 44u + 57600u * 4);
}

TEST_F(RecorderTest, AFailedSaveKeepsTheRecordingForAnotherTry)
{
    UseFileDevice(60000);
    CQuRecorder recorder;
    ASSERT_EQ(recorder.recordWaveForInterval(1.2f, false), 0);
    ASSERT_EQ(recorder.startRecordUnit(), 0);
    ASSERT_TRUE(WaitDone(recorder));
    // The folder does not exist, so the save fails with a negative code, and the temporary file
    // has to survive for the save below.
    EXPECT_LT(recorder.saveFileToPath(tmp_ / "no/such/folder/x.wav"), 0);
    EXPECT_EQ(TemporaryFiles(), 1u);
    EXPECT_EQ(recorder.saveFileToPath(tmp_ / "x.wav"), 0);
    EXPECT_EQ(ReadBytes(tmp_ / "x.wav").size(), 44u + 57600u * 4);
}

TEST_F(RecorderTest, NothingToSaveWithoutARecording)
{
    CQuRecorder recorder;
    EXPECT_EQ(recorder.saveFileToPath(tmp_ / "none.wav"), kRecorderNoTemporaryFile);
    EXPECT_FALSE(fs::exists(tmp_ / "none.wav"));
    EXPECT_TRUE(recorder.isRecordingDone());
    EXPECT_EQ(recorder.getMicrophoneVolume(), -1.0f);
}

TEST_F(RecorderTest, AbortDeletesTheRecording)
{
    // 4 s take 192000 frames, so the input lasts beyond the recording and cannot be what ends it.
    UseFileDevice(200000);
    CQuRecorder recorder;
    ASSERT_EQ(recorder.recordWaveForInterval(4.0f, false), 0);
    ASSERT_EQ(recorder.startRecordUnit(), 0);
    recorder.abortRecording();
    EXPECT_TRUE(recorder.isRecordingDone());
    EXPECT_EQ(TemporaryFiles(), 0u);
    EXPECT_EQ(recorder.saveFileToPath(tmp_ / "aborted.wav"), kRecorderNoTemporaryFile);
    ASSERT_TRUE(WaitDone(recorder));
    EXPECT_EQ(recorder.abortRecording(), recorder.getTheDeviceStatus()) << "a second stop changes nothing";
}

TEST_F(RecorderTest, EachRecordingHasItsOwnPrivateTemporaryFile)
{
    UseFileDevice(60000);
    // Both recorders are live at once, so their files need different names in the one shared
    // folder.
    CQuRecorder first;
    CQuRecorder second;
    ASSERT_EQ(first.recordWaveForInterval(1.2f, false), 0);
    ASSERT_EQ(second.recordWaveForInterval(1.2f, false), 0);
    EXPECT_EQ(TemporaryFiles(), 2u);
    for (const auto& entry : fs::directory_iterator(runtime_ + "/kvt")) {
        struct stat st { };
        ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    struct stat folder { };
    ASSERT_EQ(lstat((runtime_ + "/kvt").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // A new recording replaces the recorder and its temporary file.
    ASSERT_EQ(first.recordWaveForInterval(1.2f, false), 0);
    EXPECT_EQ(TemporaryFiles(), 2u);
}

TEST_F(RecorderTest, WithoutAPrivateFolderNothingIsRecorded)
{
    // No usable runtime folder, and a link planted where the fallback folder would be.
    UseFileDevice(60000);
    ASSERT_EQ(chmod(runtime_.c_str(), 0777), 0);
    const std::string tmpBase = tmp_ / "tmp";
    fs::create_directories(tmpBase);
    ScopedEnv tmpdir("TMPDIR", tmpBase);
    // The fallback folder's name carries the effective user id, so the link has to be built with
    // the same id to stand in its way.
    const std::string planted = tmpBase + "/kvt-" + std::to_string(geteuid());
    ASSERT_EQ(symlink((tmp_ / "elsewhere").c_str(), planted.c_str()), 0);
    EXPECT_EQ(PrivateTemporaryFolder(), "");
    CQuRecorder recorder;
    EXPECT_EQ(recorder.recordWaveForInterval(1.2f, false), kRecorderNoTemporaryFolder);
    // The link's target would appear if the folder were made through the link.
    EXPECT_FALSE(fs::exists(tmp_ / "elsewhere"));

    // Without the link the fallback folder is made for this user alone.
    ASSERT_EQ(unlink(planted.c_str()), 0);
    EXPECT_EQ(PrivateTemporaryFolder(), planted);
    struct stat st { };
    ASSERT_EQ(lstat(planted.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RecorderTest, TheInterfaceCardIsRequiredWhenAskedFor)
{
    UseFileDevice(60000);
    CQuRecorder recorder;
    // UseFileDevice offers a default input, but that does not count as the interface's card, so
    // asking for the card fails both at opening and at recording.
    EXPECT_EQ(recorder.openDevice(true), kRecorderNoInterfaceCard);
    EXPECT_EQ(recorder.recordWaveForInterval(1.2f, true), kRecorderNoInterfaceCard);
    // The default input is used when the interface's card is not asked for.
    EXPECT_EQ(recorder.openDevice(false), 0);
    std::string name;
    EXPECT_EQ(recorder.getSelectedDeviceName(&name), 0);
    EXPECT_EQ(name, "default");
}

TEST_F(RecorderTest, AFailedStartStillEndsAfterTheRecordLength)
{
    WriteConfig("broken", "pcm.null { type null }\n"); // no default device at all
    CQuRecorder recorder;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(recorder.recordWaveForInterval(0.3f, false), 0);
    // Starting after the failed preparation fails too, yet WaitDone must still succeed, so that a
    // caller polling for the end is not left waiting.
    EXPECT_NE(recorder.startRecordUnit(), 0);
    ASSERT_TRUE(WaitDone(recorder, std::chrono::seconds(10)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
    EXPECT_NE(recorder.getTheDeviceStatus(), 0);
    EXPECT_EQ(recorder.saveFileToPath(tmp_ / "nothing.wav"), kRecorderNoTemporaryFile);
}

TEST_F(RecorderTest, RecordLengthsMustBeUsable)
{
    UseFileDevice(1000);
    CQuRecorder recorder;
    // Zero, negative, NaN, infinite and huge lengths are refused without leaving a temporary file;
    // 1e6 s would need 4.8e10 frames, past 32 bits.
    for (float seconds : {0.0f, -1.0f, NAN, INFINITY, 1e6f}) {
        EXPECT_EQ(recorder.recordWaveForInterval(seconds, false), kRecorderBadLength) << seconds;
    }
    EXPECT_EQ(TemporaryFiles(), 0u);
}

// ---------------------------------------------------------------- pieces without a device

TEST(CaptureConversion, MakesTwoChannelsOfEveryDeviceLayout)
{
    const int16_t mono[] = {100, -200, 32767};
    int16_t out[6] = {};
    ConvertCaptureToStereo16(mono, CaptureSampleFormat::S16, 1, 3, out);
    EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{100, 100, -200, -200, 32767, 32767}));

    // Of four channels the first two are kept, and of each 32-bit sample the upper half:
    // 0x12340000 gives 0x1234 and -65536 gives -1, while 7, 8, 9 and 10 are dropped.
    const int32_t four[] = {0x12340000, 0x00010000, 7, 8, -65536, 0x7fffffff, 9, 10};
    ConvertCaptureToStereo16(four, CaptureSampleFormat::S32, 4, 2, out);
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{0x1234, 1, -1, 32767}));

    // Floats are scaled by 32768 and held in range: 0.5 gives 16384, 1.5 is clamped to 32767, and
    // the tiny negative value becomes 0.
    const float floats[] = {0.5f, -1.0f, 1.5f, -0.0000001f};
    ConvertCaptureToStereo16(floats, CaptureSampleFormat::Float, 2, 2, out);
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{16384, -32768, 32767, 0}));
}

struct CardCase {
    const char* name;
    const char* maker;
    bool matches;
};

class InterfaceCardTest : public ::testing::TestWithParam<CardCase> { };

TEST_P(InterfaceCardTest, MatchesByNameAndMaker)
{
    // Both strings must fit: the second case shows that a trailing space in the name is accepted,
    // the third that a shorter name is not, the fourth that another maker is not.
    EXPECT_EQ(IsInterfaceSoundCard(GetParam().name, GetParam().maker), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, InterfaceCardTest,
    ::testing::Values(CardCase{"USB Audio CODEC",
                               "Burr-Brown from TI USB Audio CODEC at usb-0000:00:14.0-2, full speed", true},
                      CardCase{"USB Audio CODEC ", "Burr-Brown from TI", true},
                      CardCase{"USB Audio", "Burr-Brown from TI USB Audio CODEC", false},
                      CardCase{"USB Audio CODEC", "Texas Instruments USB Audio CODEC", false},
                      CardCase{"HDA Intel PCH", "HDA Intel PCH at 0xf7f10000 irq 32", false}));

TEST(SoundInputs, TheDefaultInputComesFirstAndIsNeverTakenForTheCard)
{
    const std::vector<SoundInput> inputs = ListSoundInputs();
    ASSERT_FALSE(inputs.empty());
    EXPECT_EQ(inputs.front().pcmName, "default");
    std::vector<SoundInput> list = inputs;
    SoundInput fake;
    fake.pcmName = "default";
    fake.name = "USB Audio CODEC";
    fake.maker = "Burr-Brown from TI";
    list.insert(list.begin(), fake); // card -1: not a card of its own
    SoundInput card = fake;
    card.pcmName = "plughw:CARD=CODEC,DEV=0";
    card.card = 3;
    card.device = 0;
    // The name and the maker match here, so what rules the entry out is that it is the default
    // input with no card number of its own.
    EXPECT_EQ(FindInterfaceSoundInput(list), nullptr);
    list.push_back(card);
    ASSERT_NE(FindInterfaceSoundInput(list), nullptr);
    // The card stands last, after the lookalike, so the search has to pass over the first match by
    // name.
    EXPECT_EQ(FindInterfaceSoundInput(list)->pcmName, "plughw:CARD=CODEC,DEV=0");
}

} // namespace
