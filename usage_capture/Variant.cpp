#include "Variant.h"

#include "ClassicLocale.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <limits>

namespace Vorlog {

// The heap copy of a shared value and the number of Variants holding it.
struct VariantPayload
{
    void* pValue;
    std::int32_t nCount;
};

namespace {

// Float to integer conversions truncate toward zero; values outside the
// target's range saturate and NaN gives 0 (a plain cast would be undefined).
template <typename I>
I Truncate(double dValue)
{
    if (std::isnan(dValue)) {
        return 0;
    }
    if (dValue <= static_cast<double>(std::numeric_limits<I>::min())) {
        return std::numeric_limits<I>::min();
    }
    if (dValue >= static_cast<double>(std::numeric_limits<I>::max())) {
        return std::numeric_limits<I>::max();
    }
    return static_cast<I>(dValue);
}

unsigned long long TruncateUnsigned(double dValue)
{
    constexpr double kTwo63 = 9223372036854775808.0;
    if (dValue >= kTwo63) {
        if (dValue >= 2.0 * kTwo63) {
            return std::numeric_limits<unsigned long long>::max();
        }
        return static_cast<unsigned long long>(dValue - kTwo63) + (1ULL << 63);
    }
    return static_cast<unsigned long long>(Truncate<long long>(dValue));
}

String Formatted(const char* sFormat, ...) __attribute__((format(printf, 1, 2)));
String Formatted(const char* sFormat, ...)
{
    char sNarrow[64];
    va_list args;
    va_start(args, sFormat);
    {
        const ClassicLocaleScope classic;
        std::vsnprintf(sNarrow, sizeof(sNarrow), sFormat, args);
    }
    va_end(args);
    wchar_t sWide[64];
    std::size_t i = 0;
    for (; sNarrow[i] != 0 && i + 1 < 64; ++i) {
        sWide[i] = static_cast<unsigned char>(sNarrow[i]);
    }
    sWide[i] = 0;
    return String(sWide);
}

template <typename T>
T Scanned(const String& text, const wchar_t* sFormat)
{
    T value{};
    const ClassicLocaleScope classic;
    if (std::swscanf(static_cast<const wchar_t*>(text), sFormat, &value) != 1) {
        return T{};
    }
    return value;
}

}  // namespace

template <typename T>
void Variant::setShared(Type eType, const T& value)
{
    T* pCopy = new T(value);
    clear();
    m_Value.pPayload = new VariantPayload{pCopy, 1};
    m_eType = eType;
    m_bShared = true;
}

template <typename T>
const T* Variant::shared(Type eType) const
{
    return m_eType == eType && m_bShared ? static_cast<const T*>(m_Value.pPayload->pValue) : nullptr;
}

void Variant::setValue(int nValue)
{
    clear();
    m_Value.i64 = 0;
    m_Value.i32 = nValue;
    m_eType = TypeInt32;
}

void Variant::setValue(unsigned int nValue)
{
    clear();
    m_Value.u64 = 0;
    m_Value.u32 = nValue;
    m_eType = TypeUInt32;
}

void Variant::setValue(bool bValue)
{
    clear();
    m_Value.u64 = 0;
    m_Value.b = bValue;
    m_eType = TypeBool;
}

void Variant::setValue(long long nValue)
{
    clear();
    m_Value.i64 = nValue;
    m_eType = TypeInt64;
}

void Variant::setValue(unsigned long long nValue)
{
    clear();
    m_Value.u64 = nValue;
    m_eType = TypeUInt64;
}

void Variant::setValue(float fValue)
{
    clear();
    m_Value.u64 = 0;
    m_Value.f = fValue;
    m_eType = TypeFloat;
}

void Variant::setValue(double dValue)
{
    clear();
    m_Value.d = dValue;
    m_eType = TypeDouble;
}

void Variant::setValue(const String& value) { setShared(TypeString, value); }
void Variant::setValue(const wchar_t* sValue) { setShared(TypeString, String(sValue)); }
void Variant::setValue(const unsigned short* sValue) { setShared(TypeString, String(sValue)); }
void Variant::setValue(const Color& value) { setShared(TypeColor, value); }
void Variant::setValue(const Point& value) { setShared(TypePoint, value); }
void Variant::setValue(const PointF& value) { setShared(TypePointF, value); }
void Variant::setValue(const Rectangle& value) { setShared(TypeRectangle, value); }
void Variant::setValue(const RectangleF& value) { setShared(TypeRectangleF, value); }
void Variant::setValue(const Vector2D& value) { setShared(TypeVector2D, value); }
void Variant::setValue(const Vector3D& value) { setShared(TypeVector3D, value); }
void Variant::setValue(const Box3D& value) { setShared(TypeBox3D, value); }
void Variant::setValue(const Image& value) { setShared(TypeImage, value); }

void Variant::setValue(const Variant& other)
{
    if (&other == this) {
        return;
    }
    if (other.m_bShared) {
        ++other.m_Value.pPayload->nCount;  // before letting ours go: it may be the same payload
    }
    clear();
    m_Value = other.m_Value;
    m_eType = other.m_eType;
    m_bShared = other.m_bShared;
}

void Variant::clear()
{
    if (m_bShared) {
        VariantPayload* pPayload = m_Value.pPayload;
        if (pPayload->nCount < 2) {
            switch (m_eType) {
            case TypeString: delete static_cast<String*>(pPayload->pValue); break;
            case TypeImage: delete static_cast<Image*>(pPayload->pValue); break;
            case TypeColor: delete static_cast<Color*>(pPayload->pValue); break;
            case TypePoint: delete static_cast<Point*>(pPayload->pValue); break;
            case TypePointF: delete static_cast<PointF*>(pPayload->pValue); break;
            case TypeRectangle: delete static_cast<Rectangle*>(pPayload->pValue); break;
            case TypeRectangleF: delete static_cast<RectangleF*>(pPayload->pValue); break;
            case TypeVector2D: delete static_cast<Vector2D*>(pPayload->pValue); break;
            case TypeVector3D: delete static_cast<Vector3D*>(pPayload->pValue); break;
            case TypeBox3D: delete static_cast<Box3D*>(pPayload->pValue); break;
            default: break;
            }
            delete pPayload;
        } else {
            --pPayload->nCount;
        }
    }
    m_Value.u64 = 0;
    m_bShared = false;
    m_eType = TypeNone;
}

int Variant::sharers() const
{
    return m_bShared ? m_Value.pPayload->nCount : 0;
}

bool Variant::toBool() const
{
    switch (m_eType) {
    case TypeInt32: return m_Value.i32 != 0;
    case TypeUInt32: return m_Value.u32 != 0;
    case TypeInt64: return m_Value.i64 != 0;
    case TypeUInt64: return m_Value.u64 != 0;
    case TypeBool: return m_Value.b;
    case TypeFloat: return std::fabs(m_Value.f) >= FLT_EPSILON;
    case TypeDouble: return std::fabs(m_Value.d) >= DBL_EPSILON;
    case TypeString: {
        const String& text = *shared<String>(TypeString);
        return !(text.isEmpty() || text == L"0" || text == L"false");
    }
    default: return false;
    }
}

long long Variant::toLongLong() const
{
    switch (m_eType) {
    case TypeInt32: return m_Value.i32;
    case TypeUInt32: return m_Value.u32;
    case TypeBool: return m_Value.b ? 1 : 0;
    case TypeInt64: return m_Value.i64;
    case TypeUInt64: return static_cast<long long>(m_Value.u64);
    case TypeFloat: return Truncate<long long>(m_Value.f);
    case TypeDouble: return Truncate<long long>(m_Value.d);
    case TypeString: return Scanned<long long>(*shared<String>(TypeString), L"%lld");
    default: return 0;
    }
}

int Variant::toInt() const
{
    switch (m_eType) {
    case TypeInt32:
    case TypeUInt32:
    case TypeInt64:
    case TypeUInt64: return static_cast<int>(static_cast<std::uint32_t>(m_Value.u64 & 0xFFFFFFFFu));
    case TypeBool: return m_Value.b ? 1 : 0;
    case TypeFloat: return Truncate<int>(m_Value.f);
    case TypeDouble: return Truncate<int>(m_Value.d);
    case TypeString: return Scanned<int>(*shared<String>(TypeString), L"%d");
    default: return 0;
    }
}

unsigned int Variant::toUnsignedInt() const
{
    switch (m_eType) {
    case TypeInt32:
    case TypeUInt32:
    case TypeInt64:
    case TypeUInt64: return static_cast<std::uint32_t>(m_Value.u64 & 0xFFFFFFFFu);
    case TypeBool: return m_Value.b ? 1 : 0;
    case TypeFloat: return static_cast<std::uint32_t>(static_cast<std::uint64_t>(Truncate<long long>(m_Value.f)));
    case TypeDouble: return static_cast<std::uint32_t>(static_cast<std::uint64_t>(Truncate<long long>(m_Value.d)));
    case TypeString: return Scanned<unsigned int>(*shared<String>(TypeString), L"%u");
    default: return 0;
    }
}

unsigned long long Variant::toUnsignedLongLong() const
{
    switch (m_eType) {
    case TypeInt32: return static_cast<unsigned long long>(static_cast<long long>(m_Value.i32));
    case TypeUInt32: return m_Value.u32;
    case TypeBool: return m_Value.b ? 1 : 0;
    case TypeInt64: return static_cast<unsigned long long>(m_Value.i64);
    case TypeUInt64: return m_Value.u64;
    case TypeFloat: return TruncateUnsigned(m_Value.f);
    case TypeDouble: return TruncateUnsigned(m_Value.d);
    case TypeString: return Scanned<unsigned long long>(*shared<String>(TypeString), L"%llu");
    default: return 0;
    }
}

double Variant::toDouble() const
{
    switch (m_eType) {
    case TypeInt32: return m_Value.i32;
    case TypeUInt32: return m_Value.u32;
    case TypeBool: return m_Value.b ? 1.0 : 0.0;
    case TypeInt64: return static_cast<double>(m_Value.i64);
    case TypeUInt64: return static_cast<double>(m_Value.u64);
    case TypeFloat: return m_Value.f;
    case TypeDouble: return m_Value.d;
    case TypeString: return Scanned<double>(*shared<String>(TypeString), L"%lf");
    default: return 0.0;
    }
}

float Variant::toFloat() const
{
    if (m_eType == TypeString) {
        return Scanned<float>(*shared<String>(TypeString), L"%f");
    }
    if (m_eType == TypeFloat) {
        return m_Value.f;
    }
    return static_cast<float>(toDouble());
}

String Variant::toString() const
{
    switch (m_eType) {
    case TypeInt32: return Formatted("%d", m_Value.i32);
    case TypeUInt32: return Formatted("%u", m_Value.u32);
    case TypeInt64: return Formatted("%lld", static_cast<long long>(m_Value.i64));
    case TypeUInt64: return Formatted("%llu", static_cast<unsigned long long>(m_Value.u64));
    case TypeFloat: return Formatted("%g", static_cast<double>(m_Value.f));
    case TypeDouble: return Formatted("%g", m_Value.d);
    case TypeBool: return String(m_Value.b ? L"true" : L"false");
    case TypeString: return *shared<String>(TypeString);
    default: return String();
    }
}

Color Variant::toColor() const
{
    const Color* pValue = shared<Color>(TypeColor);
    return pValue != nullptr ? *pValue : Color{0, 0, 0, 0};
}

Point Variant::toPoint() const
{
    if (const Point* pValue = shared<Point>(TypePoint)) {
        return *pValue;
    }
    if (const PointF* pValue = shared<PointF>(TypePointF)) {
        return Point{Truncate<int>(pValue->x), Truncate<int>(pValue->y)};
    }
    return Point{0, 0};
}

PointF Variant::toPointF() const
{
    if (const Point* pValue = shared<Point>(TypePoint)) {
        return PointF{static_cast<double>(pValue->x), static_cast<double>(pValue->y)};
    }
    if (const PointF* pValue = shared<PointF>(TypePointF)) {
        return *pValue;
    }
    if (const Vector2D* pValue = shared<Vector2D>(TypeVector2D)) {
        return PointF{pValue->x, pValue->y};
    }
    return PointF{0.0, 0.0};
}

Rectangle Variant::toRectangle() const
{
    if (const Rectangle* pValue = shared<Rectangle>(TypeRectangle)) {
        return *pValue;
    }
    if (const RectangleF* pValue = shared<RectangleF>(TypeRectangleF)) {
        return Rectangle{Truncate<int>(pValue->x), Truncate<int>(pValue->y), Truncate<int>(pValue->width),
                         Truncate<int>(pValue->height)};
    }
    return Rectangle{0, 0, 0, 0};
}

RectangleF Variant::toRectangleF() const
{
    if (const Rectangle* pValue = shared<Rectangle>(TypeRectangle)) {
        return RectangleF{static_cast<double>(pValue->x), static_cast<double>(pValue->y),
                          static_cast<double>(pValue->width), static_cast<double>(pValue->height)};
    }
    if (const RectangleF* pValue = shared<RectangleF>(TypeRectangleF)) {
        return *pValue;
    }
    return RectangleF{0.0, 0.0, 0.0, 0.0};
}

Vector2D Variant::toVector2D() const
{
    if (const PointF* pValue = shared<PointF>(TypePointF)) {
        return Vector2D{pValue->x, pValue->y};
    }
    if (const Vector2D* pValue = shared<Vector2D>(TypeVector2D)) {
        return *pValue;
    }
    return Vector2D{0.0, 0.0};
}

Vector3D Variant::toVector3D() const
{
    const Vector3D* pValue = shared<Vector3D>(TypeVector3D);
    return pValue != nullptr ? *pValue : Vector3D{0.0, 0.0, 0.0};
}

Box3D Variant::toBox3D() const
{
    const Box3D* pValue = shared<Box3D>(TypeBox3D);
    return pValue != nullptr ? *pValue : Box3D{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
}

Image Variant::toImage() const
{
    if (const Image* pValue = shared<Image>(TypeImage)) {
        return *pValue;
    }
    if (const String* pValue = shared<String>(TypeString)) {
        Image picture;
        picture.load(*pValue);
        return picture;
    }
    return Image();
}

}  // namespace Vorlog
