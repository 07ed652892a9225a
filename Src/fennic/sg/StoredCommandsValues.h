#pragma once
// The executors' shared readings of record fields: client floats as ints,
// name and text fields as text, and the 8-bit texts of the records against
// the scene's wide names.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "sg/StoredCommands.h"

namespace fc {
namespace StoredCommandsValues {

// Toward zero, as a cast does, but defined for every float a client may send:
// NaN gives 0 and values beyond the int range its nearest end.
inline int TruncateToInt(float f)
{
    if (std::isnan(f))
        return 0;
    if (f >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

// A name field as text: up to its NUL, at most 31 characters.
inline std::string NameText(const char* p) { return std::string(p, strnlen(p, StoredCommands::NameLength - 1)); }

// A text argument: up to its NUL, within its length and the room.
inline std::string ArgumentText(const StoredCommands::StringBuffer& b)
{
    size_t nMax = static_cast<size_t>(StoredCommands::StringRoom - 1);
    if (b.nLength >= 0 && static_cast<size_t>(b.nLength) < nMax)
        nMax = static_cast<size_t>(b.nLength);
    return std::string(b.pData, strnlen(b.pData, nMax));
}

// A text result: the bytes, cut to the room, then the NUL, counted in the length.
inline void SetResultText(StoredCommands::StringBuffer& b, const std::string& s)
{
    const size_t n = std::min(s.size(), static_cast<size_t>(StoredCommands::StringRoom - 1));
    std::memcpy(b.pData, s.data(), n);
    b.pData[n] = '\0';
    b.nLength = static_cast<int32_t>(n + 1);
}

// Each byte one 16-bit character, as a signed value: bytes from 0x80 up
// become 0xFF80 and above.
inline std::wstring WidenText(const std::string& s)
{
    std::wstring w;
    w.reserve(s.size());
    for (const char c : s)
        w.push_back(static_cast<wchar_t>(static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(c)))));
    return w;
}

// Each character cut to its low byte.
inline std::string NarrowText(const std::wstring& w)
{
    std::string s;
    s.reserve(w.size());
    for (const wchar_t c : w)
        s.push_back(static_cast<char>(static_cast<unsigned char>(static_cast<uint32_t>(c) & 0xFFu)));
    return s;
}

}  // namespace StoredCommandsValues
}  // namespace fc
