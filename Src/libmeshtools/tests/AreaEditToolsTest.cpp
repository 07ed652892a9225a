// The offset, extract, replace (erase and fill) and attract-to-target tools in
// a real tool manager: their parameter tables, the mappings between tool and
// operator values, activation defaults, and an accepted edit that undoes
// byte for byte.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "EditTools/AttractToTargetTool.h"
#include "EditTools/ExtractTool.h"
#include "EditTools/OffsetTool.h"
#include "EditTools/ReplaceTool.h"
#include "GSurfaceTestUtil.h"
#include "ManagerTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/AttractToTarget.h"
#include "Operators/SurfaceExtractor.h"
#include "Operators/SurfaceOffset.h"
#include "Operators/SurfaceReplacer.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ShellTestKit.h"
#include "UserModelMeshes.h"
#include "geometry/XForm3.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace fc {
namespace test {
namespace {

// Drives area-editing tools from a face selection on a sphere and checks what they leave in the
// scene. The fixture registers the tools and adds the sphere; Start then selects triangles, hands
// them to the tool under test and returns it. From there a test either compares the tool's values
// with those of its operator, since the two may differ on purpose, or accepts the edit and
// compares the mesh's stored bytes around undo and redo. Triangle ids belong to the mesh they were
// read from, so a region has to be computed from the surface that is current when Start is called.
typedef std::set<unsigned> Triangles;

// Builds a sphere around the origin with 16 slices and 12 stacks. Normals are estimated after
// Generate because they are worked out from the finished mesh. The radius matters to callers: the
// tests' expected extents and distances are derived from it.
std::shared_ptr<MeshSO> MakeSphere(float fRadius)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = fRadius;
    sphere.m_nStacks = 12;
    sphere.m_nSlices = 16;
    sphere.Generate(*pSurface->GetMesh());
    MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Equality of these bytes is stricter than equal geometry: the stored form also carries things
// such as id ranges, so an undo that restores the shape but not the numbering fails.
std::vector<unsigned char> Bytes(const std::shared_ptr<MeshSO>& pObject)
{
    return surftest::StoredBytes(*pObject->GetSurface());
}


// GoogleTest constructs a new fixture for each test, so tool manager, history and scene start
// fresh and no test depends on what another one left behind.
class AreaEditToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The face selection tool is registered beside the four edit tools because Start activates
        // it first and the accepted edits return to it. For each type the id is reserved before
        // its builder is registered.
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        registry.ReserveID(OffsetTool::TypeID);
        registry.RegisterBuilder(OffsetTool::TypeID, std::make_shared<OffsetToolBuilder>());
        registry.ReserveID(ExtractEditTool::TypeID);
        registry.RegisterBuilder(ExtractEditTool::TypeID, std::make_shared<ExtractToolBuilder>());
        registry.ReserveID(ReplaceTool::TypeID);
        registry.RegisterBuilder(ReplaceTool::TypeID, std::make_shared<ReplaceToolBuilder>());
        registry.ReserveID(AttractToTargetTool::TypeID);
        registry.RegisterBuilder(AttractToTargetTool::TypeID, std::make_shared<AttractToTargetToolBuilder>());
        m_pSphere = MakeSphere(2.0f);
        m_Rig.pScene->AddSceneObject(m_pSphere, true);
    }

    const xgm::VFTriangleMesh& Mesh() const { return *m_pSphere->GetSurface()->GetMesh(); }

    // Reads the ids from the sphere's current surface. Call it again after SetSurface or an edit,
    // as ids from an earlier mesh may name other triangles.
    Triangles Hemisphere() const
    {
        return mrtest::SelectWhere(Mesh(), [](const Wm4::Vector3f& c) { return c.X() > 0.0f; });
    }

    // The face selection with the triangles, then the tool from it, as the
    // window's start does; the tool or null.
    template <class T>
    std::shared_ptr<T> Start(int nType, const Triangles& triangles)
    {
        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pSphere}));
        // EXPECT with an explicit return stands in for ASSERT, which cannot be used in a function
        // that returns a value. Callers must therefore check the result for null themselves.
        EXPECT_NE(pSelection, nullptr);
        if (pSelection == nullptr) {
            return nullptr;
        }
        pSelection->SetSelection(triangles, true, FaceSelectionTool::ReplaceSelection);
        ToolInitializerSequence sequence;
        // The initializer carries the triangles from the selection tool to the next one, so the
        // selection must be set before the tool is activated.
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        m_Rig.pHistory->PushInteractionGuard();
        // The cast gives null both when no tool was started and when the active one is of another
        // type. AttractWithoutATargetDoesNotStart relies on this.
        return std::dynamic_pointer_cast<T>(
            m_Rig.Activate(nType, {m_pSphere}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
    }

    // Accepts the active tool and checks that two undo steps (the edit and
    // the face selection after it) give the mesh back byte for byte.
    void AcceptAndUndo(const std::vector<unsigned char>& before)
    {
        m_Rig.pManager->AcceptActiveTool();
        // Without this check an edit that did nothing would pass the undo comparison below.
        EXPECT_NE(Bytes(m_pSphere), before);
        const std::vector<unsigned char> after = Bytes(m_pSphere);
        m_Rig.pHistory->Undo(false);
        m_Rig.pHistory->Undo(false);
        EXPECT_EQ(Bytes(m_pSphere), before);
        // Redo has to reach the accepted state again, in the same two steps, which shows that undo
        // discarded nothing the edit needs.
        m_Rig.pHistory->Redo(false);
        m_Rig.pHistory->Redo(false);
        EXPECT_EQ(Bytes(m_pSphere), after);
    }

    // Counts the group notifications the tool's parameter set sends.
    int CountGroupNotifications(Tool& tool, const std::string& sGroup, const std::function<void()>& action)
    {
        int n = 0;
        // The comparison adds 1 for a matching group name and 0 otherwise. The connection is
        // scoped because the lambda refers to locals: it must be gone before they are, or a later
        // notification would write to a dead counter.
        xgm::ScopedSignalConnection c =
            tool.GetParameterSet()->m_GroupChangedSignal.Connect([&](const std::string& s) { n += s == sGroup; });
        action();
        return n;
    }

    ManagerRig m_Rig;
    // Shared with the scene. Edits and SetSurface change what the object holds, not the object, so
    // this pointer stays valid across accept, undo and redo.
    std::shared_ptr<MeshSO> m_pSphere;
};

float Rounded(float fMean) { return static_cast<float>(std::ceil(2000.0 * fMean - 0.49) / 1000.0); }

// ---- offset -----------------------------------------------------------------------------------

TEST_F(AreaEditToolsTest, OffsetParametersFollowTheirTable)
{
    auto pTool = Start<OffsetTool>(OffsetTool::TypeID, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    const xgm::SurfaceOffset& op = *pTool->GetOffsetOperator();
    EXPECT_GT(op.GetMeanEdgeLength(), 0.0f);
    // The default depends on the selected region, so it is compared with the operator's own mean
    // edge length and not with a fixed number.
    EXPECT_FLOAT_EQ(pTool->GetOffset(), Rounded(op.GetMeanEdgeLength()));
    EXPECT_EQ(pTool->GetDensity(), 0.5f);
    EXPECT_EQ(pTool->GetSmooth(), 0.25f);
    EXPECT_FALSE(pTool->GetConnected());
    EXPECT_FALSE(pTool->GetFixedBoundary());
    EXPECT_EQ(pTool->GetSoften(), 0.0f);

    // Clamped density; a second out-of-range write changes nothing.
    set.SetFloatValue(IOffset::kDensity, 1.5f);
    EXPECT_EQ(pTool->GetDensity(), 1.0f);
    // The 2.0 is clamped to 1.0, which the tool already holds from the write before, so there is
    // no change to announce.
    EXPECT_EQ(CountGroupNotifications(*pTool, "IOffset", [&] { set.SetFloatValue(IOffset::kDensity, 2.0f); }), 0);

    // A negative soft transition: kept by the tool, 0 for the operator.
    set.SetFloatValue(IOffset::kSoften, -1.0f);
    float fSoften = 0.0f;
    ASSERT_TRUE(set.GetFloatValue(IOffset::kSoften, fSoften));
    EXPECT_EQ(fSoften, -1.0f);
    EXPECT_EQ(op.GetSoften(), 0.0f);

    // Group preservation is passed on without a notification; others notify.
    EXPECT_EQ(CountGroupNotifications(*pTool, "IOffset", [&] { set.SetBooleanValue(IOffset::kPreserveGroups, true); }),
              0);
    EXPECT_TRUE(op.GetPreserveGroups());
    // Exactly one notification is expected because the value really changes: connected was false
    // by default, as checked above.
    EXPECT_EQ(CountGroupNotifications(*pTool, "IOffset", [&] { set.SetBooleanValue(IOffset::kConnected, true); }), 1);

    // Reset: the defaults come back, group preservation stays.
    set.SetFloatValue(IOffset::kSmooth, 0.75f);
    // Smooth and connected both differ from their defaults at this point, so a reset that skipped
    // either of them would show.
    pTool->ResetToDefaults();
    EXPECT_EQ(pTool->GetSmooth(), 0.25f);
    EXPECT_FALSE(pTool->GetConnected());
    EXPECT_TRUE(pTool->GetPreserveGroups());
}

TEST_F(AreaEditToolsTest, WorldUnitKeysOfOffsetAndAttractUseTheSceneScale)
{
    xgm::XForm3d transform;
    transform.SetScale(Wm4::Vector3d(0.5, 0.5, 0.5));
    m_Rig.pScene->SetSceneTransform(transform);
    // Guards the numbers below: a world length times 0.5 is the scene length, so 2.0 becomes 1.0
    // and 1.0 becomes 0.5.
    ASSERT_DOUBLE_EQ(m_Rig.pManager->GetWorldToSceneScale(), 0.5);

    auto pOffset = Start<OffsetTool>(OffsetTool::TypeID, Hemisphere());
    ASSERT_NE(pOffset, nullptr);
    pOffset->GetParameterSet()->SetFloatValue(IOffset::kOffsetWorld, 2.0f);
    EXPECT_FLOAT_EQ(pOffset->GetOffset(), 1.0f);
    pOffset->GetParameterSet()->SetFloatValue(IOffset::kSoftenWorld, 1.0f);
    EXPECT_FLOAT_EQ(pOffset->GetSoften(), 0.5f);
    // Two cancels, one for the offset tool and one for the face selection behind it, so that the
    // next Start begins without an active tool.
    m_Rig.pManager->CancelActiveTool();
    m_Rig.pManager->CancelActiveTool();

    auto pTarget = MakeSphere(2.5f);
    m_Rig.pScene->AddSceneObject(pTarget, false);
    // The projection target has to be set before Start, since the attract tool does not start
    // without one.
    m_Rig.pScene->SetProjectionTarget(pTarget);
    auto pAttract = Start<AttractToTargetTool>(AttractToTargetTool::TypeID, Hemisphere());
    ASSERT_NE(pAttract, nullptr);
    pAttract->GetParameterSet()->SetFloatValue(IAttractToTarget::kOffsetWorld, 2.0f);
    EXPECT_FLOAT_EQ(pAttract->GetOffset(), 1.0f);
    float fWorld = 0.0f;
    // Reading through the world key undoes the scaling: the stored 1.0 divided by 0.5 gives the
    // 2.0 that was written.
    ASSERT_TRUE(pAttract->GetParameterSet()->GetFloatValue(IAttractToTarget::kOffsetWorld, fWorld));
    EXPECT_FLOAT_EQ(fWorld, 2.0f);
}

TEST_F(AreaEditToolsTest, OffsetAcceptIsOneStepThatUndoesExactly)
{
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    auto pTool = Start<OffsetTool>(OffsetTool::TypeID, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    pTool->SetOffset(0.3f);
    AcceptAndUndo(before);
}

// The default distance of Offset and of Extract is twice the region's mean
// edge, brought within the slider's reach: a coarse CAD box's faces (edges of
// 20 to 28 mm) would otherwise start beyond the end of the track, while the
// finer meshes keep their default.
TEST_F(AreaEditToolsTest, DefaultOffsetOfOffsetAndExtractLiesWithinTheSlider)
{
    const struct
    {
        const char* pName;
        float fSide;    // a coarse box of the side; 0 for the fixture's sphere
        bool bClamped;  // the default is the slider's end
    } cases[] = {{"12-triangle box of 20 mm", 20.0f, true},
                 {"12-triangle box of 1 mm", 1.0f, false},
                 {"sphere of 48 triangles around", 0.0f, false}};
    // Kept so that the sphere case, and the end of the test, can put the original surface back
    // after the boxes have replaced it.
    const std::shared_ptr<xgm::GSurface> pSphereSurface = m_pSphere->GetSurface();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        Triangles region;
        if (c.fSide > 0.0f) {
            auto pBox = std::make_shared<xgm::GSurface>();
            usermodels::AddCoarseBox(*pBox->GetMesh(), usermodels::V3(0, 0, 0),
                                     usermodels::V3(c.fSide, c.fSide, c.fSide));
            m_pSphere->SetSurface(pBox);
            // One face: the two triangles facing +z.
            region = mrtest::SelectWhere(Mesh(), [&](const Wm4::Vector3f& p) { return p.Z() > 0.99f * c.fSide; });
            // For a side of 20 the threshold is 19.8, which only the top face at z = 20 exceeds. A
            // coarse box has two triangles there.
            ASSERT_EQ(region.size(), 2u);
        } else {
            m_pSphere->SetSurface(pSphereSurface);
            region = Hemisphere();
        }
        // The diagonal of the bounding cube: the side for a box, or 4, the diameter of the radius
        // 2 sphere. That makes 34.64 for the 20 mm box and about 6.93 for the sphere.
        const float fDiagonal = std::sqrt(3.0f) * (c.fSide > 0.0f ? c.fSide : 4.0f);

        auto pOffset = Start<OffsetTool>(OffsetTool::TypeID, region);
        ASSERT_NE(pOffset, nullptr);
        const float fMean = pOffset->GetOffsetOperator()->GetMeanEdgeLength();
        ASSERT_GT(fMean, 0.0f);
        const float fOffsetReach = OffsetTool::DistanceSliderWorldLimit;
        EXPECT_GT(pOffset->GetOffsetWorld(), 0.0f);
        EXPECT_LE(pOffset->GetOffsetWorld(), fOffsetReach);
        EXPECT_FLOAT_EQ(pOffset->GetOffsetOperator()->GetOffset(), pOffset->GetOffset()) << "the operator has it too";
        if (c.bClamped) {
            // Shows that the clamp is really at work. The face's edges are 20 and about 28.3, so
            // their mean is above 20 and the unclamped default above 40.
            EXPECT_GT(Rounded(fMean), fOffsetReach) << "the region's own default lies off the slider";
            EXPECT_FLOAT_EQ(pOffset->GetOffsetWorld(), fOffsetReach);
        } else {
            EXPECT_FLOAT_EQ(pOffset->GetOffset(), Rounded(fMean));
        }
        // Reset brings back the same default.
        pOffset->SetOffset(0.1f);
        // The 0.1 set just before is not the default, so a reset that did nothing would fail the
        // next two checks.
        pOffset->ResetToDefaults();
        EXPECT_LE(pOffset->GetOffsetWorld(), fOffsetReach);
        // The limit is in world units while GetOffset is in scene units. They can be compared
        // directly because this test leaves the scene's transform alone.
        EXPECT_FLOAT_EQ(pOffset->GetOffset(), c.bClamped ? fOffsetReach : Rounded(fMean));
        // Both tools must be closed before the extract tool starts on the same region, and again
        // below before the next case swaps the surface.
        m_Rig.pManager->CancelActiveTool();
        m_Rig.pManager->CancelActiveTool();

        auto pExtract = Start<ExtractEditTool>(ExtractEditTool::TypeID, region);
        ASSERT_NE(pExtract, nullptr);
        // Extract's reach is not a constant but grows with the object: 0.2 times the diagonal, so
        // about 6.93 for the 20 mm box, 0.35 for the 1 mm box and 1.39 for the sphere.
        const float fExtractReach = ExtractEditTool::OffsetTrackHalfSpan(m_pSphere->GetBounds(true));
        EXPECT_NEAR(fExtractReach, 0.2f * fDiagonal, 1e-3f * fDiagonal);
        const float fExtractMean = pExtract->GetExtractor()->GetMeanEdgeLength();
        EXPECT_GT(pExtract->GetOffset(), 0.0f);
        EXPECT_LE(pExtract->GetOffset(), fExtractReach);
        EXPECT_FLOAT_EQ(pExtract->GetExtractor()->GetOffset(), pExtract->GetOffset());
        // The 1 mm box meets neither branch: its unclamped default is above 2 while the reach is
        // about 0.35. For it only the range checks above apply.
        if (c.fSide >= 20.0f) {
            EXPECT_FLOAT_EQ(pExtract->GetOffset(), fExtractReach);
        } else if (Rounded(fExtractMean) <= fExtractReach) {
            EXPECT_FLOAT_EQ(pExtract->GetOffset(), Rounded(fExtractMean));
        }
        m_Rig.pManager->CancelActiveTool();
        m_Rig.pManager->CancelActiveTool();
    }
    m_pSphere->SetSurface(pSphereSurface);
}

// ---- extract ----------------------------------------------------------------------------------

TEST_F(AreaEditToolsTest, ExtractMapsDirectionsAndEndTypes)
{
    // Types outside 0 to 4 fall back to mode 1, the mode of type 0. So 7 and -1 do not survive the
    // round trip and read back as 0.
    const struct
    {
        int nType;
        int nMode;
        int nReadBack;
    } directions[] = {{0, 1, 0}, {1, 2, 1}, {2, 4, 2}, {3, 5, 3}, {4, 6, 4}, {7, 1, 0}, {-1, 1, 0}};
    for (const auto& d : directions) {
        EXPECT_EQ(ExtractEditTool::DirectionModeForType(d.nType), d.nMode) << d.nType;
        EXPECT_EQ(ExtractEditTool::DirectionTypeForMode(d.nMode), d.nReadBack) << d.nType;
    }
    // No type in the table produces mode 3 or mode 0, yet both read back as a valid type.
    EXPECT_EQ(ExtractEditTool::DirectionTypeForMode(3), 1);
    EXPECT_EQ(ExtractEditTool::DirectionTypeForMode(0), 0);
    // Only end type 1 gives mode 1; the other values give 0.
    const struct
    {
        int nType;
        int nMode;
    } ends[] = {{0, 0}, {1, 1}, {2, 0}, {-3, 0}};
    for (const auto& e : ends) {
        EXPECT_EQ(ExtractEditTool::EndModeForType(e.nType), e.nMode) << e.nType;
    }
    // The way back is no exact inverse: mode 2 reads as type 1, although type 2 maps to mode 0.
    EXPECT_EQ(ExtractEditTool::EndTypeForMode(2), 1);
    EXPECT_EQ(ExtractEditTool::EndTypeForMode(3), 0);

    auto pTool = Start<ExtractEditTool>(ExtractEditTool::TypeID, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    const xgm::SurfaceExtractor& op = *pTool->GetExtractor();
    EXPECT_FLOAT_EQ(pTool->GetOffset(), Rounded(op.GetMeanEdgeLength()));
    EXPECT_EQ(pTool->GetDirection(), 1);
    EXPECT_EQ(pTool->GetEndType(), 0);
    ToolParameterSet& set = *pTool->GetParameterSet();
    // The tool keeps the 7 as written, while the operator receives the fallback mode 1. The end
    // type below behaves alike: 2 in the tool, 0 in the operator.
    set.SetIntValue(IExtract::kDirectionType, 7);
    int nValue = 0;
    ASSERT_TRUE(set.GetIntValue(IExtract::kDirectionType, nValue));
    EXPECT_EQ(nValue, 7);
    EXPECT_EQ(op.GetDirectionMode(), 1);
    set.SetIntValue(IExtract::kEndType, 2);
    EXPECT_EQ(pTool->GetEndType(), 2);
    EXPECT_EQ(op.GetEndMode(), 0);

    // The same offset again emits nothing.
    int nSignals = 0;
    // Declared after the counter, so it is destroyed first and the slot cannot outlive the
    // variable it increments.
    xgm::ScopedSignalConnection c = pTool->GetExtractChangedSignal().Connect([&] { ++nSignals; });
    pTool->SetOffset(pTool->GetOffset());
    EXPECT_EQ(nSignals, 0);
}

// Accept makes the extracted shell an object of its own beside the sphere,
// "<name> (extracted)", standing off the sphere by the offset; the sphere
// keeps its triangles and the face selection comes back on the area the
// shell came from. Two undo steps give back the scene as it was.
TEST_F(AreaEditToolsTest, ExtractAcceptMakesTheShellAnObjectAndUndoesExactly)
{
    m_Rig.pScene->SetObjectName(m_pSphere, L"Ball", true);
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    const size_t nTotal = Mesh().GetTriangleCount();
    const Triangles region = Hemisphere();
    auto pTool = Start<ExtractEditTool>(ExtractEditTool::TypeID, region);
    ASSERT_NE(pTool, nullptr);
    // Read before accepting, because the tool has ended by the time the shell's position is
    // checked against it.
    const float fOffset = pTool->GetOffset();
    ASSERT_GT(fOffset, 0.0f);
    // Nine floats per triangle, in a multiset: independent of triangle ids and order, but
    // coinciding triangles still count separately.
    const std::multiset<std::array<float, 9>> before9 = fc::test::TriangleCorners(Mesh());
    m_Rig.pManager->AcceptActiveTool();
    // The sphere keeps its triangles where they were (the edit renumbers the
    // region's ids).
    EXPECT_EQ(Mesh().GetTriangleCount(), nTotal);
    EXPECT_EQ(fc::test::TriangleCorners(Mesh()), before9);
    ASSERT_EQ(m_Rig.pScene->GetObjects().size(), 2u);
    const auto pPiece = std::dynamic_pointer_cast<MeshSO>(m_Rig.pScene->GetObjects().back());
    ASSERT_NE(pPiece, nullptr);
    EXPECT_EQ(pPiece->GetName(), L"Ball (extracted)");
    // Its frame sits at its centre, as reopening a saved scene places it.
    const Wm4::AxisAlignedBox3f pieceBox = pPiece->GetSurface()->GetMesh()->GetBounds();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(pPiece->GetFrame().GetOrigin()[i], 0.5f * (pieceBox.Min[i] + pieceBox.Max[i]));
    }
    const xgm::VFTriangleMesh& piece = *pPiece->GetSurface()->GetMesh();
    // One shell triangle per selected triangle, so the piece has neither side walls nor a copy of
    // the original area.
    EXPECT_EQ(piece.GetTriangleCount(), region.size());
    // Moved along the half's mean normal (+x) by the offset.
    const Wm4::AxisAlignedBox3f box = piece.GetBounds();
    // The sphere reaches x = 2, so the moved half reaches 2 plus the offset. Its rim near x = 0
    // moves to about the offset, which the next check tests with one percent of slack.
    EXPECT_NEAR(box.Max[0], 2.0f + fOffset, 1e-3f) << "the shell stands off the sphere";
    EXPECT_GT(box.Min[0], 0.99f * fOffset);
    auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    EXPECT_EQ(pSelection->GetTargetObject(), m_pSphere);
    const std::set<unsigned> restored = pSelection->GetSelectedTriangles();
    EXPECT_EQ(restored, region);
    // The accepted tool with the selection after it is one undo step.
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(Bytes(m_pSphere), before);
    EXPECT_EQ(m_Rig.pScene->GetObjects().size(), 1u);
    // Fetched again because undo can change which tool is active; the earlier pointer may refer to
    // a tool that is no longer the current one.
    pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    EXPECT_EQ(pSelection->GetSelectedTriangles(), region);
}

// ---- replace ----------------------------------------------------------------------------------

TEST_F(AreaEditToolsTest, ReplaceTypesStepAndReadBack)
{
    // Tool values 0, 1 and 2 select operator types 4, 5 and 3. Values outside that range behave
    // like 0.
    const struct
    {
        int nValue;
        int nType;
    } values[] = {{0, 4}, {1, 5}, {2, 3}, {3, 4}, {-1, 4}};
    for (const auto& v : values) {
        EXPECT_EQ(ReplaceTool::ReplaceTypeForToolValue(v.nValue), v.nType) << v.nValue;
    }
    // The operator has more types than the tool has values, so several share one: 2 reads as 1,
    // and both 0 and 1 read as 0.
    const struct
    {
        int nType;
        int nValue;
    } types[] = {{4, 0}, {5, 1}, {3, 2}, {2, 1}, {0, 0}, {1, 0}};
    for (const auto& t : types) {
        EXPECT_EQ(ReplaceTool::ToolValueForReplaceType(t.nType), t.nValue) << t.nType;
    }

    // An operator without a result: accept cancels.
    ReplaceTool unbound;
    EXPECT_EQ(unbound.GetEditAcceptAction(), ToolActionCancelAll);

    auto pTool = Start<ReplaceTool>(ReplaceTool::TypeID, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetReplaceType(), 2);
    xgm::SurfaceReplacer& op = *pTool->GetReplacer();
    // Set on the operator directly, past the tool, so the steps below start from the last type:
    // forward wraps from 5 to 0, backward from 0 to 5.
    op.SetReplaceType(5);
    pTool->StepReplaceTypeForward();
    EXPECT_EQ(op.GetReplaceType(), 0);
    pTool->StepReplaceTypeBackward();
    EXPECT_EQ(op.GetReplaceType(), 5);
    EXPECT_EQ(pTool->GetReplaceType(), 2);  // the cached value stays

    pTool->SetReplaceType(1);
    pTool->ResetToDefaults();
    // Unlike the offset tool's values, the replace type survives a reset: 1 in the tool, still
    // type 5 in the operator.
    EXPECT_EQ(pTool->GetReplaceType(), 1);
    EXPECT_EQ(op.GetReplaceType(), 5);
    pTool->SetBoundaryRotate(4.0f);
    EXPECT_EQ(pTool->GetBoundaryRotate(), 4.0f);
    // The tool keeps the 4.0 it was given, but the operator holds the angle clamped to pi.
    EXPECT_FLOAT_EQ(op.GetBoundaryRotate(), static_cast<float>(M_PI));
}

TEST_F(AreaEditToolsTest, ReplaceAcceptIsOneStepThatUndoesExactly)
{
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    auto pTool = Start<ReplaceTool>(ReplaceTool::TypeID, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    pTool->SetReplaceType(0);
    AcceptAndUndo(before);
}

// A selection of the whole closed sphere leaves no opening to fill: accept is
// refused with the reason and the tool stays, the mesh as it was (before, it
// closed without a word); a later selection of half the sphere is filled.
TEST_F(AreaEditToolsTest, ReplaceOfAWholeClosedShellIsRefusedWithItsReasonAndStays)
{
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    auto pTool =
        Start<ReplaceTool>(ReplaceTool::TypeID, mrtest::SelectWhere(Mesh(), [](const Wm4::Vector3f&) { return true; }));
    ASSERT_NE(pTool, nullptr);
    // The same tool serves all three values, which is possible only because a refused accept
    // leaves it active.
    for (int nType : {2, 0, 1}) {
        SCOPED_TRACE(nType);
        pTool->SetReplaceType(nType);
        // Cleared on each pass so that the comparison below demands exactly one report from this
        // accept.
        m_Rig.pErrors->vReports.clear();
        m_Rig.pManager->AcceptActiveTool();
        EXPECT_EQ(m_Rig.pManager->GetActiveTool(), pTool) << "the tool stays";
        EXPECT_EQ(m_Rig.pErrors->vReports,
                  std::vector<std::string>{"fatal " + std::to_string(FaceSelectionEditTool::EditRefusedErrorCode)});
        EXPECT_NE(pTool->GetRefusal().find("no opening to fill"), std::string::npos) << pTool->GetRefusal();
        EXPECT_EQ(Bytes(m_pSphere), before);
    }
    m_Rig.pManager->CancelAllTools(true);
    EXPECT_EQ(Bytes(m_pSphere), before);
}

// ---- attract ----------------------------------------------------------------------------------

TEST_F(AreaEditToolsTest, AttractWithoutATargetDoesNotStart)
{
    auto pTool = Start<AttractToTargetTool>(AttractToTargetTool::TypeID, Hemisphere());
    EXPECT_EQ(pTool, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<AttractToTargetTool>(m_Rig.pManager->GetActiveTool()), nullptr);
    // The refusal to start is silent: the missing target shows as a null tool and is not reported
    // as an error.
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());
}

TEST_F(AreaEditToolsTest, AttractMovesTheAreaOntoTheTargetAndUndoesExactly)
{
    auto pTarget = MakeSphere(2.5f);
    m_Rig.pScene->AddSceneObject(pTarget, false);
    m_Rig.pScene->SetProjectionTarget(pTarget);
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    auto pTool = Start<AttractToTargetTool>(AttractToTargetTool::TypeID, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetDensity(), 0.5f);
    EXPECT_EQ(pTool->GetSmooth(), 0.2f);
    EXPECT_TRUE(pTool->GetEnableRefinement());
    pTool->SetDensity(1.5f);
    EXPECT_EQ(pTool->GetDensity(), 1.5f);
    // Here the tool keeps 1.5 and only the operator is clamped, whereas the offset tool clamps the
    // density it stores itself.
    EXPECT_EQ(pTool->GetAttractor()->GetDensity(), 1.0f);
    // Puts the density back so that the accepted edit runs with the defaults checked above.
    pTool->ResetToDefaults();

    m_Rig.pManager->AcceptActiveTool();
    auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    double dSum = 0.0;
    size_t n = 0;
    // The triangles come from the selection after the edit, because refinement may have replaced
    // the ones selected before. A vertex shared by several of them counts once per corner.
    for (unsigned tID : pSelection->GetSelectedTriangles()) {
        const unsigned* t = Mesh().GetTriangle(tID);
        for (int k = 0; k < 3; ++k) {
            dSum += Mesh().GetVertexRef(t[k]).Length();
            ++n;
        }
    }
    ASSERT_GT(n, 0u);
    // Both spheres are centred on the origin, so a vertex's length is its radius: 2.0 before and
    // 2.5 on the target. The mean has to pass 2.3, not reach 2.5, which leaves room for vertices
    // that are not fully on the target.
    EXPECT_GT(dSum / static_cast<double>(n), 2.3);
    m_Rig.pHistory->Undo(false);
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(Bytes(m_pSphere), before);
}

TEST_F(AreaEditToolsTest, AttractWithoutRefinementMovesTheSelectedTrianglesAndKeepsThemSelected)
{
    auto pTarget = MakeSphere(2.5f);
    m_Rig.pScene->AddSceneObject(pTarget, false);
    m_Rig.pScene->SetProjectionTarget(pTarget);
    const Triangles region = Hemisphere();
    const size_t nTotal = Mesh().GetTriangleCount();
    auto pTool = Start<AttractToTargetTool>(AttractToTargetTool::TypeID, region);
    ASSERT_NE(pTool, nullptr);
    pTool->SetEnableRefinement(false);
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_EQ(Mesh().GetTriangleCount(), nTotal);
    auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    // Without refinement the triangles are moved and not rebuilt, so the very same ids must be
    // selected afterwards.
    EXPECT_EQ(pSelection->GetSelectedTriangles(), region);
}

}  // namespace
}  // namespace test
}  // namespace fc
