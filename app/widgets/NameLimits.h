// The longest names the engine's slots hold, in characters and in bytes (UTF-8; the slot less its
// final NUL). A name field refuses text over either limit, never cuts it.
#pragma once

struct KvtNameLimit {
    int characters;
    int bytes;
};

constexpr KvtNameLimit kCableNameLimit{29, 30}; // cables and channels
constexpr KvtNameLimit kGroupNameLimit{29, 40};
constexpr KvtNameLimit kConnectionNameLimit{20, 29}; // loudspeakers and connections

// Whether `text` keeps within `limit`: characters counted as Unicode code points, bytes as UTF-8.
class QString;
bool KvtNameFits(const QString& text, KvtNameLimit limit);
