// Single-loudspeaker acoustic files ("eq1", "eq2", "eq3"): one edit record each.
#include "FilesFixture.h"
#include "TKVT.h"

#include <cmath>
#include <cstring>

namespace {

// Goes through the engine's entry point, which takes a writable char*, hence the copy. Type 1
// works on s_acu, 2 on acu and 3 on acu_3; the outcome shows in those records, the file or
// standard error.
void Rw(bool read, char type, const std::string& path)
{
    std::string p = path;
    KVT->RWSpeakerSetup(read, type, p.data());
}

} // namespace

// Writes the three edit records, checks chosen bytes at fixed offsets, then reads the files back.
// The byte checks catch a layout change that a round trip alone would miss, as reader and writer
// would shift together.
TEST_F(FilesTest, AcousticFilesRoundTrip)
{
    std::strcpy(acu.model, "8340");
    acu.sensitivity = -2.5f;
    acu.notch_freq[3] = 2500;
    acu.notch_q[3] = 4.0f;
    std::strcpy(acu_3.model, "8351");
    acu_3.extra_gain = 18;
    acu_3.axis = 3;
    s_acu.serial = 0x4321;
    std::strcpy(s_acu.name, "Sub L");
    s_acu.lfe_band = 120;
    s_acu.cancel_mode = true;
    s_acu.cancel_distance = 1.5f;

    Rw(false, 2, Path("a.eq2"));
    Rw(false, 3, Path("a.eq3"));
    Rw(false, 1, Path("a.eq1"));
    const std::vector<uint8_t> two = ReadBytes(Path("a.eq2"));
    const std::vector<uint8_t> three = ReadBytes(Path("a.eq3"));
    const std::vector<uint8_t> subw = ReadBytes(Path("a.eq1"));
    ASSERT_EQ(two.size(), 484u);
    ASSERT_EQ(three.size(), 484u);
    ASSERT_EQ(subw.size(), 540u);
    // Five bytes, so the NUL after the text is compared too.
    EXPECT_EQ(std::memcmp(&two[0], "8340", 5), 0);
    // Elements are 4 bytes wide from offset 188, so index 3 sits at 188 + 12 = 200.
    EXPECT_EQ(LoadLE32(&two[188 + 12]), 2500u); // notch_freq[3]
    EXPECT_EQ(three[284], 18); // extra_gain
    EXPECT_EQ(LoadLE32(&subw[0]), 0x4321u);
    EXPECT_EQ(LoadLE32(&subw[92]), 120u); // lfe_band
    EXPECT_EQ(subw[100], 1); // cancel_mode

    const acoustic savedAcu = acu, savedAcu3 = acu_3;
    const sub_acoustic savedSub = s_acu;
    // Cleared first, so that a read that did nothing would fail the comparisons below.
    acu = ClearedRecord<acoustic>();
    acu_3 = ClearedRecord<acoustic>();
    s_acu = ClearedRecord<sub_acoustic>();
    Rw(true, 2, Path("a.eq2"));
    Rw(true, 3, Path("a.eq3"));
    Rw(true, 1, Path("a.eq1"));
    EXPECT_EQ(std::memcmp(&acu, &savedAcu, sizeof acu), 0);
    EXPECT_EQ(std::memcmp(&acu_3, &savedAcu3, sizeof acu_3), 0);
    EXPECT_EQ(std::memcmp(&s_acu, &savedSub, sizeof s_acu), 0);
}

// acu holds known values, and each rejected read must leave it byte for byte the same. The good
// file near the end does change acu, so the comparisons with live come before it.
TEST_F(FilesTest, BadAcousticFilesLeaveTheEditRecordAlone)
{
    std::strcpy(acu.model, "live");
    acu.sensitivity = 1.0f;
    const acoustic live = acu;
    // Zero bytes are finite floats, so this base is acceptable and a case fails only for the one
    // defect put into it.
    std::vector<uint8_t> good(484, 0);
    std::memcpy(good.data(), "8340", 4);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        AcousticFileResult expected;
        const char* reason; // in the one line on standard error
    };
    std::vector<uint8_t> nan = good;
    PutFloat(nan, 40, std::nanf("")); // sensitivity
    std::vector<uint8_t> inf = good;
    // Index 7 of 4-byte floats from 252, so bytes 280 to 283, right before extra_gain at 284.
    PutFloat(inf, 252 + 28, INFINITY); // notch_q[7]
    const std::vector<Case> cases = {
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), AcousticFileResult::TooShort,
         "shorter than a record (484 bytes)"},
        {"empty", {}, AcousticFileResult::TooShort, "shorter than a record (484 bytes)"},
        {"not finite", nan, AcousticFileResult::NotFinite, "a value in it is not a finite number"},
        {"infinite", inf, AcousticFileResult::NotFinite, "a value in it is not a finite number"},
    };
    // Each file is read twice: directly for the result code, then through the entry point for its
    // message. Capturing starts between the two, so only the second call's output is compared.
    for (const Case& c : cases) {
        WriteBytes(Path("bad.eq2"), c.bytes);
        EXPECT_EQ(ReadAcousticFile(ACOUSTIC_TWO_WAY, Path("bad.eq2").c_str()), c.expected) << c.what;
        testing::internal::CaptureStderr();
        Rw(true, 2, Path("bad.eq2"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "KVT engine: the acoustic file \"" + Path("bad.eq2") + "\" cannot be read: " + c.reason + "\n")
            << c.what;
        EXPECT_EQ(std::memcmp(&acu, &live, sizeof acu), 0) << c.what;
    }
    EXPECT_EQ(ReadAcousticFile(ACOUSTIC_TWO_WAY, Path("missing.eq2").c_str()), AcousticFileResult::CannotOpen);
    EXPECT_EQ(ReadAcousticFile(ACOUSTIC_TWO_WAY, Root().c_str()), AcousticFileResult::NotAFile);
    // bad.eq2 still holds the infinite case here, so BadType shows that the type is judged before
    // the contents.
    EXPECT_EQ(ReadAcousticFile(7, Path("bad.eq2").c_str()), AcousticFileResult::BadType);
    EXPECT_EQ(WriteAcousticFile(0, Path("x.eq").c_str()), AcousticFileResult::BadType);
    EXPECT_EQ(std::memcmp(&acu, &live, sizeof acu), 0);

    // Every failure of the entry point is one line naming the file and the reason; a name that
    // holds a line break stays on that line.
    const struct {
        bool read;
        char type;
        std::string path;
        std::string line;
    } failures[] = {
        {true, 2, Path("missing.eq2"), "\"" + Path("missing.eq2") + "\" cannot be read: No such file or directory"},
        {true, 1, Root(), "\"" + Root() + "\" cannot be read: not a regular file"},
        {false, 3, Path("no-folder/x.eq3"),
         "\"" + Path("no-folder/x.eq3") + "\" cannot be written: No such file or directory"},
        {false, 7, Path("x.eq"), "\"" + Path("x.eq") + "\" cannot be written: no acoustic file type 7 (1, 2 or 3)"},
        {true, 2, Path("two\nlines.eq2"),
         "\"" + Path("two?lines.eq2") + "\" cannot be read: No such file or directory"},
    };
    for (const auto& f : failures) {
        testing::internal::CaptureStderr();
        Rw(f.read, f.type, f.path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "KVT engine: the acoustic file " + f.line + "\n");
    }
    testing::internal::CaptureStderr();
    Rw(false, 2, Path("fine.eq2"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // A longer file is read up to the record's size; unterminated texts get their NUL.
    std::vector<uint8_t> longer = good;
    // Fills the whole 20-byte field; the resize then puts 116 bytes of 0xEE after the record's
    // 484.
    std::memset(longer.data(), 'M', 20); // model without NUL
    longer.resize(600, 0xEE);
    WriteBytes(Path("long.eq2"), longer);
    EXPECT_EQ(ReadAcousticFile(ACOUSTIC_TWO_WAY, Path("long.eq2").c_str()), AcousticFileResult::Ok);
    // The 20th byte gives way to the NUL, leaving 19 letters.
    EXPECT_EQ(std::string(acu.model), std::string(19, 'M'));
    // Index 198 from offset 285 is byte 483, the record's last; 0 there shows the 0xEE tail stayed
    // out.
    EXPECT_EQ(acu.reserved_285[198], 0);

    // Without a usable system folder nothing is read or written.
    std::string none;
    KVT->SetSystemDir(none.data());
    // long.eq2 was read with Ok just above, so the refusal comes from the folder alone.
    EXPECT_EQ(ReadAcousticFile(ACOUSTIC_TWO_WAY, Path("long.eq2").c_str()), AcousticFileResult::NoSystemFolder);
    EXPECT_EQ(WriteAcousticFile(ACOUSTIC_TWO_WAY, Path("new.eq2").c_str()), AcousticFileResult::NoSystemFolder);
    EXPECT_FALSE(Exists(Path("new.eq2")));
}
