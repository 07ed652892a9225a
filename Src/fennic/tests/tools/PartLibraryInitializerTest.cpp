// The part library's initializer of the drop tools: parts from a real part
// library in a temporary folder dropped on a ball; the refusal codes of
// crafted parts and the order of the checks, the length question answered
// both ways, the automatic, kept and millimetre sizes, the decal's frame and
// radius and the part the tool gets.

#include <gtest/gtest.h>

#include <QDir>

#include <cfloat>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "DropTestKit.h"
#include "FennicTestUtil.h"
#include "geometry/VectorUtil.h"
#include "libraries/PartLibrary.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "platform/DebugOutput.h"
#include "libgui/toolui/parts/MakeSolidPartTool.h"
#include "tools/PartLibraryInitializer.h"

namespace fc {
namespace test {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;

// Records the reports and answers the continue question as told.
class AnsweringErrors : public RecordingErrorHandler
{
public:
    bool AskAbortOrContinue(const std::shared_ptr<Tool>& pTool, unsigned int nCode) override
    {
        // The base class does the recording; its own answer is dropped in favour of bContinue,
        // where true means carry on with the part.
        RecordingErrorHandler::AskAbortOrContinue(pTool, nCode);
        return bContinue;
    }
    bool bContinue = false;
};

// Drop tools that refuse every part.
class RefusingDropTool : public DropTool
{
public:
    // A result of 0 means the part was not taken. The class is still a DropTool, so the
    // initializer gets as far as offering the part, and the refusal shows up as code 1006.
    int SetPart(const xgm::MeshPart&, const std::shared_ptr<void>&) override { return 0; }
};
class RefusingDropToolBuilder : public DropToolBuilder
{
protected:
    std::shared_ptr<Tool> MakeTool() override { return std::make_shared<RefusingDropTool>(); }
};

// A tool that says it is the drop tool (type 10) without being one.
class PretendingTool : public SampleShellTool
{
public:
    int GetType() const override { return DropTool::TypeID; }
};
class PretendingToolBuilder : public ShellToolBuilder
{
public:
    PretendingToolBuilder() : ShellToolBuilder(DropTool::TypeID) {}

protected:
    std::shared_ptr<Tool> MakeTool() override { return std::make_shared<PretendingTool>(); }
    void BindTargets(Tool& tool, const ObjectList& vTargets) override
    {
        // The static cast holds because this builder's MakeTool creates nothing but
        // PretendingTool.
        static_cast<PretendingTool&>(tool).SetTargets(vTargets);
    }
};

// The counter gives each call a folder of its own, such as initializer1_parts and then
// initializer2_parts. Removing the folder first clears what an earlier run may have left under the
// same number, since the count starts again with each process.
QString FreshLibraryFolder(const char* pName)
{
    static int s_nCount = 0;
    const QString sPath = TemporaryRoot() + QStringLiteral("/initializer%1_").arg(++s_nCount) + pName;
    QDir(sPath).removeRecursively();
    QDir().mkpath(sPath);
    return sPath;
}

// A flat open part with its rim loop and boundary UVs filled in. The largest side is twice the
// radius, so 0.2 gives 0.4.
xgm::MeshPart DiscPart(float fRadius)
{
    xgm::MeshPart part;
    parttest::MakeDisc(part.Surface(), part.m_Boundary, fRadius);
    return part;
}

// A drop rig with a real, empty part library and an error handler whose answer the test can set.
// Each rig opens a fresh library folder, so parts added in one case are not found in another.
struct InitializerRig : DropRig
{
    InitializerRig()
    {
        pAnswers = std::make_shared<AnsweringErrors>();
        pManager->SetErrorHandler(pAnswers);
        pLibrary = std::make_shared<PartLibrary>();
        // EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(pLibrary->Initialize(1, FreshLibraryFolder("parts")));
    }

    PartLibrary::PartHandle Add(const xgm::MeshPart& part) { return pLibrary->AddPart(part, "part.obj"); }

    /// The drop tool of the type started on the ball at its north pole with
    /// the library's initializer; empty when the activation was refused.
    std::shared_ptr<Tool> Drop(int nType, PartLibrary::PartHandle hPart, float fScale = FLT_MAX)
    {
        // Each drop gets a new decal on the target, kept in the rig so that tests can read the
        // radius and frame the initializer gave it.
        pDecal = pScene->AddDecalSO(pTarget, false);
        xgm::Frame3f frame(Vector3f(0.0f, 0.0f, 1.0f));
        frame.AlignZAxis(Vector3f(0.0f, 0.0f, 1.0f));
        PartLibraryInitializer initializer(pLibrary, hPart, frame);
        // FLT_MAX stands for "no scale given": SetScale is then not called and the initializer
        // picks the size itself. A scale of 1 is what dropping with Shift amounts to.
        if (fScale != FLT_MAX) {
            initializer.SetScale(fScale);
        }
        return pManager->ActivateTool(static_cast<unsigned int>(nType), {pTarget, pDecal}, &initializer, nullptr,
                                      false);
    }

    std::shared_ptr<AnsweringErrors> pAnswers;
    std::shared_ptr<PartLibrary> pLibrary;
};

// The longest edge of the bounding box, the measure by which the tests judge how a part was
// fitted.
float LargestSide(const xgm::VFTriangleMesh& mesh) { return xgm::BoxMaxDimension(mesh.GetBounds()); }

}  // namespace

TEST(PartLibraryInitializerTest, CraftedOpenPartsAreRefusedWithTheirCodesInTheCheckOrder)
{
    // One way of spoiling a part and the reports it must lead to. A null craft leaves the part as
    // it is. An empty vReports means the drop succeeds, so the same field also decides whether a
    // tool is expected.
    struct Case
    {
        const char* pName;
        std::function<void(xgm::MeshPart&)> craft;
        bool bMissingEntry;
        bool bRefusingTool;
        std::vector<std::string> vReports;
    };
    // Moves the UV box off the origin: for the disc of radius 0.2 it spans -0.2 to 0.2 in u before
    // and 0.8 to 1.2 after.
    auto shiftUVs = [](xgm::MeshPart& part) {
        for (Vector2f& uv : part.m_Boundary.m_vUVs) {
            uv += Vector2f(1.0f, 0.0f);
        }
    };
    // An index far past the disc's vertices. The loop keeps its length, so the UV count still
    // matches and the check of the indices themselves has to catch it.
    auto breakLoopVertex = [](xgm::MeshPart& part) { part.m_Boundary.m_vLoop[3] = 9999; };
    const Case cases[] = {
        {"no such entry", nullptr, true, false, {"fatal 1001"}},
        {"stored without UVs on a mesh without UVs", [](xgm::MeshPart& p) { p.m_Boundary = xgm::PartBoundary(); },
         false, false, {"fatal 1003"}},
        {"UV box beside the origin", shiftUVs, false, false, {"fatal 1004"}},
        {"empty loop with its UVs kept: the UV check comes first",
         [](xgm::MeshPart& p) { p.m_Boundary.m_vLoop.clear(); }, false, false, {"fatal 1003"}},
        {"no extent to fit",
         [](xgm::MeshPart& p) {
             // Collapses the mesh to a single point while the boundary UVs stay as they were. With
             // a largest side of 0, no factor can bring the part to the wanted size.
             MeshUtils::Scale(p.Mesh(), Vector3f(0.0f, 0.0f, 0.0f), Vector3f::ZERO);
         },
         false, false, {"fatal 1002"}},
        {"loop vertex beyond the mesh", breakLoopVertex, false, false, {"fatal 1005"}},
        {"loop vertex beyond the mesh and the UV box beside the origin: the UV box comes first",
         [&](xgm::MeshPart& p) {
             // Both faults at once, with a single report expected: the checks stop at the first
             // one that fails, and the UV box is looked at before the loop's indices.
             shiftUVs(p);
             breakLoopVertex(p);
         },
         false, false, {"fatal 1004"}},
        {"refused by the tool", nullptr, false, true, {"fatal 1006"}},
        {"a sound part", nullptr, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // A new rig for each case, as both the recorded reports and the refusing builder would
        // otherwise carry over into the next one.
        InitializerRig rig;
        if (c.bRefusingTool) {
            rig.RegisterBuilder(DropTool::TypeID, std::make_shared<RefusingDropToolBuilder>());
        }
        xgm::MeshPart part = DiscPart(0.2f);
        if (c.craft) {
            c.craft(part);
        }
        // The end handle plays the part of a lookup that found nothing.
        const PartLibrary::PartHandle hPart = c.bMissingEntry ? rig.pLibrary->EndHandle() : rig.Add(part);
        const std::shared_ptr<Tool> pTool = rig.Drop(DropTool::TypeID, hPart);
        EXPECT_EQ(rig.pAnswers->vReports, c.vReports);
        EXPECT_EQ(pTool != nullptr, c.vReports.empty());
        // A refused part must not leave a half-started tool active in the manager, so the manager
        // is checked as well as the returned pointer.
        EXPECT_EQ(rig.pManager->GetActiveTool() != nullptr, c.vReports.empty());
    }
}

TEST(PartLibraryInitializerTest, InconsistentLoopLengthsAskAndTheAnswerDecides)
{
    struct Case
    {
        float fUVScale;  // the boundary UVs against the disc's own size
        bool bContinue;
        std::vector<std::string> vReports;
        bool bDropped;
    };
    const Case cases[] = {
        {0.1f, false, {"abort? 1101"}, false},  // 3-D ten times the UV length, "no"
        {0.1f, true, {"abort? 1101"}, true},    // "yes" drops the part
        {10.0f, false, {"abort? 1101"}, false}, // a tenth
        {4.0f, false, {}, true},                // within five times: no question
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fUVScale << (c.bContinue ? " yes" : " no"));
        InitializerRig rig;
        rig.pAnswers->bContinue = c.bContinue;
        xgm::MeshPart part = DiscPart(0.2f);
        // Scales the UVs and leaves the mesh alone, so the two rim lengths drift apart. The disc's
        // rim is a little under 1.26 long; at 0.1 its UV rim is about 0.126, a ratio of ten, while
        // at 4 the ratio is a quarter and passes.
        part.m_Boundary.ScaleUVs(c.fUVScale, c.fUVScale);
        // Has to exist before the drop to catch what is printed during it. The lengths are printed
        // in exactly the cases that ask the question.
        xgm::DebugOutputCapture capture;
        const std::shared_ptr<Tool> pTool = rig.Drop(DropTool::TypeID, rig.Add(part));
        EXPECT_EQ(rig.pAnswers->vReports, c.vReports) << "a \"no\" adds no report of its own";
        EXPECT_EQ(pTool != nullptr, c.bDropped);
        EXPECT_EQ(capture.Text().find("Perim 3D: ") != std::string::npos, !c.vReports.empty());
    }
}

TEST(PartLibraryInitializerTest, OpenPartsAreFittedToAQuarterOfTheTargetUnlessTheSizeIsKept)
{
    // The ball's box is 2 x 2 x 2: a part fits at a largest side of 0.5.
    struct Case
    {
        const char* pName;
        float fDiscRadius;
        float fScale;  // FLT_MAX: fit
        float fExpectedSide;
    };
    const Case cases[] = {
        {"already a quarter: kept (s = 1)", 0.25f, FLT_MAX, 0.5f},
        {"smaller: grown to a quarter", 0.2f, FLT_MAX, 0.5f},
        {"larger: shrunk to a quarter", 0.5f, FLT_MAX, 0.5f},
        {"Shift keeps the stored size", 0.2f, 1.0f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        InitializerRig rig;
        // Kept aside as the reference for the UV comparison below, since the tool's part has been
        // scaled.
        const xgm::MeshPart stored = DiscPart(c.fDiscRadius);
        const auto pDrop = std::dynamic_pointer_cast<DropTool>(rig.Drop(DropTool::TypeID, rig.Add(stored), c.fScale));
        ASSERT_NE(pDrop, nullptr);
        const xgm::MeshPart& part = pDrop->GetPartDefinition();
        EXPECT_NEAR(LargestSide(part.Mesh()), c.fExpectedSide, 1e-5f);
        // The boundary UVs follow the mesh; the decal is as large as they reach.
        const float s = c.fExpectedSide / (2.0f * c.fDiscRadius);
        // Fatal on a mismatch, because the loop below indexes both vectors with the same k.
        ASSERT_EQ(part.m_Boundary.m_vUVs.size(), stored.m_Boundary.m_vUVs.size());
        for (size_t k = 0; k < part.m_Boundary.m_vUVs.size(); ++k) {
            EXPECT_LT((part.m_Boundary.m_vUVs[k] - s * stored.m_Boundary.m_vUVs[k]).Length(), 1e-5f);
        }
        // The UVs reach from the centre to the rim, so the decal's radius is half the side: 0.25
        // for a fitted disc and 0.2 for the one kept at its size.
        EXPECT_NEAR(rig.pDecal->GetRadius(), c.fExpectedSide / 2.0f, 1e-4f);
        EXPECT_LT((rig.pDecal->GetFrame().GetOrigin() - Vector3f(0.0f, 0.0f, 1.0f)).Length(), 1e-3f);
        EXPECT_EQ(pDrop->GetPartOwner(), std::static_pointer_cast<void>(rig.pLibrary)) << "the library stays alive";
    }
}

TEST(PartLibraryInitializerTest, APartStoredWithoutBoundaryUVsTakesItsRimAndTheMeshUVs)
{
    InitializerRig rig;
    xgm::MeshPart part = DiscPart(0.25f);
    // The rim's UVs live in the mesh's UV set 0 instead of the boundary.
    xgm::VFTriangleMesh& mesh = part.Mesh();
    // A set is appended only where the mesh has none, so that set 0 exists before it is
    // initialized and written.
    if (!mesh.HasUVSet(0)) {
        mesh.AppendUVSet();
    }
    mesh.InitializeUVSet(0);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Vector3f p = mesh.GetVertexRef(*it);
        // Each UV equals the vertex's own x and y. The disc's side is already 0.5, so fitting
        // leaves it unscaled and the same relation can be checked on the dropped part.
        mesh.SetUVAndGrow(*it, 0, Vector2f(p.X(), p.Y()));
    }
    // Copied before the boundary is emptied on the next line; its length is what the rim found
    // again from the mesh has to match.
    const std::vector<uint32_t> vLoop = part.m_Boundary.m_vLoop;
    part.m_Boundary = xgm::PartBoundary();
    const auto pDrop = std::dynamic_pointer_cast<DropTool>(rig.Drop(DropTool::TypeID, rig.Add(part)));
    ASSERT_NE(pDrop, nullptr) << ::testing::PrintToString(rig.pAnswers->vReports);
    const xgm::MeshPart& dropped = pDrop->GetPartDefinition();
    EXPECT_EQ(dropped.m_Boundary.m_vLoop.size(), vLoop.size());
    ASSERT_TRUE(dropped.m_Boundary.HasValidUVs());
    // Each UV is compared with the position of its own loop vertex, so the rim may start at
    // another vertex than the stored one did.
    for (size_t k = 0; k < dropped.m_Boundary.m_vLoop.size(); ++k) {
        const Vector3f p = dropped.Mesh().GetVertexRef(dropped.m_Boundary.m_vLoop[k]);
        EXPECT_LT((dropped.m_Boundary.m_vUVs[k] - Vector2f(p.X(), p.Y())).Length(), 1e-5f);
    }
}

TEST(PartLibraryInitializerTest, SolidPartsWithTheFixedSizeHintAreScaledFromMillimetres)
{
    struct Case
    {
        const char* pName;
        bool bFixed;
        float fScale;
        bool bMillimetres;  // else fitted (0.5) or kept (fScale 1)
    };
    const Case cases[] = {
        {"fixed size", true, FLT_MAX, true},
        {"fixed size, also with Shift", true, 1.0f, true},
        {"no hint: fitted", false, FLT_MAX, false},
        {"no hint, Shift: kept", false, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        InitializerRig rig;
        rig.pScene->SetUnits(1, false);
        const float fToScene = rig.pManager->MillimetersToScene(1.0f);
        // With a factor of 1 the fixed size and the kept size would come out the same, and the
        // rows could not tell them apart.
        ASSERT_NE(fToScene, 1.0f) << "a scene not in millimetres";
        xgm::MeshPart part = MakeBallPart(0.3f);
        part.m_bFixedSizeHint = c.bFixed;
        const auto pDrop =
            std::dynamic_pointer_cast<DropSolidPartTool>(rig.Drop(DropSolidPartTool::TypeID, rig.Add(part), c.fScale));
        ASSERT_NE(pDrop, nullptr) << ::testing::PrintToString(rig.pAnswers->vReports);
        const float fSide = LargestSide(pDrop->GetPartDefinition().Mesh());
        const float fStored = LargestSide(part.Mesh());
        // The fixed-size hint wins over both fitting and Shift. In this scene a millimetre is 0.1
        // unit, so a stored side of 0.6 would become 0.06; without the hint it stays 0.6 with
        // Shift or is fitted to 0.5.
        const float fExpected = c.bMillimetres ? fStored * fToScene : (c.fScale == 1.0f ? fStored : 0.5f);
        EXPECT_NEAR(fSide, fExpected, 1e-4f * std::max(1.0f, fExpected));
        // A solid part has no rim to cut into the target, so its decal keeps this tiny radius
        // whatever size the part has.
        EXPECT_NEAR(rig.pDecal->GetRadius(), 0.001f, 1e-6f);
    }
}

TEST(PartLibraryInitializerTest, ASolidPartMadeInOneUnitIsDroppedAtItsOwnSize)
{
    // Made from the whole ball in a centimetre scene, stored in millimetres,
    // dropped back with its fixed-size hint: as large as the ball again.
    InitializerRig rig;
    rig.RegisterBuilder(MakeSolidPartTool::TypeID, std::make_shared<MakeSolidPartToolBuilder>());
    rig.pScene->SetUnits(1, false);
    std::set<unsigned> all;
    for (auto it = rig.TargetMesh().TrianglesBegin(); it != rig.TargetMesh().TrianglesEnd(); ++it) {
        all.insert(*it);
    }
    const auto pMaker =
        std::dynamic_pointer_cast<MakeSolidPartTool>(rig.StartOnFaces(MakeSolidPartTool::TypeID, rig.SelectFaces(all)));
    ASSERT_NE(pMaker, nullptr);
    xgm::MeshPart made;
    // Connected before the accept, which is when the part is handed out. The handler copies it
    // into made, so it can still be used after the making tool is gone.
    pMaker->GetPartMadeSignal().Connect([&made](const xgm::MeshPart& part, const std::string&) { made = part; });
    rig.pManager->AcceptActiveTool();
    ASSERT_EQ(made.m_nUnits, 3);
    ASSERT_TRUE(made.m_bFixedSizeHint);
    EXPECT_NEAR(LargestSide(made.Mesh()), 20.0f, 1e-3f) << "2 cm stored as 20 mm";
    // Clears the making tool away first, so the drop below starts with no tool active.
    rig.pManager->CancelAllTools(true);

    const auto pDrop = std::dynamic_pointer_cast<DropSolidPartTool>(rig.Drop(DropSolidPartTool::TypeID, rig.Add(made)));
    ASSERT_NE(pDrop, nullptr) << ::testing::PrintToString(rig.pAnswers->vReports);
    // The way back: 20 mm times 0.1 is 2 scene units, the ball's own size. Fitting would have
    // given 0.5, so this also shows that the stored hint is obeyed.
    EXPECT_NEAR(LargestSide(pDrop->GetPartDefinition().Mesh()), LargestSide(rig.TargetMesh()), 1e-4f);
}

TEST(PartLibraryInitializerTest, AToolOfTheDropTypeButAnotherClassIsRefusedWithCodeZero)
{
    InitializerRig rig;
    rig.RegisterBuilder(DropTool::TypeID, std::make_shared<PretendingToolBuilder>());
    // The disc is the sound part of the earlier cases, which leaves the tool's class as the one
    // reason to refuse.
    EXPECT_EQ(rig.Drop(DropTool::TypeID, rig.Add(DiscPart(0.2f))), nullptr);
    EXPECT_EQ(rig.pAnswers->vReports, std::vector<std::string>{"fatal 0"});
}

TEST(PartLibraryInitializerTest, OtherToolsAbortWithoutAReport)
{
    InitializerRig rig;
    PartLibraryInitializer initializer(rig.pLibrary, rig.Add(DiscPart(0.2f)), xgm::Frame3f());
    const std::shared_ptr<SampleShellTool> pSample = rig.StartSample();
    ASSERT_NE(pSample, nullptr);
    // Called directly, without the manager, to see the initializer's own answer: a tool of another
    // type stops the activation, but silently, unlike the pretending tool with its code 0.
    EXPECT_EQ(initializer.OnBeforeActivate(pSample), ToolInitializer::AbortAll);
    EXPECT_TRUE(rig.pAnswers->vReports.empty());
}

}  // namespace test
}  // namespace fc
