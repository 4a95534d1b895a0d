#include "SimNetNetwork.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace simnet {

namespace {

constexpr int kTypeSensitivity = 1;
constexpr int kTypeDelay = 2;
constexpr int kTypeXover = 3;
constexpr int kTypeShelve = 4;
constexpr int kTypeNotch = 5;
constexpr int kTypeSqrShelve = 6;
constexpr int kTypeSqrNotch = 7;
constexpr int kTypeRollOff = 8;
constexpr uint8_t kReadFlag = 0x80;
constexpr uint8_t kMaxFlag = 0x40;

uint16_t Key(int type, int selector) { return static_cast<uint16_t>((type & 0x0F) << 8 | (selector & 0xFF)); }

Bytes Word24(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

Bytes Status(uint8_t status, uint8_t cid, uint8_t node) { return CloseAnswer(status, {cid, node}); }

bool IsMonitor(int kind) { return kind == SIMNET_TWO_WAY || kind == SIMNET_THREE_WAY; }

// Value bytes after the selector that a write of this type carries.
int WriteValueLength(int type)
{
    switch (type) {
    case kTypeSensitivity:
    case kTypeDelay:
    case kTypeXover:
    case kTypeRollOff: return 3;
    case kTypeShelve: return 9;
    case kTypeNotch:
    case kTypeSqrShelve: return 12;
    case kTypeSqrNotch: return 18;
    default: return 0;
    }
}

std::string Text(const char* fmt, int a, int b = 0)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

} // namespace

int DspParamLength(const SimNetSpeakerInfo& info, int type, int selector)
{
    const int kind = info.kind;
    bool has = false;
    if (IsMonitor(kind)) {
        switch (type) {
        case kTypeSensitivity: has = selector == 0 || (selector == 0xFF && kind == SIMNET_THREE_WAY); break;
        case kTypeDelay:
            has = selector == 0 || selector == 3 || (selector >= 0x80 && selector <= 0x84) ||
                (selector == 0x85 && kind == SIMNET_THREE_WAY); // the standby timer
            break;
        case kTypeSqrShelve: has = selector == 1 || selector == 2 || selector == 0x81 || selector == 0x82; break;
        case kTypeSqrNotch: has = selector >= 1 && selector <= (kind == SIMNET_THREE_WAY ? 6 : 4); break;
        default: break;
        }
    } else if (kind == SIMNET_SUBWOOFER) {
        switch (type) {
        case kTypeSensitivity: has = selector == 0 || selector == 8; break; // 8: the whole system's level
        case kTypeDelay: has = selector == 0 || (selector >= 0x80 && selector <= 0x84); break;
        case kTypeXover: has = selector == 0 || selector == 4; break;
        case kTypeNotch: has = selector >= 1 && selector <= 4; break;
        case kTypeRollOff: has = selector == 0; break;
        default: break;
        }
    }
    return has ? WriteValueLength(type) : 0;
}

Bytes FactoryDspValue(const SimNetSpeakerInfo& info, int type, int selector)
{
    const Bytes rate = Word24(info.filter_rate);
    const Bytes unity = Word24(0x7FFFFF);
    const Bytes halfGain = Word24(0x3FFFFF); // 0 dB in the filters' gain word (scaled by 0.5)
    const Bytes zero = Word24(0);
    Bytes v;
    switch (type) {
    case kTypeSensitivity: v = selector == 0 || selector == 8 ? unity : zero; break;
    case kTypeXover: v = Word24(selector == 4 ? 120 : 85); break;
    case kTypeNotch:
        v = zero;
        Append(v, Word24(6000));
        Append(v, halfGain);
        Append(v, zero);
        break;
    case kTypeSqrShelve:
        v = zero;
        Append(v, rate);
        Append(v, halfGain);
        Append(v, unity);
        break;
    case kTypeSqrNotch:
        v = zero;
        Append(v, rate);
        Append(v, halfGain);
        Append(v, zero);
        Append(v, unity);
        Append(v, unity);
        break;
    default: v = zero; break;
    }
    return v;
}

Settings FactorySettings(const SimNetSpeakerInfo& info)
{
    // The parameter set depends on the kind and the filter rate only; callers hold the plug-in's
    // lock, so the cache needs none of its own.
    static auto* cache = new std::map<std::pair<int, uint32_t>, Settings>; // outlives exit handlers
    const auto key = std::make_pair(info.kind, info.filter_rate);
    auto it = cache->find(key);
    if (it != cache->end())
        return it->second;
    Settings s;
    for (int type = 1; type <= 8; ++type)
        for (int sel = 0; sel <= 0xFF; ++sel)
            if (DspParamLength(info, type, sel) > 0)
                s.dsp[Key(type, sel)] = FactoryDspValue(info, type, sel);
    if (cache->size() < 64)
        cache->emplace(key, s);
    return s;
}

Bytes SoftwareAnswerText(const SimNetSpeakerInfo& info)
{
    Bytes t(info.model, info.model + strnlen(info.model, sizeof info.model));
    for (const auto& v : info.versions) {
        t.push_back(' ');
        t.insert(t.end(), v, v + strnlen(v, sizeof v));
    }
    return t;
}

void Network::reset()
{
    speakers.clear();
    interfaceType = '1';
    dspReadLength = 0;
    interfaceAttenuation = -1;
    interfaceSoundCard = -1;
}

int Network::add(const SimNetSpeakerInfo& info)
{
    Speaker s;
    s.info = info;
    s.current = FactorySettings(info);
    speakers.push_back(std::move(s));
    return static_cast<int>(speakers.size()) - 1;
}

void Network::powerUp(Speaker& s)
{
    s.rid = 0;
    s.current = s.stored ? *s.stored : FactorySettings(s.info);
    s.volume = -1;
    s.group = -1;
    s.bypass = -1;
    s.netMode = -1;
    s.standby = -1;
    s.testSignal.clear();
    s.commandCounts.fill(0);
}

Outcome Network::handleInterface(uint8_t cid, const Bytes& data, bool)
{
    Outcome out;
    out.answered = true;
    switch (cid) {
    case bus::kPoll:
        out.answer = data.empty() ? Status(bus::kAck, cid, bus::kHostAddr) : Status(bus::kNack, cid, bus::kHostAddr);
        break;
    case bus::kSoftwareQuery: {
        Bytes text{'K', 'V', 'T', 'I', 'F', ' ', '1', '.', '0', static_cast<uint8_t>(interfaceType)};
        out.answer = CloseAnswer(bus::kAck, text);
        break;
    }
    case bus::kSwitchBypass:
        if (data.size() == 1 && (data[0] == 16 || data[0] == 17)) {
            interfaceAttenuation = data[0];
            out.answer = Status(bus::kAck, cid, bus::kHostAddr);
        } else if (data.size() == 1 && (data[0] == 32 || data[0] == 33)) {
            interfaceSoundCard = data[0];
            out.answer = Status(bus::kAck, cid, bus::kHostAddr);
        } else {
            out.answer = Status(bus::kNack, cid, bus::kHostAddr);
        }
        break;
    default:
        unknownCommand = true;
        out.answer = Status(bus::kNoCanDo, cid, bus::kHostAddr);
        break;
    }
    return out;
}

Outcome Network::handle(const Bytes& f)
{
    Outcome out;
    if (f.size() < 5)
        return out; // no frame: destination, identifier, CRC and end marker at least
    const uint8_t dest = f[0];
    uint8_t cid = f[1];
    Bytes data(f.begin() + 2, f.end() - 3);
    bool prefixed = false;
    if (cid == bus::kLongFollows && !data.empty()) {
        prefixed = true;
        cid = data[0];
        data.erase(data.begin());
    }

    // The fault rules shared by every answering device: `process` runs the command and gives the
    // answer; `leaver` is the loudspeaker that leaves under SIMNET_FAULT_LEAVE_BUS.
    auto run = [&](uint8_t node, Speaker* leaver, const std::function<std::optional<Bytes>()>& process) {
        Outcome o;
        const int fault = takeFault ? takeFault(dest) : 0;
        o.fault = fault;
        switch (fault) {
        case SIMNET_FAULT_NO_ANSWER: return o;
        case SIMNET_FAULT_NO_ANSWER_NOTICE: o.notice = true; return o;
        case SIMNET_FAULT_LEAVE_BUS:
            if (leaver)
                leaver->online = false;
            o.notice = true;
            return o;
        case SIMNET_FAULT_NOCANDO:
        case SIMNET_FAULT_NACK:
            o.answered = true;
            o.answer = Status(fault == SIMNET_FAULT_NOCANDO ? bus::kNoCanDo : bus::kNack, cid, node);
            return o;
        default: break;
        }
        std::optional<Bytes> a = process();
        if (!a) {
            o.notice = true;
            return o;
        }
        o.answered = true;
        o.answer = std::move(*a);
        if (fault == SIMNET_FAULT_SHORT_ANSWER || fault == SIMNET_FAULT_LONG_ANSWER) {
            Bytes body(o.answer.begin() + 2, o.answer.end() - 3);
            if (fault == SIMNET_FAULT_SHORT_ANSWER && !body.empty())
                body.pop_back();
            if (fault == SIMNET_FAULT_LONG_ANSWER)
                body.push_back(0x00);
            o.answer = CloseAnswer(o.answer[1], body);
        } else if (fault == SIMNET_FAULT_BAD_CRC) {
            o.answer[o.answer.size() - 2] ^= 0x5A;
        }
        return o;
    };

    if (dest == bus::kHostAddr)
        return run(bus::kHostAddr, nullptr, [&] { return handleInterface(cid, data, prefixed).answer; });

    if (dest == bus::kBroadcastAddr && cid == bus::kRace) {
        Speaker* winner = nullptr;
        for (auto& s : speakers)
            if (s.online && s.rid == 0 && (!winner || s.info.uid < winner->info.uid))
                winner = &s;
        if (!winner) {
            out.notice = true;
            return out;
        }
        if (!data.empty())
            error("race frame with data bytes");
        return run(0, winner, [&]() -> std::optional<Bytes> {
            for (auto& s : speakers)
                if (s.online && s.rid == 0)
                    s.commandCounts[cid]++;
            return CloseAnswer(bus::kAck, Word24(winner->info.uid));
        });
    }

    if (dest == bus::kBroadcastAddr) {
        for (auto& s : speakers)
            if (s.online)
                apply(s, cid, data, prefixed, false);
        return out;
    }

    if (dest == bus::kMulticastAddr && cid == bus::kSetRid) {
        std::vector<Speaker*> takers;
        uint32_t uid = 0;
        if (data.size() == 4) {
            uid = static_cast<uint32_t>(data[0]) << 16 | static_cast<uint32_t>(data[1]) << 8 | data[2];
            for (auto& s : speakers)
                if (s.online && s.rid == 0 && s.info.uid == uid)
                    takers.push_back(&s);
        } else {
            error(Text("address assignment with %d data bytes (4 wanted)", static_cast<int>(data.size())));
        }
        if (takers.empty()) {
            out.notice = true;
            return out;
        }
        const int rid = data[3];
        Outcome o = run(static_cast<uint8_t>(rid), takers.front(), [&]() -> std::optional<Bytes> {
            if (rid < bus::kFirstRid || rid > bus::kLastRid) {
                error(Text("address assignment of running ID %d, outside 2..124", rid));
                return Status(bus::kNack, cid, bus::kMulticastAddr);
            }
            for (auto& s : speakers)
                if (s.online && s.rid == rid)
                    error(Text("running ID %d given while another loudspeaker holds it", rid));
            for (Speaker* t : takers) {
                t->rid = rid;
                t->commandCounts[cid]++;
            }
            return Status(bus::kAck, cid, static_cast<uint8_t>(rid));
        });
        if (takers.size() > 1 && o.answered)
            o.answer[o.answer.size() - 2] ^= 0x33; // answers collide
        return o;
    }

    if (dest == bus::kMulticastAddr) {
        for (auto& s : speakers)
            if (s.online && s.rid == 0)
                apply(s, cid, data, prefixed, false);
        return out;
    }

    if (dest >= bus::kFirstRid && dest <= bus::kLastRid) {
        std::vector<Speaker*> holders;
        for (auto& s : speakers)
            if (s.online && s.rid == dest)
                holders.push_back(&s);
        if (holders.empty()) {
            out.notice = true;
            return out;
        }
        if (holders.size() > 1)
            error(Text("%d loudspeakers hold running ID %d", static_cast<int>(holders.size()), dest));
        Outcome o = run(dest, holders.front(), [&]() -> std::optional<Bytes> {
            std::optional<Bytes> first;
            for (Speaker* h : holders) {
                auto a = apply(*h, cid, data, prefixed, true);
                if (!first)
                    first = a;
            }
            return first;
        });
        if (holders.size() > 1 && o.answered)
            o.answer[o.answer.size() - 2] ^= 0x33; // answers collide
        return o;
    }

    error(Text("frame to address 0x%02X, which no device can hold", dest));
    return out;
}

std::optional<Bytes> Network::apply(Speaker& s, uint8_t cid, const Bytes& data, bool prefixed, bool addressed)
{
    const uint8_t node = static_cast<uint8_t>(s.rid);
    const int kind = s.info.kind;
    const bool sub = kind == SIMNET_SUBWOOFER;
    const bool monitor = IsMonitor(kind);
    const bool audio = sub || monitor;
    s.commandCounts[cid]++;
    auto ack = [&] { return Status(bus::kAck, cid, node); };
    auto nack = [&] { return Status(bus::kNack, cid, node); };
    auto nocando = [&] { return Status(bus::kNoCanDo, cid, node); };
    auto longCommand = [&] {
        if (!prefixed)
            error(Text("long-running command 0x%02X sent without its prefix", cid));
    };

    switch (cid) {
    case bus::kPoll:
    case bus::kStayOnline: return data.empty() ? ack() : nack();
    case bus::kMinMaxSpl:
        if (!data.empty())
            return nack();
        return CloseAnswer(bus::kAck, Bytes(s.info.spl, s.info.spl + 4));
    case bus::kSoftwareQuery:
        if (!data.empty())
            return nack();
        return CloseAnswer(bus::kAck, SoftwareAnswerText(s.info));
    case bus::kUidQuery:
        if (!data.empty())
            return nack();
        return CloseAnswer(bus::kAck, Word24(s.info.uid));
    case bus::kSoftReset: {
        if (!data.empty())
            return nack();
        Bytes a = ack();
        powerUp(s);
        s.commandCounts[cid] = 1;
        return a;
    }
    case bus::kStandby:
        if (data.size() != 1 || data[0] > 1)
            return nack();
        s.standby = data[0];
        return ack();
    case bus::kGroup:
        if (data.size() != 1)
            return nack();
        s.group = data[0];
        return ack();
    case bus::kSwitchBypass:
        if (data.size() != 1)
            return nack();
        s.bypass = data[0];
        return ack();
    case bus::kVolumeFraction:
        if (!audio)
            return nocando();
        if (data.size() != 3)
            return nack();
        s.volume =
            static_cast<int32_t>(static_cast<uint32_t>(data[0]) << 16 | static_cast<uint32_t>(data[1]) << 8 | data[2]);
        return ack();
    case bus::kSetInput: {
        if (!audio)
            return nocando();
        if (data.size() != 2)
            return nack();
        const int input = data[0] >> 4;
        if (input > 4 || (monitor && input != 0))
            return nack();
        s.current.inputs[static_cast<size_t>(input)] = data;
        return ack();
    }
    case bus::kDspCoeff:
        if (!audio)
            return nocando();
        return applyDsp(s, data, node);
    case bus::kSetLfe:
        if (!sub)
            return nocando();
        if (data.size() != 2)
            return nack();
        s.current.lfe = data;
        return ack();
    case bus::kLfeQuery: {
        if (!sub)
            return nocando();
        if (!data.empty())
            return nack();
        const uint8_t b0 = s.current.lfe.empty() ? 0 : s.current.lfe[0];
        const uint8_t b1 = s.current.lfe.empty() ? 0 : s.current.lfe[1];
        return CloseAnswer(bus::kAck, {static_cast<uint8_t>((b0 & 0x07) | (s.info.lfe_switch ? 0x08 : 0)), b1});
    }
    case bus::kSubDaisyChain:
        if (!sub)
            return nocando();
        if (data.size() != 1 || data[0] > 1)
            return nack();
        s.current.daisyChain = data[0];
        return ack();
    case bus::kBassManage:
        if (!sub)
            return nocando();
        if (data.size() != 3)
            return nack();
        s.current.bassManage = data;
        return ack();
    case bus::kBassManageXo:
        if (!monitor)
            return nocando();
        if (data.size() != 1)
            return nack();
        s.current.bassManageXo = data[0];
        return ack();
    case bus::kNetSettings: return applyNetSettings(s, data, prefixed, node);
    case bus::kLoadDspCode:
        if (!audio)
            return nocando();
        longCommand();
        return data.size() == 1 ? ack() : nack();
    case bus::kTestSignals:
        if (!audio)
            return nocando();
        if (data.size() != 1 && data.size() != 4 && data.size() != 7 && data.size() != 10)
            return nack();
        s.testSignal = data;
        return ack();
    case bus::kWriteFlash:
    case bus::kEraseFlash: longCommand(); return nocando();
    default:
        (void)addressed;
        unknownCommand = true;
        return nocando();
    }
}

std::optional<Bytes> Network::applyDsp(Speaker& s, const Bytes& data, uint8_t node)
{
    auto status = [&](uint8_t st) { return Status(st, bus::kDspCoeff, node); };
    if (data.size() < 2)
        return status(bus::kNack);
    const uint8_t t = data[0];
    const int type = t & 0x0F;
    const int sel = data[1];
    if (type < 1 || type > 8)
        return status(bus::kNoCanDo);
    if (t & kReadFlag) {
        if (data.size() != 2)
            return status(bus::kNack);
        const int length = DspParamLength(s.info, type, sel);
        if (length == 0)
            return status(bus::kNoCanDo);
        if (t & kMaxFlag) {
            if (type != kTypeDelay || sel != 0)
                return status(bus::kNoCanDo);
            return CloseAnswer(bus::kAck, Word24(s.info.max_delay));
        }
        Bytes value = s.current.dsp[Key(type, sel)];
        if (value.size() < static_cast<size_t>(dspReadLength))
            value.resize(static_cast<size_t>(dspReadLength), 0);
        return CloseAnswer(bus::kAck, value);
    }
    if (t & 0x70)
        return status(bus::kNack); // flags that a write cannot carry
    const size_t wanted = 2 + static_cast<size_t>(WriteValueLength(type));
    if (data.size() != wanted) {
        error(Text("DSP parameter write of type %d with %d data bytes", type, static_cast<int>(data.size())));
        return status(bus::kNack);
    }
    if (DspParamLength(s.info, type, sel) == 0)
        return status(bus::kNoCanDo);
    s.current.dsp[Key(type, sel)] = Bytes(data.begin() + 2, data.end());
    s.writeCounts[Key(type, sel)]++;
    return status(bus::kAck);
}

std::optional<Bytes> Network::applyNetSettings(Speaker& s, const Bytes& data, bool prefixed, uint8_t node)
{
    auto status = [&](uint8_t st) { return Status(st, bus::kNetSettings, node); };
    if (data.size() != 1)
        return status(bus::kNack);
    const uint8_t mode = data[0];
    switch (mode) {
    case 0:
    case 1: s.netMode = mode; return status(bus::kAck);
    case 2:
        if (!prefixed)
            error("network-settings save sent without its prefix");
        s.stored = s.current;
        s.storeCount++;
        return status(bus::kAck);
    case 3:
        if (!prefixed)
            error("network-settings recall sent without its prefix");
        s.current = s.stored ? *s.stored : FactorySettings(s.info); // an unused memory holds the factory settings
        s.recallCount++;
        return status(bus::kAck);
    case 4: {
        if (prefixed)
            error("network-settings switch read sent with the prefix");
        const size_t n = s.info.kind == SIMNET_SUBWOOFER ? 3 : 4;
        return CloseAnswer(bus::kAck, Bytes(s.info.switches, s.info.switches + n));
    }
    default: return status(bus::kNack);
    }
}

} // namespace simnet
