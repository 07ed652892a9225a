// The slicer profiles: the INI reader's continuations and errors, the
// profile chosen by the printer's name, and the slicer's arguments and codes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sstream>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "LazyTestApplication.h"
#include "prx/services/IniReader.h"
#include "prx/services/SlicerSettings.h"
#include "sys/AbstractUI.h"

namespace {

using boost::property_tree::ptree;

ptree Read(const std::string& sText)
{
    std::istringstream stream(sText);
    ptree tree;
    prx2::read_ini(stream, tree, "profile.ini");
    return tree;
}

// The tree as "section.key=value" lines, in order.
std::string Listing(const ptree& tree)
{
    std::string sOut;
    for (const auto& top : tree) {
        if (top.second.empty()) {
            sOut += top.first + "=" + top.second.data() + "|";
            continue;
        }
        for (const auto& key : top.second) {
            sOut += top.first + "." + key.first + "=" + key.second.data() + "|";
        }
    }
    return sOut;
}

struct ReadCase
{
    const char* pName;
    const char* pText;
    const char* pListing;
};

class IniReadTest : public ::testing::TestWithParam<ReadCase>
{};

TEST_P(IniReadTest, ReadsAsTheProfileMeans)
{
    EXPECT_EQ(Listing(Read(GetParam().pText)), GetParam().pListing);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, IniReadTest,
    ::testing::Values(
        ReadCase{"TrimmedKeysAndValues", "  [Global] \n  layerThickness =  100 \t\r\n", "Global.layerThickness=100|"},
        ReadCase{"CommentsAndBlankLinesSkipped", "; a note\n# another\n\n[Global]\na=1\n  ;b=2\n", "Global.a=1|"},
        ReadCase{"KeysBeforeTheFirstSectionAtTheTop", "top = 1\n[S]\nk = v\n", "top=1|S.k=v|"},
        ReadCase{"ASectionWithoutKeysIsDropped", "[Empty]\n[S]\nk=v\n[Last]\n", "S.k=v|"},
        ReadCase{"ThreeLinesOfCodeJoinedByLineFeeds", "[Codes]\nstartCode = G21 \\\n  G90 \\\nM82\n",
                 "Codes.startCode=G21\nG90\nM82|"},
        ReadCase{"ContinuationLinesArePlainText", "[Codes]\nc = a\\\n;not a comment = [x] \\\n# kept\nk=v\n",
                 "Codes.c=a\n;not a comment = [x]\n# kept|Codes.k=v|"},
        ReadCase{"AnEmptyContinuationLineEndsTheValue", "[Codes]\nc = a\\\n\nk=v\n", "Codes.c=a\n|Codes.k=v|"},
        ReadCase{"ABackslashOnTheLastLineStays", "[Codes]\nc = a\\", "Codes.c=a\\|"},
        ReadCase{"OnlyTheFirstEqualsSignSplits", "[S]\nk = a=b\n", "S.k=a=b|"},
        ReadCase{"CrLfLineEnds", "[S]\r\nk = v\r\nc = x\\\r\ny\r\n", "S.k=v|S.c=x\ny|"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.pName); });

struct ErrorCase
{
    const char* pName;
    const char* pText;
    const char* pMessage;
    unsigned long nLine;
};

class IniErrorTest : public ::testing::TestWithParam<ErrorCase>
{};

TEST_P(IniErrorTest, NamesTheFaultAndItsLine)
{
    try {
        Read(GetParam().pText);
        FAIL() << "no error";
    } catch (const boost::property_tree::ini_parser_error& e) {
        EXPECT_EQ(e.message(), GetParam().pMessage);
        EXPECT_EQ(e.line(), GetParam().nLine);
        EXPECT_EQ(e.filename(), "profile.ini");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, IniErrorTest,
    ::testing::Values(ErrorCase{"UnmatchedBracket", "[Global]\na=1\n[Codes\n", "unmatched '['", 3},
                      ErrorCase{"DuplicateSection", "[Global]\na=1\n[Global]\nb=2\n", "duplicate section name", 3},
                      ErrorCase{"DuplicateOfADroppedSection", "[S]\n[S]\n", "duplicate section name", 2},
                      ErrorCase{"NoEqualsSign", "[Global]\nlayerThickness 100\n", "'=' character not found in line", 2},
                      ErrorCase{"NoKey", "[Global]\n= 100\n", "key expected", 2},
                      ErrorCase{"DuplicateKey", "[Global]\na=1\na=2\n", "duplicate key name", 3},
                      ErrorCase{"LinesCountedOverContinuations", "[Codes]\nc = a\\\nb\\\nc\nbroken\n",
                                "'=' character not found in line", 5}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.pName); });

TEST(IniReaderTest, AFileThatCannotBeOpenedIsNamed)
{
    ptree tree;
    try {
        prx2::read_ini("/nonexistent/profile.ini", tree);
        FAIL() << "no error";
    } catch (const boost::property_tree::ini_parser_error& e) {
        EXPECT_EQ(e.message(), "cannot open file");
        EXPECT_EQ(e.filename(), "/nonexistent/profile.ini");
    }
}

TEST(SlicerProfileTest, TheProfileFollowsThePrinterName)
{
    const std::pair<const char*, const char*> kCases[] = {
        {"Type A 2014 series1", "typeA_series1_2014.ini"},
        {"My series1 Printrbot", "typeA_series1_2014.ini"},
        {"Type A", "typeA_series1_2014.ini"},
        {"Printrbot Simple Metal", "Printerbot_simple_metal.ini"},
        {"Printrbot Simple", "Printerbot_simple.ini"},
        {"printrbot simple", "standard.ini"},
        {"Custom", "standard.ini"},
    };
    for (const auto& entry : kCases) {
        EXPECT_EQ(prx::SlicerSettings::GetProfileFileName(entry.first), entry.second) << entry.first;
    }
}

class SlicerSettingsTest : public ::testing::Test
{
protected:
    std::string Write(const char* pText)
    {
        const QString sPath = m_Folder.filePath(QStringLiteral("profile%1.ini").arg(++m_nFiles));
        QFile file(sPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pText);
        return sPath.toStdString();
    }

    QTemporaryDir m_Folder;
    int m_nFiles = 0;
};

const char* kProfile =
    "[Global]\n"
    "layerThickness = 100\n"
    "temperature = 210\n"
    "supportEverywhere = 1\n"
    "supportAngle = 60\n"
    "retractionSpeed = 45\n"
    "posx = 102500\n"
    "[Normal]\n"
    "minimalLayerTime = 5\n"
    "[Other]\n"
    "ignored = 1\n"
    "[Codes]\n"
    "startCode = M104 S#F_DEG#\\\n"
    "G1 F#F_SPEED#\\\n"
    "M109 S#F_DEG#\n"
    "endCode = G1 E-1 F#F_SPEED#\n";

TEST_F(SlicerSettingsTest, ArgumentsCarryTheSettingsAndTheFilledCodes)
{
    prx::SlicerSettings settings(Write(kProfile));
    EXPECT_EQ(settings.GetTemperature(), 210);
    EXPECT_EQ(settings.GetSpeed(), 4500);
    EXPECT_EQ(settings.GetStartCode(), "M104 S210\nG1 F4500\nM109 S210");
    EXPECT_EQ(settings.GetEndCode(), "G1 E-1 F4500");
    EXPECT_EQ(settings.BuildCommandLine(),
              " -s layerThickness=100 -s supportEverywhere=1 -s supportAngle=60 -s retractionSpeed=45"
              " -s posx=102500 -s minimalLayerTime=5"
              " -s \"startCode=M104 S210\nG1 F4500\nM109 S210\" -s \"endCode=G1 E-1 F4500\"");
}

TEST_F(SlicerSettingsTest, SupportOffIsWrittenWhereTheKeysStandOrAtTheEndOfGlobal)
{
    prx::SlicerSettings present(Write(kProfile));
    present.SetSupport(0);
    EXPECT_NE(present.BuildCommandLine().find(" -s layerThickness=100 -s supportEverywhere=0 -s supportAngle=-1 -s "
                                              "retractionSpeed=45"),
              std::string::npos)
        << present.BuildCommandLine();

    prx::SlicerSettings missing(
        Write("[Global]\na = 1\ntemperature = 200\nretractionSpeed = 1\n[Normal]\nb = 2\n[Codes]\nstartCode = "
              "x\nendCode = y\n"));
    missing.SetSupport(0);
    EXPECT_EQ(missing.BuildCommandLine(),
              " -s a=1 -s retractionSpeed=1 -s supportEverywhere=0 -s supportAngle=-1 -s b=2"
              " -s \"startCode=x\" -s \"endCode=y\"");

    prx::SlicerSettings on(Write(kProfile));
    on.SetSupport(1);
    EXPECT_NE(on.BuildCommandLine().find("-s supportEverywhere=1 -s supportAngle=60"), std::string::npos);
}

TEST_F(SlicerSettingsTest, PositionReadsZeroWhereMissingOrBadAndIsWrittenToTheArguments)
{
    prx::SlicerSettings settings(Write(kProfile));
    int x = -1, y = -1;
    settings.GetPosition(x, y);
    EXPECT_EQ(x, 102500);
    EXPECT_EQ(y, 0);
    prx::SlicerSettings bad(Write("[Global]\nposx = left\nposy = 3\n"));
    bad.GetPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 3);
    settings.SetPosition(1, 2);
    EXPECT_NE(settings.BuildCommandLine().find("-s posx=1 "), std::string::npos);
    EXPECT_NE(settings.BuildCommandLine().find("-s posy=2 -s minimalLayerTime"), std::string::npos);
}

TEST_F(SlicerSettingsTest, MissingOrBadValuesAreThePropertyTreesErrors)
{
    prx::SlicerSettings noCodes(Write("[Global]\ntemperature = 210\nretractionSpeed = 45\n"));
    EXPECT_THROW(noCodes.GetStartCode(), boost::property_tree::ptree_bad_path);
    EXPECT_THROW(noCodes.BuildCommandLine(), boost::property_tree::ptree_bad_path);
    prx::SlicerSettings badTemperature(Write("[Global]\ntemperature = hot\nretractionSpeed = 45\n"));
    EXPECT_THROW(badTemperature.GetTemperature(), boost::property_tree::ptree_bad_data);
    EXPECT_THROW(prx::SlicerSettings(Write("[Global]\na=1\n[Global]\n")), boost::property_tree::ini_parser_error);
}

TEST_F(SlicerSettingsTest, TimeAndSettingsTokensAreFilled)
{
    prx::SlicerSettings settings(Write("[Global]\ntemperature = 1\nretractionSpeed = 1\n[Codes]\nstartCode = "
                                       ";#F_TIME#\\\n;#F_SETTINGS#\nendCode = x\n"));
    const std::string sCode = settings.GetStartCode();
    EXPECT_EQ(sCode.find("#F_"), std::string::npos) << sCode;
    EXPECT_NE(sCode.find("\n;\n;Basic settings: Layer height: 0.2 Walls: 1 Fill: 15;"), std::string::npos) << sCode;
    // "ddd dd-MMM-yyyy hh:mm:ss"
    ASSERT_GT(sCode.size(), 25u);
    EXPECT_EQ(sCode[4], ' ');
    EXPECT_EQ(sCode[7], '-');
    EXPECT_EQ(sCode[11], '-');
    EXPECT_EQ(sCode[19], ':');
}

TEST(ShippedSlicerProfilesTest, EachFamilyProfileReadsAndGivesItsArguments)
{
    fc::test::LazyTestApplication("fennic_prx_tests");
    const QString sFolder = QString::fromUtf8(FENNIC_SOURCE_ROOT) + QStringLiteral("/Src/fennic/resources/prx/printers/");
    for (const char* pPrinter : {"Type A 2014 series1", "Printrbot Simple Metal", "Printrbot Simple", "Custom"}) {
        const std::string sPath = (sFolder + QString::fromStdString(prx::SlicerSettings::GetProfileFileName(pPrinter)))
                                      .toStdString();
        prx::SlicerSettings settings(sPath);
        settings.SetSupport(0);
        const std::string sLine = settings.BuildCommandLine();
        EXPECT_EQ(sLine.find("#F_"), std::string::npos) << pPrinter;
        EXPECT_EQ(sLine.find("temperature="), std::string::npos) << pPrinter;
        EXPECT_NE(sLine.find("-s supportEverywhere=0"), std::string::npos) << pPrinter;
        EXPECT_NE(sLine.find("\nG90"), std::string::npos) << pPrinter;
    }
}

TEST(ShippedSlicerProfilesTest, PathIsTheProgramsResourcesOrTheDevelopmentTree)
{
    fc::test::LazyTestApplication("fennic_prx_tests");
    const QByteArray sRoot = qgetenv("_HLVD_ROOT");
    qunsetenv("_HLVD_ROOT");
    EXPECT_EQ(prx::SlicerSettings::GetProfilePath("Custom"),
              (xgm::AbstractUI::GetApplicationDirPath() + QStringLiteral("/resources/standard.ini")).toStdString());
    qputenv("_HLVD_ROOT", "/tmp/devroot");
    const std::string sDevelopment = prx::SlicerSettings::GetProfilePath("Printrbot Simple");
    EXPECT_NE(sDevelopment.find("/tmp/devroot"), std::string::npos) << sDevelopment;
    EXPECT_NE(sDevelopment.find("Src/fennic/resources/prx/printers/Printerbot_simple.ini"), std::string::npos)
        << sDevelopment;
    if (sRoot.isEmpty()) {
        qunsetenv("_HLVD_ROOT");
    } else {
        qputenv("_HLVD_ROOT", sRoot);
    }
}

}  // namespace
