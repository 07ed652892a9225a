#include "String.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Vorlog {

namespace {

struct TextEntry
{
    std::uint64_t nCount = 0;
    std::unique_ptr<wchar_t[]> pWide;  // made on the first wide read
};

// Buffers by address. The reader thread never touches Strings, but the lock
// keeps the counts sound should a host use Strings from more than one thread.
struct TextRegistry
{
    std::mutex mutex;
    std::map<const unsigned short*, TextEntry> entries;
};

TextRegistry& Registry()
{
    static TextRegistry* s_pRegistry = new TextRegistry;  // outlives every static String
    return *s_pRegistry;
}

std::size_t Length16(const unsigned short* pText)
{
    std::size_t n = 0;
    while (pText[n] != 0) {
        ++n;
    }
    return n;
}

unsigned short* Duplicate16(const unsigned short* pText, std::size_t nLength)
{
    auto* pCopy = static_cast<unsigned short*>(std::malloc((nLength + 1) * sizeof(unsigned short)));
    if (pCopy == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(pCopy, pText, nLength * sizeof(unsigned short));
    pCopy[nLength] = 0;
    return pCopy;
}

// UTF-32 to UTF-16; a value that is no character (above 0x10FFFF or a lone
// surrogate) becomes U+FFFD.
std::vector<unsigned short> ToUtf16(const wchar_t* sText)
{
    std::vector<unsigned short> vUnits;
    for (const wchar_t* p = sText; *p != 0; ++p) {
        auto c = static_cast<std::uint32_t>(*p);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            vUnits.push_back(static_cast<unsigned short>(0xD800 + (c >> 10)));
            vUnits.push_back(static_cast<unsigned short>(0xDC00 + (c & 0x3FF)));
        } else {
            vUnits.push_back(static_cast<unsigned short>(c));
        }
    }
    vUnits.push_back(0);
    return vUnits;
}

// UTF-16 to UTF-32; an unpaired surrogate becomes U+FFFD.
std::unique_ptr<wchar_t[]> ToUtf32(const unsigned short* pText)
{
    const std::size_t nLength = Length16(pText);
    std::unique_ptr<wchar_t[]> pWide(new wchar_t[nLength + 1]);
    std::size_t nOut = 0;
    for (std::size_t i = 0; i < nLength; ++i) {
        std::uint32_t c = pText[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < nLength && pText[i + 1] >= 0xDC00 && pText[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (pText[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        pWide[nOut++] = static_cast<wchar_t>(c);
    }
    pWide[nOut] = 0;
    return pWide;
}

const unsigned short s_EmptyText[1] = {0};
const wchar_t s_EmptyWide[1] = {0};

}  // namespace

String::String(const wchar_t* sText)
{
    assign(sText);
}

String::String(const unsigned short* sText)
{
    assign(sText);
}

String::String(const String& other)
{
    assign(other);
}

String::~String()
{
    clear();
}

void String::adopt(unsigned short* pText)
{
    TextRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.entries[pText].nCount = 1;
    m_pText = pText;
}

String& String::assign(const String& other)
{
    if (&other == this) {
        return *this;
    }
    unsigned short* pText = other.m_pText;
    clear();
    if (pText != nullptr) {
        TextRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        ++registry.entries[pText].nCount;  // entered with 1 when unknown
        m_pText = pText;
    }
    return *this;
}

String& String::assign(const unsigned short* sText)
{
    // Duplicate first: the text may be this String's own buffer.
    unsigned short* pCopy = Duplicate16(sText != nullptr ? sText : s_EmptyText, sText != nullptr ? Length16(sText) : 0);
    clear();
    adopt(pCopy);
    return *this;
}

String& String::assign(const wchar_t* sText)
{
    const std::vector<unsigned short> vUnits = ToUtf16(sText != nullptr ? sText : s_EmptyWide);
    unsigned short* pCopy = Duplicate16(vUnits.data(), vUnits.size() - 1);
    clear();
    adopt(pCopy);
    return *this;
}

void String::clear()
{
    if (m_pText == nullptr) {
        return;
    }
    bool bFree = true;
    {
        TextRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto it = registry.entries.find(m_pText);
        if (it != registry.entries.end()) {
            if (it->second.nCount > 1) {
                --it->second.nCount;
                bFree = false;
            } else {
                registry.entries.erase(it);
            }
        }
    }
    if (bFree) {
        std::free(m_pText);
    }
    m_pText = nullptr;
}

bool String::cmp(const String& other) const
{
    if (m_pText == other.m_pText) {
        return true;
    }
    const unsigned short* pA = m_pText != nullptr ? m_pText : s_EmptyText;
    const unsigned short* pB = other.m_pText != nullptr ? other.m_pText : s_EmptyText;
    for (;; ++pA, ++pB) {
        if (*pA != *pB) {
            return false;
        }
        if (*pA == 0) {
            return true;
        }
    }
}

bool String::operator==(const wchar_t* sText) const
{
    return cmp(String(sText));
}

bool String::operator==(const unsigned short* sText) const
{
    return cmp(String(sText));
}

std::uint64_t String::length() const
{
    return m_pText != nullptr ? Length16(m_pText) : 0;
}

String::operator const unsigned short*() const
{
    return m_pText != nullptr ? m_pText : s_EmptyText;
}

String::operator const wchar_t*() const
{
    if (m_pText == nullptr) {
        return s_EmptyWide;
    }
    TextRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.entries.find(m_pText);
    if (it == registry.entries.end()) {
        it = registry.entries.emplace(m_pText, TextEntry{1, nullptr}).first;
    }
    if (it->second.pWide == nullptr) {
        it->second.pWide = ToUtf32(m_pText);
    }
    return it->second.pWide.get();
}

std::uint64_t String::sharers() const
{
    if (m_pText == nullptr) {
        return 0;
    }
    TextRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.entries.find(m_pText);
    return it != registry.entries.end() ? it->second.nCount : 0;
}

}  // namespace Vorlog
