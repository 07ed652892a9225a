// Base64 text read from files (AMF texture data) is outside input: the fuzz
// input is the text. Beyond not crashing, a text the decoder accepts must be
// exactly what the encoder writes for the decoded bytes, once the skipped
// blanks are taken out; anything else must be refused with quill::ValueError.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "quill/Base64.h"
#include "quill/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string bytes;
    try {
        bytes = quill::base64_decode(text);
    } catch (const quill::ValueError&) {
        return 0;
    }
    std::string without_blanks;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') without_blanks += c;
    if (quill::base64_encode(bytes) != without_blanks) {
        std::cerr << "accepted text does not read back: " << text << "\n";
        abort();
    }
    return 0;
}
