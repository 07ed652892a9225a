/*
 * Builds records in a Serializer, turns them into XML text or files and reads them back, checking
 * both the exact text and the values that survive. Most document tests go through two string
 * helpers, so they need no disk; the file tests and the entity test work in a temporary folder.
 * Records are held by the serializer and reached through plain pointers by position, ID or name,
 * so a test keeps its serializer alive while it uses them. Further tests cover the lookup calls
 * and the handing of records to handlers. Record IDs can come from a counter shared by the whole
 * process, so tests compare such IDs with each other and not with fixed numbers.
 */
#include "ScratchFolder.h"
#include "base/Serializer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using xgm::Serializer;
using xgm::SerializerRecord;

namespace {

std::string WriteToString(const Serializer& serializer)
{
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a string. If the write fails, the test is marked as failed and the
    // text written so far is still returned.
    std::ostringstream out;
    EXPECT_TRUE(serializer.Write(out));
    return out.str();
}

// Passes on the result of Read unchecked, so that callers can require success as well as failure.
// Records already in the serializer stay there, as nothing is cleared first.
bool ReadFromString(Serializer& serializer, const std::string& sText)
{
    std::istringstream in(sText);
    return serializer.Read(in);
}

// The text starts as "<missing>" and is replaced only if GetString finds the key, so a test can
// tell an absent value from one stored as empty. A null record gives the same marker, which turns
// a failed lookup into a readable mismatch instead of a crash.
std::string Value(const SerializerRecord* pRecord, const std::string& sKey)
{
    std::string sText = "<missing>";
    if (pRecord != nullptr) pRecord->GetString(sKey, sText);
    return sText;
}

// A fresh folder under the temporary folder, removed with its files.
class TempFolder : public testsupport::ScratchFolder
{
public:
    TempFolder() : ScratchFolder("xgm_serializer") {}
};

// Fixes the layout byte for byte: tabs for depth, a line feed after the last tag, the record's
// name as its element and a self-closing SubRecords when there are none. A change in white space
// alone fails here.
TEST(SerializerDocument, TextMatchesTheDocumentedForm)
{
    Serializer serializer;
    SerializerRecord* pRecord = serializer.AddRecord(100, "DataStoreVersion");
    pRecord->SetName("DataStoreVersion");
    pRecord->SetString("Version", "DefaultVersion");
    EXPECT_EQ(WriteToString(serializer),
              "<?xml version=\"1.0\"?>\n"
              "<DataStoreVersion>\n"
              "\t<RecordID>100</RecordID>\n"
              "\t<RecordType>DataStoreVersion</RecordType>\n"
              "\t<Values>\n"
              "\t\t<Version>DefaultVersion</Version>\n"
              "\t</Values>\n"
              "\t<SubRecords />\n"
              "</DataStoreVersion>\n");
}

TEST(SerializerDocument, ValuesInKeyOrderSubRecordsNested)
{
    Serializer serializer;
    SerializerRecord* pRoot = serializer.AddRecord(-3, "Part");
    // B is set before A and then set again. The expected text has B first with the value 3, so a
    // key keeps the place of its first setting while its value is overwritten.
    pRoot->SetString("B", "2");
    pRoot->SetString("A", "1 & <2>");
    pRoot->SetString("B", "3");
    // The type given here also serves as the sub-record's name, which is why its element is called
    // Loop. The root has a type but no name and falls back to the element Record.
    SerializerRecord* pChild = serializer.AddSubRecord(pRoot, "Loop");
    pChild->SetString("Empty", "");
    // The child's ID is not chosen by the test, so it is spliced into the expected text. An empty
    // value is written as an open and a close tag, unlike the self-closing form of an empty
    // SubRecords.
    const std::string sExpected = "<?xml version=\"1.0\"?>\n"
                                  "<Record>\n"
                                  "\t<RecordID>-3</RecordID>\n"
                                  "\t<RecordType>Part</RecordType>\n"
                                  "\t<Values>\n"
                                  "\t\t<B>3</B>\n"
                                  "\t\t<A>1 &amp; &lt;2&gt;</A>\n"
                                  "\t</Values>\n"
                                  "\t<SubRecords>\n"
                                  "\t\t<Loop>\n"
                                  "\t\t\t<RecordID>" +
                                  std::to_string(pChild->GetID()) +
                                  "</RecordID>\n"
                                  "\t\t\t<RecordType>Loop</RecordType>\n"
                                  "\t\t\t<Values>\n"
                                  "\t\t\t\t<Empty></Empty>\n"
                                  "\t\t\t</Values>\n"
                                  "\t\t\t<SubRecords />\n"
                                  "\t\t</Loop>\n"
                                  "\t</SubRecords>\n"
                                  "</Record>\n";
    EXPECT_EQ(WriteToString(serializer), sExpected);
    // Sub-records are not registered by ID.
    EXPECT_EQ(serializer.GetRecord(pChild->GetID()), nullptr);
}

TEST(SerializerDocument, RoundTripKeepsStructureAndValues)
{
    Serializer written;
    SerializerRecord* pFirst = written.AddRecord("PartInfo", "Info");
    // A space cannot stand in an element name, so this key is stored in a mapped form. Below, both
    // "Mesh Name" and "Mesh_Name" must find the value, which shows that lookups map the key in the
    // same way.
    pFirst->SetString("Mesh Name", "bunny");
    pFirst->SetString("Escaped", "a&b<c>d\"e'f");
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break, the e of "end" would become part of the escape. The Utf8 value below is split for the
    // same reason.
    pFirst->SetString("Control", std::string("tab\there\x01" "end"));
    pFirst->SetString("LineFeed", "one\ntwo");
    pFirst->SetString("Padded", "  x  ");
    pFirst->SetString("Empty", "");
    pFirst->SetString("Utf8", "Gr\xC3\xB6\xC3\x9F" "e");
    // Compared with plain equality after reading, so the text must carry enough digits to give
    // back exactly the same float.
    pFirst->SetFloat("Float", 0.1f);
    SerializerRecord* pChild = written.AddSubRecord(pFirst, "Boundary");
    pChild->SetUInt("Count", 3);
    written.AddSubRecord(pChild, "Deeper")->SetInt("Level", 2);
    // With a single argument the string is the type and not the name. After reading, the record
    // answers to the default name "Record" and keeps "Type Only" as its type, space included,
    // because the type is element text.
    SerializerRecord* pSecond = written.AddRecord("Type Only");

    Serializer read;
    // ASSERT here and on the counts, because the lines below dereference records by position and
    // would crash if the read had failed.
    ASSERT_TRUE(ReadFromString(read, WriteToString(written)));
    ASSERT_EQ(read.GetRecordCount(), 2u);

    const SerializerRecord* pInfo = read.GetRecordAt(0);
    // The ID comes from the document and is not drawn anew, otherwise references between records
    // by ID would break on reading.
    EXPECT_EQ(pInfo->GetID(), pFirst->GetID());
    EXPECT_EQ(pInfo->GetType(), "Info");
    EXPECT_EQ(pInfo->GetName(), "PartInfo");
    EXPECT_TRUE(pInfo->IsNamed());
    EXPECT_EQ(Value(pInfo, "Mesh Name"), "bunny");
    EXPECT_EQ(Value(pInfo, "Mesh_Name"), "bunny");
    EXPECT_EQ(Value(pInfo, "Escaped"), "a&b<c>d\"e'f");
    EXPECT_EQ(Value(pInfo, "Control"), std::string("tab\there\x01" "end"));
    EXPECT_EQ(Value(pInfo, "LineFeed"), "one\ntwo");
    EXPECT_EQ(Value(pInfo, "Padded"), "  x  ");
    EXPECT_EQ(Value(pInfo, "Empty"), "");
    EXPECT_EQ(Value(pInfo, "Utf8"), "Gr\xC3\xB6\xC3\x9F" "e");
    float f = 0;
    EXPECT_TRUE(pInfo->GetFloat("Float", f, 0));
    EXPECT_EQ(f, 0.1f);

    ASSERT_EQ(pInfo->GetSubRecordCount(), 1u);
    const SerializerRecord* pBoundary = pInfo->GetSubRecord(0);
    EXPECT_EQ(pBoundary->GetID(), pChild->GetID());
    EXPECT_EQ(pBoundary->GetName(), "Boundary");
    EXPECT_EQ(Value(pBoundary, "Count"), "3");
    ASSERT_NE(pBoundary->FindSubRecord("Deeper"), nullptr);
    EXPECT_EQ(Value(pBoundary->FindSubRecord("Deeper"), "Level"), "2");

    const SerializerRecord* pUnnamed = read.GetRecordAt(1);
    EXPECT_EQ(pUnnamed->GetName(), "Record");
    EXPECT_EQ(pUnnamed->GetType(), "Type Only");
    EXPECT_EQ(read.GetRecord(pSecond->GetID()), pUnnamed);
    EXPECT_EQ(read.GetRecord(pFirst->GetID()), pInfo);

    // Written again, a read record gives the same text.
    EXPECT_EQ(WriteToString(read), WriteToString(written));
}

// Three spaces come back as an empty value, whereas the padded "  x  " in the round trip keeps its
// spaces. White space is lost only when there is nothing else in the element.
TEST(SerializerDocument, WhitespaceOnlyValuesReadBackEmpty)
{
    Serializer written;
    written.AddRecord(1, "T")->SetString("Spaces", "   ");
    Serializer read;
    ASSERT_TRUE(ReadFromString(read, WriteToString(written)));
    EXPECT_EQ(Value(read.GetRecord(1), "Spaces"), "");
}

TEST(SerializerDocument, ReadRecordsKeepTheDocumentsValueOrder)
{
    Serializer serializer;
    // Zeta appears twice around Alpha. The later value 3 wins but Zeta stays in front, the same
    // rule as when a key is set twice in code. The document also lacks a RecordType, which does
    // not stop the read.
    ASSERT_TRUE(ReadFromString(serializer,
                               "<R><RecordID>5</RecordID><Values><Zeta>1</Zeta><Alpha>2</Alpha>"
                               "<Zeta>3</Zeta></Values></R>"));
    const SerializerRecord* pRecord = serializer.GetRecord(5);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(Value(pRecord, "Zeta"), "3");
    const std::string sText = WriteToString(serializer);
    const size_t nZeta = sText.find("<Zeta>3</Zeta>");
    ASSERT_NE(nZeta, std::string::npos);
    EXPECT_LT(nZeta, sText.find("<Alpha>2</Alpha>"));
    EXPECT_EQ(sText.find("<Zeta>", nZeta + 1), std::string::npos) << "each key written once";
}

// Keys and names that are not element names as they stand are mapped on set
// and on lookup, so the document still reads back.
TEST(SerializerDocument, UnusualKeysAndNamesStillReadBack)
{
    Serializer written;
    SerializerRecord* pRecord = written.AddRecord("3D Part <copy>", "Part");
    pRecord->SetString("2nd value", "two");
    pRecord->SetString("", "empty key");
    written.AddSubRecord(pRecord, "-Sub Record-")->SetString("k", "v");

    Serializer read;
    ASSERT_TRUE(ReadFromString(read, WriteToString(written)));
    // The lookup uses the name as the caller first gave it, although the document holds its mapped
    // form. Setting and finding must therefore go through one mapping; changing it on one side
    // only would make such records unreachable.
    const SerializerRecord* pRead = read.FindRecord("3D Part <copy>");
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(Value(pRead, "2nd value"), "two");
    EXPECT_EQ(Value(pRead, ""), "empty key");
    ASSERT_NE(pRead->FindSubRecord("-Sub Record-"), nullptr);
    EXPECT_EQ(Value(pRead->FindSubRecord("-Sub Record-"), "k"), "v");
}

// Several top-level elements are accepted, one record for each. A has no RecordID and gets 0 and
// an empty type, and its unknown child is skipped. In B, leading spaces are passed over and the
// number ends at the first letter, giving -12. In C, 99999999999 does not fit an int and is held
// at the largest one, 2147483647. D shows that CDATA counts as text for IDs and values.
TEST(SerializerDocument, MissingPartsOfARecord)
{
    Serializer serializer;
    ASSERT_TRUE(ReadFromString(serializer,
                               "<?xml version=\"1.0\"?>\n<!-- comment -->\n"
                               "<A><Other>ignored</Other></A>\n"
                               "<B><RecordID>  -12xyz</RecordID><RecordType>T</RecordType></B>\n"
                               "<C><RecordID>99999999999</RecordID></C>\n"
                               "<D><RecordID><![CDATA[77]]></RecordID>"
                               "<Values><K><![CDATA[<raw>]]></K></Values></D>\n"));
    ASSERT_EQ(serializer.GetRecordCount(), 4u);
    EXPECT_EQ(serializer.GetRecordAt(0)->GetID(), 0);
    EXPECT_EQ(serializer.GetRecordAt(0)->GetType(), "");
    EXPECT_EQ(serializer.GetRecordAt(1)->GetID(), -12);
    EXPECT_EQ(serializer.GetRecordAt(1)->GetType(), "T");
    EXPECT_EQ(serializer.GetRecordAt(2)->GetID(), 2147483647);
    EXPECT_EQ(serializer.GetRecordAt(3)->GetID(), 77);
    EXPECT_EQ(Value(serializer.GetRecordAt(3), "K"), "<raw>");
    // The default ID 0 is registered like any other, so a record without a RecordID can still be
    // found.
    EXPECT_EQ(serializer.GetRecord(0), serializer.GetRecordAt(0));
}

TEST(SerializerDocument, ReadingSubRecordsAdvancesTheCounter)
{
    Serializer serializer;
    // The counter is static and other tests move it too, so only the difference counts. If this
    // call returns 50, the one after the read must return 53, although the records keep the IDs 1,
    // 2 and 3 from the document.
    const int nBefore = SerializerRecord::NextRecordID();
    ASSERT_TRUE(ReadFromString(serializer,
                               "<R><RecordID>1</RecordID><SubRecords>"
                               "<S><RecordID>2</RecordID></S><S><RecordID>3</RecordID></S>"
                               "</SubRecords></R>"));
    EXPECT_EQ(SerializerRecord::NextRecordID(), nBefore + 3);
    EXPECT_EQ(serializer.GetRecord(1)->GetSubRecordCount(), 2u);
    EXPECT_EQ(serializer.GetRecord(1)->GetSubRecord(1)->GetID(), 3);
}

// Two records may share an ID. Both remain in the list in the order they came, so position 0 is
// still the caller's own record, but looking up ID 5 gives the one read last.
TEST(SerializerDocument, ReadingAppendsAndLaterIDsTakeOver)
{
    Serializer serializer;
    SerializerRecord* pOwn = serializer.AddRecord(5, "Own");
    ASSERT_TRUE(ReadFromString(serializer, "<R><RecordID>5</RecordID><RecordType>Read</RecordType></R>"));
    ASSERT_EQ(serializer.GetRecordCount(), 2u);
    EXPECT_EQ(serializer.GetRecordAt(0), pOwn);
    EXPECT_EQ(serializer.GetRecord(5)->GetType(), "Read");
}

// One refused input with a label. The label is printed on failure, since the cases share one loop
// and would otherwise look alike.
struct BadDocument
{
    const char* pName;
    std::string sText;
};

// nRecords records, each the only sub-record of the one before.
std::string NestedRecords(int nRecords)
{
    // All opening tags come first and then all closing tags. For 2 the result is
    // <R><SubRecords><R><SubRecords></SubRecords></R></SubRecords></R>, where the inner record is
    // an only child.
    std::string s;
    for (int i = 0; i < nRecords; ++i) s += "<R><SubRecords>";
    for (int i = 0; i < nRecords; ++i) s += "</SubRecords></R>";
    return s;
}

TEST(SerializerDocument, FailedReadsAddNothing)
{
    const BadDocument cases[] = {
        {"not XML", "this is not a document"},
        {"unclosed element", "<R><RecordID>1</RecordID>"},
        {"mismatched tags", "<R><Values></R></Values>"},
        {"empty", ""},
        {"declaration only", "<?xml version=\"1.0\"?>\n"},
        // A good first record does not stay behind when a later one is refused.
        {"nested too deeply", "<Good/>" + NestedRecords(SerializerRecord::MaxReadDepth + 2)},
    };
    for (const BadDocument& c : cases) {
        Serializer serializer;
        // Adds a record before the read, so the count of 1 afterwards proves two things: the
        // failed read added nothing, and it did not drop what was there.
        serializer.AddRecord(1, "Kept");
        EXPECT_FALSE(ReadFromString(serializer, c.sText)) << c.pName;
        EXPECT_EQ(serializer.GetRecordCount(), 1u) << c.pName;
    }

    // The deepest nesting that reads, and it writes and reads again.
    Serializer deepest;
    // The limit counts levels below the top record. MaxReadDepth + 1 nested records still read,
    // while the case above with one more is refused.
    ASSERT_TRUE(ReadFromString(deepest, NestedRecords(SerializerRecord::MaxReadDepth + 1)));
    Serializer again;
    EXPECT_TRUE(ReadFromString(again, WriteToString(deepest)));
}

TEST(SerializerDocument, ExternalEntitiesAreNeverResolved)
{
    TempFolder folder;
    const std::string sSecret = folder.File("secret.txt");
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before the document refers to it.
    std::ofstream(sSecret) << "SECRET";
    Serializer serializer;
    const std::string sText = "<?xml version=\"1.0\"?>\n"
                              "<!DOCTYPE R [<!ENTITY x SYSTEM \"file://" + sSecret + "\">]>\n"
                              "<R><RecordID>1</RecordID><Values><K>&x;</K></Values></R>";
    // Refusing the document and reading it without the entity's content are both accepted. The
    // test fails only if text from the file turns up in the value.
    if (ReadFromString(serializer, sText)) {
        EXPECT_EQ(Value(serializer.GetRecord(1), "K").find("SECRET"), std::string::npos);
    }
}

TEST(SerializerLookup, FindRecordsByName)
{
    Serializer serializer;
    SerializerRecord* pA1 = serializer.AddRecord("A", "T");
    serializer.AddRecord("B", "T");
    SerializerRecord* pA2 = serializer.AddRecord("A", "T");
    SerializerRecord* pUnnamed = serializer.AddRecord("T");
    SerializerRecord* pByID = serializer.AddRecord(12345, "T");

    bool bSeveral = false;
    EXPECT_EQ(serializer.FindRecord("A", &bSeveral), pA1);
    EXPECT_TRUE(bSeveral);
    // The flag is still true from the search for A, so this also checks that each search writes it
    // anew, even when it finds one record or none.
    EXPECT_NE(serializer.FindRecord(std::string("B"), &bSeveral), nullptr);
    EXPECT_FALSE(bSeveral);
    EXPECT_EQ(serializer.FindRecord("C", &bSeveral), nullptr);
    EXPECT_FALSE(bSeveral);
    EXPECT_EQ(serializer.FindRecord("Record"), pUnnamed);

    // Starts with one entry to show that FindRecords appends and does not clear. The result 3 is
    // the new length of the vector, not the number of matches, which is 2.
    std::vector<SerializerRecord*> vFound = {nullptr};
    EXPECT_EQ(serializer.FindRecords("A", vFound), 3u);
    EXPECT_EQ(vFound, (std::vector<SerializerRecord*>{nullptr, pA1, pA2}));

    EXPECT_EQ(serializer.GetRecord(12345), pByID);
    EXPECT_EQ(serializer.GetRecord(pA2->GetID()), pA2);
    EXPECT_EQ(serializer.GetRecord(-1), nullptr);
    EXPECT_FALSE(pByID->IsNamed());
    EXPECT_EQ(pA1->GetType(), "T");
}

TEST(SerializerLookup, RecordObjects)
{
    Serializer serializer;
    int nObject = 0;
    EXPECT_EQ(serializer.GetRecordObject(3), nullptr);
    // No record with ID 3 exists in this serializer, so objects are kept by number apart from the
    // records. The same pointer comes back.
    serializer.SetRecordObject(3, &nObject);
    EXPECT_EQ(serializer.GetRecordObject(3), &nObject);
    EXPECT_EQ(serializer.GetRecordObject(4), nullptr);
}

// Claims records of one type and notes every record it is offered. The log is held by reference,
// so several handlers can write into one list that shows the order of calls across them; it must
// outlive them.
class TakingHandler : public xgm::SerializerRecordHandler
{
public:
    TakingHandler(const std::string& sType, std::vector<std::string>& vLog, const char* pTag)
        : m_sType(sType), m_vLog(vLog), m_pTag(pTag)
    {
    }
    bool HandleRecord(Serializer&, SerializerRecord& record) override
    {
        // Logged before the decision, so records that this handler turns down show up as well.
        m_vLog.push_back(std::string(m_pTag) + ":" + record.GetType());
        return record.GetType() == m_sType;
    }

private:
    std::string m_sType;
    std::vector<std::string>& m_vLog;
    const char* m_pTag;
};

// Handlers are asked in the order they were added, and a true result ends the search for that
// record. Mesh is taken by the first and never reaches the second, Pivot is turned down once and
// then taken, and Unknown passes both without stopping the run.
TEST(SerializerLookup, ProcessRecordsStopsAtTheFirstTakingHandler)
{
    Serializer serializer;
    serializer.AddRecord("Mesh");
    serializer.AddRecord("Pivot");
    serializer.AddRecord("Unknown");
    std::vector<std::string> vLog;
    TakingHandler meshes("Mesh", vLog, "m"), pivots("Pivot", vLog, "p");
    serializer.AddRecordHandler(&meshes);
    serializer.AddRecordHandler(&pivots);
    serializer.ProcessRecords();
    EXPECT_EQ(vLog, (std::vector<std::string>{"m:Mesh", "m:Pivot", "p:Pivot", "m:Unknown", "p:Unknown"}));
}

TEST(SerializerFiles, NarrowAndWidePaths)
{
    TempFolder folder;
    Serializer written;
    written.AddRecord("Info", "T")->SetString("k", "v");

    const std::string sNarrow = folder.File("doc.xml");
    ASSERT_TRUE(written.Write(sNarrow));
    Serializer fromNarrow;
    ASSERT_TRUE(fromNarrow.Read(sNarrow));
    EXPECT_EQ(Value(fromNarrow.FindRecord("Info"), "k"), "v");

    // A wide name outside ASCII reaches the file system as UTF-8.
    const std::string sUtf8 = folder.File("caf\xC3\xA9.xml");
    // Cuts off the 9 bytes of the UTF-8 file name: the accented letter takes two, the other
    // characters seven. The folder part is widened byte by byte, which is right only while it is
    // plain ASCII.
    const std::wstring sWide(sUtf8.begin(), sUtf8.end() - 9);
    const std::wstring sWidePath = sWide + L"caf\u00E9.xml";
    ASSERT_TRUE(written.Write(sWidePath));
    // Opens the file by its UTF-8 bytes and not through the serializer. Reading back through the
    // wide path alone would also succeed if both directions used the same wrong name.
    std::ifstream check(sUtf8);
    EXPECT_TRUE(check.is_open());
    Serializer fromWide;
    ASSERT_TRUE(fromWide.Read(sWidePath));
    EXPECT_EQ(WriteToString(fromWide), WriteToString(written));

    Serializer missing;
    EXPECT_FALSE(missing.Read(folder.File("missing.xml")));
    // A folder that does not exist must give a plain false for reading and writing, with either
    // kind of path.
    EXPECT_FALSE(missing.Read(std::wstring(L"/nonexistent-folder/x.xml")));
    EXPECT_FALSE(written.Write(std::string("/nonexistent-folder/x.xml")));
    EXPECT_FALSE(written.Write(std::wstring(L"/nonexistent-folder/x.xml")));
}

}  // namespace
