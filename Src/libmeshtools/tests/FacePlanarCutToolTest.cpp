// Plane Cut on a face selection in a real tool manager on a sphere: the
// values activation gives, the parameter table's edge cases (normal, origin
// threshold, out-of-range cut type, ignored hard-edge writes, unchanged
// rotation), setters while inactive, one undo step per gizmo drag, accept
// with the face selection coming back empty and undo giving the mesh back
// byte for byte, and a cut that fails on accept.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <memory>
#include <set>
#include <vector>

#include "ChangeTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/FacePlanarCutTool.h"
#include "EditTools/SimpleProjectionSurface.h"
#include "ManagerTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "UserModelMeshes.h"
#include "Operators/MeshPlaneCut.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace fc {
namespace test {
namespace {

// Runs the plane cut tool inside a real tool manager, scene and undo history, then compares what
// the tool reports, what its operator holds, what the history gained and which bytes the mesh
// consists of. The fixture's Start opens a face selection, hands its triangles to the cut tool
// through an initializer and returns that tool. Tests then write parameters, end the interaction
// before counting history steps, and accept. The box tests put another object in the sphere's
// place, while the helpers go on reading the same member. Inactive setters and the projection
// surface are checked without starting a tool.
typedef std::set<unsigned> Triangles;
using Wm4::Vector3f;

// Two triangles per quad, with only one per slice at each pole, give 2 * 12 * 16 - 2 * 16 = 352
// triangles. The mesh is closed, so a boundary edge found after a cut comes from the cut.
std::shared_ptr<MeshSO> MakeSphereObject()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 2.0f;
    sphere.m_nStacks = 12;
    sphere.m_nSlices = 16;
    sphere.Generate(*pSurface->GetMesh());
    MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Compares component by component, so a failure names the label and the axis that is off. A
// tolerance of 0 asks for exact equality, which the threshold test uses to tell an ignored move
// from a tiny one.
void ExpectNear(const Vector3f& a, const Vector3f& b, const char* pWhat, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(a[0], b[0], fTolerance) << pWhat;
    EXPECT_NEAR(a[1], b[1], fTolerance) << pWhat;
    EXPECT_NEAR(a[2], b[2], fTolerance) << pWhat;
}

// A cut whose change fails after it has already edited the surface.
class FailingPlaneCutTool : public FacePlanarCutTool
{
protected:
    bool ComputeCutChange(const std::shared_ptr<xgm::SurfaceChange>& pChange, bool* pbUVChanged,
                          std::vector<std::pair<int, int>>* pNewGroups) override
    {
        // The real cut runs first and its result is dropped, so false is returned with the surface
        // already changed. Returning false without this call would leave nothing to roll back, and
        // the failure test would prove little.
        FacePlanarCutTool::ComputeCutChange(pChange, pbUVChanged, pNewGroups);
        return false;
    }
};

// Swaps only the object that gets made; the rest of the building is inherited. The failure test
// registers it under the cut tool's own type id, so Start reaches the failing tool by the usual
// path.
class FailingPlaneCutToolBuilder : public FacePlanarCutToolBuilder
{
protected:
    std::shared_ptr<Tool> MakeTool() override { return std::make_shared<FailingPlaneCutTool>(); }
};

// Holds one manager rig and one scene object per test. Googletest builds a fresh fixture for each
// test, so history, error reports and the registered builders start anew every time.
class FacePlanarCutToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        registry.ReserveID(FacePlanarCutTool::TypeID);
        registry.RegisterBuilder(FacePlanarCutTool::TypeID, std::make_shared<FacePlanarCutToolBuilder>());
        m_pSphere = MakeSphereObject();
        m_Rig.pScene->AddSceneObject(m_pSphere, true);
    }

    // Looked up through m_pSphere on each call, so after a test puts another object into that
    // member, Mesh() and the selections built on it refer to the new mesh.
    const xgm::VFTriangleMesh& Mesh() const { return *m_pSphere->GetSurface()->GetMesh(); }

    Triangles All() const
    {
        return mrtest::SelectWhere(Mesh(), [](const Vector3f&) { return true; });
    }
    // The predicate sees a triangle's centroid. On a sphere of radius 2, x > 1 keeps a cap around
    // the +X pole whose box centre is away from the origin, so a plane wrongly left at the origin
    // would show.
    Triangles Cap() const
    {
        return mrtest::SelectWhere(Mesh(), [](const Vector3f& c) { return c.X() > 1.0f; });
    }

    // Selection first, cut tool second: the initializer reads the triangles from the face
    // selection, so they must be set before the activation. Returns null when either activation
    // does not give the expected tool type, hence the ASSERT_NE after each call.
    std::shared_ptr<FacePlanarCutTool> Start(const Triangles& triangles)
    {
        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pSphere}));
        EXPECT_NE(pSelection, nullptr);
        if (pSelection == nullptr) {
            return nullptr;
        }
        pSelection->SetSelection(triangles, true, FaceSelectionTool::ReplaceSelection);
        ToolInitializerSequence sequence;
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        // A guard closes the selection step in the history before the tool starts, so undoing the
        // tool's own steps does not run on into the selection.
        m_Rig.pHistory->PushInteractionGuard();
        return std::dynamic_pointer_cast<FacePlanarCutTool>(m_Rig.Activate(
            FacePlanarCutTool::TypeID, {m_pSphere}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
    }

    // The vector starts at zero and the read is itself an expectation, so an unknown key fails
    // with the key's name instead of passing silently as (0, 0, 0).
    Vector3f VectorValue(Tool& tool, const char* pKey) const
    {
        Vector3f v(0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(tool.GetParameterSet()->GetVector3fValue(pKey, v)) << pKey;
        return v;
    }

    ManagerRig m_Rig;
    // The object under test. It is a sphere after SetUp, but the box tests store their box here so
    // that Start and Mesh() work on it.
    std::shared_ptr<MeshSO> m_pSphere;
};

TEST_F(FacePlanarCutToolTest, ActivationPutsAHorizontalPlaneThroughTheSelectionsBoxCentre)
{
    const Triangles cap = Cap();
    auto pTool = Start(cap);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), ToolTypeId::FacePlanarCut);
    EXPECT_EQ(pTool->GetTypeName(), "FacePlanarCut");
    // The box starts inside out, each minimum at FLT_MAX and each maximum at -FLT_MAX, so the
    // first vertex sets both ends. Starting at zero would pull the origin into the box and shift
    // the expected centre.
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    for (unsigned t : cap) {
        Vector3f v[3];
        Mesh().GetTriVertices(t, v);
        for (const Vector3f& p : v) {
            for (int k = 0; k < 3; ++k) {
                box.Min[k] = std::min(box.Min[k], p[k]);
                box.Max[k] = std::max(box.Max[k], p[k]);
            }
        }
    }
    // The centre is half the sum of the two corners. This is the middle of the box, not the mean
    // of the vertices, which would lean towards the denser part of the cap.
    const Vector3f vCentre = 0.5f * (Vector3f(box.Min[0], box.Min[1], box.Min[2]) +
                                     Vector3f(box.Max[0], box.Max[1], box.Max[2]));
    ExpectNear(VectorValue(*pTool, ITransformable::kOrigin), vCentre, "origin");
    ExpectNear(VectorValue(*pTool, ITransformable::kOriginWorld), vCentre,
               "originWorld with the identity scene transform");
    ExpectNear(VectorValue(*pTool, ITransformable::kNormal), Vector3f(0, 1, 0), "normal");
    ExpectNear(pTool->ITransformable_GetFrame().GetOrigin(), vCentre, "the operator's plane");
    Wm4::Matrix3f R;
    ASSERT_TRUE(pTool->GetParameterSet()->GetMatrix3fValue(ITransformable::kRotation, R));
    EXPECT_EQ(R, Wm4::Matrix3f::IDENTITY);
    ToolParameterSet& set = *pTool->GetParameterSet();
    // Starts at -1, which is neither expected value, so a read that reports success without
    // writing n still fails.
    int n = -1;
    EXPECT_TRUE(set.GetIntValue(ISurfaceCut::kCutType, n) && n == 0);
    EXPECT_TRUE(set.GetIntValue(ISurfaceCut::kFillType, n) && n == 3);
    bool b = true;
    EXPECT_TRUE(set.GetBooleanValue(ISurfaceCut::kHardEdge, b) && !b);
    // The write is made with the opposite of the current value; writing false again could not tell
    // an ignored write from an accepted one.
    set.SetBooleanValue(ISurfaceCut::kHardEdge, true);
    EXPECT_TRUE(set.GetBooleanValue(ISurfaceCut::kHardEdge, b) && !b) << "writes of hardEdge are ignored";
    EXPECT_FALSE(pTool->GetPlaneCut()->GetWeldFills());
    // The base frame the gizmo counts from: the origin, Z along +Y.
    ExpectNear(pTool->ITransformable_GetBaseFrame().GetOrigin(), Vector3f(0, 0, 0), "base frame origin");
    ExpectNear(pTool->ITransformable_GetBaseFrame().GetZAxis(), Vector3f(0, 1, 0), "base frame Z");
    // The tool works on a mesh of the selected triangles alone, so its count equals the cap's and
    // not the 352 of the whole sphere.
    EXPECT_EQ(pTool->GetRegionMesh().GetTriangleCount(), cap.size());
}

TEST_F(FacePlanarCutToolTest, NormalWritesTurnThePlane)
{
    auto pTool = Start(Cap());
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    // vWritten need not have unit length. (0, 0, 2) reads back as (0, 0, 1), and (3, 4, 0) has
    // length 5 and reads back as (0.6, 0.8, 0).
    struct Case
    {
        Vector3f vWritten;
        Vector3f vNormal;
    };
    // (0, -1, 0) is anti-parallel to the start frame's Z: a half turn.
    for (const Case c : {Case{Vector3f(0, 0, 2), Vector3f(0, 0, 1)}, Case{Vector3f(0, -1, 0), Vector3f(0, -1, 0)},
                         Case{Vector3f(3, 4, 0), Vector3f(0.6f, 0.8f, 0)}}) {
        // The cases run one after another on the same tool, so each write starts from the plane
        // the last one left. The rotation is still expected to carry (0, 1, 0) onto the new
        // normal: it counts from the base frame, not from the previous normal.
        ASSERT_TRUE(set.SetVector3fValue(ITransformable::kNormal, c.vWritten));
        ExpectNear(pTool->ITransformable_GetFrame().GetZAxis(), c.vNormal, "frame Z");
        ExpectNear(VectorValue(*pTool, ITransformable::kNormal), c.vNormal, "normal reads back");
        Wm4::Matrix3f R;
        ASSERT_TRUE(set.GetMatrix3fValue(ITransformable::kRotation, R));
        ExpectNear(R * Vector3f(0, 1, 0), c.vNormal, "the rotation turns (0, 1, 0) onto the normal");
        ExpectNear(pTool->GetPlaneCut()->GetPlaneFrame().GetZAxis(), c.vNormal, "the operator's plane");
    }
}

TEST_F(FacePlanarCutToolTest, OriginMovesBelowTheThresholdAreIgnored)
{
    auto pTool = Start(Cap());
    ASSERT_NE(pTool, nullptr);
    // Ends whatever edit is open since activation, so that nSteps is a settled count and later
    // steps belong to the moves below.
    pTool->ITransformable_EndInteraction();
    const Vector3f vStart = pTool->ITransformable_GetOrigin();
    const uint32_t nSteps = m_Rig.pHistory->GetSize();
    // The two moves bracket the threshold: 0.0003 along one axis falls under it and 0.0004 passes
    // it. The first must leave the origin bit for bit the same, and must not open an edit that
    // EndInteraction would then record.
    pTool->ITransformable_SetOrigin(vStart + Vector3f(0.0003f, 0, 0));
    pTool->ITransformable_EndInteraction();
    ExpectNear(pTool->ITransformable_GetOrigin(), vStart, "0.0003 is ignored", 0.0f);
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSteps) << "and records nothing";
    pTool->ITransformable_SetOrigin(vStart + Vector3f(0.0004f, 0, 0));
    ExpectNear(pTool->ITransformable_GetOrigin(), vStart + Vector3f(0.0004f, 0, 0), "0.0004 is applied", 0.0f);
    ExpectNear(pTool->GetPlaneCut()->GetPlaneFrame().GetOrigin(), vStart + Vector3f(0.0004f, 0, 0), "the plane");
    pTool->ITransformable_EndInteraction();
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSteps + 2) << "one values node and one guard";
}

TEST_F(FacePlanarCutToolTest, TheWorldOriginIsMappedThroughTheInverseSceneTransform)
{
    // World to scene: scale 10 and a shift; "origin" is in scene units.
    const xgm::XForm3d sceneTransform(Wm4::Vector3d(1.0, -2.0, 0.5), 10.0, Wm4::Matrix3d::IDENTITY,
                                      Wm4::Vector3d::ZERO);
    m_Rig.pScene->SetSceneTransform(sceneTransform);
    auto pTool = Start(Cap());
    ASSERT_NE(pTool, nullptr);
    const Vector3f vScene = pTool->ITransformable_GetOrigin();
    // The expected value is computed in doubles through the inverse transform and narrowed to
    // float only for the comparison, which is why the tolerance is wider than the default.
    const Wm4::Vector3d w = sceneTransform.GetInverse().TransformPoint(Wm4::Vector3d(vScene[0], vScene[1], vScene[2]));
    ExpectNear(VectorValue(*pTool, ITransformable::kOriginWorld),
               Vector3f(static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2])),
               "originWorld reads the origin in world units", 1e-4f);
    ASSERT_TRUE(pTool->GetParameterSet()->SetVector3fValue(ITransformable::kOriginWorld, Vector3f(0.1f, 0.2f, 0.0f)));
    ExpectNear(VectorValue(*pTool, ITransformable::kOrigin), Vector3f(2.0f, 0.0f, 0.5f),
               "the world point in scene units", 1e-4f);
}

TEST_F(FacePlanarCutToolTest, TheSameRotationRecordsNoEdit)
{
    auto pTool = Start(Cap());
    ASSERT_NE(pTool, nullptr);
    pTool->ITransformable_EndInteraction();
    const uint32_t nSteps = m_Rig.pHistory->GetSize();
    // Activation already set the identity, so this write changes nothing. It must not even open a
    // values change, since EndInteraction would then leave an empty undo step.
    pTool->ITransformable_SetRotation(Wm4::Matrix3f::IDENTITY);
    EXPECT_FALSE(pTool->GetParameterSet()->IsValuesChangeOpen());
    pTool->ITransformable_EndInteraction();
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSteps);
}

TEST_F(FacePlanarCutToolTest, OutOfRangeCutTypesReadBackButCutAsZero)
{
    auto pTool = Start(All());
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    // The tool keeps the number as written and the operator gets 0 in place of one it does not
    // know. A 7 therefore reads back as 7 while the cut runs with type 0.
    struct Case
    {
        const char* pKey;
        int nWritten;
        int nOperator;
    };
    // The order matters: the cut type goes 7, 3, -1, so the operator stands at 3 before -1 must
    // bring it back to 0. The fill type starts at 3, so its 0 for 5 is a real change too.
    for (const Case c :
         {Case{ISurfaceCut::kCutType, 7, 0}, Case{ISurfaceCut::kCutType, 3, 3}, Case{ISurfaceCut::kCutType, -1, 0},
          Case{ISurfaceCut::kFillType, 5, 0}, Case{ISurfaceCut::kFillType, 4, 4}}) {
        ASSERT_TRUE(set.SetIntValue(c.pKey, c.nWritten));
        int n = 0;
        EXPECT_TRUE(set.GetIntValue(c.pKey, n) && n == c.nWritten) << c.pKey;
        const xgm::MeshPlaneCut& op = *pTool->GetPlaneCut();
        // The key is compared as text, not by address, and picks which of the operator's two
        // getters the row is about.
        EXPECT_EQ(std::string(c.pKey) == ISurfaceCut::kCutType ? op.GetCutType() : op.GetFillType(), c.nOperator)
            << c.pKey;
    }
}

TEST_F(FacePlanarCutToolTest, SettersWhileInactiveDoNothing)
{
    // Built directly and not activated. Every value written differs from the one expected
    // afterwards, the rotation included: it reads as the zero matrix until activation, so a stored
    // identity would be noticed.
    FacePlanarCutTool tool;
    tool.SetCutType(1);
    tool.SetFillType(2);
    tool.ITransformable_SetOrigin(Vector3f(5, 5, 5));
    tool.ITransformable_SetRotation(Wm4::Matrix3f::IDENTITY);
    EXPECT_EQ(tool.GetCutType(), 0);
    EXPECT_EQ(tool.GetFillType(), 3);
    ExpectNear(tool.ITransformable_GetOrigin(), Vector3f(0, 0, 0), "origin");
    EXPECT_EQ(tool.ITransformable_GetRotation(), Wm4::Matrix3f::ZERO);
    EXPECT_EQ(tool.GetPlaneCut()->GetCutType(), 0);
    EXPECT_EQ(tool.GetPlaneCut()->GetFillType(), 3);
}

TEST_F(FacePlanarCutToolTest, AcceptCutsAsOneStepTheSelectionReturnsEmptyAndUndoGivesTheMeshBack)
{
    // Taken before Start, so the comparison after undo covers the activation as well as the cut.
    const std::vector<unsigned char> before = changetest::MeshBytes(Mesh());
    const size_t nBefore = Mesh().GetTriangleCount();
    auto pTool = Start(All());
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    set.SetIntValue(ISurfaceCut::kFillType, 2);
    // With every triangle selected the box centre is the sphere's centre, so this puts the plane
    // at y = 0.5 and cuts off more than half of the sphere.
    pTool->ITransformable_SetOrigin(pTool->ITransformable_GetOrigin() + Vector3f(0, 0.5f, 0));
    pTool->ITransformable_EndInteraction();
    const uint32_t nSteps = m_Rig.pHistory->GetSize();
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());
    EXPECT_NE(changetest::MeshBytes(Mesh()), before);
    // Everything below y = 0.5 is gone, and the cap closes the cut.
    const float y = pTool->ITransformable_GetOrigin().Y();
    for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd(); ++it) {
        EXPECT_GT(Mesh().GetVertexRef(*it).Y(), y - 1e-4f);
    }
    EXPECT_LT(Mesh().GetTriangleCount(), nBefore);
    // The sphere was closed and the part kept must be closed again, so one boundary edge would
    // already mean that the cap is missing or not joined to the rim.
    size_t nBoundary = 0;
    for (auto it = Mesh().EdgesBegin(); it != Mesh().EdgesEnd(); ++it) {
        nBoundary += Mesh().IsBoundaryEdge(*it) ? 1 : 0;
    }
    EXPECT_EQ(nBoundary, 0u);
    const auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr) << "the face selection comes back";
    EXPECT_TRUE(pSelection->GetSelectedTriangles().empty());
    EXPECT_GT(m_Rig.pHistory->GetSize(), nSteps);
    const auto pManager = m_Rig.pManager;
    EXPECT_FALSE(pManager->GetNewGroupIDs().empty()) << "the cap's new group is handed on";
    // Undo of the returned selection, then of the cut.
    m_Rig.pHistory->Undo(false);
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(changetest::MeshBytes(Mesh()), before);
}

TEST_F(FacePlanarCutToolTest, AFailedCutIsReportedRecordsNothingAndKeepsTheMesh)
{
    ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
    // Registering again under the same id makes this builder the one in use. It has to happen
    // before Start, which is where the tool is built.
    registry.RegisterBuilder(FacePlanarCutTool::TypeID, std::make_shared<FailingPlaneCutToolBuilder>());
    const std::vector<unsigned char> before = changetest::MeshBytes(Mesh());
    auto pTool = Start(All());
    ASSERT_NE(pTool, nullptr);
    pTool->ITransformable_EndInteraction();
    const uint32_t nSteps = m_Rig.pHistory->GetSize();
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_EQ(m_Rig.pErrors->vReports, std::vector<std::string>{"fatal 100"});
    EXPECT_EQ(changetest::MeshBytes(Mesh()), before);
    // Closing the tool may add entries of its own, so the size is not compared. Instead no entry
    // added since nSteps may describe a change to the mesh object.
    for (uint32_t k = nSteps; k < m_Rig.pHistory->GetSize(); ++k) {
        const std::string s = m_Rig.pHistory->GetEntry(k)->GetNode()->Describe();
        EXPECT_EQ(s.find("MeshSO"), std::string::npos) << s;
    }
}

TEST_F(FacePlanarCutToolTest, TheProjectionSurfaceAnswersTheNearestSurfacePoint)
{
    SimpleProjectionSurface projection(m_pSphere->GetSurface());
    // One point outside on an axis, one inside the sphere and one outside in a general direction,
    // so the search is tried from both sides of the surface.
    for (const Vector3f& p : {Vector3f(5, 0, 0), Vector3f(0, 0.5f, 0.2f), Vector3f(-1, 2, 3)}) {
        Vector3f q;
        ASSERT_TRUE(projection.FindNearestPoint(p, q, nullptr, 0.0f));
        // The sphere's facets lie within a few hundredths of radius 2.
        EXPECT_NEAR(q.Length(), 2.0f, 0.05f);
        Vector3f vDirection = p;
        vDirection.Normalize();
        // Length alone would accept a point on the wrong side. With a length near 2, a product
        // above 1.9 keeps the answer within roughly 20 degrees of the direction of p.
        EXPECT_GT(q.Dot(vDirection), 1.9f);
    }
    EXPECT_FALSE(projection.HasNormals());
    SimpleProjectionSurface none(nullptr);
    Vector3f q;
    EXPECT_FALSE(none.FindNearestPoint(Vector3f(1, 0, 0), q, nullptr, 0.0f));
}

// A 12-triangle box from 0 to 10 (as CAD programs export one), cut at
// y = 5 with each filled cut type. Every face selected: discarding keeps the
// upper half closed (volume 500), keeping both gives two closed halves
// (volume 1000). Only some faces selected, so that the plane runs on into
// unselected faces: the opening would follow the selection's border, which
// no cap closes; the cut is refused and the box stays as it was. Every face
// but the bottom selected: discarding the lower half would leave the bottom
// face alone with its edges open, and a plane through the bottom's corners
// would take the corners from under it, so both are refused; keeping both
// halves closes both.
using mrtest::BoxFaces;

// One row of the cut table. Cut type 0 discards the lower half and 1 keeps both. nComponents
// doubles as the switch between the two outcomes; in a refused row fVolume is not read. pName
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct CoarseBoxCut
{
    const char* pName;
    int nCutType;
    int nFillType;
    BoxFaces eFaces;
    float fPlaneY;
    int nComponents;  // 0: the cut is refused
    double fVolume;
    FacePlanarCutTool::BorderCut eRefusal;
};

Triangles SelectedFaces(const xgm::VFTriangleMesh& mesh, BoxFaces eFaces)
{
    return mrtest::SelectWhere(mesh, [eFaces](const Vector3f& c) { return mrtest::OnBoxFaces(eFaces, c); });
}

// Adds a parameter to the existing fixture by also deriving from WithParamInterface, so the box
// tests share SetUp, Start and Mesh() with the sphere tests.
class FacePlanarCutCoarseBoxTest : public FacePlanarCutToolTest, public ::testing::WithParamInterface<CoarseBoxCut>
{
};

TEST_P(FacePlanarCutCoarseBoxTest, CutsWithoutAHoleOrRefuses)
{
    const CoarseBoxCut& row = GetParam();
    auto pSurface = std::make_shared<xgm::GSurface>();
    usermodels::AddCoarseBox(*pSurface->GetMesh(), Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    // The sphere leaves the scene while m_pSphere still points to it; only then does the member
    // take the box. In the other order the sphere would have no handle left here and would stay in
    // the scene.
    m_Rig.pScene->RemoveSceneObject(m_pSphere);
    m_pSphere = std::make_shared<MeshSO>();
    m_pSphere->SetSurface(pSurface);
    m_Rig.pScene->AddSceneObject(m_pSphere, true);
    const std::vector<unsigned char> before = changetest::MeshBytes(Mesh());
    const Triangles sel = SelectedFaces(Mesh(), row.eFaces);
    auto pTool = Start(sel);
    ASSERT_NE(pTool, nullptr);
    EXPECT_NEAR(pTool->ITransformable_GetOrigin().Y(), 5.0f, 1e-5f);
    ToolParameterSet& set = *pTool->GetParameterSet();
    set.SetIntValue(ISurfaceCut::kCutType, row.nCutType);
    set.SetIntValue(ISurfaceCut::kFillType, row.nFillType);
    // A row with 5 keeps the plane that activation chose, which the check above found at the box's
    // middle. Other rows move it through the parameter; x and z only place the origin within the
    // same horizontal plane.
    if (row.fPlaneY != 5.0f) {
        set.SetVector3fValue(ITransformable::kOrigin, Vector3f(5.0f, row.fPlaneY, 5.0f));
    }
    pTool->ITransformable_EndInteraction();
    // Asks the border check directly, with the operator's own plane, and passes true as last
    // argument when the cut discards a half. This pins down why a row is refused, which the single
    // error code after accept does not tell.
    EXPECT_EQ(FacePlanarCutTool::CutReachesTheSelectionBorder(Mesh(), sel, pTool->GetPlaneCut()->GetPlaneFrame(),
                                                              row.nCutType == 0),
              row.eRefusal);
    m_Rig.pManager->AcceptActiveTool();
    if (row.nComponents == 0) {
        // Refused with its own reason; the tool stays for another setting.
        EXPECT_EQ(m_Rig.pErrors->vReports, std::vector<std::string>{"fatal 101"});
        EXPECT_NE(pTool->GetRefusal().find("No Fill"), std::string::npos) << pTool->GetRefusal();
        EXPECT_EQ(m_Rig.pManager->GetActiveTool(), pTool);
        EXPECT_EQ(changetest::MeshBytes(Mesh()), before);
        m_Rig.pManager->CancelActiveTool();
        EXPECT_EQ(changetest::MeshBytes(Mesh()), before);
        return;
    }
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());
    EXPECT_TRUE(mrtest::MeshIsSound(Mesh()));
    EXPECT_EQ(mrtest::CountEdges(Mesh()).nBoundaryEdges, 0);
    EXPECT_EQ(mrtest::CountEdges(Mesh()).nNonManifoldEdges, 0);
    EXPECT_EQ(usermodels::CountShells(Mesh()), row.nComponents);
    // The tolerance is relative: 0.5 for a half of 500 and 1 for both halves at 1000. A flipped or
    // missing cap would move the signed volume much further.
    EXPECT_NEAR(usermodels::SignedVolume(Mesh()), row.fVolume, 1e-3 * row.fVolume);
    // The returned face selection, then the cut.
    m_Rig.pHistory->Undo(false);
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(changetest::MeshBytes(Mesh()), before);
}

// Short names for the three answers of the border check, so that each row of the table below fits
// on a line.
const FacePlanarCutTool::BorderCut kNone = FacePlanarCutTool::BorderCut::None;
const FacePlanarCutTool::BorderCut kCrossed = FacePlanarCutTool::BorderCut::Crossed;
const FacePlanarCutTool::BorderCut kOnTheCutSide = FacePlanarCutTool::BorderCut::OnTheCutSide;

// With the plane at y = 5 and only the bottom unselected, type 0 is refused but type 1 gives two
// closed boxes of 10 * 5 * 10 = 500 each. At y = 0 type 1 is refused as well, because the plane
// then touches the bottom face's corners.
const CoarseBoxCut kCoarseBoxCuts[] = {
    {"remeshed_fill", 0, 3, BoxFaces::All, 5.0f, 1, 500.0, kNone},
    {"minimal_fill", 0, 2, BoxFaces::All, 5.0f, 1, 500.0, kNone},
    {"fixed_fill", 0, 4, BoxFaces::All, 5.0f, 1, 500.0, kNone},
    {"keep_both_remeshed", 1, 3, BoxFaces::All, 5.0f, 2, 1000.0, kNone},
    {"keep_both_fixed", 1, 4, BoxFaces::All, 5.0f, 2, 1000.0, kNone},
    {"three_faces_remeshed_fill", 0, 3, BoxFaces::ThreeFaces, 5.0f, 0, 0.0, kCrossed},
    {"three_faces_keep_both", 1, 3, BoxFaces::ThreeFaces, 5.0f, 0, 0.0, kCrossed},
    {"all_but_the_bottom_remeshed_fill", 0, 3, BoxFaces::AllButTheBottom, 5.0f, 0, 0.0, kOnTheCutSide},
    {"all_but_the_bottom_fixed_fill", 0, 4, BoxFaces::AllButTheBottom, 5.0f, 0, 0.0, kOnTheCutSide},
    {"all_but_the_bottom_keep_both", 1, 3, BoxFaces::AllButTheBottom, 5.0f, 2, 1000.0, kNone},
    {"all_but_the_bottom_plane_on_the_bottom", 0, 3, BoxFaces::AllButTheBottom, 0.0f, 0, 0.0, kOnTheCutSide},
    {"all_but_the_bottom_keep_both_plane_on_the_bottom", 1, 3, BoxFaces::AllButTheBottom, 0.0f, 0, 0.0,
     kOnTheCutSide},
};

INSTANTIATE_TEST_SUITE_P(Cuts, FacePlanarCutCoarseBoxTest, ::testing::ValuesIn(kCoarseBoxCuts),
                         [](const ::testing::TestParamInfo<CoarseBoxCut>& info) { return info.param.pName; });

// Without a fill the user asks for the open cut: three faces cut unfilled
// leave the opening.
TEST_F(FacePlanarCutToolTest, AnUnfilledCutOfSomeFacesOfABoxIsMade)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    usermodels::AddCoarseBox(*pSurface->GetMesh(), Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    m_Rig.pScene->RemoveSceneObject(m_pSphere);
    m_pSphere = std::make_shared<MeshSO>();
    m_pSphere->SetSurface(pSurface);
    m_Rig.pScene->AddSceneObject(m_pSphere, true);
    // A triangle of the face x = 10 has its centroid at exactly 10, while those on the
    // neighbouring faces lie at 3.33 or 6.67, so the limit of 9.99 separates them with room for
    // rounding.
    auto pTool = Start(mrtest::SelectWhere(Mesh(), [](const Vector3f& c) { return c.X() > 9.99f; }));
    ASSERT_NE(pTool, nullptr);
    // Fill type 0 makes no cap. The same plane across a partial selection is refused in the table
    // when a fill is asked for; here it goes through and boundary edges remain.
    pTool->GetParameterSet()->SetIntValue(ISurfaceCut::kFillType, 0);
    pTool->ITransformable_EndInteraction();
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());
    EXPECT_GT(mrtest::CountEdges(Mesh()).nBoundaryEdges, 0);
}

}  // namespace
}  // namespace test
}  // namespace fc
