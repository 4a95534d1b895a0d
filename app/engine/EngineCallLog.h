// A log of the engine calls made through CEngineAPI, in order, for tests. Off by default; while
// off the facade pays one relaxed atomic load per call.
//
// Each entry is the entry point's name and its arguments as "a, b, c": numbers in decimal,
// booleans as true/false, character buffers as their text in double quotes (up to the first NUL,
// at most 304 bytes; an output buffer not yet written logs as whatever it held), other pointers
// as "@".
#pragma once

#include <chrono>
#include <string>
#include <type_traits>
#include <vector>

struct EngineCall {
    std::string name;
    std::string args;
    std::chrono::steady_clock::time_point at;
    std::string text() const { return name + "(" + args + ")"; }
};

void SetEngineCallLog(bool on);
bool EngineCallLogOn();
// The calls logged since the last take, as "Name(args)", and empties the log.
std::vector<std::string> TakeEngineCallLog();
// The same with their times.
std::vector<EngineCall> TakeEngineCalls();

namespace engine_log {

void Append(const char* name, std::string args);

void Format(std::string& out, bool v);
void Format(std::string& out, char v);
void Format(std::string& out, signed char v);
void Format(std::string& out, unsigned char v);
void Format(std::string& out, int v);
void Format(std::string& out, unsigned int v);
void Format(std::string& out, long v);
void Format(std::string& out, unsigned long v);
void Format(std::string& out, float v);
void Format(std::string& out, double v);
void Format(std::string& out, const char* text);
void FormatPointer(std::string& out);

template <class T>
void FormatOne(std::string& out, const T& v)
{
    if constexpr (std::is_pointer_v<T> && !std::is_same_v<T, char*> && !std::is_same_v<T, const char*>)
        FormatPointer(out);
    else
        Format(out, v);
}

template <class... A>
void Log(const char* name, const A&... a)
{
    std::string args;
    bool first = true;
    ((args += first ? "" : ", ", first = false, FormatOne(args, a)), ...);
    Append(name, std::move(args));
}

} // namespace engine_log
