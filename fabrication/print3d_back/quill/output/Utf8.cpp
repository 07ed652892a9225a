/*
 * Decodes strict UTF-8 through a buffer of 32-bit units; invalid text and empty text both give an
 * empty result.
 */
#include "quill/output/Utf8.h"

#include "fab/basics/unicode.h"

#include <vector>

namespace quill {

std::wstring utf8_to_wstring(const std::string& text)
{
    // A code point takes at least one byte, so one unit per byte is enough, and the spare zero
    // ends the copy below.
    std::vector<BwxUtil::UTF32> wide(text.size() + 1, 0);
    const auto* source = reinterpret_cast<const BwxUtil::UTF8*>(text.data());
    BwxUtil::UTF32* target = wide.data();
    if (BwxUtil::UTF8toUTF32(&source, source + text.size(), &target, wide.data() + wide.size(),
                             BwxUtil::StrictConversion) != BwxUtil::ConvOK) {
        return std::wstring();
    }
    std::wstring out;
    for (const BwxUtil::UTF32 c : wide) {
        if (c == 0) break;
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

}  // namespace quill
