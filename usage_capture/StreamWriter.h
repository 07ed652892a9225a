#pragma once
// Turns a waypoint into the XML text of a waypoint report: one growing UTF-8
// buffer, UTF-16 strings converted on the way, text escaped, each value kind
// in a fixed form, pictures as base64 PNG. One space of indent per level.

#include <cstdint>

#include "Export.h"
#include "Facade.h"
#include "Variant.h"

namespace Vorlog {

class Attribute;
class String;
class Waypoint;

class VORLOG_EXPORT StreamWriter
{
public:
    // The XML names of the variant kinds, by Variant::Type.
    static const char* const _variantTypes[18];

    StreamWriter() = default;
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    // InvalidArgument for a null or empty text.
    Error writeCharacters(const char* sText);
    // The same, with the five XML escapes.
    Error writeEscapedCharacters(const char* sText);
    Error writeIndent(std::uint64_t nCount);
    // Empties the output; the level is kept.
    void writeReset();
    // InvalidState unless at level 0 (start) or 1 (end).
    Error writeStartDocument();
    Error writeEndDocument();
    Error writeVariantType(Variant::Type eType);
    Error writeVariantValue(const Variant& value);
    Error writeImage(const Variant& value);
    Error writeAttribute(const Attribute* pAttribute);
    Error writeWaypoint(const Waypoint* pWaypoint);

    // What was written so far; "" before anything.
    const char* output() const { return m_nLength != 0 ? m_pOutput : ""; }
    std::uint64_t level() const { return m_nLevel; }
    // UTF-8 of the text, valid until the next call on this writer; "" for an
    // empty text.
    const char* toUTF8(const String& text);

private:
    Error extendBufferIfNeeded(std::uint64_t nSize);
    Error append(const char* pBytes, std::uint64_t nLength);

    char* m_pOutput = nullptr;
    std::uint64_t m_nCapacity = 0;
    std::uint64_t m_nLength = 0;
    std::uint64_t m_nLevel = 0;
    char* m_pScratch = nullptr;
    std::uint64_t m_nScratchCapacity = 0;
};

}  // namespace Vorlog
