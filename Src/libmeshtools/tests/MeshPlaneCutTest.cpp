/*
 * Cuts meshes built in code with a plane and checks what is left: ids, topology, volumes and exact
 * undo. A builder makes a GSurface and FinishSurface gives it normals, groups and, on request, a
 * UV layer. A MeshPlaneCut is then configured, Validate computes the cut, whose pieces the getters
 * show, and GetChange edits the surface in place while filling a SurfaceChange. The state to
 * compare with, a Signature string or a volume, therefore has to be taken before GetChange.
 * Applying the change backwards must bring that string back, and several changes have to be undone
 * in reverse order.
 */
#include "Operators/MeshPlaneCut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChangeTestUtil.h"
#include "UVLayerTestUtil.h"
#include "VolumeTestUtil.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsSubMesh.h"

namespace xgm {
namespace {

// ---- Fixtures built in code ---------------------------------------------------------------

// A closed latitude/longitude sphere: poles and nStacks - 1 rings of nSlices
// vertices (an even nStacks puts a ring on z = cz).
void AddUVSphere(VFTriangleMesh& mesh, const Wm4::Vector3f& c, float r, int nStacks, int nSlices)
{
    // The vertices go in as the top pole, the rings from top to bottom and the bottom pole, and
    // the triangles then join neighbouring rows. With 12 stacks and 16 slices that is 11 rings, 2
    // + 11 * 16 = 178 vertices and 16 + 10 * 32 + 16 = 352 triangles. At least two stacks are
    // needed, since rings[0] is read without a test.
    const float pi = 3.14159265358979f;
    const unsigned top = mesh.AppendVertex(c + Wm4::Vector3f(0, 0, r));
    std::vector<std::vector<unsigned>> rings;
    for (int i = 1; i < nStacks; ++i) {
        const float phi = pi * static_cast<float>(i) / static_cast<float>(nStacks);
        std::vector<unsigned> ring;
        for (int j = 0; j < nSlices; ++j) {
            const float theta = 2.0f * pi * static_cast<float>(j) / static_cast<float>(nSlices);
            // The middle ring gets an exact zero, because the cosine of a float near pi / 2 is a
            // tiny number other than zero. With 12 stacks this is i = 6. A plane at z = cz then
            // meets these vertices exactly instead of passing beside them.
            const float z = (2 * i == nStacks) ? 0.0f : r * std::cos(phi);
            ring.push_back(mesh.AppendVertex(
                c + Wm4::Vector3f(r * std::sin(phi) * std::cos(theta), r * std::sin(phi) * std::sin(theta), z)));
        }
        rings.push_back(ring);
    }
    const unsigned bottom = mesh.AppendVertex(c + Wm4::Vector3f(0, 0, -r));
    const int n = nSlices;
    for (int j = 0; j < n; ++j) {
        // Seen from above, the ring runs counter-clockwise, so pole, j, j + 1 faces up. The fan at
        // the bottom pole takes its ring corners in the opposite order to face down.
        mesh.AppendTriangle(top, rings[0][j], rings[0][(j + 1) % n]);
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        for (int j = 0; j < n; ++j) {
            // Here a and b lie on the upper ring and d and e below them. Both triangles share the
            // diagonal a-e and run counter-clockwise seen from outside. The modulo joins the last
            // slice to the first, which closes the ring without a doubled column of vertices.
            const unsigned a = rings[i][j], b = rings[i][(j + 1) % n];
            const unsigned d = rings[i + 1][j], e = rings[i + 1][(j + 1) % n];
            mesh.AppendTriangle(a, d, e);
            mesh.AppendTriangle(a, e, b);
        }
    }
    for (int j = 0; j < n; ++j) {
        mesh.AppendTriangle(bottom, rings.back()[(j + 1) % n], rings.back()[j]);
    }
}

// A closed torus about the Z axis (outward normals).
void AddTorus(VFTriangleMesh& mesh, float R, float r, int nMajor, int nMinor)
{
    const float pi = 3.14159265358979f;
    std::vector<std::vector<unsigned>> v(nMajor);
    for (int i = 0; i < nMajor; ++i) {
        // The half step keeps vertices off the coordinate planes. With 12 minor steps the rows
        // next to z = 0 lie at 15 degrees, so at z = 0.259 and z = -0.259 for a tube of radius 1.
        // A cut at z = 0.05 thus crosses edges between rows and hits no vertex.
        const float u = 2.0f * pi * (static_cast<float>(i) + 0.5f) / static_cast<float>(nMajor);
        for (int j = 0; j < nMinor; ++j) {
            const float w = 2.0f * pi * (static_cast<float>(j) + 0.5f) / static_cast<float>(nMinor);
            const float rr = R + r * std::cos(w);
            v[i].push_back(mesh.AppendVertex(Wm4::Vector3f(rr * std::cos(u), rr * std::sin(u), r * std::sin(w))));
        }
    }
    for (int i = 0; i < nMajor; ++i) {
        for (int j = 0; j < nMinor; ++j) {
            // Both indices wrap, so the grid closes round the axis and round the tube and has no
            // border. 32 by 12 steps give 384 vertices and 768 triangles.
            const unsigned a = v[i][j], b = v[(i + 1) % nMajor][j];
            const unsigned c = v[(i + 1) % nMajor][(j + 1) % nMinor], d = v[i][(j + 1) % nMinor];
            mesh.AppendTriangle(a, b, c);
            mesh.AppendTriangle(a, c, d);
        }
    }
}

// Completes a surface whose triangles are already appended. Normals are estimated first, since
// Signature later compares them. The groups are set with or without UVs: 1 where the centroid has
// x >= 0 and 0 elsewhere, so a cut through the middle meets two old groups.
void FinishSurface(GSurface& surface, bool bUV)
{
    VFTriangleMesh& mesh = *surface.GetMesh();
    MeshUtils::EstimateNormals(mesh, 1, false);
    // Indexed by triangle id, hence sized by the largest id and not by the triangle count. An
    // entry left at -1 puts its triangle in no chart.
    std::vector<int> vCharts(mesh.GetMaxTriangleID(), -1);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const bool bRight = mesh.GetTriCentroid(*it).X() >= 0.0f;
        mesh.SetTriangleGroup(*it, bRight ? 1u : 0u);
        vCharts[*it] = bRight ? 1 : 0;
    }
    if (bUV) {
        uvtest::BuildChartLayer(mesh, *surface.GetUVLayer(0, true), vCharts);
    }
}

// The UV sphere of radius 2 with the two groups (x < 0, x >= 0) and a UV layer
// whose charts follow the groups.
std::shared_ptr<GSurface> MakeSphere(bool bUV = true, int nStacks = 12, int nSlices = 16)
{
    auto pSurface = std::make_shared<GSurface>();
    AddUVSphere(*pSurface->GetMesh(), Wm4::Vector3f(0, 0, 0), 2.0f, nStacks, nSlices);
    FinishSurface(*pSurface, bUV);
    return pSurface;
}

// The ring has radius 3 and its tube radius 1, which leaves a hole of radius about 2, and the unit
// sphere of the island sits in it without touching. Its 9 stacks are odd, so the rings nearest the
// middle lie at z = 0.174 and z = -0.174 and none on z = 0.
std::shared_ptr<GSurface> MakeTorus(bool bIsland)
{
    auto pSurface = std::make_shared<GSurface>();
    AddTorus(*pSurface->GetMesh(), 3.0f, 1.0f, 32, 12);
    if (bIsland) {
        AddUVSphere(*pSurface->GetMesh(), Wm4::Vector3f(0, 0, 0), 1.0f, 9, 16);
    }
    FinishSurface(*pSurface, false);
    return pSurface;
}

// A tetrahedron with its apex up: a horizontal cut crosses three edges.
std::shared_ptr<GSurface> MakeTetrahedron()
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(-0.5f, 0.866f, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(-0.5f, -0.866f, 0));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(0, 0, 1.5f));
    // Seen from above a, b, c run counter-clockwise, so a, c, b makes the base face down, and the
    // three sides face outward. Any other order would break the tests that look at the direction
    // of the caps.
    mesh.AppendTriangle(a, c, b);
    mesh.AppendTriangle(a, b, d);
    mesh.AppendTriangle(b, c, d);
    mesh.AppendTriangle(c, a, d);
    FinishSurface(*pSurface, false);
    return pSurface;
}

// Makes the cutting frame: its Z axis is the normal, and what lies on that side is the front,
// which a discarding cut keeps. The normal may have any length, since the local copy is normalised
// here, but it needs a direction. The random box test replaces one that is nearly zero for that
// reason.
Frame3f PlaneAt(const Wm4::Vector3f& origin, Wm4::Vector3f normal)
{
    normal.Normalize();
    Frame3f frame(origin);
    frame.SetFromNormal(normal);
    return frame;
}

// ---- Checks ---------------------------------------------------------------------------------

// Live vertices (id, position, normal) and triangles (id, corners, both
// groups), and UV layer 0: what an exact undo must bring back.
std::string Signature(GSurface& surface)
{
    const VFTriangleMesh& mesh = *surface.GetMesh();
    std::ostringstream out;
    // Nine significant digits tell any two different floats apart, so equal strings mean equal
    // coordinates and not just close ones. The ids are printed too: an undo that restores the
    // shape under other ids fails the comparison.
    out.precision(9);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Wm4::Vector3f& p = mesh.GetVertexRef(*it);
        Wm4::Vector3f n;
        mesh.GetNormal(*it, n);
        out << "v" << *it << ":" << p.X() << "," << p.Y() << "," << p.Z() << "/" << n.X() << "," << n.Y() << ","
            << n.Z() << ";";
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        out << "t" << *it << ":" << t[0] << "," << t[1] << "," << t[2] << ",g" << mesh.GetTriangleGroup(*it) << ","
            << mesh.GetTriangleSecondaryGroup(*it) << ";";
    }
    // A surface without UV layers adds nothing here. A cut that left a layer behind after its undo
    // would make the string longer and so be noticed.
    if (surface.GetUVLayerCount() > 0) {
        out << changetest::LayerSignature(*surface.GetUVLayer(0, false));
    }
    return out.str();
}

// Tallies the edges that break a closed manifold surface. An edge with one triangle is a boundary
// edge and one with three or more is non-manifold, while the usual two count in neither field. A
// closed, manifold result therefore shows zero twice.
struct EdgeCounts
{
    int nBoundary = 0;
    int nNonManifold = 0;
};

EdgeCounts CountEdges(const VFTriangleMesh& mesh)
{
    EdgeCounts counts;
    std::vector<unsigned> vTris;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        vTris.clear();
        mesh.GetEdgeTriangles(*it, vTris);
        // Slots holding InvalidID are not triangles. Counted along, such a slot would make a
        // boundary edge look like an inner one, and an open mesh would pass as closed.
        const long n = std::count_if(vTris.begin(), vTris.end(), [](unsigned t) { return t != IMesh::InvalidID; });
        counts.nBoundary += n == 1 ? 1 : 0;
        counts.nNonManifold += n > 2 ? 1 : 0;
    }
    return counts;
}

// Every triangle edge is met once in each direction by its two triangles.
bool ConsistentlyOriented(const VFTriangleMesh& mesh)
{
    // Counts each directed edge. Triangles 0, 1, 2 and 2, 1, 3 pass, since they run along their
    // common edge as 1 to 2 and as 2 to 1. 0, 1, 2 and 1, 2, 3 both run from 1 to 2 and fail. A
    // boundary edge occurs once and passes, so whether the mesh is closed has to be asked of
    // CountEdges.
    std::map<std::pair<unsigned, unsigned>, int> directed;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            if (++directed[{t[j], t[(j + 1) % 3]}] > 1) {
                return false;
            }
        }
    }
    return true;
}

// Floods from each triangle not yet seen, through shared edges. Two pieces that touch at a vertex
// alone still count as two, which is what the tests want of the halves of a cut.
int CountComponents(const VFTriangleMesh& mesh)
{
    std::vector<int> vSeen(mesh.GetMaxTriangleID(), 0);
    int nComponents = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (vSeen[*it]) {
            continue;
        }
        ++nComponents;
        std::vector<unsigned> vStack{*it};
        vSeen[*it] = 1;
        while (!vStack.empty()) {
            const unsigned t = vStack.back();
            vStack.pop_back();
            unsigned nbrs[3];
            mesh.GetTriNeighbourTris(t, nbrs);
            for (unsigned n : nbrs) {
                if (n != IMesh::InvalidID && !vSeen[n]) {
                    // Marked when pushed and not when popped, so a triangle reached from two
                    // neighbours enters the stack once.
                    vSeen[n] = 1;
                    vStack.push_back(n);
                }
            }
        }
    }
    return nComponents;
}

// No dead corner, no vertex without triangles, no triangle twice.
::testing::AssertionResult MeshIsSound(const VFTriangleMesh& mesh)
{
    // Holds the sorted corners of the triangles seen so far. Sorting makes the key independent of
    // start corner and winding: 4, 7, 9 and 9, 7, 4 give the same key, so two triangles lying back
    // to back are reported as well.
    std::set<std::vector<unsigned>> seen;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        std::vector<unsigned> key(t, t + 3);
        for (unsigned v : key) {
            if (!mesh.IsVertex(v)) {
                return ::testing::AssertionFailure() << "triangle " << *it << " names dead vertex " << v;
            }
        }
        std::sort(key.begin(), key.end());
        if (!seen.insert(key).second) {
            return ::testing::AssertionFailure() << "triangle " << *it << " repeats another";
        }
    }
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        // Vertices the cut has stripped of their last triangle must be removed with it. The loop
        // over the triangles cannot notice such leftovers, as no triangle names them.
        if (mesh.GetTriangleCount(*it) == 0) {
            return ::testing::AssertionFailure() << "vertex " << *it << " has no triangle";
        }
    }
    return ::testing::AssertionSuccess();
}

float SignedDistance(const Frame3f& plane, const Wm4::Vector3f& p)
{
    return plane.GetZAxis().Dot(p - plane.GetOrigin());
}

// ---- The cut x fill table: soundness and exact undo ----------------------------------------

struct TableCell
{
    // Plain numbers, handed as they are to SetCutType and SetFillType, so a cell also fixes the
    // values behind the enumerators the test compares them with. Fill 0 leaves the opening open.
    int nCutType;
    int nFillType;
    // The UV sphere, or the torus with a sphere in its hole (three loops, two
    // of them nested, on a surface of two components).
    bool bTorus = false;
};

// Builds the test's name, for example TorusCut4Fill0 for the cell {4, 0, true}. Names must be
// unique within the suite and made of letters, digits or underscores. The leading word keeps the
// cells {0, 2} and {0, 2, true} apart.
std::string CellName(const ::testing::TestParamInfo<TableCell>& info)
{
    return std::string(info.param.bTorus ? "Torus" : "Sphere") + "Cut" + std::to_string(info.param.nCutType) + "Fill" +
           std::to_string(info.param.nFillType);
}

// Carries no state of its own; each cell of the table builds a new surface and a new cut in the
// test body.
class PlaneCutTable : public ::testing::TestWithParam<TableCell>
{
};

TEST_P(PlaneCutTable, EditsSoundlyAndUndoesExactly)
{
    const TableCell cell = GetParam();
    auto pSurface = cell.bTorus ? MakeTorus(true) : MakeSphere();
    // MakeTorus finishes its surface without UVs, so one chart over all its triangles is laid
    // here. Both shapes then have a layer, and the check that bUV comes back true holds for every
    // cell.
    if (cell.bTorus) {
        std::vector<int> vCharts(pSurface->GetMesh()->GetMaxTriangleID(), 0);
        uvtest::BuildChartLayer(*pSurface->GetMesh(), *pSurface->GetUVLayer(0, true), vCharts);
    }
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    pSurface->GetOctree().Rebuild();
    const std::string before = Signature(*pSurface);
    const int nComponentsBefore = CountComponents(mesh);

    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    // Tilted, through the centre.
    const Frame3f plane = PlaneAt(Wm4::Vector3f(0.1f, 0.05f, 0.0f), Wm4::Vector3f(0.2f, 0.1f, 1.0f));
    cut.SetPlane(plane);
    cut.SetCutType(cell.nCutType);
    cut.SetFillType(cell.nFillType);
    ASSERT_TRUE(cut.Validate());

    auto pChange = std::make_shared<SurfaceChange>();
    bool bUV = false;
    std::vector<std::pair<int, int>> vNewGroups;
    ASSERT_TRUE(cut.GetChange(pChange, &bUV, &vNewGroups));
    EXPECT_TRUE(bUV);
    EXPECT_TRUE(MeshIsSound(mesh));
    EXPECT_TRUE(changetest::SurfaceIsConsistent(*pSurface));
    EXPECT_TRUE(ConsistentlyOriented(mesh));
    const EdgeCounts counts = CountEdges(mesh);
    EXPECT_EQ(counts.nNonManifold, 0);

    // Slicing groups joins the two sides again along the cut, so it has no opening to fill
    // whatever the fill type says. It is closed even for the cell {4, 0}, whereas {1, 0} leaves
    // two open pieces and has to show a boundary.
    const bool bFilled = cell.nFillType != 0 && cell.nCutType != MeshPlaneCut::CutSliceGroups;
    if (bFilled || cell.nCutType == MeshPlaneCut::CutSliceGroups) {
        EXPECT_EQ(counts.nBoundary, 0);
    } else {
        EXPECT_GT(counts.nBoundary, 0);
    }
    // Keeping both sides doubles the pieces: the sphere goes from 1 to 2, the torus with its
    // island from 2 to 4. The other cut types leave the number as it was, because the nearly level
    // plane does not split the front half of either shape.
    const int nExpectedComponents = nComponentsBefore * (cell.nCutType == MeshPlaneCut::CutKeepBoth ? 2 : 1);
    EXPECT_EQ(CountComponents(mesh), nExpectedComponents);
    if (cell.nCutType == MeshPlaneCut::CutDiscardHalf) {
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            // New loop vertices lie on the plane up to float rounding, so the bound is a little
            // below zero instead of zero.
            EXPECT_GT(SignedDistance(plane, mesh.GetVertexRef(*it)), -1e-5f);
        }
    }
    std::set<int> sides;
    // The second number of each pair is the side: 0 for the piece in front of the plane, 1 for the
    // one behind. A cut that keeps both and fills has to report caps on each side, one that
    // discards half on side 0 alone.
    for (const auto& g : vNewGroups) {
        sides.insert(g.second);
    }
    if (cell.nCutType == MeshPlaneCut::CutKeepBoth && cell.nFillType != 0) {
        EXPECT_EQ(sides, (std::set<int>{0, 1}));
    }
    if (cell.nCutType == MeshPlaneCut::CutDiscardHalf && cell.nFillType != 0) {
        EXPECT_EQ(sides, (std::set<int>{0}));
    }

    const std::string after = Signature(*pSurface);
    // Without this check a cut that did nothing would pass every undo test below it.
    EXPECT_NE(after, before);
    // False undoes and true redoes. The round ends with a second undo, which shows that the redo
    // left the change fit for further use and not merely that the first undo worked.
    pChange->Apply(*pSurface, false, true);
    EXPECT_EQ(Signature(*pSurface), before);
    EXPECT_TRUE(changetest::SurfaceIsConsistent(*pSurface));
    pChange->Apply(*pSurface, true, true);
    EXPECT_EQ(Signature(*pSurface), after);
    pChange->Apply(*pSurface, false, true);
    EXPECT_EQ(Signature(*pSurface), before);
}

// Cut types 0, 1 and 4 meet all five fills on the sphere, while types 2 and 3 meet a selection.
// The cells with a third value run on the torus, where the caps have to cope with nested loops.
INSTANTIATE_TEST_SUITE_P(CutAndFill, PlaneCutTable,
                         ::testing::Values(TableCell{0, 0}, TableCell{0, 1}, TableCell{0, 2}, TableCell{0, 3},
                                           TableCell{1, 0}, TableCell{1, 1}, TableCell{1, 2}, TableCell{1, 3},
                                           TableCell{4, 0}, TableCell{4, 1}, TableCell{4, 2}, TableCell{4, 3},
                                           TableCell{0, 2, true}, TableCell{1, 3, true}, TableCell{4, 0, true},
                                           TableCell{0, 4}, TableCell{1, 4}, TableCell{4, 4}, TableCell{0, 4, true},
                                           TableCell{2, 0}, TableCell{2, 2}, TableCell{2, 4}, TableCell{3, 0},
                                           TableCell{3, 3}, TableCell{3, 4}),
                         CellName);

// ---- The geometric slice --------------------------------------------------------------------

TEST(MeshPlaneCut, SliceThroughSphereCentreLeavesTheLoopOnThePlaneAndKeepsBorderIds)
{
    auto pSurface = MakeSphere();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    // GetChange edits the mesh in place and may free ids, so the positions are copied beforehand.
    // Reading them from the mesh afterwards would compare it with itself.
    std::map<unsigned, Wm4::Vector3f> positions;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        positions[*it] = mesh.GetVertexRef(*it);
    }
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    const Frame3f plane = PlaneAt(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1));
    cut.SetPlane(plane);
    cut.SetCutType(0);
    cut.SetFillType(0);
    ASSERT_TRUE(cut.Validate());
    ASSERT_EQ(cut.GetLoops().size(), 1u);
    EXPECT_TRUE(cut.GetFillSurfaces().empty());
    const Wm4::AxisAlignedBox3f bounds = pSurface->GetMesh()->GetBounds();
    const Wm4::Vector3f vDiagonal(bounds.Max[0] - bounds.Min[0], bounds.Max[1] - bounds.Min[1],
                                  bounds.Max[2] - bounds.Min[2]);
    // The tolerance grows with the model, since float rounding does. The sphere of radius 2 has a
    // bounding box of side 4 and a diagonal of about 6.93, which gives roughly 7e-6.
    const float fTolerance = 1e-6f * vDiagonal.Length();
    for (unsigned v : cut.GetLoops()[0]) {
        EXPECT_LT(std::fabs(SignedDistance(plane, cut.GetCutMesh().GetVertexRef(v))), fTolerance);
    }
    const std::vector<unsigned> vBorder = cut.GetRegionBorderVertices();
    ASSERT_FALSE(vBorder.empty());

    // UV vertices per border vertex: the border must not become a seam.
    const UVLayerMesh& layer = *pSurface->GetUVLayer(0, false);
    // Counts the separate UV vertices a mesh vertex has in the layer; a vertex on a seam has more
    // than one. The counts are compared with those from before the cut and not with 1, because
    // border vertices on the line between the two charts have several from the start.
    auto UVVerticesAt = [&](unsigned b) {
        std::set<unsigned> uv;
        layer.GetUVVertices(b, uv);
        return uv.size();
    };
    std::map<unsigned, size_t> uvBefore;
    for (unsigned b : vBorder) {
        uvBefore[b] = UVVerticesAt(b);
    }

    auto pChange = std::make_shared<SurfaceChange>();
    ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
    for (unsigned b : vBorder) {
        // Border vertices behind the plane go with the discarded half, so they are left out. Those
        // in front must keep their id and their exact position, hence the comparison without a
        // tolerance: the new strip is joined to the untouched surface at these ids.
        if (SignedDistance(plane, positions[b]) > 0.0f) {
            ASSERT_TRUE(mesh.IsVertex(b)) << b;
            EXPECT_EQ(mesh.GetVertexRef(b), positions[b]);
            EXPECT_EQ(UVVerticesAt(b), uvBefore[b]) << b;
        }
    }
    // The open boundary is the loop, on the plane.
    int nBoundaryVertices = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        if (mesh.IsBoundaryVertex(*it)) {
            ++nBoundaryVertices;
            EXPECT_LT(std::fabs(SignedDistance(plane, mesh.GetVertexRef(*it))), fTolerance);
        }
    }
    // The loop above showed that the boundary vertices lie on the plane; equal counts rule out
    // extra ones, such as a doubled loop vertex that was not welded.
    EXPECT_EQ(nBoundaryVertices, static_cast<int>(cut.GetLoops()[0].size()));
}

TEST(MeshPlaneCut, TrianglesTouchingThePlaneAtAVertexOrLyingInItAreCrossing)
{
    auto pSurface = MakeTetrahedron();
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    // Through the base: the base triangle lies in the plane, the sides touch it with an edge.
    cut.SetPlane(PlaneAt(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1)));
    cut.SetFillType(0);
    ASSERT_TRUE(cut.Validate());
    // A corner exactly on the plane is enough to make a triangle crossing. All four triangles have
    // one here, the base even three, so nothing remains for the list of those below.
    EXPECT_EQ(cut.GetCrossingTriangles().size(), 4u);
    EXPECT_TRUE(cut.GetBelowTriangles().empty());
    // Through the apex only.
    cut.SetPlane(PlaneAt(Wm4::Vector3f(0, 0, 1.5f), Wm4::Vector3f(0, 0, 1)));
    ASSERT_TRUE(cut.Validate());
    EXPECT_EQ(cut.GetCrossingTriangles().size(), 4u);  // three touch the apex, the base joins by one ring
}

TEST(MeshPlaneCut, APlaneMissingTheSurfaceValidatesWithAnEmptyCut)
{
    auto pSurface = MakeSphere();
    const std::string before = Signature(*pSurface);
    // The plane at z = -5 faces up and the sphere reaches down to -2, so all of it is in front and
    // nothing is removed. As no change may touch the surface, the same one serves all four fill
    // types.
    for (int nFill = 0; nFill <= 3; ++nFill) {
        MeshPlaneCut cut;
        cut.SetVerbosity(0);
        cut.SetSurface(pSurface);
        cut.SetPlane(PlaneAt(Wm4::Vector3f(0, 0, -5), Wm4::Vector3f(0, 0, 1)));
        cut.SetFillType(nFill);
        ASSERT_TRUE(cut.Validate());
        EXPECT_EQ(cut.GetCutMesh().GetTriangleCount(), 0u);
        EXPECT_TRUE(cut.GetLoops().empty());
        // The fill stage may answer with empty meshes or with none at all; both count as no cap.
        // GetChange has to succeed in either case.
        for (const auto& fill : cut.GetFillSurfaces()) {
            EXPECT_EQ(fill.GetTriangleCount(), 0u);
        }
        auto pChange = std::make_shared<SurfaceChange>();
        ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
        EXPECT_EQ(Signature(*pSurface), before);
    }
}

TEST(MeshPlaneCut, ASurfaceWithoutUVLayersCutsWithoutThem)
{
    auto pSurface = MakeSphere(false);
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    cut.SetPlane(PlaneAt(Wm4::Vector3f(0, 0, 0.3f), Wm4::Vector3f(0, 0, 1)));
    cut.SetFillType(2);
    // Starts as true, so that the false checked below can only come from GetChange writing it.
    bool bUV = true;
    auto pChange = std::make_shared<SurfaceChange>();
    ASSERT_TRUE(cut.GetChange(pChange, &bUV, nullptr));
    EXPECT_FALSE(bUV);
    EXPECT_EQ(pSurface->GetUVLayerCount(), 0u);
    EXPECT_EQ(CountEdges(*pSurface->GetMesh()).nBoundary, 0);
}

// A surface textured only where the cut takes it away (a decal on the part
// that is cut off): whatever the cut keeps carries no UVs, and the UV layer
// still loses every triangle the cut removes; undo and redo are exact, and
// the layer names no triangle the mesh lacks at any point.
TEST(MeshPlaneCut, TrianglesCutAwayLeaveTheUVLayerOfAPartlyTexturedSurface)
{
    for (int nCutType : {MeshPlaneCut::CutDiscardHalf, MeshPlaneCut::CutKeepBoth, MeshPlaneCut::CutProjectBoundary,
                         MeshPlaneCut::CutAttachBoundary, MeshPlaneCut::CutSliceGroups}) {
        SCOPED_TRACE(nCutType);
        auto pSurface = MakeSphere(false);
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        std::vector<int> vCharts(mesh.GetMaxTriangleID(), -1);
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            // Bounds the decal. On this sphere it covers the 144 triangles below the ring at z =
            // -0.518. The cut at z = -0.2 lies above that ring, so every textured triangle is
            // behind the plane, on the side that is cut away or altered.
            vCharts[*it] = mesh.GetTriCentroid(*it).Z() < -0.6f ? 0 : -1;
        }
        uvtest::BuildChartLayer(mesh, *pSurface->GetUVLayer(0, true), vCharts);
        // Guards the test itself: with a nearly empty layer the checks below would pass without
        // having looked at anything.
        ASSERT_GT(pSurface->GetUVLayer(0, false)->GetTriangleCount(), 10u);
        pSurface->GetOctree().Rebuild();
        const std::string before = Signature(*pSurface);
        // Reads the mesh and the layer anew at each call, so one lambda serves after the edit, the
        // undo and the redo. It tests the triangle ids first, which gives a message naming the
        // stray triangle, and then hands over to the general check.
        auto layerNamesOnlyLiveTriangles = [&]() -> ::testing::AssertionResult {
            const UVLayerMesh& layer = *pSurface->GetUVLayer(0, false);
            for (auto it = layer.TrianglesBegin(); it != layer.TrianglesEnd(); ++it) {
                if (!mesh.IsTriangle(*it)) {
                    return ::testing::AssertionFailure() << "the UV layer has triangle " << *it
                                                         << ", which the mesh does not have";
                }
            }
            return changetest::SurfaceIsConsistent(*pSurface);
        };

        MeshPlaneCut cut;
        cut.SetVerbosity(0);
        cut.SetSurface(pSurface);
        cut.SetPlane(PlaneAt(Wm4::Vector3f(0, 0, -0.2f), Wm4::Vector3f(0, 0, 1)));
        cut.SetCutType(nCutType);
        cut.SetFillType(MeshPlaneCut::FillMinimal);
        auto pChange = std::make_shared<SurfaceChange>();
        ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_TRUE(layerNamesOnlyLiveTriangles());
        const std::string after = Signature(*pSurface);
        pChange->Apply(*pSurface, false, true);
        EXPECT_EQ(Signature(*pSurface), before);
        EXPECT_TRUE(layerNamesOnlyLiveTriangles());
        pChange->Apply(*pSurface, true, true);
        EXPECT_EQ(Signature(*pSurface), after);
        EXPECT_TRUE(layerNamesOnlyLiveTriangles());
    }
}

// A plane a hair's breadth from a ring of the sphere: crossings land within
// the collapse tolerance of each other and of the ring's vertices, so the
// clean-up collapses loop edges, merges ring vertices into loop vertices and
// must drop the map entries of the merged vertices.
TEST(MeshPlaneCut, LoopCleanupInvalidatesTheMapEntriesOfMergedVertices)
{
    for (float fOffset : {-4e-5f, 4e-5f}) {
        SCOPED_TRACE(fOffset);
        // The tiny offset matters on both sides of the ring. At -4e-5 the plane is just below the
        // ring, whose vertices are then in front of it by that much; at 4e-5 they are just behind
        // it.
        auto pSurface = MakeSphere(true, 12, 16);
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        // The ring above the equator.
        const float zRing = 2.0f * std::cos(3.14159265358979f * 5.0f / 12.0f);
        MeshPlaneCut cut;
        cut.SetVerbosity(0);
        cut.SetSurface(pSurface);
        // The fifth of twelve rings lies at 2 * cos(75 degrees) = 0.5176, and the plane is moved
        // from there by the offset.
        const Frame3f plane = PlaneAt(Wm4::Vector3f(0, 0, zRing + fOffset), Wm4::Vector3f(0, 0, 1));
        cut.SetPlane(plane);
        cut.SetCutType(1);
        cut.SetFillType(2);
        ASSERT_TRUE(cut.Validate());

        const VFTriangleMesh& region = cut.GetRegionMesh();
        int nKeptAbove = 0, nDropped = 0;
        for (const std::vector<unsigned>* pMap : {&cut.GetSliceVertexMap(), &cut.GetSecondSideVertexMap()}) {
            // The map is told apart by its address, which works because the getters hand out
            // references to the same objects each time. Each map has to be read with its own mesh:
            // it is indexed by region vertex and its values are vertex ids of that side.
            const VFTriangleMesh& side = pMap == &cut.GetSliceVertexMap() ? cut.GetCutMesh() : cut.GetSecondSideMesh();
            for (unsigned r = 0; r < pMap->size(); ++r) {
                const unsigned s = (*pMap)[r];
                if (s != IMesh::InvalidID) {
                    // An entry must be InvalidID or name a live vertex. A merged vertex whose
                    // entry was kept would point at a dead id here, and the edit that follows
                    // would join triangles to it.
                    EXPECT_TRUE(side.IsVertex(s)) << r;
                }
            }
        }
        for (unsigned r = 0; r < cut.GetSliceVertexMap().size(); ++r) {
            // Vertices on or behind the plane have no place in the front piece anyway. Counting
            // their missing entries would hide whether the clean-up dropped any.
            if (!region.IsVertex(r) || SignedDistance(plane, region.GetVertexRef(r)) <= 0.0f) {
                continue;
            }
            ++nKeptAbove;
            nDropped += cut.GetSliceVertexMap()[r] == IMesh::InvalidID ? 1 : 0;
        }
        EXPECT_GT(nKeptAbove, 0);
        if (fOffset < 0.0f) {
            // The ring lies just in front of the plane: its vertices merge into the loop.
            EXPECT_GT(nDropped, 0);
        }
        // Short loop edges are gone.
        for (const auto* pLoops : {&cut.GetLoops(), &cut.GetSecondSideLoops()}) {
            const VFTriangleMesh& side = pLoops == &cut.GetLoops() ? cut.GetCutMesh() : cut.GetSecondSideMesh();
            for (const auto& vLoop : *pLoops) {
                ASSERT_GE(vLoop.size(), 3u);
                // The modulo includes the edge from the last vertex back to the first. That
                // closing edge can be too short just like the others.
                for (size_t i = 0; i < vLoop.size(); ++i) {
                    EXPECT_TRUE(side.IsVertex(vLoop[i]));
                    const float fLength =
                        (side.GetVertexRef(vLoop[i]) - side.GetVertexRef(vLoop[(i + 1) % vLoop.size()])).Length();
                    EXPECT_GT(fLength, MeshPlaneCut::LoopCollapseTolerance);
                }
            }
        }

        const std::string before = Signature(*pSurface);
        auto pChange = std::make_shared<SurfaceChange>();
        ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_EQ(CountEdges(mesh).nBoundary, 0);
        EXPECT_EQ(CountComponents(mesh), 2);
        pChange->Apply(*pSurface, false, true);
        EXPECT_EQ(Signature(*pSurface), before);
    }
}

// ---- Fills ----------------------------------------------------------------------------------

TEST(MeshPlaneCut, DelaunayCapUsesOnlyLoopVerticesAndRemeshedCapAddsOnlyInteriorOnes)
{
    auto pSurface = MakeSphere();
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    const Frame3f plane = PlaneAt(Wm4::Vector3f(0, 0, 0.25f), Wm4::Vector3f(0, 0, 1));
    cut.SetPlane(plane);
    // Has to come before the first Validate, because a new edge length is taken up when the cut is
    // computed and not when only the fill is. The remeshed cap below then gets edges of about this
    // length.
    cut.SetEdgeLength(true, 0.3f);
    cut.SetFillType(2);
    ASSERT_TRUE(cut.Validate());
    ASSERT_EQ(cut.GetLoops().size(), 1u);
    const size_t nLoop = cut.GetLoops()[0].size();
    ASSERT_EQ(cut.GetFillSurfaces().size(), 1u);
    const VFTriangleMesh& minimal = cut.GetFillSurfaces()[0];
    EXPECT_EQ(minimal.GetVertexCount(), nLoop);
    // Any triangulation of a simple polygon with n corners and no inner points has n - 2
    // triangles, for example 14 for 16 corners. More would mean added points, fewer a gap.
    EXPECT_EQ(minimal.GetTriangleCount(), nLoop - 2);

    cut.SetFillType(3);
    ASSERT_TRUE(cut.Validate());
    // The minimal cap is read before this second Validate, which fills the list anew. The loops
    // stay as they were, since only the fill type has changed, and so nLoop still holds.
    const VFTriangleMesh& remeshed = cut.GetFillSurfaces()[0];
    EXPECT_GT(remeshed.GetVertexCount(), nLoop);
    const std::vector<unsigned>& vFillLoop = cut.GetFillLoops()[0];
    ASSERT_EQ(vFillLoop.size(), nLoop);
    std::set<unsigned> loopSet(vFillLoop.begin(), vFillLoop.end());
    for (size_t i = 0; i < nLoop; ++i) {
        // The two loops run in step: entry i of the fill loop is the image of entry i of the cut
        // loop. The positions must be identical, so that joining them moves nothing and leaves no
        // crack.
        EXPECT_EQ(remeshed.GetVertexRef(vFillLoop[i]), cut.GetCutMesh().GetVertexRef(cut.GetLoops()[0][i]));
    }
    for (auto it = remeshed.VerticesBegin(); it != remeshed.VerticesEnd(); ++it) {
        // Asks both ways at once: each loop vertex is on the cap's boundary, and a vertex added by
        // the remeshing is not. An added boundary vertex would have no partner on the cut.
        EXPECT_EQ(remeshed.IsBoundaryVertex(*it), loopSet.count(*it) != 0) << *it;
        EXPECT_LT(std::fabs(SignedDistance(plane, remeshed.GetVertexRef(*it))), 1e-4f);
        Wm4::Vector3f n;
        remeshed.GetNormal(*it, n);
        // The cap closes the front piece and so faces away from it, against the plane's Z axis. A
        // normal of exactly -Z makes the sum zero.
        EXPECT_LT((n + plane.GetZAxis()).Length(), 1e-5f);
    }
    for (auto it = remeshed.TrianglesBegin(); it != remeshed.TrianglesEnd(); ++it) {
        EXPECT_LT(remeshed.GetTriNormal(*it).Dot(plane.GetZAxis()), 0.0f);
    }
}

// The torus cut across its hole leaves an annulus; with a sphere in the hole
// the sphere's loop is an island inside the annulus's hole.
TEST(MeshPlaneCut, DelaunayCapFillsByNestingParity)
{
    for (bool bIsland : {false, true}) {
        SCOPED_TRACE(bIsland);
        auto pSurface = MakeTorus(bIsland);
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        MeshPlaneCut cut;
        cut.SetVerbosity(0);
        cut.SetSurface(pSurface);
        const Frame3f plane = PlaneAt(Wm4::Vector3f(0, 0, 0.05f), Wm4::Vector3f(0, 0, 1));
        cut.SetPlane(plane);
        cut.SetFillType(2);
        ASSERT_TRUE(cut.Validate());
        // The torus gives an outer loop and, inside it, the rim of its hole; the sphere adds a
        // third within that. By nesting depth 0, 1, 2 the cap covers the ring, leaves the hole
        // open and covers the island.
        ASSERT_EQ(cut.GetLoops().size(), bIsland ? 3u : 2u);
        const VFTriangleMesh& fill = cut.GetFillSurfaces()[0];
        bool bIslandFilled = false;
        for (auto it = fill.TrianglesBegin(); it != fill.TrianglesEnd(); ++it) {
            const Wm4::Vector3f c = fill.GetTriCentroid(*it);
            // Distance of the triangle's centre from the torus axis. The island lies within radius
            // 1 and the ring starts at about 2, so a centre between 1 and 1.9 could only belong to
            // a triangle spanning the open hole.
            const float rho = std::sqrt(c.X() * c.X() + c.Y() * c.Y());
            if (rho < 1.0f) {
                bIslandFilled = true;
            } else {
                // Never in the hole of the annulus (between the island and the torus).
                EXPECT_GT(rho, 1.9f);
            }
        }
        EXPECT_EQ(bIslandFilled, bIsland);

        auto pChange = std::make_shared<SurfaceChange>();
        std::vector<std::pair<int, int>> vGroups;
        ASSERT_TRUE(cut.GetChange(pChange, nullptr, &vGroups));
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_EQ(CountEdges(mesh).nBoundary, 0);
        EXPECT_TRUE(ConsistentlyOriented(mesh));
        // One group per connected piece of the cap.
        EXPECT_EQ(vGroups.size(), bIsland ? 2u : 1u);
    }
}

// An outer loop with two holes, an island in the first: the cap covers the
// outer area less the holes, plus the island, whatever the loops' order.
TEST(MeshPlaneCut, DelaunayCapLeavesEveryHoleOpen)
{
    // Holds nothing but the loops' vertices. GenerateFillSurfaces works on the loops and points it
    // is given, so this test needs no surface and no Validate.
    VFTriangleMesh points;
    // Appends the four corners counter-clockwise and turns the list round for a clockwise loop.
    // Holes run against their outer loop, as the loops of a real cut do.
    auto Square = [&](float x0, float y0, float x1, float y1, bool bCounterClockwise) {
        std::vector<unsigned> v{points.AppendVertex(Wm4::Vector3f(x0, y0, 0)),
                                points.AppendVertex(Wm4::Vector3f(x1, y0, 0)),
                                points.AppendVertex(Wm4::Vector3f(x1, y1, 0)),
                                points.AppendVertex(Wm4::Vector3f(x0, y1, 0))};
        if (!bCounterClockwise) {
            std::reverse(v.begin(), v.end());
        }
        return v;
    };
    // The outer square comes second, the hole that contains the island last. A fill that took the
    // first loop for the outer one, or expected parents before children, would fail here.
    const std::vector<std::vector<unsigned>> vLoops{Square(2, -2, 6, 2, false), Square(-10, -10, 10, 10, true),
                                                    Square(-5, -1, -3, 1, true), Square(-6, -2, -2, 2, false)};
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetFillType(2);
    const Frame3f plane = PlaneAt(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1));
    std::vector<std::vector<unsigned>> vFillLoops;
    std::vector<VFTriangleMesh> vFills;
    cut.GenerateFillSurfaces(true, plane, points, vLoops, vFillLoops, vFills);
    ASSERT_EQ(vFills.size(), 1u);
    const VFTriangleMesh& fill = vFills[0];
    double fArea = 0.0;
    for (auto it = fill.TrianglesBegin(); it != fill.TrianglesEnd(); ++it) {
        Wm4::Vector3f p[3];
        fill.GetTriVertices(*it, p);
        const Wm4::Vector3f n = (p[1] - p[0]).Cross(p[2] - p[0]);
        EXPECT_LT(n.Z(), 0.0f);
        // Half the length of the cross product is the triangle's area. Together with the check
        // that all triangles face down, the sum shows overlaps and gaps that the tests on the
        // centres alone would let through.
        fArea += 0.5 * n.Length();
        const Wm4::Vector3f c = fill.GetTriCentroid(*it);
        const bool bInHoleB = c.X() > 2 && c.X() < 6 && std::fabs(c.Y()) < 2;
        const bool bInHoleA = c.X() > -6 && c.X() < -2 && std::fabs(c.Y()) < 2;
        const bool bInIsland = c.X() > -5 && c.X() < -3 && std::fabs(c.Y()) < 1;
        EXPECT_FALSE(bInHoleB) << *it;
        EXPECT_FALSE(bInHoleA && !bInIsland) << *it;
    }
    // The outer square measures 20 by 20, each hole 4 by 4 and the island 2 by 2, so 400 - 16 - 16
    // + 4 = 372.
    EXPECT_NEAR(fArea, 400.0 - 16.0 - 16.0 + 4.0, 1e-3);
}

TEST(MeshPlaneCut, FanFillMakesOneCapPerLoopFacingTheRemovedSide)
{
    auto pSurface = MakeTetrahedron();
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    // The normal points down, so the part below z = 0.75 is kept and the apex goes. The cap
    // therefore faces up, which is minus the plane's Z axis.
    const Frame3f plane = PlaneAt(Wm4::Vector3f(0, 0, 0.75f), Wm4::Vector3f(0, 0, -1));
    cut.SetPlane(plane);
    cut.SetFillType(1);
    ASSERT_TRUE(cut.Validate());
    ASSERT_EQ(cut.GetLoops().size(), 1u);
    ASSERT_EQ(cut.GetLoops()[0].size(), 3u);

    // Before remeshing: three triangles round the centre.
    std::vector<std::vector<unsigned>> vFillLoops;
    std::vector<VFTriangleMesh> vFills;
    // Calls the fill stage directly and into local lists, as the fan that Validate keeps has been
    // remeshed. The loop of three vertices gives three triangles and four vertices, the centre
    // being the fourth.
    cut.GenerateFillSurfaces(true, plane, cut.GetCutMesh(), cut.GetLoops(), vFillLoops, vFills);
    ASSERT_EQ(vFills.size(), 1u);
    EXPECT_EQ(vFills[0].GetTriangleCount(), 3u);
    EXPECT_EQ(vFills[0].GetVertexCount(), 4u);
    for (auto it = vFills[0].TrianglesBegin(); it != vFills[0].TrianglesEnd(); ++it) {
        EXPECT_GT(vFills[0].GetTriNormal(*it).Dot(-plane.GetZAxis()), 0.99f);
    }
    // Loops under three vertices stay open.
    cut.GenerateFillSurfaces(true, plane, cut.GetCutMesh(), {{cut.GetLoops()[0][0], cut.GetLoops()[0][1]}},
                             vFillLoops, vFills);
    // The short loop still yields a mesh, an empty one, and the list holds one entry and not two,
    // so each call starts it anew.
    ASSERT_EQ(vFills.size(), 1u);
    EXPECT_EQ(vFills[0].GetTriangleCount(), 0u);

    auto pChange = std::make_shared<SurfaceChange>();
    std::vector<std::pair<int, int>> vGroups;
    ASSERT_TRUE(cut.GetChange(pChange, nullptr, &vGroups));
    ASSERT_EQ(vGroups.size(), 1u);
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    EXPECT_EQ(CountEdges(mesh).nBoundary, 0);
    int nCapTriangles = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        // The cap is found in the finished surface by the group id GetChange reported for it. The
        // count checked afterwards makes sure that this id occurs at all, else the loop would have
        // tested nothing.
        if (static_cast<int>(mesh.GetTriangleGroup(*it)) == vGroups[0].first) {
            ++nCapTriangles;
            EXPECT_GT(mesh.GetTriNormal(*it).Dot(-plane.GetZAxis()), 0.99f);
        }
    }
    EXPECT_GT(nCapTriangles, 0);
}

TEST(MeshPlaneCut, FanFillGivesEveryLoopItsOwnGroup)
{
    auto pSurface = MakeTorus(false);
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    // Across the ring: two separate loops.
    cut.SetPlane(PlaneAt(Wm4::Vector3f(0.05f, 0, 0), Wm4::Vector3f(1, 0, 0)));
    cut.SetFillType(1);
    ASSERT_TRUE(cut.Validate());
    // The plane x = 0.05 holds almost the whole axis side of the ring and cuts the tube twice,
    // near y = 3 and y = -3. Neither loop lies inside the other, so each gets its own fan and its
    // own group.
    ASSERT_EQ(cut.GetLoops().size(), 2u);
    EXPECT_EQ(cut.GetFillSurfaces().size(), 2u);
    auto pChange = std::make_shared<SurfaceChange>();
    std::vector<std::pair<int, int>> vGroups;
    ASSERT_TRUE(cut.GetChange(pChange, nullptr, &vGroups));
    ASSERT_EQ(vGroups.size(), 2u);
    EXPECT_NE(vGroups[0].first, vGroups[1].first);
    EXPECT_EQ(CountEdges(*pSurface->GetMesh()).nBoundary, 0);
}

// ---- Cut types 1 and 4 -----------------------------------------------------------------------

TEST(MeshPlaneCut, KeepBothGivesTwoClosedPiecesWithOpposedCaps)
{
    auto pSurface = MakeSphere();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    const Frame3f plane = PlaneAt(Wm4::Vector3f(0, 0, 0.3f), Wm4::Vector3f(0, 0, 1));
    cut.SetPlane(plane);
    cut.SetCutType(1);
    cut.SetFillType(2);
    ASSERT_TRUE(cut.Validate());
    ASSERT_EQ(cut.GetSecondSideFillSurfaces().size(), 1u);
    const VFTriangleMesh& second = cut.GetSecondSideFillSurfaces()[0];
    ASSERT_GT(second.GetTriangleCount(), 0u);
    for (auto it = second.TrianglesBegin(); it != second.TrianglesEnd(); ++it) {
        // The second piece lies behind the plane, so its cap faces forward, opposite to the cap of
        // the first piece.
        EXPECT_GT(second.GetTriNormal(*it).Dot(plane.GetZAxis()), 0.99f);
    }
    auto pChange = std::make_shared<SurfaceChange>();
    ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
    EXPECT_EQ(CountComponents(mesh), 2);
    EXPECT_EQ(CountEdges(mesh).nBoundary, 0);
    std::set<int> sides;
    // The groups are available from the cut itself too, although GetChange was given no list to
    // write them to.
    for (const auto& g : cut.GetNewGroups()) {
        sides.insert(g.second);
    }
    EXPECT_EQ(sides, (std::set<int>{0, 1}));
}

TEST(MeshPlaneCut, SliceGroupsKeepsTheSurfaceConnectedAndRegroupsTheRemovedSide)
{
    auto pSurface = MakeSphere();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    const unsigned nTriangles = mesh.GetTriangleCount();
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    const Frame3f plane = PlaneAt(Wm4::Vector3f(0, 0, 0.3f), Wm4::Vector3f(0, 0, 1));
    cut.SetPlane(plane);
    cut.SetCutType(4);
    // One cut object goes through the filling types in turn, and none may produce a cap: with this
    // cut type both sides stay joined, and a cap would be a wall inside the body.
    for (int nFill = 1; nFill <= 3; ++nFill) {
        cut.SetFillType(nFill);
        ASSERT_TRUE(cut.Validate());
        EXPECT_TRUE(cut.GetFillSurfaces().empty());
    }
    auto pChange = std::make_shared<SurfaceChange>();
    std::vector<std::pair<int, int>> vGroups;
    ASSERT_TRUE(cut.GetChange(pChange, nullptr, &vGroups));
    EXPECT_EQ(CountComponents(mesh), 1);
    EXPECT_EQ(CountEdges(mesh).nBoundary, 0);
    // The triangles crossing the plane are split along it, so there are more than before although
    // nothing has been taken away.
    EXPECT_GT(mesh.GetTriangleCount(), nTriangles);
    std::set<int> newGroups;
    for (const auto& g : vGroups) {
        newGroups.insert(g.first);
        EXPECT_EQ(g.second, 0);
    }
    ASSERT_FALSE(newGroups.empty());
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        // After the split no triangle reaches across the plane, so its centre alone tells its
        // side. The comparison works both ways: all behind must have a new group, and none in
        // front may have one.
        const bool bBehind = SignedDistance(plane, mesh.GetTriCentroid(*it)) < 0.0f;
        EXPECT_EQ(newGroups.count(static_cast<int>(mesh.GetTriangleGroup(*it))) != 0, bBehind) << *it;
    }
}

// An open wavy sheet: the plane leaves open spans, not loops.
TEST(MeshPlaneCut, OpenSpansAreCutAndWeldedButNotCapped)
{
    for (int nCutType : {0, 4}) {
        SCOPED_TRACE(nCutType);
        auto pSurface = std::make_shared<GSurface>();
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        const int n = 12;
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(i), static_cast<float>(j),
                                                0.3f * std::sin(0.7f * static_cast<float>(i + j))));
            }
        }
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                // Relies on the vertices having been appended row by row into an empty mesh. For i
                // = 2 and j = 1 this gives 15; its right neighbour is 16, the one above 28 and the
                // diagonal one 29, which is a + n + 2.
                const unsigned a = static_cast<unsigned>(j * (n + 1) + i);
                mesh.AppendTriangle(a, a + 1, a + n + 2);
                mesh.AppendTriangle(a, a + n + 2, a + n + 1);
            }
        }
        FinishSurface(*pSurface, true);
        const EdgeCounts before = CountEdges(mesh);
        const std::string signature = Signature(*pSurface);
        MeshPlaneCut cut;
        cut.SetVerbosity(0);
        cut.SetSurface(pSurface);
        // The plane meets the sheet along x = 5.55 - 0.2 y, from x = 5.55 on the lower border to x
        // = 3.15 on the upper one. It enters and leaves through the border, hence one open span
        // and no loop.
        cut.SetPlane(PlaneAt(Wm4::Vector3f(5.55f, 0, 0), Wm4::Vector3f(1, 0.2f, 0)));
        cut.SetCutType(nCutType);
        cut.SetFillType(2);
        ASSERT_TRUE(cut.Validate());
        EXPECT_TRUE(cut.GetLoops().empty());
        ASSERT_EQ(cut.GetSpans().size(), 1u);
        auto pChange = std::make_shared<SurfaceChange>();
        ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_TRUE(changetest::SurfaceIsConsistent(*pSurface));
        EXPECT_EQ(CountComponents(mesh), 1);
        if (nCutType == 4) {
            // Welded back: the open border is as long as before, give or take the cut's two ends.
            EXPECT_LE(std::abs(CountEdges(mesh).nBoundary - before.nBoundary), 4);
        }
        pChange->Apply(*pSurface, false, true);
        EXPECT_EQ(Signature(*pSurface), signature);
    }
}

TEST(MeshPlaneCut, WeldedFillsCloseTheCutLikePlacedOnes)
{
    auto pSurface = MakeSphere();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    const std::string before = Signature(*pSurface);
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    cut.SetPlane(PlaneAt(Wm4::Vector3f(0, 0, 0.3f), Wm4::Vector3f(0, 0, 1)));
    cut.SetFillType(2);
    cut.SetWeldFills(true);
    auto pChange = std::make_shared<SurfaceChange>();
    ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
    EXPECT_TRUE(MeshIsSound(mesh));
    EXPECT_EQ(CountEdges(mesh).nBoundary, 0);
    EXPECT_EQ(CountEdges(mesh).nNonManifold, 0);
    // Nothing flat joins the cap to the cut.
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        // The length is twice the triangle's area. Welding by position can leave slivers between
        // cap and cut which close the surface but have no area; the boundary count would not show
        // them.
        EXPECT_GT((p[1] - p[0]).Cross(p[2] - p[0]).Length(), 1e-8f) << *it;
    }
    pChange->Apply(*pSurface, false, true);
    EXPECT_EQ(Signature(*pSurface), before);
}

// ---- Caching --------------------------------------------------------------------------------

TEST(MeshPlaneCut, AChangeOfFillTypeAloneRerunsOnlyTheFillStage)
{
    auto pSurface = MakeSphere();
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    cut.SetPlane(PlaneAt(Wm4::Vector3f(0, 0, 0.3f), Wm4::Vector3f(0, 0, 1)));
    cut.SetFillType(0);
    ASSERT_TRUE(cut.Validate());
    // The repeated call must find everything up to date, so both counters stay at 1.
    ASSERT_TRUE(cut.Validate());
    EXPECT_EQ(cut.GetCutComputeCount(), 1);
    EXPECT_EQ(cut.GetFillComputeCount(), 1);
    cut.SetFillType(2);
    ASSERT_TRUE(cut.Validate());
    EXPECT_EQ(cut.GetCutComputeCount(), 1);
    EXPECT_EQ(cut.GetFillComputeCount(), 2);
    EXPECT_EQ(cut.GetFillSurfaces().size(), 1u);
    cut.SetEdgeLength(true, 0.5f);  // takes effect with the next cut
    cut.SetWeldFills(false);
    ASSERT_TRUE(cut.Validate());
    // Neither of the two setters above makes Validate run the fill again. The new edge length is
    // stored and waits until something else calls for a cut, here the new plane.
    EXPECT_EQ(cut.GetFillComputeCount(), 2);
    cut.SetPlane(PlaneAt(Wm4::Vector3f(0, 0, 0.2f), Wm4::Vector3f(0, 0, 1)));
    ASSERT_TRUE(cut.Validate());
    EXPECT_EQ(cut.GetCutComputeCount(), 2);
    EXPECT_EQ(cut.GetFillComputeCount(), 3);
    EXPECT_EQ(cut.GetEdgeLength(), 0.5f);
    cut.SetEdgeLength(false, 0.0f);
    // Setting the cut type makes the next Validate cut again, and only then is the edge length,
    // now no longer fixed at 0.5, worked out anew. Without this call the last checks would still
    // see the old value.
    cut.SetCutType(0);
    ASSERT_TRUE(cut.Validate());
    EXPECT_NE(cut.GetEdgeLength(), 0.5f);
    EXPECT_GT(cut.GetEdgeLength(), 0.0f);
}

// A second GetChange without a setter in between cuts the edited surface, not
// the triangle ids of the first cut.
TEST(MeshPlaneCut, ASecondChangeRecutsTheEditedSurface)
{
    auto pSurface = MakeSphere();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    const std::string before = Signature(*pSurface);
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    cut.SetPlane(PlaneAt(Wm4::Vector3f(0, 0, 0.3f), Wm4::Vector3f(0, 0.3f, 1)));
    cut.SetCutType(1);
    cut.SetFillType(2);
    auto pFirst = std::make_shared<SurfaceChange>();
    // No Validate is called first: GetChange computes the cut itself when needed. Its edit changes
    // the triangles the stored result refers to, so the second GetChange has to compute again,
    // which the counter shows.
    ASSERT_TRUE(cut.GetChange(pFirst, nullptr, nullptr));
    const std::string afterFirst = Signature(*pSurface);
    EXPECT_EQ(cut.GetCutComputeCount(), 1);
    auto pSecond = std::make_shared<SurfaceChange>();
    ASSERT_TRUE(cut.GetChange(pSecond, nullptr, nullptr));
    EXPECT_EQ(cut.GetCutComputeCount(), 2);
    EXPECT_TRUE(MeshIsSound(mesh));
    EXPECT_TRUE(changetest::SurfaceIsConsistent(*pSurface));
    // Undone last to first. The second change was recorded against the surface as the first one
    // left it, and its ids mean nothing on the original.
    pSecond->Apply(*pSurface, false, true);
    EXPECT_EQ(Signature(*pSurface), afterFirst);
    pFirst->Apply(*pSurface, false, true);
    EXPECT_EQ(Signature(*pSurface), before);
}

// ---- Refine and attach -----------------------------------------------------------------------

// Every vertex of every loop lies on the plane.
::testing::AssertionResult LoopsOnPlane(const MeshPlaneCut& cut, const Frame3f& plane, float fTolerance)
{
    // Having no loop is a failure, otherwise a cut that produced none would pass as lying on the
    // plane.
    if (cut.GetLoops().empty()) {
        return ::testing::AssertionFailure() << "no loop";
    }
    for (const auto& vLoop : cut.GetLoops()) {
        for (unsigned v : vLoop) {
            const float d = SignedDistance(plane, cut.GetCutMesh().GetVertexRef(v));
            // Written as a negated comparison so that a distance that is not a number fails too;
            // every ordinary comparison with it is false.
            if (!(std::fabs(d) <= fTolerance)) {
                return ::testing::AssertionFailure() << "loop vertex " << v << " lies " << d << " off the plane";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(MeshPlaneCut, RefineAndAttachLeavesTheBoundaryOnThePlane)
{
    // One run of the test: the settings and the numbers of attach steps it must report.
    struct Case
    {
        int nCutType;
        bool bFast;
        int nFullSteps;
        int nTuneSteps;
    };
    // Projection runs no attach step; the attach runs 3 full and 2 tune
    // steps, in fast mode 2 full steps and none to tune.
    for (const Case c : {Case{2, false, 0, 0}, Case{3, false, 3, 2}, Case{3, true, 2, 0}, Case{7, false, 3, 2}}) {
        // Puts both settings in one number for the failure message: 30 is cut type 3 at normal
        // speed and 31 the same in fast mode.
        SCOPED_TRACE(c.nCutType * 10 + (c.bFast ? 1 : 0));
        auto pSurface = MakeSphere(false, 16, 24);
        MeshPlaneCut cut;
        cut.SetVerbosity(0);
        cut.SetSurface(pSurface);
        const Frame3f plane = PlaneAt(Wm4::Vector3f(0, 0, 0.35f), Wm4::Vector3f(0.1f, 0.0f, 1.0f));
        cut.SetPlane(plane);
        cut.SetCutType(c.nCutType);
        cut.SetFastMode(c.bFast);
        cut.SetFillType(0);
        ASSERT_TRUE(cut.Validate());
        EXPECT_EQ(cut.GetAttachFullSteps(), c.nFullSteps);
        EXPECT_EQ(cut.GetAttachTuneSteps(), c.nTuneSteps);
        ASSERT_EQ(cut.GetLoops().size(), 1u);
        EXPECT_TRUE(LoopsOnPlane(cut, plane, 1e-4f));
        // Every triangle reaching behind the plane is removed, with the band.
        const VFTriangleMesh& mesh = *pSurface->GetMesh();
        Wm4::AxisAlignedBox3f bounds;
        // Read before GetChange, because its bits are numbered by the triangle ids of the surface
        // as it still is. The box is an output the test does not look at.
        const BitSet& removed = cut.GetRemovedTriangles(bounds);
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            const unsigned* t = mesh.GetTriangle(*it);
            bool bBehind = false;
            for (int j = 0; j < 3; ++j) {
                // A single corner behind the plane is enough. These cut types move a boundary onto
                // the plane instead of splitting triangles, so a triangle reaching across it
                // cannot stay.
                bBehind = bBehind || SignedDistance(plane, mesh.GetVertexRef(t[j])) < 0.0f;
            }
            if (bBehind) {
                EXPECT_TRUE(removed.Get(*it)) << *it;
            }
        }
        for (unsigned t : cut.GetRingTriangles()) {
            EXPECT_TRUE(removed.Get(t));
        }
        // The band's outside is welded back by surface ids.
        const std::string before = Signature(*pSurface);
        auto pChange = std::make_shared<SurfaceChange>();
        ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
        // These vertices belong to the surface and the remade band alike, and the band is joined
        // back to them by id. They must therefore outlive the removal of the band's old triangles.
        for (unsigned v : cut.GetOuterRingFrontVertices()) {
            EXPECT_TRUE(mesh.IsVertex(v));
        }
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_EQ(CountEdges(mesh).nNonManifold, 0);
        pChange->Apply(*pSurface, false, true);
        EXPECT_EQ(Signature(*pSurface), before);
    }
}

// A height field z = f(x, y) over a square grid, two cells apart two vertices
// dip below z = 0: the removed triangles of both meet at the vertex between
// them.
std::shared_ptr<GSurface> MakeBowtieField(unsigned& vBowtie)
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    const int n = 8;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            // All heights are 0.5 except at (3, 4) and (5, 4), which lie at -0.5. Of the six
            // triangles round (4, 4) four touch a dip and are removed; the two that remain would
            // meet at that vertex and nowhere else.
            const bool bDip = j == 4 && (i == 3 || i == 5);
            mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(i), static_cast<float>(j), bDip ? -0.5f : 0.5f));
        }
    }
    auto V = [n](int i, int j) { return static_cast<unsigned>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            mesh.AppendTriangle(V(i, j), V(i + 1, j), V(i + 1, j + 1));
            mesh.AppendTriangle(V(i, j), V(i + 1, j + 1), V(i, j + 1));
        }
    }
    vBowtie = V(4, 4);
    FinishSurface(*pSurface, false);
    return pSurface;
}

TEST(MeshPlaneCut, TheBowtieRepairGrowsTheRemovedRegionUntilTheRingIsABand)
{
    unsigned vBowtie = 0;
    auto pSurface = MakeBowtieField(vBowtie);
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    const Frame3f plane = PlaneAt(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1));
    cut.SetPlane(plane);
    cut.SetCutType(MeshPlaneCut::CutProjectBoundary);
    cut.SetFillType(0);
    ASSERT_TRUE(cut.Validate());
    const std::vector<unsigned>& vRemoved = cut.GetRemovedSideTriangles();
    // The binary search needs the list in ascending order, which the getter has to guarantee.
    auto Removed = [&](unsigned t) { return std::binary_search(vRemoved.begin(), vRemoved.end(), t); };
    std::vector<unsigned> vAround;
    mesh.GetVertexTriangles(vBowtie, vAround, false);
    for (unsigned t : vAround) {
        // The two triangles that touch no dip must have been taken as well. Had they stayed, the
        // boundary would pass through the vertex twice and could not be followed as a simple loop.
        EXPECT_TRUE(Removed(t)) << "triangle " << t << " round the bowtie vertex";
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        if (SignedDistance(plane, mesh.GetVertexRef(t[0])) < 0 || SignedDistance(plane, mesh.GetVertexRef(t[1])) < 0 ||
            SignedDistance(plane, mesh.GetVertexRef(t[2])) < 0) {
            EXPECT_TRUE(Removed(*it)) << *it;
        }
    }
    // The ring is a proper band: no ring vertex where it touches itself.
    VFTriangleMesh ring;
    IDMap vertexMap(IDMap::Sparse);
    MeshUtils::GetSubMesh(mesh, ring, cut.GetRingTriangles(), &vertexMap, nullptr, false);
    std::vector<unsigned> vEdges;
    for (unsigned v : cut.GetRingInnerVertices()) {
        // The submesh numbers its vertices afresh, so each id of the surface has to go through the
        // map before the ring is asked about it.
        const unsigned r = vertexMap.GetNew(v);
        ASSERT_TRUE(ring.IsVertex(r));
        vEdges.clear();
        ring.GetVertexEdges(r, vEdges, false);
        // Where a band passes a vertex once, two boundary edges meet there. Where it touches
        // itself, each passage brings two and there are four or more.
        EXPECT_LT(std::count_if(vEdges.begin(), vEdges.end(), [&](unsigned e) { return ring.IsBoundaryEdge(e); }), 3)
            << v;
    }
    ASSERT_EQ(cut.GetLoops().size(), 1u);
    EXPECT_TRUE(LoopsOnPlane(cut, plane, 1e-6f));
}

// ---- The grid cap ---------------------------------------------------------------------------

// Every boundary vertex of the cap is the image of exactly one loop vertex,
// and every loop vertex has one.
::testing::AssertionResult CapMatchesLoops(const VFTriangleMesh& cutMesh, const std::vector<VFTriangleMesh>& vFills,
                                           const std::vector<std::vector<unsigned>>& vLoops,
                                           const std::vector<std::vector<unsigned>>& vFillLoops)
{
    // Stops at the first difference, with a message naming it. Both loop lists are read by the
    // same two indices, so they have to agree in number, length and order.
    if (vFills.size() != 1 || vFills[0].GetTriangleCount() == 0) {
        return ::testing::AssertionFailure() << "no cap";
    }
    const VFTriangleMesh& fill = vFills[0];
    std::set<unsigned> boundary;
    for (auto it = fill.EdgesBegin(); it != fill.EdgesEnd(); ++it) {
        if (fill.IsBoundaryEdge(*it)) {
            unsigned v[2];
            fill.GetEdgeV(*it, v);
            boundary.insert(v[0]);
            boundary.insert(v[1]);
        }
    }
    std::set<unsigned> images;
    if (vLoops.size() != vFillLoops.size()) {
        return ::testing::AssertionFailure() << "loop counts differ";
    }
    for (size_t k = 0; k < vLoops.size(); ++k) {
        if (vLoops[k].size() != vFillLoops[k].size()) {
            return ::testing::AssertionFailure() << "loop " << k << " lengths differ";
        }
        for (size_t i = 0; i < vLoops[k].size(); ++i) {
            const unsigned f = vFillLoops[k][i];
            // The insertion fails when the image has been used before. Two loop vertices sharing
            // an image would pinch the cap where the cut is still open.
            if (!fill.IsVertex(f) || !images.insert(f).second) {
                return ::testing::AssertionFailure() << "loop vertex " << vLoops[k][i] << " has image " << f;
            }
            if ((fill.GetVertexRef(f) - cutMesh.GetVertexRef(vLoops[k][i])).Length() > 1e-4f) {
                return ::testing::AssertionFailure() << "loop vertex " << vLoops[k][i] << " lies apart from its image";
            }
        }
    }
    // Equal sets mean that the cap's boundary has no vertex without a partner. Such a vertex would
    // sit in the middle of an edge of the cut and leave a crack when the two are joined.
    if (images != boundary) {
        return ::testing::AssertionFailure() << images.size() << " images for " << boundary.size()
                                             << " cap boundary vertices";
    }
    for (auto it = fill.VerticesBegin(); it != fill.VerticesEnd(); ++it) {
        const Wm4::Vector3f& p = fill.GetVertexRef(*it);
        if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z())) {
            return ::testing::AssertionFailure() << "cap vertex " << *it << " is not finite";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(MeshPlaneCut, TheGridCapSharesItsBoundaryVerticesWithTheCut)
{
    auto pSurface = MakeSphere();
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    const Frame3f plane = PlaneAt(Wm4::Vector3f(0, 0, 0.2f), Wm4::Vector3f(0.3f, 0.1f, 1.0f));
    cut.SetPlane(plane);
    cut.SetFillType(MeshPlaneCut::FillGrid);
    ASSERT_TRUE(cut.Validate());
    EXPECT_TRUE(CapMatchesLoops(cut.GetCutMesh(), cut.GetFillSurfaces(), cut.GetLoops(), cut.GetFillLoops()));
    // Regular cells: more cap vertices inside than on the boundary.
    const VFTriangleMesh& fill = cut.GetFillSurfaces()[0];
    EXPECT_GT(fill.GetVertexCount(), cut.GetLoops()[0].size());
    for (auto it = fill.VerticesBegin(); it != fill.VerticesEnd(); ++it) {
        EXPECT_NEAR(SignedDistance(plane, fill.GetVertexRef(*it)), 0.0f, 1e-5f);
        Wm4::Vector3f n;
        fill.GetNormal(*it, n);
        EXPECT_NEAR(n.Dot(plane.GetZAxis()), -1.0f, 1e-5f);
    }
    // The cut's boundary was split where the grid crosses it: loops and edges agree.
    size_t nLoopVertices = 0;
    for (const auto& v : cut.GetLoops()) {
        nLoopVertices += v.size();
    }
    // A closed loop has as many edges as vertices. Splitting an edge adds one of each, so a
    // difference would mean that one of the two lists was not brought up to date.
    EXPECT_EQ(nLoopVertices, cut.GetLoopEdges().size());
}

// A long thin box: the cut loop is far narrower than its average edge.
std::shared_ptr<GSurface> MakeSlab()
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    const float x = 0.01f, y = 2.0f, z = 1.0f;
    std::vector<unsigned> v;
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose the corner: 1 for x, 2 for y and 4 for z, so corner 5 is (x, 0, z).
        // The table below names each face by four such numbers, counter-clockwise seen from
        // outside.
        v.push_back(mesh.AppendVertex(Wm4::Vector3f((k & 1) ? x : 0.0f, (k & 2) ? y : 0.0f, (k & 4) ? z : 0.0f)));
    }
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        mesh.AppendTriangle(v[q[0]], v[q[1]], v[q[2]]);
        mesh.AppendTriangle(v[q[0]], v[q[2]], v[q[3]]);
    }
    FinishSurface(*pSurface, false);
    return pSurface;
}

TEST(MeshPlaneCut, ALoopNarrowerThanACellStillGetsAFiniteWatertightGridCap)
{
    auto pSurface = MakeSlab();
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    // The loop is a rectangle of 0.01 by 2, so a regular cell may have no room inside it. The cap
    // then has to be made from the boundary alone, with finite coordinates.
    cut.SetPlane(PlaneAt(Wm4::Vector3f(0.005f, 1.0f, 0.5f), Wm4::Vector3f(0, 0, 1)));
    cut.SetFillType(MeshPlaneCut::FillGrid);
    ASSERT_TRUE(cut.Validate());
    EXPECT_TRUE(CapMatchesLoops(cut.GetCutMesh(), cut.GetFillSurfaces(), cut.GetLoops(), cut.GetFillLoops()));
    auto pChange = std::make_shared<SurfaceChange>();
    ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Wm4::Vector3f& p = mesh.GetVertexRef(*it);
        EXPECT_TRUE(std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z())) << *it;
    }
    EXPECT_TRUE(MeshIsSound(mesh));
    EXPECT_EQ(CountEdges(mesh).nBoundary, 0);
    EXPECT_EQ(CountEdges(mesh).nNonManifold, 0);
}

TEST(MeshPlaneCut, KeepBothWithTheGridCapCapsBothPieces)
{
    auto pSurface = MakeSphere();
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    cut.SetPlane(PlaneAt(Wm4::Vector3f(0.1f, 0.05f, 0.0f), Wm4::Vector3f(0.2f, 0.1f, 1.0f)));
    cut.SetCutType(MeshPlaneCut::CutKeepBoth);
    cut.SetFillType(MeshPlaneCut::FillGrid);
    ASSERT_TRUE(cut.Validate());
    EXPECT_TRUE(CapMatchesLoops(cut.GetCutMesh(), cut.GetFillSurfaces(), cut.GetLoops(), cut.GetFillLoops()));
    EXPECT_TRUE(CapMatchesLoops(cut.GetSecondSideMesh(), cut.GetSecondSideFillSurfaces(), cut.GetSecondSideLoops(),
                                cut.GetSecondSideFillLoops()));
    Wm4::Vector3f n;
    const VFTriangleMesh& second = cut.GetSecondSideFillSurfaces()[0];
    // One vertex is enough to learn the direction the second cap faces; its fit with the cut is
    // covered by the check above.
    second.GetNormal(*second.VerticesBegin(), n);
    EXPECT_NEAR(n.Dot(cut.GetPlaneFrame().GetZAxis()), 1.0f, 1e-5f);
}

TEST(MeshPlaneCut, ATriangleSetLimitsTheCut)
{
    auto pSurface = MakeSphere();
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::set<unsigned> selection;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (mesh.GetTriCentroid(*it).X() > 0.5f) {
            selection.insert(*it);
        }
    }
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    // Limits the cut to the selected triangles, here those with centres beyond x = 0.5. The plane
    // crosses the entire sphere, so without the limit the list of triangles below would contain
    // others.
    cut.SetTriangleSet(selection);
    cut.SetPlane(PlaneAt(Wm4::Vector3f(0, 0, 0.3f), Wm4::Vector3f(0, 0, 1)));
    cut.SetFillType(0);
    ASSERT_TRUE(cut.Validate());
    ASSERT_FALSE(cut.GetCrossingTriangles().empty());
    for (unsigned t : cut.GetBelowTriangles()) {
        EXPECT_EQ(selection.count(t), 1u) << t;
    }
    const std::string before = Signature(*pSurface);
    auto pChange = std::make_shared<SurfaceChange>();
    ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
    EXPECT_TRUE(MeshIsSound(*pSurface->GetMesh()));
    pChange->Apply(*pSurface, false, true);
    EXPECT_EQ(Signature(*pSurface), before);
}

// ---- Coarse boxes cut at random planes -------------------------------------------------------

// A box of 12 triangles from a to b, as CAD programs export it.
std::shared_ptr<GSurface> MakeCoarseBox(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::vector<unsigned> v;
    for (int k = 0; k < 8; ++k) {
        // Bit j of k takes coordinate j from b, otherwise from a. The corner a has to be the lower
        // one on every axis, or the faces listed below would turn inward.
        v.push_back(mesh.AppendVertex(Wm4::Vector3f((k & 1) ? b[0] : a[0], (k & 2) ? b[1] : a[1], (k & 4) ? b[2] : a[2])));
    }
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        mesh.AppendTriangle(v[q[0]], v[q[1]], v[q[2]]);
        mesh.AppendTriangle(v[q[0]], v[q[2]], v[q[3]]);
    }
    FinishSurface(*pSurface, false);
    return pSurface;
}

// The vertices whose triangles do not form one fan (joined through shared edges).
int CountSplitFanVertices(const VFTriangleMesh& mesh)
{
    // Joins the triangles round each vertex that share an edge there and counts the vertices left
    // with more than one group. Such a vertex passes the edge counts, as every edge may have two
    // triangles while two cones touch tip to tip.
    int nSplit = 0;
    std::vector<unsigned> vTris;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned v = *it;
        vTris.clear();
        mesh.GetVertexTriangles(v, vTris, false);
        if (vTris.size() < 2) {
            continue;
        }
        std::vector<size_t> vParent(vTris.size());
        for (size_t k = 0; k < vParent.size(); ++k) {
            vParent[k] = k;
        }
        // Finds the representative of a group and shortens the path on the way. It is a
        // std::function because a lambda stored with auto could not call itself by name.
        std::function<size_t(size_t)> find = [&](size_t k) { return vParent[k] == k ? k : vParent[k] = find(vParent[k]); };
        std::map<unsigned, size_t> mapOther;
        for (size_t k = 0; k < vTris.size(); ++k) {
            const unsigned* t = mesh.GetTriangle(vTris[k]);
            for (int j = 0; j < 3; ++j) {
                if (t[j] == v) {
                    continue;
                }
                // Keeps the first triangle seen with each other corner. A second one with the same
                // corner shares the edge from v to it, so the two are joined. With v, 1, 2 and v,
                // 2, 3 and v, 4, 5 the first two join through 2 and the third stays apart: a split
                // fan.
                const auto found = mapOther.emplace(t[j], k);
                if (!found.second) {
                    vParent[find(k)] = find(found.first->second);
                }
            }
        }
        std::set<size_t> roots;
        for (size_t k = 0; k < vTris.size(); ++k) {
            roots.insert(find(k));
        }
        nSplit += roots.size() > 1 ? 1 : 0;
    }
    return nSplit;
}

// A plane cut discarding half of a 12-triangle box, or keeping both sides,
// with its openings filled by any of the fills gives closed, manifold,
// outward pieces holding exactly the box's part on their side. The planes:
// random ones, ones through the box's corners and face centres, along its
// axes and its faces' diagonals (a CAD export's awkward cases).
TEST(MeshPlaneCut, ACoarseBoxCutAtRandomPlanesWithItsOpeningsFilledStaysClosedAndExact)
{
    // The fixed seed gives the same planes in each run of a build, so a failing case can be
    // repeated by its number k.
    std::mt19937 random(20261230u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const Wm4::Vector3f a(0.6f, 0.0f, 0.0f), b(2.6f, 1.0f, 0.5f);
    const Wm4::Vector3f vNormals[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {2, 1, 0}, {0, 1, 2}, {2, 0, 1}, {1, 1, 1}};
    int nChecked = 0;
    for (int k = 0; k < 160; ++k) {
        const int nCutType = k % 2 == 0 ? MeshPlaneCut::CutDiscardHalf : MeshPlaneCut::CutKeepBoth;
        // k % 2 chooses the cut type, k / 2 the fill from 1 to 4, so eight cases in a row cover
        // each pair once. The switch below then changes the kind of plane every eight cases, and
        // 32 cases cover all combinations.
        const int nFillType = 1 + (k / 2) % 4;
        Wm4::Vector3f o(a[0] + unit(random) * (b[0] - a[0]), a[1] + unit(random) * (b[1] - a[1]),
                        a[2] + unit(random) * (b[2] - a[2]));
        Wm4::Vector3f n(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f);
        switch ((k / 8) % 4) {
        case 0:  // through the centre, along an axis or a diagonal
            o = 0.5f * (a + b);
            n = vNormals[static_cast<size_t>(k / 32) % 7];
            break;
        case 1:  // through a corner or a face centre
            for (int j = 0; j < 3; ++j) {
                // Each coordinate is taken from a, from b or from halfway between. Two halves make
                // a face centre and none a corner; other draws give the middle of an edge or of
                // the box.
                const int c = static_cast<int>(unit(random) * 3.0f);
                o[j] = c == 0 ? a[j] : (c == 1 ? b[j] : 0.5f * (a[j] + b[j]));
            }
            // The modulo keeps the index below 7 even if the product is rounded up to 7.
            n = vNormals[static_cast<size_t>(unit(random) * 7.0f) % 7];
            break;
        default:
            break;
        }
        // A random normal this short has no reliable direction, and PlaneAt has to divide by its
        // length.
        if (n.Length() < 1e-3f) {
            n = Wm4::Vector3f(0, 1, 0);
        }
        // Turns every third plane round, so that the other side is kept. As 3 shares no factor
        // with 8, the turned planes spread over all pairs of cut and fill.
        if (k % 3 == 1) {
            n = -n;
        }
        const Frame3f plane = PlaneAt(o, n);
        auto pSurface = MakeCoarseBox(a, b);
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        pSurface->GetOctree().Rebuild();
        // Both volumes are measured on the uncut box, since GetChange edits this very mesh.
        const double dKept = volumetest::VolumeAbove(mesh, plane);
        const double dBox = volumetest::EnclosedVolume(mesh);
        const std::string before = Signature(*pSurface);
        std::ostringstream name;
        name << "case " << k << ": cut " << nCutType << " fill " << nFillType << ", plane at " << o.X() << " "
             << o.Y() << " " << o.Z() << " normal " << n.X() << " " << n.Y() << " " << n.Z();
        SCOPED_TRACE(name.str());
        // A plane that only touches the box leaves nothing to cap.
        if (dKept < 1e-4 * dBox || dBox - dKept < 1e-4 * dBox) {
            // The box has a volume of 2 * 1 * 0.5 = 1, so a case is dropped when less than 1e-4 is
            // left on either side. The final check on nChecked keeps the test from passing with
            // most cases dropped.
            continue;
        }
        MeshPlaneCut cut;
        cut.SetVerbosity(0);
        cut.SetSurface(pSurface);
        cut.SetPlane(plane);
        cut.SetCutType(nCutType);
        cut.SetFillType(nFillType);
        ASSERT_TRUE(cut.Validate());
        auto pChange = std::make_shared<SurfaceChange>();
        ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
        ++nChecked;
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_TRUE(changetest::SurfaceIsConsistent(*pSurface));
        EXPECT_TRUE(ConsistentlyOriented(mesh));
        const EdgeCounts counts = CountEdges(mesh);
        EXPECT_EQ(counts.nBoundary, 0) << "closed";
        EXPECT_EQ(counts.nNonManifold, 0);
        EXPECT_EQ(CountSplitFanVertices(mesh), 0);
        // When both sides are kept the two caps face each other in the same plane, and their
        // shares cancel apart from what each piece holds. The sum is then the volume of the whole
        // box.
        const double dExpected = nCutType == MeshPlaneCut::CutKeepBoth ? dBox : dKept;
        EXPECT_NEAR(volumetest::EnclosedVolume(mesh), dExpected, 1e-4 * dBox);
        EXPECT_EQ(CountComponents(mesh), nCutType == MeshPlaneCut::CutKeepBoth ? 2 : 1);
        pChange->Apply(*pSurface, false, true);
        EXPECT_EQ(Signature(*pSurface), before);
    }
    EXPECT_GT(nChecked, 100);
}

// Appends a copy of the mesh.
void AppendMesh(VFTriangleMesh& mesh, const VFTriangleMesh& other)
{
    // Vertex ids of the source do not carry over to a mesh that already has vertices, so each is
    // mapped to the one just appended. Nothing is welded, so the copy stays a component of its
    // own. Normals and groups are not copied; FinishSurface sets them afterwards.
    std::map<unsigned, unsigned> mapVertices;
    for (auto it = other.VerticesBegin(); it != other.VerticesEnd(); ++it) {
        mapVertices[*it] = mesh.AppendVertex(other.GetVertexRef(*it));
    }
    for (auto it = other.TrianglesBegin(); it != other.TrianglesEnd(); ++it) {
        const unsigned* t = other.GetTriangle(*it);
        mesh.AppendTriangle(mapVertices[t[0]], mapVertices[t[1]], mapVertices[t[2]]);
    }
}

// A closed prism along y from 0 to 1 over the figure of eight (0, 0), (2, 1),
// (2, 0), (0, 1) in x and z: its sides pass through each other along
// x = 1, z = 0.5, and its end caps are fans from the figure's centre.
void AddFigureOfEightPrism(VFTriangleMesh& mesh)
{
    // The four points are joined in this order, so the sides from 0 to 1 and from 2 to 3 cross at
    // x = 1, z = 0.5. No vertex joins them there: the mesh is manifold by its ids although its
    // surface passes through itself.
    const float xz[4][2] = {{0, 0}, {2, 1}, {2, 0}, {0, 1}};
    unsigned v[2][4];
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 4; ++i) {
            v[k][i] = mesh.AppendVertex(Wm4::Vector3f(xz[i][0], static_cast<float>(k), xz[i][1]));
        }
    }
    const unsigned c0 = mesh.AppendVertex(Wm4::Vector3f(1.0f, 0.0f, 0.5f));
    const unsigned c1 = mesh.AppendVertex(Wm4::Vector3f(1.0f, 1.0f, 0.5f));
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        mesh.AppendTriangle(v[0][i], v[0][j], v[1][j]);
        mesh.AppendTriangle(v[0][i], v[1][j], v[1][i]);
        // The caps at y = 0 and y = 1 run along their rim in opposite order, so that each meets
        // its side walls with the edges reversed, as ConsistentlyOriented demands.
        mesh.AppendTriangle(c0, v[0][j], v[0][i]);
        mesh.AppendTriangle(c1, v[1][i], v[1][j]);
    }
}

// Closed meshes whose cut loops a planar cap cannot close alone, as
// downloads and edits leave them: a solid inside another, both wound outward
// (an offset that keeps its source gives this), whose loops nest with the
// same winding; two solids passing through each other, whose loops cross;
// and a prism passing through itself, whose loop crosses itself. Each solid
// is capped on its own (a loop that crosses gets a fan), so the result is
// closed and manifold and holds the kept parts; the caps overlap as the
// pieces do. A level plane and a tilted one.
TEST(MeshPlaneCut, ShellsNestedOrPassingThroughEachOtherAreCappedClosed)
{
    const struct
    {
        const char* pName;
        std::function<void(VFTriangleMesh&)> build;
        int nComponents;
    } models[] = {
        {"a box inside a box",
         [](VFTriangleMesh& m) {
             // The box is a temporary, which lives until the end of this statement. AppendMesh has
             // finished copying from it by then.
             AppendMesh(m, *MakeCoarseBox({-1.0f, -1.0f, -1.0f}, {3.0f, 2.0f, 1.5f})->GetMesh());
             AppendMesh(m, *MakeCoarseBox({0, 0, 0}, {2.0f, 1.0f, 0.5f})->GetMesh());
         },
         2},
        {"two boxes through each other",
         [](VFTriangleMesh& m) {
             AppendMesh(m, *MakeCoarseBox({0, 0, 0}, {2.0f, 1.0f, 0.5f})->GetMesh());
             AppendMesh(m, *MakeCoarseBox({1.0f, 0.2f, 0.25f}, {2.5f, 1.3f, 0.9f})->GetMesh());
         },
         2},
        {"a prism through itself", AddFigureOfEightPrism, 1},
    };
    const Frame3f planes[] = {PlaneAt(Wm4::Vector3f(1.0f, 0.5f, 0.25f), Wm4::Vector3f(0, 1, 0)),
                              PlaneAt(Wm4::Vector3f(1.1f, 0.45f, 0.3f), Wm4::Vector3f(0.3f, 1.0f, -0.2f))};
    // Three models, four fills, two cuts and two planes make 48 runs. Each builds its model anew,
    // so no run depends on the undo of the one before.
    for (const auto& model : models) {
        for (int nFill : {MeshPlaneCut::FillFan, MeshPlaneCut::FillMinimal, MeshPlaneCut::FillRemeshed,
                          MeshPlaneCut::FillGrid}) {
            for (int nCut : {MeshPlaneCut::CutDiscardHalf, MeshPlaneCut::CutKeepBoth}) {
                for (const Frame3f& plane : planes) {
                    SCOPED_TRACE(std::string(model.pName) + ", fill " + std::to_string(nFill) + ", cut " +
                                 std::to_string(nCut));
                    auto pSurface = std::make_shared<GSurface>();
                    VFTriangleMesh& mesh = *pSurface->GetMesh();
                    model.build(mesh);
                    FinishSurface(*pSurface, false);
                    pSurface->GetOctree().Rebuild();
                    const double dKept = volumetest::VolumeAbove(mesh, plane);
                    const double dWhole = volumetest::EnclosedVolume(mesh);
                    const std::string before = Signature(*pSurface);
                    MeshPlaneCut cut;
                    cut.SetVerbosity(0);
                    cut.SetSurface(pSurface);
                    cut.SetPlane(plane);
                    cut.SetCutType(nCut);
                    cut.SetFillType(nFill);
                    ASSERT_TRUE(cut.Validate());
                    auto pChange = std::make_shared<SurfaceChange>();
                    ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
                    EXPECT_TRUE(MeshIsSound(mesh));
                    EXPECT_TRUE(ConsistentlyOriented(mesh));
                    const EdgeCounts counts = CountEdges(mesh);
                    EXPECT_EQ(counts.nBoundary, 0) << "closed";
                    EXPECT_EQ(counts.nNonManifold, 0);
                    EXPECT_EQ(CountSplitFanVertices(mesh), 0);
                    // The absolute part is for the prism. Its figure of eight has two equal lobes
                    // wound in opposite directions, the terms of its area formula being 0 - 2 + 2
                    // + 0, so a signed volume is close to zero and a purely relative tolerance
                    // would vanish with it.
                    EXPECT_NEAR(volumetest::EnclosedVolume(mesh), nCut == MeshPlaneCut::CutKeepBoth ? dWhole : dKept,
                                1e-4 * std::fabs(dWhole) + 1e-6);
                    EXPECT_EQ(CountComponents(mesh),
                              nCut == MeshPlaneCut::CutKeepBoth ? 2 * model.nComponents : model.nComponents);
                    pChange->Apply(*pSurface, false, true);
                    EXPECT_EQ(Signature(*pSurface), before);
                }
            }
        }
    }
}

// A dense scan-like sphere of about a million triangles (radius 20, 1000 x
// 500), Keep Both at a tilted plane off its centre: two closed pieces, each
// holding its side's part of the sphere (the input's own triangles clipped
// exactly), adding up to the whole.
TEST(MeshPlaneCut, KeepBothOnAMillionTriangleSphereKeepsEachSidesVolume)
{
    auto pSurface = std::make_shared<GSurface>();
    SphereGenerator sphere;
    sphere.m_fRadius = 20.0f;
    sphere.m_nSlices = 1000;
    sphere.m_nStacks = 500;
    sphere.Generate(*pSurface->GetMesh());
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Makes sure the generator really produced the dense mesh the test is about.
    ASSERT_GT(mesh.GetTriangleCount(), 990000u);
    MeshUtils::EstimateNormals(mesh, 1, false);
    pSurface->GetOctree().Rebuild();
    const Frame3f plane = PlaneAt(Wm4::Vector3f(1.5f, -3.0f, 2.0f), Wm4::Vector3f(0.3f, 1.0f, -0.4f));
    // The reference volumes come from the uncut mesh, and the part behind is what remains of the
    // whole, so the two add up exactly.
    const double dWhole = volumetest::EnclosedVolume(mesh);
    const double dAbove = volumetest::VolumeAbove(mesh, plane);
    const double dBelow = dWhole - dAbove;
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    cut.SetPlane(plane);
    cut.SetCutType(MeshPlaneCut::CutKeepBoth);
    cut.SetFillType(MeshPlaneCut::FillMinimal);
    ASSERT_TRUE(cut.Validate());
    auto pChange = std::make_shared<SurfaceChange>();
    ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));
    EXPECT_EQ(CountEdges(mesh).nBoundary, 0) << "closed";
    ASSERT_EQ(CountComponents(mesh), 2);
    double dUp = 0.0, dDown = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3d p[3];
        mesh.GetTriVertices(*it, p);
        // The signed volume of the tetrahedron from the origin to the triangle. Summed over a
        // closed piece the parts outside cancel, wherever the origin lies. Doubles are used
        // because about a million small terms of both signs are added up.
        const double dPart = volumetest::Det(p[0], p[1], p[2]) / 6.0;
        // The caps lie in the plane; every other triangle is wholly on its side.
        const Wm4::Vector3f c = mesh.GetTriCentroid(*it);
        const Wm4::Vector3f n = mesh.GetTriNormal(*it);
        // The centre of a cap triangle lies on the plane up to rounding, so the sign of its
        // distance says nothing about its piece. Its direction does: the cap facing against the Z
        // axis closes the front piece, the one facing along it the piece behind.
        const bool bUpCap = std::fabs(SignedDistance(plane, c)) < 1e-4f && n.Dot(plane.GetZAxis()) < -0.99f;
        const bool bDownCap = std::fabs(SignedDistance(plane, c)) < 1e-4f && n.Dot(plane.GetZAxis()) > 0.99f;
        // A cap of the rear piece may round to a tiny positive distance, so it is excluded by name
        // before the sign is asked. Put in the wrong sum, it would spoil both volumes.
        if (bUpCap || (!bDownCap && SignedDistance(plane, c) > 0.0f)) {
            dUp += dPart;
        } else {
            dDown += dPart;
        }
    }
    // The sum alone would also hold if a triangle were credited to the wrong piece, so each piece
    // is compared with its own reference as well.
    EXPECT_NEAR(dUp + dDown, dWhole, 1e-4 * dWhole) << "the pieces add up to the whole";
    EXPECT_NEAR(dUp, dAbove, 1e-4 * dAbove);
    EXPECT_NEAR(dDown, dBelow, 1e-4 * dBelow);
    std::cout.precision(10);
    std::cout << "sphere of " << dWhole << ": pieces " << dUp << " (exact " << dAbove << ") and " << dDown
              << " (exact " << dBelow << ")\n";
}

}  // namespace
}  // namespace xgm
