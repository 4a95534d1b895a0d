// The setup password: its stored form and the one check every caller uses.
//
// A password is kept in the system record's 256-byte slot as a salted one-way hash in text form:
//   $pbkdf2-sha256$<iterations>$<salt>$<hash>
// (PBKDF2 with HMAC-SHA-256, a 16-byte random salt and a 32-byte result, both in unpadded base64
// with '.' for '+'). A slot that does not begin with the marker is the older plain form: the
// password itself as a NUL-terminated text.
//
// Self-contained (standard library and the C library only), so that the application can build
// this file into its own binary for the checks it makes on a slot (the wizard, Save As, the gated
// actions) and reach the same verdict as the engine.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t PASSWORD_SLOT_SIZE = 256;
constexpr char PASSWORD_HASH_MARKER[] = "$pbkdf2-sha256$";
constexpr uint32_t PASSWORD_HASH_ITERATIONS = 210000;

// True when the slot carries the hash marker (such a slot is never compared as plain text).
bool KvtIsHashedPassword(const char* slot);

// Writes the hashed form of `typed` into the 256-byte slot: the whole slot is zeroed first, then
// the text is written. False (the slot left as it was) when `typed` is null or no random salt could
// be had.
bool KvtHashPassword(const char* typed, char* slot, uint32_t iterations = PASSWORD_HASH_ITERATIONS);

// The one password check: true when `typed` is the password the 256-byte slot holds. A hashed
// slot matches when the hash of `typed` with the slot's salt and iteration count equals the slot's
// hash (a malformed hashed slot matches nothing); a plain slot (its last byte taken as NUL) matches
// when the texts are equal, compared in time independent of where they differ.
bool KvtPasswordMatches(const char* slot, const char* typed);

// The primitives, for their tests.
void KvtSha256(const uint8_t* data, std::size_t size, uint8_t out[32]);
void KvtPbkdf2HmacSha256(const uint8_t* password, std::size_t password_size, const uint8_t* salt, std::size_t salt_size,
                         uint32_t iterations, uint8_t* out, std::size_t out_size);
