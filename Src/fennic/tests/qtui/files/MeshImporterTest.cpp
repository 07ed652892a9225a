// Mesh import: the first mesh starts a normalised scene, the file's up axis is
// turned, appends are fitted to the scene (the fit check's thresholds and
// prompts as one table), and unreadable files change nothing.

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

#include "Core/ActionHistory.h"
#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/StaticReferenceMeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/files/MeshImporter.h"
#include "sys/Config.h"

namespace {

using namespace fc;
using namespace fc::test;

// Takes the low corner and then the high corner, while AxisAlignedBox3f takes a minimum and
// maximum per axis. Box(98, -2, -2, 102, 2, 2) is therefore x 98 to 102 with y and z from -2 to 2.
Wm4::AxisAlignedBox3f Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return Wm4::AxisAlignedBox3f(x0, x1, y0, y1, z0, z1);
}

// googletest builds a new fixture for each test, so the host, the scripted answers and the folder
// start fresh. Config is a shared instance and keeps its values from test to test, which is why
// SetUp writes them again.
class MeshImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileTestApplication();
        Config* pConfig = Config::GetInstance();
        pConfig->SetUpDirection(0);
        pConfig->SetDialogActiveOption(1, QStringLiteral("Ask"));
        // Dialog 3 is the fit check's scale prompt. The tests below store other answers in it, and
        // one left behind would make later appends scale without a prompt.
        pConfig->SetDialogActiveOption(3, QStringLiteral("Ask"));
        m_sFolder = NewTestFolder();
    }

    // Returns the full path of the written file, so that a call can stand directly as the argument
    // of Import.
    QString WriteBox(const QString& sName, const float vMin[3], const float vMax[3])
    {
        const QString sPath = m_sFolder + QLatin1Char('/') + sName;
        WriteBoxSTL(sPath, vMin, vMax);
        return sPath;
    }

    // Each call uses a new MeshImporter, so whatever one import hands to the next lies in the
    // host, its scene or Config. The returned object list is dropped because the tests look at the
    // scene itself.
    bool Import(const QString& sPath, bool bAppend, bool bInteractive = true, bool bReference = false)
    {
        std::vector<std::shared_ptr<SceneObject>> vObjects;
        return MeshImporter(m_Host).Import(sPath, false, bReference, bAppend, bInteractive, vObjects);
    }

    Scene& GetScene() { return *m_Host.pContext->GetScene(); }
    ActionHistory& History() { return *m_Host.pContext->GetActionHistory(); }

    // at() throws when the index is out of range, so a missing object fails the test instead of
    // reading past the list.
    Wm4::AxisAlignedBox3f ObjectBounds(size_t nIndex) { return GetScene().GetObjects().at(nIndex)->GetBounds(false); }

    FakeFileHost m_Host;
    ScriptedBoxes m_Boxes;
    QString m_sFolder;
};

// Three different sides and an off-centre box make a swapped axis, a per-axis scale or a missing
// shift show up in the bounds.
TEST_F(MeshImport, FirstMeshStartsANewSceneCentredWithLargestSideTwo)
{
    const float vMin[3] = {10, 20, 30}, vMax[3] = {14, 22, 31};
    const QString sPath = WriteBox(QStringLiteral("cube.stl"), vMin, vMax);
    // An old scene name is set first, so that HasSceneFile() being false further down shows that
    // the import dropped it.
    m_Host.SetSceneFileName(QStringLiteral("/old/scene.fnx"));
    ASSERT_TRUE(Import(sPath, false));

    ASSERT_EQ(GetScene().GetObjects().size(), 1u);
    const Wm4::AxisAlignedBox3f box = ObjectBounds(0);
    const float vExpected[3] = {1.0f, 0.5f, 0.25f};  // sides 4, 2, 1 scaled by 2/4
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box.Min[i], -vExpected[i], 1e-5) << i;
        EXPECT_NEAR(box.Max[i], vExpected[i], 1e-5) << i;
    }
    // The normalisation is the scene transform: file (12, 21, 30.5) is the origin.
    const Wm4::Vector3d vCentre = GetScene().GetSceneTransform().TransformPoint(Wm4::Vector3d(12, 21, 30.5));
    // The transform works in doubles, hence 1e-9 here against 1e-5 for the bounds, which are
    // floats.
    EXPECT_NEAR(vCentre.Length(), 0.0, 1e-9);
    EXPECT_EQ(m_Host.sTitle.toStdString(), "Halvard Fennic - cube.stl");
    EXPECT_FALSE(m_Host.HasSceneFile());
    // Starting a scene is not an edit: nothing is modified and nothing can be undone. An append
    // differs, as the undo test below shows.
    EXPECT_FALSE(GetScene().IsModified());
    EXPECT_FALSE(History().CanUndo());
    EXPECT_EQ(GetScene().GetObjects()[0]->GetName(), L"cube.stl");
    EXPECT_EQ(m_Host.GetLastImportFolder(), m_sFolder);
    EXPECT_EQ(Config::GetInstance()->GetLastLoadedFile(), sPath);
    // Read behind the progress window, with the modal depth raised around it.
    EXPECT_EQ(m_Host.nModalOperations, 1);
    // Back at zero means the depth was lowered as often as it was raised.
    EXPECT_EQ(m_Host.nModalDepth, 0);
}

struct UpCase
{
    // 0 keeps the file's axes, 1 treats the file's z as up.
    uint32_t nUpDirection;
    float vSides[3];  // expected normalised sides
};

class MeshImportUp : public MeshImport, public ::testing::WithParamInterface<UpCase>
{
};

TEST_P(MeshImportUp, ZUpTurnsTheFilesZIntoTheScenesY)
{
    // Must come after SetUp, which stores 0, and before the import whose result depends on it.
    Config::GetInstance()->SetUpDirection(GetParam().nUpDirection);
    // Sides 1 (x), 2 (y), 4 (z), not centred.
    const float vMin[3] = {0, 0, 0}, vMax[3] = {1, 2, 4};
    ASSERT_TRUE(Import(WriteBox(QStringLiteral("tall.stl"), vMin, vMax), false));
    const Wm4::AxisAlignedBox3f box = ObjectBounds(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box.Max[i] - box.Min[i], GetParam().vSides[i], 1e-5) << i;
    }
    // The sides alone can't tell which way the mesh was turned, since z sent to -y gives the same
    // extents. One vertex passed straight through the turn settles the sign.
    if (GetParam().nUpDirection == 1) {
        // The file's (0, 0, 1) is (0, 1, 0) before normalisation.
        xgm::GSurface surface;
        surface.GetMesh()->AppendVertex(Wm4::Vector3f(0, 0, 1));
        MeshImporter::TurnZUpToYUp(surface);
        Wm4::Vector3f v;
        surface.GetMesh()->GetVertex(0, v);
        EXPECT_NEAR(v.X(), 0, 1e-6);
        EXPECT_NEAR(v.Y(), 1, 1e-6);
        EXPECT_NEAR(v.Z(), 0, 1e-6);
    }
}

// Sides 1, 2, 4 are scaled by 2/4 to 0.5, 1, 2. With direction 1 the file's z length becomes the y
// length, giving 0.5, 2, 1.
INSTANTIATE_TEST_SUITE_P(Directions, MeshImportUp,
                         ::testing::Values(UpCase{0, {0.5f, 1.0f, 2.0f}}, UpCase{1, {0.5f, 2.0f, 1.0f}}));

// The fit check against a scene box of side 10 centred on the origin (the
// scene's default bounds; identity scene transform).
struct FitCase
{
    const char* pName;
    Wm4::AxisAlignedBox3f appended;
    // Lowers the target size to a quarter of the scene's: a side of 0.5 is scaled by 2.5 / 0.5 = 5
    // instead of 10 / 0.5 = 20.
    bool bPrintContext;
    // "Yes" scales without a prompt, but does not cover the shift prompt. An unknown word such as
    // "Maybe" counts as "Ask".
    const char* pRemembered;  // dialog 3
    // When false, a badly sized box is scaled without a prompt, even if the remembered answer is
    // "Ask".
    bool bAsk;
    // 0 accepts, 1 declines and -1 closes the box, which has the same effect as declining.
    int nAnswer;  // index pressed in the prompt
    // 0 leaves the mesh as it is, 1 only shifts it, 2 scales and shifts it.
    int nExpectedMode;
    const char* pExpectedHeading;  // "" for no prompt
    // Target side over appended side, so 10 / 40 = 0.25 for the box four times too large. It is 1
    // for a pure shift and is not looked at in mode 0.
    double fExpectedScale;
    double vExpectedShift[3];  // centre(S) - centre(A) when adjusted
};

class CheckAppendScale : public MeshImport, public ::testing::WithParamInterface<FitCase>
{
};

TEST_P(CheckAppendScale, DecidesAndFillsTheAdjustment)
{
    const FitCase& c = GetParam();
    // No mesh is imported here; the default bounds alone give the empty scene its size.
    GetScene().SetDefaultBounds(Box(-5, -5, -5, 5, 5, 5));
    Config::GetInstance()->SetDialogActiveOption(3, QString::fromLatin1(c.pRemembered));
    m_Host.bPrintContext = c.bPrintContext;
    // Queued even where no prompt is expected. The cases that must scale silently queue 1, so an
    // unexpected prompt would be declined and change the mode as well.
    m_Boxes.qAnswers.push_back(c.nAnswer);
    xgm::XForm3d adjustment;
    EXPECT_EQ(MeshImporter(m_Host).CheckAppendScale(c.appended, adjustment, c.bAsk), c.nExpectedMode);
    if (*c.pExpectedHeading == '\0') {
        EXPECT_TRUE(m_Boxes.vAsked.empty());
    } else {
        ASSERT_EQ(m_Boxes.vAsked.size(), 1u);
        EXPECT_EQ(m_Boxes.vAsked[0].sHeading.toStdString(), c.pExpectedHeading);
    }
    // Without an adjustment the table's scale and shift are only placeholders.
    if (c.nExpectedMode == MeshImporter::AppendAsIs) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(adjustment.GetScale()[i], c.fExpectedScale, 1e-9);
        EXPECT_NEAR(adjustment.GetTranslation()[i], c.vExpectedShift[i], 1e-6);
    }
    // The appended box's centre lands on the scene's centre.
    const Wm4::Vector3d vCentre((c.appended.Min[0] + c.appended.Max[0]) / 2.0,
                                (c.appended.Min[1] + c.appended.Max[1]) / 2.0,
                                (c.appended.Min[2] + c.appended.Max[2]) / 2.0);
    // This also fixes the order inside the transform. For scale 20 and shift -1.25, shifting first
    // gives 20 * (1.25 - 1.25) = 0, while scaling first would leave 25 - 1.25 = 23.75.
    EXPECT_NEAR(adjustment.TransformPoint(vCentre).Length(), 0.0, 1e-6);
}

const char* const kScaleUp = "Scale Up?";
const char* const kShift = "Shift Position?";

// The limits are tested from both sides: 0.5 / 10 is below a tenth and asks, 1 / 10 does not; 40 /
// 10 asks, 30 / 10 does not. The far boxes have side 4, an acceptable size, so only their distance
// of 100 counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckAppendScale,
    ::testing::Values(
        FitCase{"FivePercentAsksAndScales", Box(1, 1, 1, 1.5f, 1.5f, 1.5f), false, "Ask", true, 0, 2, kScaleUp, 20, {-1.25, -1.25, -1.25}},
        FitCase{"FivePercentDeclined", Box(1, 1, 1, 1.5f, 1.5f, 1.5f), false, "Ask", true, 1, 0, kScaleUp, 0, {}},
        FitCase{"ClosedScalePromptDeclines", Box(1, 1, 1, 1.5f, 1.5f, 1.5f), false, "Ask", true, -1, 0, kScaleUp, 0, {}},
        FitCase{"UnknownRememberedAnswerAsks", Box(1, 1, 1, 1.5f, 1.5f, 1.5f), false, "Maybe", true, 0, 2, kScaleUp, 20, {-1.25, -1.25, -1.25}},
        FitCase{"ExactlyATenthDoesNotAsk", Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), false, "Ask", true, 0, 0, "", 0, {}},
        FitCase{"ExactlyThreeTimesCentredDoesNotAsk", Box(-15, -15, -15, 15, 15, 15), false, "Ask", true, 0, 0, "", 0, {}},
        FitCase{"FourTimesLargerScalesDown", Box(-20, -20, -20, 20, 20, 20), false, "Ask", true, 0, 2, kScaleUp, 0.25, {0, 0, 0}},
        FitCase{"PrintContextUsesAQuarter", Box(1, 1, 1, 1.5f, 1.5f, 1.5f), true, "Ask", true, 0, 2, kScaleUp, 5, {-1.25, -1.25, -1.25}},
        FitCase{"RememberedYesScalesWithoutAsking", Box(1, 1, 1, 1.5f, 1.5f, 1.5f), false, "Yes", true, 1, 2, "", 20, {-1.25, -1.25, -1.25}},
        FitCase{"WithoutAskScales", Box(1, 1, 1, 1.5f, 1.5f, 1.5f), false, "Ask", false, 1, 2, "", 20, {-1.25, -1.25, -1.25}},
        FitCase{"FarAsksAndShifts", Box(98, -2, -2, 102, 2, 2), false, "Ask", true, 0, 1, kShift, 1, {-100, 0, 0}},
        FitCase{"FarDeclined", Box(98, -2, -2, 102, 2, 2), false, "Ask", true, 1, 0, kShift, 0, {}},
        FitCase{"FarClosedKeepsIt", Box(98, -2, -2, 102, 2, 2), false, "Ask", true, -1, 0, kShift, 0, {}},
        FitCase{"FarIsAskedEvenWhenYesIsRemembered", Box(98, -2, -2, 102, 2, 2), false, "Yes", true, 0, 1, kShift, 1, {-100, 0, 0}},
        FitCase{"NearAndSimilarIsLeftAlone", Box(-4, -4, -4, 6, 6, 6), false, "Ask", true, 0, 0, "", 0, {}},
        FitCase{"ZeroSizeBoxIsLeftAlone", Box(1, 1, 1, 1, 1, 1), false, "Ask", true, 0, 0, "", 0, {}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.pName); });

// The counterpart of the zero-size appended box in the table: with a scene side of 0 there is no
// usable size ratio, so the result is mode 0 without a prompt.
TEST_F(MeshImport, ASceneWithoutSizeIsNotFitted)
{
    GetScene().SetDefaultBounds(Box(0, 0, 0, 0, 0, 0));
    xgm::XForm3d adjustment;
    EXPECT_EQ(MeshImporter(m_Host).CheckAppendScale(Box(0, 0, 0, 1, 1, 1), adjustment, true), 0);
    EXPECT_TRUE(m_Boxes.vAsked.empty());
}

TEST_F(MeshImport, AnAppendedMeshIsFittedUndoneAndRedone)
{
    // Set before both imports, so that the two files are turned alike.
    Config::GetInstance()->SetUpDirection(1);
    const float vMin[3] = {0, 0, 0}, vMax[3] = {10, 10, 10};
    ASSERT_TRUE(Import(WriteBox(QStringLiteral("big.stl"), vMin, vMax), false));
    // A tiny box far up the file's z axis: after the turn and the fit it sits
    // on the scene's centre with the scene's size.
    const float vSmallMin[3] = {0, 0, 200}, vSmallMax[3] = {0.2f, 0.2f, 200.2f};
    // One answer is enough although the box is both too small (0.2 against 10) and far away: the
    // scale adjustment also brings the centres together, so no shift prompt follows.
    m_Boxes.qAnswers.push_back(0);
    ASSERT_TRUE(Import(WriteBox(QStringLiteral("small.stl"), vSmallMin, vSmallMax), true));
    ASSERT_EQ(GetScene().GetObjects().size(), 2u);
    ASSERT_EQ(m_Boxes.vAsked.size(), 1u);
    EXPECT_EQ(m_Boxes.vAsked[0].sHeading.toStdString(), "Scale Up?");
    const Wm4::AxisAlignedBox3f box = ObjectBounds(1);
    // Floats near 200 lie about 1.5e-5 apart, and going from side 0.2 to side 2 enlarges such
    // errors tenfold. The tolerance is therefore wider than in the other tests.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box.Min[i], -1, 1e-4) << i;
        EXPECT_NEAR(box.Max[i], 1, 1e-4) << i;
    }
    EXPECT_EQ(GetScene().GetObjects()[1]->GetName(), L"small.stl");
    EXPECT_TRUE(GetScene().IsModified());

    // The first import left no history entry, so a single Undo takes out just the appended mesh.
    // Redo must bring it back at the same index and under its name.
    History().Undo(false);
    EXPECT_EQ(GetScene().GetObjects().size(), 1u);
    History().Redo(false);
    ASSERT_EQ(GetScene().GetObjects().size(), 2u);
    EXPECT_EQ(GetScene().GetObjects()[1]->GetName(), L"small.stl");
}

TEST_F(MeshImport, AReferenceImportIntoAnEmptySceneMakesAReferenceObject)
{
    const float vMin[3] = {0, 0, 0}, vMax[3] = {1, 1, 1};
    // Append is requested although there is nothing to append to; the import must still succeed.
    ASSERT_TRUE(Import(WriteBox(QStringLiteral("ref.stl"), vMin, vMax), true, true, true));
    ASSERT_EQ(GetScene().GetObjects().size(), 1u);
    // The cast gives null for any other kind of object, and the ASSERT after it stops the test
    // before the pointer is used.
    const auto pReference = std::dynamic_pointer_cast<StaticReferenceMeshSO>(GetScene().GetObjects()[0]);
    ASSERT_NE(pReference, nullptr);
    Wm4::Vector4f vColour;
    pReference->GetSurface()->GetMesh()->GetVertexColor(0, vColour);
    EXPECT_NEAR(vColour[0], 0.6f, 1e-6);
    EXPECT_NEAR(vColour[1], 0.9f, 1e-6);
    EXPECT_NEAR(vColour[2], 0.6f, 1e-6);
}

struct BadFileCase
{
    // Becomes part of the googletest name, so only letters, digits and underscores fit here.
    const char* pName;
    // The extension matters as well as the bytes: "model.xyz" holds STL text and is still refused.
    const char* pFileName;
    std::string sBytes;
};

class MeshImportBadFile : public MeshImport, public ::testing::WithParamInterface<BadFileCase>
{
};

// A good mesh is loaded first, so that there is a scene, a history size and a title which a failed
// import could damage.
TEST_P(MeshImportBadFile, ShowsTheErrorAndChangesNothing)
{
    const float vMin[3] = {0, 0, 0}, vMax[3] = {1, 1, 1};
    ASSERT_TRUE(Import(WriteBox(QStringLiteral("good.stl"), vMin, vMax), false));
    // Holding the pointer keeps the object alive. A replacement can't reuse its address and pass
    // the equality check below.
    const std::shared_ptr<SceneObject> pBefore = GetScene().GetObjects()[0];
    const uint32_t nHistory = History().GetSize();
    const QString sTitle = m_Host.sTitle;

    const QString sPath = m_sFolder + QLatin1Char('/') + QLatin1String(GetParam().pFileName);
    WriteTextFile(sPath, GetParam().sBytes);
    // With append false a successful import would replace the scene, so this round shows that a
    // failed read leaves the old one standing.
    for (bool bAppend : {false, true}) {
        m_Boxes.vAsked.clear();
        EXPECT_FALSE(Import(sPath, bAppend));
        ASSERT_EQ(m_Boxes.vAsked.size(), 1u);
        EXPECT_EQ(m_Boxes.vAsked[0].sHeading.toStdString(), "Error opening file :");
        EXPECT_TRUE(m_Boxes.vAsked[0].sText.startsWith(sPath + QStringLiteral(": ")));
        ASSERT_EQ(GetScene().GetObjects().size(), 1u);
        EXPECT_EQ(GetScene().GetObjects()[0], pBefore);
        EXPECT_EQ(History().GetSize(), nHistory);
        EXPECT_EQ(m_Host.sTitle, sTitle);
    }
    // Not interactive: no box.
    m_Boxes.vAsked.clear();
    // The return value is then the only sign of the failure.
    EXPECT_FALSE(Import(sPath, false, false));
    EXPECT_TRUE(m_Boxes.vAsked.empty());
}

// Keeps the 84 bytes before the facets and 10 of the first facet's 50, so the count promises 40
// facets and not one whole facet can be read.
std::string TruncatedBinarySTL()
{
    std::string s = BinarySTLBytes(40);
    return s.substr(0, 84 + 10);
}

// A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
// product wraps by definition, and the byte is taken from bit 16 up because the lowest bits of
// such a generator repeat after short periods.
std::string RandomBytes()
{
    std::string s;
    uint32_t x = 12345;
    for (int i = 0; i < 3000; ++i) {
        x = x * 214013 + 2531011;
        s.push_back(static_cast<char>((x >> 16) & 0xFF));
    }
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Files, MeshImportBadFile,
    ::testing::Values(BadFileCase{"Empty", "empty.stl", ""}, BadFileCase{"TruncatedBinary", "cut.stl", TruncatedBinarySTL()},
                      BadFileCase{"RandomObj", "noise.obj", RandomBytes()}, BadFileCase{"RandomPly", "noise.ply", RandomBytes()},
                      BadFileCase{"UnknownExtension", "model.xyz", "solid x\nendsolid x\n"}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.pName); });

}  // namespace
