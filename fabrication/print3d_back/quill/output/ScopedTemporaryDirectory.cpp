/*
 * Both constructors go through make, which draws random names until a new folder is created and
 * only then records its path. The destructor deletes that path with everything in it and prints a
 * failure instead of throwing it.
 */
#include "quill/output/ScopedTemporaryDirectory.h"

#include <filesystem>
#include <iostream>
#include <random>
#include <system_error>

namespace quill {

namespace fs = std::filesystem;

namespace {

std::string random_name()
{
    // Each thread seeds a generator of its own once, so concurrent calls share no state and need
    // no lock.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";
    std::string name = "%%%%-%%%%-%%%%-%%%%";
    for (char& c : name) {
        // The low four bits give an index from 0 to 15 into the digits; the dashes stay as they
        // are.
        if (c == '%') c = digits[generator() & 15];
    }
    return name;
}

}  // namespace

ScopedTemporaryDirectory::ScopedTemporaryDirectory()
{
    make(fs::temp_directory_path().string(), "");
}

ScopedTemporaryDirectory::ScopedTemporaryDirectory(const std::string& parent)
{
    make(parent, ".");
}

void ScopedTemporaryDirectory::make(const std::string& parent, const std::string& prefix)
{
    const fs::path base = fs::absolute(parent);
    // A name already taken is drawn again; 16^16 names make a second clash
    // all but impossible, and a folder that cannot be made at all fails at once.
    for (int attempt = 0;; ++attempt) {
        const fs::path candidate = base / (prefix + random_name());
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            m_path = candidate.string();
            return;
        }
        // create_directory returns false without an error when a folder of that name already
        // exists, so just that case loops. After nine tries (attempts 0 to 8) the clash itself is
        // raised, as file_exists.
        if (error || attempt == 8) {
            throw fs::filesystem_error("ScopedTemporaryDirectory: cannot make a folder", candidate,
                                       error ? error : std::make_error_code(std::errc::file_exists));
        }
    }
}

ScopedTemporaryDirectory::~ScopedTemporaryDirectory()
{
    std::error_code error;
    fs::remove_all(m_path, error);
    if (error) std::cerr << "~ScopedTemporaryDirectory: failed to remove path, " << error.message() << std::endl;
}

}  // namespace quill
