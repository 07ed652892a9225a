// The slice renderer's face colours: none without a slice result (a tool
// without an object), red before the first slicing, the pale first-slice
// colour for a part standing on the lowest slice and the palette colour of
// its component for a part that starts higher up.

#include <gtest/gtest.h>

#include <memory>

#include "AnalysisTools/SliceAnalysisTool.h"
#include "Operators/MeshSliceAnalysis.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/analysis/SliceComponentColorSource.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsEdits.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;

void AppendBox(xgm::VFTriangleMesh& mesh, const Vector3f& vMin, const Vector3f& vMax)
{
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(Vector3f((i & 1) ? vMax.X() : vMin.X(), (i & 2) ? vMax.Y() : vMin.Y(),
                                          (i & 4) ? vMax.Z() : vMin.Z()));
    }
    const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

TEST(SliceComponentColorSourceTest, FacesAreColouredByTheirSliceComponent)
{
    // No tool, and a tool without an object: no slice result.
    SA_OverhangObjectSource none(nullptr, nullptr);
    EXPECT_EQ(none.GetFaceColor(0), Vector4f(1, 1, 1, 0));
    SA_OverhangObjectSource unbound(nullptr, std::make_shared<SliceAnalysisTool>());
    EXPECT_EQ(unbound.GetFaceColor(0), Vector4f(1, 1, 1, 0));
    EXPECT_EQ(unbound.GetBackFaceColor(0), Vector4f(1, 1, 1, 1));

    // A block, and a second one floating above it (triangles 12 on).
    auto pSurface = std::make_shared<xgm::GSurface>();
    AppendBox(*pSurface->GetMesh(), Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    AppendBox(*pSurface->GetMesh(), Vector3f(10, 6, 0), Vector3f(12, 8, 2));
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    auto pTool = std::make_shared<SliceAnalysisTool>();
    pTool->SetTarget(pObject);
    pTool->ResetToDefaults();
    SA_OverhangObjectSource source(pSurface->GetMesh(), pTool);
    EXPECT_EQ(source.GetFaceColor(0), Vector4f(0.83f, 0.07f, 0.07f, 1.0f)) << "not sliced yet";

    ASSERT_TRUE(pTool->Compute());
    EXPECT_EQ(source.GetFaceColor(0), Vector4f(0.95f, 1.0f, 0.95f, 1.0f));
    int nID = 0;
    bool bFirst = true;
    ASSERT_TRUE(pTool->GetSliceSet(false)->GetComponentInfo(12, nID, bFirst));
    EXPECT_FALSE(bFirst);
    EXPECT_EQ(source.GetFaceColor(12), MeshUtils::GetFaceGroupColor(unsigned(nID)));
    pTool->Shutdown();
}

}  // namespace
}  // namespace fc
