// Formula text comes from AMF files (colour channels, composite weights): the
// fuzz input is the text. A text either compiles or fails with
// quill::ParseError. What compiles prints as text that compiles again and
// prints the same (numbers that overflowed to infinity aside, which the
// language cannot write), evaluates without error or with the KeyError of a
// missing texture, and survives the texture-offset copy.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "quill/amf_format/Expression.h"
#include "quill/amf_format/Texture.h"
#include "quill/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string printed;
    try {
        const quill::AMFExpression e{text};
        printed = quill::str(e);
        const auto textures = quill::make_ref<quill::AMFTextures>();
        try {
            e.evaluate(0.25, -1, 3, 0.5, 0.5, 0, *textures);
        } catch (const quill::KeyError&) {
        }
        const quill::AMFExpression shifted = e.with_texture_offset(3);
        if (shifted.program.size() < e.program.size()) {
            std::cerr << "the texture-offset copy lost words: " << text << "\n";
            abort();
        }
    } catch (const quill::ParseError&) {
        return 0;
    }
    if (printed.find("inf") != std::string::npos || printed.find("nan") != std::string::npos) {
        return 0;
    }
    try {
        const quill::AMFExpression again{printed};
        if (quill::str(again) != printed) {
            std::cerr << "printing is not stable: " << text << " -> " << printed << " -> " << quill::str(again) << "\n";
            abort();
        }
    } catch (const quill::ParseError& error) {
        std::cerr << "printed text does not compile: " << text << " -> " << printed << ": " << error.what() << "\n";
        abort();
    }
    return 0;
}
