// Any bytes as a file a user loads for printing: AMF (text, or zipped when
// they start with "PK"), binary or ASCII STL, or else OBJ. Loading either
// gives assemblies or raises one of the readers' errors; an assertion, a
// crash or a read out of bounds is a fault.

#include "quill/model/Assembly.h"
#include "quill/model/LoadAssemblies.h"
#include "quill/printers/PrinterSet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

/// A folder of the process's own in the temporary folder (TMPDIR, else
/// /tmp), removed with what it holds when the fuzzer ends.
struct scratch_folder
{
    std::string path;
    scratch_folder()
    {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/assemblies-fuzz-XXXXXX";
        if (!mkdtemp(&path[0])) abort();
    }
    ~scratch_folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

/// The extension the bytes would carry as a download.
const char* extension_of(const std::string& bytes)
{
    const size_t first = bytes.find_first_not_of(" \t\r\n");
    if (bytes.compare(0, 2, "PK") == 0 || (first != std::string::npos && bytes[first] == '<')) return ".amf";
    if (bytes.compare(0, 5, "solid") == 0) return ".stl";
    if (bytes.size() >= 84) {
        uint32_t count = 0;
        std::memcpy(&count, bytes.data() + 80, 4);
        if (bytes.size() == 84 + 50 * static_cast<uint64_t>(count)) return ".stl";
    }
    return ".obj";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const scratch_folder dir;
    static const quill::Ref<quill::PrinterSet> printers = quill::make_ref<quill::PrinterSet>();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = dir.path + "/model" + extension_of(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    std::cout.setstate(std::ios::failbit);  // the readers' messages
    try {
        const auto assemblies = quill::assemblies_from_file(path, *printers, nullptr);
        for (const auto& a : assemblies) {
            for (const auto& o : a->objects()) o->bounding_box->pull();
        }
    } catch (const std::runtime_error&) {
        // ValueError, IOError, KeyError and the mesh reader's errors.
    }
    std::cout.clear();
    std::remove(path.c_str());
    return 0;
}
