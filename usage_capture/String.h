#pragma once
// The text type of the capture interface: UTF-16 code units, NUL-terminated,
// immutable once made. Copies share one buffer; a process-wide registry
// counts the sharers and frees the buffer with the last one. Strings made
// separately from equal texts have separate buffers.
//
// The const unsigned short* forms take and give UTF-16 code units as they
// are; the const wchar_t* forms convert from and to UTF-32 (wchar_t is 32
// bits here), characters outside the BMP becoming surrogate pairs.

#include <cstdint>

#include "Export.h"

namespace Vorlog {

class VORLOG_EXPORT String
{
public:
    String() = default;
    String(const wchar_t* sText);
    String(const unsigned short* sText);
    String(const String& other);
    ~String();

    String& operator=(const String& other) { return assign(other); }
    String& assign(const String& other);
    String& assign(const wchar_t* sText);
    String& assign(const unsigned short* sText);
    void clear();

    // Equal code unit by code unit up to and including the NUL; null counts
    // as the empty text; case-sensitive.
    bool cmp(const String& other) const;
    bool operator==(const String& other) const { return cmp(other); }
    bool operator==(const wchar_t* sText) const;
    bool operator==(const unsigned short* sText) const;
    bool operator!=(const String& other) const { return !cmp(other); }
    bool operator!=(const wchar_t* sText) const { return !(*this == sText); }
    bool operator!=(const unsigned short* sText) const { return !(*this == sText); }

    bool isEmpty() const { return m_pText == nullptr || m_pText[0] == 0; }
    std::uint64_t length() const;

    // Never null: a null String gives an empty text. The wide form is a
    // UTF-32 copy kept with the buffer for as long as the buffer lives.
    operator const unsigned short*() const;
    operator const wchar_t*() const;

    // How many Strings share the buffer that holds this text (0 for a null
    // String or a buffer the registry does not know).
    std::uint64_t sharers() const;

private:
    void adopt(unsigned short* pText);

    unsigned short* m_pText = nullptr;
};

}  // namespace Vorlog
