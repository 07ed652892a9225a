#include "fab/basics/unicode.h"

namespace BwxUtil {

namespace {

constexpr UTF32 ReplacementChar = 0xFFFD;
constexpr UTF32 MaxBMP = 0xFFFF;
constexpr UTF32 MaxLegalUTF32 = 0x10FFFF;
constexpr UTF32 HighSurrogateStart = 0xD800;
constexpr UTF32 HighSurrogateEnd = 0xDBFF;
constexpr UTF32 LowSurrogateStart = 0xDC00;
constexpr UTF32 LowSurrogateEnd = 0xDFFF;
constexpr int HalfShift = 10;
constexpr UTF32 HalfBase = 0x10000;
constexpr UTF32 HalfMask = 0x3FF;

// Trailing bytes after a UTF-8 lead byte: 0 for 0x00-0xBF, 1 for 0xC0-0xDF,
// 2 for 0xE0-0xEF, 3 for 0xF0-0xF7, 4 for 0xF8-0xFB, 5 for 0xFC-0xFF.
int trailing_bytes(UTF8 lead)
{
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    if (lead < 0xFC) return 4;
    return 5;
}

// What accumulating a sequence of n + 1 bytes adds beyond the code point: the
// marker bits of the lead and trailing bytes.
constexpr UTF32 OffsetsFromUTF8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                      0x03C82080UL, 0xFA082080UL, 0x82082080UL};

// The marker of a lead byte by the encoded length.
constexpr UTF8 FirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

bool is_high_surrogate(UTF32 c)
{
    return c >= HighSurrogateStart && c <= HighSurrogateEnd;
}

bool is_low_surrogate(UTF32 c)
{
    return c >= LowSurrogateStart && c <= LowSurrogateEnd;
}

bool is_surrogate(UTF32 c)
{
    return c >= HighSurrogateStart && c <= LowSurrogateEnd;
}

// A shortest-form sequence of length bytes of a code point that is neither a
// surrogate nor above U+10FFFF.
bool is_legal_utf8(const UTF8* source, int length)
{
    const UTF8 lead = source[0];
    switch (length) {
    case 4:
        if (source[3] < 0x80 || source[3] > 0xBF) return false;
        [[fallthrough]];
    case 3:
        if (source[2] < 0x80 || source[2] > 0xBF) return false;
        [[fallthrough]];
    case 2: {
        const UTF8 second = source[1];
        if (second > 0xBF) return false;
        switch (lead) {
        case 0xE0:
            if (second < 0xA0) return false;
            break;
        case 0xED:
            if (second > 0x9F) return false;
            break;
        case 0xF0:
            if (second < 0x90) return false;
            break;
        case 0xF4:
            if (second > 0x8F) return false;
            break;
        default:
            if (second < 0x80) return false;
        }
    }
        [[fallthrough]];
    case 1:
        if (lead >= 0x80 && lead < 0xC2) return false;
        break;
    default:
        return false;
    }
    return lead <= 0xF4;
}

// Decodes the legal sequence of n + 1 bytes at source.
UTF32 decode_utf8(const UTF8* source, int n)
{
    UTF32 c = 0;
    for (int i = 0; i <= n; ++i) {
        c += source[i];
        if (i < n) c <<= 6;
    }
    return c - OffsetsFromUTF8[n];
}

// Encoded UTF-8 length of a code point up to U+10FFFF.
int utf8_length(UTF32 c)
{
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

// Writes c as length bytes at target, the last byte first.
void encode_utf8(UTF32 c, int length, UTF8* target)
{
    for (int i = length - 1; i > 0; --i) {
        target[i] = static_cast<UTF8>((c | 0x80) & 0xBF);
        c >>= 6;
    }
    target[0] = static_cast<UTF8>(c | FirstByteMark[length]);
}

// One character of UTF-8 input: its code point, or the result that stops
// the conversion (cursor left at the lead byte).
template <class Write>
EConvResult convert_from_utf8(const UTF8** sourceStart, const UTF8* sourceEnd, Write write)
{
    EConvResult result = ConvOK;
    const UTF8* source = *sourceStart;
    while (source < sourceEnd) {
        const int n = trailing_bytes(*source);
        if (n >= sourceEnd - source) {
            result = ConvSourceExhausted;
            break;
        }
        if (!is_legal_utf8(source, n + 1)) {
            result = ConvSourceIllegal;
            break;
        }
        const EConvResult written = write(decode_utf8(source, n));
        if (written != ConvOK) {
            result = written;
            break;
        }
        source += n + 1;
    }
    *sourceStart = source;
    return result;
}

// One character of UTF-16 input, pairs combined; unpaired surrogates stop a
// strict conversion and pass as their own value in a lenient one.
template <class Write>
EConvResult convert_from_utf16(const UTF16** sourceStart, const UTF16* sourceEnd, ConversionFlags flags,
                               Write write)
{
    EConvResult result = ConvOK;
    const UTF16* source = *sourceStart;
    while (source < sourceEnd) {
        UTF32 c = source[0];
        int units = 1;
        if (is_high_surrogate(c)) {
            if (sourceEnd - source < 2) {
                result = ConvSourceExhausted;
                break;
            }
            const UTF32 next = source[1];
            if (is_low_surrogate(next)) {
                c = ((c - HighSurrogateStart) << HalfShift) + (next - LowSurrogateStart) + HalfBase;
                units = 2;
            } else if (flags == StrictConversion) {
                result = ConvSourceIllegal;
                break;
            }
        } else if (flags == StrictConversion && is_low_surrogate(c)) {
            result = ConvSourceIllegal;
            break;
        }
        const EConvResult written = write(c);
        if (written != ConvOK) {
            result = written;
            break;
        }
        source += units;
    }
    *sourceStart = source;
    return result;
}

// Writers of one code point; they answer ConvTargetExhausted, writing
// nothing, when the character does not fit.
struct utf16_writer
{
    UTF16*& target;
    UTF16* targetEnd;

    EConvResult operator()(UTF32 c) const
    {
        if (target >= targetEnd) return ConvTargetExhausted;
        if (c <= MaxBMP) {
            *target++ = static_cast<UTF16>(c);
            return ConvOK;
        }
        if (targetEnd - target < 2) return ConvTargetExhausted;
        c -= HalfBase;
        *target++ = static_cast<UTF16>((c >> HalfShift) + HighSurrogateStart);
        *target++ = static_cast<UTF16>((c & HalfMask) + LowSurrogateStart);
        return ConvOK;
    }
};

struct utf32_writer
{
    UTF32*& target;
    UTF32* targetEnd;

    EConvResult operator()(UTF32 c) const
    {
        if (target >= targetEnd) return ConvTargetExhausted;
        *target++ = c;
        return ConvOK;
    }
};

struct utf8_writer
{
    UTF8*& target;
    UTF8* targetEnd;

    EConvResult operator()(UTF32 c) const
    {
        const int length = utf8_length(c);
        if (targetEnd - target < length) return ConvTargetExhausted;
        encode_utf8(c, length, target);
        target += length;
        return ConvOK;
    }
};

}  // namespace

EConvResult UTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, UTF16* targetEnd,
                        ConversionFlags)
{
    return convert_from_utf8(sourceStart, sourceEnd, utf16_writer{*targetStart, targetEnd});
}

EConvResult UTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd,
                        ConversionFlags)
{
    return convert_from_utf8(sourceStart, sourceEnd, utf32_writer{*targetStart, targetEnd});
}

EConvResult UTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart, UTF8* targetEnd,
                        ConversionFlags flags)
{
    return convert_from_utf16(sourceStart, sourceEnd, flags, utf8_writer{*targetStart, targetEnd});
}

EConvResult UTF16toUTF32(const UTF16** sourceStart, const UTF16* sourceEnd, UTF32** targetStart, UTF32* targetEnd,
                         ConversionFlags flags)
{
    return convert_from_utf16(sourceStart, sourceEnd, flags, utf32_writer{*targetStart, targetEnd});
}

EConvResult UTF32toUTF16(const UTF32** sourceStart, const UTF32* sourceEnd, UTF16** targetStart, UTF16* targetEnd,
                         ConversionFlags flags)
{
    EConvResult result = ConvOK;
    const UTF32* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd) {
        if (target >= targetEnd) {
            result = ConvTargetExhausted;
            break;
        }
        const UTF32 c = *source;
        if (c <= MaxBMP) {
            if (is_surrogate(c)) {
                if (flags == StrictConversion) {
                    result = ConvSourceIllegal;
                    break;
                }
                *target++ = static_cast<UTF16>(ReplacementChar);
            } else {
                *target++ = static_cast<UTF16>(c);
            }
        } else if (c > MaxLegalUTF32) {
            // Strict: recorded, skipped, and the conversion goes on.
            if (flags == StrictConversion) {
                result = ConvSourceIllegal;
            } else {
                *target++ = static_cast<UTF16>(ReplacementChar);
            }
        } else {
            if (utf16_writer{target, targetEnd}(c) != ConvOK) {
                result = ConvTargetExhausted;
                break;
            }
        }
        ++source;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

EConvResult UTF32toUTF8(const UTF32** sourceStart, const UTF32* sourceEnd, UTF8** targetStart, UTF8* targetEnd,
                        ConversionFlags flags)
{
    EConvResult result = ConvOK;
    const UTF32* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd) {
        UTF32 c = *source;
        if (flags == StrictConversion && is_surrogate(c)) {
            result = ConvSourceIllegal;
            break;
        }
        // A value beyond U+10FFFF becomes U+FFFD in either mode; the
        // conversion records it and goes on.
        bool replaced = false;
        if (c > MaxLegalUTF32) {
            c = ReplacementChar;
            replaced = true;
        }
        const int length = utf8_length(c);
        if (targetEnd - target < length) {
            result = ConvTargetExhausted;
            break;
        }
        if (replaced) {
            result = ConvSourceIllegal;
        }
        encode_utf8(c, length, target);
        target += length;
        ++source;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool ContainsNonASCII(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

}  // namespace BwxUtil
