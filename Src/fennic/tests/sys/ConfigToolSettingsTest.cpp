// Tool settings sections, remembered dialog answers and shader-compile marks
// inside the configuration store.

#include <gtest/gtest.h>

#include <QSettings>

#include "FennicTestUtil.h"
#include "sys/Config.h"

using fc::SettingValue;
using fc::test::ReadTextFile;
using fc::test::RecordingSettingSink;
using fc::test::UseFreshSettingsFile;
using fc::test::WriteTextFile;

namespace {

// What the section "T" holds for the key "a" under each type.
struct Held
{
    // Each type has a flag for whether the lookup found an entry, followed by the value it
    // delivered. The value means something only when its flag is true.
    bool bInt;
    int nInt;
    bool bFloat;
    float fFloat;
    bool bBool;
    bool bBoolValue;
};

// Asks for the same name under all three types, so a test can see in one step which type holds the
// entry and that the other two do not answer.
Held Lookup(const Config& config, const std::string& sSection, const std::string& sKey)
{
    // The -1 presets show whether a failed lookup wrote to its output. A bool has no spare value
    // for this, so for that type only the flag tells.
    Held held{false, -1, false, -1.0f, false, false};
    held.bInt = config.GetToolSettingInt(sSection, sKey, held.nInt);
    held.bFloat = config.GetToolSettingFloat(sSection, sKey, held.fFloat);
    held.bBool = config.GetToolSettingBool(sSection, sKey, held.bBoolValue);
    return held;
}

}  // namespace

TEST(ConfigToolSettingsTest, AnEntryAnswersOnlyUnderItsOwnType)
{
    UseFreshSettingsFile();
    Config config;

    Held held = Lookup(config, "T", "a");
    EXPECT_FALSE(held.bInt || held.bFloat || held.bBool);
    EXPECT_EQ(held.nInt, -1);  // untouched when not found

    config.SetToolSettingInt("T", "a", 3);
    held = Lookup(config, "T", "a");
    EXPECT_TRUE(held.bInt);
    EXPECT_EQ(held.nInt, 3);
    EXPECT_FALSE(held.bFloat);
    EXPECT_EQ(held.fFloat, -1.0f);

    // Setting the same name with another type replaces the entry instead of adding a second one.
    // The integer lookup then fails, and 0.5 is not converted to 0.
    config.SetToolSettingFloat("T", "a", 0.5f);
    held = Lookup(config, "T", "a");
    EXPECT_FALSE(held.bInt);
    EXPECT_TRUE(held.bFloat);
    EXPECT_EQ(held.fFloat, 0.5f);

    // Names are compared byte for byte.
    EXPECT_FALSE(Lookup(config, "t", "a").bFloat);
    EXPECT_FALSE(Lookup(config, "T", "A").bFloat);
}

TEST(ConfigToolSettingsTest, OnlyTheCreationOfAnEntryIsReported)
{
    UseFreshSettingsFile();
    Config config;
    // Four calls follow but two reports are expected. Changing n from 7 to 8 and then turning it
    // into a bool both touch an existing entry; only the first n and the first f create one.
    RecordingSettingSink sink;
    config.SetToolSettingInt("Brush", "n", 7);
    config.SetToolSettingInt("Brush", "n", 8);
    config.SetToolSettingBool("Brush", "n", true);
    config.SetToolSettingFloat("Brush", "f", 0.25f);
    ASSERT_EQ(sink.vReports.size(), 2u);
    // The reported name is the section and the key, joined by a colon and a space.
    EXPECT_EQ(sink.vReports[0].sName, "Brush: n");
    EXPECT_EQ(sink.vReports[0].value, SettingValue(7));
    EXPECT_EQ(sink.vReports[1].sName, "Brush: f");
    EXPECT_EQ(sink.vReports[1].value, SettingValue(0.25f));
    EXPECT_TRUE(sink.vReports[1].previous.IsEmpty());
}

// Groups of the file and the typed entries they restore to.
struct RestoreCase
{
    const char* pWhat;
    const char* pFileText;
    const char* pSection;
    const char* pKey;
    // 0 stands for an integer, 1 for a float and 2 for a bool.
    int nType;  // -1: no entry at all
    // One field serves all three types: an integer is cast back from it, and for a bool anything
    // but 0 means true. It is not looked at when no entry is expected.
    float fValue;
};

class ConfigToolSettingsRestoreTest : public ::testing::TestWithParam<RestoreCase>
{
};

TEST_P(ConfigToolSettingsRestoreTest, RestoresTheTypeTheStoredValueReadsAs)
{
    const RestoreCase& c = GetParam();
    const QString sFile = UseFreshSettingsFile();
    WriteTextFile(sFile, c.pFileText);
    const Config config;
    const Held held = Lookup(config, c.pSection, c.pKey);
    // The three flags are checked in every case, so an entry that also answered under a second
    // type would fail, and -1 requires all of them to be false.
    EXPECT_EQ(held.bInt, c.nType == 0) << c.pWhat;
    EXPECT_EQ(held.bFloat, c.nType == 1) << c.pWhat;
    EXPECT_EQ(held.bBool, c.nType == 2) << c.pWhat;
    if (c.nType == 0) {
        EXPECT_EQ(held.nInt, static_cast<int>(c.fValue)) << c.pWhat;
    } else if (c.nType == 1) {
        // Exact comparison works because the one float in the table, 0.25, has an exact binary
        // form.
        EXPECT_EQ(held.fFloat, c.fValue) << c.pWhat;
    } else if (c.nType == 2) {
        EXPECT_EQ(held.bBoolValue, c.fValue != 0.0f) << c.pWhat;
    }
}

// "@Variant(\0\0\0\x87>\x80\0\0)" is how QSettings writes the float 0.25.
INSTANTIATE_TEST_SUITE_P(
    FileGroups, ConfigToolSettingsRestoreTest,
    ::testing::Values(
        RestoreCase{"bool text", "[ToolSettings_Brush]\nbOn=true\n", "Brush", "bOn", 2, 1.0f},
        RestoreCase{"false text", "[ToolSettings_Brush]\nbOn=false\n", "Brush", "bOn", 2, 0.0f},
        RestoreCase{"integer", "[ToolSettings_Brush]\nn=7\n", "Brush", "n", 0, 7.0f},
        RestoreCase{"stored float", "[ToolSettings_Brush]\nf=@Variant(\\0\\0\\0\\x87>\\x80\\0\\0)\n", "Brush", "f", 1,
                    0.25f},
        RestoreCase{"hand-written float", "[ToolSettings_Brush]\nf=0.25\n", "Brush", "f", 0, 0.0f},
        RestoreCase{"other text", "[ToolSettings_Brush]\ns=soft\n", "Brush", "s", 0, 0.0f},
        RestoreCase{"other case", "[toolsettings_x]\nn=7\n", "x", "n", -1, 0.0f},
        RestoreCase{"prefix removed everywhere", "[ToolSettings_ToolSettings_Y]\nn=2\n", "Y", "n", 0, 2.0f}));

TEST(ConfigToolSettingsTest, SectionsAreWrittenByTheNextStoreAndReadBackTyped)
{
    const QString sFile = UseFreshSettingsFile();
    {
        Config config;
        config.SetToolSettingInt("ReduceTool", "SettingsVersion", 3);
        config.SetToolSettingFloat("ReduceTool", "fTarget", 0.75f);
        config.SetToolSettingBool("ReduceTool", "bKeepBoundary", true);
        // Tool setters change memory only, unlike the option setters, which store at once. The
        // group appears in the file with the next store, here the explicit save.
        EXPECT_EQ(ReadTextFile(sFile).find("ToolSettings_"), std::string::npos);
        config.SaveConfig();
    }
    // The three entries must come back under the types they were set with, which shows that a
    // float is written in a form that can be told from plain text.
    const Config next;
    const Held version = Lookup(next, "ReduceTool", "SettingsVersion");
    EXPECT_TRUE(version.bInt);
    EXPECT_EQ(version.nInt, 3);
    const Held target = Lookup(next, "ReduceTool", "fTarget");
    EXPECT_TRUE(target.bFloat);
    EXPECT_EQ(target.fFloat, 0.75f);
    const Held keep = Lookup(next, "ReduceTool", "bKeepBoundary");
    EXPECT_TRUE(keep.bBool);
    EXPECT_TRUE(keep.bBoolValue);
}

TEST(ConfigToolSettingsTest, DialogAnswersStartAtAskAndAreStored)
{
    UseFreshSettingsFile();
    {
        Config config;
        EXPECT_EQ(config.GetDialogActiveOption(1), QStringLiteral("Ask"));
        EXPECT_EQ(config.GetDialogActiveOption(3), QStringLiteral("Ask"));
        // A dialog number the store does not know gives an empty string, not the starting answer.
        EXPECT_EQ(config.GetDialogActiveOption(7), QString());
        RecordingSettingSink sink;
        // The answer is stored as given, without being checked against a list, and the next start
        // returns it unchanged. Dialog 1 keeps its own answer.
        config.SetDialogActiveOption(2, QStringLiteral("Yes"));  // not among the possible answers
        ASSERT_EQ(sink.vReports.size(), 1u);
        EXPECT_EQ(sink.vReports[0].sName, "SetDialogActiveOption");
        EXPECT_EQ(sink.vReports[0].value, SettingValue(std::wstring(L"Yes")));
    }
    Config next;
    EXPECT_EQ(next.GetDialogActiveOption(2), QStringLiteral("Yes"));
    EXPECT_EQ(next.GetDialogActiveOption(1), QStringLiteral("Ask"));
}

TEST(ConfigToolSettingsTest, ACompileThatNeverEndedIsRememberedInEveryLaterStart)
{
    UseFreshSettingsFile();
    {
        Config crashed;
        EXPECT_EQ(crashed.GetShaderCompileState(QStringLiteral("any")), 0);
        // No save is called after this. The mark has to reach the file without one, since a
        // program that dies while compiling gets no later chance to write it.
        crashed.MarkShaderCompileBegin(QStringLiteral("any"));
        // the program dies here, before the end mark
    }
    // Several starts, because reading state 2 must not clear it: a store that forgot the mark
    // after reporting it once would pass the first round and fail the second.
    for (int nStart = 0; nStart < 3; ++nStart) {
        Config later;
        EXPECT_EQ(later.GetShaderCompileState(QStringLiteral("any")), 2) << "start " << nStart;
        // The state is kept per name, so one unfinished compile does not affect another.
        EXPECT_EQ(later.GetShaderCompileState(QStringLiteral("other")), 0);
    }
}

TEST(ConfigToolSettingsTest, AFinishedCompileIsStateOne)
{
    UseFreshSettingsFile();
    {
        Config config;
        config.MarkShaderCompileBegin(QStringLiteral("any"));
        // The end mark turns the unfinished state 2 into 1. Both marks use the same name; an end
        // under another name would leave this one unfinished.
        config.MarkShaderCompileEnd(QStringLiteral("any"));
        EXPECT_EQ(config.GetShaderCompileState(QStringLiteral("any")), 1);
    }
    Config next;
    // State 1 is stored as well, so a later start can tell a finished compile from one that was
    // never begun, which is 0.
    EXPECT_EQ(next.GetShaderCompileState(QStringLiteral("any")), 1);
}
