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

const std::string& scratch_file()
{
    static const std::string name = [] {
        char pattern[] = "/tmp/quillfab-stl-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) abort();
        close(fd);
        return std::string(pattern);
    }();
    return name;
}

struct remove_at_exit
{
    ~remove_at_exit() { std::remove(scratch_file().c_str()); }
} remover;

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
