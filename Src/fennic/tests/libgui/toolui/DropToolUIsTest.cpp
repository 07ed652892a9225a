// The drop tools' user interfaces on tools started as the part library
// starts them: the gizmo each puts into its widget set, the error texts
// (the solid UI knows only the three a solid part can cause), and the
// solid UI's operation type between the part's preference and the stored
// "OperationType".

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DropTestKit.h"
#include "FennicTestUtil.h"
#include "libgui/toolui/DefaultToolUI.h"
#include "libgui/toolui/parts/DropSolidPartToolUI.h"
#include "libgui/toolui/parts/DropToolUI.h"
#include "libgui/widgets/DragDropManipWidget.h"
#include "libgui/widgets/DragDropSolidPartManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "sys/Config.h"

namespace fc {
namespace test {
namespace {

// Two tables of cases and one plain test drive the drop UIs. The error table needs no tool: each
// case builds a bare UI and compares its texts with literals or with those of DefaultToolUI. The
// other tests start a real tool through DropRig, bind a UI to it and shut that UI down again. The
// preference test also goes through the shared Config, so it begins on a fresh settings file and
// reads the stored value back after the shutdown.
const char* const kSection = "DRAGDROP_SOLID_TOOL";

struct ErrorCase
{
    // Becomes the gtest name suffix, so it must be unique within the table and made of letters,
    // digits or underscores.
    const char* pName;
    unsigned int nCode;
    bool bSolid;
    const char* pTitle;  // null: the base text
    // Compared as a prefix, which leaves the rest of the wording free; not read when pTitle is
    // null.
    const char* pTextStart;
};

class DropToolErrorTextTest : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(DropToolErrorTextTest, CodesReadTheirTablesTextsElseTheBaseTexts)
{
    const ErrorCase& c = GetParam();
    // The casts bring both branches to one pointer type, which the conditional operator needs.
    std::shared_ptr<ToolUI> pUI = c.bSolid ? std::static_pointer_cast<ToolUI>(std::make_shared<DropSolidPartToolUI>())
                                           : std::static_pointer_cast<ToolUI>(std::make_shared<DropToolUI>());
    DefaultToolUI base;
    QString sTitle, sText, sBaseTitle, sBaseText;
    // The range of the code picks the call: 1001 to 1007 ask for a fatal text, 1100 and 1101 for
    // an abort-or-continue text. The base is asked through the same call, so both answers are
    // comparable.
    if (c.nCode >= 1100) {
        pUI->GetAbortContinueMessage(c.nCode, sTitle, sText);
        base.GetAbortContinueMessage(c.nCode, sBaseTitle, sBaseText);
    } else {
        pUI->GetFatalErrorMessage(c.nCode, sTitle, sText);
        base.GetFatalErrorMessage(c.nCode, sBaseTitle, sBaseText);
    }
    if (c.pTitle == nullptr) {
        EXPECT_EQ(sTitle, sBaseTitle);
        EXPECT_EQ(sText, sBaseText);
        return;
    }
    EXPECT_EQ(sTitle, QString(c.pTitle));
    EXPECT_TRUE(sText.startsWith(QString(c.pTextStart))) << sText.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DropToolErrorTextTest,
    ::testing::Values(
        ErrorCase{"Drop1001", 1001, false, "Initialization Failed",
                  "Drop Initialization Failed - the part handle is Invalid!"},
        ErrorCase{"Drop1002", 1002, false, "Invalid Part", "This part has no open boundary loop"},
        ErrorCase{"Drop1004", 1004, false, "Invalid Part", "The UV-space bounding box"},
        ErrorCase{"Drop1006", 1006, false, "Initialization Failed",
                  "Drop Initialization Failed - SetPart call failed!"},
        ErrorCase{"Drop1100", 1100, false, "Suspicious Part", "The open boundary loop of this part self-intersects"},
        ErrorCase{"Drop1101", 1101, false, "Suspicious Part", "The lengths of the boundary loop"},
        ErrorCase{"DropUnknown", 1007, false, nullptr, nullptr},
        ErrorCase{"Solid1001", 1001, true, "Initialization Failed", "Drop Initialization Failed - the part handle"},
        ErrorCase{"Solid1002", 1002, true, nullptr, nullptr},
        ErrorCase{"Solid1003", 1003, true, nullptr, nullptr},
        ErrorCase{"Solid1005", 1005, true, "Invalid Part", "The metadata for this part is corrupt"},
        ErrorCase{"Solid1100", 1100, true, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.pName; });

TEST(DropToolUITest, BindingPutsTheDropGizmoIntoTheWidgetSetAndShutdownTakesItOut)
{
    DropRig rig;
    auto pTool = rig.StartDrop();
    ASSERT_NE(pTool, nullptr);
    auto pUI = std::make_shared<DropToolUI>();
    pUI->BindToTool(pTool, rig.pManager);
    ASSERT_NE(pUI->GetManipWidget(), nullptr);
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 1u);
    pUI->Shutdown();
    EXPECT_EQ(pUI->GetManipWidget(), nullptr);
    // The set itself must outlive Shutdown, as it is still asked for its count here.
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 0u);
}

struct PreferenceCase
{
    const char* pName;
    int nPreference;       // the part's
    int nStored;           // "OperationType" before
    int nExpectedType;     // after RestoreSettings
    int nSetBeforeClose;   // the user's choice before the UI shuts down
    int nStoredAfter;      // "OperationType" after
};

class DropSolidPreferenceTest : public ::testing::TestWithParam<PreferenceCase>
{
};

TEST_P(DropSolidPreferenceTest, APreferenceForcesItsTypeAndNeverChangesTheStoredOne)
{
    const PreferenceCase& c = GetParam();
    // Comes before the first Config access, so that no value left by another test can pass for one
    // written here.
    UseFreshSettingsFile();
    Config* pConfig = Config::GetInstance();
    pConfig->SetToolSettingInt(kSection, "OperationType", c.nStored);
    DropRig rig;
    xgm::MeshPart part = MakeBallPart(0.3f);
    // Set before the start, because the tool gets its part there.
    part.m_nAppendOperationPreference = c.nPreference;
    auto pTool = std::dynamic_pointer_cast<DropSolidPartTool>(rig.Start(DropSolidPartTool::TypeID, part));
    ASSERT_NE(pTool, nullptr);
    auto pUI = std::make_shared<DropSolidPartToolUI>();
    pUI->BindToTool(pTool, rig.pManager);
    ASSERT_NE(pUI->GetManipWidget(), nullptr);
    pUI->RestoreSettings();
    EXPECT_EQ(pTool->GetOperationType(), c.nExpectedType);
    // Each row picks a type other than the stored one, so a write-back on shutdown shows up in the
    // stored value.
    pTool->SetOperationType(c.nSetBeforeClose);
    pUI->Shutdown();
    // No row expects -1, so a read that finds nothing fails the comparison below.
    int nStored = -1;
    pConfig->GetToolSettingInt(kSection, "OperationType", nStored);
    EXPECT_EQ(nStored, c.nStoredAfter);
    EXPECT_FALSE(pConfig->GetToolSettingInt(kSection, "SettingsVersion", nStored));
}

// In the first row there is no preference: the stored 1 is applied, the user picks 3, and 3 is
// stored. With preference 4 the stored 2 is passed over for type 3, and the later choice of 1 is
// dropped, so 2 stays. The unknown 7 falls back to type 0 and also leaves the 2 alone.
INSTANTIATE_TEST_SUITE_P(
    Preferences, DropSolidPreferenceTest,
    ::testing::Values(PreferenceCase{"NoPreferenceAppliesAndWritesBack", 0, 1, 1, 3, 3},
                      PreferenceCase{"AppendToMesh", 1, 2, 0, 1, 2},
                      PreferenceCase{"BooleanSubtract", 4, 2, 3, 1, 2},
                      PreferenceCase{"UnknownPreference", 7, 2, 0, 3, 2}),
    [](const ::testing::TestParamInfo<PreferenceCase>& info) { return info.param.pName; });

}  // namespace
}  // namespace test
}  // namespace fc
