// The calculation-component launchers, run as programs against the stand-in runtime library
// (McrStandIn.cpp): the order of the runtime calls, the arguments handed on, failures at each
// step, exit statuses, the search for the runtime library, and what the programs export.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ComponentLauncher.h"
#include "ElfSymbols.h"
#include "McrRuntime.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// What the build gave the launchers (compiled in, so that this test runs the same from ctest, from
// a shell and from any folder).
std::string Built(const std::string& name)
{
    // The macros must be defined when this test is compiled; the map is built once, on first use.
    static const std::map<std::string, std::string> values = {
        {"KVT_MCR_ARCH", KVT_TEST_MCR_ARCH},
        {"KVT_TEST_PUBLIC_KEY", KVT_TEST_PUBLIC_KEY},
        {"KVT_TEST_Ringtest_SESSION_KEY", KVT_TEST_Ringtest_SESSION_KEY},
        {"KVT_TEST_Ringtest_COMPONENT_ID", KVT_TEST_Ringtest_COMPONENT_ID},
        {"KVT_TEST_Ringtest_BUILD_FOLDER_1", KVT_TEST_Ringtest_BUILD_FOLDER_1},
        {"KVT_TEST_Ringtest_BUILD_FOLDER_2", KVT_TEST_Ringtest_BUILD_FOLDER_2},
        {"KVT_TEST_zerowoof1_SESSION_KEY", KVT_TEST_zerowoof1_SESSION_KEY},
        {"KVT_TEST_zerowoof1_COMPONENT_ID", KVT_TEST_zerowoof1_COMPONENT_ID},
        {"KVT_TEST_zerowoof1_BUILD_FOLDER_1", KVT_TEST_zerowoof1_BUILD_FOLDER_1},
        {"KVT_TEST_zerowoof1_BUILD_FOLDER_2", KVT_TEST_zerowoof1_BUILD_FOLDER_2},
    };
    const auto found = values.find(name);
    // An unknown name gives an empty text and no failure. The checks on the lengths of the keys
    // and the component identifier keep two empty texts from passing as equal.
    return found != values.end() ? found->second : "";
}

// The folder of this test program in the build tree; the launchers and the stand-ins are found
// from it.
fs::path TestFolder()
{
    // /proc/self/exe names the running file whatever the working folder or argv[0], and canonical
    // resolves it to the real path.
    static const fs::path folder = fs::canonical("/proc/self/exe").parent_path();
    return folder;
}

// ---- the stand-in's log ----

std::string Decode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the '%': in "%41" i + 2 is 2, below the size 3. A cut escape
        // such as "%4" is kept as plain characters.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// One line of the log as read back. The fields are a list and not a map because keys such as "arg"
// and "matlabpath" repeat and their order is part of what is checked.
struct Event {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;

    std::vector<std::string> All(const std::string& key) const
    {
        std::vector<std::string> values;
        for (const auto& [k, v] : fields) {
            if (k == key)
                values.push_back(v);
        }
        return values;
    }
    // For a key that must occur exactly once. Another count is reported as a test failure without
    // ending the test, and the first value or an empty text is returned.
    std::string Get(const std::string& key) const
    {
        const std::vector<std::string> values = All(key);
        EXPECT_EQ(values.size(), 1u) << name << " field " << key;
        return values.empty() ? std::string() : values.front();
    }
};

std::vector<Event> ReadLog(const fs::path& path)
{
    std::vector<Event> events;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Event event;
        words >> event.name;
        std::string word;
        while (words >> word) {
            // The first '=' ends the key; one inside an encoded value is written as "%3D". A field
            // such as "root=" gives an empty value.
            const std::size_t eq = word.find('=');
            event.fields.emplace_back(word.substr(0, eq), Decode(word.substr(eq + 1)));
        }
        events.push_back(std::move(event));
    }
    return events;
}

// ---- the two programs ----

struct Program {
    std::string name;
    std::string runtime_file; // the runtime library's file name
    std::string version;
    std::string runtime_folder; // below share/vartelo/kvt/VAZo/lib/
    // True when the output handlers write with mclWrite, false when they use the program's own
    // streams. It decides which mclWrite events are expected and whether a library without that
    // entry point is accepted.
    bool writes_through_runtime;
    // Compared in this order, since the MATLAB path is checked as a whole list.
    std::vector<std::string> path_tail; // the last folders of the MATLAB path
    std::vector<std::string> warnings;
};

// The two launchers and the values in which they differ. The list lives for the whole run, so
// references into it stay valid.
const std::vector<Program>& Programs()
{
    static const std::vector<Program> programs = {
        {"Ringtest",
         "libmwmclmcrrt.so.7.7",
         "7.7",
         "v77",
         true,
         {"toolbox/local/", "toolbox/optim/optim/", "toolbox/shared/optimlib/", "toolbox/signal/signal/",
          "toolbox/shared/spcuilib/"},
         {"off:MATLAB:dispatcher:nameConflict"}},
        {"zerowoof1",
         "libmwmclmcrrt.so.7.5",
         "7.5",
         "v75",
         false,
         {"toolbox/local/", "toolbox/compiler/", "toolbox/optim/", "toolbox/shared/optimlib/", "toolbox/signal/signal/",
          "toolbox/signal/sigtools/", "toolbox/stats/"},
         {}},
    };
    return programs;
}

// Each name also selects a library built without that entry point, so an addition here needs a
// matching library from the build.
const std::vector<std::string> kEntryPoints = {
    "mclInitializeApplication", "mclTerminateApplication",        "mclRunMain",
    "mclmcrInitialize",         "mclInitializeComponentInstance", "mclMain",
    "mclWaitForFiguresToDie",   "mclTerminateInstance",           "mclWrite",
    "separatePathName"};

// lexically_normal removes ".." from the text without resolving links. Tests therefore apply
// canonical where they compare with a path the program found for itself.
fs::path BinFolder() { return (TestFolder() / KVT_TEST_BIN_FROM_TESTS).lexically_normal(); }
fs::path Launcher(const Program& program) { return BinFolder() / program.name; }
// With no name given this is the whole library; "mclMain" gives libmcr_standin_no_mclMain.so.
fs::path StandIn(const std::string& omitted = "")
{
    return (TestFolder() / KVT_TEST_STANDINS_FROM_TESTS).lexically_normal() /
        (omitted.empty() ? "libmcr_standin.so" : "libmcr_standin_no_" + omitted + ".so");
}

// ---- running a launcher ----

struct Options {
    // Set to an empty vector, it starts the program without even an argv[0], which is not the same
    // as leaving it unset.
    std::optional<std::vector<std::string>> argv; // the whole vector; unset: the path, then args
    std::vector<std::string> args;
    std::map<std::string, std::string> env; // added to the test's own, after removing ours
    // When unset, the program runs in the test's temporary folder.
    std::optional<fs::path> cwd;
};

// This and the next three functions each set one field and leave the others at their defaults, so
// a test names only what differs from a plain run.
Options WithEnv(std::map<std::string, std::string> env)
{
    Options options;
    options.env = std::move(env);
    return options;
}
Options WithArgs(std::vector<std::string> args)
{
    Options options;
    options.args = std::move(args);
    return options;
}
Options WithArgv(std::vector<std::string> argv)
{
    Options options;
    options.argv = std::move(argv);
    return options;
}
Options InFolder(fs::path cwd)
{
    Options options;
    options.cwd = std::move(cwd);
    return options;
}

struct Result {
    // The starting value lies outside what a finished child can give, 0 to 255 or a small negative
    // signal number, so a failed start cannot pass for a result.
    int status = -1000; // exit status, or -signal
    std::string out;
    std::string err;
    std::vector<Event> events;

    // The runtime calls and host steps, in order.
    std::vector<std::string> Calls() const
    {
        // Loading, handler calls and writes are left out because they depend on the library tried
        // and the text printed, not on the steps. Host steps get a prefix, as in "host:Terminate".
        std::vector<std::string> calls;
        for (const Event& e : events) {
            if (e.name == "load" || e.name == "handler" || e.name == "mclWrite")
                continue;
            calls.push_back(e.name == "host" ? "host:" + e.Get("step") : e.name);
        }
        return calls;
    }
    // The pointer refers into this result's events and is valid as long as they are. It is null
    // when there is no such event, so tests first assert the call sequence or the pointer.
    const Event* First(const std::string& name) const
    {
        for (const Event& e : events) {
            if (e.name == name)
                return &e;
        }
        return nullptr;
    }
    // The pointers have the same lifetime as those of First; no match gives an empty list.
    std::vector<const Event*> Each(const std::string& name) const
    {
        std::vector<const Event*> found;
        for (const Event& e : events) {
            if (e.name == name)
                found.push_back(&e);
        }
        return found;
    }
};

// Binary mode keeps each byte as the program wrote it. A file that cannot be opened reads as
// empty.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the text has to be a modifiable string.
        std::string pattern = (fs::temp_directory_path() / "kvt-launchers-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The temporary folder may lie behind a link. Programs report real paths and the tests
        // compare them as text, so the real path is kept here.
        dir_ = fs::canonical(pattern);
    }
    void TearDown() override
    {
        // With the error code, a failed removal does not throw out of the clean-up.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Runs `program` with the stand-in's log in the temporary folder.
    Result Start(const fs::path& program, const Options& options)
    {
        const int n = runs_++;
        const fs::path log = dir_ / ("log" + std::to_string(n));
        const fs::path out = dir_ / ("out" + std::to_string(n));
        const fs::path err = dir_ / ("err" + std::to_string(n));

        std::vector<std::string> argv;
        if (options.argv) {
            // A given vector is used as it is, so argv[0] can differ from the file that is
            // started.
            argv = *options.argv;
        } else {
            argv.push_back(program.string());
            argv.insert(argv.end(), options.args.begin(), options.args.end());
        }
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            // Settings left in the caller's shell would change which library is found or how it
            // behaves. rfind with position 0 tests for a prefix, so one entry covers the whole
            // KVT_STANDIN_ family.
            if (entry.rfind("KVT_MCR_LIBRARY=", 0) == 0 || entry.rfind("KVT_STANDIN_", 0) == 0 ||
                entry.rfind("LD_LIBRARY_PATH=", 0) == 0) {
                continue;
            }
            env.push_back(entry);
        }
        // Added after the filter, which would otherwise remove it. The test's own settings follow.
        env.push_back("KVT_STANDIN_LOG=" + log.string());
        for (const auto& [key, value] : options.env)
            env.push_back(key + "=" + value);

        // The pointers refer into the strings of argv and env, so neither vector may change from
        // here until the child has started. Both lists must end with a null pointer.
        std::vector<char*> argv_c;
        for (std::string& a : argv)
            argv_c.push_back(a.data());
        argv_c.push_back(nullptr);
        std::vector<char*> env_c;
        for (std::string& e : env)
            env_c.push_back(e.data());
        env_c.push_back(nullptr);

        const std::string cwd = options.cwd.value_or(dir_).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The child changes folder before it executes the program, so a relative program path
        // would be looked up in the new folder. The tests pass absolute ones.
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        pid_t pid = -1;
        // posix_spawn takes the file to run separately from argv and does not search PATH. It
        // returns the error number itself, which is why strerror gets `spawned` and not errno.
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv_c.data(), env_c.data());
        posix_spawn_file_actions_destroy(&actions);

        Result result;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
            return result;
        }
        int status = 0;
        // The files are read only after the child has ended, when output and log are complete.
        waitpid(pid, &status, 0);
        // A normal end gives 0 to 255 and a signal its negative number: an abort, signal 6, reads
        // as -6 and cannot be taken for an exit status.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        result.out = ReadAll(out);
        result.err = ReadAll(err);
        result.events = ReadLog(log);
        return result;
    }

    // Runs `program` with the stand-in named by the override variable.
    Result StartWithStandIn(const Program& program, Options options, const std::string& omitted = "")
    {
        // emplace leaves an existing entry alone, so a test that sets the variable itself keeps
        // its value.
        options.env.emplace("KVT_MCR_LIBRARY", StandIn(omitted).string());
        return Start(Launcher(program), options);
    }

    // A copy of `file` at `to` (folders made), keeping its permissions.
    static void Copy(const fs::path& file, const fs::path& to)
    {
        fs::create_directories(to.parent_path());
        // Overwriting lets a test place a file at the same path again without an error.
        fs::copy_file(file, to, fs::copy_options::overwrite_existing);
    }

    fs::path dir_;
    int runs_ = 0;
};

// The steps of a run in which the component returns 0. The test of the exported functions reuses
// this list from its third entry on, so the first two have to remain the start of the runtime and
// mclRunMain.
const std::vector<std::string> kFullRun = {
    "mclInitializeApplication",       "mclRunMain", "separatePathName",       "mclmcrInitialize",
    "mclInitializeComponentInstance", "mclMain",    "mclWaitForFiguresToDie", "mclTerminateInstance",
    "mclTerminateApplication"};

// ---- call order, failures and exit statuses ----

TEST_F(LauncherTest, CallsTheRuntimeInOrderAndStopsAtAFailedStep)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        std::vector<std::string> calls;
        int status;
        const char* message; // in standard error; "" for none at all
    };
    // After a result other than 0 the wait for figures is expected to be left out, while both
    // ending calls still happen.
    const std::vector<std::string> no_wait = {
        "mclInitializeApplication",       "mclRunMain", "separatePathName",     "mclmcrInitialize",
        "mclInitializeComponentInstance", "mclMain",    "mclTerminateInstance", "mclTerminateApplication"};
    // An exit status keeps only the low eight bits, so -1 arrives as 255. A runtime that refuses
    // to start gives 1 and is not ended; a later failure gives 255 and the runtime is ended. A
    // failing end leaves the status alone, so the component's 2 stays 2.
    const std::vector<Case> cases = {
        {"component succeeds", {}, kFullRun, 0, ""},
        {"component returns 3", {{"KVT_STANDIN_RESULT", "3"}}, no_wait, 3, ""},
        {"component returns -1", {{"KVT_STANDIN_RESULT", "-1"}}, no_wait, 255, ""},
        {"runtime refuses to start",
         {{"KVT_STANDIN_FAIL", "mclInitializeApplication"}},
         {"mclInitializeApplication"},
         1,
         "could not be started"},
        {"runtime cannot be initialised",
         {{"KVT_STANDIN_FAIL", "mclmcrInitialize"}},
         {"mclInitializeApplication", "mclRunMain", "separatePathName", "mclmcrInitialize", "mclTerminateApplication"},
         255,
         "could not be initialised"},
        {"instance cannot be created",
         {{"KVT_STANDIN_FAIL", "mclInitializeComponentInstance"}},
         {"mclInitializeApplication", "mclRunMain", "separatePathName", "mclmcrInitialize",
          "mclInitializeComponentInstance", "mclTerminateApplication"},
         255,
         "instance of the component could not be created"},
        {"ending the instance fails", {{"KVT_STANDIN_FAIL", "mclTerminateInstance"}}, kFullRun, 0, ""},
        {"ending the runtime fails", {{"KVT_STANDIN_FAIL", "mclTerminateApplication"}}, kFullRun, 0, ""},
        {"both ends fail after a result of 2",
         {{"KVT_STANDIN_FAIL", "mclTerminateInstance,mclTerminateApplication"}, {"KVT_STANDIN_RESULT", "2"}},
         no_wait,
         2,
         ""},
        {"the runtime's main loop returns 7 by itself",
         {{"KVT_STANDIN_RUNMAIN_RESULT", "7"}},
         {"mclInitializeApplication", "mclRunMain"},
         7,
         ""},
    };
    for (const Program& program : Programs()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(program.name + ": " + c.what);
            const Result r = StartWithStandIn(program, WithEnv(c.env));
            EXPECT_EQ(r.Calls(), c.calls);
            EXPECT_EQ(r.status, c.status);
            if (c.message[0] == '\0') {
                // Cases without a message demand an empty error stream, so a failed end has to
                // stay silent too.
                EXPECT_EQ(r.err, "");
            } else {
                // A message must carry the program's name as well as the reason, so that a user
                // can see which launcher speaks.
                EXPECT_NE(r.err.find(program.name + ": "), std::string::npos) << r.err;
                EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            }
        }
    }
}

TEST_F(LauncherTest, GivesTheRuntimeWhatEachStepNeeds)
{
    for (const Program& program : Programs()) {
        SCOPED_TRACE(program.name);
        const Result r = StartWithStandIn(program, {});
        // Asserted first because First returns null for an event that is not there, and the lines
        // below follow its pointers unchecked.
        ASSERT_EQ(r.Calls(), kFullRun);

        const Event* start = r.First("mclInitializeApplication");
        EXPECT_EQ(start->Get("count"), "1");
        EXPECT_EQ(start->All("option"), std::vector<std::string>{"-nojvm"});
        EXPECT_EQ(r.First("mclRunMain")->Get("body"), "given");

        const Event* create = r.First("mclInitializeComponentInstance");
        EXPECT_EQ(create->Get("handle"), "null");
        EXPECT_EQ(create->Get("flag"), "1");
        EXPECT_EQ(create->Get("type"), "0");
        EXPECT_EQ(create->Get("language"), "0");
        EXPECT_EQ(create->Get("error"), "program");
        EXPECT_EQ(create->Get("print"), "program");

        const Event* main = r.First("mclMain");
        EXPECT_EQ(main->Get("instance"), "created");
        EXPECT_EQ(main->Get("name"), program.name);
        EXPECT_EQ(main->Get("nlhs"), "0");
        // The wait is expected to get a null instance and not the created one, unlike the end of
        // the instance on the next line.
        EXPECT_EQ(r.First("mclWaitForFiguresToDie")->Get("instance"), "null");
        EXPECT_EQ(r.First("mclTerminateInstance")->Get("instance"), "created");
    }
}

// ---- the arguments reach the component as they were ----

TEST_F(LauncherTest, HandsTheArgumentsOnUnchanged)
{
    // The cases cover blanks, quotes, shell characters, bytes outside ASCII including invalid
    // UTF-8, empty texts, control characters and words that look like options. The literal is
    // split before "e" because that letter is a hex digit and would be read as part of the escape
    // \x9f.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"2", "1.75"},
        {"two words", " leading", "trailing ", "  "},
        {"'single'", "\"double\"", "it's", "\"", "'"},
        {"$(touch pwned)", "`touch pwned`", "a;b", "x|y", "&&", "*", "$HOME", ">out", "\\", "#"},
        {"Gr\xc3\xb6\xc3\x9f"
         "e",
         "\xe2\x82\xac", "\xe6\x97\xa5\xe6\x9c\xac", "\xff\xfe"},
        {"", "", "after two empty ones", ""},
        {"line\nbreak", "tab\there", "\r"},
        {"-nojvm", "--", "-", "--help"},
    };
    for (const Program& program : Programs()) {
        for (const std::vector<std::string>& args : cases) {
            SCOPED_TRACE(program.name + " with " + std::to_string(args.size()) + " arguments");
            const Result r = StartWithStandIn(program, WithArgs(args));
            ASSERT_EQ(r.Calls(), kFullRun);
            // argv[0] is the launcher's path, as Start sets it when no whole vector is given, so
            // even the case without arguments expects a count of 1.
            std::vector<std::string> expected = {Launcher(program).string()};
            expected.insert(expected.end(), args.begin(), args.end());
            // The vector is checked twice, on its way into the runtime's main loop and again where
            // the body hands it to the component.
            for (const char* call : {"mclRunMain", "mclMain"}) {
                const Event* e = r.First(call);
                EXPECT_EQ(e->Get("argc"), std::to_string(expected.size())) << call;
                EXPECT_EQ(e->All("arg"), expected) << call;
            }
            EXPECT_EQ(r.status, 0);
        }
        // Nothing was run by a shell.
        EXPECT_FALSE(fs::exists(dir_ / "pwned"));
        // The runs' own output files are called out0, out1 and so on. A plain "out" could
        // therefore come only from ">out" being taken as a redirection.
        EXPECT_FALSE(fs::exists(dir_ / "out"));
    }
}

TEST_F(LauncherTest, TakesTheProgramFolderFromTheProgramFileNotFromArgv0)
{
    struct Case {
        const char* what;
        std::optional<std::vector<std::string>> argv;
    };
    // The word PROGRAM is replaced by the launcher's name below. The long case exceeds the 2049
    // bytes offered to separatePathName, and the last case passes a vector without any entry.
    const std::vector<Case> cases = {
        {"absolute path", std::nullopt},
        {"bare name", std::vector<std::string>{"PROGRAM"}},
        {"relative path", std::vector<std::string>{"./elsewhere/../PROGRAM"}},
        {"empty", std::vector<std::string>{""}},
        {"missing folder", std::vector<std::string>{"/no/such/folder/PROGRAM"}},
        {"long", std::vector<std::string>{std::string(5000, 'x') + "/PROGRAM"}},
        {"absent", std::vector<std::string>{}},
    };
    for (const Program& program : Programs()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(program.name + ": argv[0] " + c.what);
            Options options;
            if (c.argv) {
                std::vector<std::string> argv = *c.argv;
                for (std::string& a : argv) {
                    // 7 is the length of "PROGRAM". Entries without the word, such as the empty
                    // one, stay as they are.
                    if (const std::size_t at = a.find("PROGRAM"); at != std::string::npos) {
                        a.replace(at, 7, program.name);
                    }
                }
                options.argv = argv;
            }
            const Result r = StartWithStandIn(program, options);
            ASSERT_EQ(r.Calls(), kFullRun);
            EXPECT_EQ(r.status, 0);
            const Event* split = r.First("separatePathName");
            // The path must be that of the real file in each case, whatever argv[0] claims.
            EXPECT_EQ(split->Get("path"), fs::canonical(Launcher(program)).string());
            EXPECT_EQ(split->Get("size"), "2049");
            const std::string folder = fs::canonical(BinFolder()).string();
            EXPECT_EQ(split->Get("folder"), folder);
            EXPECT_EQ(r.First("mclInitializeComponentInstance")->Get("path"), folder);
            // The component still gets the vector as it was started with.
            if (c.argv && !c.argv->empty()) {
                // Compared with the vector after the replacement. The absent case is left out
                // because newer Linux kernels turn an empty vector into one that holds an empty
                // text, so no fixed expectation would fit.
                EXPECT_EQ(r.First("mclMain")->All("arg"), *options.argv);
            }
        }
    }
}

// Two things are kept apart here: the folder comes from the real program file, while the component
// still sees the link's path as its argv[0].
TEST_F(LauncherTest, ProgramStartedThroughALinkUsesTheLinkedProgramsFolder)
{
    for (const Program& program : Programs()) {
        SCOPED_TRACE(program.name);
        const fs::path link = dir_ / "links" / program.name;
        fs::create_directories(link.parent_path());
        fs::create_symlink(Launcher(program), link);
        const Result r = StartWithStandIn(program, WithArgv({link.string()}));
        ASSERT_EQ(r.Calls(), kFullRun);
        EXPECT_EQ(r.First("separatePathName")->Get("path"), fs::canonical(Launcher(program)).string());
        EXPECT_EQ(r.First("mclMain")->All("arg"), std::vector<std::string>{link.string()});
    }
}

// ---- the component record and the exported names ----

TEST_F(LauncherTest, DescribesTheComponentToTheRuntime)
{
    // The order is part of the expectation, because the whole path is compared entry by entry.
    const std::vector<std::string> toolbox = {
        "general",   "ops",       "lang",     "elmat",      "elfun",      "specfun", "matfun",    "datafun",
        "polyfun",   "funfun",    "sparfun",  "scribe",     "graph2d",    "graph3d", "specgraph", "graphics",
        "uitools",   "strfun",    "imagesci", "iofun",      "audiovideo", "timefun", "datatypes", "verctrl",
        "codetools", "helptools", "demos",    "timeseries", "hds",        "guide",   "plottools"};
    ASSERT_EQ(toolbox.size(), 31u);
    for (const Program& program : Programs()) {
        SCOPED_TRACE(program.name);
        const std::string prefix = "KVT_TEST_" + program.name + "_";
        // The path begins with the component's own folder, the deployment folder and two folders
        // set by the build. The toolbox folders and the program's own tail follow.
        std::vector<std::string> path = {program.name + "/", "toolbox/compiler/deploy/",
                                         Built(prefix + "BUILD_FOLDER_1"), Built(prefix + "BUILD_FOLDER_2")};
        // "ops" becomes "$TOOLBOXMATLABDIR/ops/". The dollar name is expected literally: the
        // launcher hands it on without replacing it.
        for (const std::string& name : toolbox)
            path.push_back("$TOOLBOXMATLABDIR/" + name + "/");
        path.insert(path.end(), program.path_tail.begin(), program.path_tail.end());

        const Result r = StartWithStandIn(program, {});
        ASSERT_EQ(r.Calls(), kFullRun);
        const Event* record = r.First("mclInitializeComponentInstance");
        EXPECT_EQ(record->Get("name"), program.name);
        // An empty text is expected, not a null pointer, which would decode to one zero byte and
        // fail here.
        EXPECT_EQ(record->Get("root"), "");
        EXPECT_EQ(record->Get("public_key"), Built("KVT_TEST_PUBLIC_KEY"));
        // The length is checked separately, since a comparison with Built alone would also hold if
        // both sides were empty.
        EXPECT_EQ(record->Get("public_key").size(), 320u);
        EXPECT_EQ(record->Get("session_key"), Built(prefix + "SESSION_KEY"));
        EXPECT_EQ(record->Get("session_key").size(), 256u);
        EXPECT_EQ(record->Get("matlabpath_count"), std::to_string(path.size()));
        EXPECT_EQ(record->All("matlabpath"), path);
        // The first 4 entries and 31 toolbox folders make 35; Ringtest adds 5 for 40 and zerowoof1
        // adds 7 for 42.
        EXPECT_EQ(path.size(), program.name == "Ringtest" ? 40u : 42u);
        EXPECT_EQ(record->Get("classpath_count"), "0");
        EXPECT_EQ(record->Get("libpath_count"), "0");
        EXPECT_EQ(record->Get("app_option_count"), "0");
        EXPECT_EQ(record->Get("run_option_count"), "1");
        EXPECT_EQ(record->All("run_option"), std::vector<std::string>{"-nojvm"});
        const std::string id = Built(prefix + "COMPONENT_ID");
        EXPECT_EQ(id.size(), 32u);
        // The record carries the identifier behind the program's name and an underscore.
        EXPECT_EQ(record->Get("component_id"), program.name + "_" + id);
        EXPECT_EQ(record->Get("warning_count"), std::to_string(program.warnings.size()));
        EXPECT_EQ(record->All("warning"), program.warnings);
        // The runtime finds the record and the entry points by name in the running program.
        EXPECT_EQ(record->Get("exports"), "ok");
    }
}

TEST(LauncherExports, EachProgramExportsItsOwnNamesAndHidesTheRest)
{
    for (const Program& program : Programs()) {
        SCOPED_TRACE(program.name);
        std::set<std::string> symbols;
        std::string error;
        // Asserted because an unreadable file would leave the set empty, and the checks for hidden
        // names would then prove nothing.
        ASSERT_TRUE(ReadDefinedDynamicSymbols(Launcher(program).string(), symbols, error)) << error;
        const std::string& n = program.name;
        for (const std::string& name :
             {"main"s, "run_main"s, n + "Initialize", n + "InitializeWithHandlers", n + "Terminate",
              "__MCC_" + n + "_component_data", "__MCC_" + n + "_public_key", "__MCC_" + n + "_session_key"}) {
            EXPECT_EQ(symbols.count(name), 1u) << name;
        }
        for (const Program& other : Programs()) {
            // The launchers share their structure, so this shows that one program's names do not
            // end up in the other.
            if (other.name != n) {
                EXPECT_EQ(symbols.count(other.name + "Initialize"), 0u);
            }
        }
        for (const std::string& symbol : symbols) {
            // The mangled name of a function in namespace kvt contains "kvt", so an exported
            // internal function would be caught here. The search minds case and leaves the names
            // with KVT in capitals alone.
            EXPECT_EQ(symbol.find("kvt"), std::string::npos) << symbol;
            EXPECT_EQ(symbol.find("mclDefault"), std::string::npos) << symbol;
        }
    }
}

// ---- the output handlers ----

TEST_F(LauncherTest, DefaultHandlersWriteTheComponentsOutput)
{
    struct Case {
        const char* kind; // "print" or "error"
        std::string text;
        std::string written; // what reaches the stream
        int returned;
    };
    // The returned number counts bytes, including a break that was added: "oops" gives 4 + 1 = 5,
    // and the German word has 7 bytes in UTF-8 and gives 8. Print text is passed on as it is, and
    // an error text gets a break only if it is not empty and does not end in one.
    const std::vector<Case> cases = {
        {"print", "hello world", "hello world", 11},
        {"print", "two\nlines\n", "two\nlines\n", 10},
        {"print", "", "", 0},
        {"error", "oops", "oops\n", 5},
        {"error", "ends in a break\n", "ends in a break\n", 16},
        {"error", "", "", 0},
        {"error",
         "Gr\xc3\xb6\xc3\x9f"
         "e",
         "Gr\xc3\xb6\xc3\x9f"
         "e\n",
         8},
    };
    for (const Program& program : Programs()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(program.name + " " + c.kind + " \"" + c.text + "\"");
            const bool print = std::string(c.kind) == "print";
            const Result r =
                StartWithStandIn(program, WithEnv({{print ? "KVT_STANDIN_PRINT" : "KVT_STANDIN_ERROR", c.text}}));
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(print ? r.out : r.err, c.written);
            // The other stream must stay empty, so text sent to the wrong one fails even if it
            // also reached the right one.
            EXPECT_EQ(print ? r.err : r.out, "");
            const Event* handler = r.First("handler");
            ASSERT_NE(handler, nullptr);
            EXPECT_EQ(handler->Get("returned"), std::to_string(c.returned));

            // Ringtest writes through the runtime, zerowoof1 to its own streams.
            std::string through_runtime;
            // The data of the calls is joined, so the check holds whether the text came in one
            // piece or two.
            for (const Event* write : r.Each("mclWrite")) {
                EXPECT_EQ(write->Get("fd"), print ? "1" : "2");
                through_runtime += write->Get("data");
            }
            EXPECT_EQ(through_runtime, program.writes_through_runtime ? c.written : "");
            if (program.writes_through_runtime) {
                // An error text without a final break is written, then the break.
                EXPECT_EQ(r.Each("mclWrite").size(), !print && c.written != c.text ? 2u : 1u);
            }
        }
    }
}

TEST(LauncherHandlerText, NullTextCountsAsEmpty)
{
    std::string written;
    // This writer reports the length it was given, so counting a null text as anything but empty
    // would show in the returned value.
    auto write = [&written](const char* text, std::size_t length) {
        written.append(text, length);
        return static_cast<int>(length);
    };
    EXPECT_EQ(kvt::launcher::WriteErrorText(nullptr, write), 0);
    EXPECT_EQ(kvt::launcher::WritePrintText(nullptr, write), 0);
    EXPECT_EQ(written, "");
}

// ---- the exported initialise and terminate functions ----

TEST_F(LauncherTest, ExportedInitializeMakesOneInstanceAndTerminateEndsOnlyAnExistingOne)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        std::vector<std::string> calls;
        // Includes the step with handlers; only the Terminate steps carry no result.
        std::vector<std::string> results; // of the host's Initialize steps, in order
        int status;
    };
    // The first Terminate is expected to make no runtime call, as there is no instance yet. The
    // second Initialize makes none either, since the first one's instance still exists. A host
    // line comes after the runtime calls of its step.
    const std::vector<std::string> host_run = {"mclRunMain",
                                               "host:Terminate",
                                               "mclmcrInitialize",
                                               "mclInitializeComponentInstance",
                                               "host:Initialize",
                                               "host:Initialize",
                                               "mclTerminateInstance",
                                               "host:Terminate",
                                               "mclmcrInitialize",
                                               "mclInitializeComponentInstance",
                                               "host:InitializeWithHandlers",
                                               "mclTerminateInstance",
                                               "host:Terminate"};
    std::vector<std::string> whole = {"mclInitializeApplication"};
    whole.insert(whole.end(), host_run.begin(), host_run.end());
    // The first two entries of the full run are skipped: the start of the runtime is already in
    // the list, and host_run begins with mclRunMain. What remains is the body's own run after the
    // host has finished.
    whole.insert(whole.end(), kFullRun.begin() + 2, kFullRun.end());
    // When a step fails, each later Initialize is expected to try again from the beginning. Three
    // attempts by the host and one by the body follow, and the Terminate steps in between make no
    // runtime call.
    const std::vector<Case> cases = {
        {"runtime works", {}, whole, {"1", "1", "1"}, 0},
        {"runtime cannot be initialised",
         {{"KVT_STANDIN_FAIL", "mclmcrInitialize"}},
         {"mclInitializeApplication", "mclRunMain", "host:Terminate", "mclmcrInitialize", "host:Initialize",
          "mclmcrInitialize", "host:Initialize", "host:Terminate", "mclmcrInitialize", "host:InitializeWithHandlers",
          "host:Terminate", "separatePathName", "mclmcrInitialize", "mclTerminateApplication"},
         {"0", "0", "0"},
         255},
        {"instance cannot be created",
         {{"KVT_STANDIN_FAIL", "mclInitializeComponentInstance"}},
         {"mclInitializeApplication", "mclRunMain", "host:Terminate", "mclmcrInitialize",
          "mclInitializeComponentInstance", "host:Initialize", "mclmcrInitialize", "mclInitializeComponentInstance",
          "host:Initialize", "host:Terminate", "mclmcrInitialize", "mclInitializeComponentInstance",
          "host:InitializeWithHandlers", "host:Terminate", "separatePathName", "mclmcrInitialize",
          "mclInitializeComponentInstance", "mclTerminateApplication"},
         {"0", "0", "0"},
         255},
    };
    for (const Program& program : Programs()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(program.name + ": " + c.what);
            std::map<std::string, std::string> env = c.env;
            env["KVT_STANDIN_HOST"] = program.name;
            const Result r = StartWithStandIn(program, WithEnv(env));
            EXPECT_EQ(r.Calls(), c.calls);
            EXPECT_EQ(r.status, c.status);
            std::vector<std::string> results;
            for (const Event* step : r.Each("host")) {
                // Keeps the results of both kinds of start, in the order in which the host made
                // them.
                if (step->Get("step") != "Terminate")
                    results.push_back(step->Get("result"));
            }
            EXPECT_EQ(results, c.results);
            const std::vector<const Event*> created = r.Each("mclInitializeComponentInstance");
            if (c.env.empty()) {
                // The first instance comes from Initialize, the second from InitializeWithHandlers
                // and the third from the body. Only the second carries the host's handlers; the
                // third shows that they do not linger.
                ASSERT_EQ(created.size(), 3u);
                EXPECT_EQ(created[0]->Get("error"), "program");
                EXPECT_EQ(created[1]->Get("error"), "host");
                EXPECT_EQ(created[1]->Get("print"), "host");
                EXPECT_EQ(created[2]->Get("error"), "program");
            }
            // A failed creation never leaves a handle behind to be passed on.
            for (const Event* e : created)
                EXPECT_EQ(e->Get("handle"), "null");
        }
    }
}

// ---- finding the runtime library ----

TEST_F(LauncherTest, WithoutARuntimeSaysSoAndFails)
{
    // A runtime of the right name in the working folder and in a relative folder is never used,
    // whatever LD_LIBRARY_PATH holds.
    const std::vector<std::optional<std::string>> library_paths = {
        std::nullopt, "", ":", ".", "::.:", "rel", "rel:", "./rel", ":" + (dir_ / "none").string()};
    for (const Program& program : Programs()) {
        // Start runs the program in this same temporary folder, so these copies are exactly where
        // a search by relative path would look.
        Copy(StandIn(), dir_ / program.runtime_file);
        Copy(StandIn(), dir_ / "rel" / program.runtime_file);
        for (const auto& library_path : library_paths) {
            SCOPED_TRACE(program.name + " LD_LIBRARY_PATH " + library_path.value_or("unset"));
            Options options;
            // The unset case adds nothing, as Start has already removed an inherited value.
            if (library_path)
                options.env["LD_LIBRARY_PATH"] = *library_path;
            // Uses Start directly, so that no override names a library and the launcher has to
            // search.
            const Result r = Start(Launcher(program), options);
            EXPECT_EQ(r.status, kvt::launcher::kStartFailureStatus);
            // Loading alone would log an event, so an empty log shows that neither copy was even
            // opened.
            EXPECT_TRUE(r.events.empty()) << "the stand-in was loaded";
            EXPECT_NE(r.err.find(program.name + ": no usable MATLAB Compiler Runtime " + program.version),
                      std::string::npos)
                << r.err;
            // The message has to name the file and the real folder searched, and below that the
            // variable with which a user can point to a library.
            EXPECT_NE(r.err.find("no " + program.runtime_file + " in " + fs::canonical(BinFolder()).string()),
                      std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find("KVT_MCR_LIBRARY"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST_F(LauncherTest, RuntimeWithoutAnEntryPointIsNamedAndRefused)
{
    for (const Program& program : Programs()) {
        for (const std::string& entry : kEntryPoints) {
            SCOPED_TRACE(program.name + " without " + entry);
            // The third argument picks the library that lacks this one entry point and is whole
            // otherwise.
            const Result r = StartWithStandIn(program, {}, entry);
            if (entry == "mclWrite" && !program.writes_through_runtime) {
                // zerowoof1 writes to its own streams and needs no mclWrite.
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(r.Calls(), kFullRun);
                continue;
            }
            EXPECT_EQ(r.status, kvt::launcher::kStartFailureStatus);
            // The library has been loaded by then, but Calls leaves the load event out. The
            // refusal must come before the first runtime call, not midway through a run.
            EXPECT_EQ(r.Calls(), std::vector<std::string>{}) << "a runtime call was made";
            // The message must name both the library's path and the missing name, so that a wrong
            // file can be told from a wrong version.
            EXPECT_NE(r.err.find(StandIn(entry).string() + " lacks the entry point " + entry), std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find(program.name + ": no usable MATLAB Compiler Runtime " + program.version),
                      std::string::npos)
                << r.err;
        }
    }
}

TEST_F(LauncherTest, OverrideMustBeAnAbsolutePathToAUsableLibrary)
{
    struct Case {
        const char* what;
        std::string value;
        std::string message;
    };
    for (const Program& program : Programs()) {
        // A usable library lies in the working folder, so the bare and relative names would work
        // if they were accepted. The refusal is then due to the form of the path alone.
        Copy(StandIn(), dir_ / program.runtime_file);
        // For the missing file the message has to contain the path that was tried.
        const std::vector<Case> cases = {
            {"bare name", program.runtime_file, "KVT_MCR_LIBRARY must be the absolute path"},
            {"relative", "./" + program.runtime_file, "KVT_MCR_LIBRARY must be the absolute path"},
            {"missing file", (dir_ / "nowhere.so").string(), (dir_ / "nowhere.so").string()},
            {"not a library", (dir_ / "notalib.so").string(), "no usable MATLAB Compiler Runtime"},
        };
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the first case runs.
        std::ofstream(dir_ / "notalib.so") << "not a library\n";
        for (const Case& c : cases) {
            SCOPED_TRACE(program.name + ": " + c.what);
            const Result r = Start(Launcher(program), WithEnv({{"KVT_MCR_LIBRARY", c.value}}));
            EXPECT_EQ(r.status, kvt::launcher::kStartFailureStatus);
            // A rejected override must not be followed by a run with some other library.
            EXPECT_TRUE(r.Calls().empty());
            EXPECT_NE(r.err.find(program.name + ": "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
        // An empty value counts as unset: the search finds nothing here.
        const Result r = Start(Launcher(program), WithEnv({{"KVT_MCR_LIBRARY", ""}}));
        EXPECT_EQ(r.status, kvt::launcher::kStartFailureStatus);
        EXPECT_NE(r.err.find("no " + program.runtime_file + " in "), std::string::npos) << r.err;
    }
}

TEST_F(LauncherTest, FindsTheRuntimeBesideTheProgramOrInTheSupportFolder)
{
    struct Case {
        const char* what;
        bool beside; // a runtime beside the program
        std::string beside_omits; // ... lacking this entry point
        bool support; // a runtime in the installation's support folder
        const char* loaded; // "beside", "support" or "" (none)
    };
    // The cases where the program's folder holds a library without mclMain show that an unusable
    // find does not end the search, and that the next folder is tried.
    const std::vector<Case> cases = {
        {"beside the program", true, "", false, "beside"},
        {"in the support folder", false, "", true, "support"},
        {"both: the program's folder first", true, "", true, "beside"},
        {"unusable beside, usable in the support folder", true, "mclMain", true, "support"},
        {"unusable beside only", true, "mclMain", false, ""},
    };
    for (const Program& program : Programs()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(program.name + ": " + c.what);
            // runs_ grows with each start, so each case gets a fresh tree, such as Ringtest0,
            // without libraries left from the case before.
            const fs::path root = dir_ / (program.name + std::to_string(runs_));
            const fs::path copy = root / "bin" / program.name;
            // The launcher is copied because it searches relative to its own file; the copy makes
            // root/bin the program's folder.
            Copy(Launcher(program), copy);
            const fs::path beside = root / "bin" / program.runtime_file;
            // This is the folder share beside bin, one level above the program's own folder.
            const fs::path support = root / "share/vartelo/kvt/VAZo/lib" / program.runtime_folder / "runtime" /
                Built("KVT_MCR_ARCH") / program.runtime_file;
            if (c.beside)
                Copy(StandIn(c.beside_omits), beside);
            if (c.support)
                Copy(StandIn(), support);
            // No override is given here, so the library must be found by the search.
            const Result r = Start(copy, {});
            const std::string loaded = c.loaded;
            if (loaded.empty()) {
                EXPECT_EQ(r.status, kvt::launcher::kStartFailureStatus);
                // When nothing usable is found, the message must give the reason for each folder:
                // the missing entry point in one and the missing file in the other.
                EXPECT_NE(r.err.find(beside.string() + " lacks the entry point mclMain"), std::string::npos) << r.err;
                EXPECT_NE(r.err.find("no " + program.runtime_file + " in " + support.parent_path().string()),
                          std::string::npos)
                    << r.err;
                continue;
            }
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            // An unusable library beside the program is loaded before its entry points are
            // checked, so it logs a load event too and makes two. If the first one is usable, the
            // second folder's library must not be loaded at all.
            ASSERT_EQ(r.Each("load").size(), c.beside && !c.beside_omits.empty() ? 2u : 1u);
            // The last load is the library that was accepted, as the search stops there.
            EXPECT_EQ(r.Each("load").back()->Get("path"), (loaded == "beside" ? beside : support).string());
            EXPECT_EQ(r.Calls(), kFullRun);
            EXPECT_EQ(r.First("mclInitializeComponentInstance")->Get("path"), copy.parent_path().string());
        }
    }
}

// The link is started from its own folder, which also holds a usable library. Neither the link's
// place nor the working folder may count, only the folder of the real program.
TEST_F(LauncherTest, RuntimeBesideALinkToTheProgramIsNotUsed)
{
    for (const Program& program : Programs()) {
        SCOPED_TRACE(program.name);
        const fs::path link = dir_ / "links" / program.name;
        fs::create_directories(link.parent_path());
        fs::create_symlink(Launcher(program), link);
        Copy(StandIn(), link.parent_path() / program.runtime_file);
        const Result r = Start(link, InFolder(link.parent_path()));
        EXPECT_EQ(r.status, kvt::launcher::kStartFailureStatus);
        // An empty log means the library beside the link was not even loaded.
        EXPECT_TRUE(r.events.empty());
    }
}

TEST(LauncherSearchFolders, OnlyAbsoluteFoldersAreSearched)
{
    // The values are given by position and match those of Ringtest in Programs(); "v77" is the
    // folder that appears in the expected paths below.
    const kvt::mcr::RuntimeLibrary runtime = {"7.7", "libmwmclmcrrt.so.7.7", "v77", true};
    const std::string arch = Built("KVT_MCR_ARCH");
    const std::string tail = "share/vartelo/kvt/VAZo/lib/v77/runtime/" + arch;
    struct Case {
        std::string program_folder;
        std::string prefix;
        std::vector<std::string> folders;
    };
    // A program folder contributes itself and the support folder beside it, and the prefix
    // contributes its own. With /usr/local/bin and /usr/local the two support folders are the same
    // and are listed once. Trailing slashes and ".." are resolved first, so "/opt/kvt/lib/../bin"
    // counts as "/opt/kvt/bin". An empty or relative folder contributes nothing, and with neither
    // usable the list is empty.
    const std::vector<Case> cases = {
        {"/opt/kvt/bin", "/usr/local", {"/opt/kvt/bin", "/opt/kvt/" + tail, "/usr/local/" + tail}},
        {"/usr/local/bin", "/usr/local", {"/usr/local/bin", "/usr/local/" + tail}},
        {"/opt/kvt/bin/", "/usr", {"/opt/kvt/bin", "/opt/kvt/" + tail, "/usr/" + tail}},
        {"/opt/kvt/lib/../bin", "/usr/", {"/opt/kvt/bin", "/opt/kvt/" + tail, "/usr/" + tail}},
        {"", "/usr", {"/usr/" + tail}},
        {".", "/usr", {"/usr/" + tail}},
        {"bin", "", {}},
        {"./bin", "usr", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("program folder \"" + c.program_folder + "\", prefix \"" + c.prefix + "\"");
        // The order is checked as well, because it decides which of two usable libraries a
        // launcher takes.
        EXPECT_EQ(kvt::mcr::SearchFolders(runtime, c.program_folder, c.prefix), c.folders);
    }
}

} // namespace
