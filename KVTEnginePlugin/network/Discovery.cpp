// Node discovery and polling.
#include "Discovery.h"

#include "Commands.h"
#include "Frames.h"
#include "Link.h"
#include "NodeRecords.h"
#include "Records.h"
#include "TKVT.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

// ---- Engine-wide state -------------------------------------------------------------------------

uint8_t Next_RID = 2;
uint8_t Running_ID = 0;
int32_t Unique_ID = 0;

int32_t RUUN = 0;
int32_t RUUN2 = 0;

int32_t CURRENT_ID = 0;

int32_t Lost_Node_Array[NODE_TABLE_SIZE] = {};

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
    std::memset(non_supported_models_list, 0, sizeof non_supported_models_list);
    non_supported_models_count = 0;
    non_supported_models_exists = false;
}

// ---- Helpers -----------------------------------------------------------------------------------

void ParseSoftwareData(const uint8_t* data, std::size_t size, SoftwareData& out)
{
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
        while (pos < end && data[pos] != ' ' && n < SOFTWARE_TEXT_MAX)
            out.text[field][n++] = static_cast<char>(data[pos++]);
        if (pos < end && data[pos] == ' ')
            ++pos; // the blank that ended the field
    }
}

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
    const std::size_t stop = len - start > maxTaken ? start + maxTaken : len;
    if (start == stop || text[start] < '0' || text[start] > '9')
        return 0;
    uint32_t value = 0;
    for (std::size_t i = start; i < stop && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
        if (value > 0xFFFFFFu)
            return 0;
    }
    return static_cast<int>(value);
}

int RidOfSerial(uint32_t serial)
{
    if (serial == 0)
        return 0;
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid)
        if (static_cast<uint32_t>(Node_Array[rid]) == serial)
            return rid;
    return 0;
}

float DecodeLevelWord(uint8_t lo, uint8_t hi)
{
    const float mantissa = static_cast<float>(256.0 + lo + (hi >> 5) * 0.125);
    return std::ldexp(mantissa, (hi & 0x1F) - 10);
}

namespace {

// Models with distributed bass management, and the models the engine supports beyond them.
constexpr const char* kDbmModels[] = {
    "T101X",  "T102X",  "T103X",  "T104X",  "T105X", "T106X", "T101XC", "T102XC", "T103XC",
    "T104XC", "T105XC", "T106XC", "T105QF", "D612Y", "D513X", "D413X",  "HPX-L",  "HPX-XL",
    "H31X",   "H32X",   "H33X",   "H34XC",  "H35X",  "H35XC", "H36X",   "H37X",
};
constexpr const char* kOtherSupportedModels[] = {
    "S921X", "S931X", "S932X", "D412X", "D512X", "D612X", "T105KF",
};
// The kinds of the supported models: these subwoofers and two-ways; every other supported model is
// a three-way.
constexpr const char* kSubwooferModels[] = {"S921X", "S931X", "S932X"};
constexpr const char* kTwoWayModels[] = {"D412X", "D512X"};
// Not supported, but set to pass its inputs on before it is listed.
constexpr char kDaisyChainedSubwoofer[] = "SX-921X";

bool InList(const char* model, const char* const* list, std::size_t n)
{
    if (model == nullptr)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::strcmp(model, list[i]) == 0)
            return true;
    return false;
}

// Data bytes of the answer in RECEIVE_BUFFER: after its address and status bytes, before its CRC
// and end marker.
std::size_t AnswerDataLength() { return Byte_Count >= KVT_FRAME_OVERHEAD ? Byte_Count - KVT_FRAME_OVERHEAD : 0; }

// The last answer was acknowledged as a data answer (not a status answer) with data bytes.
bool IsDataAnswer()
{
    return Acknowledged && !Got_No_Can_Do && Byte_Count != KVT_STATUS_ANSWER_SIZE && AnswerDataLength() > 0;
}

// The same, carrying at least the n data bytes the caller reads (any further ones are ignored).
bool IsDataAnswerOfAtLeast(std::size_t n) { return IsDataAnswer() && AnswerDataLength() >= n; }

// The poll's answer: a reading of at least four data bytes, or NOCANDO (present, no reading).
bool AnsweredPoll() { return (Acknowledged && Got_No_Can_Do) || IsDataAnswerOfAtLeast(4); }

// The type character of a supported model's kind, 0 for a model the engine does not support.
char KindOfModel(const char* model)
{
    if (InList(model, kSubwooferModels, std::size(kSubwooferModels)))
        return SUBWOOFER_1;
    if (InList(model, kTwoWayModels, std::size(kTwoWayModels)))
        return TWO_WAY_1;
    const bool supported = InList(model, kDbmModels, std::size(kDbmModels)) ||
        InList(model, kOtherSupportedModels, std::size(kOtherSupportedModels));
    return supported ? THREE_WAY_1 : 0;
}

// The RID a lost node with `serial` held, 0 when none (serial 0 never matches).
int LostRidOfSerial(uint32_t serial)
{
    if (serial == 0)
        return 0;
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid)
        if (static_cast<uint32_t>(Lost_Node_Array[rid]) == serial)
            return rid;
    return 0;
}

// The nodes the poll dropped that may still hold their RID: each is asked once more (the poll's
// own query); one that answers is back on its RID, to be classified with its record like a new
// node. One whose RID or serial is on the bus again meanwhile is forgotten.
void RecallLostNodes()
{
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        const int32_t serial = Lost_Node_Array[rid];
        if (serial == 0)
            continue;
        if (Node_Array[rid] != 0 || RidOfSerial(static_cast<uint32_t>(serial)) != 0) {
            Lost_Node_Array[rid] = 0;
            continue;
        }
        Send_SPL_Query(static_cast<uint8_t>(rid));
        Wait_Answer();
        if (!AnsweredPoll())
            continue;
        Lost_Node_Array[rid] = 0;
        Node_Array[rid] = serial;
        RaiseCounter(Nodes_Online);
    }
}

// The online counter of the record type a `UID` word names (none for an unsupported node).
uint8_t* CounterOf(int32_t ref)
{
    if (ref & REF_SUBWOOFER)
        return &SUBWOOFERS;
    if (ref & REF_TWO_WAY)
        return &TWOWAYS;
    if (ref & REF_THREE_WAY)
        return &THREEWAYS;
    return nullptr;
}

constexpr int kRaceRounds = 2 * MAX_ONLINE_NODES + 4; // bound on one race, whatever the nodes do

} // namespace

bool DropRecordOfRid(int rid)
{
    const int32_t ref = UID[rid];
    UID[rid] = 0;
    uint8_t* counter = CounterOf(ref);
    if (counter == nullptr)
        return false;
    LowerCounter(*counter);
    if (LOUDSPEAKERS_ONLINE > 0)
        --LOUDSPEAKERS_ONLINE;
    return true;
}

// ---- Model lists -------------------------------------------------------------------------------

bool TKVT::getModelSupportsDBM(char* model) { return InList(model, kDbmModels, std::size(kDbmModels)); }

bool TKVT::getModelSupported(char* model)
{
    return InList(model, kDbmModels, std::size(kDbmModels)) ||
        InList(model, kOtherSupportedModels, std::size(kOtherSupportedModels));
}

void TKVT::addToNonSupportedModelsList(char* model)
{
    if (model == nullptr || model[0] == 0)
        return;
    const int count = non_supported_models_count < 0            ? 0
        : non_supported_models_count > NON_SUPPORTED_MODELS_MAX ? NON_SUPPORTED_MODELS_MAX
                                                                : non_supported_models_count;
    char entry[NON_SUPPORTED_MODEL_SIZE] = {};
    std::strncpy(entry, model, NON_SUPPORTED_MODEL_SIZE - 1);
    for (int i = 0; i < count; ++i)
        if (std::strncmp(non_supported_models_list[i], entry, NON_SUPPORTED_MODEL_SIZE) == 0)
            return;
    if (count >= NON_SUPPORTED_MODELS_MAX)
        return;
    std::memcpy(non_supported_models_list[count], entry, NON_SUPPORTED_MODEL_SIZE);
    non_supported_models_count = count + 1;
    non_supported_models_exists = true;
}

// ---- Interface probe ---------------------------------------------------------------------------

char TKVT::Check_Interface()
{
    if (DEMO_MODE.load())
        return INTERFACE_TYPE; // no bus traffic in demo mode
    INTERFACE_TYPE = 0;
    bool answered = false;
    if (g_kvtLinkOps.load(std::memory_order_acquire) != nullptr) {
        Send_Poll_Interface();
        Wait_Answer();
        answered = Acknowledged && Byte_Count == KVT_STATUS_ANSWER_SIZE && RECEIVE_BUFFER[0] == MY_ADDR &&
            RECEIVE_BUFFER[1] == ACK && RECEIVE_BUFFER[2] == CID_POLL && RECEIVE_BUFFER[3] == PC_INTERF;
    }
    if (!answered) {
        // The link finds a device that comes back by itself (its udev monitor).
        INTERFACE_ONLINE = false;
        INTERFACE_TYPE = 0;
        return 0;
    }
    Send_Software_Query(PC_INTERF);
    Wait_Answer();
    // The type is byte 11 of the answer, a data byte: a shorter answer is no answer.
    constexpr std::size_t kTypeByte = 11;
    if (!Acknowledged || Got_No_Can_Do || Byte_Count == KVT_STATUS_ANSWER_SIZE || AnswerDataLength() < kTypeByte - 1)
        return 0;
    INTERFACE_ONLINE = true;
    const char type = static_cast<char>(RECEIVE_BUFFER[kTypeByte]);
    // A blank (or an empty type byte) stands for the first interface type: an interface that
    // answered is never reported as none.
    INTERFACE_TYPE = (type == ' ' || type == 0) ? 1 : type;
    return INTERFACE_TYPE;
}

char TKVT::PCIF_Online() { return INTERFACE_TYPE; }

// ---- Race --------------------------------------------------------------------------------------

int TKVT::Check_Free_Spot()
{
    const int start = (Next_RID >= FIRST_NODE_RID && Next_RID <= LAST_NODE_RID) ? Next_RID : FIRST_NODE_RID;
    // A lost node's RID is kept for it while any other is free; a full bus takes it back.
    for (const bool keepLost : {true, false}) {
        int rid = start;
        for (int tested = 0; tested < LAST_NODE_RID - FIRST_NODE_RID + 1; ++tested) {
            // A RID is free when no node holds it and no record still names it (a lost node's
            // record is dropped by the next CheckOldNodes).
            const bool free = Node_Array[rid] == 0 && UID[rid] == 0 && !(keepLost && Lost_Node_Array[rid] != 0);
            const int next = rid == LAST_NODE_RID ? FIRST_NODE_RID : rid + 1;
            if (free) {
                Lost_Node_Array[rid] = 0;
                Running_ID = static_cast<uint8_t>(rid);
                Next_RID = static_cast<uint8_t>(next);
                return rid;
            }
            rid = next;
        }
    }
    Running_ID = 0;
    return 0;
}

bool TKVT::Race()
{
    if (DEMO_MODE.load())
        return false;
    // Serials that won in this race: one that wins again did not take its RID and waits for the
    // next race, so that the race always ends.
    std::array<uint32_t, kRaceRounds> winners{};
    int winnerCount = 0;
    for (int round = 0; round < kRaceRounds; ++round) {
        Send_Race();
        Wait_Answer();
        if (Got_No_Can_Do) { // no unaddressed node left
            Acknowledged = false;
            return true;
        }
        // The winner answers with its 24-bit serial, most significant byte first.
        if (!IsDataAnswerOfAtLeast(3))
            return false;
        const uint32_t serial =
            (uint32_t(RECEIVE_BUFFER[2]) << 16) | (uint32_t(RECEIVE_BUFFER[3]) << 8) | RECEIVE_BUFFER[4];
        Unique_ID = static_cast<int32_t>(serial);
        if (serial == 0)
            return false; // 0 marks a free RID: no node can be entered with it
        for (int i = 0; i < winnerCount; ++i)
            if (winners[i] == serial)
                return false;
        winners[winnerCount++] = serial;

        // A node that comes back before its loss was noticed gets its old RID again and is
        // classified afresh, so the tables never hold its serial twice.
        // A lost node that raced (it started again) gets the RID it had.
        int rid = RidOfSerial(serial);
        const bool rejoined = rid != 0;
        if (rejoined || (rid = LostRidOfSerial(serial)) != 0)
            Running_ID = static_cast<uint8_t>(rid);
        else
            rid = Check_Free_Spot();
        if (rid == 0)
            return false; // no RID free: the node waits
        Send_Set_RID(MULTICAST_ADDR, serial, static_cast<uint8_t>(rid));
        Wait_Answer();
        if (Got_No_Can_Do) {
            Acknowledged = false;
            return true;
        }
        if (!Acknowledged)
            return false; // the node did not take its RID: it waits for the next race
        if (rejoined) {
            DropRecordOfRid(rid);
        } else {
            RaiseCounter(Nodes_Online);
            Node_Array[rid] = static_cast<int32_t>(serial);
            Lost_Node_Array[rid] = 0;
        }
    }
    return false;
}

// ---- Poll --------------------------------------------------------------------------------------

void TKVT::Check_Max_Min_SPL()
{
    float max = 255.0f;
    const uint8_t maxLo = RECEIVE_BUFFER[2], maxHi = RECEIVE_BUFFER[3];
    if (maxLo != 0xFF && maxHi != 0xFF) {
        max = DecodeLevelWord(maxLo, maxHi);
        if (max < Latest_Max_SPL)
            Latest_Max_SPL = max;
    }
    const uint8_t minLo = RECEIVE_BUFFER[4], minHi = RECEIVE_BUFFER[5];
    if (minLo != 0 && minHi != 0) {
        float min = DecodeLevelWord(minLo, minHi);
        const float k = std::floor(max / min);
        if (k - 1.0f != 0.0f)
            min = min * k / (k - 1.0f);
        if (min > Latest_Min_SPL)
            Latest_Min_SPL = min;
    }
}

void TKVT::Poll()
{
    if (DEMO_MODE.load())
        return;
    Latest_Min_SPL = 0.0f;
    Latest_Max_SPL = SPL_NO_MAXIMUM;
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (Node_Array[rid] == 0)
            continue;
        Send_SPL_Query(static_cast<uint8_t>(rid));
        Wait_Answer();
        if (Acknowledged && Got_No_Can_Do)
            continue; // present, no reading
        // The reading is four data bytes (any after them are ignored); any other answer is no
        // answer to the poll. The node is lost, but it may still hold its RID: it is kept as lost,
        // so that it comes back when it answers again (CheckNewNodes).
        if (!AnsweredPoll()) {
            LowerCounter(Nodes_Online);
            Lost_Node_Array[rid] = Node_Array[rid];
            Node_Array[rid] = 0;
            continue;
        }
        Check_Max_Min_SPL();
    }
    if (SPL_Has_Changed) {
        Lowest_Max_SPL = Latest_Max_SPL;
        Highest_Min_SPL = Latest_Min_SPL;
    }
    SPL_Has_Changed = Lowest_Max_SPL != Latest_Max_SPL || Highest_Min_SPL != Latest_Min_SPL;
    if (Lowest_Max_SPL == SPL_NO_MAXIMUM)
        Highest_Min_SPL = 0.0f;
    if (Lowest_Max_SPL == SPL_NO_MAXIMUM || Highest_Min_SPL == 0.0f)
        Lowest_Max_SPL = SPL_NO_MAXIMUM;
}

bool TKVT::CheckOldNodes(int& current)
{
    if (DEMO_MODE.load())
        return false;
    Poll();
    bool dropped = false;
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (Node_Array[rid] != 0 || UID[rid] == 0)
            continue;
        if (DropRecordOfRid(rid)) {
            dropped = true;
            if (rid == CURRENT_ID)
                current = CURRENT_ID;
        }
    }
    return dropped;
}

// ---- Classification ----------------------------------------------------------------------------

bool TKVT::GetSoftwareData(int rid, SoftwareData& data)
{
    std::memset(&data, 0, sizeof data);
    if (!IsOnlineRid(rid) || DEMO_MODE.load())
        return false;
    Send_Software_Query(static_cast<uint8_t>(rid));
    Wait_Answer();
    if (!IsDataAnswer())
        return false;
    ParseSoftwareData(RECEIVE_BUFFER + 2, AnswerDataLength(), data);
    return true;
}

namespace {

// The node on `rid` got a record of the type `bit`.
bool HasRecordOfType(int rid, int32_t bit) { return (UID[rid] & bit) != 0 && (UID[rid] & REF_NOT_SUPPORTED) == 0; }

} // namespace

bool TKVT::GetNodeData(int rid)
{
    SoftwareData sw;
    if (!GetSoftwareData(rid, sw))
        return false;
    char* model = sw.text[0];
    const char type = sw.text[1][0];
    // Supported: a model the engine knows, reporting the type character of its own kind.
    const bool supported = KindOfModel(model) == type;
    const uint8_t node = static_cast<uint8_t>(rid);
    const bool counting = !RESET && !DEMO_MODE.load();

    if (type == SUBWOOFER_1 && supported) {
        Send_Set_Net_Settings(node, 1);
        Wait_Answer();
        Send_Load_DSP_Code(node, 1);
        Wait_Answer();
        Poll();
        if (Node_Array[rid] == 0)
            return false; // lost while its DSP program loaded
        if (bass_manager_bypass) {
            Send_Set_Bypass(node, ON);
            Wait_Answer();
        }
        if (START) {
            AddNewSubi(rid);
        } else {
            ReadSubwooferData(rid);
            if (HasRecordOfType(rid, REF_SUBWOOFER))
                g_kvtNodeSends.SendSubBassmanagement(rid);
        }
        // A counter is raised only together with the record it counts.
        if (!HasRecordOfType(rid, REF_SUBWOOFER))
            return false;
        if (counting)
            RaiseCounter(SUBWOOFERS);
        return true;
    }
    if (type == SUBWOOFER_1 && std::strcmp(model, kDaisyChainedSubwoofer) == 0) {
        Send_Set_Daisy_Chain(node, 1);
        Wait_Answer();
        Send_Set_Net_Settings(node, 1);
        Wait_Answer();
        uint8_t level[4] = {0, 0, 0, 0}; // selector WHOLE_LS, value 0
        Send_DSP_Coefficients(node, 0x01, level);
        Wait_Answer();
    } else if ((type == TWO_WAY_1 || type == THREE_WAY_1) && supported) {
        const bool twoWay = type == TWO_WAY_1;
        Send_Set_Net_Settings(node, 1);
        Wait_Answer();
        if (twoWay)
            START ? AddNewTwoWay(rid) : ReadTwoWayData(rid);
        else
            START ? AddNewThreeWay(rid) : ReadThreeWayData(rid);
        const int32_t bit = twoWay ? REF_TWO_WAY : REF_THREE_WAY;
        if (!HasRecordOfType(rid, bit))
            return false;
        if (!twoWay && getModelSupportsDBM(model)) {
            Send_Distributed_Bass_Management_Off(node);
            Wait_Answer();
        }
        if (counting)
            RaiseCounter(twoWay ? TWOWAYS : THREEWAYS);
        return true;
    }
    g_kvtNodeSends.GroupMode(static_cast<unsigned>(rid), false, false, false);
    UID[rid] = REF_NOT_SUPPORTED;
    addToNonSupportedModelsList(model);
    return true;
}

bool TKVT::CheckNewNodes()
{
    const bool demo = DEMO_MODE.load();
    if (!demo) {
        Race();
        RecallLostNodes();
        if (SUBWOOFERS + TWOWAYS + THREEWAYS < Nodes_Online) {
            for (RUUN = FIRST_NODE_RID; RUUN <= LAST_NODE_RID; ++RUUN) {
                const int rid = RUUN;
                if (Node_Array[rid] == 0 || UID[rid] != 0)
                    continue;
                g_kvtNodeSends.GroupMode(static_cast<unsigned>(rid), false, false, false);
                GetNodeData(rid);
                const bool monitor = HasRecordOfType(rid, REF_TWO_WAY) || HasRecordOfType(rid, REF_THREE_WAY);
                const bool subwoofer = HasRecordOfType(rid, REF_SUBWOOFER);
                if (monitor || subwoofer)
                    g_kvtNodeSends.GroupMode(static_cast<unsigned>(rid), false, false, false);
                if (subwoofer) {
                    if (const sub* s = SubwooferOfRid(rid))
                        g_kvtNodeSends.SendSensitivity(rid, s->sensitivity);
                }
            }
        }
    }
    const int online = SUBWOOFERS + TWOWAYS + THREEWAYS;
    if (LOUDSPEAKERS_ONLINE >= online)
        return false;
    LOUDSPEAKERS_ONLINE = online;
    if (!demo)
        Send_Set_Bypass(BROADC_ADDR, bass_manager_bypass ? ON : OFF);
    return true;
}

void TKVT::DefineNodes()
{
    if (DEMO_MODE.load())
        return;
    SUBWOOFERS = 0;
    TWOWAYS = 0;
    THREEWAYS = 0;
    for (RUUN2 = FIRST_NODE_RID; RUUN2 <= LAST_NODE_RID; ++RUUN2) {
        const int rid = RUUN2;
        // From scratch: a node that does not answer now is classified by a later CheckNewNodes.
        UID[rid] = 0;
        if (Node_Array[rid] != 0)
            GetNodeData(rid);
        Send_Stay_Online(BROADC_ADDR);
    }
}

// ---- Counters, current node, demo flag -----------------------------------------------------------

void TKVT::GetNumberOfNodes(int& twoWays, int& threeWays, int& subwoofers)
{
    twoWays = TWOWAYS;
    threeWays = THREEWAYS;
    subwoofers = SUBWOOFERS;
}

bool TKVT::NodesInSetup(int& subwoofers, int& twoWays, int& threeWays)
{
    subwoofers = volume.subwoofer_count;
    twoWays = volume.two_way_count;
    threeWays = volume.three_way_count;
    return subwoofers != 0 || twoWays != 0 || threeWays != 0;
}

void TKVT::SetCurrentID(int id)
{
    // Every entry of the node tables may be current (the spare entries of offline records
    // included); any other value is refused and CURRENT_ID stays. The application passes on what
    // GetRunningIDOfSerial answered for an offline record (its type bit + 1): CURRENT_ID already
    // names the spare entry of that record, so that answer is refused without a word.
    if (IsNodeTableIndex(id))
        CURRENT_ID = id;
    else if (id != REF_TWO_WAY + 1 && id != REF_THREE_WAY + 1 && id != REF_SUBWOOFER + 1)
        std::fprintf(stderr, "KVT engine: %d is no entry of the node table; the current loudspeaker stays %d\n", id,
                     CURRENT_ID);
}

int TKVT::GetCurrentID() { return CURRENT_ID; }

static bool CurrentHasType(int32_t bit) { return IsNodeTableIndex(CURRENT_ID) && (UID[CURRENT_ID] & bit) != 0; }

bool TKVT::SubwooferType() { return CurrentHasType(REF_SUBWOOFER); }

bool TKVT::TwoWayType() { return CurrentHasType(REF_TWO_WAY); }

bool TKVT::ThreeWayType() { return CurrentHasType(REF_THREE_WAY); }

void TKVT::SetDemoMode(bool on) { DEMO_MODE.store(on); }

bool TKVT::CheckDemo() { return DEMO_MODE.load(); }

// ---- Serial look-ups ---------------------------------------------------------------------------

int TKVT::ToInteger(char* text) { return ParseSerialText(text); }

int TKVT::GetRunningID(char* text) { return RidOfSerial(static_cast<uint32_t>(ParseSerialText(text))); }

int TKVT::GetRunningIDOfSerial(unsigned serial)
{
    if (serial == 0 || serial > 0xFFFFFFu)
        return 0;
    if (const int rid = RidOfSerial(serial))
        return rid;
    // An offline loudspeaker: its record is put on a spare entry and made the current one.
    if (const int i = FindTwoWayBySerial(serial); i >= 0) {
        UID[SPARE_MONITOR_RID] = MakeRecordRef(REF_TWO_WAY, i);
        CURRENT_ID = SPARE_MONITOR_RID;
        return REF_TWO_WAY + 1;
    }
    if (const int i = FindThreeWayBySerial(serial); i >= 0) {
        UID[SPARE_MONITOR_RID] = MakeRecordRef(REF_THREE_WAY, i);
        CURRENT_ID = SPARE_MONITOR_RID;
        return REF_THREE_WAY + 1;
    }
    if (const int i = FindSubBySerial(serial); i >= 0) {
        UID[SPARE_SUB_RID] = MakeRecordRef(REF_SUBWOOFER, i);
        CURRENT_ID = SPARE_SUB_RID;
        return REF_SUBWOOFER + 1;
    }
    return 0;
}

// ---- Finding the network again after the node tables were cleared ------------------------------

void KvtFindNetworkAgain()
{
    Send_Soft_Reset(BROADC_ADDR);
    std::memset(Lost_Node_Array, 0, sizeof Lost_Node_Array); // no node keeps its RID

    Nodes_Online = 1;
    KVT->CheckNewNodes();
}
