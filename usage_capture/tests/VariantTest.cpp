// Capture variants: shared payloads, and the conversion table between kinds.

#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "Variant.h"

namespace {

using Vorlog::String;
using Vorlog::Variant;

// The wstring result makes EXPECT_EQ compare characters; two wchar_t pointers would be compared by
// address.
std::wstring Text(const String& text)
{
    return std::wstring(static_cast<const wchar_t*>(text));
}

TEST(CaptureVariant, CopiesSharePayloadsAndSettingOneLeavesTheOthers)
{
    // Allocated with new so that the original can be destroyed while its copy lives on: the count
    // must fall from 2 to 1 and the payload must still be readable.
    Variant* pFirst = new Variant(Vorlog::Vector3D{1.0, 2.0, 3.0});
    Variant copy(*pFirst);
    EXPECT_EQ(copy.sharers(), 2);
    delete pFirst;
    EXPECT_EQ(copy.sharers(), 1);
    EXPECT_EQ(copy.toVector3D().z, 3.0);

    Variant text(L"shared");
    Variant other(text);
    // Setting a shared Variant has to let go of the common payload, not write into it, or text
    // would lose its value as well. Afterwards text is the payload's one holder, while other keeps
    // its int without any counted payload.
    other.setValue(7);
    EXPECT_EQ(text.sharers(), 1);
    EXPECT_EQ(Text(text.toString()), L"shared");
    EXPECT_EQ(other.toInt(), 7);
    EXPECT_EQ(other.sharers(), 0);  // inline

    // A Variant set from a copy of itself keeps its value.
    text = Variant(text);
    // The reference makes source and target the same object. With a count of 1, an assignment that
    // released the old payload before taking the new one would read freed text here.
    const Variant& self = text;
    text = self;
    EXPECT_EQ(Text(text.toString()), L"shared");

    // A null text pointer gives a valid, empty string and not an invalid Variant, so a caller
    // cannot use isValid() to detect it.
    const Variant nullText(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(nullText.isValid());
    EXPECT_EQ(nullText.type(), Variant::TypeString);
    EXPECT_TRUE(nullText.toString().isEmpty());

    Variant image(Vorlog::Image(new QImage(2, 2, QImage::Format_ARGB32)));
    const Vorlog::Image picture = image.toImage();
    EXPECT_EQ(picture.width(), 2);
    // This is the Image's own count, separate from the Variant's. Clearing the Variant drops the
    // payload with its Image, which takes the count back to 1 and leaves picture usable.
    EXPECT_EQ(picture.sharers(), 2u);  // the payload's copy and this one
    image.clear();
    EXPECT_EQ(picture.sharers(), 1u);
    EXPECT_FALSE(image.isValid());
}

TEST(CaptureVariant, ToBoolFollowsEachKindsRule)
{
    struct Case
    {
        Variant value;
        bool bResult;
    };
    // Texts are false when empty or exactly "false" or "0", with case and length counting. The
    // floating kinds have a tolerance each: 1e-300 is zero for a double but 1e-15 is not, while a
    // float of 1e-8 is already zero. 1ll << 40 has 32 zero low bits, so it fails if the value is
    // narrowed before the test. A structure is false even with nonzero members.
    const Case vCases[] = {
        {Variant(L"false"), false}, {Variant(L"0"), false},     {Variant(L""), false},
        {Variant(L"False"), true},  {Variant(L"no"), true},     {Variant(L"00"), true},
        {Variant(0.0), false},      {Variant(1e-300), false},   {Variant(0.5), true},
        {Variant(1e-15), true},     {Variant(1e-8f), false},    {Variant(1e-6f), true},
        {Variant(0), false},        {Variant(-3), true},        {Variant(0ull), false},
        {Variant(1ll << 40), true}, {Variant(true), true},      {Variant(false), false},
        {Variant(), false},         {Variant(Vorlog::Color{1, 1, 1, 1}), false},
    };
    // The rows have no names, so the zero-based index in the message is what identifies a failing
    // one.
    int nRow = 0;
    for (const Case& c : vCases) {
        EXPECT_EQ(c.value.toBool(), c.bResult) << "row " << nRow;
        ++nRow;
    }
}

TEST(CaptureVariant, NumberConversionsTruncateScanAndKeepTheLowBits)
{
    EXPECT_EQ(Variant(L"12ab").toInt(), 12);
    EXPECT_EQ(Variant(L"abc").toInt(), 0);
    // The scanned -7 wraps modulo 2^32: 4294967296 - 7 = 4294967289.
    EXPECT_EQ(Variant(L"-7").toUnsignedInt(), 4294967289u);
    EXPECT_EQ(Variant(L"2.5x").toDouble(), 2.5);
    EXPECT_EQ(Variant(L"2.5").toFloat(), 2.5f);
    EXPECT_EQ(Variant(L"123456789012").toLongLong(), 123456789012ll);
    // Conversion cuts toward zero; rounding down would give -3.
    EXPECT_EQ(Variant(-2.9).toInt(), -2);
    EXPECT_EQ(Variant(2.9f).toLongLong(), 2);
    EXPECT_EQ(Variant(true).toInt(), 1);
    EXPECT_EQ(Variant((1ll << 32) + 5).toInt(), 5);             // the low 32 bits
    EXPECT_EQ(Variant(-1).toLongLong(), -1);                     // sign-extended
    EXPECT_EQ(Variant(4294967295u).toLongLong(), 4294967295ll);  // zero-extended
    EXPECT_EQ(Variant(-1).toUnsignedLongLong(), ~0ull);
    EXPECT_EQ(Variant(1.5e19).toUnsignedLongLong(), 15000000000000000000ull);  // above 2^63
    // A double cannot hold 2^64 - 1, so both sides round to 2^64 and compare equal.
    EXPECT_EQ(Variant(18446744073709551615ull).toDouble(), 18446744073709551615.0);
    // Out of range and NaN saturate instead of being undefined.
    EXPECT_EQ(Variant(1e30).toInt(), 2147483647);
    EXPECT_EQ(Variant(std::nan("")).toLongLong(), 0);
    EXPECT_EQ(Variant(Vorlog::Point{3, 4}).toInt(), 0);
}

TEST(CaptureVariant, ToStringFormatsNumbersAndLeavesStructuresEmpty)
{
    struct Case
    {
        Variant value;
        const wchar_t* sText;
    };
    // Numbers get six significant digits: 1234567.0 loses its last one, so the text is no exact
    // copy of the value. The float 0.1f must not show the extra digits it gains when widened to
    // double.
    const Case vCases[] = {
        {Variant(true), L"true"},
        {Variant(false), L"false"},
        {Variant(-12), L"-12"},
        {Variant(4000000000u), L"4000000000"},
        {Variant(-9000000000ll), L"-9000000000"},
        {Variant(18446744073709551615ull), L"18446744073709551615"},
        {Variant(0.1f), L"0.1"},
        {Variant(1234567.0), L"1.23457e+06"},
        {Variant(L"text"), L"text"},
        {Variant(Vorlog::Color{1, 2, 3, 4}), L""},
        {Variant(Vorlog::Point{1, 2}), L""},
        {Variant(Vorlog::Image(new QImage(1, 1, QImage::Format_ARGB32))), L""},
        {Variant(), L""},
    };
    for (const Case& c : vCases) {
        EXPECT_EQ(Text(c.value.toString()), c.sText);
    }
}

TEST(CaptureVariant, StructuresConvertOnlyBetweenRelatedKinds)
{
    const Variant pointF(Vorlog::PointF{2.7, -3.9});
    // Both signs are tried because cutting toward zero and rounding down differ only below zero:
    // -3.9 gives -3, not -4.
    EXPECT_EQ(pointF.toPoint().x, 2);
    EXPECT_EQ(pointF.toPoint().y, -3);
    EXPECT_EQ(pointF.toVector2D().y, -3.9);
    EXPECT_EQ(Variant(Vorlog::Point{5, 6}).toPointF().y, 6.0);
    EXPECT_EQ(Variant(Vorlog::Vector2D{1.5, 2.5}).toPointF().x, 1.5);
    const Variant rectF(Vorlog::RectangleF{1.9, 2.1, 30.5, 40.99});
    EXPECT_EQ(rectF.toRectangle().height, 40);
    EXPECT_EQ(Variant(Vorlog::Rectangle{1, 2, 3, 4}).toRectangleF().width, 3.0);
    EXPECT_EQ(Variant(Vorlog::Color{9, 8, 7, 6}).toColor().alpha, 6);
    EXPECT_EQ(Variant(Vorlog::Box3D{0, 1, 2, 3, 4, 5}).toBox3D().maxZ, 5.0);

    // Unrelated kinds answer with a zeroed structure. That includes a Vector3D asked for a
    // Vector2D: {1, 2, 3} gives x = 0, so z is not simply dropped.
    EXPECT_EQ(Variant(7).toColor().red, 0);
    EXPECT_EQ(Variant(Vorlog::Vector3D{1, 2, 3}).toVector2D().x, 0.0);
    EXPECT_EQ(Variant(Vorlog::Box3D{1, 1, 1, 1, 1, 1}).toVector3D().x, 0.0);
    // A failed image conversion shows as a null Image, both for a number and for a path without a
    // file, so callers have to test isNull().
    EXPECT_TRUE(Variant(3).toImage().isNull());
    EXPECT_TRUE(Variant(L"/no/such/picture.png").toImage().isNull());
}

}  // namespace
