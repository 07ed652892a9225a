// The mend of the flat triangles a boolean's join leaves in its welded
// result, on small closed patches cut out of such results: corners of the
// seam at one point to the float positions' precision are merged, the rest
// of the surface kept as it faced.

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Operators/FlatTriangleMend.h"
#include "Operators/MeshBoolean.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

using xgm::FlatTriangleMend;
using xgm::MeshBoolean;
using xgm::VFTriangleMesh;
using V3 = Wm4::Vector3f;

// A fan of triangles around an inner patch, closed by an apex on its inner
// side, as corner ids into vPoints (the patch's triangles as listed, then one
// triangle to the apex on every open edge).
struct Patch
{
    std::vector<V3> vPoints;
    std::vector<std::array<unsigned, 3>> vTriangles;
    V3 vApex;
};

void BuildClosed(const Patch& patch, VFTriangleMesh& mesh)
{
    std::vector<unsigned> vIDs;
    for (const V3& p : patch.vPoints) {
        vIDs.push_back(mesh.AppendVertex(p));
    }
    for (const auto& t : patch.vTriangles) {
        ASSERT_NE(mesh.AppendTriangle(vIDs[t[0]], vIDs[t[1]], vIDs[t[2]]), xgm::IMesh::InvalidID);
    }
    std::vector<std::pair<unsigned, unsigned>> vOpen;
    for (unsigned e = 0; e < mesh.GetMaxEdgeID(); ++e) {
        if (mesh.IsEdge(e) && mesh.IsBoundaryEdge(e)) {
            unsigned v[2], t[2];
            mesh.GetEdge(e, v, t);
            // The open edge as its triangle runs it, closed the other way.
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t[0] != xgm::IMesh::InvalidID ? t[0] : t[1]);
            const bool bForward = (pTri[0] == v[0] && pTri[1] == v[1]) || (pTri[1] == v[0] && pTri[2] == v[1]) ||
                                  (pTri[2] == v[0] && pTri[0] == v[1]);
            vOpen.emplace_back(bForward ? v[1] : v[0], bForward ? v[0] : v[1]);
        }
    }
    const unsigned nApex = mesh.AppendVertex(patch.vApex);
    for (const auto& e : vOpen) {
        ASSERT_NE(mesh.AppendTriangle(e.first, e.second, nApex), xgm::IMesh::InvalidID);
    }
    ASSERT_EQ(mesh.CountOpenEdges(), 0u);
}

// The boolean's own edits on a mesh without UV layers: the merge keeps vKeep
// where it is and refuses where the surface would not stay manifold.
bool Merge(VFTriangleMesh& mesh, unsigned vErase, unsigned vKeep)
{
    const unsigned eID = mesh.FindEdge(vErase, vKeep);
    if (eID == xgm::IMesh::InvalidID) {
        return false;
    }
    VFTriangleMesh::EdgeCollapseInfo info;
    mesh.FillCollapseInfo(eID, info, false, vKeep);
    info.bAllowBoundary = false;
    info.bKeepFixed = true;
    if (!mesh.CanCollapseEdge(eID, &info, false)) {
        return false;
    }
    V3 vAt;
    mesh.GetVertex(vKeep, vAt);
    unsigned vRemoved = xgm::IMesh::InvalidID, vKept = xgm::IMesh::InvalidID;
    mesh.CollapseEdge(eID, &vRemoved, &vKept, false, &info);
    if (vRemoved != vErase || mesh.IsVertex(vRemoved) || vKept != vKeep) {
        return false;
    }
    mesh.SetVertex(vKeep, vAt);
    return true;
}

double SignedVolume(const VFTriangleMesh& mesh)
{
    double dVolume = 0.0;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            V3 v[3];
            mesh.GetTriVertices(t, v);
            const Wm4::Vector3d a(v[0][0], v[0][1], v[0][2]), b(v[1][0], v[1][1], v[1][2]),
                c(v[2][0], v[2][1], v[2][2]);
            dVolume += a.Dot(b.Cross(c)) / 6.0;
        }
    }
    return dVolume;
}

// The area of the patch's own triangles (the apex's left out).
double PatchArea(const Patch& patch)
{
    double dArea = 0.0;
    for (const auto& t : patch.vTriangles) {
        const V3& a = patch.vPoints[t[0]];
        const V3& b = patch.vPoints[t[1]];
        const V3& c = patch.vPoints[t[2]];
        const Wm4::Vector3d u(b[0] - a[0], b[1] - a[1], b[2] - a[2]), v(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
        dArea += 0.5 * u.Cross(v).Length();
    }
    return dArea;
}

unsigned CountFlat(const VFTriangleMesh& mesh, double dHeight)
{
    unsigned n = 0;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            V3 v[3];
            mesh.GetTriVertices(t, v);
            n += MeshBoolean::TriangleIsFlat(v, dHeight) ? 1 : 0;
        }
    }
    return n;
}

struct MendCase
{
    const char* pName;
    Patch patch;
    // The height below which the result counted a triangle flat (a
    // millionth of the whole result's diagonal, not this patch's).
    double dHeight;
    unsigned nFlatBefore;
    // Corners merged away by the mend.
    unsigned nMergedCorners;
};

// Where a 998,000-triangle scan of a sphere met the face of a coarse box
// (scene units, the scan scaled into a box of side 2): three corners of the
// seam on the box's face within 0.3 millionths of one another, in four flat
// triangles (one on all three of them), inside a ring of five. Merging any
// two of them keeps one of the others' triangles flat until the third is
// merged too; the mend used to make no merge there and the boolean refused
// its result as holding a triangle of no area.
const V3 kRing[5] = {V3(0.22591381f, 0.11490235f, -0.96435469f), V3(0.22449103f, 0.11629673f, -0.96443647f),
                     V3(0.22574607f, 0.11262431f, -0.96530527f), V3(0.22591785f, 0.11242685f, -0.96522462f),
                     V3(0.22591378f, 0.081712067f, -0.82150805f)};
const V3 kApex(0.12f, 0.1f, -0.9f);

Patch ThreeSeamCornersAtOnePoint()
{
    Patch patch;
    patch.vPoints.assign(kRing, kRing + 5);
    patch.vPoints.push_back(V3(0.22591379f, 0.11262093f, -0.96523356f));  // 5
    patch.vPoints.push_back(V3(0.22591379f, 0.11262121f, -0.96523362f));  // 6
    patch.vPoints.push_back(V3(0.22591379f, 0.11262103f, -0.96523362f));  // 7
    patch.vTriangles = {{5, 6, 0}, {1, 0, 6}, {1, 6, 7}, {5, 7, 6}, {1, 7, 2},
                        {5, 2, 7}, {2, 5, 3}, {4, 3, 5}, {4, 5, 0}};
    patch.vApex = kApex;
    return patch;
}

// The same ring with two seam corners at one point (the pair the mend has
// always merged).
Patch TwoSeamCornersAtOnePoint()
{
    Patch patch;
    patch.vPoints.assign(kRing, kRing + 5);
    patch.vPoints.push_back(V3(0.22591379f, 0.11262093f, -0.96523356f));  // 5
    patch.vPoints.push_back(V3(0.22591379f, 0.11262121f, -0.96523362f));  // 6
    patch.vTriangles = {{5, 6, 0}, {1, 0, 6}, {1, 6, 2}, {5, 2, 6}, {2, 5, 3}, {4, 3, 5}, {4, 5, 0}};
    patch.vApex = kApex;
    return patch;
}

void PrintTo(const MendCase& c, std::ostream* pOut)
{
    *pOut << c.pName;
}

// Elsewhere on the same seam: two corners 0.7 millionths apart, the edge
// between them in two flat triangles, one of whose far corners has only
// three triangles; with the two corners one point, its triangles on either
// side lie back to back (a fin the join folded out), so the two corners'
// merge, which would make them twins, is refused until that corner goes.
Patch TwoSeamCornersBesideAFin()
{
    Patch patch;
    patch.vPoints = {V3(0.22406326f, -0.95543385f, -0.17590582f),  // 0, the two corners
                     V3(0.22406276f, -0.95543408f, -0.17590544f),  // 1
                     V3(0.22546452f, -0.95590264f, -0.17524558f),  // 2, the fin's corner
                     V3(0.22576755f, -0.95578873f, -0.17496145f),  // 3
                     V3(0.22388536f, -0.95559913f, -0.17605552f),  // 4
                     V3(0.22162683f, -0.95501709f, -0.17730856f),  // 5
                     V3(0.22591378f, -0.95586896f, -0.17492664f),  // 6
                     V3(0.22405082f, -0.95544016f, -0.17589605f),  // 7
                     V3(0.22387734f, -0.95560187f, -0.1760442f)};  // 8
    patch.vTriangles = {{1, 0, 2}, {0, 1, 4}, {0, 4, 5}, {3, 2, 0}, {6, 0, 5}, {6, 3, 0},
                        {1, 7, 8}, {1, 2, 3}, {8, 4, 1}, {7, 1, 3}, {4, 8, 5}};
    patch.vApex = V3(0.2f, -0.86f, -0.158f);
    return patch;
}

class FlatTriangleMendTest : public ::testing::TestWithParam<MendCase>
{
};

TEST_P(FlatTriangleMendTest, SeamCornersAtOnePointAreMergedAndTheSurfaceKeepsFacingAsBefore)
{
    const MendCase& c = GetParam();
    VFTriangleMesh mesh;
    ASSERT_NO_FATAL_FAILURE(BuildClosed(c.patch, mesh));
    ASSERT_EQ(CountFlat(mesh, c.dHeight), c.nFlatBefore);
    const unsigned nVertices = mesh.GetVertexCount(), nTriangles = mesh.GetTriangleCount();
    const double dVolume = SignedVolume(mesh);
    ASSERT_GT(dVolume, 0.0);

    FlatTriangleMend mend(
        mesh, c.dHeight, [&mesh](unsigned eID) { return mesh.FlipEdge(eID); },
        [&mesh](unsigned vErase, unsigned vKeep) { return Merge(mesh, vErase, vKeep); });
    mend.Run([&mesh, &c](unsigned t) {
        V3 v[3];
        mesh.GetTriVertices(t, v);
        return MeshBoolean::TriangleIsFlat(v, c.dHeight);
    });

    EXPECT_EQ(mend.GetLeft(), 0);
    EXPECT_EQ(CountFlat(mesh, c.dHeight), 0u);
    EXPECT_EQ(mesh.GetVertexCount(), nVertices - c.nMergedCorners);
    EXPECT_EQ(mesh.GetTriangleCount(), nTriangles - 2 * c.nMergedCorners);
    EXPECT_EQ(mesh.CountOpenEdges(), 0u);
    // No point of the patch moved by more than the flat height (the corners
    // merged lay within it of one another, the fin was as thin): the volume
    // stays within that height over the patch's area.
    EXPECT_NEAR(SignedVolume(mesh), dVolume, c.dHeight * PatchArea(c.patch));
}

INSTANTIATE_TEST_SUITE_P(Seams, FlatTriangleMendTest,
                         ::testing::Values(MendCase{"ThreeCorners", ThreeSeamCornersAtOnePoint(), 3.08263e-06, 4, 2},
                                           MendCase{"TwoCorners", TwoSeamCornersAtOnePoint(), 3.08263e-06, 2, 1},
                                           MendCase{"TwoCornersBesideAFin", TwoSeamCornersBesideAFin(), 3.08263e-06, 2,
                                                    2}),
                         [](const ::testing::TestParamInfo<MendCase>& info) { return std::string(info.param.pName); });

}  // namespace
