// The printer database over the fake flat API: the first start, ids, makers
// and logos, materials and their enabled flags, the printers list file byte
// for byte, the user printers' "printer.xml" files and their folders, and
// what a refusing or failing back end leaves; on a full disk the list file
// and a user printer's file stay as they were, and a changed printer whose
// file cannot be written keeps its earlier parameters.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtEndian>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "FullDisk.h"
#include "PrintTestPrinters.h"
#include "core/Texture.h"
#include "prx/model/PrinterXmlFile.h"
#include "sys/Config.h"
#include "triform/JobPackage.h"
#include "triform/PrintService.h"
#include "triform/ServiceSlot.h"
#include "triform/TicketProvider.h"

namespace prx {
namespace {

using PrintersDataTest = test::FreshPrinters;

// The path is cleaned of "." and ".." parts and of a closing slash, so tests can append "/name" to
// it and compare it as a string with other cleaned paths.
QString PrintersFolder() { return QDir::cleanPath(xgm::AbstractUI::GetPrintersPath(true)); }

// ASSERT macros return from the function they stand in, which is why this returns void. A failure
// here is recorded but does not stop the calling test. The file is flushed and closed when it goes
// out of scope, so a load that follows sees the whole text.
void WriteText(const QString& sPath, const QByteArray& text)
{
    // Makes the missing parent folders too and succeeds when they already exist, so a test can
    // write into a printer folder it has not made.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sPath).absolutePath()));
    QFile file(sPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Builds a user printer's file by hand, so that reading is tested apart from the writer. The size
// is fixed at width 200, depth 150 and height 100, and the full-disk test relies on that width of
// 200. The arguments go in unescaped, so they must not contain markup characters.
QByteArray PrinterXml(const char* pGuid, const char* pName, const char* pOrigin = "bottomcenter",
                      const char* pUnit = "mm", const char* pVersion = "1.0")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<printer version=\"") + pVersion +
           "\">\n <guid>" + pGuid + "</guid>\n <company>Custom</company>\n <name>" + pName +
           "</name>\n <technology>extrusion</technology>\n <origin>" + pOrigin + "</origin>\n <parameters>\n  <unit>" +
           pUnit +
           "</unit>\n  <build_volume>\n   <depth>150</depth>\n   <height>100</height>\n   <width>200</width>\n  "
           "</build_volume>\n  <thinness_threshold>1.5</thinness_threshold>\n </parameters>\n "
           "<editable>true</editable>\n</printer>\n";
}

// Marks the parameters as a user's own editable printer and leaves the other fields at the
// defaults of PrinterParameters, so a test sets just the values it checks.
PrinterParameters UserPrinter(const QString& sName)
{
    PrinterParameters params;
    params.m_sName = sName;
    params.m_bUserPrinter = true;
    params.m_bEditable = true;
    return params;
}

TEST_F(PrintersDataTest, FirstStartPicksTheReplicatorWithFreshIdsAndTheMakersOfTheNames)
{
    // The printers join the fake before the first Instance() call, because that call loads the
    // list. They are given out of order, so the sorted names below come from the load and not from
    // the order of adding.
    for (const char* pName : {"Zortrax M200", "Dimension Elite", "Type A Series 1", "uPrint SE", "Printrbot Play"}) {
        Fake().AddPrinter(pName, 100, 100, 100);
    }
    PrintersData* pData = PrintersData::Instance();
    EXPECT_EQ(pData->GetActivePrinterName(), QStringLiteral("MakerBot Replicator 2"));
    EXPECT_TRUE(QFileInfo::exists(PrintersListFile::GetPath())) << "the list file is written at the end of the load";
    // The order is by character code, capitals before small letters, so "uPrint SE" comes after
    // "Zortrax M200". The Replicator is in the list although this test does not add it.
    const QStringList lExpectedNames = {"Dimension Elite", "MakerBot Replicator 2", "Printrbot Play",
                                        "Type A Series 1", "Zortrax M200", "uPrint SE"};
    EXPECT_EQ(pData->GetPrinterNames(), lExpectedNames);

    // The rows stand in the sorted order of the names, since the loop pairs row i with printer i.
    const struct
    {
        const char* pName;
        const char* pCompany;
        const char* pLogo;
    } cases[] = {
        {"Dimension Elite", "Stratasys", ":/prx_stratasyslogo.png"},
        {"MakerBot Replicator 2", "MakerBot", ":/prx_makerbotlogo.png"},
        {"Printrbot Play", "Custom", ":/prx_printrbotlogo.png"},
        {"Type A Series 1", "Type A", ":/prx_typelogo.png"},
        {"Zortrax M200", "Custom", ":/prx_default_print.png"},
        {"uPrint SE", "Stratasys", ":/prx_stratasyslogo.png"},
    };
    // New ids are in lower case inside braces, so looking one up in upper case below tests the
    // case-blind comparison.
    const QRegularExpression braced(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    const PrintersData::PrinterList lPrinters = pData->GetPrinters();
    // A fatal check, because the loop reads cases[i] for each printer and there are six rows.
    ASSERT_EQ(lPrinters.size(), 6);
    QStringList lIds;
    for (int i = 0; i < lPrinters.size(); ++i) {
        SCOPED_TRACE(cases[i].pName);
        const QString& sId = lPrinters[i].first;
        EXPECT_TRUE(braced.match(sId).hasMatch()) << sId.toStdString();
        // Each id is compared with those already collected, so two printers sharing an id fail
        // here.
        EXPECT_FALSE(lIds.contains(sId));
        lIds.append(sId);
        EXPECT_EQ(lPrinters[i].second.m_sName, QLatin1String(cases[i].pName)) << "sorted by name";
        EXPECT_EQ(lPrinters[i].second.m_sCompany, QLatin1String(cases[i].pCompany));
        EXPECT_EQ(pData->GetPrinterLogo(QLatin1String(cases[i].pName)), QLatin1String(cases[i].pLogo));
        EXPECT_TRUE(pData->IsPrinterEnabled(QLatin1String(cases[i].pName)));
        // Ids are found in any letter case, names too.
        EXPECT_EQ(pData->FindPrinter(sId.toUpper()).m_sName, QLatin1String(cases[i].pName));
        EXPECT_EQ(pData->GetPrinterIDForName(QString::fromLatin1(cases[i].pName).toLower()), sId);
    }
    EXPECT_TRUE(pData->FindPrinter(QStringLiteral("{no-such-id}")).m_sName.isEmpty());
    EXPECT_EQ(pData->GetPrinterIDForName(QStringLiteral("No Such Printer")), QString());

    // The next load gives the back end's printers new ids.
    pData->LoadPrinters(false);
    // The first printer by name is the same one in both loads, so the two ids compared belong to
    // one printer. Ids of back-end printers must not be kept across a load; the saved state goes
    // by name instead.
    EXPECT_NE(pData->GetPrinters().first().first, lIds.first());
    // The edition takes its own printer, whatever was saved.
    pData->LoadPrinters(true);
    // This name is not among the six listed above, so with true the active printer does not come
    // from the back end's list.
    EXPECT_EQ(pData->GetActivePrinterName(), QStringLiteral("Halvard Lanthorn"));
}

TEST_F(PrintersDataTest, ASavedActivePrinterReturnsUnlessItIsDisabled)
{
    Fake().AddPrinter("Alpha", 100, 100, 100);
    Fake().AddPrinter("Beta", 100, 100, 100);
    // Beta is neither the first by name nor the pick of a first start, so its return after the
    // restart can come from nothing but the stored choice.
    PrintersData::Instance()->SetActivePrinter(QStringLiteral("Beta"), true);
    PrintersData::DiscardInstance();
    EXPECT_EQ(PrintersData::Instance()->GetActivePrinterName(), QStringLiteral("Beta"));

    // Beta and the Replicator disabled: the first enabled printer by name.
    PrintersData::Instance()->SetPrinterEnabled(QStringLiteral("Beta"), false);
    // Both have to be off: Beta as the saved choice and the Replicator as the usual pick of a
    // start. Alpha is then the one left.
    PrintersData::Instance()->SetPrinterEnabled(QStringLiteral("MakerBot Replicator 2"), false);
    PrintersData::Instance()->WritePrintersDB();
    // Dropping the instance stands for ending the program: the next Instance() has to rebuild its
    // state from the files and the back end.
    PrintersData::DiscardInstance();
    EXPECT_FALSE(PrintersData::Instance()->IsPrinterEnabled(QStringLiteral("Beta")));
    EXPECT_EQ(PrintersData::Instance()->GetActivePrinterName(), QStringLiteral("Alpha"));
}

TEST_F(PrintersDataTest, TheFirstFiveMaterialsStartEnabledAndAllDisabledEnablesTheFirstFiveAgain)
{
    Fake().AddPrinter("Three", 100, 100, 100, 0, fc::test::FakeBwx::Materials(3));
    // The materials are given in reverse order of name to tell two orders apart: GetMaterials
    // sorts by name, while the first five to be enabled are counted in the order given here, so G,
    // F, E, D and C start enabled and B and A do not.
    Fake().AddPrinter("Seven", 100, 100, 100, 0, {"G", "F", "E", "D", "C", "B", "A"});
    PrintersData* pData = PrintersData::Instance();
    EXPECT_EQ(pData->GetMaterials(QStringLiteral("Three")), (QStringList{"M0", "M1", "M2"}));
    for (const char* pMaterial : {"M0", "M1", "M2"}) {
        EXPECT_TRUE(pData->IsMaterialEnabled(QStringLiteral("Three"), QLatin1String(pMaterial))) << pMaterial;
    }
    EXPECT_EQ(pData->GetMaterials(QStringLiteral("Seven")), (QStringList{"A", "B", "C", "D", "E", "F", "G"}))
        << "sorted by name";
    for (const char* pMaterial : {"G", "F", "E", "D", "C"}) {
        EXPECT_TRUE(pData->IsMaterialEnabled(QStringLiteral("Seven"), QLatin1String(pMaterial))) << pMaterial;
    }
    EXPECT_FALSE(pData->IsMaterialEnabled(QStringLiteral("Seven"), QStringLiteral("B")));
    EXPECT_FALSE(pData->IsMaterialEnabled(QStringLiteral("Seven"), QStringLiteral("A")));
    // Unlike printer names, which are found in any letter case, a material must be spelled exactly
    // as the back end gives it.
    EXPECT_FALSE(pData->IsMaterialEnabled(QStringLiteral("Seven"), QStringLiteral("g"))) << "names compare exactly";

    // All off; G, F, E, D, C moved to the end in that order, so the first
    // five are now B, A, G, F, E.
    for (const char* pMaterial : {"G", "F", "E", "D", "C"}) {
        // B and A were off from the start, so after these five calls all seven are off. Switching
        // a material off also moves it to the end, which makes the order B, A, G, F, E, D, C.
        pData->SetMaterialEnabled(QStringLiteral("Seven"), QLatin1String(pMaterial), false);
    }
    // Called for its effect and not its result: asking for the materials while all of them are off
    // switches the first five of the current order on again.
    pData->GetMaterials(QStringLiteral("Seven"));
    for (const char* pMaterial : {"B", "A", "G", "F", "E"}) {
        EXPECT_TRUE(pData->IsMaterialEnabled(QStringLiteral("Seven"), QLatin1String(pMaterial))) << pMaterial;
    }
    // D and C are sixth and seventh in the new order, so they stay off although they were on at
    // the start.
    for (const char* pMaterial : {"D", "C"}) {
        EXPECT_FALSE(pData->IsMaterialEnabled(QStringLiteral("Seven"), QLatin1String(pMaterial))) << pMaterial;
    }
    for (const char* pMaterial : {"M0", "M1", "M2"}) {
        // With fewer than five materials the refill takes all there are, so after the next
        // GetMaterials call even M2, the last one switched off, is on again.
        pData->SetMaterialEnabled(QStringLiteral("Three"), QLatin1String(pMaterial), false);
    }
    pData->GetMaterials(QStringLiteral("Three"));
    EXPECT_TRUE(pData->IsMaterialEnabled(QStringLiteral("Three"), QStringLiteral("M2"))) << "min(5, 3) again";

    // The active material: the first by name until one is chosen; a printer
    // without materials has none.
    pData->SetActivePrinter(QStringLiteral("Seven"), false);
    // No material has been chosen for Seven, so the answer follows the sorted names and gives A,
    // not G, which the back end lists first.
    EXPECT_EQ(pData->GetActiveMaterial(), QStringLiteral("A"));
    pData->SetActiveMaterial(QStringLiteral("D"));
    EXPECT_EQ(pData->GetActiveMaterial(), QStringLiteral("D"));
    // An empty material list, not a missing one: the active material is then an empty string. D,
    // chosen for Seven just before, must not carry over to this printer.
    Fake().AddPrinter("Bare", 100, 100, 100, 0, {});
    pData->SetActivePrinter(QStringLiteral("Bare"), false);
    EXPECT_EQ(pData->GetActiveMaterial(), QString());
    EXPECT_TRUE(pData->GetMaterials(QStringLiteral("Unknown Printer")).isEmpty());

    EXPECT_EQ(pData->GetMaterialColor(QStringLiteral("Seven"), QStringLiteral("A")), QColor(127, 63, 255, 255));
    // An unknown material gives black with alpha 0, which a caller can tell from a real opaque
    // black by the alpha.
    EXPECT_EQ(pData->GetMaterialColor(QStringLiteral("Seven"), QStringLiteral("Z")), QColor(0, 0, 0, 0));
}

// The list file as the test writes it by hand: a Qt 4.8 data stream,
// big-endian, maps in descending key order, no magic.
class StreamBytes
{
public:
    // Writes the high byte first whatever the byte order of the machine, as QDataStream does by
    // default. The append is given a length because the bytes may be zero.
    StreamBytes& U32(quint32 n)
    {
        char b[4];
        qToBigEndian(n, b);
        m_Bytes.append(b, 4);
        return *this;
    }
    // A string is its length in bytes followed by UTF-16 units, high byte first. "Beta" has 4
    // characters, so the length is 8, then come 00 42 00 65 00 74 00 61, 12 bytes in all. The
    // stream's special mark for a null string is not written here, so an empty text becomes a
    // plain length of 0.
    StreamBytes& Text(const QString& s)
    {
        U32(quint32(s.size() * 2));
        for (const QChar c : s) {
            m_Bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        }
        return *this;
    }
    // For the enabled flags: the stream stores a bool as one byte, 1 or 0.
    StreamBytes& Byte(char c)
    {
        m_Bytes.append(c);
        return *this;
    }
    // Returns a reference into this object, so a chain on a temporary must be copied within the
    // same statement, as the expected bytes below are.
    const QByteArray& Bytes() const { return m_Bytes; }

private:
    QByteArray m_Bytes;
};

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
// Comparing two results therefore proves something only when one is known to hold data.
QByteArray ReadAll(const QString& sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(PrintersDataTest, TheListFileIsTheHandBuiltStreamWrittenWholeInAFolderMadeForIt)
{
    Fake().AddPrinter("Alpha", 100, 100, 100, 0, {"PLA"});
    Fake().AddPrinter("Beta", 100, 100, 100, 0, {"ABS", "PLA"});
    // The folder goes before the first Instance() call, so the load that writes the list file has
    // to make the folder first.
    QDir(QFileInfo(PrintersListFile::GetPath()).absolutePath()).removeRecursively();
    PrintersData* pData = PrintersData::Instance();
    EXPECT_TRUE(QFileInfo::exists(PrintersListFile::GetPath())) << "its folder is made";
    pData->SetActivePrinter(QStringLiteral("Beta"), false);
    pData->SetActiveMaterial(QStringLiteral("PLA"));
    pData->SetPrinterEnabled(QStringLiteral("Alpha"), false);
    pData->WritePrintersDB();

    // The order is the active printer, then a map of printer to chosen material, then a map of
    // printer to enabled flag, each map led by its count. Just Beta has had a material chosen, so
    // the first map has one entry. Descending keys put the Replicator first and Alpha last. The
    // whole stream is 117 bytes.
    const QByteArray expected = StreamBytes()
                                    .Text("Beta")
                                    .U32(1)
                                    .Text("Beta")
                                    .Text("PLA")
                                    .U32(3)
                                    .Text("MakerBot Replicator 2")
                                    .Byte(1)
                                    .Text("Beta")
                                    .Byte(1)
                                    .Text("Alpha")
                                    .Byte(0)
                                    .Bytes();
    // Compared as hex text, so that a failure shows the differing bytes in a readable form.
    EXPECT_EQ(ReadAll(PrintersListFile::GetPath()).toHex().toStdString(), expected.toHex().toStdString());

    // Read back on the next start, and the file stays.
    PrintersData::DiscardInstance();
    pData = PrintersData::Instance();
    EXPECT_EQ(pData->GetActivePrinterName(), QStringLiteral("Beta"));
    EXPECT_EQ(pData->GetActiveMaterial(), QStringLiteral("PLA"));
    EXPECT_FALSE(pData->IsPrinterEnabled(QStringLiteral("Alpha")));
    PrintersListFile::Contents contents;
    ASSERT_TRUE(PrintersListFile::Read(PrintersListFile::GetPath(), contents));
    EXPECT_TRUE(QFileInfo::exists(PrintersListFile::GetPath())) << "reading keeps the file";
    EXPECT_EQ(ReadAll(PrintersListFile::GetPath()), expected);

    // A write leaves no half file beside it.
    const QStringList lLeft = QDir(QFileInfo(PrintersListFile::GetPath()).absolutePath()).entryList(QDir::Files);
    EXPECT_EQ(lLeft, QStringList{"fennic.printers.db"});

    // A file cut off inside the first map: the name is kept, the maps are
    // empty, and the load writes the whole state again.
    QFile cut(PrintersListFile::GetPath());
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The active name takes bytes 0 to 11, the first map's count the next four and its key's
    // length the last four of the 20. The key's own text is missing, so the reader runs out of
    // data inside the first entry.
    cut.write(expected.left(20));
    // Closed by hand, because the object is still in scope when the next instance reads the file;
    // without this the bytes could still sit in the buffer.
    cut.close();
    PrintersData::DiscardInstance();
    pData = PrintersData::Instance();
    EXPECT_EQ(pData->GetActivePrinterName(), QStringLiteral("Beta"));
    // Alpha was switched off before, but its flag stood in the second map, which is lost. A
    // printer without a stored flag counts as enabled.
    EXPECT_TRUE(pData->IsPrinterEnabled(QStringLiteral("Alpha")));
    EXPECT_GT(ReadAll(PrintersListFile::GetPath()).size(), 20);
}

TEST_F(PrintersDataTest, APrinterXmlWrittenIsReadBackAndItsWordsAreRead)
{
    // The sizes are values a double holds exactly, so the later comparisons can ask for equality.
    // The depth of a million is large enough to be written with an exponent, as 1e+06, and has to
    // read back as the same number.
    PrinterParameters params = UserPrinter(QStringLiteral("Shop Printer"));
    params.m_nUnits = 2;
    params.m_nOrigin = 1;
    params.m_dWidth = 212.5;
    params.m_dDepth = 1000000;
    params.m_dHeight = 0.125;
    params.m_dThinnessThreshold = 1.5;
    const QString sId = QStringLiteral("{0a1b2c3d-0000-4000-8000-000000000001}");
    // AddPrinter takes the id it is given and returns it. An empty string is its answer when a
    // printer is refused, which other tests check.
    ASSERT_EQ(PrintersData::Instance()->AddPrinter(params, sId, false, true), sId);
    const QString sFile = PrintersFolder() + QStringLiteral("/Shop Printer/printer.xml");
    const QByteArray text = ReadAll(sFile);
    for (const char* pPart : {"<printer version=\"1.0\">", "<guid>{0a1b2c3d-0000-4000-8000-000000000001}</guid>",
                              "<origin>bottomcorner</origin>", "<unit>inch</unit>", "<depth>1e+06</depth>",
                              "<height>0.125</height>", "<width>212.5</width>",
                              "<thinness_threshold>1.5</thinness_threshold>", "<editable>true</editable>"}) {
        EXPECT_TRUE(text.contains(pPart)) << pPart << "\n" << text.toStdString();
    }

    // Hand-made files: another origin word, another unit word, another
    // version, and a second folder with the first's id.
    WriteText(PrintersFolder() + QStringLiteral("/a_first/printer.xml"), PrinterXml("{a}", "First", "middle", "cm"));
    // Its id differs from the first folder's in letter case alone, so the two count as one
    // printer. The prefixes of the folder names settle which is met first.
    WriteText(PrintersFolder() + QStringLiteral("/b_second/printer.xml"), PrinterXml("{A}", "Second"));
    WriteText(PrintersFolder() + QStringLiteral("/c_furlong/printer.xml"),
              PrinterXml("{c}", "Furlong", "bottomcenter", "furlong"));
    WriteText(PrintersFolder() + QStringLiteral("/d_newer/printer.xml"),
              PrinterXml("{d}", "Newer", "bottomcenter", "mm", "2.0"));
    // The files were written while an instance was already loaded, so a new one is needed to read
    // them.
    PrintersData::DiscardInstance();
    PrintersData* pData = PrintersData::Instance();
    const PrinterParameters back = pData->FindPrinter(sId);
    EXPECT_EQ(back.m_sName, QStringLiteral("Shop Printer"));
    EXPECT_EQ(back.m_nUnits, 2);
    EXPECT_EQ(back.m_nOrigin, 1);
    EXPECT_EQ(back.m_dWidth, 212.5);
    EXPECT_EQ(back.m_dDepth, 1000000.0);
    EXPECT_EQ(back.m_dHeight, 0.125);
    EXPECT_EQ(back.m_dThinnessThreshold, 1.5);
    EXPECT_TRUE(back.m_bUserPrinter);
    EXPECT_TRUE(back.m_bEditable);
    EXPECT_EQ(pData->GetPrinterLogo(QStringLiteral("shop printer")), QStringLiteral(":/prx_user_printer.png"));

    EXPECT_EQ(pData->FindPrinter(QStringLiteral("{a}")).m_sName, QStringLiteral("First")) << "the first folder wins";
    // An origin word other than "bottomcenter", here "middle", reads as 1, the same value that is
    // written as "bottomcorner".
    EXPECT_EQ(pData->FindPrinter(QStringLiteral("{a}")).m_nOrigin, 1);
    EXPECT_EQ(pData->FindPrinter(QStringLiteral("{a}")).m_nUnits, 1);
    // The second printer with a used id is dropped as a whole; it is not kept under a new id, so
    // its name is not found either.
    EXPECT_EQ(pData->GetPrinterIDForName(QStringLiteral("Second")), QString());
    // The unit word "furlong" is unknown and falls back to 0, the value for millimetres, and the
    // rest of the file is still used. An unknown version, in contrast, drops the printer.
    EXPECT_EQ(pData->FindPrinter(QStringLiteral("{c}")).m_nUnits, 0);
    EXPECT_EQ(pData->FindPrinter(QStringLiteral("{c}")).m_nOrigin, 0);
    EXPECT_TRUE(pData->FindPrinter(QStringLiteral("{d}")).m_sName.isEmpty()) << "another version is ignored";
}

// A folder renamed by hand keeps its printer: the printer is written back to
// it, and deleting the printer removes it for good.
TEST_F(PrintersDataTest, APrinterReadFromAFolderIsWrittenBackThereAndDeletedWithIt)
{
    const QString sFolder = PrintersFolder() + QStringLiteral("/Renamed By Hand");
    WriteText(sFolder + QStringLiteral("/printer.xml"), PrinterXml("{r}", "Shop Printer"));
    PrintersData* pData = PrintersData::Instance();
    ASSERT_EQ(pData->FindPrinter(QStringLiteral("{R}")).m_sName, QStringLiteral("Shop Printer"));
    EXPECT_EQ(QDir::cleanPath(pData->GetUserPrinterFolder(QStringLiteral("{r}"))), sFolder);
    PrinterParameters params = pData->FindPrinter(QStringLiteral("{r}"));
    params.m_dWidth = 321;
    ASSERT_TRUE(pData->UpdatePrinter(QStringLiteral("{r}"), params, false, true));
    EXPECT_TRUE(ReadAll(sFolder + QStringLiteral("/printer.xml")).contains("<width>321</width>"));
    // The update goes to the folder the printer was read from. Had the path been built from the
    // name again, a second folder would appear here and the next load would meet the same id
    // twice.
    EXPECT_FALSE(QFileInfo::exists(PrintersFolder() + QStringLiteral("/Shop Printer")));
    // A new printer named as that folder gets a folder of its own.
    ASSERT_EQ(pData->AddPrinter(UserPrinter(QStringLiteral("Renamed By Hand")), QStringLiteral("{n}"), false, true),
              QStringLiteral("{n}"));
    // The new printer's name leads to a folder that already holds another printer's file. That
    // file must stay as it is, so the newcomer's folder gets " (2)" added to its name.
    EXPECT_TRUE(ReadAll(sFolder + QStringLiteral("/printer.xml")).contains("<name>Shop Printer</name>"));
    EXPECT_TRUE(ReadAll(sFolder + QStringLiteral(" (2)/printer.xml")).contains("<name>Renamed By Hand</name>"));

    // The spy has to exist before the deletion, as it records just the signals sent after it was
    // connected.
    QSignalSpy deleted(pData, &PrintersData::PrinterDeleted);
    ASSERT_TRUE(pData->deleteUserPrinter(QStringLiteral("{R}")));
    ASSERT_EQ(deleted.count(), 1);
    // The signal carries the printer's name and not its id. The id given to the call was in the
    // other letter case, so the name comes from the stored record.
    EXPECT_EQ(deleted.at(0).at(0).toString(), QStringLiteral("Shop Printer"));
    EXPECT_FALSE(QFileInfo::exists(sFolder));
    // The deletion must stop at the printer's own folder and leave the folder that holds all of
    // them.
    EXPECT_TRUE(QFileInfo(PrintersFolder()).isDir());
    PrintersData::DiscardInstance();
    EXPECT_TRUE(PrintersData::Instance()->FindPrinter(QStringLiteral("{r}")).m_sName.isEmpty());
}

TEST_F(PrintersDataTest, NamesThatWouldLeaveThePrintersFolderNameNoFolder)
{
    PrintersData* pData = PrintersData::Instance();
    // The load may already have made calls to the back end, so the count is compared with its
    // value here and not with zero.
    const int nUpdates = Fake().nUpdateCalls;
    // As folder names, ".." means the parent, "." and the empty name mean the printers folder
    // itself, and the ones with a slash or backslash would reach through more than one level.
    for (const char* pName : {"..", ".", "a/b", "../../escape", "a\\b", ""}) {
        SCOPED_TRACE(pName);
        EXPECT_EQ(pData->AddPrinter(UserPrinter(QString::fromUtf8(pName)), QStringLiteral("{x}"), true, true), QString());
    }
    EXPECT_EQ(Fake().nUpdateCalls, nUpdates) << "refused before the back end hears of it";
    EXPECT_TRUE(pData->FindPrinter(QStringLiteral("{x}")).m_sName.isEmpty());
    // These are the places the names would have led to: ".." to the first, "." and the empty name
    // to the second, and "a/b" to the folder "a".
    EXPECT_FALSE(QFileInfo::exists(PrintersFolder() + QStringLiteral("/../printer.xml")));
    EXPECT_FALSE(QFileInfo::exists(PrintersFolder() + QStringLiteral("/printer.xml")));
    EXPECT_FALSE(QFileInfo::exists(PrintersFolder() + QStringLiteral("/a")));

    // A printer folder that is a link to a folder elsewhere: the printer goes,
    // the folder it points at stays.
    const QString sOutside = QDir::cleanPath(PrintersFolder() + QStringLiteral("/../outside"));
    WriteText(sOutside + QStringLiteral("/printer.xml"), PrinterXml("{l}", "Linked"));
    // A second file beside printer.xml, to show that deleting the printer does not empty the
    // folder behind the link.
    WriteText(sOutside + QStringLiteral("/keep.txt"), "models");
    ASSERT_EQ(symlink(sOutside.toUtf8().constData(), (PrintersFolder() + QStringLiteral("/linked")).toUtf8().constData()),
              0);
    PrintersData::DiscardInstance();
    pData = PrintersData::Instance();
    ASSERT_EQ(pData->FindPrinter(QStringLiteral("{l}")).m_sName, QStringLiteral("Linked"));
    EXPECT_TRUE(pData->deleteUserPrinter(QStringLiteral("{l}")));
    EXPECT_TRUE(QFileInfo::exists(sOutside + QStringLiteral("/keep.txt")));
    // Removing a link takes away the link and not its target. The target lies beside the printers
    // folder, so the test clears it separately.
    QFile::remove(PrintersFolder() + QStringLiteral("/linked"));
    QDir(sOutside).removeRecursively();
}

TEST_F(PrintersDataTest, ARefusingOrSilentBackEndChangesNothing)
{
    PrintersData* pData = PrintersData::Instance();
    QSignalSpy added(pData, &PrintersData::NewPrinterAdded);
    QSignalSpy updated(pData, &PrintersData::ActivePrinterUpdated);
    const QString sId = pData->AddPrinter(UserPrinter(QStringLiteral("Mine")), QStringLiteral("{m}"), true, true);
    ASSERT_EQ(sId, QStringLiteral("{m}"));
    EXPECT_EQ(added.count(), 1);
    pData->SetActivePrinter(QStringLiteral("Mine"), false);
    PrinterParameters params = pData->FindPrinter(sId);
    params.m_dHeight = 42;
    ASSERT_TRUE(pData->UpdatePrinter(sId, params, false, true));
    // One signal over both steps above: the update of the active printer sends it, and making Mine
    // active does not add another.
    EXPECT_EQ(updated.count(), 1);

    Fake().bRefuseChanges = true;
    // params is a copy, so setting 43 here changes nothing in the database; the record must still
    // say 42 after the refusal.
    params.m_dHeight = 43;
    EXPECT_FALSE(pData->UpdatePrinter(sId, params, false, true));
    EXPECT_EQ(pData->FindPrinter(sId).m_dHeight, 42.0);
    EXPECT_EQ(pData->AddPrinter(UserPrinter(QStringLiteral("Other")), QStringLiteral("{o}"), true, true), QString());
    EXPECT_EQ(added.count(), 1);
    EXPECT_FALSE(pData->deleteUserPrinter(sId));
    EXPECT_EQ(pData->FindPrinter(sId).m_sName, QStringLiteral("Mine"));
    // A refused deletion leaves the file as well as the record, so the printer is still there
    // after a restart.
    EXPECT_TRUE(QFileInfo::exists(PrintersFolder() + QStringLiteral("/Mine/printer.xml")));

    // No printer list: nothing is loaded and the active printer stays.
    Fake().bListFails = true;
    pData->LoadPrinters(false);
    // Even Mine, whose file is still on disk, is missing from the list now. The active name can
    // therefore belong to a printer that GetPrinters does not return, and callers have to allow
    // for that.
    EXPECT_TRUE(pData->GetPrinters().isEmpty());
    EXPECT_EQ(pData->GetActivePrinterName(), QStringLiteral("Mine"));
}

// The list file and a printer's file written again on a full disk: the write
// fails and the earlier file is there byte for byte, nothing beside it.
TEST_F(PrintersDataTest, AFullDiskKeepsTheListFileAndAPrintersFileAsTheyWere)
{
    // The process id in the name keeps test runs going on at the same time from sharing one disk.
    testsupport::FullDisk disk(QDir::tempPath().toStdString() + "/fennic_prx_disk_" + std::to_string(::getpid()));
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const QString sFolder = QString::fromStdString(disk.Folder());
    PrintersListFile::Contents earlierList;
    earlierList.sActivePrinter = QStringLiteral("Mine");
    earlierList.mapPrinterEnabled.insert(QStringLiteral("Mine"), true);
    PrintersListFile::Contents newList = earlierList;
    // The longer name makes the new list file bigger than the earlier one, while the changed width
    // below, 321 for 200, keeps the printer file's length. Both kinds of rewrite are tried.
    newList.sActivePrinter = QStringLiteral("Another printer of a longer name");
    PrinterParameters earlierPrinter = UserPrinter(QStringLiteral("Mine"));
    earlierPrinter.m_dWidth = 200;
    PrinterParameters newPrinter = earlierPrinter;
    newPrinter.m_dWidth = 321;
    struct Writer
    {
        const char* pName;
        // One signature for both file kinds, so the same steps run for each. The lambdas hold
        // references to the contents above, which live as long as the array does.
        std::function<bool(const QString&, bool)> write;  // the earlier contents, or the new
    };
    const Writer writers[] = {
        {"fennic.printers.db",
         [&](const QString& sPath, bool bNew) { return PrintersListFile::Write(sPath, bNew ? newList : earlierList); }},
        {"printer.xml",
         [&](const QString& sPath, bool bNew) {
             return PrinterXmlFile::Write(sPath, QStringLiteral("{m}"), bNew ? newPrinter : earlierPrinter);
         }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.pName);
        // Clears the filler left by the round before, so the first write of this round has room.
        disk.Empty();
        const QString sPath = sFolder + QLatin1Char('/') + QLatin1String(writer.pName);
        ASSERT_TRUE(writer.write(sPath, false));
        const QByteArray earlier = ReadAll(sPath);
        // ReadAll gives an empty array on failure, and two empty arrays would compare equal below.
        // The size check makes sure there is something to keep.
        ASSERT_GT(earlier.size(), 10);
        ASSERT_TRUE(disk.Fill(0));
        EXPECT_FALSE(writer.write(sPath, true));
        EXPECT_EQ(ReadAll(sPath), earlier);
        // Hidden files are counted because the filler's name begins with a dot, and so that a
        // temporary file left under such a name would show up too.
        EXPECT_EQ(QDir(sFolder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "the file and the filler";
        QFile::remove(sPath);
    }
}

// A user printer changed while its folder's disk is full: the update is
// refused and the printer keeps the parameters its file still holds, here
// and in the back end.
TEST_F(PrintersDataTest, AChangedPrinterWhoseFileCannotBeWrittenKeepsItsEarlierParameters)
{
    const QString sFolder = PrintersFolder() + QStringLiteral("/Mine");
    ASSERT_TRUE(QDir().mkpath(sFolder));
    // The small disk is mounted on the printer's own folder, so its file runs out of room while
    // files elsewhere, such as the printers list, can still be written.
    testsupport::FullDisk disk(sFolder.toStdString());
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    // Written after the mount, since a file put there earlier would be hidden beneath it, and
    // before the first Instance() call, which reads it.
    WriteText(sFolder + QStringLiteral("/printer.xml"), PrinterXml("{m}", "Mine"));
    PrintersData* pData = PrintersData::Instance();
    ASSERT_EQ(pData->FindPrinter(QStringLiteral("{m}")).m_dWidth, 200.0);
    const QByteArray earlier = ReadAll(sFolder + QStringLiteral("/printer.xml"));
    ASSERT_TRUE(disk.Fill(0));
    PrinterParameters params = pData->FindPrinter(QStringLiteral("{m}"));
    params.m_dWidth = 321;
    EXPECT_FALSE(pData->UpdatePrinter(QStringLiteral("{m}"), params, false, false));
    EXPECT_EQ(ReadAll(sFolder + QStringLiteral("/printer.xml")), earlier);
    EXPECT_EQ(pData->FindPrinter(QStringLiteral("{m}")).m_dWidth, 200.0);
    ASSERT_NE(Fake().Find("Mine"), nullptr);
    // The first bed size is the width. The database, the file and the back end must agree on 200
    // after the failure, or the printer would change at the next start.
    EXPECT_EQ(Fake().Find("Mine")->params.bed_size[0], 200.0);
    // With room again the change is kept.
    disk.Empty();
    EXPECT_TRUE(pData->UpdatePrinter(QStringLiteral("{m}"), params, false, false));
    EXPECT_TRUE(ReadAll(sFolder + QStringLiteral("/printer.xml")).contains("<width>321</width>"));
    // The instance goes before the disk object, which is destroyed at the end of the test, so no
    // loaded printer outlives the folder it came from.
    PrintersData::DiscardInstance();
}

// A new user printer whose folder's disk is full is not made: neither here
// nor in the back end, and no file is left of it.
TEST_F(PrintersDataTest, ANewPrinterWhoseFileCannotBeWrittenIsNotMade)
{
    PrintersData* pData = PrintersData::Instance();
    const QString sFolder = PrintersFolder() + QStringLiteral("/New One");
    // The folder exists but holds no printer.xml, so the name is not taken: the successful try at
    // the end writes into this folder and not into one with a number added.
    ASSERT_TRUE(QDir().mkpath(sFolder));
    testsupport::FullDisk disk(sFolder.toStdString());
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    ASSERT_TRUE(disk.Fill(0));
    QSignalSpy added(pData, &PrintersData::NewPrinterAdded);
    EXPECT_EQ(pData->AddPrinter(UserPrinter(QStringLiteral("New One")), QStringLiteral("{w}"), true, true), QString());
    EXPECT_EQ(added.count(), 0);
    EXPECT_TRUE(pData->FindPrinter(QStringLiteral("{w}")).m_sName.isEmpty());
    EXPECT_EQ(Fake().Find("New One"), nullptr);
    EXPECT_EQ(QDir(sFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".filler")});
    disk.Empty();
    // The same id and name are accepted now, so the failed try has reserved neither of them.
    EXPECT_EQ(pData->AddPrinter(UserPrinter(QStringLiteral("New One")), QStringLiteral("{w}"), true, true),
              QStringLiteral("{w}"));
    EXPECT_TRUE(QFileInfo::exists(sFolder + QStringLiteral("/printer.xml")));
    PrintersData::DiscardInstance();
}

// The system's print service with a 3D pipeline and the printers given, each
// with a capabilities document of its own.
class StandInPrintService : public triform::PrintService
{
public:
    explicit StandInPrintService(std::map<std::string, std::string> printers) : m_Printers(std::move(printers)) {}

    bool ReadVersion(triform::OsVersion& version) override
    {
        version.major = 10;
        return true;
    }
    // Names are added in alphabetical order, as the map keeps them. The paper printer is listed as
    // well, so it is its capabilities document, not this list, that has to rule it out.
    bool ListPrinters3D(std::vector<std::string>& names) override
    {
        for (const auto& entry : m_Printers) {
            names.push_back(entry.first);
        }
        return true;
    }
    std::unique_ptr<triform::TicketProvider> OpenTicketProvider(const std::string& printer) override
    {
        // The provider holds its own copy of the document, so it does not depend on the service,
        // which the test replaces while the data lives on.
        class Provider : public triform::TicketProvider
        {
        public:
            explicit Provider(std::string document) : m_sDocument(std::move(document)) {}
            bool GetPrintCapabilities(std::string& document) override
            {
                document = m_sDocument;
                return true;
            }
            bool MergeAndValidateTicket(const std::string&, std::string&) override { return false; }

        private:
            std::string m_sDocument;
        };
        const auto found = m_Printers.find(printer);
        // A null provider answers for a name the service does not have.
        return found == m_Printers.end() ? nullptr : std::make_unique<Provider>(found->second);
    }
    std::unique_ptr<triform::JobPackage> CreateJobPackage(const std::string&, const std::string&,
                                                          const std::string&) override
    {
        // Registering printers needs their capabilities alone, so tickets are refused and no job
        // package is made.
        return nullptr;
    }

private:
    std::map<std::string, std::string> m_Printers;
};

// A capabilities document: a 3D printer's output area (depth 150 mm, height
// 100 mm) and PLA, or a paper printer's page size.
std::string Capabilities(int nWidthMicrons, bool bJob3D)
{
    // The head declares all the prefixes that either body uses; a prefix left out would make the
    // document invalid for a namespace-aware XML reader.
    const std::string sHead =
        "<?xml version=\"1.0\"?>\n<psf:PrintCapabilities "
        "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
        "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
        "xmlns:psk3d=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/psk3d\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1\">\n";
    if (!bJob3D) {
        return sHead + "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\"/></psf:Feature>\n"
                       "</psf:PrintCapabilities>\n";
    }
    return sHead + "<psf:Property name=\"psk3d:Job3DOutputArea\">" +
           "<psf:Property name=\"psk3d:Job3DOutputAreaWidth\"><psf:Value xsi:type=\"xsd:integer\">" +
           std::to_string(nWidthMicrons) +
           "</psf:Value></psf:Property>"
           "<psf:Property name=\"psk3d:Job3DOutputAreaDepth\"><psf:Value xsi:type=\"xsd:integer\">150000"
           "</psf:Value></psf:Property>"
           "<psf:Property name=\"psk3d:Job3DOutputAreaHeight\"><psf:Value xsi:type=\"xsd:integer\">100000"
           "</psf:Value></psf:Property></psf:Property>\n"
           "<psf:Feature name=\"psk3d:Job3DMaterials\"><psf:Option name=\"psk3d:PLA\"/></psf:Feature>\n"
           "</psf:PrintCapabilities>\n";
}

// The system's 3D printers are made in the back end, except one it already
// lists and one that is no 3D printer; they stay out of the printer list.
TEST_F(PrintersDataTest, TheSystemsThreeDPrintersAreRegisteredWithTheBackEnd)
{
    triform::ReplacePrintService(std::make_unique<StandInPrintService>(std::map<std::string, std::string>{
        {"Desk Printer", Capabilities(220000, true)},
        {"MakerBot Replicator 2", Capabilities(100000, true)},
        {"Paper Printer", Capabilities(100000, false)}}));
    PrintersData* pData = PrintersData::Instance();
    triform::ReplacePrintService(nullptr);
    EXPECT_EQ(pData->GetWindowsPrinters(), QStringList{"Desk Printer"});
    const fc::test::FakeBwxPrinter* pDesk = Fake().Find("Desk Printer");
    ASSERT_NE(pDesk, nullptr);
    // The bed is width, depth and height in millimetres, so the document's 220000, 150000 and
    // 100000 are each divided by 1000.
    EXPECT_EQ(pDesk->params.bed_size, (std::array<double, 3>{{220, 150, 100}}));
    // The service offered this printer with a width of 100 mm, so a bed still 200 wide shows that
    // the back end's own entry was neither replaced nor changed.
    EXPECT_EQ(Fake().Find("MakerBot Replicator 2")->params.bed_size[0], 200.0) << "not made again";
    EXPECT_EQ(Fake().Find("Paper Printer"), nullptr);
    EXPECT_EQ(pData->GetPrinterIDForName(QStringLiteral("Desk Printer")), QString());
    // This platform's own service has no pipeline.
    pData->LoadPrinters(false);
    EXPECT_TRUE(pData->GetWindowsPrinters().isEmpty());
}

// The bed's name label: the text drawn once per text and background colour,
// in that colour on transparent pixels, as rows bottom first of the font's
// advance and line height.
TEST_F(PrintersDataTest, ALabelTextureIsMadeOncePerTextAndAgainAfterTheBackgroundChanges)
{
    Config* pConfig = Config::GetInstance();
    // Config is one object for the whole process, so the earlier colour is kept here and put back
    // at the end for the tests that follow.
    const QColor before = pConfig->GetBackgroundColorTop();
    // Three different channel values, so that swapped colour channels would not pass.
    pConfig->SetBackgroundColor(QColor(200, 40, 10));
    PrintersData* pData = PrintersData::Instance();

    int nWidth = 0, nHeight = 0;
    const std::shared_ptr<xgm::Texture> pFirst = pData->GetLabelTexture(QStringLiteral("T"), &nWidth, &nHeight);
    ASSERT_NE(pFirst, nullptr);
    // The expected size is measured with the same font request and not written as numbers. Where
    // Arial is not installed, the same substitute serves both sides.
    const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 48, 75, false));
    EXPECT_EQ(nWidth, metrics.horizontalAdvance(QStringLiteral("T")));
    EXPECT_EQ(nHeight, metrics.height());
    ASSERT_EQ(pFirst->GetWidth(), static_cast<uint32_t>(nWidth));
    ASSERT_EQ(pFirst->GetHeight(), static_cast<uint32_t>(nHeight));
    // The size pointers are optional: a caller that needs just the texture may pass null for both.
    EXPECT_EQ(pData->GetLabelTexture(QStringLiteral("T"), nullptr, nullptr), pFirst) << "the same text is made once";

    // Every opaque pixel is the background colour; the T's bar, the row with
    // the most ink, lies in the upper half, which comes last in the rows.
    const std::vector<unsigned char>& vPixels = pFirst->GetPixels();
    // Four bytes a pixel with no padding between rows. The check is fatal because the loops below
    // index the array by this size.
    ASSERT_EQ(vPixels.size(), static_cast<size_t>(nWidth) * nHeight * 4);
    int nOpaque = 0, nInkiestRow = -1, nMostInk = 0;
    for (int y = 0; y < nHeight; ++y) {
        int nInk = 0;
        for (int x = 0; x < nWidth; ++x) {
            const unsigned char* p = &vPixels[(static_cast<size_t>(y) * nWidth + x) * 4];
            // Adds up alpha instead of counting pixels, so the soft edges of the letter weigh in
            // proportion.
            nInk += p[3];
            if (p[3] == 255) {
                ++nOpaque;
                EXPECT_EQ(QColor(p[0], p[1], p[2]), QColor(200, 40, 10)) << x << "," << y;
            }
        }
        // The strict comparison keeps the first of equal rows, which is the lowest one in the
        // picture. Even the lower edge of the bar must then lie above the middle.
        if (nInk > nMostInk) {
            nMostInk = nInk;
            nInkiestRow = y;
        }
    }
    EXPECT_GT(nOpaque, 0);
    EXPECT_GT(nInkiestRow, nHeight / 2) << "rows run bottom first";

    pConfig->SetBackgroundColor(QColor(10, 90, 250));
    const std::shared_ptr<xgm::Texture> pAgain = pData->GetLabelTexture(QStringLiteral("T"), &nWidth, &nHeight);
    // pFirst is still held, so the new texture cannot happen to get the old one's address, and
    // different pointers do mean different textures.
    EXPECT_NE(pAgain, pFirst) << "a new background colour makes a new texture";
    bool bNewColour = false;
    for (size_t i = 0; i + 3 < pAgain->GetPixels().size(); i += 4) {
        const unsigned char* p = &pAgain->GetPixels()[i];
        bNewColour = bNewColour || (p[3] == 255 && QColor(p[0], p[1], p[2]) == QColor(10, 90, 250));
    }
    EXPECT_TRUE(bNewColour);

    // Starts at -1, so the 0 expected below shows that the width was really written for an empty
    // text.
    int nEmptyWidth = -1;
    const std::shared_ptr<xgm::Texture> pEmpty = pData->GetLabelTexture(QString(), &nEmptyWidth, nullptr);
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(nEmptyWidth, 0);
    EXPECT_EQ(pEmpty->GetWidth(), 0u) << "no text, no image";
    pConfig->SetBackgroundColor(before);
}

}  // namespace
}  // namespace prx
