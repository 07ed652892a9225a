// AMF files come from other programs and online libraries: the fuzz input is
// a file's bytes, plain or zipped (an input starting with "PK" is read as an
// archive holding "fuzz.amf"). A file either reads or fails with
// quill::IOError; what reads is written and reads back.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "quill/amf_format/Document.h"
#include "quill/amf_format/ReadAmf.h"
#include "quill/amf_format/WriteAmf.h"
#include "quill/Error.h"

namespace {

/// A folder of the process's own in the temporary folder (TMPDIR, else
/// /tmp), removed with what it holds when the fuzzer ends.
struct scratch_folder
{
    std::string path;
    scratch_folder()
    {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/amf-fuzz-XXXXXX";
        if (!mkdtemp(&path[0])) abort();
    }
    ~scratch_folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::cout.setstate(std::ios::failbit);  // the reader's messages
    quill::Ptr<quill::AMF> doc;
    try {
        if (bytes.compare(0, 2, "PK") == 0) {
            static const scratch_folder dir;
            const std::string path = dir.path + "/fuzz.amf";
            std::ofstream(path, std::ios::binary) << bytes;
            doc = quill::read_amf(path);
        } else {
            std::istringstream in(bytes);
            doc = quill::read_amf(in);
        }
    } catch (const quill::IOError&) {
        std::cout.clear();
        return 0;
    }
    std::ostringstream out;
    quill::write_amf(out, *doc);
    try {
        std::istringstream again(out.str());
        quill::read_amf(again);
    } catch (const quill::IOError& error) {
        std::cout.clear();
        std::cerr << "a document read does not read back once written: " << error.what() << "\n";
        abort();
    }
    std::cout.clear();
    return 0;
}
