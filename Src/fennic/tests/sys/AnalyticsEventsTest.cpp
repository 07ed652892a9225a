// The usage events: their JSON members, timestamps, line form and reader.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTextStream>

#include <chrono>
#include <regex>

#include "sys/analytics/gaEventApp.h"
#include "sys/analytics/gaEventCommand.h"
#include "sys/analytics/gaEventInfo.h"

namespace {

using kelGA::gaEvent;
using kelGA::gaEventApp;
using kelGA::gaEventCommand;
using kelGA::gaEventInfo;

// Stands in the events built here as their uid; the tests look for it in the JSON and again after
// a line has been read back.
const char* const kUid = "0123456789abcdef0123456789abcdef";

// Collects what WriteLine streams into a string, which the tests compare directly or hand back to
// FromLine.
QString Line(const gaEvent& event)
{
    QString sLine;
    QTextStream stream(&sLine);
    event.WriteLine(stream);
    stream.flush();
    return sLine;
}

// The members as the client posts them: inside an object.
QJsonObject Parsed(const gaEvent& event)
{
    // ToJSON gives bare members without braces, so they are added here before parsing. A parse
    // error is reported with EXPECT because ASSERT cannot be used in a function that returns a
    // value; the caller then gets an empty object.
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString("{" + event.ToJSON() + "}"), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << event.ToJSON();
    return document.object();
}

// Each row pairs an event with the text its JSON must begin with. The expected text stops at the
// timestamp key because the value comes from the clock. A crash has no event type of its own: it
// is written as "app.command" with the command "crash".
TEST(AnalyticsEventsTest, EachKindWritesItsMembersInOrder)
{
    struct Case
    {
        std::shared_ptr<gaEvent> pEvent;
        std::string sStart;
    };
    const Case vCases[] = {
        {std::make_shared<gaEventApp>(gaEvent::kAppOpened, kUid), "\"event_type\":\"app.open\",\"timestamp\":"},
        {std::make_shared<gaEventApp>(gaEvent::kAppCrashed, kUid),
         "\"event_type\":\"app.command\",\"command\":\"crash\",\"timestamp\":"},
        {std::make_shared<gaEventApp>(gaEvent::kAppClosed, kUid), "\"event_type\":\"app.close\",\"timestamp\":"},
        {std::make_shared<gaEventCommand>("Fennic.Undo", gaEventCommand::Data(), kUid),
         "\"event_type\":\"app.command\",\"command\":\"Fennic.Undo\",\"timestamp\":"},
        {std::make_shared<gaEventInfo>("Fennic.Note", "some_text", kUid),
         "\"event_type\":\"app.command\",\"command\":\"Fennic.Note\",\"timestamp\":"},
    };
    for (const Case& c : vCases) {
        const std::string sJSON = c.pEvent->ToJSON();
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test and not a search of the whole text.
        EXPECT_EQ(sJSON.rfind(c.sStart, 0), 0u) << sJSON;
        // Checks that uid and version are neighbours in this order, and that something stands
        // before them, since the expected text starts with a comma.
        EXPECT_NE(sJSON.find(",\"uid\":\"" + std::string(kUid) + "\",\"version\":\"11.0.544\""), std::string::npos)
            << sJSON;
        // The JSON must be compact. This holds for the whole text only because no name or value in
        // the table contains a blank or a newline.
        EXPECT_EQ(sJSON.find_first_of(" \n"), std::string::npos) << sJSON;
        const QJsonObject object = Parsed(*c.pEvent);
        // The posted time must be the one the event holds, not one taken anew when ToJSON runs.
        EXPECT_EQ(object.value(QStringLiteral("timestamp")).toString().toStdString(), c.pEvent->GetTimestamp());
    }
}

TEST(AnalyticsEventsTest, CommandDataComesLastAndOnlyWhenThereIsSome)
{
    const gaEventCommand without("Fennic.PRX.File.Export", {}, kUid);
    // Empty data leaves the key out altogether instead of writing an empty object.
    EXPECT_EQ(without.ToJSON().find("command_data"), std::string::npos);

    const gaEventCommand with("Fennic.PRX.File.Export", {{"objects", "2"}}, kUid);
    const std::string sJSON = with.ToJSON();
    const std::string sEnd = ",\"command_data\":{\"objects\":\"2\"}";
    // Must stop the test on failure: with a shorter text the unsigned subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(sJSON.size(), sEnd.size());
    EXPECT_EQ(sJSON.substr(sJSON.size() - sEnd.size()), sEnd);

    // An info event has no key for its text, so the command name serves as one: "Fennic.Note" with
    // "hello" gives {"Fennic.Note":"hello"}.
    const gaEventInfo info("Fennic.Note", "hello", kUid);
    EXPECT_EQ(Parsed(info).value(QStringLiteral("command_data")).toObject(),
              (QJsonObject{{QStringLiteral("Fennic.Note"), QStringLiteral("hello")}}));
}

TEST(AnalyticsEventsTest, QuotesBackslashesAndControlCharactersStayValidJson)
{
    // Quotes are put in the command as well as in the data, since both are written as JSON
    // strings. The value also holds a backslash, a newline, a tab and the control character 1,
    // which JSON does not allow unescaped.
    const gaEventCommand event("Fennic.\"Odd\"", {{"path", "C:\\a \"b\"\n\t\x01"}}, kUid);
    const QJsonObject object = Parsed(event);
    EXPECT_EQ(object.value(QStringLiteral("command")).toString(), QStringLiteral("Fennic.\"Odd\""));
    EXPECT_EQ(object.value(QStringLiteral("command_data")).toObject().value(QStringLiteral("path")).toString(),
              QStringLiteral("C:\\a \"b\"\n\t\x01"));
    // The line form drops the quotes of the data.
    EXPECT_TRUE(Line(event).endsWith(QStringLiteral(",command_data=path:C:\\a b\n\t\x01")));
}

TEST(AnalyticsEventsTest, TheTimestampIsUtcWithMilliseconds)
{
    using namespace std::chrono;
    // 2015-03-01 09:05:07.042 UTC.
    const system_clock::time_point time{milliseconds(1425200707042LL)};
    // The last three digits of the count, 042, are the milliseconds and must keep their leading
    // zero. The text carries no zone mark.
    EXPECT_EQ(gaEvent::TimestampText(time), "2015-03-01T09:05:07.042");
    EXPECT_EQ(gaEvent::TimestampText(system_clock::time_point{}), "1970-01-01T00:00:00.000");
    const gaEventApp now(gaEvent::kAppOpened, kUid);
    // The current time cannot be compared with a fixed text, so only its shape is checked.
    // regex_match needs the whole text to fit, so anything before or after it fails.
    EXPECT_TRUE(std::regex_match(now.GetTimestamp(), std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}")))
        << now.GetTimestamp();
}

// Writes an event as a line, reads it with FromLine and compares the two by their JSON. That
// includes the timestamp, so the reader must restore the time of the event and not take the time
// of reading.
TEST(AnalyticsEventsTest, TheLineFormReadsBackEveryKind)
{
    const gaEventCommand command("Fennic.Edits.Union", {{"a", "1"}, {"b", "2"}}, kUid);
    const QString sLine = Line(command);
    // Pairs are written as key:value and joined by "&", behind all other fields of the line.
    EXPECT_TRUE(sLine.endsWith(QStringLiteral(",command_data=a:1&b:2"))) << sLine.toStdString();
    const std::unique_ptr<gaEvent> pCommand = gaEvent::FromLine(sLine);
    const auto* pRead = dynamic_cast<const gaEventCommand*>(pCommand.get());
    // A null here means either that nothing was read or that the event is of another class; both
    // must end the test before the pointer is used.
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetData(), (gaEventCommand::Data{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(pRead->GetCommand(), "Fennic.Edits.Union");
    EXPECT_EQ(pRead->GetTimestamp(), command.GetTimestamp());
    EXPECT_EQ(pRead->GetUid(), kUid);
    EXPECT_EQ(pRead->GetVersion(), "11.0.544");
    EXPECT_EQ(pRead->ToJSON(), command.ToJSON());

    for (int nKind : {1, 2, 3}) {
        const gaEventApp app(nKind, kUid);
        const std::unique_ptr<gaEvent> pApp = gaEvent::FromLine(Line(app));
        ASSERT_NE(dynamic_cast<const gaEventApp*>(pApp.get()), nullptr);
        EXPECT_EQ(pApp->ToJSON(), app.ToJSON());
    }
    const gaEventInfo info("Fennic.Note", "text", kUid);
    const std::unique_ptr<gaEvent> pInfo = gaEvent::FromLine(Line(info));
    // The class is checked too, because an info event must not come back as a plain application
    // event.
    ASSERT_NE(dynamic_cast<const gaEventInfo*>(pInfo.get()), nullptr);
    EXPECT_EQ(pInfo->ToJSON(), info.ToJSON());
}

TEST(AnalyticsEventsTest, MalformedLinesGiveWhatTheirPiecesSay)
{
    // An empty line is the one input in this test that gives no event; the damaged lines below
    // still give one.
    EXPECT_EQ(gaEvent::FromLine(QString()), nullptr);

    // An empty version and, below, a missing one both read as "unknown".
    const std::unique_ptr<gaEvent> pNoVersion = gaEvent::FromLine(QStringLiteral("eventType=1,version=,uid=u"));
    ASSERT_NE(pNoVersion, nullptr);
    EXPECT_EQ(pNoVersion->GetVersion(), "unknown");
    EXPECT_EQ(gaEvent::FromLine(QStringLiteral("eventType=3,uid=u"))->GetVersion(), "unknown");

    // No kind can be read from these lines: the key is missing, its value is not a number, there
    // is no "=" at all, or there are only separators. Each still gives an application event of
    // kind 0 whose members form valid JSON.
    for (const char* pLine : {"timestamp=t,uid=u", "eventType=x,uid=u", "garbage", ",,,="}) {
        const std::unique_ptr<gaEvent> pEvent = gaEvent::FromLine(QLatin1String(pLine));
        ASSERT_NE(dynamic_cast<const gaEventApp*>(pEvent.get()), nullptr) << pLine;
        EXPECT_EQ(pEvent->GetKind(), 0) << pLine;
        const QJsonObject object = Parsed(*pEvent);
        EXPECT_FALSE(object.isEmpty()) << pLine;
    }

    // Behind a second "=" is dropped, a later key wins, a pair without ":" is
    // skipped and a third part is dropped.
    const std::unique_ptr<gaEvent> pCommand = gaEvent::FromLine(
        QStringLiteral("eventType=4,command=first,command=Fennic.X=ignored,command_data=k:v:w&bare&x:1"));
    // Type 4 selects the command class. The line has no timestamp, version or uid, and the event
    // is made all the same.
    const auto* pRead = dynamic_cast<const gaEventCommand*>(pCommand.get());
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetCommand(), "Fennic.X");
    EXPECT_EQ(pRead->GetData(), (gaEventCommand::Data{{"k", "v"}, {"x", "1"}}));
}

}  // namespace

namespace {

// A quoted value reads back as the text, whatever it holds; bytes that are
// not UTF-8 (a file name from another system's locale, a cut-off sequence)
// become U+FFFD and never fail the event.
TEST(AnalyticsJsonStringTest, QuotedTextReadsBack)
{
    const struct
    {
        // The raw bytes given to JsonString. 0xff never occurs in UTF-8, and 0xc3 at the end lacks
        // its second byte; each is expected to become one U+FFFD, while the complete pair c3 a9
        // stays as it is.
        std::string sText;
        QString sRead;
    } vCases[] = {
        {"plain", QStringLiteral("plain")},
        {"quote \" and \\ back", QStringLiteral("quote \" and \\ back")},
        {"tab\tnew\nline\r\x01\x1f", QStringLiteral("tab\tnew\nline\r\x01\x1f")},
        {"caf\xc3\xa9", QString::fromUtf8("caf\xc3\xa9")},
        {"bad \xff byte", QString::fromUtf8("bad \xef\xbf\xbd byte")},
        {"cut \xc3", QString::fromUtf8("cut \xef\xbf\xbd")},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.sText);
        std::string sQuoted;
        // The string is declared outside the macro so that the result is still there for the parse
        // below.
        ASSERT_NO_THROW(sQuoted = gaEvent::JsonString(c.sText));
        QJsonParseError error{};
        // JsonString supplies the surrounding quotes itself, so its result is put directly behind
        // the colon.
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString("{\"v\":" + sQuoted + "}"), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << sQuoted;
        EXPECT_EQ(document.object().value(QStringLiteral("v")).toString(), c.sRead);
    }
}

}  // namespace
