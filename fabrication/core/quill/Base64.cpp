/*
 * Converts between bytes and Base64 text by packing each group, three bytes or four digits, into
 * the low 24 bits of a word and cutting it up the other way. Decoding first strips blanks and
 * checks every character, then the length and the padding, so the loop that builds the bytes can
 * rely on whole groups.
 */
#include "quill/Base64.h"

#include <cstdint>

#include "quill/Error.h"
#include "quill/Format.h"

namespace quill {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet. '=' also gives -1, so callers test for it first.
int digit_value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

[[noreturn]] void refuse(const std::string& why)
{
    throw ValueError("base64_decode: " + why);
}

}  // namespace

std::string base64_encode(const std::string& bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The cast to uint8_t comes first because char may be signed: a byte of 0x80 or more would
        // otherwise spread ones over the higher bits.
        const uint32_t w = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                           uint32_t(uint8_t(bytes[i + 2]));
        text += kAlphabet[(w >> 18) & 63];
        text += kAlphabet[(w >> 12) & 63];
        text += kAlphabet[(w >> 6) & 63];
        text += kAlphabet[w & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, and the missing ones count as zero bits. "M" (0x4D) gives w =
        // 0x4D0000, digits 19 and 16, hence "TQ==".
        uint32_t w = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) w |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        text += kAlphabet[(w >> 18) & 63];
        text += kAlphabet[(w >> 12) & 63];
        text += rest == 2 ? kAlphabet[(w >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::string base64_decode(const std::string& text)
{
    std::string digits;
    digits.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (is_blank(c)) continue;
        if (c != '=' && digit_value(c) < 0) refuse(format_helper("character %d at offset %zu is not Base64", int(c), i));
        digits += static_cast<char>(c);
    }
    if (digits.size() % 4 != 0) refuse(format_helper("%zu Base64 characters are not whole groups of four", digits.size()));

    const size_t first_pad = digits.find('=');
    // Counts everything from the first '=' to the end, so "AB=C" gives 2 and is caught by the
    // search for another character after it.
    const size_t pads = first_pad == std::string::npos ? 0 : digits.size() - first_pad;
    if (pads > 2 || (pads > 0 && digits.find_first_not_of('=', first_pad) != std::string::npos))
        refuse("'=' padding may only end the text, at most twice");

    std::string bytes;
    bytes.reserve(digits.size() / 4 * 3);
    for (size_t i = 0; i < digits.size(); i += 4) {
        const bool last = i + 4 == digits.size();
        const int kept = last ? 3 - int(pads) : 3;  // bytes this group carries
        uint32_t w = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = digits[i + k];
            w = (w << 6) | uint32_t(c == '=' ? 0 : digit_value(static_cast<unsigned char>(c)));
        }
        // Otherwise several texts would decode to the same byte: "TQ==" leaves 0x4D0000 and
        // passes, "TR==" leaves 0x4D1000 and is refused.
        if (kept == 1 && (w & 0xFFFF) != 0) refuse("unused bits of the last group are not zero");
        if (kept == 2 && (w & 0xFF) != 0) refuse("unused bits of the last group are not zero");
        bytes += static_cast<char>((w >> 16) & 0xFF);
        if (kept > 1) bytes += static_cast<char>((w >> 8) & 0xFF);
        if (kept > 2) bytes += static_cast<char>(w & 0xFF);
    }
    return bytes;
}

}  // namespace quill
