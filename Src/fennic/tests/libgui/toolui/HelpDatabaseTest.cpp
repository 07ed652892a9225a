// The tool help database (placeholders, reading a tool's information file and
// page, replacing and keeping entries, no external entity or DTD read) and the
// help pages start-up registers: the language the configured locale selects,
// no fallback to English, and the shipped pages in all three languages.

#include <gtest/gtest.h>
#include <time.h>

#include <QDir>
#include <QFile>

#include <initializer_list>
#include <string>

#include "Core/ToolTypeIds.h"
#include "FennicTestUtil.h"
#include "ToolRegistrationFixture.h"
#include "libgui/toolui/HelpDatabase.h"
#include "sys/Config.h"
#include "sys/startup/fcSetup.h"

namespace fc {
namespace {

namespace fx = test::fixture;

// Drives the help database through its getters and compares what comes back as one Texts value.
// The tests of single entries write an XML and an HTML file into a folder of their own, hand the
// pair to AddToolHelp and read the entry. The page tests set the locale in the shared Config, let
// RegisterToolHelpPages fill a new database and then read it, so the locale and _HLVD_ROOT have to
// be in place before that call. Missing data shows as one of these three strings, kept in the
// order title, short description, help text, and some tests require them while others forbid them.
const QString Placeholders[3] = {QStringLiteral("ToolTitle"), QStringLiteral("Short Tool Description"),
                                 QStringLiteral("Tool Help Text")};

// The values are filled by position, both in TextsOf and in the braced lists of the tests. As they
// share one type, a changed order would still compile and quietly swap the texts.
struct Texts
{
    QString sTitle, sShortDescription, sHelpText;
};

// Also works for an id without an entry, where the getters give the placeholders.
Texts TextsOf(const HelpDatabase& db, unsigned int nType)
{
    return {db.GetToolTitle(nType), db.GetShortDescription(nType), db.GetHelpText(nType)};
}

// Uses EXPECT, so one call reports every text that differs and the caller goes on. A failure
// points at this helper, which is why the looping tests name their row with SCOPED_TRACE.
void ExpectTexts(const Texts& expected, const Texts& actual)
{
    EXPECT_EQ(expected.sTitle, actual.sTitle);
    EXPECT_EQ(expected.sShortDescription, actual.sShortDescription);
    EXPECT_EQ(expected.sHelpText, actual.sHelpText);
}

void WriteFile(const QString& sPath, const std::string& sText)
{
    // The page tests write several folder levels below a new root. For a folder that already
    // exists mkpath simply succeeds, so repeated writes are fine.
    QDir().mkpath(QFileInfo(sPath).path());
    test::WriteTextFile(sPath, sText);
}

// A folder of its own for each test.
QString TestFolder(const char* pName)
{
    const QString sFolder = test::TemporaryRoot() + QStringLiteral("/help/") + QLatin1String(pName);
    // Files left by an earlier run would count as present: the rows without an information file or
    // page depend on those files not existing. Two tests using the same name would delete each
    // other's files.
    QDir(sFolder).removeRecursively();
    QDir().mkpath(sFolder);
    return sFolder;
}

// The XML declaration has to be the very first thing in a document, so the inner text, including a
// DOCTYPE, goes after it.
std::string Info(const std::string& sInner) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + sInner + "\n"; }

TEST(HelpDatabaseTest, AnIdWithoutEntryGetsThePlaceholders)
{
    HelpDatabase db;
    // Covers both ends of the id range (4294967295 is the largest 32-bit unsigned value) and a
    // real tool id that was not added to this database.
    for (unsigned int nType : std::initializer_list<unsigned int>{0, ToolTypeId::Boolean, 999, 4294967295u}) {
        ExpectTexts({Placeholders[0], Placeholders[1], Placeholders[2]}, TextsOf(db, nType));
    }
}

// One call of AddToolHelp on a database that already holds an entry for the same id. For both file
// texts null and "" differ: null writes no file, "" an empty one.
struct AddCase
{
    const char* pName;
    const char* pXML;   // null: no file
    const char* pHTML;  // null: no file
    bool bAdded;
    const char* pTitle;  // expected after the call (the earlier entry when refused)
    const char* pShortDescription;
};

TEST(HelpDatabaseTest, AddToolHelpStoresOrKeepsTheEntry)
{
    // Holds three multi-byte UTF-8 sequences, so a page decoded as Latin-1 would not compare
    // equal. The rows keep pointers into this string, so it must outlive them unchanged.
    const std::string sPage = "<html><body><p>Zieh den Griff \xE2\x80\x93 \xE9\xA0\x98\xE5\x9F\x9F</p></body></html>\n";
    // An accepted file replaces the whole entry: a text it lacks becomes the placeholder, not the
    // old text, while an element that is present but empty gives an empty string. In the "exact
    // text" row the nested title wins because it comes first in the document, its double space is
    // kept, and the description joins the resolved entity, the literal CDATA and the text of the
    // child element into " A & <B> c ".
    const AddCase cases[] = {
        {"both texts", "<ToolHelp><Title>Reduce Area</Title><ShortDescription>Reduce it.</ShortDescription></ToolHelp>",
         sPage.c_str(), true, "Reduce Area", "Reduce it."},
        {"no title", "<ToolHelp><ShortDescription>Only this.</ShortDescription></ToolHelp>", sPage.c_str(), true,
         "ToolTitle", "Only this."},
        {"no short description", "<ToolHelp><Title>Only Title</Title></ToolHelp>", sPage.c_str(), true, "Only Title",
         "Short Tool Description"},
        {"neither", "<Other/>", sPage.c_str(), true, "ToolTitle", "Short Tool Description"},
        {"exact text, anywhere, the first one",
         "<Doc><Info><Title>Join  Tool</Title></Info><Title>Second</Title>"
         "<ShortDescription> A &amp; <![CDATA[<B>]]> <i>c</i> </ShortDescription></Doc>",
         sPage.c_str(), true, "Join  Tool", " A & <B> c "},
        {"empty elements", "<ToolHelp><Title/><ShortDescription></ShortDescription></ToolHelp>", sPage.c_str(), true,
         "", ""},
        {"malformed information", "<ToolHelp><Title>New</Title>", sPage.c_str(), false, "Old", "Old text"},
        {"mismatched tags", "<ToolHelp><Title>New</ShortDescription></ToolHelp>", sPage.c_str(), false, "Old",
         "Old text"},
        {"empty information file", "", sPage.c_str(), false, "Old", "Old text"},
        {"undeclared entity", "<ToolHelp><Title>&nope;</Title></ToolHelp>", sPage.c_str(), false, "Old", "Old text"},
        {"no information file", nullptr, sPage.c_str(), false, "Old", "Old text"},
        {"no page", "<ToolHelp><Title>New</Title></ToolHelp>", nullptr, false, "Old", "Old text"},
    };
    const QString sFolder = TestFolder("add");
    int nCase = 0;
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // A base name per row keeps one row's files from standing in for those another row leaves
        // out.
        const QString sBase = sFolder + QStringLiteral("/case%1").arg(++nCase);
        const QString sOldXML = sBase + QStringLiteral("_old.xml");
        const QString sOldHTML = sBase + QStringLiteral("_old.html");
        WriteFile(sOldXML, Info("<ToolHelp><Title>Old</Title><ShortDescription>Old text</ShortDescription></ToolHelp>"));
        WriteFile(sOldHTML, "old page");
        const QString sXML = sBase + QStringLiteral(".xml");
        const QString sHTML = sBase + QStringLiteral(".html");
        if (c.pXML != nullptr) {
            // Passing "" through Info would give a file with only a declaration; the row for an
            // empty file needs zero bytes.
            WriteFile(sXML, *c.pXML != '\0' ? Info(c.pXML) : std::string());
        }
        if (c.pHTML != nullptr) {
            WriteFile(sHTML, c.pHTML);
        }

        HelpDatabase db;
        // The first entry makes a refusal visible: if the second call fails, title, description
        // and page must all still be the old ones, even when the new information file itself was
        // readable, as in the "no page" row.
        ASSERT_TRUE(db.AddToolHelp(23, sOldXML, sOldHTML));
        EXPECT_EQ(c.bAdded, db.AddToolHelp(23, sXML, sHTML));
        ExpectTexts({QString::fromUtf8(c.pTitle), QString::fromUtf8(c.pShortDescription),
                     c.bAdded ? QString::fromUtf8(sPage.c_str()) : QStringLiteral("old page")},
                    TextsOf(db, 23));
        // The neighbouring id must stay without an entry, so nothing was stored under a wrong key.
        ExpectTexts({Placeholders[0], Placeholders[1], Placeholders[2]}, TextsOf(db, 24));
    }
}

TEST(HelpDatabaseTest, OnlyRegularFilesAreRead)
{
    const QString sFolder = TestFolder("regular");
    WriteFile(sFolder + QStringLiteral("/a.xml"), Info("<ToolHelp><Title>T</Title></ToolHelp>"));
    WriteFile(sFolder + QStringLiteral("/a.html"), "page");
    HelpDatabase db;
    EXPECT_FALSE(db.AddToolHelp(5, sFolder, sFolder + QStringLiteral("/a.html")));
    EXPECT_FALSE(db.AddToolHelp(5, sFolder + QStringLiteral("/a.xml"), sFolder));
    // This device can be opened but never reaches an end, so a reader that did not check the file
    // type first would not finish.
    EXPECT_FALSE(db.AddToolHelp(5, sFolder + QStringLiteral("/a.xml"), QStringLiteral("/dev/zero")));
    // The last two calls had a readable title in a.xml; it must not be stored when the page is
    // refused.
    EXPECT_EQ(Placeholders[0], db.GetToolTitle(5));
    // The same two files are accepted together, which shows that the folder or device caused each
    // refusal above.
    EXPECT_TRUE(db.AddToolHelp(5, sFolder + QStringLiteral("/a.xml"), sFolder + QStringLiteral("/a.html")));
    EXPECT_EQ(QStringLiteral("T"), db.GetToolTitle(5));
}

TEST(HelpDatabaseTest, NoExternalEntityOrDocumentTypeIsRead)
{
    const QString sFolder = TestFolder("entities");
    const std::string sSecretPath = (sFolder + QStringLiteral("/secret.txt")).toStdString();
    const std::string sDTDPath = (sFolder + QStringLiteral("/evil.dtd")).toStdString();
    WriteFile(QString::fromStdString(sSecretPath), "TOPSECRET");
    WriteFile(QString::fromStdString(sDTDPath), "<!ENTITY fromdtd \"TOPSECRET\">");
    WriteFile(sFolder + QStringLiteral("/page.html"), "page");
    // Three ways to pull in another file: an external entity used in the texts, an external
    // document type, and a parameter entity that loads the same definitions from inside the
    // internal subset.
    const std::string infos[] = {
        "<!DOCTYPE ToolHelp [<!ENTITY secret SYSTEM \"file://" + sSecretPath +
            "\">]><ToolHelp><Title>a&secret;b</Title><ShortDescription>&secret;</ShortDescription></ToolHelp>",
        "<!DOCTYPE ToolHelp SYSTEM \"file://" + sDTDPath + "\"><ToolHelp><Title>&fromdtd;</Title></ToolHelp>",
        "<!DOCTYPE ToolHelp [<!ENTITY % ext SYSTEM \"file://" + sDTDPath +
            "\"> %ext;]><ToolHelp><Title>&fromdtd;</Title></ToolHelp>",
    };
    for (const std::string& sInfo : infos) {
        SCOPED_TRACE(sInfo);
        WriteFile(sFolder + QStringLiteral("/info.xml"), Info(sInfo));
        HelpDatabase db;
        // The result is left open on purpose: refusing the file and dropping the entity both pass,
        // as long as the marker text does not reach the entry.
        db.AddToolHelp(3, sFolder + QStringLiteral("/info.xml"), sFolder + QStringLiteral("/page.html"));
        EXPECT_FALSE(db.GetToolTitle(3).contains(QStringLiteral("TOPSECRET")));
        EXPECT_FALSE(db.GetShortDescription(3).contains(QStringLiteral("TOPSECRET")));
    }
}

TEST(HelpDatabaseTest, NestedEntityExpansionStaysBounded)
{
    std::string sInfo = "<!DOCTYPE ToolHelp [<!ENTITY e0 \"laughlaughlaughlaugh\">";
    // Each level repeats the one below ten times. With 20 characters in e0, e1 has 200, e4 has
    // 200,000 and e12 would have 20 million million.
    for (int k = 1; k <= 12; ++k) {
        sInfo += "<!ENTITY e" + std::to_string(k) + " \"";
        for (int j = 0; j < 10; ++j) {
            sInfo += "&e" + std::to_string(k - 1) + ";";
        }
        sInfo += "\">";
    }
    sInfo += "]><ToolHelp><Title>&e12;</Title></ToolHelp>";
    QString sTitle, sDescription;
    bool bTitle = false, bDescription = false;
    // The parse's own processor time, which a loaded machine does not stretch.
    const auto threadSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    };
    const double fStart = threadSeconds();
    // Parses bytes directly, without files or a database. Success is not required, so the result
    // only appears in the failure message.
    const bool bRead = HelpDatabase::ParseToolInfo(QByteArray::fromStdString(Info(sInfo)), sTitle, bTitle,
                                                   sDescription, bDescription);
    EXPECT_LT(threadSeconds() - fStart, 5.0);
    // The limit of 1,048,576 characters lies between the full sizes of e4 and e5, so a complete
    // expansion of e12 cannot pass.
    EXPECT_LT(sTitle.size(), 1 << 20) << bRead;
}

// ---- Pages registered at start-up ---------------------------------------------------------------

// The shipped pages of the source tree, read through the resource root.
class ToolHelpPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { test::UseFreshSettingsFile(); }
    // Config is shared by the whole process, so the last locale a test set would otherwise carry
    // over into later tests.
    void TearDown() override { Config::GetInstance()->SetLocale(QString()); }

    // The locale comes first because registration chooses the files by it. One call registers all
    // pages; nType only selects the texts returned, and callers that read the database themselves
    // pass 0 and ignore the result.
    static Texts Register(HelpDatabase& db, const QString& sLocale, unsigned int nType)
    {
        Config::GetInstance()->SetLocale(sLocale);
        RegisterToolHelpPages(db);
        return TextsOf(db, nType);
    }
};

// The locale is matched exactly: "ja", "ja_jp" and even "zh_CN " with a trailing blank count as
// untranslated and read the English pages.
TEST_F(ToolHelpPagesTest, EnglishPagesGiveTheDesignedTitlesAndDescriptions)
{
    test::ScopedEnvironment root("_HLVD_ROOT", FENNIC_SOURCE_ROOT);
    // Every locale but the two translated ones reads the English pages.
    for (const char* pLocale : {"", "en_US", "zh_TW", "ja", "JA_JP", "ja_jp", "zh_CN ", "de_DE"}) {
        SCOPED_TRACE(std::string("locale '") + pLocale + "'");
        HelpDatabase db;
        Register(db, QString::fromLatin1(pLocale), 0);
        for (const fx::HelpRow& row : fx::HelpPages) {
            SCOPED_TRACE(row.pPage);
            EXPECT_EQ(QString::fromUtf8(row.pTitle), db.GetToolTitle(row.nType));
            EXPECT_EQ(QString::fromUtf8(row.pShortDescription), db.GetShortDescription(row.nType));
            // The page is HTML, so the title is looked up in its escaped form; an "&" in a title
            // stands as "&amp;" there.
            EXPECT_TRUE(db.GetHelpText(row.nType).contains(QString::fromUtf8(row.pTitle).toHtmlEscaped()));
        }
        // Tools without a page.
        for (unsigned int nType : std::initializer_list<unsigned int>{
                 ToolTypeId::StrokeSelection, ToolTypeId::Bridge, ToolTypeId::Boolean, ToolTypeId::PrintBedLayout,
                 ToolTypeId::ConvexDecomposition, ToolTypeId::ExportSVG}) {
            ExpectTexts({Placeholders[0], Placeholders[1], Placeholders[2]}, TextsOf(db, nType));
        }
    }
}

TEST_F(ToolHelpPagesTest, EveryShippedPageReadsInEachLanguageFromTheSourceTreeAndTheProgram)
{
    // The null root selects the compiled-in pages. Its cast is needed because a bare nullptr has a
    // type of its own and the list would have no common element type.
    for (const char* pRoot : {FENNIC_SOURCE_ROOT, static_cast<const char*>(nullptr)}) {
        test::ScopedEnvironment root("_HLVD_ROOT", pRoot);
        HelpDatabase english;
        Register(english, QString(), 0);
        for (const char* pLocale : {"ja_JP", "zh_CN"}) {
            SCOPED_TRACE(std::string(pLocale) + (pRoot != nullptr ? " from the source tree" : " compiled in"));
            HelpDatabase db;
            Register(db, QString::fromLatin1(pLocale), 0);
            for (const fx::HelpRow& row : fx::HelpPages) {
                SCOPED_TRACE(row.pPage);
                const Texts texts = TextsOf(db, row.nType);
                const Texts inEnglish = TextsOf(english, row.nType);
                // Makes sure the reference really holds the English texts; against placeholders
                // the comparisons below would prove nothing.
                EXPECT_EQ(QString::fromUtf8(row.pTitle), inEnglish.sTitle);
                EXPECT_NE(Placeholders[0], texts.sTitle);
                EXPECT_NE(Placeholders[1], texts.sShortDescription);
                EXPECT_NE(Placeholders[2], texts.sHelpText);
                // Differing from the placeholders only shows that a page was found. Differing from
                // English as well catches an English page stored under a translated name.
                EXPECT_NE(inEnglish.sTitle, texts.sTitle);
                EXPECT_NE(inEnglish.sHelpText, texts.sHelpText);
            }
        }
    }
}

TEST_F(ToolHelpPagesTest, TheLocaleNamesTheFilesAndAMissingTranslationIsNotReplaced)
{
    // A resource root of its own: the deform page in English and Japanese, the
    // extrude page in English only, the print tool's in Chinese only.
    const QString sRoot = TestFolder("root");
    const QString sHelp = sRoot + QStringLiteral("/Src/fennic/resources/tool_help/");
    // Writes no short description, so a page that is found still gives the second placeholder,
    // which the check at the end expects.
    auto page = [&](const char* pName, const char* pTitle) {
        WriteFile(sHelp + QLatin1String(pName) + QStringLiteral(".xml"),
                  Info(std::string("<ToolHelp><Title>") + pTitle + "</Title></ToolHelp>"));
        WriteFile(sHelp + QLatin1String(pName) + QStringLiteral(".html"), std::string("page of ") + pTitle);
    };
    page("DeformTool", "Deform EN");
    page("DeformTool_ja_JP", "Deform JA");
    page("ExtrudeTool", "Extrude EN");
    // The file name starts with the page's own base name, not the id's: PrintPreview reads
    // PRXTool, followed by "_" and the locale for a translation.
    page("PRXTool_zh_CN", "Print ZH");
    test::ScopedEnvironment root("_HLVD_ROOT", sRoot.toUtf8().constData());

    struct Row
    {
        const char* pLocale;
        unsigned int nType;
        const char* pTitle;  // null: the placeholders
    };
    // With "ja_JP", Extrude needs ExtrudeTool_ja_JP, which does not exist, so the placeholders
    // stay although ExtrudeTool is there. With "zh_TW", PrintPreview looks for the plain PRXTool
    // and finds nothing, although the Chinese file exists. "JA_JP" and "ja" take the plain
    // DeformTool.
    const Row rows[] = {
        {"ja_JP", ToolTypeId::Deform, "Deform JA"},   {"ja_JP", ToolTypeId::Extrude, nullptr},
        {"ja_JP", ToolTypeId::PrintPreview, nullptr}, {"zh_CN", ToolTypeId::PrintPreview, "Print ZH"},
        {"zh_CN", ToolTypeId::Deform, nullptr},       {"", ToolTypeId::Deform, "Deform EN"},
        {"", ToolTypeId::Extrude, "Extrude EN"},      {"", ToolTypeId::PrintPreview, nullptr},
        {"JA_JP", ToolTypeId::Deform, "Deform EN"},   {"zh_TW", ToolTypeId::PrintPreview, nullptr},
        {"ja", ToolTypeId::Deform, "Deform EN"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pLocale) + " " + std::to_string(row.nType));
        // Needs to be new for each row: a refused page keeps the earlier entry, so a shared
        // database could show the text of a previous locale where the placeholders belong.
        HelpDatabase db;
        const Texts texts = Register(db, QString::fromLatin1(row.pLocale), row.nType);
        if (row.pTitle == nullptr) {
            ExpectTexts({Placeholders[0], Placeholders[1], Placeholders[2]}, texts);
        } else {
            ExpectTexts({QString::fromLatin1(row.pTitle), Placeholders[1],
                         QStringLiteral("page of ") + QString::fromLatin1(row.pTitle)},
                        texts);
        }
    }
}

}  // namespace
}  // namespace fc
