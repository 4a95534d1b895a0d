/*
 * Builds the command frames for the loudspeakers and the interface and sends them one at a time.
 * Each Send_ function packs its arguments into a Frame, which writes straight into the shared
 * TRANSMIT_BUFFER; send() then sets Byte_Count and passes the frame on through Send_To_Slaves.
 * Because that buffer is shared, a frame must be finished and sent before another is started, and
 * callers must not run at the same time. Null data or a frame that is too long gives
 * KVT_SEND_REFUSED without sending anything.
 */
#include "Commands.h"

#include <cmath>
#include <cstring>

// The standby state last requested by broadcast. Send_Standby, which takes an address, does not
// change it.
bool Standby = false;
bool Bypass = false;

namespace {

// Nothing is sent; a following answer wait finds no answer.
int Refuse()
{
    KvtClearAnswerQueue();
    return KVT_SEND_REFUSED;
}

// Writes one frame into TRANSMIT_BUFFER. Bytes beyond what one frame takes are not written: the
// frame is then refused as a whole when sent.
class Frame {
public:
    // Overwrites the start of the shared buffer at once, so whatever frame was there is lost even
    // if this one is later refused.
    Frame(uint8_t dest, uint8_t id)
    {
        TRANSMIT_BUFFER[0] = dest;
        TRANSMIT_BUFFER[1] = id;
    }
    Frame& operator<<(uint8_t b)
    {
        if (m_size < kEnd)
            TRANSMIT_BUFFER[m_size++] = b;
        else
            m_tooLong = true;
        return *this;
    }
    // A byte as two upper-case ASCII hex digits, high first.
    Frame& hex(uint8_t b) { return *this << Encode_to_ASCII_Upper_Byte(b) << Encode_to_ASCII_Lower_Byte(b); }
    // The length has to be judged here, since operator<< can only note an overflow. Byte_Count
    // includes address and identifier: a frame without data counts 2 + 3 = 5, one with a single
    // data byte 6.
    int send()
    {
        if (m_tooLong)
            return Refuse();
        Byte_Count = static_cast<uint8_t>(m_size + 3); // the CRC and the end marker follow
        return Send_To_Slaves();
    }

private:
    // An index into TRANSMIT_BUFFER, hence the 2 for address and identifier before the data.
    static constexpr size_t kEnd = 2 + KVT_MAX_FRAME_DATA;
    size_t m_size = 2;
    bool m_tooLong = false;
};

int Simple(uint8_t dest, uint8_t id) { return Frame(dest, id).send(); }
int OneByte(uint8_t dest, uint8_t id, uint8_t v) { return (Frame(dest, id) << v).send(); }
int TwoBytes(uint8_t dest, uint8_t id, uint8_t a, uint8_t b) { return (Frame(dest, id) << a << b).send(); }

} // namespace

// Gives the angle step per sample at 192000 Hz, scaled by 2^23 and rounded. For 1000 Hz that is
// about 274516.55, so 274517, or 0x043055. Above 24000 Hz the result stays at 6588398, which keeps
// it within the three bytes that Send_Test_Signals sends.
uint32_t KvtTestSignalFrequencyWord(uint32_t hz)
{
    float value;
    if (hz > 24000) {
        value = 6588397.5f;
    } else {
        // Formed in single precision, as the loudspeakers' own tables were.
        const float scaled = static_cast<float>(hz) * 8388608.0f;
        value = scaled * 3.2724923474893676e-05f; // 2 pi / 192000
    }
    // The half is added in double because a float near the upper limit has steps of 0.5 and could
    // round a second time.
    return static_cast<uint32_t>(std::floor(static_cast<double>(value) + 0.5));
}

int Send_Race() { return Simple(BROADC_ADDR, CID_RACE); }

int Send_Set_RID(uint8_t d, uint32_t uid, uint8_t rid)
{
    // Only the low 24 bits of uid are sent, high byte first: uid 0x123456 with rid 7 gives 12 34
    // 56 07.
    return (Frame(d, CID_SET_RID) << static_cast<uint8_t>(uid >> 16) << static_cast<uint8_t>(uid >> 8)
                                  << static_cast<uint8_t>(uid) << rid)
        .send();
}

int Send_Soft_Reset(uint8_t d) { return Simple(d, CID_SOFT_RESET); }

// n selects how many groups follow p[0], so the data is 1, 4, 7 or 10 bytes long and p must hold
// that many: n from 2 to 4 gives 4 bytes, 5 to 7 gives 7, and 8 or more gives 10. The last group
// arrives as a frequency in Hz, high byte first, and leaves as its frequency word: 00 03 E8
// becomes 04 30 55.
int Send_Test_Signals(uint8_t d, uint8_t n, const uint8_t* p)
{
    if (p == nullptr)
        return Refuse();
    Frame f(d, CID_TEST_SIGNALS);
    f << p[0];
    if (n >= 2)
        f << p[1] << p[2] << p[3];
    if (n >= 5)
        f << p[4] << p[5] << p[6];
    if (n >= 8) {
        const uint32_t hz = (uint32_t{p[7]} << 16) | (uint32_t{p[8]} << 8) | p[9];
        const uint32_t word = KvtTestSignalFrequencyWord(hz);
        f << static_cast<uint8_t>(word >> 16) << static_cast<uint8_t>(word >> 8) << static_cast<uint8_t>(word);
    }
    return f.send();
}

int Send_Write_Flash(uint8_t d, uint8_t a, uint8_t b, uint8_t c, const uint8_t* data, size_t len)
{
    // The real identifier, three address bytes, then the data.
    if (len > KVT_MAX_FRAME_DATA - 4 || (data == nullptr && len > 0))
        return Refuse();
    Frame f(d, CID_TTL_FOLLOWS);
    f << CID_WRITE_FLASH << a << b << c;
    for (size_t i = 0; i < len; ++i)
        f << data[i];
    return f.send();
}

int Send_Read_Flash(uint8_t d, uint8_t a, uint8_t b, uint8_t c, uint8_t e)
{
    return (Frame(d, CID_READ_FLASH) << a << b << c << e).send();
}

int Send_Poll(uint8_t d) { return Simple(d, CID_POLL); }
int Send_Volume_A(uint8_t d, uint8_t a, uint8_t b) { return TwoBytes(d, CID_VOL_A, a, b); }
int Send_Volume_B(uint8_t d, uint8_t a, uint8_t b) { return TwoBytes(d, CID_VOL_B, a, b); }
int Send_Standby(uint8_t d, uint8_t v) { return OneByte(d, CID_STANDBY, v); }

int Send_Set_Input(uint8_t d, uint8_t signal, uint8_t dual, uint8_t input, uint8_t channels)
{
    // Bits 0-1 hold signal, bit 3 dual and bits 4-7 input; bit 2 stays 0. Signal 2, dual 1 and
    // input 3 give 0x3A. An input above 15 loses its upper bits.
    const uint8_t mode = static_cast<uint8_t>((signal & 3) | ((dual & 1) << 3) | (input << 4));
    return TwoBytes(d, CID_SET_INPUT, mode, channels);
}

int Send_Set_Emphasis(uint8_t d, uint8_t a, uint8_t b)
{
    return OneByte(d, CID_SET_EMPHASIS, static_cast<uint8_t>((a & 3) | (b << 4)));
}

int Send_SPL_Query(uint8_t d) { return Simple(d, CID_MINMAX_SPL); }

// The low four bits of t choose how many value bytes follow p[0]: 9 for type 4, 12 for types 5 and
// 6, 18 for type 7 and 3 for the others. p must hold one byte more than that. With READ_COEFF set
// only t and p[0] are sent, so p needs just one byte.
int Send_DSP_Coefficients(uint8_t d, uint8_t t, const uint8_t* p)
{
    if (p == nullptr)
        return Refuse();
    Frame f(d, CID_DSP_COEFF);
    f << t << p[0];
    if ((t & READ_COEFF) == 0) {
        const unsigned type = t & 0x0F;
        size_t last = 3; // the value of types 1-3 and 8 (and of any other type)
        if (type >= 4 && type <= 7)
            last = 9;
        if (type >= 5 && type <= 7)
            last = 12;
        if (type == 7)
            last = 18;
        for (size_t i = 1; i <= last; ++i)
            f << p[i];
    }
    return f.send();
}

int Send_Set_LFE(uint8_t d, uint8_t a, uint8_t b, uint8_t c, uint8_t e)
{
    // With a = 1, b = 2, c = 5 and e = 3 the two bytes are 0x05 and 0x35.
    const uint8_t flags = static_cast<uint8_t>((a & 1) | ((b & 3) << 1));
    const uint8_t channels = static_cast<uint8_t>((c & 0x0F) | (e << 4));
    return TwoBytes(d, CID_SET_LFE, flags, channels);
}

int Send_LFE_Query(uint8_t d) { return Simple(d, CID_LFE_QUERY); }
int Send_Upgrade_Two_Ways(uint8_t d, uint8_t v) { return OneByte(d, CID_2WAY_UPGRADE, v); }
int Send_Volume_ANAL(uint8_t d, uint8_t a, uint8_t b) { return TwoBytes(d, CID_VOLUME_ANAL, a, b); }
int Send_Set_Daisy_Chain(uint8_t d, uint8_t v) { return OneByte(d, CID_SUB_DAISY_CHAIN, v); }

int Send_Set_Net_Settings(uint8_t d, uint8_t m)
{
    // Saving and recalling travel behind CID_TTL_FOLLOWS with the real identifier as first data
    // byte; other modes use CID_NET_SETTINGS directly.
    if (m == SAVE_SETTINGS || m == RECALL_SETTINGS)
        return TwoBytes(d, CID_TTL_FOLLOWS, CID_NET_SETTINGS, m);
    return OneByte(d, CID_NET_SETTINGS, m);
}

int Send_Bass_Management(uint8_t d, const uint8_t* p)
{
    if (p == nullptr)
        return Refuse();
    return (Frame(d, CID_BASS_MANAGE) << p[0] << p[1] << p[2]).send();
}

// text is used only with WRITE_BAR_CODE; in other modes the frame carries just m.
int Send_Bar_Code(uint8_t d, uint8_t m, CStr text)
{
    if (m != WRITE_BAR_CODE)
        return OneByte(d, CID_BAR_CODE, m);
    // The real identifier, the mode, the text and its terminating zero.
    const size_t len = static_cast<size_t>(text.length());
    if (len > KVT_MAX_FRAME_DATA - 3)
        return Refuse();
    Frame f(d, CID_TTL_FOLLOWS);
    f << CID_BAR_CODE << m;
    for (size_t i = 0; i < len; ++i)
        f << static_cast<uint8_t>(text.c_str()[i]);
    f << 0;
    return f.send();
}

int Send_Boot(uint8_t d) { return Simple(d, CID_BOOT); }
int Send_Volume_MAIN(uint8_t d, uint8_t a, uint8_t b) { return TwoBytes(d, CID_VOLUME_MAIN, a, b); }
int Send_Peek(uint8_t d, uint8_t addr) { return Frame(d, CID_PEEK).hex(addr).send(); }
// Address and value go out as text: 0x3A and 0x0F become the four characters 3A0F.
int Send_Poke(uint8_t d, uint8_t addr, uint8_t v) { return Frame(d, CID_POKE).hex(addr).hex(v).send(); }

// p points at four bytes, of which the first is not sent.
int Send_Volume_FRACTION(uint8_t d, const uint8_t* p)
{
    if (p == nullptr)
        return Refuse();
    return (Frame(d, CID_VOLUME_FRACTION) << p[1] << p[2] << p[3]).send();
}

int Send_Hardware_Query(uint8_t d) { return Simple(d, CID_HARDWARE_QUERY); }
int Send_Software_Query(uint8_t d) { return Simple(d, CID_SOFTWARE_QUERY); }

int Send_Start_Volume(uint8_t d, uint8_t a, uint8_t b, uint8_t c, uint8_t e)
{
    return (Frame(d, CID_START_VOLUME) << a << b << c << e).send();
}

int Send_Stay_Online(uint8_t d) { return Simple(d, CID_STAY_ONLINE); }
int Send_DA_Query(uint8_t d) { return Simple(d, CID_DA_TYPE_QUERY); }
int Send_Input_Query(uint8_t d, uint8_t v) { return OneByte(d, CID_INPUT_QUERY, v); }
int Send_Digital_Audio_Query(uint8_t d, uint8_t v) { return OneByte(d, CID_DIG_AUD_QUERY, v); }
int Send_Switch_HP(uint8_t d, uint8_t v) { return OneByte(d, CID_SWITCH_HP, v); }
int Send_Switch_LP(uint8_t d, uint8_t v) { return OneByte(d, CID_SWITCH_LP, v); }
int Send_Bypass_Query(uint8_t d) { return Simple(d, CID_BYPASS_QUERY); }
int Send_Group(uint8_t d, uint8_t code) { return OneByte(d, CID_GROUP, code); }
int Send_UID_Query(uint8_t d) { return Simple(d, CID_UID_QUERY); }
int Send_Set_Bypass(uint8_t d, uint8_t v) { return OneByte(d, CID_SWITCH_BYPASS, v); }

int Send_Erase_Flash(uint8_t d, uint8_t a, uint8_t b, uint8_t c)
{
    return (Frame(d, CID_TTL_FOLLOWS) << CID_ERASE_FLASH << a << b << c).send();
}

int Send_Load_DSP_Code(uint8_t d, uint8_t v) { return TwoBytes(d, CID_TTL_FOLLOWS, CID_LOAD_DSP_CODE, v); }
int Send_Upgrade_Software(uint8_t d) { return Simple(d, CID_UPGRADE_SOFT); }

// The address is ignored: the frame goes to PC_INTERF whatever the caller passes. The query
// overloads below drop theirs in the same way.
int Send_Set_Timing(uint8_t, uint8_t a, uint8_t b, uint8_t c, uint8_t e) { return Send_Set_Timing(a, b, c, e); }

int Send_Set_Timing(uint8_t a, uint8_t b, uint8_t c, uint8_t e)
{
    return Frame(PC_INTERF, CID_SET_TIMING).hex(a).hex(b).hex(c).hex(e).send();
}

int Send_Timing_Query(uint8_t) { return Send_Timing_Query(); }
int Send_Timing_Query() { return Simple(PC_INTERF, CID_TIMING_QUERY); }
int Send_Buffer_Query(uint8_t) { return Send_Buffer_Query_Interface(); }
int Send_Buffer_Query_Interface() { return Simple(PC_INTERF, CID_BUFFER_SIZES); }
int Send_Poll_Interface() { return Simple(MY_ADDR, CID_POLL); }
int Send_Boot_Interface() { return Simple(MY_ADDR, CID_BOOT); }
int Send_Hardware_Query_Interface() { return Simple(MY_ADDR, CID_HARDWARE_QUERY); }
int Send_Software_Query_Interface() { return Simple(MY_ADDR, CID_SOFTWARE_QUERY); }
int Send_Peek_Interface(uint8_t addr) { return Send_Peek(MY_ADDR, addr); }
int Send_Poke_Interface(uint8_t addr, uint8_t v) { return Send_Poke(MY_ADDR, addr, v); }

int Send_All_Standby_Off()
{
    // Set before sending and whatever the result, so Standby tells what was requested, not what
    // the loudspeakers confirmed.
    Standby = false;
    return OneByte(BROADC_ADDR, CID_STANDBY, 0);
}

int Send_All_Standby_On()
{
    Standby = true;
    return OneByte(BROADC_ADDR, CID_STANDBY, 1);
}

namespace {
// The second frame is sent even when the first fails. If both fail, the result of the first is
// returned.
int BothSwitches(uint8_t v)
{
    const int hp = OneByte(BROADC_ADDR, CID_SWITCH_HP, v);
    const int lp = OneByte(BROADC_ADDR, CID_SWITCH_LP, v);
    return hp != KVT_SEND_OK ? hp : lp;
}
} // namespace

int Send_All_Bypass_On()
{
    Bypass = false;
    return BothSwitches(0);
}

int Send_All_Bypass_Off()
{
    Bypass = true;
    return BothSwitches(1);
}

// Switching all groups off has its own code, KVT_GROUP_ALL_OFF, whereas switching on uses
// KVT_GROUP_ON both here and for a single address.
int Send_All_Group_Off() { return Send_Group(BROADC_ADDR, KVT_GROUP_ALL_OFF); }
int Send_All_Group_On() { return Send_Group(BROADC_ADDR, KVT_GROUP_ON); }
int Send_Group_Attention(uint8_t d) { return Send_Group(d, KVT_GROUP_ATTENTION); }
int Send_Group_Added(uint8_t d) { return Send_Group(d, KVT_GROUP_ADDED); }
int Send_Group_Rejected(uint8_t d) { return Send_Group(d, KVT_GROUP_REJECTED); }
int Send_Group_Off(uint8_t d) { return Send_Group(d, KVT_GROUP_OFF); }
int Send_Group_On(uint8_t d) { return Send_Group(d, KVT_GROUP_ON); }

int Send_Distributed_Bass_Management_Off(uint8_t d)
{
    // This goes out under CID_BASS_MANAGE_XO, not under the CID_BASS_MANAGE that
    // Send_Bass_Management uses.
    return OneByte(d, CID_BASS_MANAGE_XO, DISTRIBUTED_BASS_MANAGEMENT_OFF);
}
