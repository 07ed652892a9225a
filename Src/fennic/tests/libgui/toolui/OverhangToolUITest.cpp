// The overhang tool's UI, renderer helpers and the display-list holder without
// a window: the settings section round trip across scene units, another
// version and a stored preset, the warning texts, the horizontal-drag test,
// the shader threshold and strut colours, and the GL calls of the holder.

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

#include "AnalysisTools/OverhangTool.h"
#include "FennicTestUtil.h"
#include "ManagerTestUtil.h"
#include "OverhangTestUtil.h"
#include "RecordingGLTest.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/renderers/GLDisplayList.h"
#include "libgui/renderers/analysis/OverhangToolRenderer.h"
#include "libgui/toolui/analysis/OverhangToolUI.h"
#include "sys/Config.h"

namespace {

using fc::OverhangTool;
using fc::OverhangToolUI;

// An active overhang tool on a table in a scene of the units, bound to a UI.
struct UIRig : fc::test::ManagerRig
{
    // nUnits is the scene's raw units code. The tests below pass 1 for a centimetre scene and 3
    // for a millimetre scene.
    explicit UIRig(int nUnits)
    {
        pScene->SetUnits(nUnits, false);
        auto pObject = std::make_shared<fc::MeshSO>();
        pObject->SetSurface(overhangtest::MakeSurface(overhangtest::TableCells(4, 2), 5.0f));
        pScene->AddSceneObject(pObject, false);
        pTool = std::make_shared<OverhangTool>();
        // The tool gets its manager and target before Activate, and the UI is bound last, so
        // SaveSettings and RestoreSettings act on a tool that is already active.
        pTool->SetToolManager(pManager);
        pTool->SetTarget(pObject);
        pTool->Activate();
        pUI = std::make_shared<OverhangToolUI>();
        pUI->BindToTool(pTool, pManager);
    }
    // This body runs before the members and the ManagerRig base are destroyed, so the tool shuts
    // down while the UI, the manager and the scene still exist.
    ~UIRig()
    {
        pTool->Shutdown();
    }

    std::shared_ptr<OverhangTool> pTool;
    std::shared_ptr<OverhangToolUI> pUI;
};

TEST(OverhangToolUITest, SettingsSavedInCentimetresRestoreEqualInMillimetres)
{
    // Config is reached through one shared instance, so values left by another test would
    // otherwise be read back here.
    fc::test::UseFreshSettingsFile();
    {
        // The inner scope destroys the centimetre rig before the millimetre one is built, which
        // leaves the stored settings as the only path for the values between them.
        UIRig cm(1);
        cm.pTool->SetVerticalOffset(0.3f);
        cm.pTool->SetPostTipHeight(0.15f);
        cm.pTool->SetPostDiscHeight(0.07f);
        cm.pTool->SetPostTopSize(0.25f);
        cm.pTool->SetDensity(0.4f);
        cm.pUI->SaveSettings();
    }
    Config* pConfig = Config::GetInstance();
    int nVersion = 0;
    ASSERT_TRUE(pConfig->GetToolSettingInt("OVERHANG_TOOL", "SettingsVersion", nVersion));
    EXPECT_EQ(nVersion, 205);
    float f = 0.0f;
    ASSERT_TRUE(pConfig->GetToolSettingFloat("OVERHANG_TOOL", OverhangToolUI::kTipHeight, f));
    // The tip height was set to 0.15 in the centimetre scene and is stored as 1.5. Lengths are
    // therefore saved in millimetres, whatever the scene's units are.
    EXPECT_NEAR(f, 1.5f, 1e-5f);

    UIRig mm(3);
    mm.pUI->RestoreSettings();
    // Lengths come back ten times larger, for example a vertical offset of 0.3 becomes 3.0.
    // Density is a ratio and must stay at 0.4, so scaling it like a length would fail the last
    // row.
    const struct
    {
        const char* pName;
        float fGot;
        float fExpected;
    } values[] = {{fc::IOverhangAnalysis::kVerticalOffset, mm.pTool->GetVerticalOffset(), 3.0f},
                  {OverhangTool::kPostTipHeight, mm.pTool->GetPostTipHeight(), 1.5f},
                  {OverhangTool::kPostDiscHeight, mm.pTool->GetPostDiscHeight(), 0.7f},
                  {OverhangTool::kPostTopSize, mm.pTool->GetPostTopSize(), 2.5f},
                  {OverhangTool::kDensity, mm.pTool->GetDensity(), 0.4f}};
    for (const auto& v : values) {
        EXPECT_NEAR(v.fGot, v.fExpected, 1e-4f) << v.pName;
    }
    // Individually restored values must not leave a numbered preset selected.
    EXPECT_EQ(mm.pTool->GetOverhangPreset(), 0);
}

TEST(OverhangToolUITest, AnotherVersionAppliesPresetOneAndAStoredPresetWins)
{
    fc::test::UseFreshSettingsFile();
    Config* pConfig = Config::GetInstance();
    pConfig->SetToolSettingInt("OVERHANG_TOOL", "SettingsVersion", 204);
    // This density is stored under version 204 and must be ignored: the restore below yields 0.75
    // from preset 1, not 0.1.
    pConfig->SetToolSettingFloat("OVERHANG_TOOL", OverhangToolUI::kDensity, 0.1f);
    {
        UIRig rig(3);
        rig.pUI->RestoreSettings();
        EXPECT_EQ(rig.pTool->GetOverhangPreset(), 1);
        EXPECT_NEAR(rig.pTool->GetOverhangAngleTolerance(), 35.0f, 1e-5f);
        EXPECT_NEAR(rig.pTool->GetDensity(), 0.75f, 1e-6f);
    }
    pConfig->SetToolSettingInt("OVERHANG_TOOL", "SettingsVersion", 205);
    // The test does not clear the 0.1 density written earlier, so getting 0.6 with the version now
    // matching shows that a stored preset overrides a separately stored value.
    pConfig->SetToolSettingInt("OVERHANG_TOOL", OverhangToolUI::kPreset, 8);
    UIRig rig(3);
    rig.pUI->RestoreSettings();
    EXPECT_EQ(rig.pTool->GetOverhangPreset(), 8);
    EXPECT_NEAR(rig.pTool->GetDensity(), 0.6f, 1e-6f);
    EXPECT_NEAR(rig.pTool->GetLayerHeight(), 0.025f, 1e-6f);
}

TEST(OverhangToolUITest, WarningsHaveTheirTitlesAndOtherCodesLeaveTheTextsAlone)
{
    // No tool is bound, so looking up a warning text must work without one.
    OverhangToolUI ui;
    const struct
    {
        unsigned nCode;
        const char* pTitle;
        const char* pStart;
    } cases[] = {{1001, "Too Small!", "This mesh is too small relative to the support post size."},
                 {1002, "No Overhangs!", "This mesh has no overhangs that need to be supported"},
                 {1003, "Too Large!", "This mesh is very large relative to the support post size. Too many posts"},
                 {1004, "Nothing To Convert!", "None of the support posts is left in the mesh"}};
    for (const auto& c : cases) {
        QString sTitle, sText;
        ui.GetWarningMessage(c.nCode, sTitle, sText);
        EXPECT_EQ(sTitle.toStdString(), c.pTitle);
        // Titles are compared in full but texts only by their opening words, so the rest of a
        // message can be reworded without breaking this test.
        EXPECT_TRUE(sText.startsWith(QString::fromLatin1(c.pStart))) << sText.toStdString();
    }
    // The non-empty markers show that an unknown code writes nothing. Empty strings could not tell
    // that apart from clearing the texts.
    QString sTitle = "t", sText = "x";
    ui.GetWarningMessage(1005, sTitle, sText);
    EXPECT_EQ(sTitle, QString("t"));
    EXPECT_EQ(sText, QString("x"));
}

TEST(OverhangToolUITest, ADragWithin7Point5DegreesOfHorizontalIsHorizontal)
{
    using V = Wm4::Vector3f;
    // The angles lie just either side of the 7.5 degree limit, with sines of about 0.129 and
    // 0.132. Pairing each sine with its cosine below gives a drag of length 1 whose rise along Y
    // is that sine.
    const float s7 = std::sin(7.4f * 3.14159265f / 180.0f), s8 = std::sin(7.6f * 3.14159265f / 180.0f);
    EXPECT_TRUE(OverhangToolUI::IsNearlyHorizontal(V(0, 0, 0), V(std::sqrt(1 - s7 * s7), s7, 0)));
    EXPECT_FALSE(OverhangToolUI::IsNearlyHorizontal(V(0, 0, 0), V(std::sqrt(1 - s8 * s8), -s8, 0)));
    // A drag of zero length has no direction and must count as not horizontal.
    EXPECT_FALSE(OverhangToolUI::IsNearlyHorizontal(V(1, 2, 3), V(1, 2, 3)));
}

TEST(OverhangToolRendererTest, ThresholdIsTheCosineOfTheAngle)
{
    // The cosine of a rounded 90 degrees is not exactly zero in floating point, hence the
    // tolerance.
    EXPECT_NEAR(fc::OverhangToolRenderer::OverhangThreshold(90.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(fc::OverhangToolRenderer::OverhangThreshold(0.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(fc::OverhangToolRenderer::OverhangThreshold(60.0f), 0.5f, 1e-6f);
}

TEST(OverhangToolRendererTest, StrutColourFollowsTheSlope)
{
    using V = Wm4::Vector3f;
    using C = Wm4::Vector4f;
    // Overhang angle 30, strut angle 60: elevation below 30 red, 30-60 yellow, above green.
    const struct
    {
        V a, b;
        bool bShift;
        C expected;
    } cases[] = {{V(0, 10, 0), V(0, 0, 0), false, C(0.2f, 0.9f, 0.2f, 0.8f)},
                 {V(0, 0, 0), V(0, 10, 0), false, C(0.2f, 0.9f, 0.2f, 0.8f)},
                 {V(0, 1, 0), V(10, 0, 0), false, C(1, 0, 0, 0.8f)},
                 {V(0, 0, 0), V(1, 1, 0), false, C(0.8f, 0.8f, 0, 0.8f)},
                 {V(0, 1, 0), V(10, 0, 0), true, C(0, 0, 1, 0.8f)}};
    // The first two rows are one vertical strut with its ends swapped, so end order must not
    // matter. A rise of 1 over 10 is about 5.7 degrees and gives red, while 1 over 1 is 45 degrees
    // and gives yellow. The last row repeats the shallow strut with bShift set and expects blue
    // instead.
    for (const auto& c : cases) {
        const C got = fc::OverhangToolRenderer::StrutPreviewColor(c.a, c.b, 30.0f, 60.0f, c.bShift);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(got[k], c.expected[k]);
        }
    }
}

class GLDisplayListTest : public fc::test::RecordingGLTest
{
};

TEST_F(GLDisplayListTest, NothingIsIssuedWhileInvalidAndASecondReleaseIssuesNothing)
{
    fc::GLDisplayList list;
    const float vPoints[6] = {0, 0, 0, 1, 1, 1};
    // Generate has not been called yet, so each of these calls, including EndList and Release,
    // must return without reaching GL.
    list.Call();
    list.Color(1, 0, 0);
    list.DrawPolyline(vPoints, 2, GL_LINES, 2.0f);
    list.EndList();
    list.Release();
    EXPECT_TRUE(m_Rec.Calls().empty());
    EXPECT_TRUE(m_Rec.Batches().empty());

    const uint32_t nID = list.Generate();
    list.BeginList();
    EXPECT_TRUE(list.IsValid());
    list.DrawPolyline(vPoints, 2, GL_LINES, 2.0f);
    list.EndList();
    list.Release();
    EXPECT_FALSE(list.IsValid());
    // The ID survives the release, so a non-zero ID does not prove that the list is usable;
    // IsValid is the test for that.
    EXPECT_EQ(list.GetListID(), nID);
    const size_t nCalls = m_Rec.Calls().size();
    const size_t nBatches = m_Rec.Batches().size();
    // Without this check the comparisons below would also pass if the first cycle had issued
    // nothing at all.
    EXPECT_GT(nCalls, 0u);
    list.Release();
    list.Call();
    EXPECT_EQ(m_Rec.Calls().size(), nCalls);
    EXPECT_EQ(m_Rec.Batches().size(), nBatches);
}

}  // namespace
