#pragma once
// A spooled 3MF package read back: its entries by name.

#include <map>
#include <string>

namespace triform_test {

// Every entry of the zip at `path`; empty when it cannot be read.
std::map<std::string, std::string> ReadPackage(const std::string& path);

// Writes `entries` as a zip at `path` (stored, as the spool keeps them).
bool WritePackage(const std::string& path, const std::map<std::string, std::string>& entries);

}  // namespace triform_test
