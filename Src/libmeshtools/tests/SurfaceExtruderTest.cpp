// The extrusion operator: the moved cap and the wall rows per offset,
// density and harden; a closed mesh stays closed and consistently wound; an
// open sheet becomes a closed shell of volume area x offset; the region
// shapes that came out turned over (a whole closed shell, one touching
// another at a corner, a sheet or patch touched at a vertex, walls beside a
// fin or a turned-over triangle) keep their winding; interior faces are
// refused; the default offset; group ids; and the bounds on the typed
// values that keep the result's size bounded.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <utility>

#include "MeasuresTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/SurfaceExtruder.h"
#include "geometry/XForm3.h"
#include "mesh_processing/MeshUtilsMeasures.h"

namespace {

using namespace mrtest;

// A flat n x n grid of unit cells (z = 0, normals +z).
struct Extrusion
{
    xgm::GSurface surface;
    xgm::SurfaceExtruder op;
    size_t nBefore = 0;

    Extrusion(unsigned n, const std::set<unsigned>& sel, float fScale = 1.0f)
    {
        AddGrid(*surface.GetMesh(), n, 0.0f);
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            mesh.SetVertex(*it, mesh.GetVertexRef(*it) * fScale);
        }
        nBefore = mesh.GetTriangleCount();
        op.Initialize(&surface);
        EXPECT_TRUE(op.SetEditTriangles(sel));
    }

    const xgm::VFTriangleMesh& Mesh() const { return *surface.GetMesh(); }
    const xgm::SurfaceExtruder::ExtrudeROI& Region(unsigned i = 0) const { return op.GetExtrudeROIs()[i]; }
};

// No directed edge is used twice: the mesh is consistently wound.
bool ConsistentlyWound(const xgm::VFTriangleMesh& mesh)
{
    std::set<std::pair<unsigned, unsigned>> seen;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            if (!seen.insert({t[j], t[(j + 1) % 3]}).second) {
                return false;
            }
        }
    }
    return true;
}

bool AllFinite(const xgm::VFTriangleMesh& mesh)
{
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Wm4::Vector3f& p = mesh.GetVertexRef(*it);
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(p[k]) || std::fabs(p[k]) > 1e6f) {
                return false;
            }
        }
    }
    return true;
}

double Volume(const xgm::VFTriangleMesh& mesh)
{
    double dVolume = 0.0;
    Wm4::Vector3d vCenter;
    Wm4::Matrix3d mInertia;
    MeshUtils::ComputeMassProperties(mesh, xgm::XForm3<double>(), dVolume, vCenter, mInertia);
    return dVolume;
}

// The 3 x 3 cells (2..4, 2..4) of an 8 x 8 grid: 12 loop edges of length 1.
const std::set<unsigned> kSquare = Block(8, 2, 4, 2, 4);
const unsigned kLoopEdges = 12;

TEST(SurfaceExtruder, TheCapMovesExactlyAndTheWallsGetTheirRows)
{
    struct Row
    {
        float fOffset;
        float fDensity;
        int nRows;  // ceil(|offset x density| / 1) + 1
    };
    const Row rows[] = {
        {1.0f, 1.0f, 2},
        {1.0f, 2.5f, 4},
        {0.0f, 1.0f, 1},   // one row of zero height
        {-0.5f, 1.0f, 2},  // the other side; rows from |offset|
        {3.0f, 0.0f, 1},   // density 0: a single row whatever the offset
        {0.25f, 1.0f, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fOffset << " x " << row.fDensity);
        Extrusion ex(8, kSquare);
        ex.op.SetOffset(row.fOffset);
        ex.op.SetDensity(row.fDensity);
        ex.op.SetDirectionType(2, Wm4::Vector3f::ZERO);
        ASSERT_TRUE(ex.op.Validate(false));
        EXPECT_FLOAT_EQ(ex.Region().fMeanEdgeLength, 1.0f);
        EXPECT_EQ(ex.Region().nWallRows, row.nRows);
        EXPECT_EQ(ex.Region().vNewTriangles.size(), size_t(2 * row.nRows * kLoopEdges));

        xgm::SurfaceChange change;
        ASSERT_TRUE(ex.op.ComputeSurfaceChange(change));
        const xgm::VFTriangleMesh& mesh = ex.Mesh();
        EXPECT_EQ(mesh.GetTriangleCount(), ex.nBefore + 2 * row.nRows * kLoopEdges);
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_TRUE(ConsistentlyWound(mesh));
        // The output is the cap alone, moved by exactly the offset.
        EXPECT_EQ(ex.op.GetOutputTriangles().size(), kSquare.size());
        for (unsigned tID : ex.op.GetOutputTriangles()) {
            const unsigned* t = mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                const Wm4::Vector3f& p = mesh.GetVertexRef(t[j]);
                EXPECT_EQ(p.Z(), row.fOffset) << tID;
                EXPECT_TRUE(p.X() >= 2.0f && p.X() <= 5.0f && p.Y() >= 2.0f && p.Y() <= 5.0f) << tID;
            }
        }
        // The wall rows: one level per row boundary.
        std::set<long> levels;
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            levels.insert(std::lround(mesh.GetVertexRef(*it).Z() * 1e4));
        }
        EXPECT_EQ(levels.size(), row.fOffset == 0.0f ? 1u : size_t(row.nRows + 1));
    }
}

TEST(SurfaceExtruder, PatchesOnTheMeshBorderGetWallsOnlyWhereTheyLeaveTheSurface)
{
    struct Row
    {
        const char* pName;
        std::set<unsigned> sel;
        unsigned nInteriorEdges;  // loop edges that are not open boundary edges
    };
    const Row rows[] = {
        {"inside", kSquare, 12},
        {"one side on the border", Block(8, 0, 2, 2, 4), 9},
        {"a corner", Block(8, 0, 2, 0, 2), 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        Extrusion ex(8, row.sel);
        ex.op.SetOffset(1.0f);
        ex.op.SetDirectionType(2, Wm4::Vector3f::ZERO);
        xgm::SurfaceChange change;
        ASSERT_TRUE(ex.op.ComputeSurfaceChange(change));
        EXPECT_FALSE(ex.Region().bOpenPatch);
        const xgm::VFTriangleMesh& mesh = ex.Mesh();
        EXPECT_EQ(mesh.GetTriangleCount(), ex.nBefore + 2 * 2 * row.nInteriorEdges);
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_TRUE(ConsistentlyWound(mesh));
        EXPECT_EQ(CountEdges(mesh).nNonManifoldEdges, 0);
        for (unsigned tID : ex.op.GetOutputTriangles()) {
            const unsigned* t = mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(mesh.GetVertexRef(t[j]).Z(), 1.0f) << tID;
            }
        }
    }
}

TEST(SurfaceExtruder, HardenAddsCreaseRingsNearBothRims)
{
    struct Row
    {
        float fHarden;
        float fDensity;
        std::vector<float> vLevels;
    };
    const Row rows[] = {
        {0.0f, 0.0f, {0.0f, 1.0f}},
        // n = 1: h = 0.01, the rings at 1 % of the row from each rim.
        {1.0f, 0.0f, {0.0f, 0.01f, 0.99f, 1.0f}},
        // n = 2: h = 0.01, e = 0.005.
        {1.0f, 1.0f, {0.0f, 0.005f, 0.5f, 0.995f, 1.0f}},
        // n = 1, harden 0.5: h = 0.5 x 0.33 + 0.005 = 0.17.
        {0.5f, 0.0f, {0.0f, 0.17f, 0.83f, 1.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fHarden);
        Extrusion ex(8, kSquare);
        ex.op.SetOffset(1.0f);
        ex.op.SetDensity(row.fDensity);
        ex.op.SetHarden(row.fHarden);
        ex.op.SetDirectionType(2, Wm4::Vector3f::ZERO);
        xgm::SurfaceChange change;
        ASSERT_TRUE(ex.op.ComputeSurfaceChange(change));
        std::set<long> levels;
        for (auto it = ex.Mesh().VerticesBegin(); it != ex.Mesh().VerticesEnd(); ++it) {
            levels.insert(std::lround(ex.Mesh().GetVertexRef(*it).Z() * 1e4));
        }
        std::set<long> expected;
        for (float f : row.vLevels) {
            expected.insert(std::lround(f * 1e4));
        }
        EXPECT_EQ(levels, expected);
        EXPECT_TRUE(ConsistentlyWound(ex.Mesh()));
    }
}

TEST(SurfaceExtruder, APatchOfAClosedSphereKeepsItClosedAndWound)
{
    struct Row
    {
        int nDirection;
        int nEndType;
        float fOffset;
    };
    const Row rows[] = {{2, 0, 0.3f}, {1, 0, 0.3f}, {4, 0, 0.3f}, {2, 1, 0.3f}, {1, 1, 0.3f}, {2, 0, -0.2f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.nDirection << " " << row.nEndType << " " << row.fOffset);
        xgm::GSurface surface;
        AddSphere(*surface.GetMesh());
        const double dBefore = Volume(*surface.GetMesh());
        const std::set<unsigned> sel =
            SelectWhere(*surface.GetMesh(), [](const Wm4::Vector3f& c) { return c.X() > 0.6f * c.Length(); });
        ASSERT_FALSE(sel.empty());
        xgm::SurfaceExtruder op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(sel));
        op.SetOffset(row.fOffset);
        op.SetDirectionType(row.nDirection, Wm4::Vector3f::ZERO);
        op.SetEndType(row.nEndType, xgm::Frame3f());
        xgm::SurfaceChange change;
        ASSERT_TRUE(op.ComputeSurfaceChange(change));
        const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_TRUE(ConsistentlyWound(mesh));
        EXPECT_TRUE(AllFinite(mesh));
        const MeshCounts counts = CountEdges(mesh);
        EXPECT_EQ(counts.nBoundaryEdges, 0);
        EXPECT_EQ(counts.nNonManifoldEdges, 0);
        if (row.fOffset > 0.0f) {
            EXPECT_GT(Volume(mesh), dBefore);
        } else {
            EXPECT_LT(Volume(mesh), dBefore);
        }
        EXPECT_EQ(op.GetOutputTriangles().size(), sel.size());
    }
}

// A unit box from vMin (12 triangles) whose corner nCorner (as
// measuretest::AddBox numbers them) is the existing vertex vShared, which
// must lie there.
void AddBoxOnVertex(xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& vMin, unsigned nCorner, unsigned vShared)
{
    const unsigned v0 = measuretest::AddBox(mesh, vMin);
    ASSERT_LT((mesh.GetVertexRef(v0 + nCorner) - mesh.GetVertexRef(vShared)).Length(), 1e-6f);
    mesh.MergeVertices(vShared, v0 + nCorner);
}

std::set<unsigned> Range(unsigned nFirst, unsigned nCount)
{
    std::set<unsigned> s;
    for (unsigned t = nFirst; t < nFirst + nCount; ++t) {
        s.insert(t);
    }
    return s;
}

// The triangles' corners as sorted position triples (rounded), winding
// left out, to find a triangle again wherever its ids went.
std::multiset<std::vector<long>> CornerSets(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& sTris,
                                            const Wm4::Vector3f& vShift)
{
    std::multiset<std::vector<long>> out;
    for (unsigned tID : sTris) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(tID, v);
        std::vector<std::vector<long>> corners;
        for (const Wm4::Vector3f& p : v) {
            const Wm4::Vector3f q = p + vShift;
            corners.push_back({std::lround(q.X() * 1e4), std::lround(q.Y() * 1e4), std::lround(q.Z() * 1e4)});
        }
        std::sort(corners.begin(), corners.end());
        std::vector<long> key;
        for (const std::vector<long>& c : corners) {
            key.insert(key.end(), c.begin(), c.end());
        }
        out.insert(key);
    }
    return out;
}

bool Includes(const std::multiset<std::vector<long>>& all, const std::multiset<std::vector<long>>& part)
{
    return std::includes(all.begin(), all.end(), part.begin(), part.end());
}

// Region shapes whose extrusion came out with triangles turned over (the
// first from the tool-sequence fuzzer: a coarse box of a combined object
// touching another box at a corner, selected whole) or with a neighbour
// dragged along. Each is extruded by 0.5 and by -0.5 along the region's mean
// normal (+z for all of them; a closed box has none and takes +z): no edge
// may then have its two triangles running the same way unless the input had
// as many, no edge may open or gain a third triangle, every triangle outside
// the selection keeps its place and winding, the selected ones appear moved
// by the offset, and a closed result has the volume worked out by hand.
TEST(SurfaceExtruder, RegionShapesThatTurnedOverKeepTheirWinding)
{
    const double kOpen = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        const char* pName;
        std::function<std::set<unsigned>(xgm::VFTriangleMesh&)> build;
        size_t nRegions;
        double dVolumeUp;    // closed results: the volume after +0.5
        double dVolumeDown;  // and after -0.5
    };
    const Row rows[] = {
        {"a box touching another at a corner, selected whole",
         [](xgm::VFTriangleMesh& m) {
             measuretest::AddBox(m);
             AddBoxOnVertex(m, Wm4::Vector3f(1, 1, 1), 0, 6);
             return Range(0, 12);
         },
         1, 2.0, 2.0},
        {"a 12-triangle box selected whole",
         [](xgm::VFTriangleMesh& m) {
             measuretest::AddBox(m);
             return Range(0, 12);
         },
         1, 1.0, 1.0},
        {"two boxes apart, both selected whole",
         [](xgm::VFTriangleMesh& m) {
             measuretest::AddBox(m);
             measuretest::AddBox(m, Wm4::Vector3f(3, 0, 0));
             return Range(0, 24);
         },
         2, 2.0, 2.0},
        {"a box selected whole and the top of a box apart",
         [](xgm::VFTriangleMesh& m) {
             measuretest::AddBox(m);
             measuretest::AddBox(m, Wm4::Vector3f(3, 0, 0));
             return Union(Range(0, 12), Range(14, 2));
         },
         2, 2.5, 1.5},
        {"an open sheet a box touches inside with a corner, the sheet selected",
         [](xgm::VFTriangleMesh& m) {
             AddGrid(m, 4, 0.0f);
             AddBoxOnVertex(m, Wm4::Vector3f(1, 1, -1), 6, GridVertex(4, 2, 2));
             return Block(4, 0, 3, 0, 3);
         },
         1, 9.0, 9.0},
        {"a patch a box touches inside with a corner",
         [](xgm::VFTriangleMesh& m) {
             AddGrid(m, 8, 0.0f);
             AddBoxOnVertex(m, Wm4::Vector3f(3, 3, -1), 6, GridVertex(8, 4, 4));
             return Block(8, 2, 5, 2, 5);
         },
         1, kOpen, kOpen},
        {"a patch whose rim a fin stands on",
         [](xgm::VFTriangleMesh& m) {
             AddFinnedGrid(m);
             return Block(8, 2, 5, 4, 5);
         },
         1, kOpen, kOpen},
        {"a patch with a turned-over triangle on its rim",
         [](xgm::VFTriangleMesh& m) {
             AddGrid(m, 8, 0.0f);
             m.ReverseTriOrientation(2 * (2 * 8 + 2));
             return Block(8, 2, 4, 2, 4);
         },
         1, kOpen, kOpen},
        {"a patch beside a turned-over triangle",
         [](xgm::VFTriangleMesh& m) {
             AddGrid(m, 8, 0.0f);
             m.ReverseTriOrientation(2 * (1 * 8 + 2) + 1);
             return Block(8, 2, 4, 2, 4);
         },
         1, kOpen, kOpen},
    };
    for (const Row& row : rows) {
        for (const float fOffset : {0.5f, -0.5f}) {
            SCOPED_TRACE(testing::Message() << row.pName << ", offset " << fOffset);
            xgm::GSurface surface;
            xgm::VFTriangleMesh& mesh = *surface.GetMesh();
            const std::set<unsigned> sel = row.build(mesh);
            MeshUtils::EstimateNormals(mesh, 1, false);
            const std::multiset<std::vector<long>> moved = CornerSets(mesh, sel, Wm4::Vector3f(0, 0, fOffset));
            const int nSameWay = measuretest::SameWayEdges(mesh);
            const MeshCounts before = CountEdges(mesh);
            // The triangles outside the selection, winding kept.
            std::multiset<std::vector<long>> kept;
            {
                xgm::VFTriangleMesh rest(mesh);
                for (unsigned tID : sel) {
                    rest.RemoveTriangle(tID);
                }
                kept = GeometryOf(rest);
            }

            xgm::SurfaceExtruder op;
            op.Initialize(&surface);
            ASSERT_TRUE(op.SetEditTriangles(sel));
            ASSERT_EQ(op.GetExtrudeROIs().size(), row.nRegions);
            op.SetOffset(fOffset);
            op.SetDirectionType(2, Wm4::Vector3f::ZERO);
            for (unsigned i = 0; i < row.nRegions; ++i) {
                EXPECT_EQ(op.GetRegionNormal(i), Wm4::Vector3f::UNIT_Z);
            }
            xgm::SurfaceChange change;
            ASSERT_TRUE(op.ComputeSurfaceChange(change));

            EXPECT_TRUE(MeshIsSound(mesh));
            EXPECT_LE(measuretest::SameWayEdges(mesh), nSameWay);
            const MeshCounts after = CountEdges(mesh);
            EXPECT_LE(after.nBoundaryEdges, before.nBoundaryEdges);
            EXPECT_LE(after.nNonManifoldEdges, before.nNonManifoldEdges);
            EXPECT_TRUE(Includes(GeometryOf(mesh), kept)) << "a triangle outside the selection moved or turned";
            std::set<unsigned> sAll;
            for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
                sAll.insert(*it);
            }
            EXPECT_TRUE(Includes(CornerSets(mesh, sAll, Wm4::Vector3f::ZERO), moved)) << "the moved cap";
            EXPECT_EQ(op.GetOutputTriangles().size(), sel.size());
            const double dVolume = fOffset > 0.0f ? row.dVolumeUp : row.dVolumeDown;
            if (!std::isnan(dVolume)) {
                EXPECT_EQ(after.nBoundaryEdges, 0);
                EXPECT_NEAR(Volume(mesh), dVolume, 1e-4);
            }
        }
    }
}

TEST(SurfaceExtruder, AnOpenSheetBecomesAClosedShell)
{
    struct Row
    {
        float fOffset;
        float fHarden;
    };
    const Row rows[] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.5f, 1.0f}, {2.0f, 0.3f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fOffset);
        // The whole 4 x 4 sheet: area 16.
        Extrusion ex(4, Block(4, 0, 3, 0, 3));
        ASSERT_TRUE(ex.op.Validate(false));
        EXPECT_TRUE(ex.Region().bOpenPatch);
        ex.op.SetOffset(row.fOffset);
        ex.op.SetHarden(row.fHarden);
        ex.op.SetDirectionType(2, Wm4::Vector3f::ZERO);
        xgm::SurfaceChange change;
        ASSERT_TRUE(ex.op.ComputeSurfaceChange(change));
        const xgm::VFTriangleMesh& mesh = ex.Mesh();
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_TRUE(ConsistentlyWound(mesh));
        EXPECT_EQ(CountEdges(mesh).nBoundaryEdges, 0);
        EXPECT_NEAR(Volume(mesh), 16.0 * std::fabs(row.fOffset), 1e-4);
    }
}

TEST(SurfaceExtruder, InteriorSurfaceFacesAreRefused)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    surface.GetMesh()->SetTriangleSecondaryGroup(*kSquare.begin(), 3);
    xgm::SurfaceExtruder op;
    op.Initialize(&surface);
    EXPECT_FALSE(op.SetEditTriangles(kSquare));
    EXPECT_EQ(op.GetError(), "Cannot perform extrude on interior surface faces");
    // A selection beside the interior face is fine.
    EXPECT_TRUE(op.SetEditTriangles(Block(8, 6, 7, 6, 7)));
}

TEST(SurfaceExtruder, DefaultsComeFromTheMeanBoundaryEdge)
{
    Extrusion ex(8, kSquare, 0.12345f);
    ex.op.SetDensity(3.0f);
    ex.op.SetHarden(0.5f);
    ex.op.SetEndType(1, xgm::Frame3f());
    EXPECT_FLOAT_EQ(ex.op.InitializeDefaults(), 0.247f);
    EXPECT_FLOAT_EQ(ex.op.GetOffset(), 0.247f);
    EXPECT_EQ(ex.op.GetDensity(), 1.0f);
    EXPECT_EQ(ex.op.GetHarden(), 0.0f);
    EXPECT_EQ(ex.op.GetDirectionType(), 2);
    EXPECT_EQ(ex.op.GetEndType(), 0);
    // The centre vertex of the square: (3.5, 3.5) x scale.
    const Wm4::Vector3f c = ex.op.GetRegionCenter(0);
    EXPECT_NEAR(c.X(), 3.5f * 0.12345f, 0.5f * 0.12345f);
    EXPECT_NEAR(c.Y(), 3.5f * 0.12345f, 0.5f * 0.12345f);
    EXPECT_EQ(ex.op.GetRegionNormal(0), Wm4::Vector3f::UNIT_Z);
}

TEST(SurfaceExtruder, CapAndWallsGetNewGroupsUnlessPreserved)
{
    for (bool bPreserve : {false, true}) {
        SCOPED_TRACE(bPreserve);
        Extrusion ex(8, kSquare);
        ex.op.SetOffset(1.0f);
        ex.op.SetDirectionType(2, Wm4::Vector3f::ZERO);
        ex.op.SetPreserveGroups(bPreserve);
        xgm::SurfaceChange change;
        ASSERT_TRUE(ex.op.ComputeSurfaceChange(change));
        std::map<unsigned, size_t> groups;
        for (auto it = ex.Mesh().TrianglesBegin(); it != ex.Mesh().TrianglesEnd(); ++it) {
            ++groups[ex.Mesh().GetTriangleGroup(*it)];
        }
        if (bPreserve) {
            EXPECT_EQ(groups.size(), 1u);
        } else {
            ASSERT_EQ(groups.size(), 3u);
            EXPECT_EQ(groups[1], kSquare.size());
            EXPECT_EQ(groups[2], size_t(2 * 2 * kLoopEdges));
        }
    }
}

TEST(SurfaceExtruder, TypedValuesAreBoundedSoTheResultIsToo)
{
    // The setters: density within [0, 1000], harden within [0, 1], NaN to 0,
    // the offset within ten diagonals of the surface's box, non-finite kept.
    Extrusion ex(8, kSquare);
    ex.op.SetDensity(3.0e38f);
    EXPECT_EQ(ex.op.GetDensity(), xgm::SurfaceExtruder::MaxDensity);
    ex.op.SetDensity(-2.0f);
    EXPECT_EQ(ex.op.GetDensity(), 0.0f);
    ex.op.SetDensity(NAN);
    EXPECT_EQ(ex.op.GetDensity(), 0.0f);
    ex.op.SetHarden(7.0f);
    EXPECT_EQ(ex.op.GetHarden(), 1.0f);
    ex.op.SetOffset(2.0f);
    ex.op.SetOffset(INFINITY);
    EXPECT_EQ(ex.op.GetOffset(), 2.0f);
    const float fLimit = 10.0f * std::sqrt(128.0f);
    ex.op.SetOffset(1.0e30f);
    EXPECT_NEAR(ex.op.GetOffset(), fLimit, 1e-3f);
    ex.op.SetOffset(-1.0e30f);
    EXPECT_NEAR(ex.op.GetOffset(), -fLimit, 1e-3f);

    // Rows never exceed 1000, whatever is asked.
    EXPECT_EQ(xgm::SurfaceExtruder::WallRowCount(1.0e30f, 3.0e38f, 1e-6f), 1000);
    EXPECT_EQ(xgm::SurfaceExtruder::WallRowCount(1.0f, 1.0f, 0.0f), 1);
    EXPECT_EQ(xgm::SurfaceExtruder::WallRowCount(0.5f, 1.0f, 0.1f), 6);

    // The largest values make a bounded mesh.
    ex.op.SetOffset(1.0e30f);
    ex.op.SetDensity(3.0e38f);
    ex.op.SetDirectionType(2, Wm4::Vector3f::ZERO);
    xgm::SurfaceChange change;
    ASSERT_TRUE(ex.op.ComputeSurfaceChange(change));
    // 1000 rows and, with harden 1, the two crease rings.
    EXPECT_EQ(ex.Mesh().GetTriangleCount(), ex.nBefore + 2 * (1000 + 2) * kLoopEdges);
    EXPECT_TRUE(AllFinite(ex.Mesh()));
}

TEST(SurfaceExtruder, TheChangeUndoesByteForByte)
{
    Extrusion ex(8, Union(kSquare, Block(8, 6, 7, 6, 7)));
    const std::vector<unsigned char> before = StoredBytes(ex.surface);
    ex.op.SetOffset(0.75f);
    ex.op.SetHarden(0.5f);
    ex.op.SetDirectionType(2, Wm4::Vector3f::ZERO);
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    ASSERT_TRUE(ex.op.ComputeSurfaceChange(*pChange));
    EXPECT_EQ(ex.op.GetExtrudeROIs().size(), 2u);
    EXPECT_NE(StoredBytes(ex.surface), before);
    const std::vector<unsigned char> after = StoredBytes(ex.surface);
    pChange->Apply(ex.surface, false, true);
    EXPECT_EQ(StoredBytes(ex.surface), before);
    pChange->Apply(ex.surface, true, true);
    EXPECT_EQ(StoredBytes(ex.surface), after);
}

}  // namespace
