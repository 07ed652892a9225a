// AMF files come from other programs and online libraries: the fuzz input is
// a file's bytes, plain or zipped (an input starting with "PK" is read as an
// archive holding "fuzz.amf"). A file either reads or fails with
// quill::IOError; what reads is written and reads back.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "quill/amf_format/Document.h"
#include "quill/amf_format/ReadAmf.h"
#include "quill/amf_format/WriteAmf.h"
#include "quill/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::cout.setstate(std::ios::failbit);  // the reader's messages
    quill::Ptr<quill::AMF> doc;
    try {
        if (bytes.compare(0, 2, "PK") == 0) {
            static const std::string dir = [] {
                char pattern[] = "/tmp/amf-fuzz-XXXXXX";
                return std::string(mkdtemp(pattern));
            }();
            const std::string path = dir + "/fuzz.amf";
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
