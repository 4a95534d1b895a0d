// Reads the names of the symbols a shared object defines for the dynamic linker (.dynsym).
#pragma once

#include <set>
#include <string>

// The defined global and weak symbols of the ELF64 file at `path`; false when it cannot be read.
bool ReadDefinedDynamicSymbols(const std::string& path, std::set<std::string>& names, std::string& error);
