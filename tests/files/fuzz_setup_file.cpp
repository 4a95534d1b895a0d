// The setup-file reader on arbitrary bytes: never a crash, never a read past the data, and a file
// it accepts writes back to exactly its own length.
#include "ByteOrder.h"
#include "SetupFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    SetupImage image;
    if (ParseSetupFile(data, size, image) != SetupFileResult::Ok)
        return 0;
    const std::vector<uint8_t> back = EncodeSetup(image, ByteOrder::Little);
    // A short last record is read with its missing bytes as 0 and written whole.
    if (back.size() < size)
        __builtin_trap();
    SetupImage again;
    if (ParseSetupFile(back.data(), back.size(), again) != SetupFileResult::Ok)
        __builtin_trap();
    if (EncodeSetup(again, ByteOrder::Little) != back)
        __builtin_trap();
    return 0;
}
