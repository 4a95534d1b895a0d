// A temporary folder (removed afterwards), a temporary HOME, an engine system folder inside it,
// and the engine's setup state cleared before and after each test.
#pragma once

#include "ByteOrder.h"
#include "Files.h"
#include "Records.h"
#include "SafeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    const std::string& Root() const { return root_; }
    std::string SysDir() const { return root_ + "/sys/"; }

    // Loads a small setup into the engine: 2 two-ways, 1 three-way, 3 subwoofers.
    static void LoadSampleSetup();

    static std::vector<uint8_t> ReadBytes(const std::string& path);
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
    static bool Exists(const std::string& path);

private:
    std::string root_;
    std::string oldHome_;
    bool hadHome_ = false;
};

// Resets every engine global of the records and files to its state at load.
void ResetRecordsAndFiles();

// The loaded setup as stored bytes, for before/after comparisons.
std::vector<uint8_t> LoadedSetupBytes();

void PutLE32(std::vector<uint8_t>& b, std::size_t at, uint32_t v);
void PutFloat(std::vector<uint8_t>& b, std::size_t at, float v);
void PutText(std::vector<uint8_t>& b, std::size_t at, const char* text);
