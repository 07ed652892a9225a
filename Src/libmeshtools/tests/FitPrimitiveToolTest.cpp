// The fit primitive tool in a real tool manager, started from the face
// selection: one primitive per patch up to five patches, single-primitive
// mode from six, adapters refreshed by a refit, the region replaced by a
// primitive shell and undone exactly, new objects named after the ones that
// exist, and an edit that cannot be computed cancelling the tools with
// nothing recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/FitPrimitiveTool.h"
#include "EditTools/FitPrimitiveTransformAdapter.h"
#include "GSurfaceTestUtil.h"
#include "ManagerTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "ObjectFrameCheck.h"
#include "Operators/FitPrimitive.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "UserModelMeshes.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

typedef std::set<unsigned> Triangles;

std::shared_ptr<MeshSO> MakeSphereObject()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 2.0f;
    sphere.m_nStacks = 16;
    sphere.m_nSlices = 24;
    sphere.Generate(*pSurface->GetMesh());
    MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

std::vector<unsigned char> Bytes(const std::shared_ptr<MeshSO>& pObject)
{
    return surftest::StoredBytes(*pObject->GetSurface());
}

// A mesh object of the surface made by fill, its normals estimated.
std::shared_ptr<MeshSO> MakeObject(const std::function<void(xgm::VFTriangleMesh&)>& fill)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    fill(*pSurface->GetMesh());
    MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// The largest and smallest distance of the mesh's vertices from c.
void DistanceRange(const xgm::VFTriangleMesh& mesh, const Wm4::Vector3d& c, double& fMin, double& fMax)
{
    fMin = std::numeric_limits<double>::max();
    fMax = 0.0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Wm4::Vector3f& p = mesh.GetVertexRef(*it);
        const double d = (Wm4::Vector3d(p[0], p[1], p[2]) - c).Length();
        fMin = std::min(fMin, d);
        fMax = std::max(fMax, d);
    }
}

Wm4::Vector3d AsDouble(const Wm4::Vector3f& v)
{
    return Wm4::Vector3d(v[0], v[1], v[2]);
}

// How far the best-fit sphere of a patch of a tessellated sphere (centre c,
// radius R) may lie from that sphere. The fit's samples are the patch's
// vertices, on the sphere, and its triangles' centroids, inside it by up to
// the depth d; over a cap of height h (R for a hemisphere or more) the fit
// can read that difference as a change of curvature, of up to d / h of the
// radius.
double TessellatedSphereTolerance(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& patch,
                                  const Wm4::Vector3d& c, double R)
{
    double fDepth = 0.0;
    Wm4::Vector3d vMeanDirection(0.0, 0.0, 0.0);
    std::vector<Wm4::Vector3d> vDirections;
    for (unsigned tID : patch) {
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(tID, p);
        const Wm4::Vector3d q = (AsDouble(p[0]) + AsDouble(p[1]) + AsDouble(p[2])) / 3.0 - c;
        fDepth = std::max(fDepth, R - q.Length());
        for (int k = 0; k < 3; ++k) {
            Wm4::Vector3d u = AsDouble(p[k]) - c;
            u /= u.Length();
            vDirections.push_back(u);
            vMeanDirection += u;
        }
    }
    vMeanDirection /= vMeanDirection.Length();
    double fLowestCos = 1.0;
    for (const Wm4::Vector3d& u : vDirections) {
        fLowestCos = std::min(fLowestCos, u.Dot(vMeanDirection));
    }
    const double fHeight = fLowestCos > 0.0 ? R * (1.0 - fLowestCos) : R;
    return fDepth * std::max(1.0, R / fHeight);
}

class FitPrimitiveToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        registry.ReserveID(FitPrimitiveTool::TypeID);
        registry.RegisterBuilder(FitPrimitiveTool::TypeID, std::make_shared<FitPrimitiveToolBuilder>());
        m_pSphere = MakeSphereObject();
        m_Rig.pScene->AddSceneObject(m_pSphere, true);
    }

    const xgm::VFTriangleMesh& Mesh() const { return *m_pSphere->GetSurface()->GetMesh(); }

    // Separate caps of the sphere round the first nCaps of +X, -X, +Y, -Y, +Z, -Z.
    Triangles Caps(unsigned nCaps) const
    {
        const Wm4::Vector3f dirs[6] = {Wm4::Vector3f(1, 0, 0),  Wm4::Vector3f(-1, 0, 0), Wm4::Vector3f(0, 1, 0),
                                       Wm4::Vector3f(0, -1, 0), Wm4::Vector3f(0, 0, 1),  Wm4::Vector3f(0, 0, -1)};
        return mrtest::SelectWhere(Mesh(), [&](const Wm4::Vector3f& c) {
            for (unsigned i = 0; i < nCaps; ++i) {
                if (c.Dot(dirs[i]) > 1.6f) {
                    return true;
                }
            }
            return false;
        });
    }

    // S on the object (the sphere unless given), the triangles selected, then
    // the tool started from the face selection.
    std::shared_ptr<FitPrimitiveTool> Start(const Triangles& triangles, std::shared_ptr<MeshSO> pObject = nullptr)
    {
        if (pObject == nullptr) {
            pObject = m_pSphere;
        }
        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {pObject}));
        EXPECT_NE(pSelection, nullptr);
        if (pSelection == nullptr) {
            return nullptr;
        }
        pSelection->SetSelection(triangles, true, FaceSelectionTool::ReplaceSelection);
        ToolInitializerSequence sequence;
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        m_Rig.pHistory->PushInteractionGuard();
        return std::dynamic_pointer_cast<FitPrimitiveTool>(m_Rig.Activate(
            FitPrimitiveTool::TypeID, {pObject}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
    }

    std::shared_ptr<FaceSelectionTool> ActiveSelection() const
    {
        return std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.pManager->GetActiveTool());
    }

    ManagerRig m_Rig;
    std::shared_ptr<MeshSO> m_pSphere;
};

TEST_F(FitPrimitiveToolTest, FivePatchesGiveFivePrimitivesAndSixForceOne)
{
    struct Case
    {
        unsigned nCaps;
        bool bSingle;
        unsigned nPrimitives;
    };
    for (const Case& c : {Case{5, false, 5}, Case{6, true, 1}}) {
        SCOPED_TRACE(c.nCaps);
        auto pTool = Start(Caps(c.nCaps));
        ASSERT_NE(pTool, nullptr);
        EXPECT_EQ(pTool->GetType(), ToolTypeId::FitPrimitive);
        EXPECT_EQ(pTool->GetTypeName(), "FitPrimitive");
        EXPECT_EQ(pTool->GetPrimitiveType(), 0);
        EXPECT_FALSE(pTool->GetCreateNewObjects());
        EXPECT_EQ(pTool->GetSinglePrimitive(), c.bSingle);
        EXPECT_EQ(pTool->GetFitOperator()->GetSinglePrimitive(), c.bSingle);
        EXPECT_EQ(pTool->GetPrimitiveCount(), c.nPrimitives);
        for (unsigned i = 0; i < pTool->GetPrimitiveCount(); ++i) {
            ASSERT_NE(pTool->GetPrimitiveTransform(i), nullptr);
            EXPECT_EQ(pTool->GetPrimitiveTransform(i)->GetPrimitiveIndex(), i);
        }
        // The adapters are made for every region at once, and only once.
        const auto pFirst = pTool->GetPrimitiveTransform(0);
        pTool->SetSinglePrimitive(!c.bSingle);
        EXPECT_EQ(pTool->GetPrimitiveTransform(0), pFirst);
        m_Rig.pManager->CancelAllTools(false);
    }
}

TEST_F(FitPrimitiveToolTest, ATypeChangeRefitsAndDiscardsTheUserTransforms)
{
    auto pTool = Start(Caps(2));
    ASSERT_NE(pTool, nullptr);
    int nRefits = 0;
    int nParameterChanges = 0;
    xgm::ScopedSignalConnection refits = pTool->GetTransformsChangedSignal().Connect([&] { ++nRefits; });
    xgm::ScopedSignalConnection changes = pTool->GetParametersChangedSignal().Connect([&] { ++nParameterChanges; });

    auto pAdapter = pTool->GetPrimitiveTransform(1);
    ASSERT_NE(pAdapter, nullptr);
    const Wm4::Vector3f moved = pAdapter->ITransformable_GetTranslation() + Wm4::Vector3f(0.5f, 0.0f, 0.0f);
    pAdapter->ITransformable_SetTranslation(moved);
    pAdapter->ITransformable_SetScale(Wm4::Vector3f(2.0f, 1.0f, 1.0f));
    EXPECT_NE(pTool->GetFitOperator()->GetPrimitiveTranslation(1), Wm4::Vector3f::ZERO);

    pTool->SetPrimitiveType(2);
    EXPECT_EQ(nRefits, 1);
    EXPECT_EQ(nParameterChanges, 1);
    EXPECT_EQ(pTool->GetFitOperator()->GetPrimitiveType(), 2);
    EXPECT_EQ(pTool->GetFitOperator()->GetPrimitiveTranslation(1), Wm4::Vector3f::ZERO);
    EXPECT_EQ(pAdapter->ITransformable_GetScale(), Wm4::Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(pAdapter->ITransformable_GetTranslation(), pTool->GetFitOperator()->GetPrimitiveCenter(1));

    // Setting the same value again changes nothing; create new objects does
    // not refit.
    pTool->SetPrimitiveType(2);
    pTool->SetCreateNewObjects(true);
    EXPECT_EQ(nRefits, 1);
    EXPECT_EQ(nParameterChanges, 2);
    EXPECT_TRUE(pTool->GetParameterSet()->SetIntValue(FitPrimitiveTool::kPrimitiveType, 4));
    EXPECT_EQ(pTool->GetPrimitiveType(), 4);
    EXPECT_EQ(nRefits, 2);
}

TEST_F(FitPrimitiveToolTest, AcceptAddsThePrimitiveShellAsTheSelectionAndUndoesExactly)
{
    const Triangles patch = Caps(1);
    const size_t nTotal = Mesh().GetTriangleCount();
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    auto pTool = Start(patch);
    ASSERT_NE(pTool, nullptr);
    m_Rig.pManager->AcceptActiveTool();

    // A square is two triangles; the patch's own triangles stay.
    EXPECT_GT(Mesh().GetTriangleCount(), nTotal);
    for (unsigned tID : patch) {
        EXPECT_TRUE(Mesh().IsTriangle(tID));
    }
    auto pRestored = ActiveSelection();
    ASSERT_NE(pRestored, nullptr);
    const Triangles selected = pRestored->GetSelectedTriangles();
    EXPECT_EQ(selected.size(), Mesh().GetTriangleCount() - nTotal);
    for (unsigned tID : selected) {
        EXPECT_EQ(patch.count(tID), 0u);
    }
    m_Rig.pHistory->Undo(false);
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(Bytes(m_pSphere), before);
}

TEST_F(FitPrimitiveToolTest, NewObjectsAreNamedAfterTheTakenNamesAndLeaveTheTarget)
{
    auto pTaken = MakeSphereObject();
    m_Rig.pScene->AddSceneObject(pTaken, false);
    ASSERT_TRUE(m_Rig.pScene->SetObjectName(pTaken, L"Fit Primitive 1", true));
    const size_t nObjects = m_Rig.pScene->GetObjects().size();
    const std::vector<unsigned char> before = Bytes(m_pSphere);

    auto pTool = Start(Caps(1));
    ASSERT_NE(pTool, nullptr);
    pTool->SetPrimitiveType(4);
    pTool->SetCreateNewObjects(true);
    m_Rig.pManager->AcceptActiveTool();

    EXPECT_EQ(Bytes(m_pSphere), before);
    ASSERT_EQ(m_Rig.pScene->GetObjects().size(), nObjects + 1);
    ASSERT_EQ(pTool->GetCreatedObjects().size(), 1u);
    const std::shared_ptr<MeshSO> pNew = pTool->GetCreatedObjects().front();
    EXPECT_EQ(pNew->GetName(), L"Fit Primitive 2");
    EXPECT_EQ(pNew->GetFilename(), "no_file");
    EXPECT_GT(pNew->GetSurface()->GetMesh()->GetTriangleCount(), 0u);
    EXPECT_TRUE(fc::test::FrameAtBoundsCentre(*pNew));
    // One undo takes back the creation with its name and the reselection
    // (the accepted tool is one step); redo brings the object back.
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(m_Rig.pScene->GetObjects().size(), nObjects);
    EXPECT_EQ(Bytes(m_pSphere), before);
    m_Rig.pHistory->Redo(false);
    EXPECT_EQ(m_Rig.pScene->GetObjects().size(), nObjects + 1);
}

TEST_F(FitPrimitiveToolTest, AnEditThatCannotBeComputedCancelsAndRecordsNothing)
{
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    auto pTool = Start(Caps(1));
    ASSERT_NE(pTool, nullptr);
    const size_t nEntries = m_Rig.pHistory->GetSize();
    // The region is gone from under the operator: nothing can be computed.
    pTool->GetFitOperator()->SetEditTriangles(std::set<unsigned>());
    m_Rig.pErrors->vReports.clear();
    EXPECT_EQ(pTool->GetAcceptAction(), 16);
    EXPECT_EQ(m_Rig.pErrors->vReports, std::vector<std::string>{"fatal 100"});
    EXPECT_EQ(Bytes(m_pSphere), before);
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nEntries);
    m_Rig.pManager->CancelAllTools(false);
    EXPECT_EQ(Bytes(m_pSphere), before);
}

// Faces that lie in one plane, as users select them on coarse CAD models and
// flat parts of scans, have no best-fit sphere: the sphere through them grows
// without bound (one triangle of a 12-triangle box gave a radius of about
// 1e15, or stopped the program in Wild Magic's square root). Accept says so
// in the tool's box and keeps the tool for another primitive type; nothing
// is written and the preview holds no sphere.
struct FlatCase
{
    const char* pName;
    std::function<void(xgm::VFTriangleMesh&)> fill;
    std::function<Triangles(const xgm::VFTriangleMesh&)> select;
};

Triangles OneTriangle(unsigned tID)
{
    return Triangles{tID};
}

std::vector<FlatCase> FlatCases()
{
    auto box = [](xgm::VFTriangleMesh& m) {
        usermodels::AddCoarseBox(m, usermodels::V3(0, 0, 0), usermodels::V3(10, 10, 10));
    };
    std::vector<FlatCase> vCases;
    static const char* const kTriangleNames[12] = {
        "box triangle 0", "box triangle 1", "box triangle 2", "box triangle 3", "box triangle 4",  "box triangle 5",
        "box triangle 6", "box triangle 7", "box triangle 8", "box triangle 9", "box triangle 10", "box triangle 11"};
    for (unsigned t = 0; t < 12; ++t) {
        vCases.push_back({kTriangleNames[t], box, [t](const xgm::VFTriangleMesh&) { return OneTriangle(t); }});
    }
    vCases.push_back({"one face of the box", box, [](const xgm::VFTriangleMesh& m) {
                          return mrtest::SelectWhere(m, [](const Wm4::Vector3f& c) { return c.Z() > 9.99f; });
                      }});
    // A flat patch of 8 x 8 cells turned off the axes: its float corners
    // leave the plane by rounding only.
    vCases.push_back({"a turned flat patch",
                      [](xgm::VFTriangleMesh& m) {
                          usermodels::AddPatch(m, -3.0f, 2.0f, 7.0f, 12.0f, 8, false);
                          Wm4::Matrix3f R;
                          R.FromAxisAngle(
                              Wm4::Vector3f(0.3f, -0.5f, 0.81f) / Wm4::Vector3f(0.3f, -0.5f, 0.81f).Length(), 0.7f);
                          for (auto it = m.VerticesBegin(); it != m.VerticesEnd(); ++it) {
                              m.SetVertex(*it, R * m.GetVertexRef(*it) + Wm4::Vector3f(40.0f, -25.0f, 13.0f));
                          }
                      },
                      [](const xgm::VFTriangleMesh& m) {
                          return mrtest::SelectWhere(m, [](const Wm4::Vector3f&) { return true; });
                      }});
    // One long thin triangle, as CAD exports put along a box's edge.
    vCases.push_back({"a long thin triangle",
                      [](xgm::VFTriangleMesh& m) {
                          const unsigned a = m.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
                          const unsigned b = m.AppendVertex(Wm4::Vector3f(100.0f, 0.0f, 0.0f));
                          const unsigned c = m.AppendVertex(Wm4::Vector3f(50.0f, 0.01f, 0.0f));
                          m.AppendTriangle(a, b, c);
                      },
                      [](const xgm::VFTriangleMesh&) { return OneTriangle(0); }});
    return vCases;
}

TEST_F(FitPrimitiveToolTest, BestFitSphereOfFacesInOnePlaneIsRefusedAndWritesNothing)
{
    for (const FlatCase& c : FlatCases()) {
        SCOPED_TRACE(c.pName);
        const std::shared_ptr<MeshSO> pObject = MakeObject(c.fill);
        m_Rig.pScene->AddSceneObject(pObject, true);
        const std::vector<unsigned char> before = Bytes(pObject);
        auto pTool = Start(c.select(*pObject->GetSurface()->GetMesh()), pObject);
        ASSERT_NE(pTool, nullptr);
        pTool->SetPrimitiveType(xgm::FitPrimitive::SphereBestFit);
        const size_t nEntries = m_Rig.pHistory->GetSize();
        m_Rig.pErrors->vReports.clear();

        const int nAction = pTool->GetAcceptAction();
        const xgm::FitPrimitive::FitROI& f = pTool->GetFitOperator()->GetFitROIs().at(0);
        double fNear = 0.0, fFar = 0.0;
        DistanceRange(f.PrimitiveMesh, AsDouble(f.PrimitiveFrame.GetOrigin()), fNear, fFar);
        EXPECT_EQ(nAction, ToolActionStayActive)
            << "a sphere of radius " << fFar << " about " << f.PrimitiveFrame.GetOrigin()[0] << ", "
            << f.PrimitiveFrame.GetOrigin()[1] << ", " << f.PrimitiveFrame.GetOrigin()[2];
        EXPECT_EQ(m_Rig.pErrors->vReports, std::vector<std::string>{"fatal 101"});
        EXPECT_NE(pTool->GetRefusal().find("one plane"), std::string::npos) << pTool->GetRefusal();
        EXPECT_EQ(f.PrimitiveMesh.GetTriangleCount(), 0u) << "the preview shows no sphere";
        EXPECT_EQ(Bytes(pObject), before);
        EXPECT_EQ(m_Rig.pHistory->GetSize(), nEntries);
        EXPECT_EQ(m_Rig.pManager->GetActiveTool(), pTool) << "the tool stays for another type";

        // Another primitive type fits the same faces and is accepted.
        pTool->SetPrimitiveType(xgm::FitPrimitive::SphereFromPlane);
        EXPECT_EQ(pTool->GetAcceptAction(), ToolActionApply);
        EXPECT_TRUE(pTool->GetRefusal().empty()) << pTool->GetRefusal();
        m_Rig.pManager->CancelAllTools(false);
        EXPECT_EQ(Bytes(pObject), before);
        m_Rig.pScene->RemoveSceneObject(pObject);
    }
}

// The model the giant sphere left: a 12-triangle box and, as a second shell,
// a 32 x 32 sphere of radius 2.6e16 touching its face y = 0 from outside (the
// best-fit sphere of a triangle of that face). A best-fit sphere of a patch
// of the box and the near part of the big sphere stopped the program in Wild
// Magic's square root of a negative number (the fit's algebraic start loses
// every digit at coordinates of 1e16), or made a sphere of the wrong size and
// place. Each shell gets its own sphere: the big sphere's patch gives back the
// big sphere.
TEST_F(FitPrimitiveToolTest, BestFitSphereOfAPatchOfAHugeSphereIsThatSphereAndDoesNotStopTheProgram)
{
    const double R = 2.6e16;
    const Wm4::Vector3d vCentre(5.0, -R, 5.0);
    const std::shared_ptr<MeshSO> pObject = MakeObject([&](xgm::VFTriangleMesh& m) {
        usermodels::AddCoarseBox(m, usermodels::V3(0, 0, 0), usermodels::V3(10, 10, 10));
        xgm::VFTriangleMesh sphere;
        xgm::SphereGenerator gen;
        gen.m_fRadius = float(R);
        gen.m_nStacks = 32;
        gen.m_nSlices = 32;
        gen.m_vOrigin = Wm4::Vector3f(float(vCentre[0]), float(vCentre[1]), float(vCentre[2]));
        gen.m_vAxisX = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
        gen.m_vAxisY = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
        gen.m_vAxisZ = Wm4::Vector3f(0.0f, -1.0f, 0.0f);
        gen.Generate(sphere);
        xgm::IDMap vertexMap(xgm::IDMap::Sparse), triangleMap(xgm::IDMap::Sparse);
        m.InsertMeshAtIDs(sphere, vertexMap, &triangleMap, nullptr, nullptr, nullptr, false);
    });
    m_Rig.pScene->AddSceneObject(pObject, true);
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    ASSERT_EQ(mesh.GetTriangleCount(), 12u + 1984u);
    // The triangles nearest the box's centre: the box and part of the sphere.
    std::vector<std::pair<float, unsigned>> vByDistance;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        vByDistance.emplace_back(((p[0] + p[1] + p[2]) / 3.0f - Wm4::Vector3f(5.0f, 5.0f, 5.0f)).Length(), *it);
    }
    std::sort(vByDistance.begin(), vByDistance.end());
    for (size_t nPatch : {size_t(296), size_t(1000)}) {
        SCOPED_TRACE(nPatch);
        Triangles patch;
        for (size_t k = 0; k < nPatch; ++k) {
            patch.insert(vByDistance[k].second);
        }
        const std::vector<unsigned char> before = Bytes(pObject);
        auto pTool = Start(patch, pObject);
        ASSERT_NE(pTool, nullptr);
        pTool->SetPrimitiveType(xgm::FitPrimitive::SphereBestFit);
        ASSERT_EQ(pTool->GetFitOperator()->GetFitROIs().size(), 2u) << "the box and the sphere's patch";
        EXPECT_EQ(pTool->GetAcceptAction(), ToolActionApply) << pTool->GetRefusal();
        for (const xgm::FitPrimitive::FitROI& f : pTool->GetFitOperator()->GetFitROIs()) {
            const Wm4::Vector3d c = AsDouble(f.PrimitiveFrame.GetOrigin());
            double fNear = 0.0, fFar = 0.0;
            DistanceRange(f.PrimitiveMesh, c, fNear, fFar);
            ASSERT_GT(f.PrimitiveMesh.GetTriangleCount(), 0u);
            if (f.vTriangles.size() == 12u) {
                // The box's corners lie on the sphere of radius 5 sqrt(3)
                // about its centre, its face centres inside it.
                EXPECT_LT((c - Wm4::Vector3d(5.0, 5.0, 5.0)).Length(), 1e-4);
                EXPECT_GT(fNear, 5.0);
                EXPECT_LT(fFar, 5.0 * std::sqrt(3.0));
            } else {
                Triangles sPart;
                for (size_t k = 12; k < nPatch; ++k) {
                    sPart.insert(vByDistance[k].second);
                }
                const double fTolerance = TessellatedSphereTolerance(mesh, sPart, vCentre, R);
                EXPECT_LT((c - vCentre).Length(), fTolerance);
                EXPECT_NEAR(fNear, R, fTolerance);
                EXPECT_NEAR(fFar, R, fTolerance);
            }
        }
        m_Rig.pManager->CancelAllTools(false);
        EXPECT_EQ(Bytes(pObject), before);
    }
}

// The user's dense model: a latitude-longitude sphere of radius 10 with a
// million triangles, as a scan brings it. A best-fit sphere of a patch
// painted on it, small (a cap of about 6 degrees across) or large, is the
// sphere itself; the samples' centroids lie inside it by at most a few 1e-5.
TEST_F(FitPrimitiveToolTest, BestFitSphereOfAPatchOfAMillionTriangleSphereIsThatSphere)
{
    const std::shared_ptr<MeshSO> pObject =
        MakeObject([](xgm::VFTriangleMesh& m) { usermodels::AddLatLongSphere(m, 700, 715, 10.0f); });
    m_Rig.pScene->AddSceneObject(pObject, true);
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    ASSERT_GT(mesh.GetTriangleCount(), 999000u);
    struct Patch
    {
        Wm4::Vector3f vAt;
        float fRadius;
    };
    for (const Patch& p :
         {Patch{Wm4::Vector3f(6.0f, 0.0f, 8.0f), 0.5f}, Patch{Wm4::Vector3f(0.0f, -10.0f, 0.0f), 6.0f}}) {
        SCOPED_TRACE(p.fRadius);
        const std::vector<unsigned> vPainted = usermodels::PaintedDisc(mesh, p.vAt, p.fRadius);
        ASSERT_GT(vPainted.size(), 100u);
        auto pTool = Start(Triangles(vPainted.begin(), vPainted.end()), pObject);
        ASSERT_NE(pTool, nullptr);
        pTool->SetPrimitiveType(xgm::FitPrimitive::SphereBestFit);
        EXPECT_EQ(pTool->GetAcceptAction(), ToolActionApply) << pTool->GetRefusal();
        const xgm::FitPrimitive::FitROI& f = pTool->GetFitOperator()->GetFitROIs().at(0);
        const Wm4::Vector3d c = AsDouble(f.PrimitiveFrame.GetOrigin());
        double fNear = 0.0, fFar = 0.0;
        DistanceRange(f.PrimitiveMesh, c, fNear, fFar);
        const double fTolerance =
            TessellatedSphereTolerance(mesh, Triangles(vPainted.begin(), vPainted.end()), Wm4::Vector3d(0, 0, 0), 10.0);
        EXPECT_LT(c.Length(), fTolerance);
        EXPECT_NEAR(fNear, 10.0, fTolerance);
        EXPECT_NEAR(fFar, 10.0, fTolerance);
        m_Rig.pManager->CancelAllTools(false);
    }
}

TEST_F(FitPrimitiveToolTest, TheActivationNodeRestoresTheSelectedTriangles)
{
    auto pTool = std::make_shared<FitPrimitiveTool>();
    EXPECT_EQ(pTool->GetPrimitiveCount(), 0u);
    EXPECT_EQ(pTool->GetPrimitiveTransform(0), nullptr);
    pTool->SetSelectedTriangles({7, 8});
    const std::shared_ptr<ToolHistoryNode> pNode = pTool->MakeActivationChangedHistoryNode(true);
    EXPECT_EQ(pNode->Describe(), "[FitPrimitiveTool - ActivationChanged (Activated)]");
    EXPECT_EQ(pNode->GetType(), 1);
    pTool->SetSelectedTriangles({1});
    pNode->Apply(pTool, true);
    EXPECT_EQ(pTool->GetSelectedTrianglesConst(), std::set<int>({7, 8}));
    EXPECT_TRUE(FitPrimitiveToolBuilder().UsesAcceptCancel());
}

}  // namespace
}  // namespace test
}  // namespace fc
