#include "StreamWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Attribute.h"
#include "AttributeList.h"
#include "ClassicLocale.h"
#include "Metadata.h"
#include "String.h"
#include "Waypoint.h"

namespace Vorlog {

const char* const StreamWriter::_variantTypes[18] = {
    "none", "int32", "uint32", "bool", "int64", "uint64", "real", "real", "string",
    "color", "point", "point", "rect", "rect", "vector2D", "vector3D", "box3D", "image",
};

namespace {

constexpr std::uint64_t kBufferStep = 4096;

const char* Escape(char c)
{
    switch (c) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
    }
}

}  // namespace

StreamWriter::~StreamWriter()
{
    std::free(m_pOutput);
    std::free(m_pScratch);
}

Error StreamWriter::extendBufferIfNeeded(std::uint64_t nSize)
{
    if (m_nCapacity < nSize) {
        std::uint64_t nCapacity = m_nCapacity;
        while (nCapacity < nSize) {
            nCapacity += kBufferStep;
        }
        auto* pOutput = static_cast<char*>(std::realloc(m_pOutput, nCapacity));
        if (pOutput == nullptr) {
            std::free(m_pOutput);
            m_pOutput = nullptr;
            m_nCapacity = 0;
            m_nLength = 0;
            return OutOfMemory;
        }
        m_pOutput = pOutput;
        m_nCapacity = nCapacity;
    }
    return Ok;
}

Error StreamWriter::append(const char* pBytes, std::uint64_t nLength)
{
    const Error result = extendBufferIfNeeded(m_nLength + nLength + 1);
    if (result != Ok) {
        return result;
    }
    std::memcpy(m_pOutput + m_nLength, pBytes, nLength);
    m_nLength += nLength;
    m_pOutput[m_nLength] = 0;
    return Ok;
}

Error StreamWriter::writeCharacters(const char* sText)
{
    if (sText == nullptr || *sText == 0) {
        return InvalidArgument;
    }
    return append(sText, std::strlen(sText));
}

Error StreamWriter::writeEscapedCharacters(const char* sText)
{
    if (sText == nullptr || *sText == 0) {
        return InvalidArgument;
    }
    const std::uint64_t nLength = std::strlen(sText);
    Error result = extendBufferIfNeeded(m_nLength + nLength + 1);
    // Runs without escapes go in one copy; each escape extends the buffer by
    // its extra length, and the write position is taken afresh after it.
    std::uint64_t nRun = 0;
    for (std::uint64_t i = 0; result == Ok && i < nLength; ++i) {
        const char* sEscape = Escape(sText[i]);
        if (sEscape == nullptr) {
            continue;
        }
        result = append(sText + nRun, i - nRun);
        if (result == Ok) {
            result = append(sEscape, std::strlen(sEscape));
        }
        nRun = i + 1;
    }
    if (result == Ok) {
        result = append(sText + nRun, nLength - nRun);
    }
    return result;
}

Error StreamWriter::writeIndent(std::uint64_t nCount)
{
    if (nCount == 0) {
        return Ok;
    }
    const Error result = extendBufferIfNeeded(m_nLength + nCount + 1);
    if (result != Ok) {
        return result;
    }
    std::memset(m_pOutput + m_nLength, ' ', nCount);
    m_nLength += nCount;
    m_pOutput[m_nLength] = 0;
    return Ok;
}

void StreamWriter::writeReset()
{
    std::free(m_pOutput);
    m_pOutput = nullptr;
    m_nCapacity = 0;
    m_nLength = 0;
}

Error StreamWriter::writeStartDocument()
{
    if (m_nLevel != 0) {
        return InvalidState;
    }
    m_nLevel = 1;
    writeCharacters("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    return writeCharacters("<vorlog>\n");
}

Error StreamWriter::writeEndDocument()
{
    if (m_nLevel != 1) {
        return InvalidState;
    }
    m_nLevel = 0;
    return writeCharacters("</vorlog>\n");
}

Error StreamWriter::writeVariantType(Variant::Type eType)
{
    if (eType < Variant::TypeInt32 || eType > Variant::TypeImage) {
        return InvalidArgument;
    }
    return writeCharacters(_variantTypes[eType]);
}

Error StreamWriter::writeVariantValue(const Variant& value)
{
    if (value.type() == Variant::TypeNone) {
        return InvalidArgument;
    }
    const String text = value.toString();
    if (!text.isEmpty()) {
        return writeEscapedCharacters(toUTF8(text));
    }
    char sBuffer[256];
    const ClassicLocaleScope classic;
    switch (value.type()) {
    case Variant::TypeColor: {
        const Color c = value.toColor();
        if (c.alpha > 254) {
            std::snprintf(sBuffer, sizeof(sBuffer), "rgb(%d,%d,%d)", c.red, c.green, c.blue);
        } else {
            std::snprintf(sBuffer, sizeof(sBuffer), "rgba(%d,%d,%d,%g)", c.red, c.green, c.blue, c.alpha / 255.0);
        }
        break;
    }
    case Variant::TypePoint: {
        const Point p = value.toPoint();
        std::snprintf(sBuffer, sizeof(sBuffer), "%d,%d", p.x, p.y);
        break;
    }
    case Variant::TypePointF: {
        const PointF p = value.toPointF();
        std::snprintf(sBuffer, sizeof(sBuffer), "%g,%g", p.x, p.y);
        break;
    }
    case Variant::TypeRectangle: {
        const Rectangle r = value.toRectangle();
        std::snprintf(sBuffer, sizeof(sBuffer), "%d,%d,%d,%d", r.x, r.y, r.width, r.height);
        break;
    }
    case Variant::TypeRectangleF: {
        const RectangleF r = value.toRectangleF();
        std::snprintf(sBuffer, sizeof(sBuffer), "%g,%g,%g,%g", r.x, r.y, r.width, r.height);
        break;
    }
    case Variant::TypeVector2D: {
        const Vector2D v = value.toVector2D();
        std::snprintf(sBuffer, sizeof(sBuffer), "%g,%g", v.x, v.y);
        break;
    }
    case Variant::TypeVector3D: {
        const Vector3D v = value.toVector3D();
        std::snprintf(sBuffer, sizeof(sBuffer), "%g,%g,%g", v.x, v.y, v.z);
        break;
    }
    case Variant::TypeBox3D: {
        const Box3D b = value.toBox3D();
        std::snprintf(sBuffer, sizeof(sBuffer), "%g,%g,%g,%g,%g,%g", b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ);
        break;
    }
    case Variant::TypeImage: return InvalidArgument;
    default: return Ok;  // an empty string value
    }
    return writeCharacters(sBuffer);
}

Error StreamWriter::writeImage(const Variant& value)
{
    const std::uint64_t nLevel = m_nLevel;
    Error result;
    if (value.type() == Variant::TypeImage) {
        writeIndent(nLevel + 1);
        writeCharacters("<image content-encoding=\"base64\" content-type=\"image/png\">\n");
        const String text = value.toImage().toBase64();
        if (!text.isEmpty()) {
            writeCharacters(toUTF8(text));
        }
        writeIndent(nLevel + 1);
        result = writeCharacters("</image>\n");
    } else {
        writeIndent(nLevel + 1);
        writeCharacters("<image src=\"");
        const String text = value.toString();
        if (!text.isEmpty()) {
            writeEscapedCharacters(toUTF8(text));
        }
        result = writeCharacters("\"/>\n");
    }
    m_nLevel = nLevel;
    return result;
}

Error StreamWriter::writeAttribute(const Attribute* pAttribute)
{
    if (pAttribute == nullptr) {
        return InvalidArgument;
    }
    const std::uint64_t nLevel = m_nLevel;
    writeIndent(nLevel);
    Error result = writeCharacters("<attribute");
    if (!pAttribute->name().isEmpty()) {
        writeCharacters(" name=\"");
        writeEscapedCharacters(toUTF8(pAttribute->name()));
        result = writeCharacters("\"");
    }
    const Variant& value = pAttribute->value();
    const bool bSubattributes = pAttribute->hasSubattributes();
    bool bOpen = false;
    if (value.type() != Variant::TypeNone) {
        const Variant::Type eType = Metadata::hasImageValue(pAttribute->name()) ? Variant::TypeImage : value.type();
        if (eType != Variant::TypeString) {
            writeCharacters(" type=\"");
            writeVariantType(eType);
            result = writeCharacters("\"");
        }
        if (eType == Variant::TypeImage) {
            writeCharacters(">\n");
            result = writeImage(value);
            bOpen = true;
        } else {
            writeCharacters(" value=\"");
            writeVariantValue(value);
            result = writeCharacters("\"");
            if (bSubattributes) {
                result = writeCharacters(">\n");
                bOpen = true;
            }
        }
    } else if (bSubattributes) {
        result = writeCharacters(">\n");
        bOpen = true;
    }
    if (bSubattributes) {
        writeIndent(nLevel + 1);
        writeCharacters("<subattributes>\n");
        const AttributeList* pList = pAttribute->subattributes();
        for (unsigned int i = 0; i < pList->count(); ++i) {
            m_nLevel = nLevel + 2;
            writeAttribute(pList->at(i));
        }
        writeIndent(nLevel + 1);
        result = writeCharacters("</subattributes>\n");
    }
    if (bOpen) {
        writeIndent(nLevel);
        result = writeCharacters("</attribute>\n");
    } else {
        result = writeCharacters("/>\n");
    }
    m_nLevel = nLevel;
    return result;
}

Error StreamWriter::writeWaypoint(const Waypoint* pWaypoint)
{
    if (pWaypoint == nullptr) {
        return InvalidArgument;
    }
    const std::uint64_t nLevel = m_nLevel;
    char sNumber[32];
    writeIndent(nLevel);
    writeCharacters("<waypoint category=\"");
    if (!pWaypoint->category().isEmpty()) {
        writeEscapedCharacters(toUTF8(pWaypoint->category()));
    }
    writeCharacters("\" timestamp=\"");
    std::snprintf(sNumber, sizeof(sNumber), "%llu", static_cast<unsigned long long>(pWaypoint->time()));
    Error result = writeCharacters(sNumber);
    if (pWaypoint->duration() != 0) {
        writeCharacters("\" duration=\"");
        std::snprintf(sNumber, sizeof(sNumber), "%u", static_cast<unsigned>(pWaypoint->duration()));
        result = writeCharacters(sNumber);
    }
    if (pWaypoint->hasAttributes()) {
        writeCharacters("\">\n");
        writeIndent(nLevel + 1);
        writeCharacters("<attributes>\n");
        const AttributeList* pList = pWaypoint->attributes();
        for (unsigned int i = 0; i < pList->count(); ++i) {
            m_nLevel = nLevel + 2;
            writeAttribute(pList->at(i));
        }
        writeIndent(nLevel + 1);
        writeCharacters("</attributes>\n");
        writeIndent(nLevel);
        result = writeCharacters("</waypoint>\n");
    } else {
        result = writeCharacters("\"/>\n");
    }
    m_nLevel = nLevel;
    return result;
}

const char* StreamWriter::toUTF8(const String& text)
{
    if (text.isEmpty()) {
        return "";
    }
    const unsigned short* pUnits = text;
    const std::uint64_t nUnits = text.length();
    // At most three bytes per code unit (a surrogate pair gives four for two).
    const std::uint64_t nNeeded = nUnits * 3 + 1;
    if (m_nScratchCapacity < nNeeded) {
        std::uint64_t nCapacity = m_nScratchCapacity == 0 ? 1024 : m_nScratchCapacity;
        while (nCapacity < nNeeded) {
            nCapacity *= 2;
        }
        auto* pScratch = static_cast<char*>(std::realloc(m_pScratch, nCapacity));
        if (pScratch == nullptr) {
            return "";
        }
        m_pScratch = pScratch;
        m_nScratchCapacity = nCapacity;
    }
    char* pOut = m_pScratch;
    for (std::uint64_t i = 0; i < nUnits; ++i) {
        std::uint32_t c = pUnits[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < nUnits && pUnits[i + 1] >= 0xDC00 && pUnits[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (pUnits[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return "";  // an unpaired surrogate is no text: the conversion fails
        }
        if (c < 0x80) {
            *pOut++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *pOut++ = static_cast<char>(0xC0 | (c >> 6));
            *pOut++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *pOut++ = static_cast<char>(0xE0 | (c >> 12));
            *pOut++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *pOut++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *pOut++ = static_cast<char>(0xF0 | (c >> 18));
            *pOut++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *pOut++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *pOut++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    *pOut = 0;
    return m_pScratch;
}

}  // namespace Vorlog
