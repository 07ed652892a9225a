#pragma once
// The typed value of a waypoint attribute. Numbers and flags are stored
// inline; texts, pictures and the value structures are stored once on the
// heap and shared by copies through a count. A stored value is never changed:
// setting a Variant replaces its payload, so other sharers keep theirs.

#include <cstdint>

#include "Export.h"
#include "Image.h"
#include "String.h"
#include "Values.h"

namespace Vorlog {

struct VariantPayload;

class VORLOG_EXPORT Variant
{
public:
    enum Type : int
    {
        TypeNone = 0,
        TypeInt32 = 1,
        TypeUInt32 = 2,
        TypeBool = 3,
        TypeInt64 = 4,
        TypeUInt64 = 5,
        TypeFloat = 6,
        TypeDouble = 7,
        TypeString = 8,
        TypeColor = 9,
        TypePoint = 10,
        TypePointF = 11,
        TypeRectangle = 12,
        TypeRectangleF = 13,
        TypeVector2D = 14,
        TypeVector3D = 15,
        TypeBox3D = 16,
        TypeImage = 17
    };

    Variant() = default;
    Variant(int nValue) { setValue(nValue); }
    Variant(unsigned int nValue) { setValue(nValue); }
    Variant(bool bValue) { setValue(bValue); }
    Variant(long long nValue) { setValue(nValue); }
    Variant(unsigned long long nValue) { setValue(nValue); }
    Variant(float fValue) { setValue(fValue); }
    Variant(double dValue) { setValue(dValue); }
    Variant(const String& value) { setValue(value); }
    Variant(const wchar_t* sValue) { setValue(sValue); }
    Variant(const unsigned short* sValue) { setValue(sValue); }
    Variant(const Color& value) { setValue(value); }
    Variant(const Point& value) { setValue(value); }
    Variant(const PointF& value) { setValue(value); }
    Variant(const Rectangle& value) { setValue(value); }
    Variant(const RectangleF& value) { setValue(value); }
    Variant(const Vector2D& value) { setValue(value); }
    Variant(const Vector3D& value) { setValue(value); }
    Variant(const Box3D& value) { setValue(value); }
    Variant(const Image& value) { setValue(value); }
    Variant(const Variant& other) { setValue(other); }
    ~Variant() { clear(); }
    Variant& operator=(const Variant& other)
    {
        setValue(other);
        return *this;
    }

    void setValue(int nValue);
    void setValue(unsigned int nValue);
    void setValue(bool bValue);
    void setValue(long long nValue);
    void setValue(unsigned long long nValue);
    void setValue(float fValue);
    void setValue(double dValue);
    void setValue(const String& value);
    void setValue(const wchar_t* sValue);  // null gives an empty text
    void setValue(const unsigned short* sValue);
    void setValue(const Color& value);
    void setValue(const Point& value);
    void setValue(const PointF& value);
    void setValue(const Rectangle& value);
    void setValue(const RectangleF& value);
    void setValue(const Vector2D& value);
    void setValue(const Vector3D& value);
    void setValue(const Box3D& value);
    void setValue(const Image& value);
    void setValue(const Variant& other);
    void clear();

    bool isValid() const { return m_eType != TypeNone; }
    Type type() const { return m_eType; }

    bool toBool() const;
    int toInt() const;
    unsigned int toUnsignedInt() const;
    long long toLongLong() const;
    unsigned long long toUnsignedLongLong() const;
    float toFloat() const;
    double toDouble() const;
    String toString() const;
    Color toColor() const;
    Point toPoint() const;
    PointF toPointF() const;
    Rectangle toRectangle() const;
    RectangleF toRectangleF() const;
    Vector2D toVector2D() const;
    Vector3D toVector3D() const;
    Box3D toBox3D() const;
    // A string value is taken as a picture file's path and loaded.
    Image toImage() const;

    // How many Variants share this one's payload (0 for inline kinds).
    int sharers() const;

private:
    template <typename T>
    void setShared(Type eType, const T& value);
    template <typename T>
    const T* shared(Type eType) const;

    union Word
    {
        std::int32_t i32;
        std::uint32_t u32;
        bool b;
        std::int64_t i64;
        std::uint64_t u64;
        float f;
        double d;
        VariantPayload* pPayload;
    };
    Word m_Value{};
    Type m_eType = TypeNone;
    bool m_bShared = false;
};

}  // namespace Vorlog
