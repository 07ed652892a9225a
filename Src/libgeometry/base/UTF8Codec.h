#pragma once
// The library's one converter between UTF-8 and wide text (one code point per
// wchar_t, UTF-32 on this platform). Defined with the translation provider,
// whose identity conversions are its strict use; file paths use the lenient one.
//
// Ill-formed input is code points that are not Unicode scalar values (above
// 0x10FFFF, surrogates, negative units) and malformed UTF-8 (bad lead bytes,
// missing continuation bytes, overlong forms). A byte-order mark is an ordinary
// character (U+FEFF) in both directions.

#include <string>

namespace xgm {

enum class UTFErrorMode
{
    // Ill-formed input throws std::range_error("bad conversion").
    Throw,
    // Each bad code point becomes U+FFFD; so does each malformed UTF-8
    // sequence: an unknown lead byte alone, a sequence cut short with the
    // continuation bytes seen so far, a complete sequence of a bad value whole.
    Replace
};

std::string EncodeUTF8(const std::wstring& sWide, UTFErrorMode eMode);
std::wstring DecodeUTF8(const std::string& sText, UTFErrorMode eMode);

}  // namespace xgm
