// Supports of a hollowed model, made the way a user makes them: Hollow with
// its automatic escape holes, accept, then the overhang tool's Generate. No
// support post may start or end inside the sealed cavity (a post there could
// never be taken out of the print); the model's outside keeps its supports.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AnalysisTools/OverhangTool.h"
#include "EditTools/HollowTool.h"
#include "Operators/OverhangTracker.h"
#include "OutsideMeshTools.h"
#include "OverhangTestUtil.h"
#include "ScratchFolder.h"
#include "ShellTestKit.h"
#include "fabrication/SupportPostGraph.h"
#include "geometry/XForm3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh_processing/MeshGenerators.h"

namespace {

using fc::HollowTool;
using fc::OverhangTool;

struct HollowedSupportRig : fc::test::ShellRig
{
    HollowedSupportRig()
    {
        RegisterBuilder(HollowTool::TypeID, std::make_shared<fc::HollowToolBuilder>());
        RegisterBuilder(OverhangTool::TypeID, std::make_shared<fc::OverhangToolBuilder>());
        pScene->SetUnits(3, false);
    }

    template <class T>
    std::shared_ptr<T> Start(int nType)
    {
        return std::dynamic_pointer_cast<T>(
            pManager->ActivateTool(nType, pScene->GetSelection(), nullptr, nullptr, false));
    }
};

std::shared_ptr<fc::MeshSO> SphereObject(float fRadius, int nStacks, int nSlices, const Wm4::Vector3f& vCentre)
{
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = fRadius;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
    auto pMesh = new xgm::VFTriangleMesh();
    sphere.Generate(*pMesh);
    for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
        if (pMesh->IsVertex(v)) {
            Wm4::Vector3f p;
            pMesh->GetVertex(v, p);
            pMesh->SetVertex(v, p + vCentre);
        }
    }
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

using overhangtest::CountPosts;
using overhangtest::PostCount;

struct HollowedModel
{
    const char* pName;
    std::function<std::shared_ptr<fc::MeshSO>()> make;
    // Whether the outside itself overhangs (a ball's lower half does, a box
    // standing on its base does not).
    bool bOutsideNeedsSupports;
};

void PrintTo(const HollowedModel& model, std::ostream* pOut)
{
    *pOut << model.pName;
}

const HollowedModel kModels[] = {
    {"Ball", [] { return SphereObject(20.0f, 24, 32, Wm4::Vector3f(0, 20, 0)); }, true},
    {"CoarseBox", [] { return fc::test::MakeGridBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(30, 25, 30), 1); },
     false},
    {"Table",
     [] {
         // A 48 mm slab 12 mm thick on four 12 mm legs 24 mm tall.
         auto pTable = std::make_shared<fc::MeshSO>();
         pTable->SetSurface(overhangtest::MakeSurface(overhangtest::TableCells(4, 2), 12.0f));
         return pTable;
     },
     true},
};

class HollowedSupports : public ::testing::TestWithParam<HollowedModel>
{
};

// The model hollowed with its automatic escape holes and given supports, as
// a user does it: Hollow, Accept, then the overhang tool's Generate.
struct SupportedHollow
{
    std::shared_ptr<fc::MeshSO> pObject;
    // The inner shell before the holes were drilled.
    xgm::VFTriangleMesh innerShell;
    unsigned nTrianglesBeforeSupports = 0;
    PostCount posts;
};

void HollowAndSupport(HollowedSupportRig& rig, const HollowedModel& model, SupportedHollow& result)
{
    result.pObject = rig.AddSelected(model.make());
    auto pHollow = rig.Start<HollowTool>(HollowTool::TypeID);
    ASSERT_NE(pHollow, nullptr);
    pHollow->GetParameterSet()->SetIntValue(HollowTool::kSolidResolution, 32);
    pHollow->GetParameterSet()->SetIntValue(HollowTool::kMeshResolution, 32);
    pHollow->PushSettingsToOperator();
    pHollow->AutoGenerateHoles();
    ASSERT_FALSE(pHollow->GetHoles().empty());
    const std::shared_ptr<xgm::GSurface> pInner = pHollow->GetResult();
    ASSERT_NE(pInner, nullptr);
    result.innerShell = xgm::VFTriangleMesh(*pInner->GetMesh());
    ASSERT_GT(result.innerShell.GetTriangleCount(), 0u);
    rig.pManager->AcceptActiveTool();
    ASSERT_EQ(rig.pManager->GetActiveTool(), nullptr);
    ASSERT_TRUE(pHollow->GetFailedHoles().empty());

    auto pOverhang = rig.Start<OverhangTool>(OverhangTool::TypeID);
    ASSERT_NE(pOverhang, nullptr);
    if (!pOverhang->IsUpdated()) {
        pOverhang->Update();
    }
    pOverhang->EnsureOverhangsFound();
    result.nTrianglesBeforeSupports = result.pObject->GetSurface()->GetMesh()->GetTriangleCount();
    pOverhang->GenerateSupports(false, nullptr);
    const std::shared_ptr<xgm::SupportPostGraph> pGraph = pOverhang->GetTracker()->GetSupportGraph();
    if (pGraph) {
        result.posts = CountPosts(*pGraph, result.innerShell);
    }
    rig.pManager->CancelActiveTool();
}

TEST_P(HollowedSupports, NoPostStartsOrEndsInsideTheCavity)
{
    HollowedSupportRig rig;
    SupportedHollow hollow;
    HollowAndSupport(rig, GetParam(), hollow);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_EQ(hollow.posts.nInside, 0) << hollow.posts.nInside << " of " << hollow.posts.nPosts
                                       << " posts inside the cavity";
    if (GetParam().bOutsideNeedsSupports) {
        EXPECT_GT(hollow.posts.nPosts, 0);
        EXPECT_GT(hollow.pObject->GetSurface()->GetMesh()->GetTriangleCount(), hollow.nTrianglesBeforeSupports);
    }
    EXPECT_EQ(rig.AssertionReports(), "");
}

// The hollowed, supported model written as binary STL with +Z up (as the
// Export command writes it) slices with PrusaSlicer's command line.
TEST(HollowedSupportSlice, TheExportedBallSlices)
{
    if (outsidetools::FindProgram("prusa-slicer").empty()) {
        GTEST_SKIP() << "prusa-slicer is not installed (Debian package prusa-slicer): the result was not sliced";
    }
    HollowedSupportRig rig;
    SupportedHollow hollow;
    HollowAndSupport(rig, kModels[0], hollow);
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    ASSERT_GT(hollow.posts.nPosts, 0);
    const testsupport::ScratchFolder folder("hollowed_supports");
    const std::string sFolder = folder.Path();
    const std::string sPath = folder.File("ball.stl");
    xgm::MeshFileWriter writer(std::wstring(sPath.begin(), sPath.end()));
    writer.SetBinary(1);
    xgm::XForm3d zUp;
    zUp.SetRotation(Wm4::Matrix3d(1, 0, 0, 0, 0, -1, 0, 1, 0));
    writer.SetTransform(zUp);
    writer.AddObject(hollow.pObject->GetSurface().get());
    ASSERT_TRUE(writer.Write()) << writer.GetError();
    const outsidetools::SliceReport slice =
        outsidetools::RunPrusaSlicer(sPath, sPath + ".gcode", sFolder + "/prusa-slicer-settings");
    ASSERT_TRUE(slice.run.bStarted);
    EXPECT_FALSE(slice.run.bTimedOut);
    EXPECT_TRUE(slice.bSliced) << "exit " << slice.run.nExitCode << "\n" << slice.run.sOutput;
}

INSTANTIATE_TEST_SUITE_P(Models, HollowedSupports, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<HollowedModel>& info) {
                             return std::string(info.param.pName);
                         });

}  // namespace
