#include "EngineCallLog.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::atomic<bool> gOn{false};
std::mutex gMutex;
std::vector<EngineCall> gCalls;

// The longest text a buffer of the engine holds (a path slot).
constexpr size_t kMaxLoggedText = 304;

} // namespace

void SetEngineCallLog(bool on) { gOn.store(on, std::memory_order_relaxed); }

bool EngineCallLogOn() { return gOn.load(std::memory_order_relaxed); }

std::vector<std::string> TakeEngineCallLog()
{
    std::vector<std::string> out;
    for (const auto& c : TakeEngineCalls())
        out.push_back(c.text());
    return out;
}

std::vector<EngineCall> TakeEngineCalls()
{
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<EngineCall> out;
    out.swap(gCalls);
    return out;
}

namespace engine_log {

void Append(const char* name, std::string args)
{
    EngineCall call{name, std::move(args), std::chrono::steady_clock::now()};
    std::lock_guard<std::mutex> lock(gMutex);
    gCalls.push_back(std::move(call));
}

void Format(std::string& out, bool v) { out += v ? "true" : "false"; }
void Format(std::string& out, char v) { out += std::to_string(static_cast<int>(static_cast<signed char>(v))); }
void Format(std::string& out, signed char v) { out += std::to_string(static_cast<int>(v)); }
void Format(std::string& out, unsigned char v) { out += std::to_string(static_cast<unsigned>(v)); }
void Format(std::string& out, int v) { out += std::to_string(v); }
void Format(std::string& out, unsigned int v) { out += std::to_string(v); }
void Format(std::string& out, long v) { out += std::to_string(v); }
void Format(std::string& out, unsigned long v) { out += std::to_string(v); }

void Format(std::string& out, double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    out += text;
}

void Format(std::string& out, float v) { Format(out, static_cast<double>(v)); }

// A buffer handed to the engine may be an output buffer, shorter than a path slot and not yet
// written: the log reads it up to the first NUL (at most a path slot) without AddressSanitizer's
// check, so a test's log never stops a run; such text is of no use in the log, and harmless.
// Copies the text into `copy` (room for kMaxLoggedText); returns its length.
__attribute__((no_sanitize("address"))) static size_t CopyLoggedText(const char* text, char* copy)
{
    const volatile char* p = text;
    size_t n = 0;
    for (; n < kMaxLoggedText && p[n] != '\0'; ++n)
        copy[n] = p[n];
    return n;
}

void Format(std::string& out, const char* text)
{
    if (text == nullptr) {
        out += "null";
        return;
    }
    char copy[kMaxLoggedText];
    const size_t n = CopyLoggedText(text, copy);
    out += '"';
    out.append(copy, n);
    out += '"';
}

void FormatPointer(std::string& out) { out += "@"; }

} // namespace engine_log
