// The unwrap tool in a real tool manager: the parameter table activation
// gives, setters ignored while inactive, names that fill the free "Unwrap %d"
// numbers, the source left as it was, one undo removing every new object and
// redo bringing them back identical, and a closed shell adding nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChangeTestUtil.h"
#include "Core/ActionHistory.h"
#include "EditTools/UnwrapTool.h"
#include "ManagerTestUtil.h"
#include "Operators/SurfaceUnwrapper.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace fc {
namespace test {
namespace {

using Wm4::Vector3f;

// A 12-triangle box, one face group per side, or all in one group.
std::shared_ptr<xgm::GSurface> MakeBox(const Vector3f& vMin, bool bOneGroup)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    unsigned v[8];
    for (unsigned i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(vMin + Vector3f((i & 1) ? 2.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 3.0f : 0.0f));
    }
    const unsigned quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (unsigned s = 0; s < 6; ++s) {
        const unsigned* q = quads[s];
        const unsigned g = bOneGroup ? 0 : s;
        mesh.AppendTriangleInGroup(v[q[0]], v[q[1]], v[q[2]], g, 0);
        mesh.AppendTriangleInGroup(v[q[0]], v[q[2]], v[q[3]], g, 0);
    }
    return pSurface;
}

std::vector<std::wstring> Names(const Scene& scene)
{
    std::vector<std::wstring> v;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        v.push_back(pObject->GetName());
    }
    return v;
}

std::vector<float> Positions(const Scene& scene)
{
    std::vector<float> v;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        if (auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
            const xgm::VFTriangleMesh& mesh = *pMesh->GetSurface()->GetMesh();
            for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
                Vector3f p;
                mesh.GetVertex(*it, p);
                v.insert(v.end(), {p.X(), p.Y(), p.Z()});
            }
        }
    }
    return v;
}

class UnwrapToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(UnwrapTool::TypeID);
        registry.RegisterBuilder(UnwrapTool::TypeID, std::make_shared<UnwrapToolBuilder>());
    }

    std::shared_ptr<MeshSO> AddObject(const std::shared_ptr<xgm::GSurface>& pSurface, const wchar_t* pName)
    {
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        m_Rig.pScene->AddSceneObject(pObject, false);
        m_Rig.pScene->SetObjectName(pObject, pName, true);
        return pObject;
    }

    std::shared_ptr<UnwrapTool> Start(const std::shared_ptr<MeshSO>& pObject)
    {
        m_Rig.pScene->SelectObject(pObject, false, true);
        m_Rig.pHistory->PushInteractionGuard();
        return std::dynamic_pointer_cast<UnwrapTool>(m_Rig.Activate(UnwrapTool::TypeID, {pObject}));
    }

    ManagerRig m_Rig;
};

TEST_F(UnwrapToolTest, ActivationSetsTheDefaultsAndSettersWaitForAnActiveTool)
{
    auto pObject = AddObject(MakeBox(Vector3f(0, 0, 0), false), L"box");
    UnwrapTool idle;
    idle.SetElementMode(0);
    EXPECT_EQ(idle.GetElementMode(), 1) << "an inactive tool changes nothing";

    auto pTool = Start(pObject);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), 55);
    EXPECT_EQ(pTool->GetTypeName(), "Unwrap");
    EXPECT_EQ(pObject->GetOwner(), pTool.get());
    const ToolParameterSet& set = *pTool->GetParameterSet();
    int n = -1;
    float f = -1.0f;
    EXPECT_TRUE(set.GetIntValue("elementMode", n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(set.GetIntValue("algorithm", n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(set.GetIntValue("packingMode", n));
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(set.GetFloatValue("packingWidth", f));
    EXPECT_FLOAT_EQ(f, m_Rig.pManager->MillimetersToWorld(200.0f));
    EXPECT_TRUE(set.GetFloatValue("packingHeight", f));
    EXPECT_FLOAT_EQ(f, m_Rig.pManager->MillimetersToWorld(250.0f));
    EXPECT_TRUE(set.GetFloatValue("packingBorder", f));
    EXPECT_FLOAT_EQ(f, m_Rig.pManager->MillimetersToWorld(1.0f));

    pTool->SetAlgorithm(1);
    EXPECT_EQ(pTool->GetUnwrapper()->GetAlgorithm(), 1);
    pTool->SetPackingBorder(m_Rig.pManager->MillimetersToWorld(3.0f));
    EXPECT_NEAR(pTool->GetUnwrapper()->GetBorder(), 3.0f, 1e-5f);
    EXPECT_EQ(pTool->GetUnwrapper()->GetElementCount(), 6u);
    m_Rig.pManager->CancelActiveTool();
    EXPECT_EQ(m_Rig.pScene->GetObjects().size(), 1u) << "cancel adds nothing";
    EXPECT_EQ(pObject->GetOwner(), m_Rig.pScene.get());
}

TEST_F(UnwrapToolTest, AcceptNamesTheFreeNumbersLeavesTheSourceAndUndoesInOneStep)
{
    AddObject(MakeBox(Vector3f(20, 0, 0), true), L"Unwrap 1");
    AddObject(MakeBox(Vector3f(40, 0, 0), true), L"Unwrap 3");
    auto pObject = AddObject(MakeBox(Vector3f(-1, 0.5f, 2), false), L"box");
    const changetest::Snapshot before = changetest::TakeSnapshot(*pObject->GetSurface());
    const std::vector<float> vBefore = Positions(*m_Rig.pScene);

    auto pTool = Start(pObject);
    ASSERT_NE(pTool, nullptr);
    pTool->SetPackingMode(1);
    pTool->Update();
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());

    const std::vector<std::wstring> vNames = Names(*m_Rig.pScene);
    ASSERT_EQ(vNames.size(), 9u);
    const std::vector<std::wstring> vExpected = {L"Unwrap 1", L"Unwrap 3", L"box",      L"Unwrap 2", L"Unwrap 4",
                                                 L"Unwrap 5", L"Unwrap 6", L"Unwrap 7", L"Unwrap 8"};
    EXPECT_EQ(vNames, vExpected);
    EXPECT_TRUE(changetest::TakeSnapshot(*pObject->GetSurface()) == before) << "the source is only read";
    // In a line to the right of the source, each flat and facing up.
    const auto pFirst = std::dynamic_pointer_cast<MeshSO>(m_Rig.pScene->GetObjects()[3]);
    ASSERT_NE(pFirst, nullptr);
    const Wm4::AxisAlignedBox3f box = pFirst->GetSurface()->GetMesh()->GetBounds();
    EXPECT_NEAR(box.Min[0], 1.0f, 1e-4f);
    EXPECT_NEAR(box.Max[1], 0.5f, 1e-5f);
    EXPECT_EQ(pFirst->GetFilename(), "no_file");
    const std::vector<float> vAfter = Positions(*m_Rig.pScene);

    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(Names(*m_Rig.pScene), std::vector<std::wstring>({L"Unwrap 1", L"Unwrap 3", L"box"}));
    EXPECT_EQ(Positions(*m_Rig.pScene), vBefore);
    m_Rig.pHistory->Redo(false);
    EXPECT_EQ(Names(*m_Rig.pScene), vExpected);
    EXPECT_EQ(Positions(*m_Rig.pScene), vAfter);
}

TEST_F(UnwrapToolTest, AClosedShellGivesAFailedElementAndAcceptAddsNothing)
{
    auto pObject = AddObject(MakeBox(Vector3f(0, 0, 0), true), L"box");
    auto pTool = Start(pObject);
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetUnwrapper()->GetElementCount(), 1u);
    EXPECT_TRUE(pTool->GetUnwrapper()->GetElements()[0].bFailed);
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_EQ(m_Rig.pScene->GetObjects().size(), 1u);
    EXPECT_EQ(pObject->GetOwner(), m_Rig.pScene.get());
}

}  // namespace
}  // namespace test
}  // namespace fc
