// A stand-in for the MATLAB Compiler Runtime's library, for the launcher tests. It implements the
// entry points the launchers call with the launchers' own declarations, records each call and its
// arguments, and does what it is told through the environment:
//   KVT_STANDIN_LOG            file that each event is appended to, one line per event
//   KVT_STANDIN_FAIL           comma-separated entry points that fail (return false)
//   KVT_STANDIN_RESULT         what mclMain returns (default 0)
//   KVT_STANDIN_RUNMAIN_RESULT when set, mclRunMain returns it without running the body
//   KVT_STANDIN_PRINT          text the component writes through the print handler
//   KVT_STANDIN_ERROR          text the component writes through the error handler
//   KVT_STANDIN_HOST           component name: before running the body, mclRunMain uses the
//                              program's exported NameTerminate / NameInitialize /
//                              NameInitializeWithHandlers as a host of the component would
// An event line is its name followed by key=value fields; values are percent-encoded, so every
// byte of an argument is recorded as it came.
// Built once whole and once without each entry point (KVT_STANDIN_OMIT_<name>).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "McrTypes.h"

// Each entry point reads its orders from the environment, fills an Event, and the event's
// destructor appends the finished line to the log. Lines therefore appear in the order in which
// events end, and scopes are closed before control passes to code that logs too. A successful
// instance creation stores the two output handlers in file-wide pointers, which mclMain calls
// later. The handles given out are addresses of two static objects, so later calls can log by a
// fixed word which handle came back. mclRunMain either returns a fixed number or calls the body it
// was given, after an optional run of the host steps.
struct McrInstance {
    int unused;
};

namespace {

// Nothing reads the content of these two objects. They exist for their distinct addresses, which
// InstanceName compares.
McrInstance g_created{0};
McrInstance g_failed{0}; // what a failed creation leaves in the caller's handle

// Blank, '%', '=' and line break are outside the kept set, so a reader can split a line at blanks
// and a field at its '='. "a b" becomes "a%20b", and an empty value stays empty.
std::string Encode(std::string_view bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char byte : bytes) {
        // Without the unsigned value a byte such as 0xC3 could be negative where char is signed,
        // and c >> 4 would index outside the digits. As unsigned it gives 12 and 3, so "%C3".
        const unsigned char c = static_cast<unsigned char>(byte);
        // strchr also finds the terminating zero of its set, so without the c != 0 test a zero
        // byte would go into the log raw instead of as "%00".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            (c != 0 && std::strchr("_./:-+$", c) != nullptr)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// A null text is recorded as "%00", which no zero-terminated text can give.
std::string Encode(const char* text) { return text == nullptr ? "%00" : Encode(std::string_view(text)); }

// One log line, written when the object ends: a temporary writes at the end of its statement, a
// named event at the end of its scope. The adding methods return the event itself so that fields
// can be chained.
class Event {
public:
    explicit Event(const char* name)
        : line_(name)
    {
    }
    // Appends the value as it stands, so a caller that comes here directly must pass text without
    // blanks or line breaks. Text does the encoding first.
    Event& Add(const char* key, const std::string& encoded)
    {
        line_ += ' ';
        line_ += key;
        line_ += '=';
        line_ += encoded;
        return *this;
    }
    Event& Text(const char* key, const char* text) { return Add(key, Encode(text)); }
    Event& Number(const char* key, long long value) { return Add(key, std::to_string(value)); }
    // With no log named, or one that cannot be opened, the event is dropped and the program under
    // test runs on undisturbed.
    ~Event()
    {
        const char* log = std::getenv("KVT_STANDIN_LOG");
        if (log == nullptr || log[0] == '\0')
            return;
        // The file is opened anew for each event and in append mode, so a line lands behind those
        // already there and no descriptor stays open between calls.
        const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        // The break joins the line before the write, so that the whole event goes out in a single
        // call.
        line_ += '\n';
        const ssize_t written = write(fd, line_.data(), line_.size());
        (void)written;
        close(fd);
    }

private:
    std::string line_;
};

// Whether the entry point is listed as failing. The library variants leave out entry points, and a
// variant may then have no caller for a helper, hence the maybe_unused marks here and below.
[[maybe_unused]] bool Fails(const char* entry)
{
    const char* list = std::getenv("KVT_STANDIN_FAIL");
    if (list == nullptr)
        return false;
    // Commas around both the list and the name let only whole names match: "mclMain" is not found
    // in a list holding a longer name that contains it. A blank after a comma would prevent a
    // match.
    const std::string names = std::string(",") + list + ",";
    return names.find(std::string(",") + entry + ",") != std::string::npos;
}

// An empty value counts as unset and gives the fallback. atoi reads "-1" as -1 and gives 0 for
// text that does not start with a number.
[[maybe_unused]] int EnvNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? std::atoi(value) : fallback;
}

// Turns a handle into a word that is the same in each run, unlike an address. "other" means a
// handle that this library did not give out.
[[maybe_unused]] const char* InstanceName(HMCRINSTANCE instance)
{
    if (instance == nullptr)
        return "null";
    if (instance == &g_created)
        return "created";
    if (instance == &g_failed)
        return "failed";
    return "other";
}

// Handlers of a host that creates the instance itself.
int HostErrorHandler(const char* text) { return static_cast<int>(std::strlen(text)); }
// Writes nothing and returns just the length, 4 for "oops". Its address is what lets HandlerName
// tell a host's handler from the program's.
int HostPrintHandler(const char* text) { return static_cast<int>(std::strlen(text)); }

// "program" is found by exclusion: it stands for a handler that is neither null nor one of the two
// host handlers.
[[maybe_unused]] const char* HandlerName(mclOutputHandlerFcn handler)
{
    if (handler == nullptr)
        return "null";
    if (handler == &HostErrorHandler || handler == &HostPrintHandler)
        return "host";
    return "program";
}

// The handlers of the latest successful creation. Ending an instance does not clear them; the next
// successful creation replaces both.
mclOutputHandlerFcn g_error_handler = nullptr;
mclOutputHandlerFcn g_print_handler = nullptr;

// The arguments share the key "arg" and keep their order, so the reader gets the vector back. argv
// must have argc readable entries.
[[maybe_unused]] void Arguments(Event& event, int argc, const char** argv)
{
    event.Number("argc", argc);
    for (int i = 0; i < argc; ++i)
        event.Text("arg", argv[i]);
}

// Whether the program's exported names are visible to the runtime, where a runtime finds them.
[[maybe_unused]] std::string ExportsSeen(const mclComponentData* data)
{
    const std::string name = data->component_name;
    std::string missing;
    auto check = [&missing](const std::string& symbol, const void* expected) {
        // RTLD_DEFAULT searches the global scope, where the running program's names are found only
        // if it exports them dynamically.
        void* found = dlsym(RTLD_DEFAULT, symbol.c_str());
        // For the record and its keys the address must also match the one handed over, so a second
        // definition of the same name counts as missing. Functions pass null and need only be
        // present.
        if (found == nullptr || (expected != nullptr && found != expected)) {
            missing += (missing.empty() ? "" : ",") + symbol;
        }
    };
    check("__MCC_" + name + "_component_data", data);
    check("__MCC_" + name + "_public_key", data->public_key);
    check("__MCC_" + name + "_session_key", data->session_key);
    check(name + "Initialize", nullptr);
    check(name + "InitializeWithHandlers", nullptr);
    check(name + "Terminate", nullptr);
    check("run_main", nullptr);
    check("main", nullptr);
    return missing.empty() ? "ok" : missing;
}

[[maybe_unused]] void List(Event& event, const char* key, const char** items, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        event.Text(key, items[i]);
}

// Plays a host that ends, starts twice, ends, starts with its own handlers and ends again. The
// closing end leaves no host instance in place when mclRunMain goes on to run the body.
[[maybe_unused]] void RunHost(const char* name)
{
    using Init = bool (*)();
    using InitWith = bool (*)(mclOutputHandlerFcn, mclOutputHandlerFcn);
    using Term = void (*)();
    const std::string base = name;
    auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, (base + "Initialize").c_str()));
    auto init_with = reinterpret_cast<InitWith>(dlsym(RTLD_DEFAULT, (base + "InitializeWithHandlers").c_str()));
    auto term = reinterpret_cast<Term>(dlsym(RTLD_DEFAULT, (base + "Terminate").c_str()));
    // All three functions are needed for the sequence; if one is absent, a "lookup" step is logged
    // and none is called.
    if (init == nullptr || init_with == nullptr || term == nullptr) {
        Event("host").Text("step", "lookup").Number("result", 0);
        return;
    }
    // The first end comes before an instance exists, which shows what Terminate does with nothing
    // to end.
    term();
    Event("host").Text("step", "Terminate");
    // init() runs while this temporary event is still being built, so the lines of the runtime
    // calls it makes come before the host line.
    Event("host").Text("step", "Initialize").Number("result", init());
    // Starting again without an end in between shows whether a second instance gets made.
    Event("host").Text("step", "Initialize").Number("result", init());
    term();
    Event("host").Text("step", "Terminate");
    Event("host")
        .Text("step", "InitializeWithHandlers")
        .Number("result", init_with(HostErrorHandler, HostPrintHandler));
    term();
    Event("host").Text("step", "Terminate");
}

// Runs when the library is loaded, before an entry point can be called, so the log shows a load
// even if the program then turns the library down.
__attribute__((constructor)) void Loaded()
{
    Dl_info info{};
    // Asking for the address of a function of its own gives the path under which this library was
    // loaded, which tells the copies of the library apart.
    if (dladdr(reinterpret_cast<void*>(&Loaded), &info) != 0 && info.dli_fname != nullptr) {
        Event("load").Text("path", info.dli_fname);
    } else {
        Event("load").Text("path", "");
    }
}

} // namespace

extern "C" {

#ifndef KVT_STANDIN_OMIT_mclInitializeApplication
__attribute__((visibility("default"))) bool mclInitializeApplication(const char** options, std::size_t count)
{
    const bool ok = !Fails("mclInitializeApplication");
    Event event("mclInitializeApplication");
    event.Number("count", static_cast<long long>(count));
    List(event, "option", options, count);
    event.Number("result", ok);
    return ok;
}
#endif

#ifndef KVT_STANDIN_OMIT_mclTerminateApplication
__attribute__((visibility("default"))) bool mclTerminateApplication(void)
{
    const bool ok = !Fails("mclTerminateApplication");
    Event("mclTerminateApplication").Number("result", ok);
    return ok;
}
#endif

#ifndef KVT_STANDIN_OMIT_mclRunMain
__attribute__((visibility("default"))) int mclRunMain(mclMainFcnType run_main, int argc, const char** argv)
{
    {
        // The inner scope ends the event before the body or the host runs, so this line precedes
        // those of the calls made from inside.
        Event event("mclRunMain");
        event.Text("body", run_main != nullptr ? "given" : "null");
        Arguments(event, argc, argv);
    }
    const char* fixed = std::getenv("KVT_STANDIN_RUNMAIN_RESULT");
    // A fixed result wins over the host steps as well: neither they nor the body run.
    if (fixed != nullptr && fixed[0] != '\0')
        return std::atoi(fixed);
    const char* host = std::getenv("KVT_STANDIN_HOST");
    if (host != nullptr && host[0] != '\0')
        RunHost(host);
    return run_main(argc, argv);
}
#endif

#ifndef KVT_STANDIN_OMIT_mclmcrInitialize
__attribute__((visibility("default"))) bool mclmcrInitialize(void)
{
    const bool ok = !Fails("mclmcrInitialize");
    Event("mclmcrInitialize").Number("result", ok);
    return ok;
}
#endif

#ifndef KVT_STANDIN_OMIT_mclInitializeComponentInstance
__attribute__((visibility("default"))) bool
mclInitializeComponentInstance(HMCRINSTANCE* instance, mclComponentData* data, bool flag, int component_type,
                               int language_type, mclOutputHandlerFcn error_handler, mclOutputHandlerFcn print_handler)
{
    const bool ok = !Fails("mclInitializeComponentInstance");
    Event event("mclInitializeComponentInstance");
    // The handle is read before it is overwritten below, so the log shows what the caller had in
    // it at the time of the call.
    event.Text("handle", instance == nullptr ? "null" : InstanceName(*instance))
        .Number("flag", flag)
        .Number("type", component_type)
        .Number("language", language_type)
        .Text("error", HandlerName(error_handler))
        .Text("print", HandlerName(print_handler));
    // A null record leaves out these fields but still logs the call and its result.
    if (data != nullptr) {
        event.Text("name", data->component_name)
            .Text("root", data->component_root)
            .Text("public_key", data->public_key)
            .Text("session_key", data->session_key)
            .Number("matlabpath_count", static_cast<long long>(data->matlabpath_count));
        List(event, "matlabpath", data->matlabpath, data->matlabpath_count);
        event.Number("classpath_count", static_cast<long long>(data->classpath_count))
            .Number("libpath_count", static_cast<long long>(data->libpath_count))
            .Number("app_option_count", static_cast<long long>(data->app_option_count))
            .Number("run_option_count", static_cast<long long>(data->run_option_count));
        List(event, "run_option", data->run_options, data->run_option_count);
        event.Text("component_id", data->component_id)
            .Number("warning_count", static_cast<long long>(data->warning_state_count));
        List(event, "warning", data->warning_state, data->warning_state_count);
        event.Text("path", data->path).Add("exports", ExportsSeen(data));
    }
    event.Number("result", ok);
    // A failed creation still sets the handle, to g_failed. A caller that passes it on in spite of
    // the false result then shows up as "failed" in the log.
    if (instance != nullptr)
        *instance = ok ? &g_created : &g_failed;
    if (ok) {
        g_error_handler = error_handler;
        g_print_handler = print_handler;
    }
    return ok;
}
#endif

#ifndef KVT_STANDIN_OMIT_mclMain
__attribute__((visibility("default"))) int mclMain(HMCRINSTANCE instance, int argc, const char** argv, const char* name,
                                                   int nlhs)
{
    const int result = EnvNumber("KVT_STANDIN_RESULT", 0);
    {
        // The event ends before the handlers are called, so the mclMain line comes ahead of the
        // output it causes. The result is already known here.
        Event event("mclMain");
        event.Text("instance", InstanceName(instance));
        Arguments(event, argc, argv);
        event.Text("name", name).Number("nlhs", nlhs).Number("result", result);
    }
    // Only an unset variable skips the handler; an empty one calls it with an empty text. The
    // print text goes out before the error text.
    if (const char* text = std::getenv("KVT_STANDIN_PRINT"); text != nullptr && g_print_handler) {
        const int returned = g_print_handler(text);
        Event("handler").Text("kind", "print").Text("text", text).Number("returned", returned);
    }
    if (const char* text = std::getenv("KVT_STANDIN_ERROR"); text != nullptr && g_error_handler) {
        const int returned = g_error_handler(text);
        Event("handler").Text("kind", "error").Text("text", text).Number("returned", returned);
    }
    return result;
}
#endif

#ifndef KVT_STANDIN_OMIT_mclWaitForFiguresToDie
__attribute__((visibility("default"))) void mclWaitForFiguresToDie(HMCRINSTANCE instance)
{
    Event("mclWaitForFiguresToDie").Text("instance", InstanceName(instance));
}
#endif

#ifndef KVT_STANDIN_OMIT_mclTerminateInstance
__attribute__((visibility("default"))) bool mclTerminateInstance(HMCRINSTANCE* instance)
{
    const bool ok = !Fails("mclTerminateInstance");
    Event("mclTerminateInstance")
        .Text("instance", instance == nullptr ? "null" : InstanceName(*instance))
        .Number("result", ok);
    // The caller's handle is cleared even when the call reports failure, after its name has been
    // logged.
    if (instance != nullptr)
        *instance = nullptr;
    return ok;
}
#endif

#ifndef KVT_STANDIN_OMIT_mclWrite
__attribute__((visibility("default"))) int mclWrite(int fd, const void* data, std::size_t size)
{
    // The bytes really go to the descriptor. The result is logged as write gave it, and the data
    // field holds the full request.
    const ssize_t written = write(fd, data, size);
    Event("mclWrite")
        .Number("fd", fd)
        .Add("data", Encode(std::string_view(static_cast<const char*>(data), size)))
        .Number("result", written);
    return static_cast<int>(written);
}
#endif

#ifndef KVT_STANDIN_OMIT_separatePathName
__attribute__((visibility("default"))) void separatePathName(const char* path, char* buffer, std::size_t size)
{
    // The folder: everything before the last '/', cut to the buffer.
    std::string folder;
    // "/opt/bin/Ringtest" gives "/opt/bin". A null path, one without '/', and one whose only '/'
    // comes first give an empty folder.
    if (path != nullptr) {
        const char* slash = std::strrchr(path, '/');
        if (slash != nullptr)
            folder.assign(path, static_cast<std::size_t>(slash - path));
    }
    // The test keeps size - 1 from wrapping round at 0. With size 5, "/opt/bin" is cut to "/opt"
    // and its terminating zero.
    if (size > 0) {
        const std::size_t n = folder.size() < size - 1 ? folder.size() : size - 1;
        std::memcpy(buffer, folder.data(), n);
        buffer[n] = '\0';
    }
    Event("separatePathName")
        .Text("path", path)
        .Number("size", static_cast<long long>(size))
        .Text("folder", size > 0 ? buffer : "");
}
#endif

} // extern "C"
