// Node discovery and polling.
#include "Discovery.h"

#include <cmath>
#include <cstring>

// ---- Engine-wide state -------------------------------------------------------------------------

uint8_t Next_RID = 2;
uint8_t Running_ID = 0;
int32_t Unique_ID = 0;

uint8_t Nodes_Online = 0;
uint8_t SUBWOOFERS = 0;
uint8_t TWOWAYS = 0;
uint8_t THREEWAYS = 0;
int32_t LOUDSPEAKERS_ONLINE = 0;

int32_t RUUN = 0;
int32_t RUUN2 = 0;

int32_t CURRENT_ID = 0;

std::atomic<bool> DEMO_MODE{false};
bool RESET = false;

char INTERFACE_TYPE = 0;
bool INTERFACE_ONLINE = false;

float Latest_Max_SPL = SPL_NO_MAXIMUM;
float Latest_Min_SPL = 0.0f;
float Lowest_Max_SPL = SPL_NO_MAXIMUM;
float Highest_Min_SPL = 0.0f;
bool SPL_Has_Changed = false;

char non_supported_models_list[NON_SUPPORTED_MODELS_MAX][NON_SUPPORTED_MODEL_SIZE] = {};
int32_t non_supported_models_count = 0;
bool non_supported_models_exists = false;

void ClearNonSupportedModelsList()
{
    // The list, its count and its flag describe one state, so they are reset together; clearing
    // the text alone would leave a count over empty rows.
    std::memset(non_supported_models_list, 0, sizeof non_supported_models_list);
    non_supported_models_count = 0;
    non_supported_models_exists = false;
}

// ---- Helpers -----------------------------------------------------------------------------------

void ParseSoftwareData(const uint8_t* data, std::size_t size, SoftwareData& out)
{
    // Zeroing first leaves the fields that the text does not reach empty, also when data is null.
    std::memset(&out, 0, sizeof out);
    if (data == nullptr)
        return;
    // The text ends at its first NUL.
    std::size_t end = 0;
    while (end < size && data[end] != 0)
        ++end;
    std::size_t pos = 0;
    for (int field = 0; field < SOFTWARE_TEXT_COUNT && pos < end; ++field) {
        // Copy up to the next blank; a word of SOFTWARE_TEXT_MAX characters ends the field
        // and the next field starts right after it.
        int n = 0;
        // A blank at the start of a field ends it at once, so "A  B" with two blanks fills fields
        // 0 and 2 and leaves field 1 empty.
        while (pos < end && data[pos] != ' ' && n < SOFTWARE_TEXT_MAX)
            out.text[field][n++] = static_cast<char>(data[pos++]);
        if (pos < end && data[pos] == ' ')
            ++pos; // the blank that ended the field
    }
}

// Reads the leading digits of the last word and ignores what follows them: "Box 12345x" gives
// 12345. A result of 0 means that no serial was found.
int ParseSerialText(const char* text)
{
    if (text == nullptr)
        return 0;
    std::size_t len = std::strlen(text);
    while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '\t' || text[len - 1] == '\n' || text[len - 1] == '\r'))
        --len;
    std::size_t start = len;
    while (start > 0 && text[start - 1] != ' ')
        --start;
    const std::size_t maxTaken = 15;
    std::size_t stop = len - start > maxTaken ? start + maxTaken : len;
    uint32_t value = 0;
    std::size_t i = start;
    if (i == stop || text[i] < '0' || text[i] > '9')
        return 0;
    for (; i < stop && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
        // Serials are held to 24 bits. Testing after each digit also keeps the next multiplication
        // by 10 inside 32 bits.
        if (value > 0xFFFFFFu)
            return 0;
    }
    return static_cast<int>(value);
}

// The mantissa is 256 plus lo plus the top three bits of hi as eighths; the low five bits of hi
// are an exponent biased by 10. With lo 0x80 and hi 0x42 this is 384.25 * 2^(2 - 10), about 1.501.
float DecodeLevelWord(uint8_t lo, uint8_t hi)
{
    const float mantissa = static_cast<float>(256.0 + lo + (hi >> 5) * 0.125);
    return std::ldexp(mantissa, (hi & 0x1F) - 10);
}
