/*
 * Turns a typed password into the text kept in a password slot and checks typed passwords against
 * such slots. KvtHashPassword draws a random salt, derives 32 bytes with PBKDF2 over HMAC-SHA-256
 * and writes marker, iteration count, salt and hash as one text separated by '$'.
 * KvtPasswordMatches takes that text apart with ParseHashed, repeats the derivation with the
 * stored salt and count and compares the results. A slot without the marker is compared as plain
 * text. The hashing keeps its state in local objects, so calls share nothing.
 */
#include "PasswordCheck.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// ---- SHA-256 ---------------------------------------------------------------------------------

constexpr uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must lie between 1 and 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// A running SHA-256. Between calls used stays below 64, because Update compresses a block as soon
// as it is full. Copying the struct copies the whole progress, which HmacKey relies on. An object
// gives one digest: Final feeds the padding into the same state.
struct Sha256 {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint8_t block[64] = {};
    std::size_t used = 0;
    uint64_t total = 0;

    void Compress(const uint8_t* p)
    {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        // k is the eighth working variable here, not the constant table kK. The additions wrap
        // modulo 2^32, as the algorithm needs.
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = k + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kK[i] + w[i];
            const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            k = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += k;
    }

    // Accepts input in pieces of any size. With size 0 the loop never runs, so data is then not
    // read.
    void Update(const uint8_t* data, std::size_t size)
    {
        total += size;
        while (size > 0) {
            const std::size_t take = std::min<std::size_t>(64 - used, size);
            std::memcpy(block + used, data, take);
            used += take;
            data += take;
            size -= take;
            if (used == 64) {
                Compress(block);
                used = 0;
            }
        }
    }

    void Final(uint8_t out[32])
    {
        // Taken before the padding, since the Update calls below add to total as well.
        const uint64_t bits = total * 8;
        const uint8_t one = 0x80;
        Update(&one, 1);
        const uint8_t zero = 0;
        // Leaves exactly 8 bytes for the length. After a 3-byte message used is 4, so 52 zeros
        // follow. After a 60-byte message used is 61: three zeros complete that block, Update
        // compresses it and sets used to 0, and 56 more zeros fill the next one.
        while (used != 56)
            Update(&zero, 1);
        uint8_t len[8];
        for (int i = 0; i < 8; ++i)
            len[i] = uint8_t(bits >> (56 - 8 * i));
        Update(len, 8);
        for (int i = 0; i < 8; ++i) {
            out[4 * i] = uint8_t(h[i] >> 24);
            out[4 * i + 1] = uint8_t(h[i] >> 16);
            out[4 * i + 2] = uint8_t(h[i] >> 8);
            out[4 * i + 3] = uint8_t(h[i]);
        }
    }
};

// HMAC-SHA-256 with the key's inner and outer states prepared once.
struct HmacKey {
    // Each has taken in exactly one 64-byte block. Mac works on copies, so one key serves many
    // messages and the two pad blocks are not compressed again for each.
    Sha256 inner, outer;
    HmacKey(const uint8_t* key, std::size_t size)
    {
        // A key over 64 bytes is replaced by its 32-byte digest; a shorter one is copied. Either
        // way the rest of k stays zero.
        uint8_t k[64] = {};
        if (size > 64)
            KvtSha256(key, size, k);
        else if (size > 0)
            std::memcpy(k, key, size);
        uint8_t ipad[64], opad[64];
        for (int i = 0; i < 64; ++i) {
            ipad[i] = k[i] ^ 0x36;
            opad[i] = k[i] ^ 0x5c;
        }
        inner.Update(ipad, 64);
        outer.Update(opad, 64);
    }
    // out may be the same buffer as data: the input is fully consumed before out is written. The
    // iteration loop in KvtPbkdf2HmacSha256 depends on this.
    void Mac(const uint8_t* data, std::size_t size, uint8_t out[32]) const
    {
        Sha256 i = inner;
        i.Update(data, size);
        uint8_t d[32];
        i.Final(d);
        Sha256 o = outer;
        o.Update(d, 32);
        o.Final(out);
    }
};

// ---- Text form -------------------------------------------------------------------------------

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789./";

// Writes no padding characters: a last group of one byte gives two characters and one of two bytes
// gives three. A 16-byte salt becomes 22 characters and a 32-byte hash 43.
std::string Encode64(const uint8_t* p, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; i += 3) {
        const uint32_t v =
            uint32_t(p[i]) << 16 | (i + 1 < n ? uint32_t(p[i + 1]) << 8 : 0) | (i + 2 < n ? p[i + 2] : 0);
        s += kAlphabet[(v >> 18) & 63];
        s += kAlphabet[(v >> 12) & 63];
        if (i + 1 < n)
            s += kAlphabet[(v >> 6) & 63];
        if (i + 2 < n)
            s += kAlphabet[v & 63];
    }
    return s;
}

bool Decode64(const std::string& s, std::string& out)
{
    out.clear();
    uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        const char* at = std::strchr(kAlphabet, c);
        // strchr also finds the terminating zero of kAlphabet, so a zero character has to be
        // refused separately.
        if (c == 0 || !at)
            return false;
        // Old bits drop off the top of acc harmlessly, as fewer than 8 bits are still waiting when
        // a character is added.
        acc = (acc << 6) | uint32_t(at - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    return bits < 6; // a single leftover character is no valid encoding
}

// iterations is set only on success, but salt and hash may already be changed when this returns
// false.
bool ParseHashed(const char* slot, uint32_t& iterations, std::string& salt, std::string& hash)
{
    std::string text(slot, strnlen(slot, PASSWORD_SLOT_SIZE - 1));
    const std::size_t m = std::strlen(PASSWORD_HASH_MARKER);
    if (text.compare(0, m, PASSWORD_HASH_MARKER) != 0)
        return false;
    const std::size_t d1 = text.find('$', m);
    // One to eight digits are allowed, so the sum below cannot overflow before its range is
    // checked.
    if (d1 == std::string::npos || d1 == m || d1 - m > 8)
        return false;
    uint64_t it = 0;
    for (std::size_t i = m; i < d1; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        it = it * 10 + uint64_t(text[i] - '0');
    }
    if (it == 0 || it > 10000000)
        return false;
    const std::size_t d2 = text.find('$', d1 + 1);
    if (d2 == std::string::npos)
        return false;
    if (!Decode64(text.substr(d1 + 1, d2 - d1 - 1), salt) || salt.empty())
        return false;
    // The caller indexes hash from 0 to 31, so any other length must fail here. A further '$' also
    // fails, as it is not in kAlphabet.
    if (!Decode64(text.substr(d2 + 1), hash) || hash.size() != 32)
        return false;
    iterations = uint32_t(it);
    return true;
}

bool FillRandom(uint8_t* p, std::size_t n)
{
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // carries on from got.
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = getrandom(p + got, n - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += std::size_t(r);
    }
    return true;
}

} // namespace

void KvtSha256(const uint8_t* data, std::size_t size, uint8_t out[32])
{
    Sha256 s;
    s.Update(data, size);
    s.Final(out);
}

void KvtPbkdf2HmacSha256(const uint8_t* password, std::size_t password_size, const uint8_t* salt, std::size_t salt_size,
                         uint32_t iterations, uint8_t* out, std::size_t out_size)
{
    const HmacKey key(password, password_size);
    std::string first(reinterpret_cast<const char*>(salt), salt_size);
    first.append(4, '\0');
    // Each round yields up to 32 bytes from the salt followed by the block number, which starts at
    // 1 with its high byte first. For 40 bytes, block 1 gives 32 and block 2 the remaining 8.
    for (uint32_t block = 1; out_size > 0; ++block) {
        first[salt_size] = char(block >> 24);
        first[salt_size + 1] = char(block >> 16);
        first[salt_size + 2] = char(block >> 8);
        first[salt_size + 3] = char(block);
        uint8_t u[32], t[32];
        key.Mac(reinterpret_cast<const uint8_t*>(first.data()), first.size(), u);
        std::memcpy(t, u, 32);
        // The first Mac above counts as iteration one, so iterations = 1 skips this loop.
        for (uint32_t i = 1; i < iterations; ++i) {
            key.Mac(u, 32, u);
            for (int j = 0; j < 32; ++j)
                t[j] ^= u[j];
        }
        const std::size_t take = std::min<std::size_t>(32, out_size);
        std::memcpy(out, t, take);
        out += take;
        out_size -= take;
    }
}

bool KvtIsHashedPassword(const char* slot)
{
    return slot && std::strncmp(slot, PASSWORD_HASH_MARKER, std::strlen(PASSWORD_HASH_MARKER)) == 0;
}

// slot must have room for PASSWORD_SLOT_SIZE bytes. It is written only after every check has
// passed, so a failed call leaves the old content in place.
bool KvtHashPassword(const char* typed, char* slot, uint32_t iterations)
{
    if (!typed || !slot || iterations == 0)
        return false;
    uint8_t salt[16];
    if (!FillRandom(salt, sizeof salt))
        return false;
    uint8_t dk[32];
    KvtPbkdf2HmacSha256(reinterpret_cast<const uint8_t*>(typed), std::strlen(typed), salt, sizeof salt, iterations, dk,
                        sizeof dk);
    char count[16];
    std::snprintf(count, sizeof count, "%u", unsigned(iterations));
    const std::string text =
        std::string(PASSWORD_HASH_MARKER) + count + "$" + Encode64(salt, sizeof salt) + "$" + Encode64(dk, sizeof dk);
    if (text.size() >= PASSWORD_SLOT_SIZE)
        return false;
    // Clearing first removes the previous content and supplies the terminating zero, which the
    // size check above has left room for.
    std::memset(slot, 0, PASSWORD_SLOT_SIZE);
    std::memcpy(slot, text.data(), text.size());
    return true;
}

bool KvtPasswordMatches(const char* slot, const char* typed)
{
    if (!slot || !typed)
        return false;
    // The marker alone decides the form: a marked slot that does not parse is refused and never
    // compared as plain text.
    if (KvtIsHashedPassword(slot)) {
        uint32_t iterations = 0;
        std::string salt, hash;
        if (!ParseHashed(slot, iterations, salt, hash))
            return false;
        uint8_t dk[32];
        KvtPbkdf2HmacSha256(reinterpret_cast<const uint8_t*>(typed), std::strlen(typed),
                            reinterpret_cast<const uint8_t*>(salt.data()), salt.size(), iterations, dk, sizeof dk);
        uint8_t diff = 0;
        for (int i = 0; i < 32; ++i)
            diff |= uint8_t(dk[i] ^ uint8_t(hash[std::size_t(i)]));
        return diff == 0;
    }
    // The older plain form: the slot's text up to its NUL (its last byte taken as NUL), compared
    // over the whole slot without stopping at the first difference.
    char stored[PASSWORD_SLOT_SIZE];
    std::memcpy(stored, slot, PASSWORD_SLOT_SIZE);
    stored[PASSWORD_SLOT_SIZE - 1] = 0;
    const std::size_t typedLen = strnlen(typed, PASSWORD_SLOT_SIZE);
    // Typed text that fills the slot size without a zero is longer than any stored text, and the
    // loop cannot see its end, so it counts as different from the start.
    unsigned diff = typedLen >= PASSWORD_SLOT_SIZE ? 1u : 0u;
    bool storedEnded = false;
    for (std::size_t i = 0; i < PASSWORD_SLOT_SIZE; ++i) {
        // Bytes after the stored zero count as zero, so leftovers there do not matter: a slot
        // holding 'a', 'b', 0, 'x' matches "ab".
        const uint8_t a = storedEnded ? 0 : uint8_t(stored[i]);
        storedEnded = storedEnded || a == 0;
        const uint8_t b = i < typedLen ? uint8_t(typed[i]) : 0;
        diff |= unsigned(a ^ b);
    }
    return diff == 0;
}
