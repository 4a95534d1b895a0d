// A folder of a test's own that HOME points at, with the engine's system folder in its sys/.
// Close() points the engine at no system folder, puts HOME back (when there was one) and removes
// the folder.
//
//   void SetUp() override    { ASSERT_NO_FATAL_FAILURE(home_.Open("kvt-cables")); ... }
//   void TearDown() override { ...; home_.Close(); }
#pragma once

#include "TKVT.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace test_common {

class TempHome {
public:
    // A new folder /tmp/<prefix>-XXXXXX.
    void Open(const std::string& prefix)
    {
        std::string path = "/tmp/" + prefix + "-XXXXXX";
        std::vector<char> tmpl(path.begin(), path.end());
        tmpl.push_back('\0');
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl.data();
        if (const char* home = std::getenv("HOME"))
            oldHome_ = home;
        ::setenv("HOME", root_.c_str(), 1);
        std::filesystem::create_directories(root_ + "/sys");
        std::string sys = root_ + "/sys/";
        KVT->SetSystemDir(sys.data());
    }
    void Close()
    {
        std::string none;
        KVT->SetSystemDir(none.data());
        if (!oldHome_.empty())
            ::setenv("HOME", oldHome_.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

private:
    std::string root_, oldHome_;
};

} // namespace test_common
