#pragma once
// Conversion between the UTF-8, UTF-16 and UTF-32 encodings, unit by unit
// through caller-owned buffers, with the result codes and cursor positions of
// the Unicode Consortium's reference conversion routines, and a test for
// bytes outside ASCII.
//
// Every converter takes the source cursor and end, the target cursor and end
// and a mode. On return the source cursor is at the first unit not consumed
// (the start of the character that stopped the conversion) and the target
// cursor one past the last unit written; units written before a stop stay
// written and no terminating zero is added. Nothing is allocated or thrown,
// nothing is read outside [source, source end) or written outside
// [target, target end). Stateless; any thread.

#include <cstdint>
#include <string>

namespace BwxUtil {

typedef uint8_t UTF8;
typedef uint16_t UTF16;
typedef uint32_t UTF32;

enum EConvResult
{
    ConvOK = 0,               ///< the whole source was converted
    ConvSourceExhausted = 1,  ///< the source ends inside a multi-unit sequence
    ConvTargetExhausted = 2,  ///< no room for the next character
    ConvSourceIllegal = 3     ///< an illegal sequence or value in the source
};

/// Strict conversion stops at unpaired surrogates; any other value is lenient
/// and lets them through (or writes U+FFFD where they cannot be encoded). The
/// int base makes every int value a valid flag.
enum ConversionFlags : int
{
    StrictConversion = 0,
    LenientConversion = 1
};

EConvResult UTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, UTF16* targetEnd,
                        ConversionFlags flags);
EConvResult UTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd,
                        ConversionFlags flags);
EConvResult UTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart, UTF8* targetEnd,
                        ConversionFlags flags);
EConvResult UTF16toUTF32(const UTF16** sourceStart, const UTF16* sourceEnd, UTF32** targetStart, UTF32* targetEnd,
                         ConversionFlags flags);
EConvResult UTF32toUTF8(const UTF32** sourceStart, const UTF32* sourceEnd, UTF8** targetStart, UTF8* targetEnd,
                        ConversionFlags flags);
EConvResult UTF32toUTF16(const UTF32** sourceStart, const UTF32* sourceEnd, UTF16** targetStart, UTF16* targetEnd,
                         ConversionFlags flags);

/// True when a byte of the text is 0x80 or above.
bool ContainsNonASCII(const std::string& text);

}  // namespace BwxUtil
