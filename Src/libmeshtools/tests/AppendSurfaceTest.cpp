// Appending one surface to another: exactly the source's live elements
// arrive, UV layers stay aligned with the appended triangles and take the new
// material ids, the change record undoes and redoes it exactly, the octree
// flag files exactly the new triangles, and mismatched layer counts append no
// layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

#include "Brushes/AppendSurface.h"
#include "ChangeTestUtil.h"
#include "GSurfaceTestUtil.h"
#include "SceneTestUtil.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

typedef std::array<float, 9> Corners;

Corners CornersOf(const xgm::VFTriangleMesh& mesh, unsigned tID)
{
    Corners c;
    const unsigned* pTri = mesh.GetTriangle(tID);
    for (int j = 0; j < 3; ++j) {
        const Wm4::Vector3f& p = mesh.GetVertexRef(pTri[j]);
        for (int i = 0; i < 3; ++i) {
            c[3 * j + i] = p[i];
        }
    }
    return c;
}

std::set<unsigned> LiveTriangles(const xgm::VFTriangleMesh& mesh)
{
    return std::set<unsigned>(mesh.TrianglesBegin(), mesh.TrianglesEnd());
}

// The source (free triangle ids 2 and 5, two layers, materials 0 and 1) with
// layer 0's first two triangles naming materials 1 and 0; the target (free
// slots above its elements, two layers) with materials of its own on ids 0
// and 1, so that the appended ones move to 2 and 3.
struct AppendRig
{
    AppendRig()
    {
        surftest::BuildSampleSurface(source);
        source.GetUVLayer(0, false)->SetTriangleGroup(0, 1);
        source.GetUVLayer(0, false)->SetTriangleGroup(1, 0);
        changetest::BuildSampleSurface(target, 3);
        target.GetMaterialSet(true)->CreateMaterial("Paint");
        target.GetMaterialSet(true)->CreateMaterial("Glue");
    }

    xgm::GSurface source;
    xgm::GSurface target;
};

TEST(AppendSurfaceTest, ASourceWithFreeIdsAppendsExactlyItsLiveTrianglesWithAlignedLayers)
{
    AppendRig r;
    const xgm::VFTriangleMesh& sourceMesh = *r.source.GetMesh();
    const xgm::VFTriangleMesh& targetMesh = *r.target.GetMesh();
    ASSERT_FALSE(sourceMesh.IsCompact());
    const std::set<unsigned> oldTriangles = LiveTriangles(targetMesh);
    const unsigned nOldVertices = targetMesh.GetVertexCount();
    const changetest::Snapshot before = changetest::TakeSnapshot(r.target);

    auto pChange = std::make_shared<xgm::SurfaceChange>();
    AppendSurface(r.target, r.source, pChange, true, false);

    std::set<unsigned> usedSourceVertices;
    std::map<Corners, unsigned> sourceByCorners;
    for (auto it = sourceMesh.TrianglesBegin(); it != sourceMesh.TrianglesEnd(); ++it) {
        sourceByCorners[CornersOf(sourceMesh, *it)] = *it;
        const unsigned* pTri = sourceMesh.GetTriangle(*it);
        usedSourceVertices.insert(pTri, pTri + 3);
    }
    EXPECT_EQ(nOldVertices + usedSourceVertices.size(), targetMesh.GetVertexCount());
    EXPECT_EQ(oldTriangles.size() + sourceByCorners.size(), targetMesh.GetTriangleCount());

    // Every appended triangle is one source triangle, corner for corner, and
    // every layer has exactly the source layer's UVs on it.
    std::set<unsigned> matched;
    const std::map<unsigned, unsigned> materialIDs = {{0, 2}, {1, 3}};
    for (auto it = targetMesh.TrianglesBegin(); it != targetMesh.TrianglesEnd(); ++it) {
        if (oldTriangles.count(*it) != 0) {
            continue;
        }
        const auto found = sourceByCorners.find(CornersOf(targetMesh, *it));
        ASSERT_NE(sourceByCorners.end(), found) << "appended triangle " << *it;
        matched.insert(found->second);
        for (unsigned k = 0; k < 2; ++k) {
            SCOPED_TRACE("layer " + std::to_string(k));
            const xgm::UVLayerMesh& from = *r.source.GetUVLayer(k, false);
            const xgm::UVLayerMesh& to = *r.target.GetUVLayer(k, false);
            ASSERT_EQ(from.IsTriangle(found->second), to.IsTriangle(*it)) << "triangle " << *it;
            if (!to.IsTriangle(*it)) {
                continue;
            }
            Wm4::Vector2f uvFrom[3], uvTo[3];
            from.GetTriangleUVs(found->second, uvFrom);
            to.GetTriangleUVs(*it, uvTo);
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(uvFrom[j], uvTo[j]);
            }
            const unsigned nGroup = from.GetTriangleGroup(found->second);
            const auto material = materialIDs.find(nGroup);
            EXPECT_EQ(material == materialIDs.end() ? nGroup : material->second, to.GetTriangleGroup(*it));
        }
    }
    EXPECT_EQ(sourceByCorners.size(), matched.size());
    EXPECT_EQ(4u, r.target.GetMaterialSet()->GetMaterialCount());
    EXPECT_EQ("Wood", r.target.GetMaterialSet()->GetMaterial(2)->GetName());
    EXPECT_TRUE(changetest::SurfaceIsConsistent(r.target));

    const changetest::Snapshot after = changetest::TakeSnapshot(r.target);
    pChange->Apply(r.target, false, true);
    EXPECT_TRUE(before == changetest::TakeSnapshot(r.target));
    EXPECT_EQ(2u, r.target.GetMaterialSet()->GetMaterialCount());
    pChange->Apply(r.target, true, true);
    EXPECT_TRUE(after == changetest::TakeSnapshot(r.target));
    EXPECT_EQ(4u, r.target.GetMaterialSet()->GetMaterialCount());
}

// Undo gives back the target's stored form, its layers' id ranges and
// material counters included: the appended UV triangles raise each layer's
// ids past the old ones, and undo ends the range where it was (a combine
// undone, then redone from the start, must give the same bytes).
TEST(AppendSurfaceTest, UndoGivesBackTheTargetsStoredFormLayersIncluded)
{
    AppendRig r;
    const std::vector<unsigned char> before = surftest::StoredBytes(r.target);
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    AppendSurface(r.target, r.source, pChange, true, false);
    const std::vector<unsigned char> after = surftest::StoredBytes(r.target);
    ASSERT_GT(r.target.GetUVLayer(0, false)->GetMaxTriangleID(), 0u);

    pChange->Apply(r.target, false, true);
    EXPECT_TRUE(before == surftest::StoredBytes(r.target));
    pChange->Apply(r.target, true, true);
    EXPECT_TRUE(after == surftest::StoredBytes(r.target));
}

class AppendSurfaceOctreeTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(AppendSurfaceOctreeTest, TheOctreeFlagFilesExactlyTheAppendedTriangles)
{
    const bool bInsert = GetParam();
    std::shared_ptr<xgm::GSurface> pTarget = MakeBoxSurface(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    const std::shared_ptr<xgm::GSurface> pSource = MakeBoxSurface(Wm4::Vector3f(3, 0, 0), Wm4::Vector3f(4, 1, 1));
    const Wm4::AxisAlignedBox3f everywhere(-100, 100, -100, 100, -100, 100);
    std::vector<unsigned> vFiled;
    pTarget->GetOctree().CollectTrianglesInBox(everywhere, vFiled);
    ASSERT_EQ(12u, vFiled.size());

    AppendSurface(*pTarget, *pSource, nullptr, false, bInsert);
    vFiled.clear();
    pTarget->GetOctree().CollectTrianglesInBox(everywhere, vFiled);
    std::sort(vFiled.begin(), vFiled.end());
    std::vector<unsigned> vExpected;
    for (unsigned t = 0; t < (bInsert ? 24u : 12u); ++t) {
        vExpected.push_back(t);
    }
    EXPECT_EQ(vExpected, vFiled);
}

INSTANTIATE_TEST_SUITE_P(Flag, AppendSurfaceOctreeTest, ::testing::Bool());

TEST(AppendSurfaceTest, DifferentLayerCountsAreReportedAndAppendNoLayer)
{
    AppendRig r;
    const std::shared_ptr<xgm::GSurface> pTarget = MakeBoxSurface(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    xgm::DebugOutputCapture capture;
    AppendSurface(*pTarget, r.source, nullptr, true, false);
    EXPECT_NE(std::string::npos, capture.Text().find("append.GetNumUVLayers() == surf.GetNumUVLayers()"));
    EXPECT_EQ(22u, pTarget->GetMesh()->GetTriangleCount());
    EXPECT_EQ(2u, pTarget->GetMaterialSet()->GetMaterialCount());
    EXPECT_EQ(0u, pTarget->GetUVLayerCount());
}

}  // namespace
}  // namespace test
}  // namespace fc
