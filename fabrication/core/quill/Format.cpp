/*
 * Formats in two passes: the first writes to a stack buffer and learns the full length, and the
 * second runs only when the text did not fit.
 */
#include "quill/Format.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "quill/ClassicLocale.h"

namespace quill {

std::string format_helper(const char* format, ...)
{
    classic_locale_scope classic;

    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy, ended on both return
    // paths.
    va_copy(again, args);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);

    std::string text;
    if (needed < 0) {
        va_end(again);
        return text;
    }
    // The length leaves out the closing null: 511 characters fit here, 512 take a heap buffer of
    // 513.
    if (static_cast<size_t>(needed) < sizeof small) {
        text.assign(small, static_cast<size_t>(needed));
    } else {
        std::vector<char> big(static_cast<size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        text.assign(big.data(), static_cast<size_t>(needed));
    }
    va_end(again);
    return text;
}

}  // namespace quill
