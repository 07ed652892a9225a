// The fit primitive tool in a real tool manager, started from the face
// selection: one primitive per patch up to five patches, single-primitive
// mode from six, adapters refreshed by a refit, the region replaced by a
// primitive shell and undone exactly, new objects named after the ones that
// exist, and an edit that cannot be computed cancelling the tools with
// nothing recorded.

#include <gtest/gtest.h>

#include <cmath>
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
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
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

    std::shared_ptr<FitPrimitiveTool> Start(const Triangles& triangles)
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
        m_Rig.pHistory->PushInteractionGuard();
        return std::dynamic_pointer_cast<FitPrimitiveTool>(m_Rig.Activate(
            FitPrimitiveTool::TypeID, {m_pSphere}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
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
