// Cross sections, the cross-section weakness analysis and the mesh strength
// analysis on closed solids made of unit cells (boxes, rods on blocks, tubes,
// rings, arches), on a coarse 12-triangle box and on an open mesh.

#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "base/ProgressMonitor.h"
#include "fabrication/CrossSectionStrengthAnalysis.h"
#include "fabrication/MeshCrossSections.h"
#include "fabrication/MeshStrengthAnalysis.h"
#include "geometry/GeometryBuffer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/LegacyRandom.h"

using namespace xgm;

namespace {

// The closed boundary of a set of unit cells (cell (i, j, k) spans
// [i, i+1] x [j, j+1] x [k, k+1] times fCell), outward wound, two triangles
// per exposed face.
struct CellSolid
{
    // A set, so overlapping boxes merge, and a test can carve a hole by erasing cells before the
    // surface is built.
    std::set<std::tuple<int, int, int>> cells;
    // The upper bounds are exclusive: (0, 0, 0) to (8, 3, 2) adds 8 * 3 * 2 = 48 cells and the
    // solid ends at exactly x = 8.
    void AddBox(int x0, int y0, int z0, int x1, int y1, int z1)
    {
        for (int i = x0; i < x1; ++i)
            for (int j = y0; j < y1; ++j)
                for (int k = z0; k < z1; ++k) cells.insert({i, j, k});
    }
    bool Has(int i, int j, int k) const { return cells.count({i, j, k}) > 0; }
};

// Walks the six sides of each cell and emits a side when no cell lies beyond it. Corners are
// looked up by their integer grid position, so neighbouring faces share vertex ids and the
// triangles are connected; separate vertices per face would leave every face loose and no contour
// could be followed round the solid.
std::shared_ptr<GSurface> BuildSurface(const CellSolid& solid, float fCell = 1.0f)
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::map<std::tuple<int, int, int>, unsigned> ids;
    // Returns the id of a grid corner, appending the vertex the first time it is asked for. The
    // key is integer, so fCell scaling cannot split one corner into two through rounding.
    auto vertex = [&](int i, int j, int k) {
        auto key = std::make_tuple(i, j, k);
        auto it = ids.find(key);
        if (it == ids.end()) {
            it = ids.emplace(key, mesh.AppendVertex(Wm4::Vector3f(i * fCell, j * fCell, k * fCell))).first;
        }
        return it->second;
    };
    for (const auto& c : solid.cells) {
        const int i = std::get<0>(c), j = std::get<1>(c), k = std::get<2>(c);
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = 0; side < 2; ++side) {
                int n[3] = {i, j, k};
                n[axis] += side ? 1 : -1;
                // A side shared by two cells is interior; both cells skip it, since each finds the
                // other as its neighbour.
                if (solid.Has(n[0], n[1], n[2])) continue;
                // Face corners in the plane of the face, counter-clockwise seen from outside.
                const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
                int base[3] = {i, j, k};
                // The low side lies in the cell's own grid plane, the high side one step further
                // along the axis.
                base[axis] += side;
                int q[4][3];
                // Offsets along a1 and a2 that walk round the unit square. As (axis, a1, a2) is a
                // cyclic order, this walk is counter-clockwise seen from the positive end of the
                // axis. For axis 0, side 1 of cell (0, 0, 0) the corners are (1,0,0), (1,1,0),
                // (1,1,1), (1,0,1), with the normal along +x.
                const int du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
                for (int m = 0; m < 4; ++m) {
                    q[m][0] = base[0]; q[m][1] = base[1]; q[m][2] = base[2];
                    q[m][a1] += du[m];
                    q[m][a2] += dv[m];
                }
                unsigned v[4];
                for (int m = 0; m < 4; ++m) v[m] = vertex(q[m][0], q[m][1], q[m][2]);
                // The low side faces the negative axis, so its two triangles take the same corners
                // in reverse to keep the winding outward.
                if (side) {
                    mesh.AppendTriangle(v[0], v[1], v[2]);
                    mesh.AppendTriangle(v[0], v[2], v[3]);
                } else {
                    mesh.AppendTriangle(v[0], v[2], v[1]);
                    mesh.AppendTriangle(v[0], v[3], v[2]);
                }
            }
        }
    }
    pSurface->UpdateSpatialStructures(false, false, false);
    return pSurface;
}

// A coarse CAD box: 8 corners, 12 triangles, outward wound.
std::shared_ptr<GSurface> BuildCoarseBox(float sx, float sy, float sz)
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    unsigned v[8];
    for (int c = 0; c < 8; ++c) {
        // The bits of c choose the far end per axis, bit 0 for x, bit 1 for y and bit 2 for z:
        // corner 5 is (sx, 0, sz). The face table below relies on this numbering.
        v[c] = mesh.AppendVertex(Wm4::Vector3f((c & 1) ? sx : 0.0f, (c & 2) ? sy : 0.0f, (c & 4) ? sz : 0.0f));
    }
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
    pSurface->UpdateSpatialStructures(false, false, false);
    return pSurface;
}

// Cuts the surface with about 32 parallel planes and returns the contours as one flat list. The
// order matters: the heights are measured from the centroid that PrepareMeshArrays fills in, and
// ExtractSections takes both. A plane can give several contours or none, so pPlanes reports the
// number of planes separately.
std::vector<CrossSection> Slice(const GSurface& surface, const CVector3D& direction, int* pPlanes = nullptr,
                                bool* pTraced = nullptr)
{
    MeshArrays arrays;
    PrepareMeshArrays(arrays, *surface.GetMesh(), 1.0);
    double fSpacing = 0.0;
    std::vector<double> heights;
    ComputePlaneHeights(fSpacing, heights, 32, arrays.positions, arrays.centroid, direction);
    std::vector<CrossSection> sections;
    LegacyRandom random;
    const bool bTraced = ExtractSections(sections, heights, direction, arrays.positions, arrays.centroid,
                                         arrays.triangles, arrays.neighbours, random);
    if (pPlanes) *pPlanes = int(heights.size());
    if (pTraced) *pTraced = bTraced;
    return sections;
}

struct RecordingMonitor : ProgressMonitor
{
    // Each step is stored with the count in force at that moment, so a step reported before the
    // count was set would show up with a count of 0.
    std::vector<std::pair<unsigned, unsigned>> steps;  // (step, count) per SetCurrentStep
    std::vector<std::pair<unsigned, unsigned>> args;
    unsigned nCount = 0;
    int nCancelQueries = 0;
    void SetStepCount(unsigned n) override { nCount = n; }
    void SetCurrentStep(unsigned n) override { steps.push_back({n, nCount}); }
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned a, unsigned b) override { args.push_back({a, b}); }
    void SetText(const std::string&) override {}
};

// A 1 x 1 rod of 20 cells standing on a 6 x 6 x 3 block.
std::shared_ptr<GSurface> RodOnBlock()
{
    CellSolid s;
    s.AddBox(0, 0, 0, 6, 6, 3);
    // The rod stands on the block's cell (2, 2, 2); their common face at z = 3 is interior and
    // gets no triangles, which makes rod and block one closed surface. The rod's axis is x = y =
    // 2.5 and its top is at z = 23.
    s.AddBox(2, 2, 3, 3, 3, 23);
    return BuildSurface(s);
}

}  // namespace

// ---- cross sections ----------------------------------------------------------

TEST(MeshCrossSections, BoxesGiveOneSectionPerPlaneWithTheCrossSectionArea)
{
    struct Case { const char* name; std::shared_ptr<GSurface> surface; double area; };
    CellSolid cells;
    cells.AddBox(0, 0, 0, 8, 3, 2);
    // The planes are perpendicular to x, so the expected area is the y size times the z size: 10 *
    // 6 = 60, 3 * 2 = 6 and 0.5 * 0.2 = 0.1.
    const Case cases[] = {
        {"coarse 12-triangle box", BuildCoarseBox(20.0f, 10.0f, 6.0f), 60.0},
        {"box of cells", BuildSurface(cells), 6.0},
        {"thin box", BuildCoarseBox(50.0f, 0.5f, 0.2f), 0.1},
    };
    for (const Case& c : cases) {
        int nPlanes = 0;
        bool bTraced = false;
        const auto sections = Slice(*c.surface, CVector3D(1, 0, 0), &nPlanes, &bTraced);
        ASSERT_TRUE(bTraced) << c.name;
        EXPECT_GE(nPlanes, 32) << c.name;
        EXPECT_LE(nPlanes, 33) << c.name;
        ASSERT_EQ(int(sections.size()), nPlanes) << c.name;
        for (size_t i = 0; i < sections.size(); ++i) {
            // With one contour per plane, the list index and the plane index must run together.
            EXPECT_EQ(sections[i].planeIndex, i) << c.name;
            EXPECT_EQ(sections[i].points.size(), 2 * sections[i].triangles.size()) << c.name;
            // The tolerance is relative, so the thin box is held to 1e-7 and not to a bound fit
            // for an area of 60.
            EXPECT_NEAR(std::abs(sections[i].area), c.area, 1e-6 * c.area) << c.name;
            EXPECT_GT(sections[i].area, 0.0) << c.name << ": outward winding turns positively";
        }
    }
}

TEST(MeshCrossSections, TubeGivesOuterAndInnerContourWithOppositeAreas)
{
    CellSolid s;
    s.AddBox(0, 0, 0, 9, 3, 3);
    // The middle cell goes from all nine layers, so the bore is open at both ends and every plane
    // between them crosses the outer and the inner wall.
    for (int i = 0; i < 9; ++i) s.cells.erase({i, 1, 1});
    const auto pTube = BuildSurface(s);
    int nPlanes = 0;
    const auto sections = Slice(*pTube, CVector3D(1, 0, 0), &nPlanes);
    ASSERT_EQ(int(sections.size()), 2 * nPlanes);
    // Grouped by plane because the test assumes no order between the outer and the inner contour.
    std::map<uint32_t, std::vector<double>> areas;
    for (const auto& sec : sections) areas[sec.planeIndex].push_back(sec.area);
    for (const auto& [plane, a] : areas) {
        ASSERT_EQ(a.size(), 2u) << plane;
        // The bore's walls face into the bore, so its contour turns the other way: +9 for the 3 x
        // 3 outline and -1 for the 1 x 1 hole, which add up to the 8 of solid material.
        EXPECT_LT(a[0] * a[1], 0.0) << plane;
        EXPECT_NEAR(std::max(a[0], a[1]), 9.0, 1e-9);
        EXPECT_NEAR(std::min(a[0], a[1]), -1.0, 1e-9);
    }
}

TEST(MeshCrossSections, ContoursIntoAHoleAreDropped)
{
    CellSolid s;
    s.AddBox(0, 0, 0, 10, 2, 2);
    const auto pSurface = BuildSurface(s);
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Remove one triangle of the face at y = 0 over cell x in [7, 8].
    unsigned nRemoved = IMesh::InvalidID;
    // Both triangles of a cell face span the full x range from 7 to 8, so whichever is found first
    // leaves a gap that every plane strictly between 7 and 8 runs into. The exact float
    // comparisons hold because the coordinates are small whole numbers.
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) continue;
        Wm4::Vector3f a, b, c;
        unsigned v[3];
        mesh.GetTriangle(t, v);
        mesh.GetVertex(v[0], a); mesh.GetVertex(v[1], b); mesh.GetVertex(v[2], c);
        const float xmin = std::min({a.X(), b.X(), c.X()}), xmax = std::max({a.X(), b.X(), c.X()});
        if (a.Y() == 0 && b.Y() == 0 && c.Y() == 0 && xmin == 7.0f && xmax == 8.0f) { nRemoved = t; break; }
    }
    ASSERT_NE(nRemoved, IMesh::InvalidID);
    mesh.RemoveTriangle(nRemoved);
    bool bTraced = false;
    int nPlanes = 0;
    const auto sections = Slice(*pSurface, CVector3D(1, 0, 0), &nPlanes, &bTraced);
    // Dropping open contours does not count as a failure of the tracing.
    ASSERT_TRUE(bTraced);
    MeshArrays arrays;
    PrepareMeshArrays(arrays, mesh, 1.0);
    int nOpen = 0;
    for (const auto& sec : sections) {
        // All points of a contour lie in one plane perpendicular to x, so the first one tells
        // where the plane is.
        const double x = sec.points.front().x;
        EXPECT_FALSE(x > 7.0 && x < 8.0) << "a contour crossing the hole at x = " << x << " survived";
    }
    double fSpacing; std::vector<double> heights;
    // Repeats the height computation that Slice made, to count the planes through the gap. Heights
    // are relative to the centroid, hence the added centroid.x.
    ComputePlaneHeights(fSpacing, heights, 32, arrays.positions, arrays.centroid, CVector3D(1, 0, 0));
    for (double h : heights) nOpen += (h + arrays.centroid.x > 7.0 && h + arrays.centroid.x < 8.0);
    // Guards against an empty check: with some 32 planes over a length of 10 the spacing is about
    // 0.3, so about three should fall into the gap.
    ASSERT_GT(nOpen, 0);
    EXPECT_EQ(int(sections.size()), nPlanes - nOpen);
}

TEST(MeshCrossSections, FlatMeshHasNoPlanesAndTinyDivisorsLeaveVectors)
{
    std::vector<double> positions = {0, 0, 5, 1, 0, 5, 0, 1, 5, 1, 1, 5};
    double fSpacing = -1.0;
    // Starts with a stale entry, so the flat case also shows that the list is cleared and not
    // merely left alone.
    std::vector<double> heights = {1.0};
    ComputePlaneHeights(fSpacing, heights, 32, positions, CVector3D(0.3, 0.3, 5), CVector3D(0, 0, 1));
    EXPECT_TRUE(heights.empty());
    // The same four points extend by 1 along x, so this direction gets its planes although the
    // mesh is flat.
    ComputePlaneHeights(fSpacing, heights, 32, positions, CVector3D(0.3, 0.3, 5), CVector3D(1, 0, 0));
    EXPECT_GE(heights.size(), 32u);
    EXPECT_LE(heights.size(), 33u);
    const CVector3D v(1, 2, 3);
    // Division by a divisor this close to zero returns the vector unchanged instead of scaling it
    // up by 1e17.
    const CVector3D q = v / 1e-17;
    EXPECT_EQ(q.x, 1.0); EXPECT_EQ(q.y, 2.0); EXPECT_EQ(q.z, 3.0);
}

// ---- weakness analysis ----------------------------------------------------

TEST(CrossSectionStrengthAnalysis, StockyCubeHasNoWeakCutAndThinRodDoes)
{
    CrossSectionStrengthAnalysis cube;
    cube.Initialize(BuildCoarseBox(20.0f, 20.0f, 20.0f), 1.0f);
    EXPECT_TRUE(cube.Compute(nullptr));
    EXPECT_TRUE(cube.GetWeakCuts().empty());
    float lo, hi;
    cube.GetRange(lo, hi);
    // The range is 0 to 6000 even though no cut was rated; the rod below gives the same pair, so
    // it does not follow the weaknesses found.
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 6000.0f);

    CrossSectionStrengthAnalysis rod;
    rod.Initialize(RodOnBlock(), 1.0f);
    RecordingMonitor monitor;
    EXPECT_TRUE(rod.Compute(&monitor));
    // Must stop the test when empty, since pWorst is dereferenced after the loop.
    ASSERT_FALSE(rod.GetWeakCuts().empty());
    const WeakCut* pWorst = nullptr;
    int nRodCuts = 0, nAcross = 0;
    for (const WeakCut& w : rod.GetWeakCuts()) {
        EXPECT_GT(w.weakness, 0.0);
        EXPECT_NEAR(w.axis.Length(), 1.0, 1e-9);
        if (!pWorst || w.weakness > pWorst->weakness) pWorst = &w;
        // A cut counts as a rod cut when every one of its sections has its centroid above the
        // block's top at z = 3 and within half a cell of the rod's axis.
        bool bInRod = true;
        for (int32_t s : w.cutSections) {
            const CrossSection& sec = rod.GetSections()[s];
            bInRod = bInRod && sec.centroid.z > 3.0 && std::abs(sec.centroid.x - 2.5) < 0.5 &&
                     std::abs(sec.centroid.y - 2.5) < 0.5;
        }
        nRodCuts += bInRod;
        // A square rod has equal moments about every axis; its cuts across
        // the rod must still be rated.
        nAcross += bInRod && std::abs(rod.GetSections()[w.cutSections.front()].normal.z - 1.0) < 1e-9;
    }
    EXPECT_GT(nRodCuts, 0);
    EXPECT_GT(nAcross, 0) << "no cut straight across the square rod was rated";
    // The slack admits a worst point lying exactly on the joint between rod and block.
    EXPECT_GT(pWorst->worstPoint.z, 3.0 - 1e-9) << "the weakest cut lies outside the rod";
    EXPECT_NEAR(pWorst->worstPoint.x, 2.5, 0.5 + 1e-9);
    EXPECT_NEAR(pWorst->worstPoint.y, 2.5, 0.5 + 1e-9);
    rod.GetRange(lo, hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 6000.0f);
    // Monitor: arguments (0, 13) then step 0, then (i, 13) and step i for i = 1..13.
    ASSERT_EQ(monitor.steps.size(), 14u);
    for (unsigned i = 0; i <= 13; ++i) {
        EXPECT_EQ(monitor.steps[i], std::make_pair(i, 13u));
        EXPECT_EQ(monitor.args[i], std::make_pair(i, 13u));
    }
}

TEST(CrossSectionStrengthAnalysis, RingAndArchGiveTheirSeparatingCuts)
{
    // Ring in the XY plane around a 2 x 2 hole, cut along X through its centre.
    CellSolid ring;
    ring.AddBox(0, 0, 0, 6, 6, 2);
    // Erases both layers, so the hole passes right through and the ring stays a ring at every
    // height.
    for (int i = 2; i < 4; ++i) for (int j = 2; j < 4; ++j) for (int k = 0; k < 2; ++k) ring.cells.erase({i, j, k});
    // Arch: two legs joined by a bridge, cut along Z through both legs.
    CellSolid arch;
    arch.AddBox(0, 0, 0, 1, 1, 8);
    arch.AddBox(5, 0, 0, 6, 1, 8);
    arch.AddBox(0, 0, 8, 6, 1, 9);
    struct Case { const char* name; std::shared_ptr<GSurface> surface; CVector3D dir, point; size_t cuts, sectionsPerCut; };
    // The last two columns are the number of cuts in the plane and the sections in each. Cutting
    // one side of the ring leaves it in one piece, so both sections form a single cut; each leg of
    // the arch parts on its own, giving two cuts of one section. The points sit 0.01 off the grid
    // planes x = 3 and z = 4, so the plane meets no vertices.
    const Case cases[] = {
        {"ring", BuildSurface(ring), CVector3D(1, 0, 0), CVector3D(3.01, 3, 1), 1, 2},
        {"arch", BuildSurface(arch), CVector3D(0, 0, 1), CVector3D(3, 0.5, 4.01), 2, 1},
    };
    for (const Case& c : cases) {
        CrossSectionStrengthAnalysis a;
        a.Initialize(c.surface, 1.0f);
        a.ComputeAtPoint(c.dir, c.point);
        // The plane through the point holds the sections nearest the point's height.
        uint32_t nPlane = UINT32_MAX;
        for (const auto& s : a.GetSections()) {
            // The direction has unit length, so the product is the distance of the contour from
            // the plane through the point.
            if (std::abs(Dot(s.points.front() - c.point, c.dir)) < 1e-9) nPlane = s.planeIndex;
        }
        ASSERT_NE(nPlane, UINT32_MAX) << c.name;
        size_t nCuts = 0;
        for (const SeparatingCut& cut : a.GetCuts()) {
            // ComputeAtPoint may yield cuts in other planes too; the first section of a cut tells
            // which plane it belongs to.
            if (a.GetSections()[cut.cutSections.front()].planeIndex != nPlane) continue;
            ++nCuts;
            EXPECT_EQ(cut.cutSections.size(), c.sectionsPerCut) << c.name;
        }
        EXPECT_EQ(nCuts, c.cuts) << c.name;
    }
}

TEST(CrossSectionStrengthAnalysis, WeaknessAxesMatchTheEigenvectorsOfTheTensor)
{
    struct Case { std::vector<std::pair<CVector3D, double>> cuts; };
    const double r = 1.0 / std::sqrt(2.0);
    // The axes in a case are orthogonal unit vectors, so the eigenvalues before eps are the summed
    // squares of the weaknesses: 100, 9 and 1 in the first case. In the second, z occurs twice and
    // gives 1600 + 900 = 2500, beside 144 and 4. They are well apart, which leaves each
    // eigenvector determined up to its sign.
    const Case cases[] = {
        {{{CVector3D(1, 0, 0), 10.0}, {CVector3D(0, r, r), 3.0}, {CVector3D(0, r, -r), 1.0}}},
        {{{CVector3D(0, 0, 1), 40.0}, {CVector3D(0.6, 0.8, 0), 12.0}, {CVector3D(0.8, -0.6, 0), 2.0},
          {CVector3D(0, 0, 1), 30.0}}},
        {{}},
    };
    for (const Case& c : cases) {
        std::vector<WeakCut> cuts;
        Eigen::Matrix3d T = Eigen::Matrix3d::Zero();
        double mean = 0.0;
        for (const auto& [axis, w] : c.cuts) {
            WeakCut cut;
            cut.axis = axis;
            cut.weakness = w;
            cuts.push_back(cut);
            const Eigen::Vector3d v(w * axis.x, w * axis.y, w * axis.z);
            T += v * v.transpose();
            mean += w;
        }
        // A small multiple of the identity scaled to the mean weakness: (10 + 3 + 1) / 3 * 0.001
        // is about 0.0047 in the first case. It shifts the eigenvalues but not the eigenvectors,
        // and without cuts the factor 1 avoids dividing by zero.
        const double eps = 0.001 * (c.cuts.empty() ? 1.0 : mean / double(c.cuts.size()));
        T += eps * Eigen::Matrix3d::Identity();
        CVector3D axes[3];
        double eigen[3];
        CrossSectionStrengthAnalysis::ComputeWeaknessAxes(cuts, axes, eigen);
        // The three axes must form a right-handed frame, whatever signs the eigenvectors came
        // with.
        EXPECT_GE(Dot(Cross(axes[0], axes[1]), axes[2]), 0.0);
        if (c.cuts.empty()) {
            // Without cuts all directions are equal, so only the eigenvalues can be compared, not
            // the axes.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(eigen[i], 0.0, 1e-6);
            continue;
        }
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(T);
        // Eigen sorts the eigenvalues in increasing order, so this also fixes the order of the
        // axes: the last belongs to the greatest weakness. The absolute value of the product
        // ignores the sign of an eigenvector.
        for (int i = 0; i < 3; ++i) {
            const Eigen::Vector3d e = solver.eigenvectors().col(i);
            const double d = std::abs(e.x() * axes[i].x + e.y() * axes[i].y + e.z() * axes[i].z);
            EXPECT_NEAR(d, 1.0, 1e-6) << "axis " << i;
            // The returned eigenvalues are without eps, so it is added back before comparing.
            EXPECT_NEAR(eigen[i] + eps, solver.eigenvalues()[i], 1e-6 * solver.eigenvalues()[2]) << "axis " << i;
        }
    }
}

// ---- mesh strength analysis ---------------------------------------------------

TEST(MeshStrengthAnalysis, BeforeASurfaceItGivesTheDefaults)
{
    MeshStrengthAnalysis a;
    // Preset to values outside the defaults, so an untouched output would be noticed.
    float lo = -1, hi = -1;
    a.GetValueRange(lo, hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 1.0f);
    Wm4::Vector3f x, y, z;
    a.GetStrengthAxes(x, y, z);
    EXPECT_EQ(x, Wm4::Vector3f(0, 1, 0));
    EXPECT_EQ(y, Wm4::Vector3f(1, 0, 0));
    EXPECT_EQ(z, Wm4::Vector3f(0, 0, 1));
    EXPECT_EQ(a.GetValueColor(3.0f), Wm4::Vector4f(1, 1, 1, 1));
    Wm4::Vector3f p, f;
    EXPECT_FALSE(a.FindNearestWeakSection(Wm4::Vector3f(0, 0, 0), p, f, 0.0f));
    GeometryBuffer buffer;
    a.AppendSectionLoops(buffer, false);
    EXPECT_TRUE(buffer.m_LineLoops.empty());
    // Having no surface counts as success, not as a failed computation.
    EXPECT_TRUE(a.ComputeStrength(nullptr));
}

TEST(MeshStrengthAnalysis, ColourMapRunsFromYellowToRed)
{
    struct Case { float t; float green; };
    // Values outside [0, 1] take the colour of the nearer end, and NAN that of the low end. The
    // middle shows that the ramp is not linear: green at 0.5 is 0.421875, not 0.5.
    const Case cases[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.5f, 1.0f - 0.578125f}, {2.0f, 0.0f}, {-1.0f, 1.0f},
                          {NAN, 1.0f}};
    for (const Case& c : cases) {
        const Wm4::Vector4f col = MeshStrengthAnalysis::StrengthColor(c.t);
        EXPECT_FLOAT_EQ(col[0], 1.0f) << c.t;
        EXPECT_FLOAT_EQ(col[1], c.green) << c.t;
        EXPECT_FLOAT_EQ(col[2], 0.0f) << c.t;
        EXPECT_FLOAT_EQ(col[3], 1.0f) << c.t;
    }
}

TEST(MeshStrengthAnalysis, RodSectionsNearestQueryAndBadness)
{
    MeshStrengthAnalysis a;
    a.SetSurface(RodOnBlock(), 1.0f);
    int nChanged = 0;
    // Connected before the computation so that its one signal is counted.
    auto connection = a.changed.Connect([&]() { ++nChanged; });
    EXPECT_TRUE(a.ComputeStrength(nullptr));
    EXPECT_EQ(nChanged, 1);
    ASSERT_FALSE(a.GetSections().empty());
    const auto& s0 = a.GetSections().front();
    // The nearest-section pick radius is a length: a query 1.9 away from the
    // nearest contour point is inside radius 2, 0.9 inside 1, 1.05 outside 1.
    const Wm4::Vector3f c = s0.contour.front();
    // Builds a unit vector pointing outward from the frame's origin through the first contour
    // point, with the part along the frame's third axis removed so that it stays in the section's
    // plane. Being of unit length, it makes the offsets below plain distances.
    Wm4::Vector3f out = c - s0.frame.GetOrigin();
    out -= s0.frame.GetAxis(2) * out.Dot(s0.frame.GetAxis(2));
    out.Normalize();
    // Brute-force reference: the smallest distance from q to a contour point of any section.
    auto nearest = [&](const Wm4::Vector3f& q) {
        float best = FLT_MAX;
        for (const auto& s : a.GetSections())
            for (const auto& p : s.contour) best = std::min(best, (p - q).Length());
        return best;
    };
    struct Case { float offset; float limit; };
    // A limit of 0 means no limit, so the query 30 away must still find a section.
    const Case cases[] = {{1.9f, 2.0f}, {0.9f, 1.0f}, {1.05f, 1.0f}, {2.1f, 2.0f}, {30.0f, 0.0f}};
    for (const Case& k : cases) {
        const Wm4::Vector3f q = c + out * k.offset;
        const float d = nearest(q);
        // Another contour point may be nearer than the one the query started from, so d can fall
        // below the offset; the expected answer is therefore taken from d.
        ASSERT_LE(d, k.offset + 1e-4f);
        // At d = 1.9 the squared distance is 3.61, so a search that compared squares with the
        // plain limit 2 would miss this section.
        if (k.offset == 1.9f) ASSERT_GT(d, 1.0f) << "the case must lie between 1 and 2";
        Wm4::Vector3f worst, force, centre, normal;
        EXPECT_EQ(a.FindNearestWeakSection(q, worst, force, k.limit, &centre, &normal), (k.limit == 0 || d < k.limit))
            << k.offset << " / " << k.limit;
    }
    float value = 0.0f;
    // A point on the rod's axis, between its foot at z = 3 and its top at z = 23.
    EXPECT_TRUE(a.InterpolateStrength(Wm4::Vector3f(2.5f, 2.5f, 10.0f), value));
    EXPECT_GT(value, 0.0f);

    GeometryBuffer loops;
    a.AppendSectionLoops(loops, true);
    ASSERT_EQ(loops.m_LineLoops.size(), a.GetSections().size());
    // With the flag set, the first colour channel carries the section's value itself.
    EXPECT_EQ(loops.m_LineLoops.front().Color[0], s0.value);
    EXPECT_EQ(loops.m_LineLoops.front().fWidth, 8.0f);

    // One diffusion pass for r / s below 2, two from 2 on.
    std::vector<Wm4::Vector3f> below, oneNine, twoOne;
    // The ratios are 0.5, 1.9 and 2.1. The first two fall on the same side of 2 and must agree
    // exactly in every vertex; the third gets the extra pass and must differ.
    a.ComputeVertexBadness(below, 2.0f, 4.0f);
    a.ComputeVertexBadness(oneNine, 2.0f, 2.0f / 1.9f);
    a.ComputeVertexBadness(twoOne, 2.0f, 2.0f / 2.1f);
    ASSERT_EQ(below.size(), a.GetSurface()->GetMesh()->GetMaxVertexID());
    EXPECT_EQ(below, oneNine);
    EXPECT_NE(below, twoOne);
    // The distance estimate spreads over the whole connected mesh.
    const VFTriangleMesh& mesh = *a.GetSurface()->GetMesh();
    // Ids can be used without a validity check because the mesh was built by appending alone.
    // FLT_MAX in the third component would mark a vertex the spreading did not reach.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        EXPECT_EQ(below[v][1], 1.0f);
        EXPECT_LT(below[v][2], FLT_MAX);
    }
}

TEST(MeshStrengthAnalysis, CubeWithoutWeakCutsHasNoSections)
{
    MeshStrengthAnalysis a;
    a.SetSurface(BuildCoarseBox(20, 20, 20), 1.0f);
    a.ComputeStrength(nullptr);
    EXPECT_TRUE(a.GetSections().empty());
    Wm4::Vector3f p, f;
    float v = 1.0f;
    // The limit 0 excludes nothing by distance, so the miss is due to there being no sections.
    EXPECT_FALSE(a.FindNearestWeakSection(Wm4::Vector3f(0, 0, 0), p, f, 0.0f));
    EXPECT_FALSE(a.InterpolateStrength(Wm4::Vector3f(0, 0, 0), v));
    float lo, hi;
    a.GetValueRange(lo, hi);
    EXPECT_EQ(hi, 6000.0f);
}
