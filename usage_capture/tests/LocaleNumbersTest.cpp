// The numbers of the capture values and stream are written and read with a
// point whatever locale the process has set, as the application sets the
// user's: a table of locales by values.

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

#include "Attribute.h"
#include "ProcessLocaleCase.h"
#include "StreamWriter.h"
#include "Variant.h"

namespace {

using Vorlog::Attribute;
using Vorlog::StreamWriter;
using Vorlog::String;
using Vorlog::Variant;

class CaptureNumbersUnderLocale : public testsupport::ProcessLocaleCase
{
};

std::wstring Text(const String& text)
{
    return std::wstring(static_cast<const wchar_t*>(text));
}

std::string WrittenValue(const Variant& value)
{
    Attribute* pAttribute = Attribute::create(String(L"V"), value);
    StreamWriter writer;
    writer.writeAttribute(pAttribute);
    pAttribute->destroy();
    return writer.output();
}

TEST_P(CaptureNumbersUnderLocale, ValuesAreTextWithAPoint)
{
    struct Case
    {
        Variant value;
        const wchar_t* sText;
    };
    const Case vCases[] = {
        {Variant(1.5), L"1.5"},
        {Variant(-0.25f), L"-0.25"},
        {Variant(1e-7), L"1e-07"},
        {Variant(1234567.0), L"1.23457e+06"},
    };
    for (const Case& c : vCases) {
        EXPECT_EQ(Text(c.value.toString()), c.sText);
    }
}

TEST_P(CaptureNumbersUnderLocale, TextWithAPointReadsAsTheNumber)
{
    struct Case
    {
        const wchar_t* sText;
        double dValue;
    };
    const Case vCases[] = {{L"2.75", 2.75}, {L"-0.5", -0.5}, {L"1e3", 1000.0}, {L"3", 3.0}};
    for (const Case& c : vCases) {
        EXPECT_EQ(Variant(c.sText).toDouble(), c.dValue) << std::string(c.sText, c.sText + wcslen(c.sText));
        EXPECT_EQ(Variant(c.sText).toFloat(), static_cast<float>(c.dValue));
    }
}

TEST_P(CaptureNumbersUnderLocale, VectorsInTheStreamSplitAtTheirCommas)
{
    struct Case
    {
        Variant value;
        const char* sText;
    };
    const Case vCases[] = {
        {Variant(Vorlog::PointF{1.5, 2.25}), "<attribute name=\"V\" type=\"point\" value=\"1.5,2.25\"/>\n"},
        {Variant(Vorlog::RectangleF{0.5, 1, 2.5, 3}), "<attribute name=\"V\" type=\"rect\" value=\"0.5,1,2.5,3\"/>\n"},
        {Variant(Vorlog::Vector2D{1.5, 2.25}), "<attribute name=\"V\" type=\"vector2D\" value=\"1.5,2.25\"/>\n"},
        {Variant(Vorlog::Vector3D{-1.5, 0.5, 3}), "<attribute name=\"V\" type=\"vector3D\" value=\"-1.5,0.5,3\"/>\n"},
        {Variant(Vorlog::Box3D{0.5, 0, 0, 1, 2.5, 3}),
         "<attribute name=\"V\" type=\"box3D\" value=\"0.5,0,0,1,2.5,3\"/>\n"},
        {Variant(Vorlog::Color{10, 20, 30, 128}),
         "<attribute name=\"V\" type=\"color\" value=\"rgba(10,20,30,0.501961)\"/>\n"},
        {Variant(0.5), "<attribute name=\"V\" type=\"real\" value=\"0.5\"/>\n"},
    };
    for (const Case& c : vCases) {
        EXPECT_EQ(WrittenValue(c.value), c.sText);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, CaptureNumbersUnderLocale,
                         ::testing::Values("de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8", "C.UTF-8"));

}  // namespace
