/*
 * Turns typed values into text and back, keeps that text under normalised keys, and maps a tree of
 * records to and from pugixml nodes. A setter formats through ValueWriter and stores through
 * SetValue; the matching getter looks the text up with FindValue and parses it with ValueReader,
 * so the two must agree on the order and number of elements. Two containers share the values: the
 * map serves lookups, while the key list keeps the order in which WriteXML emits them. WriteXML
 * and ReadXML recurse through the owned sub-records. New IDs come from one atomic counter shared
 * by the whole process.
 */
#include "base/SerializerRecord.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <locale>
#include <sstream>

#include <pugixml.hpp>

#include "geometry/Frame3.h"
#include "geometry/XForm3.h"
#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

namespace {

// Records are created on the main thread and on the auto-save writer thread.
std::atomic<int> g_nNextRecordID{100};

// Spelled out as ranges instead of isalnum, whose answer depends on the C locale. Callers cast to
// unsigned char first, because a plain char may be negative.
bool IsAsciiLetterOrDigit(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Bytes the document reader accepts inside an element name, and at its start.
bool IsNameByte(unsigned char c)
{
    // Bytes from 0x80 up are the parts of multi-byte UTF-8 characters, so non-ASCII names pass
    // through whole.
    return IsAsciiLetterOrDigit(c) || c == '_' || c == ':' || c == '-' || c == '.' || c >= 0x80;
}

bool IsNameStartByte(unsigned char c) { return IsNameByte(c) && !IsAsciiDigit(c) && c != '-' && c != '.'; }

// Numbers go to and from text in the classic locale, whatever the global one
// is, so that files read the same everywhere.
class ValueWriter
{
public:
    // The precision affects floating-point output only; integers and counts are written in full
    // whatever it is.
    explicit ValueWriter(int nPrecision = 16)
    {
        m_stream.imbue(std::locale::classic());
        m_stream.precision(nPrecision);
    }
    // One value as it is; a float is widened to double by the stream.
    template <class T>
    ValueWriter& Value(T value)
    {
        m_stream << value;
        return *this;
    }
    // One value followed by the list separator.
    template <class T>
    ValueWriter& Item(T value)
    {
        // The separator also follows the last element, so a list ends in a space. ValueReader
        // skips white space before each number and is not disturbed by it.
        m_stream << value << ' ';
        return *this;
    }
    std::string Str() const { return m_stream.str(); }

private:
    std::ostringstream m_stream;
};

class ValueReader
{
public:
    explicit ValueReader(const std::string& sText) : m_stream(sText) { m_stream.imbue(std::locale::classic()); }

    // Extracts one number; false once any extraction failed.
    template <class T>
    bool Next(T& value)
    {
        m_stream >> value;
        // Tests fail() and not eof(): reading the last number may reach the end of the text, which
        // is still a success. Once failed, the stream stays failed, so later calls return false
        // too.
        return !m_stream.fail();
    }
    template <class T>
    bool Next(T* pValues, int nCount)
    {
        for (int i = 0; i < nCount; ++i) {
            // Stops at the first failure; the elements before it are already overwritten.
            if (!Next(pValues[i])) return false;
        }
        return true;
    }

private:
    std::istringstream m_stream;
};

// C's atoi without its undefined overflow: leading white space, an optional
// sign, decimal digits; 0 without digits; saturates at the int range.
int ParseRecordID(const char* pText)
{
    while (*pText == ' ' || (*pText >= '\t' && *pText <= '\r')) ++pText;
    bool bNegative = false;
    if (*pText == '+' || *pText == '-') {
        bNegative = (*pText == '-');
        ++pText;
    }
    // Wider than int, so that the digits of 2147483648 can be held before the sign is applied and
    // "-2147483648" comes out exactly.
    long long nValue = 0;
    while (IsAsciiDigit(static_cast<unsigned char>(*pText))) {
        // Accumulates only while the value is at most 2147483648, so one more digit gives at most
        // 21474836489, far inside long long. Further digits are consumed but ignored:
        // "99999999999" stops at 9999999999 and is then clamped to 2147483647.
        if (nValue <= static_cast<long long>(INT_MAX) + 1) {
            nValue = nValue * 10 + (*pText - '0');
        }
        ++pText;
    }
    if (bNegative) nValue = -nValue;
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, nValue)));
}

// Adds <name>text</name> under parent. The text is a separate character-data child, which is what
// text().get() finds again in ReadXML.
void AppendTextElement(pugi::xml_node& parent, const char* pName, const char* pText)
{
    parent.append_child(pName).append_child(pugi::node_pcdata).set_value(pText);
}

}  // namespace

// ---- construction and names ----------------------------------------------------------

SerializerRecord::SerializerRecord(const std::string& sType) : SerializerRecord(NextRecordID(), sType) {}

// Only the name is restricted to element-name form. The type is stored as given, because WriteXML
// emits it as text and not as an element name.
SerializerRecord::SerializerRecord(int nID, const std::string& sType)
    : m_nID(nID), m_sType(sType), m_bNamed(false), m_sName("Record")
{
}

SerializerRecord::~SerializerRecord() = default;

int SerializerRecord::NextRecordID()
{
    // fetch_add returns the value before the increment, so the first caller gets 100 and the next
    // 101, and two threads cannot draw the same number.
    return g_nNextRecordID.fetch_add(1);
}

// Stricter than MakeName: '-', '.', ':' and non-ASCII bytes are replaced too, one '_' per byte.
// Different keys can therefore meet: "a-b" and "a.b" both become "a_b" and share one value.
// Normalising a result again leaves it unchanged.
std::string SerializerRecord::MakeKey(const std::string& sKey)
{
    std::string sResult(sKey);
    for (char& c : sResult) {
        if (!IsAsciiLetterOrDigit(static_cast<unsigned char>(c))) c = '_';
    }
    // An element name may not be empty or begin with a digit.
    if (sResult.empty() || IsAsciiDigit(static_cast<unsigned char>(sResult[0]))) {
        sResult.insert(sResult.begin(), '_');
    }
    return sResult;
}

std::string SerializerRecord::MakeName(const std::string& sName)
{
    std::string sResult(sName);
    for (char& c : sResult) {
        if (!IsNameByte(static_cast<unsigned char>(c))) c = '_';
    }
    // Checked after the replacement, so "3 D" first becomes "3_D" and then "_3_D". A leading ':'
    // or non-ASCII byte counts as a valid start and gets no prefix.
    if (sResult.empty() || !IsNameStartByte(static_cast<unsigned char>(sResult[0]))) {
        sResult.insert(sResult.begin(), '_');
    }
    return sResult;
}

void SerializerRecord::SetName(const std::string& sName)
{
    m_sName = MakeName(sName);
    m_bNamed = true;
}

// ---- values -----------------------------------------------------------------------------

void SerializerRecord::SetValue(const std::string& sNormalizedKey, const std::string& sValue)
{
    // The second member is true only when the key was new. Listing the key just then keeps it in
    // m_vKeyOrder once, however often its value is replaced; a second entry would make WriteXML
    // emit the value twice.
    auto result = m_mValues.insert_or_assign(sNormalizedKey, sValue);
    if (result.second) {
        m_vKeyOrder.push_back(sNormalizedKey);
    }
}

const std::string* SerializerRecord::FindValue(const std::string& sKey) const
{
    // The pointer refers to the map's own string, so it stays valid while other keys are added,
    // but a later setter on the same key changes the text behind it.
    auto it = m_mValues.find(MakeKey(sKey));
    return it == m_mValues.end() ? nullptr : &it->second;
}

void SerializerRecord::SetString(const std::string& sKey, const std::string& sValue)
{
    SetValue(MakeKey(sKey), sValue);
}

void SerializerRecord::SetInt(const std::string& sKey, int32_t nValue)
{
    // Value rather than Item, so a single number is stored without a trailing space.
    SetValue(MakeKey(sKey), ValueWriter().Value(nValue).Str());
}

void SerializerRecord::SetUInt(const std::string& sKey, uint32_t nValue)
{
    SetValue(MakeKey(sKey), ValueWriter().Value(nValue).Str());
}

void SerializerRecord::SetFloat(const std::string& sKey, float fValue)
{
    // Sixteen digits are more than the nine a float needs, so GetFloat recovers the same finite,
    // normal value.
    SetValue(MakeKey(sKey), ValueWriter().Value(fValue).Str());
}

void SerializerRecord::SetDouble(const std::string& sKey, double fValue)
{
    SetValue(MakeKey(sKey), ValueWriter().Value(fValue).Str());
}

void SerializerRecord::SetVector2f(const std::string& sKey, const Wm4::Vector2<float>& v)
{
    SetValue(MakeKey(sKey), ValueWriter().Item(v[0]).Item(v[1]).Str());
}

void SerializerRecord::SetVector3f(const std::string& sKey, const Wm4::Vector3<float>& v)
{
    SetValue(MakeKey(sKey), ValueWriter().Item(v[0]).Item(v[1]).Item(v[2]).Str());
}

void SerializerRecord::SetMatrix3f(const std::string& sKey, const Wm4::Matrix3<float>& m)
{
    ValueWriter writer;
    for (int i = 0; i < 9; ++i) writer.Item(static_cast<const float*>(m)[i]);
    SetValue(MakeKey(sKey), writer.Str());
}

void SerializerRecord::SetAxisAlignedBox2f(const std::string& sKey, const Wm4::AxisAlignedBox2<float>& box)
{
    // The stream's default precision of 6 digits, no trailing space.
    ValueWriter writer(6);
    // Grouped by axis, not by corner: a box from (0, 1) to (2, 3) is stored as "0 2 1 3".
    // GetAxisAlignedBox2f passes the numbers to the constructor in this same order.
    writer.Item(box.Min[0]).Item(box.Max[0]).Item(box.Min[1]).Value(box.Max[1]);
    SetValue(MakeKey(sKey), writer.Str());
}

void SerializerRecord::SetFrame3f(const std::string& sKey, const Frame3<float>& frame)
{
    // Writes 9 + 9 + 3 = 21 numbers, which GetFrame3f picks up at offsets 0, 9 and 18. The scale
    // is not among them.
    ValueWriter writer;
    const float* pRotation = frame.GetRotation();
    for (int i = 0; i < 9; ++i) writer.Item(pRotation[i]);
    for (int k = 0; k < 3; ++k) {
        const Wm4::Vector3<float>& vAxis = frame.GetAxes()[k];
        writer.Item(vAxis[0]).Item(vAxis[1]).Item(vAxis[2]);
    }
    const Wm4::Vector3<float>& vOrigin = frame.GetOrigin();
    writer.Item(vOrigin[0]).Item(vOrigin[1]).Item(vOrigin[2]);
    SetValue(MakeKey(sKey), writer.Str());
}

void SerializerRecord::SetXForm3d(const std::string& sKey, const XForm3<double>& xform)
{
    ValueWriter writer;
    const double* pRotation = xform.GetRotation();
    for (int i = 0; i < 9; ++i) writer.Item(pRotation[i]);
    for (int i = 0; i < 3; ++i) writer.Item(xform.GetTranslation()[i]);
    for (int i = 0; i < 3; ++i) writer.Item(xform.GetScale()[i]);
    // Written as an integer because GetXForm3d extracts it as one, after the 15 numbers before it.
    // The centre comes last so that a text without it can still be read.
    writer.Item(xform.GetTranslateFirst() ? 1 : 0);
    for (int i = 0; i < 3; ++i) writer.Item(xform.GetCenter()[i]);
    SetValue(MakeKey(sKey), writer.Str());
}

void SerializerRecord::SetUIntVector(const std::string& sKey, const std::vector<uint32_t>& v)
{
    ValueWriter writer;
    // The count leads so that GetList can check it before touching the list: {5, 7} becomes "2 5 7
    // ", and an empty list "0 ".
    writer.Item(static_cast<uint32_t>(v.size()));
    for (uint32_t n : v) writer.Item(n);
    SetValue(MakeKey(sKey), writer.Str());
}

void SerializerRecord::SetFloatVector(const std::string& sKey, const std::vector<float>& v)
{
    ValueWriter writer;
    writer.Item(static_cast<uint32_t>(v.size()));
    for (float f : v) writer.Item(f);
    SetValue(MakeKey(sKey), writer.Str());
}

void SerializerRecord::SetVector2fVector(const std::string& sKey, const std::vector<Wm4::Vector2<float>>& v)
{
    ValueWriter writer;
    // Counts points, not numbers: two points give a 2 followed by four coordinates.
    writer.Item(static_cast<uint32_t>(v.size()));
    for (const Wm4::Vector2<float>& p : v) writer.Item(p[0]).Item(p[1]);
    SetValue(MakeKey(sKey), writer.Str());
}

void SerializerRecord::SetVector3fVector(const std::string& sKey, const std::vector<Wm4::Vector3<float>>& v)
{
    ValueWriter writer;
    writer.Item(static_cast<uint32_t>(v.size()));
    for (const Wm4::Vector3<float>& p : v) writer.Item(p[0]).Item(p[1]).Item(p[2]);
    SetValue(MakeKey(sKey), writer.Str());
}

bool SerializerRecord::GetString(const std::string& sKey, std::string& sValue) const
{
    const std::string* pText = FindValue(sKey);
    if (pText == nullptr) return false;
    sValue = *pText;
    return true;
}

namespace {

// The scalar getters: default on a missing key, else one extraction.
template <class T>
bool GetScalar(const std::string* pText, T& value, T defaultValue)
{
    if (pText == nullptr) {
        value = defaultValue;
        return false;
    }
    // The default is not applied here. Text that starts with no number, such as "abc", gives false
    // and sets the value to 0. Only the leading number is looked at, so "12abc" read as an int
    // gives 12 and true.
    return ValueReader(*pText).Next(value);
}

template <class Vector, int N>
bool GetFixed(const std::string* pText, Vector& v, const Vector& vDefault)
{
    if (pText == nullptr) {
        v = vDefault;
        return false;
    }
    // Relies on the type's conversion to a pointer to its N consecutive floats, so numbers go
    // straight into the output. With "1 2" for a three-component vector, the first two are
    // replaced, the third keeps its earlier value and the result is false.
    float* pValues = v;
    return ValueReader(*pText).Next(pValues, N);
}

// The list getters: the count first, then only as many elements as the list
// can already hold.
template <class Element, int N>
bool GetList(const std::string* pText, std::vector<Element>& v, uint32_t& nCount)
{
    if (pText == nullptr) return false;
    ValueReader reader(*pText);
    // nCount is set before the capacity check, so a caller refused for lack of room can learn the
    // size it needs: "3 7 8 9 " with a capacity of 0 gives false and nCount 3, and after
    // reserve(3) the same call succeeds.
    if (!reader.Next(nCount)) return false;
    if (v.capacity() < nCount) return false;
    // Never reallocates, as the capacity was just checked. If an element fails to parse below, the
    // list keeps this new size with only its first part filled.
    v.resize(nCount);
    for (Element& element : v) {
        // Decided at compile time: a plain number has no conversion to float*, so the other branch
        // would not compile for it.
        if constexpr (N == 1) {
            if (!reader.Next(element)) return false;
        } else {
            float* pValues = element;
            if (!reader.Next(pValues, N)) return false;
        }
    }
    return true;
}

}  // namespace

bool SerializerRecord::GetInt(const std::string& sKey, int32_t& nValue, int32_t nDefault) const
{
    return GetScalar(FindValue(sKey), nValue, nDefault);
}

bool SerializerRecord::GetUInt(const std::string& sKey, uint32_t& nValue, uint32_t nDefault) const
{
    return GetScalar(FindValue(sKey), nValue, nDefault);
}

bool SerializerRecord::GetFloat(const std::string& sKey, float& fValue, float fDefault) const
{
    return GetScalar(FindValue(sKey), fValue, fDefault);
}

bool SerializerRecord::GetDouble(const std::string& sKey, double& fValue, double fDefault) const
{
    return GetScalar(FindValue(sKey), fValue, fDefault);
}

bool SerializerRecord::GetVector2f(const std::string& sKey, Wm4::Vector2<float>& v,
                                   const Wm4::Vector2<float>& vDefault) const
{
    return GetFixed<Wm4::Vector2<float>, 2>(FindValue(sKey), v, vDefault);
}

bool SerializerRecord::GetVector3f(const std::string& sKey, Wm4::Vector3<float>& v,
                                   const Wm4::Vector3<float>& vDefault) const
{
    return GetFixed<Wm4::Vector3<float>, 3>(FindValue(sKey), v, vDefault);
}

bool SerializerRecord::GetMatrix3f(const std::string& sKey, Wm4::Matrix3<float>& m,
                                   const Wm4::Matrix3<float>& mDefault) const
{
    return GetFixed<Wm4::Matrix3<float>, 9>(FindValue(sKey), m, mDefault);
}

bool SerializerRecord::GetAxisAlignedBox2f(const std::string& sKey, Wm4::AxisAlignedBox2<float>& box,
                                           const Wm4::AxisAlignedBox2<float>& boxDefault) const
{
    const std::string* pText = FindValue(sKey);
    // Parsed into a local array first, so a text that breaks off midway cannot leave the box half
    // changed.
    float afValues[4];
    if (pText == nullptr || !ValueReader(*pText).Next(afValues, 4)) {
        box = boxDefault;
        return false;
    }
    box = Wm4::AxisAlignedBox2<float>(afValues[0], afValues[1], afValues[2], afValues[3]);
    return true;
}

bool SerializerRecord::GetFrame3f(const std::string& sKey, Frame3<float>& frame,
                                  const Frame3<float>& frameDefault) const
{
    const std::string* pText = FindValue(sKey);
    float afValues[21];
    if (pText == nullptr || !ValueReader(*pText).Next(afValues, 21)) {
        frame = frameDefault;
        return false;
    }
    // Copied first for the sake of the scale, which the text does not hold; the assignments below
    // then replace the rest. Moved after them, it would wipe out the values read.
    frame = frameDefault;
    frame.GetRotation() = Wm4::Matrix3<float>(afValues[0], afValues[1], afValues[2], afValues[3], afValues[4],
                                              afValues[5], afValues[6], afValues[7], afValues[8]);
    for (int k = 0; k < 3; ++k) {
        // The axes start at offsets 9, 12 and 15, right after the nine rotation entries, and the
        // origin follows at 18.
        frame.GetAxes()[k] = Wm4::Vector3<float>(&afValues[9 + 3 * k]);
    }
    frame.GetOrigin() = Wm4::Vector3<float>(&afValues[18]);
    return true;
}

bool SerializerRecord::GetXForm3d(const std::string& sKey, XForm3<double>& xform,
                                  const XForm3<double>& xformDefault) const
{
    const std::string* pText = FindValue(sKey);
    if (pText == nullptr) {
        xform = xformDefault;
        return false;
    }
    ValueReader reader(*pText);
    double afValues[15];
    int nFlag = 0;
    // The rotation, translation, scale and flag must parse, and the flag must be exactly 0 or 1,
    // before xform is touched. Any other flag rejects the whole value and gives the default.
    if (!reader.Next(afValues, 15) || !reader.Next(nFlag) || (nFlag != 0 && nFlag != 1)) {
        xform = xformDefault;
        return false;
    }
    xform.SetRotation(Wm4::Matrix3<double>(afValues[0], afValues[1], afValues[2], afValues[3], afValues[4],
                                           afValues[5], afValues[6], afValues[7], afValues[8]));
    xform.SetTranslation(Wm4::Vector3<double>(&afValues[9]));
    xform.SetScale(Wm4::Vector3<double>(&afValues[12]));
    xform.SetTranslateFirst(nFlag == 1);
    // Older texts end here; the centre is taken only when all of it is there.
    double afCenter[3];
    if (reader.Next(afCenter, 3)) {
        xform.SetCenter(Wm4::Vector3<double>(afCenter));
    }
    return true;
}

bool SerializerRecord::GetUIntVector(const std::string& sKey, std::vector<uint32_t>& v, uint32_t& nCount) const
{
    return GetList<uint32_t, 1>(FindValue(sKey), v, nCount);
}

bool SerializerRecord::GetFloatVector(const std::string& sKey, std::vector<float>& v, uint32_t& nCount) const
{
    return GetList<float, 1>(FindValue(sKey), v, nCount);
}

bool SerializerRecord::GetVector2fVector(const std::string& sKey, std::vector<Wm4::Vector2<float>>& v,
                                         uint32_t& nCount) const
{
    return GetList<Wm4::Vector2<float>, 2>(FindValue(sKey), v, nCount);
}

bool SerializerRecord::GetVector3fVector(const std::string& sKey, std::vector<Wm4::Vector3<float>>& v,
                                         uint32_t& nCount) const
{
    return GetList<Wm4::Vector3<float>, 3>(FindValue(sKey), v, nCount);
}

bool SerializerRecord::GetCString(const std::string& sKey, char* pBuffer, uint32_t& nSize) const
{
    const std::string* pText = FindValue(sKey);
    if (pText == nullptr || pBuffer == nullptr) return false;
    // One more than the text for the terminating NUL: "abc" needs 4 bytes. When the buffer is too
    // small, both it and nSize are left as they were.
    const size_t nNeeded = pText->size() + 1;
    if (nSize < nNeeded) return false;
    std::copy(pText->begin(), pText->end(), pBuffer);
    pBuffer[pText->size()] = '\0';
    nSize = static_cast<uint32_t>(nNeeded);
    return true;
}

void SerializerRecord::GetKeys(std::vector<std::string>& vKeys) const
{
    // Walks the map and not m_vKeyOrder, so this order can differ from that of the written
    // document.
    for (const auto& entry : m_mValues) vKeys.push_back(entry.first);
}

// ---- sub-records --------------------------------------------------------------------------

void SerializerRecord::AppendSubRecord(SerializerRecord* pRecord)
{
    // From here the unique_ptr deletes the record, so it must come from new and have no other
    // owner. Null is ignored, which lets the loops over sub-records dereference without a check.
    if (pRecord != nullptr) m_vSubRecords.emplace_back(pRecord);
}

SerializerRecord* SerializerRecord::FindSubRecord(const std::string& sName) const
{
    // Normalised as SetName does it, so a search for "3D" finds the record named "_3D". Records
    // never named are found under "Record".
    const std::string sElement = MakeName(sName);
    for (const auto& pRecord : m_vSubRecords) {
        if (pRecord->m_sName == sElement) return pRecord.get();
    }
    return nullptr;
}

uint32_t SerializerRecord::FindSubRecords(const std::string& sName, std::vector<SerializerRecord*>& vRecords) const
{
    const std::string sElement = MakeName(sName);
    uint32_t nFound = 0;
    for (const auto& pRecord : m_vSubRecords) {
        if (pRecord->m_sName != sElement) continue;
        // Counting goes on after the slots run out, so the result may exceed the list's size. An
        // empty list gives just the count; when fewer are found than there are slots, the
        // remaining slots keep their contents.
        if (nFound < vRecords.size()) vRecords[nFound] = pRecord.get();
        ++nFound;
    }
    return nFound;
}

// ---- XML form ---------------------------------------------------------------------------------

bool SerializerRecord::WriteXML(pugi::xml_document& document, pugi::xml_node& parent) const
{
    pugi::xml_node element = parent.append_child(m_bNamed ? m_sName.c_str() : "Record");

    // Room for the longest int, "-2147483648", which takes 12 bytes with its NUL.
    char acID[16];
    std::snprintf(acID, sizeof(acID), "%d", m_nID);
    AppendTextElement(element, "RecordID", acID);
    AppendTextElement(element, "RecordType", m_sType.c_str());

    pugi::xml_node values = element.append_child("Values");
    for (const std::string& sKey : m_vKeyOrder) {
        auto it = m_mValues.find(sKey);
        if (it != m_mValues.end()) {
            AppendTextElement(values, sKey.c_str(), it->second.c_str());
        }
    }

    // Added even when there are no sub-records, so the element has the same four children in every
    // case.
    pugi::xml_node subRecords = element.append_child("SubRecords");
    for (const auto& pRecord : m_vSubRecords) {
        pRecord->WriteXML(document, subRecords);
    }
    return true;
}

bool SerializerRecord::ReadXML(const pugi::xml_node& node)
{
    return ReadXML(node, 0);
}

bool SerializerRecord::ReadXML(const pugi::xml_node& node, int nDepth)
{
    // Checked before anything is changed: level 256 is still read, level 257 is refused.
    if (nDepth > MaxReadDepth) return false;
    // In pugixml a missing child yields an empty text instead of an error, so an element without
    // RecordID gets ID 0 and one without RecordType an empty type.
    m_nID = ParseRecordID(node.child("RecordID").text().get());
    m_sType = node.child("RecordType").text().get();
    m_sName = node.name();
    m_bNamed = true;

    for (pugi::xml_node value : node.child("Values").children()) {
        // Skips comments and stray text between the elements. Names are used as keys directly,
        // because WriteXML wrote them already normalised. A repeated name keeps its first place
        // but takes the later text.
        if (value.type() == pugi::node_element) {
            SetValue(value.name(), value.text().get());
        }
    }
    for (pugi::xml_node child : node.child("SubRecords").children()) {
        if (child.type() != pugi::node_element) continue;
        // The element name is only a provisional type, and the ID drawn from the counter is
        // provisional too; ReadXML replaces both. Reading a document therefore advances the
        // counter once per sub-record.
        std::unique_ptr<SerializerRecord> pRecord(new SerializerRecord(child.name()));
        pRecord->m_sName = child.name();
        pRecord->m_bNamed = true;
        const bool bRead = pRecord->ReadXML(child, nDepth + 1);
        // The child is attached whether or not it was read completely, so the result has to be
        // saved before the pointer is moved. A false then passes up through every level to the
        // first caller.
        m_vSubRecords.push_back(std::move(pRecord));
        if (!bRead) return false;
    }
    return true;
}

}  // namespace xgm
