// The configuration store over a settings file in a temporary folder: what a
// first start writes, session counting, how stored values read back, setter
// reports, and the printer-maker edition's in-memory values.

#include <gtest/gtest.h>

#include <QColor>
#include <QLocale>
#include <QSettings>
#include <QString>

#include <clocale>
#include <functional>

#include "FennicTestUtil.h"
#include "sys/Config.h"

using fc::SettingValue;
using fc::test::ReadTextFile;
using fc::test::RecordingSettingSink;
using fc::test::UseFreshSettingsFile;
using fc::test::WriteTextFile;

namespace {

// Callers compare the result with the whole settings file, so key order, spelling and number
// format in the data file matter as much as the values.
std::string GoldenFile(const char* pName)
{
    return ReadTextFile(QString::fromUtf8(FENNIC_TEST_DATA_DIR) + QStringLiteral("/") + QLatin1String(pName));
}

// The value the file holds for a key, as QSettings reads it.
QVariant StoredValue(const QString& sKey)
{
    // Opens the settings by organisation and application name instead of by path, so it reaches
    // the test's file only after UseFreshSettingsFile has run. A key that is absent gives an
    // invalid QVariant, which the override path test relies on.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Halvard"),
                       QStringLiteral("fennic"));
    return settings.value(sKey);
}

}  // namespace

TEST(ConfigTest, FirstStartWritesEveryStoredValueWithItsDefault)
{
    const QString sFile = UseFreshSettingsFile();
    // Construction is the whole first start: it fills in the defaults, counts the session and
    // writes the file, with no save call needed before the comparison below.
    Config config;
    EXPECT_EQ(Config::GetSettingsFileName(), sFile);
    EXPECT_TRUE(config.WasConfigurationEmpty());
    EXPECT_EQ(config.GetApplicationSession(), 1);
    EXPECT_EQ(config.GetUpDirection(), 1u);
    EXPECT_EQ(ReadTextFile(sFile), GoldenFile("config_first_start.ini"));
}

TEST(ConfigTest, SessionCountsStartsOfOneVersionAndRestartsForAnother)
{
    const QString sFile = UseFreshSettingsFile();
    // Each constructed Config counts as one program start, even a temporary like this one. Adding
    // another Config anywhere in this test would shift the numbers expected after it.
    EXPECT_EQ(Config().GetApplicationSession(), 1);
    {
        Config second;
        EXPECT_FALSE(second.WasConfigurationEmpty());
        EXPECT_EQ(second.GetApplicationSession(), 2);
    }
    EXPECT_EQ(Config().GetApplicationSession(), 3);

    // The temporary QSettings is destroyed at the end of this statement and writes the file then,
    // so the next Config sees the changed version.
    QSettings(sFile, QSettings::IniFormat).setValue(QStringLiteral("ApplicationSettings/ApplicationVersion"),
                                                    QStringLiteral("10.2.1"));
    // The count stood at 3, but the stored version 10.2.1 differs from the running 11.0.544, so it
    // restarts at 1 instead of going on to 4. The same start also replaces the version in the
    // file.
    EXPECT_EQ(Config().GetApplicationSession(), 1);
    EXPECT_EQ(StoredValue(QStringLiteral("ApplicationSettings/ApplicationVersion")).toString(),
              QStringLiteral("11.0.544"));
    EXPECT_EQ(StoredValue(QStringLiteral("ApplicationSettings/ApplicationSession")).toInt(), 1);

    // This start counts as session 2. The reset takes it to 0 and stores that, so the following
    // start gets 0 + 1 = 1; had the reset stayed in memory, it would get 3.
    Config fifth;
    fifth.ResetSession();
    EXPECT_EQ(fifth.GetApplicationSession(), 0);
    EXPECT_EQ(Config().GetApplicationSession(), 1);
}

// A store that lived through one run, read as a new start on another file:
// nothing of the first run stays, not even the tool settings that resetting
// to the defaults keeps, and the new file reads and is written as a first
// start writes it.
TEST(ConfigTest, ANewStartOnAFreshFileForgetsTheEarlierRun)
{
    UseFreshSettingsFile();
    Config config;
    config.SetLastLoadedFile(QStringLiteral("/tmp/earlier/more.stl"));
    config.SetOverrideBasePath(QStringLiteral("/tmp/earlier/root"));
    config.SetMeshColorMode(2);
    config.SetEnableSavingToolSettings(true);
    config.SetToolSettingBool("OFFSET_TOOL", "connected", true);
    config.SetDialogActiveOption(1, QStringLiteral("Replace"));
    // Run before the switch to another file to show that resetting to the defaults is weaker than
    // a new start: the tool setting is still found after it.
    config.SetDefaults();
    bool bConnected = false;
    ASSERT_TRUE(config.GetToolSettingBool("OFFSET_TOOL", "connected", bConnected)) << "the defaults keep them";

    // The file changes underneath a living Config. The object is deliberately not rebuilt, since
    // the test is about what ReadAsNewStart clears from memory.
    const QString sFile = UseFreshSettingsFile();
    config.ReadAsNewStart();
    EXPECT_TRUE(config.GetLastLoadedFile().isEmpty());
    EXPECT_FALSE(config.HasOverrideFilesRootPath());
    // Mode 2 was set above and the default is 1, so a value left over from the first run would
    // show here.
    EXPECT_EQ(config.GetMeshColorMode(), 1u);
    EXPECT_FALSE(config.GetEnableSavingToolSettings());
    // The return value is what counts: bConnected still holds the result of the earlier lookup.
    EXPECT_FALSE(config.GetToolSettingBool("OFFSET_TOOL", "connected", bConnected));
    EXPECT_EQ(config.GetDialogActiveOption(1), QStringLiteral("Ask"));
    EXPECT_TRUE(config.WasConfigurationEmpty());
    EXPECT_EQ(config.GetApplicationSession(), 1);
    // Comparing the whole file also catches leftovers that no getter above asks for, such as a
    // tool settings group written out from the first run.
    EXPECT_EQ(ReadTextFile(sFile), GoldenFile("config_first_start.ini"));

    // A file with values of its own: read over the defaults, the session counted.
    const QString sStored = UseFreshSettingsFile();
    // The values are picked to differ from the defaults and from the earlier run: colour mode 0
    // against the default 1, and a section the first run never had. The version equals the running
    // one, so the session goes on from 4 and does not restart.
    WriteTextFile(sStored, "[Options]\nMeshColorMode=0\n[ToolSettings_BRUSH]\nsize=3\n"
                           "[ApplicationSettings]\nApplicationVersion=11.0.544\nApplicationSession=4\n");
    config.ReadAsNewStart();
    EXPECT_FALSE(config.WasConfigurationEmpty());
    EXPECT_EQ(config.GetMeshColorMode(), 0u);
    int nSize = 0;
    EXPECT_TRUE(config.GetToolSettingInt("BRUSH", "size", nSize));
    EXPECT_EQ(nSize, 3);
    // The stored 4 plus this start gives 5.
    EXPECT_EQ(config.GetApplicationSession(), 5);
}

// Values as a user or an earlier version left them in the file, and what the
// store makes of them.
struct StoredOptionCase
{
    // Text placed directly after the group header and one fixed key, so it needs no header of its
    // own. Each line has to end with a newline; an empty string tests the default.
    const char* pLines;  // lines of group [Options]
    // Returns true when the expectation is met, so the cases for something switched off negate the
    // getter.
    std::function<bool(const Config&)> check;
    // Printed on failure, since the check itself has no readable form and would only report false.
    const char* pWhat;
};

class ConfigReadTest : public ::testing::TestWithParam<StoredOptionCase>
{
};

// Every case gets a settings file of its own, written before Config is constructed, because the
// values are read during construction.
TEST_P(ConfigReadTest, ReadsTheFileOverTheDefaults)
{
    const QString sFile = UseFreshSettingsFile();
    WriteTextFile(sFile, std::string("[Options]\nFirstInstallationDone=true\n") + GetParam().pLines);
    const Config config;
    EXPECT_TRUE(GetParam().check(config)) << GetParam().pWhat;
}

// The cases pair a default with explicit true and false values so that a key's presence and its
// value can be told apart. Text that cannot be converted is not replaced by the default: a bad
// number becomes 0 and a bad colour becomes an invalid QColor.
INSTANTIATE_TEST_SUITE_P(
    Options, ConfigReadTest,
    ::testing::Values(
        // The switches of the debug menu and the command server take the
        // value written, not the mere presence of the key.
        StoredOptionCase{"", [](const Config& c) { return !c.IsDebugMenuEnabled(); }, "debug menu off by default"},
        StoredOptionCase{"EnableDebugMenu=true\n", [](const Config& c) { return c.IsDebugMenuEnabled(); },
                         "debug menu switched on"},
        StoredOptionCase{"EnableDebugMenu=false\n", [](const Config& c) { return !c.IsDebugMenuEnabled(); },
                         "debug menu switched off"},
        StoredOptionCase{"", [](const Config& c) { return !c.IsRemoteStoredCommandServerEnabled(); },
                         "command server off by default"},
        StoredOptionCase{"EnableRemoteStoredCommandServer\n",
                         [](const Config& c) { return !c.IsRemoteStoredCommandServerEnabled(); },
                         "command server key without a value stays off"},
        StoredOptionCase{"EnableRemoteStoredCommandServer=false\n",
                         [](const Config& c) { return !c.IsRemoteStoredCommandServerEnabled(); },
                         "command server switched off"},
        StoredOptionCase{"EnableRemoteStoredCommandServer=true\n",
                         [](const Config& c) { return c.IsRemoteStoredCommandServerEnabled(); },
                         "command server switched on"},
        StoredOptionCase{"WireframeLineWidth=2.5\n", [](const Config& c) { return c.GetWireframeLineWidth() == 2.5f; },
                         "line width read from text"},
        StoredOptionCase{"DefaultUpDirection=0\n", [](const Config& c) { return c.GetUpDirection() == 0u; },
                         "an installed program keeps Y up"},
        StoredOptionCase{"MaxUndoMemorySize=lots\n", [](const Config& c) { return c.GetMaxUndoMemorySize() == 0u; },
                         "a number that is not one reads as 0"},
        StoredOptionCase{"BackgroundColorTop=no colour\n",
                         [](const Config& c) { return !c.GetBackgroundColorTop().isValid(); },
                         "an unconvertible colour is invalid"},
        StoredOptionCase{"PaletteColors=\",#ff0000,,#00ff00,\"\n",
                         [](const Config& c) {
                             // The stored text splits at its commas into an empty piece, #ff0000,
                             // an empty piece, #00ff00 and an empty piece; the three empty ones go
                             // and the order stays. The quotes in the file matter, because
                             // QSettings reads an unquoted value with commas as a list and not as
                             // one text.
                             return c.GetPaletteColors() == std::vector<std::string>{"#ff0000", "#00ff00"};
                         },
                         "empty colour texts are dropped"},
        StoredOptionCase{"ShowVozivEzirUgradeMessage=true\nShowVozivEzirUgradeMessageDelay=2\n",
                         [](const Config& c) {
                             // Both keys are checked in one case, so a failure here does not tell
                             // which of the two was misread.
                             return c.IsShowVozivEzirUgradeMessage() && c.GetShowVozivEzirUgradeMessageDelay() == 2u;
                         },
                         "read-only keys are read"}));

TEST(ConfigTest, LineWidthIsWrittenWithSixDecimals)
{
    const QString sFile = UseFreshSettingsFile();
    WriteTextFile(sFile, "[Options]\nWireframeLineWidth=2.5\n");
    // Constructing Config also rewrites the file, so the hand-written 2.5 is already in the
    // six-decimal form before any setter is called.
    Config config;
    EXPECT_EQ(config.GetWireframeLineWidth(), 2.5f);
    // The newlines around the searched text make it match a complete line, so a longer number or a
    // key with a similar ending does not pass.
    EXPECT_NE(ReadTextFile(sFile).find("\nWireframeLineWidth=2.500000\n"), std::string::npos);
    // 0.125 is exact in binary, so the expected text does not depend on rounding.
    config.SetWireframeLineWidth(0.125f);
    EXPECT_EQ(StoredValue(QStringLiteral("Options/WireframeLineWidth")).toString(), QStringLiteral("0.125000"));
}

// The line width is text in the file: it is written and read in the C
// locale whatever the user's locale is.
TEST(ConfigTest, LineWidthTextDoesNotFollowTheUsersLocale)
{
    // With a null locale setlocale only asks for the current name. The result is copied into a
    // string because later setlocale calls may overwrite the buffer it points to.
    const std::string sPrevious = std::setlocale(LC_NUMERIC, nullptr);
    // A failed call leaves the locale as it was, so the skip has nothing to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    }
    const QLocale previousLocale;
    // Qt keeps a default locale apart from the C library's, so both are switched to German. There
    // the decimal sign is a comma: a number parser that follows the locale could stop at the point
    // and read 2.5 as 2, and a writer could produce 0,750000.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString sFile = UseFreshSettingsFile();
    WriteTextFile(sFile, "[Options]\nWireframeLineWidth=2.5\n");
    {
        Config config;
        // EXPECT, not ASSERT: an ASSERT would leave the function on failure and skip the lines
        // that restore both locales.
        EXPECT_EQ(config.GetWireframeLineWidth(), 2.5f);
        config.SetWireframeLineWidth(0.75f);
    }
    // Both locales apply to the whole process, so they are put back before the last check;
    // otherwise later tests would run under German number formats.
    QLocale::setDefault(previousLocale);
    std::setlocale(LC_NUMERIC, sPrevious.c_str());
    EXPECT_NE(ReadTextFile(sFile).find("\nWireframeLineWidth=0.750000\n"), std::string::npos);
}

TEST(ConfigTest, ReadOnlyKeysAreNeverWrittenBack)
{
    const QString sFile = UseFreshSettingsFile();
    WriteTextFile(sFile, "[Options]\nFirstInstallationDone=true\nShowVozivEzirUgradeMessage=true\n"
                         "EnableDebugMenu=true\n");
    {
        Config config;
        // Changes the value in memory only. The file still says true, which is what the next start
        // is expected to read.
        config.SetShowVozivEzirUgradeMessage(false);
        EXPECT_FALSE(config.IsShowVozivEzirUgradeMessage());
        // From 0 the delay jumps to 5, and from there each call takes one off: 0, 5, 4.
        config.AdvanceVozivEzirUgradeMessageDelay();
        EXPECT_EQ(config.GetShowVozivEzirUgradeMessageDelay(), 5u);
        config.AdvanceVozivEzirUgradeMessageDelay();
        EXPECT_EQ(config.GetShowVozivEzirUgradeMessageDelay(), 4u);
    }
    // The first run has stored its file by now. The message switch is back at the file's true, and
    // the delay, which the file never held, is back at 0.
    const Config next;
    EXPECT_TRUE(next.IsShowVozivEzirUgradeMessage());
    EXPECT_EQ(next.GetShowVozivEzirUgradeMessageDelay(), 0u);
    // The debug menu key is still there although the file was rewritten in between, so storing
    // must leave alone the keys it does not write itself.
    EXPECT_TRUE(next.IsDebugMenuEnabled());
}

TEST(ConfigTest, OverridePathIsWrittenOnlyWhenLongerThanOneCharacter)
{
    UseFreshSettingsFile();
    Config config;
    // A path longer than one character reaches the file at once, and a second Config built below
    // reads it from there.
    config.SetOverrideBasePath(QStringLiteral("/data/fennic"));
    EXPECT_EQ(StoredValue(QStringLiteral("Options/OverrideFilesRootPath")).toString(), QStringLiteral("/data/fennic"));
    EXPECT_TRUE(Config().HasOverrideFilesRootPath());
    // Lengths 1 and 0, on either side of nothing but too short to count. The first pass removes
    // the long path stored above; the second shows that an empty path does not create the key
    // again.
    for (const char* pShort : {"/", ""}) {
        config.SetOverrideBasePath(QString::fromLatin1(pShort));
        // An invalid QVariant means the key is absent. Comparing with an empty string would not
        // do, because a key stored with an empty value would pass too.
        EXPECT_FALSE(StoredValue(QStringLiteral("Options/OverrideFilesRootPath")).isValid()) << pShort;
        EXPECT_FALSE(config.HasOverrideFilesRootPath());
    }
}

TEST(ConfigTest, ColourListsKeepACommaAfterEachColour)
{
    const QString sFile = UseFreshSettingsFile();
    Config config;
    config.SetPaletteColors({"#ff0000", "#00ff00"});
    config.SetRecentColors({"#0000ff"});
    // Two colours give two commas, so the text ends with one. Reading drops the empty piece after
    // it, and the lists below come back with two colours and one.
    EXPECT_EQ(StoredValue(QStringLiteral("Options/PaletteColors")).toString(), QStringLiteral("#ff0000,#00ff00,"));
    const Config next;
    EXPECT_EQ(next.GetPaletteColors(), (std::vector<std::string>{"#ff0000", "#00ff00"}));
    EXPECT_EQ(next.GetRecentColors(), (std::deque<std::string>{"#0000ff"}));
}

// One setter call, what it reports, and whether the next start reads the
// value back from the file.
struct SetterCase
{
    const char* pWhat;
    std::function<void(Config&)> set;
    // Compared exactly with the reported name. It is not always the setter's own name:
    // SetMeshColorMode reports as SetGlobalMeshColorMode, and SetBackgroundColor has its own
    // spelling.
    const char* pLabel;
    // Settings that choose among modes report a descriptive text instead of the number passed in;
    // switches, tick counts and snap units report the plain value. The comparison covers the type
    // as well, so texts are given as std::wstring.
    SettingValue value;
    std::function<bool(const Config&)> nextStart;  // what the next start reads; null: not checked
};

class ConfigSetterTest : public ::testing::TestWithParam<SetterCase>
{
};

// Checks the report and the stored value separately: the sink sees one setter call, then a new
// Config shows what reached the file.
TEST_P(ConfigSetterTest, ReportsItsLabelAndTheNextStartReadsWhatWasStored)
{
    UseFreshSettingsFile();
    Config config;
    {
        // Created after config, so nothing reported during construction is recorded, and destroyed
        // before the next start below is built.
        RecordingSettingSink sink;
        GetParam().set(config);
        // ASSERT, because the lines below index the first report and would read past the end of an
        // empty vector.
        ASSERT_EQ(sink.vReports.size(), 1u) << GetParam().pWhat;
        EXPECT_EQ(sink.vReports[0].sName, GetParam().pLabel);
        EXPECT_EQ(sink.vReports[0].value, GetParam().value) << GetParam().pWhat;
        // Setters do not pass on the old value, even though the store held one before the call.
        EXPECT_TRUE(sink.vReports[0].previous.IsEmpty());
    }
    // A null entry in the table makes an empty std::function, and calling one throws, so it has to
    // be tested first.
    if (GetParam().nextStart) {
        EXPECT_TRUE(GetParam().nextStart(Config())) << GetParam().pWhat;
    }
}

// Numbers outside the known modes, such as navigation 7 and frame type 5, are still reported once,
// with empty text. The camera case sets false but expects the next start to answer true, so that
// setting does not carry over. The background case reports 200, the green part of its colour.
INSTANTIATE_TEST_SUITE_P(
    Setters, ConfigSetterTest,
    ::testing::Values(
        SetterCase{"grid", [](Config& c) { c.SetDrawGrid(false); }, "SetDrawGrid", false,
                   [](const Config& c) { return !c.GetDrawGrid(); }},
        SetterCase{"free rotate", [](Config& c) { c.SetEnableFreeRotate(true); }, "SetEnableFreeRotate", true,
                   [](const Config& c) { return c.GetEnableFreeRotate(); }},
        SetterCase{"basic rendering", [](Config& c) { c.SetEnableBasicRenderings(true); },
                   "SetEnableBasicRenderings", true, [](const Config& c) { return c.IsBasicRendering(); }},
        SetterCase{"navigation", [](Config& c) { c.SetNavigationMode(0); }, "SetNavigationMode",
                   std::wstring(L"Fennic Navigation Mode"), [](const Config& c) { return c.GetNavigationMode() == 0; }},
        SetterCase{"unknown navigation", [](Config& c) { c.SetNavigationMode(7); }, "SetNavigationMode",
                   std::wstring(), nullptr},
        SetterCase{"up direction", [](Config& c) { c.SetUpDirection(0); }, "SetUpDirection", std::wstring(L"Y-Up"),
                   [](const Config& c) { return c.GetUpDirection() == 0; }},
        SetterCase{"colour mode", [](Config& c) { c.SetMeshColorMode(2); }, "SetGlobalMeshColorMode",
                   std::wstring(L"Constant Color"), [](const Config& c) { return c.GetMeshColorMode() == 2; }},
        SetterCase{"normal mode", [](Config& c) { c.SetMeshNormalMode(0); }, "SetGlobalMeshNormalMode",
                   std::wstring(L"Vertex Normals"), [](const Config& c) { return c.GetMeshNormalMode() == 0; }},
        SetterCase{"background", [](Config& c) { c.SetBackgroundColor(QColor(10, 200, 30)); }, "SetBackgrountColor",
                   200,
                   [](const Config& c) {
                       // One setter fills both ends of the background gradient, so top and bottom
                       // are compared.
                       return c.GetBackgroundColorTop() == QColor(10, 200, 30) &&
                              c.GetBackgroundColorBottom() == QColor(10, 200, 30);
                   }},
        SetterCase{"last file", [](Config& c) { c.SetLastLoadedFile(QStringLiteral("/tmp/m\u00f6bius.obj")); },
                   "SetLastLoadedFile", std::wstring(L"/tmp/m\u00f6bius.obj"),
                   [](const Config& c) { return c.GetLastLoadedFile() == QStringLiteral("/tmp/m\u00f6bius.obj"); }},
        SetterCase{"merge technique", [](Config& c) { c.SetSTLMergeTechnique(QStringLiteral("Exact")); },
                   "SetSTLMergeTechnique", std::wstring(L"Exact"),
                   [](const Config& c) { return c.GetSTLMergeTechnique() == QStringLiteral("Exact"); }},
        SetterCase{"update checks", [](Config& c) { c.SetCheckUpdatesAutomatically(false); },
                   "SetCheckUpdatesAutomatically", false,
                   [](const Config& c) { return !c.GetCheckUpdatesAutomatically(); }},
        SetterCase{"reset camera", [](Config& c) { c.SetResetCameraOnNewScene(false); }, "SetResetCameraOnNewScene",
                   false, [](const Config& c) { return c.GetResetCameraOnNewScene(); }},
        SetterCase{"frame type", [](Config& c) { c.SetTransformFrameType(1); }, "SetTransformFramePreference",
                   std::wstring(L"TransformFrameType: Local"), nullptr},
        SetterCase{"unknown frame type", [](Config& c) { c.SetTransformFrameType(5); }, "SetTransformFramePreference",
                   std::wstring(), nullptr},
        SetterCase{"rotate ticks", [](Config& c) { c.SetTransformRotateSnapTicks(36); },
                   "SetTransformRotateSnapTicks", 36, nullptr},
        SetterCase{"snap unit", [](Config& c) { c.SetTransformTranslateSnapUnit(0.5f); },
                   "SetTransformTranslateSnapUnit", 0.5f, nullptr},
        SetterCase{"transparent background", [](Config& c) { c.SetDrawTransparentBackground(true); },
                   "SetDrawTransparentBackground", true, nullptr}));

TEST(ConfigTest, UnreportedSettersStillStore)
{
    UseFreshSettingsFile();
    {
        Config config;
        // Alive across the four setters that follow, so a report from any of them would be
        // recorded and fail the check for an empty list.
        RecordingSettingSink sink;
        config.SetSelectedShaderName(QStringLiteral("//XRAY"));
        config.SetExportFileFormat(QStringLiteral("STL Format (*.stl)"));
        config.SetLocale(QStringLiteral("ja_JP"));
        config.SetUserPreferenceForDataCollectionSet();
        EXPECT_TRUE(sink.vReports.empty());
    }
    // The setters stored their values themselves; no save is called before this start.
    const Config next;
    EXPECT_EQ(next.GetActiveShaderName(), QStringLiteral("//XRAY"));
    EXPECT_EQ(next.GetExportFileFormat(), QStringLiteral("STL Format (*.stl)"));
    EXPECT_EQ(next.GetLocale(), QStringLiteral("ja_JP"));
    EXPECT_TRUE(next.IsUserPreferenceForDataCollectionSet());
}

TEST(ConfigTest, LanthornEditionLeavesTheUsersOwnValuesInTheFile)
{
    UseFreshSettingsFile();
    {
        // The first run stores the opposite of what the edition imposes: up direction 0 against 1,
        // print bed false against true, update checks true against false. A value written over by
        // the edition would therefore be noticed.
        Config config;
        config.SetUpDirection(0);
        config.SetDrawPrintBed_FCView(false);
        config.SetCheckUpdatesAutomatically(true);
    }
    {
        Config config;
        // Changes what the getters answer, not what the user chose; the checks on the file further
        // down depend on that difference.
        config.SetLanthornEdition(true);
        EXPECT_EQ(config.GetUpDirection(), 1u);
        EXPECT_TRUE(config.GetDrawPrintBed_FCView());
        EXPECT_FALSE(config.GetCheckUpdatesAutomatically());
        // Without a store while the edition is on, the file would stay untouched and the test
        // would prove nothing about which values are written.
        config.SetDrawGrid(false);  // stores the whole file
    }
    // Read straight from the file and not through a Config. The three user values must be those of
    // the first run, while the grid change made under the edition is kept.
    EXPECT_EQ(StoredValue(QStringLiteral("Options/DefaultUpDirection")).toUInt(), 0u);
    EXPECT_FALSE(StoredValue(QStringLiteral("Options/ShowPrintbed_FCView")).toBool());
    EXPECT_TRUE(StoredValue(QStringLiteral("ApplicationSettings/CheckUpdates")).toBool());
    EXPECT_FALSE(StoredValue(QStringLiteral("Options/ShowGroundPlaneGrid")).toBool());
}
