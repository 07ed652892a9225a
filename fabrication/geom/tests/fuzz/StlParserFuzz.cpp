// STL files are outside input: the fuzz input is the file's bytes, read by
// the library's own STL reader from a scratch file (it reads by name). Any
// bytes may give solids or a std::runtime_error; nothing else. A binary file
// never gives more triangles than its records hold.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "fab/io/stl.h"

namespace {

/// A scratch file of the process's own in the temporary folder (TMPDIR, else
/// /tmp), removed when the fuzzer ends (made on first use, so that it is
/// removed before anything made earlier goes).
struct scratch
{
    std::string name;
    scratch()
    {
        const char* tmp = std::getenv("TMPDIR");
        name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quillfab-stl-fuzz-XXXXXX";
        const int fd = mkstemp(&name[0]);
        if (fd < 0) abort();
        close(fd);
    }
    ~scratch() { std::remove(name.c_str()); }
};

const std::string& scratch_file()
{
    static const scratch file;
    return file.name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& file = scratch_file();
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    size_t triangles = 0;
    try {
        for (const auto& solid : quillfab::stl_parser(file, false)) triangles += solid->triangles.size();
    } catch (const std::runtime_error&) {
        return 0;
    }
    // Each triangle needs at least 50 bytes in binary form and more in text.
    if (triangles > size / 50 + 1) {
        std::cerr << triangles << " triangles from " << size << " bytes\n";
        abort();
    }
    return 0;
}
