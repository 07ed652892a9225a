#pragma once
// One record of a record tree: an ID, a type, an element name, ordered values
// stored as text, and owned sub-records. A Serializer holds the top-level
// records of one XML document and writes and reads them; scene objects and
// part descriptions store their settings through the typed setters and getters.
//
// Values are text. Numbers are written and parsed in the C locale whatever the
// user's locale: floating-point values with 16 significant digits (a float is
// widened to double first, so 0.1f is stored as 0.1000000014901161), the 2-D box
// with 6; lists are a count followed by the elements, each number followed by
// a space.
//
// Keys are normalised by MakeKey in every setter and getter, so "Mesh Name",
// "Mesh.Name" and "Mesh_Name" name the same value. Keys and record names
// become XML element names; both are kept to forms that read back (see MakeKey
// and MakeName).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace Wm4 {
template <class Real> class Vector2;
template <class Real> class Vector3;
template <class Real> class Matrix3;
template <class Real> class AxisAlignedBox2;
}  // namespace Wm4

namespace xgm {

template <class Real> class Frame3;
template <class Real> class XForm3;

class SerializerRecord
{
public:
    // ID from NextRecordID; name "Record", not named.
    explicit SerializerRecord(const std::string& sType);
    // The given ID; the counter does not move.
    SerializerRecord(int nID, const std::string& sType);
    virtual ~SerializerRecord();

    SerializerRecord(const SerializerRecord&) = delete;
    SerializerRecord& operator=(const SerializerRecord&) = delete;

    // Takes the next value of the process-wide record counter, which starts at
    // 100 and never repeats within a process. Safe on any thread.
    static int NextRecordID();

    // Every byte that is not an ASCII letter or digit becomes '_'. A key that
    // would then be empty or begin with a digit gets a leading '_' so that it
    // is a valid element name ("3D" -> "_3D", "" -> "_"); getters normalise the
    // same way, so such keys still find their values.
    static std::string MakeKey(const std::string& sKey);

    // Record names are element names. A name that the document reader would
    // refuse is mapped to one it accepts: bytes other than ASCII letters,
    // digits, '_', ':', '-', '.' and non-ASCII bytes become '_', and a leading
    // digit, '-' or '.' (or an empty name) gets a leading '_'. Valid names are
    // unchanged. SetName and the serializer's name lookups apply it.
    static std::string MakeName(const std::string& sName);

    int GetID() const { return m_nID; }
    const std::string& GetType() const { return m_sType; }
    // The element name: "Record" until SetName.
    const std::string& GetName() const { return m_sName; }
    bool IsNamed() const { return m_bNamed; }
    // Sets the name (through MakeName) and the named flag.
    void SetName(const std::string& sName);

    // ---- typed setters: normalise the key, store the text (replacing an earlier
    // value; the key keeps its first place in the key order) ---------------------

    void SetString(const std::string& sKey, const std::string& sValue);
    void SetInt(const std::string& sKey, int32_t nValue);
    void SetUInt(const std::string& sKey, uint32_t nValue);
    void SetFloat(const std::string& sKey, float fValue);
    void SetDouble(const std::string& sKey, double fValue);
    void SetVector2f(const std::string& sKey, const Wm4::Vector2<float>& v);
    void SetVector3f(const std::string& sKey, const Wm4::Vector3<float>& v);
    // The nine entries row by row.
    void SetMatrix3f(const std::string& sKey, const Wm4::Matrix3<float>& m);
    // "minx maxx miny maxy" with 6 significant digits.
    void SetAxisAlignedBox2f(const std::string& sKey, const Wm4::AxisAlignedBox2<float>& box);
    // Rotation row by row (9), X, Y and Z axes (9), origin (3).
    void SetFrame3f(const std::string& sKey, const Frame3<float>& frame);
    // Rotation row by row (9), translation (3), scale (3), translate-first flag
    // as 0 or 1, centre (3).
    void SetXForm3d(const std::string& sKey, const XForm3<double>& xform);
    void SetUIntVector(const std::string& sKey, const std::vector<uint32_t>& v);
    void SetFloatVector(const std::string& sKey, const std::vector<float>& v);
    void SetVector2fVector(const std::string& sKey, const std::vector<Wm4::Vector2<float>>& v);
    void SetVector3fVector(const std::string& sKey, const std::vector<Wm4::Vector3<float>>& v);

    // ---- typed getters -------------------------------------------------------------
    // A missing key gives false and the default. A value that does not parse
    // gives false; the box, frame and transform getters then give the default,
    // the others leave what was extracted so far.

    // False, leaving sValue alone, for a missing key.
    bool GetString(const std::string& sKey, std::string& sValue) const;
    bool GetInt(const std::string& sKey, int32_t& nValue, int32_t nDefault) const;
    bool GetUInt(const std::string& sKey, uint32_t& nValue, uint32_t nDefault) const;
    bool GetFloat(const std::string& sKey, float& fValue, float fDefault) const;
    bool GetDouble(const std::string& sKey, double& fValue, double fDefault) const;
    bool GetVector2f(const std::string& sKey, Wm4::Vector2<float>& v, const Wm4::Vector2<float>& vDefault) const;
    bool GetVector3f(const std::string& sKey, Wm4::Vector3<float>& v, const Wm4::Vector3<float>& vDefault) const;
    bool GetMatrix3f(const std::string& sKey, Wm4::Matrix3<float>& m, const Wm4::Matrix3<float>& mDefault) const;
    bool GetAxisAlignedBox2f(const std::string& sKey, Wm4::AxisAlignedBox2<float>& box,
                             const Wm4::AxisAlignedBox2<float>& boxDefault) const;
    // The 21 stored values replace those of the output; its scale comes from
    // frameDefault.
    bool GetFrame3f(const std::string& sKey, Frame3<float>& frame, const Frame3<float>& frameDefault) const;
    // The centre is optional in the text: without it the output keeps the
    // centre it had.
    bool GetXForm3d(const std::string& sKey, XForm3<double>& xform, const XForm3<double>& xformDefault) const;

    // The stored count goes to nCount. The list must already have the capacity
    // for it (reserve or resize first): a larger count fails without growing
    // it, which keeps a damaged count from allocating. Then the list is resized
    // to the count and filled. A missing key leaves both alone.
    bool GetUIntVector(const std::string& sKey, std::vector<uint32_t>& v, uint32_t& nCount) const;
    bool GetFloatVector(const std::string& sKey, std::vector<float>& v, uint32_t& nCount) const;
    bool GetVector2fVector(const std::string& sKey, std::vector<Wm4::Vector2<float>>& v, uint32_t& nCount) const;
    bool GetVector3fVector(const std::string& sKey, std::vector<Wm4::Vector3<float>>& v, uint32_t& nCount) const;

    // Copies the text and a NUL into pBuffer when nSize (its capacity in bytes)
    // is at least the text's length plus one, and sets nSize to that; otherwise
    // false.
    bool GetCString(const std::string& sKey, char* pBuffer, uint32_t& nSize) const;

    // Appends every key, in ascending byte order, to vKeys (not cleared first).
    void GetKeys(std::vector<std::string>& vKeys) const;

    // ---- sub-records ----------------------------------------------------------------

    // Appends pRecord and takes ownership of it.
    void AppendSubRecord(SerializerRecord* pRecord);
    size_t GetSubRecordCount() const { return m_vSubRecords.size(); }
    SerializerRecord* GetSubRecord(size_t nIndex) const { return m_vSubRecords[nIndex].get(); }
    // The first sub-record with that element name, or null.
    SerializerRecord* FindSubRecord(const std::string& sName) const;
    // Counts the sub-records with that element name; the first ones go into the
    // slots vRecords already has (it is neither grown nor shrunk).
    uint32_t FindSubRecords(const std::string& sName, std::vector<SerializerRecord*>& vRecords) const;

    // ---- XML form ---------------------------------------------------------------------

    // Appends this record's element (RecordID, RecordType, Values, SubRecords)
    // and those of its sub-records under parent.
    bool WriteXML(pugi::xml_document& document, pugi::xml_node& parent) const;
    // Deepest level of sub-records that ReadXML takes from a document (the
    // record itself is level 0). Records are read recursively; the limit keeps
    // a hostile document from exhausting the stack.
    static constexpr int MaxReadDepth = 256;

    // Replaces ID, type and name from the element and adds its values and
    // sub-records. False when the sub-records nest deeper than MaxReadDepth
    // (the record is then incomplete; Serializer::Read discards it).
    bool ReadXML(const pugi::xml_node& node);

private:
    bool ReadXML(const pugi::xml_node& node, int nDepth);
    // Stores sValue under the already normalised key.
    void SetValue(const std::string& sNormalizedKey, const std::string& sValue);
    // The text under the normalised key, or null when missing.
    const std::string* FindValue(const std::string& sKey) const;

    int m_nID;
    std::string m_sType;
    bool m_bNamed;
    std::string m_sName;
    std::map<std::string, std::string> m_mValues;
    std::vector<std::string> m_vKeyOrder;
    std::vector<std::unique_ptr<SerializerRecord>> m_vSubRecords;
};

}  // namespace xgm
