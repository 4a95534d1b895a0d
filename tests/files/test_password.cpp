// The setup password: hashed form, the older plain form, the one check, and the entry points.
#include "FilesFixture.h"
#include "PasswordCheck.h"
#include "TKVT.h"

#include <cstring>
#include <string>

namespace {

std::string Hex(const uint8_t* p, std::size_t n)
{
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

std::string Pbkdf2(const std::string& pw, const std::string& salt, uint32_t c, std::size_t n)
{
    std::vector<uint8_t> out(n);
    KvtPbkdf2HmacSha256(reinterpret_cast<const uint8_t*>(pw.data()), pw.size(),
                        reinterpret_cast<const uint8_t*>(salt.data()), salt.size(), c, out.data(), n);
    return Hex(out.data(), n);
}

} // namespace

TEST(PasswordHash, PublishedTestVectors)
{
    uint8_t d[32];
    KvtSha256(reinterpret_cast<const uint8_t*>("abc"), 3, d);
    EXPECT_EQ(Hex(d, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    KvtSha256(nullptr, 0, d);
    EXPECT_EQ(Hex(d, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    KvtSha256(reinterpret_cast<const uint8_t*>(two.data()), two.size(), d);
    EXPECT_EQ(Hex(d, 32), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // PBKDF2-HMAC-SHA-256: the published vectors for "passwd"/"salt" (1 round) and "Password"/"NaCl" (80000 rounds).
    EXPECT_EQ(Pbkdf2("passwd", "salt", 1, 64),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(Pbkdf2("Password", "NaCl", 80000, 64),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

TEST(PasswordHash, HashedSlots)
{
    char slot[256];
    std::memset(slot, 'z', sizeof slot);
    ASSERT_TRUE(KvtHashPassword("Mix Room 1", slot, 1000));
    EXPECT_TRUE(KvtIsHashedPassword(slot));
    EXPECT_EQ(std::strncmp(slot, "$pbkdf2-sha256$1000$", 20), 0);
    const std::size_t len = std::strlen(slot);
    EXPECT_LT(len, 256u);
    for (std::size_t i = len; i < 256; ++i)
        EXPECT_EQ(slot[i], 0) << i; // the whole slot was cleared first
    EXPECT_EQ(std::string(slot).find("Mix Room"), std::string::npos);
    EXPECT_TRUE(KvtPasswordMatches(slot, "Mix Room 1"));
    EXPECT_FALSE(KvtPasswordMatches(slot, "Mix Room 2"));
    EXPECT_FALSE(KvtPasswordMatches(slot, ""));
    // The typed text equal to the slot's own text does not match: a hashed slot is never plain.
    EXPECT_FALSE(KvtPasswordMatches(slot, slot));

    // Two hashes of one password differ (random salt) and both match.
    char other[256];
    ASSERT_TRUE(KvtHashPassword("Mix Room 1", other, 1000));
    EXPECT_NE(std::string(slot), std::string(other));
    EXPECT_TRUE(KvtPasswordMatches(other, "Mix Room 1"));

    // Malformed hashed slots match nothing, not even their own text.
    for (const char* bad : {"$pbkdf2-sha256$", "$pbkdf2-sha256$0$AAAA$AAAA", "$pbkdf2-sha256$abc$AAAA$AAAA",
                            "$pbkdf2-sha256$10$!!$AAAA", "$pbkdf2-sha256$10$AAAA$AAAA"}) {
        char s[256] = {};
        std::strcpy(s, bad);
        EXPECT_FALSE(KvtPasswordMatches(s, bad)) << bad;
        EXPECT_FALSE(KvtPasswordMatches(s, "")) << bad;
    }
}

TEST(PasswordHash, OlderPlainSlots)
{
    char slot[256];
    std::memset(slot, 0x5A, sizeof slot); // bytes after the NUL are whatever the writer left
    std::strcpy(slot, "studio");
    EXPECT_TRUE(KvtPasswordMatches(slot, "studio"));
    EXPECT_FALSE(KvtPasswordMatches(slot, "studi"));
    EXPECT_FALSE(KvtPasswordMatches(slot, "studio1"));
    EXPECT_FALSE(KvtPasswordMatches(slot, "Studio"));
    // No NUL in the slot: its last byte counts as one.
    std::memset(slot, 'a', sizeof slot);
    EXPECT_TRUE(KvtPasswordMatches(slot, std::string(255, 'a').c_str()));
    EXPECT_FALSE(KvtPasswordMatches(slot, std::string(256, 'a').c_str()));
    // An empty slot matches only the empty text.
    std::memset(slot, 0, sizeof slot);
    EXPECT_TRUE(KvtPasswordMatches(slot, ""));
    EXPECT_FALSE(KvtPasswordMatches(slot, "x"));
    EXPECT_FALSE(KvtPasswordMatches(nullptr, "x"));
    EXPECT_FALSE(KvtPasswordMatches(slot, nullptr));
}

TEST_F(FilesTest, PasswordEntryPoints)
{
    EXPECT_FALSE(KVT->PasswordSet());
    std::memset(volume.password, 'q', sizeof volume.password);
    std::string pw = "Control Room";
    KVT->SetPassWord(pw.data());
    EXPECT_TRUE(KVT->PasswordSet());
    EXPECT_TRUE(KvtIsHashedPassword(volume.password));
    const std::size_t len = std::strlen(volume.password);
    for (std::size_t i = len; i < sizeof volume.password; ++i)
        EXPECT_EQ(volume.password[i], 0);
    std::string wrong = "control room";
    EXPECT_TRUE(KVT->CheckPassWord(pw.data()));
    EXPECT_FALSE(KVT->CheckPassWord(wrong.data()));

    // Saved with the setup: another setup file's slot as CheckPassWord2 gives it.
    std::string user = Path("locked.kvt");
    KVT->SetFileOpen(user.data(), user.data());
    char a[256], b[256];
    ASSERT_TRUE(KVT->NewSetupSave(a, b));
    ASSERT_TRUE(KvtSafePutFileInPlace(b, user));
    char slot[256];
    std::memset(slot, 1, sizeof slot);
    EXPECT_TRUE(KVT->CheckPassWord2(slot, user.data()));
    EXPECT_EQ(std::memcmp(slot, volume.password, 256), 0);
    EXPECT_TRUE(KvtPasswordMatches(slot, pw.c_str()));

    KVT->ClearPassWord();
    EXPECT_FALSE(KVT->PasswordSet());
    for (char c : volume.password)
        EXPECT_EQ(c, 0);
    // Only the system record counts: damaged records after it still leave the password readable.
    std::vector<uint8_t> damaged = ReadBytes(user);
    damaged.resize(5000);
    WriteBytes(user, damaged);
    std::memset(slot, 1, sizeof slot);
    EXPECT_TRUE(KVT->CheckPassWord2(slot, user.data()));
    EXPECT_TRUE(KvtPasswordMatches(slot, pw.c_str()));
    damaged[0] = 'X';
    WriteBytes(user, damaged);
    EXPECT_FALSE(KVT->CheckPassWord2(slot, user.data()));
    EXPECT_EQ(LastSetupFileResult(), SetupFileResult::WrongMarker);

    std::string missing = Path("missing.kvt");
    std::memset(slot, 1, sizeof slot);
    EXPECT_FALSE(KVT->CheckPassWord2(slot, missing.data()));
    for (char c : slot)
        EXPECT_EQ(c, 0);
    EXPECT_FALSE(KVT->CheckPassWord2(slot, nullptr));
}
