// The waypoint XML: golden texts for waypoints, attributes, values, pictures
// and escapes, and the document frame's states.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <memory>
#include <string>

#include "Attribute.h"
#include "Facade.h"
#include "StreamWriter.h"
#include "Waypoint.h"

namespace {

using Vorlog::Attribute;
using Vorlog::StreamWriter;
using Vorlog::String;
using Vorlog::Variant;
using Vorlog::Waypoint;

struct WaypointDeleter
{
    void operator()(Waypoint* pWaypoint) const { pWaypoint->destroy(); }
};
using WaypointPtr = std::unique_ptr<Waypoint, WaypointDeleter>;

std::string Written(const Attribute* pAttribute)
{
    StreamWriter writer;
    writer.writeAttribute(pAttribute);
    return writer.output();
}

std::string WrittenValue(const Variant& value)
{
    Attribute* pAttribute = Attribute::create(String(L"V"), value);
    const std::string sText = Written(pAttribute);
    pAttribute->destroy();
    return sText;
}

TEST(WaypointXml, AWaypointWithoutAttributesIsOneLine)
{
    WaypointPtr pWaypoint(Vorlog::Facade::createWaypoint(String(L"Files")));
    StreamWriter writer;
    EXPECT_STREQ(writer.output(), "");
    EXPECT_EQ(writer.writeWaypoint(pWaypoint.get()), Vorlog::Ok);
    EXPECT_STREQ(writer.output(), "<waypoint category=\"Files\" timestamp=\"0\"/>\n");
    EXPECT_EQ(writer.writeWaypoint(nullptr), Vorlog::InvalidArgument);
}

TEST(WaypointXml, ATreeIsIndentedOneSpacePerLevel)
{
    WaypointPtr pWaypoint(Vorlog::Facade::createWaypoint(String(L"Tools")));
    pWaypoint->setTime(18446744073709551615ull);
    pWaypoint->setDuration(250);
    pWaypoint->addAttribute(String(L"ToolName"), Variant(L"Remesh"));
    pWaypoint->addSubattribute(String(L"ToolParameters"), String(L"Density"), Variant(0.25));
    pWaypoint->addAttribute(String(L"ToolID"), Variant(7))->addSubattribute(String(L"On"), Variant(true));
    StreamWriter writer;
    ASSERT_EQ(writer.writeWaypoint(pWaypoint.get()), Vorlog::Ok);
    EXPECT_STREQ(writer.output(),
                 "<waypoint category=\"Tools\" timestamp=\"18446744073709551615\" duration=\"250\">\n"
                 " <attributes>\n"
                 "  <attribute name=\"ToolName\" value=\"Remesh\"/>\n"
                 "  <attribute name=\"ToolParameters\">\n"
                 "   <subattributes>\n"
                 "    <attribute name=\"Density\" type=\"real\" value=\"0.25\"/>\n"
                 "   </subattributes>\n"
                 "  </attribute>\n"
                 "  <attribute name=\"ToolID\" type=\"int32\" value=\"7\">\n"
                 "   <subattributes>\n"
                 "    <attribute name=\"On\" type=\"bool\" value=\"true\"/>\n"
                 "   </subattributes>\n"
                 "  </attribute>\n"
                 " </attributes>\n"
                 "</waypoint>\n");
    EXPECT_EQ(writer.level(), 0u);
}

TEST(WaypointXml, EachValueKindHasItsForm)
{
    struct Case
    {
        Variant value;
        const char* sText;
    };
    const Case vCases[] = {
        {Variant(Vorlog::Color{10, 20, 30, 255}), "<attribute name=\"V\" type=\"color\" value=\"rgb(10,20,30)\"/>\n"},
        {Variant(Vorlog::Color{10, 20, 30, 128}),
         "<attribute name=\"V\" type=\"color\" value=\"rgba(10,20,30,0.501961)\"/>\n"},
        {Variant(Vorlog::Color{10, 20, 30, 0}), "<attribute name=\"V\" type=\"color\" value=\"rgba(10,20,30,0)\"/>\n"},
        {Variant(Vorlog::Point{-1, 2}), "<attribute name=\"V\" type=\"point\" value=\"-1,2\"/>\n"},
        {Variant(Vorlog::PointF{0.5, 2}), "<attribute name=\"V\" type=\"point\" value=\"0.5,2\"/>\n"},
        {Variant(Vorlog::Rectangle{1, 2, 3, 4}), "<attribute name=\"V\" type=\"rect\" value=\"1,2,3,4\"/>\n"},
        {Variant(Vorlog::RectangleF{1.5, 2, 3, 4}), "<attribute name=\"V\" type=\"rect\" value=\"1.5,2,3,4\"/>\n"},
        {Variant(Vorlog::Vector2D{1, 1e-7}), "<attribute name=\"V\" type=\"vector2D\" value=\"1,1e-07\"/>\n"},
        {Variant(Vorlog::Vector3D{1, 2, 3}), "<attribute name=\"V\" type=\"vector3D\" value=\"1,2,3\"/>\n"},
        {Variant(Vorlog::Box3D{0, 0, 0, 1, 2, 3}), "<attribute name=\"V\" type=\"box3D\" value=\"0,0,0,1,2,3\"/>\n"},
        {Variant(4000000000u), "<attribute name=\"V\" type=\"uint32\" value=\"4000000000\"/>\n"},
        {Variant(-5ll), "<attribute name=\"V\" type=\"int64\" value=\"-5\"/>\n"},
        {Variant(7ull), "<attribute name=\"V\" type=\"uint64\" value=\"7\"/>\n"},
        {Variant(0.5f), "<attribute name=\"V\" type=\"real\" value=\"0.5\"/>\n"},
        {Variant(L""), "<attribute name=\"V\" value=\"\"/>\n"},
        {Variant(), "<attribute name=\"V\"/>\n"},
    };
    for (const Case& c : vCases) {
        EXPECT_EQ(WrittenValue(c.value), c.sText);
    }
    StreamWriter writer;
    EXPECT_EQ(writer.writeVariantValue(Variant()), Vorlog::InvalidArgument);
    EXPECT_EQ(writer.writeVariantValue(Variant(Vorlog::Image(new QImage(1, 1, QImage::Format_ARGB32)))),
              Vorlog::InvalidArgument);
    EXPECT_STREQ(writer.output(), "");
    EXPECT_EQ(writer.writeVariantType(Variant::TypeNone), Vorlog::InvalidArgument);
    EXPECT_EQ(writer.writeVariantType(static_cast<Variant::Type>(18)), Vorlog::InvalidArgument);
}

TEST(WaypointXml, PicturesAreEmbeddedOrReferenced)
{
    // A path given for a picture attribute is referenced.
    Attribute* pThumbnail = Attribute::create(String(L"DocumentThumbnail"), Variant(L"/tmp/a&b.png"));
    EXPECT_EQ(Written(pThumbnail),
              "<attribute name=\"DocumentThumbnail\" type=\"image\">\n"
              " <image src=\"/tmp/a&amp;b.png\"/>\n"
              "</attribute>\n");
    pThumbnail->destroy();

    // A picture is embedded as base64 PNG.
    auto* pBitmap = new QImage(1, 1, QImage::Format_ARGB32);
    pBitmap->fill(0xFFFF0000u);
    const Vorlog::Image picture(pBitmap);
    Attribute* pIcon = Attribute::create(String(L"ToolIcon"), Variant(picture));
    const std::string sText = Written(pIcon);
    pIcon->destroy();
    const std::string sBase64 = static_cast<const char*>(QString::fromUtf16(static_cast<const unsigned short*>(
                                                              picture.toBase64())).toLatin1().constData());
    EXPECT_EQ(sText, "<attribute name=\"ToolIcon\" type=\"image\">\n"
                     " <image content-encoding=\"base64\" content-type=\"image/png\">\n" +
                         sBase64 + " </image>\n</attribute>\n");
}

TEST(WaypointXml, TheFiveEscapesAndUtf8)
{
    Attribute* pAttribute = Attribute::create(String(L"a\"b"), Variant(L"<x & 'y'> \u00e9\U0001F4E6\t"));
    EXPECT_EQ(Written(pAttribute),
              "<attribute name=\"a&quot;b\" value=\"&lt;x &amp; &apos;y&apos;&gt; \xc3\xa9\xf0\x9f\x93\xa6\t\"/>\n");
    pAttribute->destroy();

    StreamWriter writer;
    EXPECT_EQ(writer.writeEscapedCharacters(""), Vorlog::InvalidArgument);
    EXPECT_EQ(writer.writeCharacters(nullptr), Vorlog::InvalidArgument);
    EXPECT_EQ(writer.writeIndent(0), Vorlog::Ok);
    EXPECT_STREQ(writer.output(), "");
    // A long text crosses several buffer steps with escapes all the way.
    const std::string sLong(10000, '&');
    ASSERT_EQ(writer.writeEscapedCharacters(sLong.c_str()), Vorlog::Ok);
    EXPECT_EQ(std::string(writer.output()).size(), 50000u);
    writer.writeReset();
    EXPECT_STREQ(writer.output(), "");
}

TEST(WaypointXml, TheDocumentFrameChecksItsLevel)
{
    StreamWriter writer;
    EXPECT_EQ(writer.writeEndDocument(), Vorlog::InvalidState);
    EXPECT_STREQ(writer.output(), "");
    EXPECT_EQ(writer.writeStartDocument(), Vorlog::Ok);
    EXPECT_EQ(writer.writeStartDocument(), Vorlog::InvalidState);
    WaypointPtr pWaypoint(Vorlog::Facade::createWaypoint(String(L"View")));
    writer.writeWaypoint(pWaypoint.get());
    EXPECT_EQ(writer.writeEndDocument(), Vorlog::Ok);
    EXPECT_STREQ(writer.output(),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vorlog>\n"
                 " <waypoint category=\"View\" timestamp=\"0\"/>\n</vorlog>\n");
    EXPECT_EQ(writer.writeEndDocument(), Vorlog::InvalidState);
}

}  // namespace
