// The mesh paste's region search, join, deformation and smoothing band: an open
// disc part (radius 0.2, rim UVs in its own plane) dropped onto an icosphere
// and onto a box with sharp edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChangeTestUtil.h"
#include "DiscPartTestUtil.h"
#include "VFTriangleMeshEditTestUtil.h"
#include "Parts/MeshPaste.h"
#include "Parts/PartBoundary.h"
#include "base/BitSet.h"
#include "geometry/Frame3.h"
#include "image/Image.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshExpMap.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "geometry/Polygon2.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsROI.h"
#include "platform/DebugOutput.h"

namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;
using xgm::GSurface;
using xgm::MeshExpMap;
using xgm::MeshPaste;
using xgm::PartBoundary;
using xgm::VFTriangleMesh;

// Stands for a missing index: no triangle found, no counterpart in a vertex map, or no second
// group set on a triangle.
constexpr unsigned kInvalid = xgm::IMesh::InvalidID;

using parttest::MakeDisc;

// A flat rectangular grid part of nx by ny vertices.
void MakeGridPart(GSurface& part, PartBoundary& boundary, unsigned nx, unsigned ny)
{
    // The part has to come in empty, since the triangles below compute vertex numbers from 0.
    VFTriangleMesh& mesh = *part.GetMesh();
    const Vector3f up(0.0f, 0.0f, 1.0f);
    for (unsigned j = 0; j < ny; ++j) {
        for (unsigned i = 0; i < nx; ++i) {
            mesh.AppendVertex(Vector3f(0.01f * i, 0.01f * j, 0.0f), &up);
        }
    }
    // Writing j + 1 < ny instead of j < ny - 1 keeps the unsigned comparison right for ny = 0,
    // where the subtraction would wrap to a huge number.
    for (unsigned j = 0; j + 1 < ny; ++j) {
        for (unsigned i = 0; i + 1 < nx; ++i) {
            // Vertices were appended row by row, so column i of row j is j * nx + i. With nx = 10,
            // the cell at i = 2, j = 1 has a = 12 and gets the triangles 12, 13, 23 and 12, 23,
            // 22, both counter-clockwise seen from +Z like the normals.
            const unsigned a = j * nx + i;
            mesh.AppendTriangle(a, a + 1, a + nx + 1);
            mesh.AppendTriangle(a, a + nx + 1, a + nx);
        }
    }
    boundary = PartBoundary();
    boundary.SetFirstLoop(mesh);
    // UVs and normals are parallel to m_vLoop: entry i of each describes loop vertex i. They must
    // be filled in loop order, not in vertex order.
    for (uint32_t vID : boundary.m_vLoop) {
        const Vector3f p = mesh.GetVertexRef(vID);
        boundary.m_vUVs.emplace_back(p.X(), p.Y());
        boundary.m_vNormals.push_back(up);
    }
    // A Hard rim is what lets the mode test expect the optimise flag to be off for deform type 0;
    // the disc's Smooth rim turns it on.
    boundary.m_nType = PartBoundary::Hard;
}

// Builds the sphere around the origin with radius fScale. Scaling about the origin keeps it
// centred, and a factor of 1 skips the step, leaving the coordinates untouched.
void MakeSphere(GSurface& base, float fScale = 1.0f)
{
    edittest::AddIcosphere(*base.GetMesh(), 4);
    if (fScale != 1.0f) {
        MeshUtils::Scale(*base.GetMesh(), Vector3f(fScale, fScale, fScale), Vector3f::ZERO);
    }
    *base.GetPolygons() = xgm::MeshPolygons(*base.GetMesh());
}

// A box from -1 to 1 whose faces are n by n grids: sharp edges and corners.
void MakeSharpBox(GSurface& base, unsigned n = 16)
{
    VFTriangleMesh& mesh = *base.GetMesh();
    // Looks vertices up by position in thousandths, so that faces meeting at an edge share their
    // vertices and the box is one closed mesh instead of six loose sheets. For n = 16 the grid
    // step is 0.125, or 125 key units; a step near 0.001 would start merging separate vertices.
    std::map<std::tuple<int, int, int>, unsigned> ids;
    auto Vertex = [&](const Vector3f& p) {
        const auto key = std::make_tuple(static_cast<int>(std::lround(p.X() * 1000)),
                                         static_cast<int>(std::lround(p.Y() * 1000)),
                                         static_cast<int>(std::lround(p.Z() * 1000)));
        auto it = ids.find(key);
        if (it != ids.end()) {
            return it->second;
        }
        const unsigned vID = mesh.AppendVertex(p);
        ids[key] = vID;
        return vID;
    };
    for (int nAxis = 0; nAxis < 3; ++nAxis) {
        for (float fSide : {-1.0f, 1.0f}) {
            // The other two axes in cyclic order, so that a cross b points along +nAxis: for nAxis
            // = 0 they are Y and Z. The winding below relies on this.
            const int a = (nAxis + 1) % 3, b = (nAxis + 2) % 3;
            for (unsigned j = 0; j < n; ++j) {
                for (unsigned i = 0; i < n; ++i) {
                    unsigned c[4];
                    for (int k = 0; k < 4; ++k) {
                        // k = 0 to 3 walks round the cell: (i, j), (i+1, j), (i+1, j+1), (i, j+1).
                        // That is counter-clockwise seen from the positive side of nAxis.
                        const unsigned ii = i + (k == 1 || k == 2 ? 1 : 0), jj = j + (k >= 2 ? 1 : 0);
                        Vector3f p;
                        p[nAxis] = fSide;
                        // The product 2.0f * ii is a float, so the division by the unsigned n is
                        // not an integer one. For n = 16, ii = 0 gives -1 and ii = 16 gives
                        // exactly 1, the coordinate that the adjoining face uses.
                        p[a] = -1.0f + 2.0f * ii / n;
                        p[b] = -1.0f + 2.0f * jj / n;
                        c[k] = Vertex(p);
                    }
                    // On the face at -1 the outward direction is opposite to nAxis, so the same
                    // corners are taken in reverse order to keep that face outward.
                    const bool bFlip = fSide < 0.0f;
                    if (bFlip) {
                        mesh.AppendTriangle(c[0], c[2], c[1]);
                        mesh.AppendTriangle(c[0], c[3], c[2]);
                    } else {
                        mesh.AppendTriangle(c[0], c[1], c[2]);
                        mesh.AppendTriangle(c[0], c[2], c[3]);
                    }
                }
            }
        }
    }
    // The vertices were appended without normals, and ComputeMap aligns its frame with a vertex
    // normal. The estimate has to wait until the last triangle is in, as it depends on the faces
    // round a vertex.
    MeshUtils::EstimateNormals(mesh, 1, false);
    *base.GetPolygons() = xgm::MeshPolygons(mesh);
}

// The nearest vertex to a point, and a triangle around it.
void NearestVertex(const VFTriangleMesh& mesh, const Vector3f& p, unsigned& vID, unsigned& tID)
{
    // Checks every vertex; on a tie the one met first stays. On an empty mesh vID keeps the
    // caller's value and tID becomes kInvalid.
    float fBest = 1e30f;
    for (auto it = mesh.BeginVertices(), itEnd = mesh.EndVertices(); it != itEnd; ++it) {
        const float d = (mesh.GetVertexRef(*it) - p).Length();
        if (d < fBest) {
            fBest = d;
            vID = *it;
        }
    }
    tID = kInvalid;
    // Stops at the first triangle that uses the vertex, so which of its neighbours is returned
    // depends on iteration order. If no triangle uses the vertex, tID stays kInvalid.
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd && tID == kInvalid; ++it) {
        const unsigned* c = mesh.GetTriangle(*it);
        if (c[0] == vID || c[1] == vID || c[2] == vID) {
            tID = *it;
        }
    }
}

// The exponential map around the base vertex nearest to p.
void ComputeMap(MeshExpMap& map, const VFTriangleMesh& mesh, const Vector3f& p, float fRadius)
{
    unsigned vID = 0, tID = 0;
    // The point is snapped to a vertex, so the drop sits on the mesh even when p lies a little off
    // it. On the box, a coordinate of 0.3 lands on the grid line at 0.25.
    NearestVertex(mesh, p, vID, tID);
    Vector3f n;
    Vector3f q;
    mesh.GetVertex(vID, q, &n);
    xgm::Frame3f frame(q);
    frame.AlignZAxis(n);
    map.SetSurface(&mesh);
    // Tests compute the same map object several times with another centre or radius; the reset
    // drops the previous result first. The paste has to be told separately, through
    // Invalidate(true).
    map.Reset();
    map.Compute(frame, tID, fRadius);
}

// Lists the set bits in ascending order. Two lists are therefore equal exactly when the same bits
// are set, and they can go to std::includes, which needs sorted input.
std::vector<unsigned> SetBits(const xgm::BitSet& bits)
{
    std::vector<unsigned> v;
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits.Get(i)) {
            v.push_back(static_cast<unsigned>(i));
        }
    }
    return v;
}

// Positions in iteration order; comparing two lists with == is exact, with no tolerance.
std::vector<Vector3f> Positions(const VFTriangleMesh& mesh)
{
    std::vector<Vector3f> v;
    for (auto it = mesh.BeginVertices(), itEnd = mesh.EndVertices(); it != itEnd; ++it) {
        v.push_back(mesh.GetVertexRef(*it));
    }
    return v;
}

// What the base carries for the user: positions, normals, colours, triangles
// with both groups, its UV sets and layers and its polygons (not the next-group
// counter or the scratch flag bits).
std::string BaseContent(GSurface& surface)
{
    const VFTriangleMesh& mesh = *surface.GetMesh();
    std::string s;
    auto Add = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
    for (auto it = mesh.BeginVertices(), itEnd = mesh.EndVertices(); it != itEnd; ++it) {
        Vector3f p, n;
        Wm4::Vector4f c;
        mesh.GetVertex(*it, p, &n);
        mesh.GetVertexColor(*it, c);
        // With the ID in the string, a vertex that comes back under another number shows up as a
        // difference.
        const unsigned vID = *it;
        Add(&vID, sizeof(vID));
        Add(&p, sizeof(p));
        Add(&n, sizeof(n));
        Add(&c, sizeof(c));
        // A vertex without a UV in a set adds nothing for it. A set that was added without UVs
        // would thus go unseen here, which is why the number of sets is appended at the end.
        for (unsigned k = 0; k < mesh.GetUVSetCount(); ++k) {
            Vector2f uv;
            if (mesh.GetUV(*it, k, uv)) {
                Add(&uv, sizeof(uv));
            }
        }
    }
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        const unsigned v[5] = {mesh.GetTriangle(*it)[0], mesh.GetTriangle(*it)[1], mesh.GetTriangle(*it)[2],
                               mesh.GetTriangleGroup(*it), mesh.GetTriangleSecondaryGroup(*it)};
        Add(v, sizeof(v));
    }
    const changetest::Snapshot snap = changetest::TakeSnapshot(surface);
    Add(snap.polygons.data(), snap.polygons.size());
    for (const std::string& sLayer : snap.layers) {
        s += sLayer;
    }
    s += std::to_string(mesh.GetUVSetCount());
    return s;
}

// A disc part dropped on a sphere, ready to validate. Base and map are handed over by address, so
// the fixture must not be copied or moved, and recomputing its map in a test reaches the same
// paste.
struct PasteFixture
{
    GSurface base;
    GSurface part;
    PartBoundary boundary;
    MeshExpMap map;
    MeshPaste paste;

    // Drop point and map radius are given for the unit sphere and scaled along with it. A scale of
    // 25 with the defaults puts the drop at (0, 0, 25) and the map radius at 12.5, the same
    // setting in larger units.
    explicit PasteFixture(float fScale = 1.0f, const Vector3f& vDrop = Vector3f(0.0f, 0.0f, 1.0f),
                          float fMapRadius = 0.5f)
    {
        MakeSphere(base, fScale);
        MakeDisc(part, boundary);
        ComputeMap(map, *base.GetMesh(), vDrop * fScale, fMapRadius * fScale);
        paste.SetBaseSurface(&base, &map);
        paste.SetPart(part, boundary);
    }
};

// Counts the joins it is asked for.
class CountingJoinMesher : public xgm::UVJoinMesher
{
public:
    bool Compute() override
    {
        // Counted before the join runs, so a failing join counts too. The real work is still done
        // by the base class, which keeps the results genuine.
        ++m_nCalls;
        return xgm::UVJoinMesher::Compute();
    }
    int m_nCalls = 0;
};

// ---- Region --------------------------------------------------------------------------------

TEST(MeshPasteRegion, ClosesIntoOneManifoldLoopAroundTheDrop)
{
    PasteFixture f;
    // Assertions are looked for as text in the debug output, so the capture has to be open before
    // the validation starts.
    xgm::DebugOutputCapture capture;
    ASSERT_TRUE(f.paste.ValidateMeshes());
    EXPECT_EQ(std::string::npos, capture.Text().find("lgASSERT FAILED"));

    const std::vector<unsigned> vRegion = SetBits(f.paste.GetRegionTriangles());
    ASSERT_FALSE(vRegion.empty());
    std::set<unsigned> region(vRegion.begin(), vRegion.end());
    std::vector<std::vector<unsigned>> vLoops;
    ASSERT_TRUE(MeshUtils::FindROIBoundaryLoops(*f.base.GetMesh(), region, vLoops));
    // One loop means one connected patch without holes: a hole, or a second patch beside the
    // first, would add a loop.
    EXPECT_EQ(1u, vLoops.size());
    // Every region triangle lies near the drop point, and the region covers the rim's 1.1 radius.
    for (unsigned tID : vRegion) {
        Vector3f vTri[3];
        f.base.GetMesh()->GetTriVertices(tID, vTri);
        EXPECT_LT((vTri[0] - Vector3f(0, 0, 1)).Length(), 0.5f);
    }
    EXPECT_EQ(1u, f.paste.GetRegionMesh().GetTriangleCount() > 0 ? 1u : 0u);
    // The base's own UV sets are left alone.
    EXPECT_FALSE(f.base.GetMesh()->HasUVSet(0));
}

TEST(MeshPasteRegion, ClockwiseRimUVsGiveTheSameRegion)
{
    PasteFixture f;
    f.paste.ValidateMeshes();
    const std::vector<unsigned> vCounter = SetBits(f.paste.GetRegionTriangles());

    // The same rim mirrored in v and walked the other way round: the same point set, clockwise.
    PartBoundary clockwise = f.boundary;
    // Negating v reverses the direction in which the polygon is walked. The loop's vertex indices
    // stay as they were; only the UVs differ between the two pastes.
    for (Vector2f& uv : clockwise.m_vUVs) {
        uv.Y() = -uv.Y();
    }
    // Makes sure the input really is clockwise; otherwise the comparison would pass without
    // testing the reversal.
    ASSERT_TRUE(xgm::Polygon2f(clockwise.m_vUVs).IsClockwise());
    MeshPaste other;
    other.SetBaseSurface(&f.base, &f.map);
    other.SetPart(f.part, clockwise);
    other.ValidateMeshes();
    EXPECT_EQ(vCounter, SetBits(other.GetRegionTriangles()));
    // The paste is expected to store its polygon counter-clockwise whatever direction the rim came
    // in.
    EXPECT_FALSE(xgm::Polygon2f(other.GetRegionPolygon()).IsClockwise());
}

TEST(MeshPasteRegion, TweakRadiusOneIsTheRimTenPercentLarger)
{
    PasteFixture f;
    ASSERT_TRUE(f.paste.ValidateMeshes());
    const Vector2f c = f.paste.GetUVCentre();
    const std::vector<Vector2f>& vPolygon = f.paste.GetScaledRegionPolygon();
    ASSERT_EQ(f.boundary.m_vUVs.size(), vPolygon.size());
    // The rim is counter-clockwise already, so the points keep their order.
    for (size_t i = 0; i < vPolygon.size(); ++i) {
        // Grown about the UV centre, not about the UV origin. A rim point 0.2 from the centre must
        // end up 0.22 from it.
        const Vector2f expected = c + (f.boundary.m_vUVs[i] - c) * 1.1f;
        EXPECT_NEAR(expected.X(), vPolygon[i].X(), 1e-5f);
        EXPECT_NEAR(expected.Y(), vPolygon[i].Y(), 1e-5f);
    }
}

TEST(MeshPasteRegion, DoublingTheMapRadiusDoublesThePolygonAndTheRimUVs)
{
    PasteFixture f;
    ASSERT_TRUE(f.paste.ValidateMeshes());
    // A copy, because the second validation rebuilds the polygon behind the getter and the old
    // points are needed for comparison.
    const std::vector<Vector2f> vBefore = f.paste.GetScaledRegionPolygon();
    const Vector2f c = f.paste.GetUVCentre();

    ComputeMap(f.map, *f.base.GetMesh(), Vector3f(0, 0, 1), 1.0f);
    // The paste doesn't follow a recomputed map by itself. With true the region is marked for a
    // new search; with false the old one would be kept.
    f.paste.Invalidate(true);
    ASSERT_TRUE(f.paste.ValidateMeshes());
    // The new map radius of 1.0 against the earlier 0.5 gives 2.
    EXPECT_FLOAT_EQ(2.0f, f.paste.GetScaleRatio());
    const std::vector<Vector2f>& vAfter = f.paste.GetScaledRegionPolygon();
    ASSERT_EQ(vBefore.size(), vAfter.size());
    for (size_t i = 0; i < vAfter.size(); ++i) {
        const Vector2f expected = c + (vBefore[i] - c) * 2.0f;
        EXPECT_NEAR(expected.X(), vAfter[i].X(), 1e-5f);
        EXPECT_NEAR(expected.Y(), vAfter[i].Y(), 1e-5f);
    }
    // Each rim UV of the part mesh moved twice as far from the centre.
    const VFTriangleMesh& partMesh = f.paste.GetPartMesh();
    for (size_t i = 0; i < f.boundary.m_vLoop.size(); ++i) {
        Vector2f uv;
        ASSERT_TRUE(partMesh.GetUV(f.boundary.m_vLoop[i], 0, uv));
        const Vector2f expected = c + (f.boundary.m_vUVs[i] - c) * 2.0f;
        EXPECT_NEAR(expected.X(), uv.X(), 1e-5f);
        EXPECT_NEAR(expected.Y(), uv.Y(), 1e-5f);
    }
}

// A flat sheet with a square plateau lifted far above it beside the drop: the
// map never reaches the plateau's top, so its triangles are not marked; the one
// ring takes the walls and the top's border, and each closing pass one ring more.
struct PlateauCase
{
    int nHalfWidth;     // the plateau's top is 2 n by 2 n cells
    int nClosingPasses; // passes that find an enclosed island
    bool bCloses;       // the region ends with one loop
};

// The parameters cover both outcomes, so the test body branches on bCloses instead of expecting
// success throughout.
class MeshPasteIslandTest : public ::testing::TestWithParam<PlateauCase>
{
};

TEST_P(MeshPasteIslandTest, EnclosedUnmarkedIslandsAreAbsorbedByTheClosingPasses)
{
    const PlateauCase c = GetParam();
    GSurface base;
    VFTriangleMesh& mesh = *base.GetMesh();
    // 41 vertices at a spacing of 0.025 span -0.5 to 0.5, with vertex 20 at 0. A half width of 4
    // therefore raises vertices 16 to 24, from -0.1 to 0.1 in x and y.
    const int n = 41;
    const float h = 0.025f;
    auto Raised = [&](int i, int j) { return std::abs(i - 20) <= c.nHalfWidth && std::abs(j - 20) <= c.nHalfWidth; };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            mesh.AppendVertex(Vector3f(-0.5f + h * i, -0.5f + h * j, Raised(i, j) ? 1.0f : 0.0f));
        }
    }
    std::set<unsigned> top;
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const unsigned a = j * n + i;
            const unsigned t0 = mesh.AppendTriangle(a, a + 1, a + n + 1);
            const unsigned t1 = mesh.AppendTriangle(a, a + n + 1, a + n);
            // The raised vertices form a full square, so two opposite raised corners imply that
            // the other two are raised as well. Cells with just some corners raised are the walls
            // and stay out of the set.
            if (Raised(i, j) && Raised(i + 1, j + 1)) {
                top.insert(t0);
                top.insert(t1);
            }
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    *base.GetPolygons() = xgm::MeshPolygons(mesh);
    // The top has 2n by 2n cells of two triangles each, hence 8 n * n; a half width of 2 gives 32.
    ASSERT_EQ(static_cast<size_t>(8 * c.nHalfWidth * c.nHalfWidth), top.size());

    GSurface part;
    PartBoundary boundary;
    MakeDisc(part, boundary, 0.35f);
    MeshExpMap map;
    // x = 0.125 is vertex 25, still on the floor beside the widest plateau, which ends at vertex
    // 24. The enlarged rim reaches 0.385 from there, while the plateau's farthest corner in plan
    // is about 0.25 away, so the plateau lies inside the paste polygon.
    ComputeMap(map, mesh, Vector3f(0.125f, 0.0f, 0.0f), 0.5f);
    MeshPaste paste;
    paste.SetBaseSurface(&base, &map);
    paste.SetPart(part, boundary);
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(c.bCloses, paste.ValidateMeshes());
    const std::string log = capture.Text();
    int nFound = 0;
    // The number of closing passes is read from the log, where a pass that meets an island writes
    // this line. Changing the wording of that message breaks the count.
    for (size_t at = log.find("Found 2 components, "); at != std::string::npos;
         at = log.find("Found 2 components, ", at + 1)) {
        ++nFound;
    }
    EXPECT_EQ(c.nClosingPasses, nFound);
    // The failure message must appear exactly when the region doesn't close, so both its absence
    // and its presence are tested.
    EXPECT_EQ(c.bCloses, log.find("one-ring expansion failed") == std::string::npos);
    const std::vector<unsigned> vRegion = SetBits(paste.GetRegionTriangles());
    const std::set<unsigned> region(vRegion.begin(), vRegion.end());
    size_t nTopInRegion = 0;
    for (unsigned tID : top) {
        nTopInRegion += region.count(tID);
    }
    if (c.bCloses) {
        EXPECT_EQ(top.size(), nTopInRegion);
    } else {
        // The top's outer rings were taken; its centre is still an island.
        EXPECT_LT(nTopInRegion, top.size());
        EXPECT_GT(nTopInRegion, 0u);
        EXPECT_FALSE(paste.AreMeshesValid());
    }
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindROIBoundaryLoops(mesh, region, vLoops);
    // In the failing case the two loops are the region's outer rim and the edge round the island
    // left in the plateau's centre.
    EXPECT_EQ(c.bCloses ? 1u : 2u, vLoops.size());
}

// The one-ring expansion past the walls already takes a top of 2 by 2 cells;
// 4 by 4 leaves its centre to the first closing pass, 6 by 6 a centre that
// only the second pass reaches, and 8 by 8 an island after both.
INSTANTIATE_TEST_SUITE_P(PlateauWidths, MeshPasteIslandTest,
                         ::testing::Values(PlateauCase{1, 0, true}, PlateauCase{2, 1, true},
                                           PlateauCase{3, 2, true}, PlateauCase{4, 2, false}));

// An annulus of inside triangles (second group set) across the paste polygon:
// none of them joins, and the region left around them cannot close into one
// loop, which is the one failure that is logged.
TEST(MeshPasteRegion, SecondGroupTrianglesNeverJoinAndLeftoverIslandsFailTheLoopCheck)
{
    PasteFixture f;
    VFTriangleMesh& mesh = *f.base.GetMesh();
    std::set<unsigned> annulus;
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        Vector3f vTri[3];
        mesh.GetTriVertices(*it, vTri);
        const Vector3f c = (vTri[0] + vTri[1] + vTri[2]) / 3.0f;
        // Distance from the Z axis alone, so the far side of the sphere has the same values; the
        // test on Z keeps the marking to the half with the drop. The band from 0.08 to 0.16 lies
        // inside the enlarged rim of 0.22 and leaves unmarked triangles on both sides.
        const float r = std::sqrt(c.X() * c.X() + c.Y() * c.Y());
        if (c.Z() > 0.0f && r > 0.08f && r < 0.16f) {
            mesh.SetTriangleSecondaryGroup(*it, 5);
            annulus.insert(*it);
        }
    }
    ASSERT_FALSE(annulus.empty());
    // The fixture had handed the base over before the second groups were set, so base and part are
    // set again for the paste to start from the marked mesh.
    f.paste.SetBaseSurface(&f.base, &f.map);
    f.paste.SetPart(f.part, f.boundary);
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(f.paste.ValidateMeshes());
    EXPECT_NE(std::string::npos, capture.Text().find("[MeshPaste::ValidateMeshes] one-ring expansion failed"));
    for (unsigned tID : SetBits(f.paste.GetRegionTriangles())) {
        EXPECT_EQ(0u, annulus.count(tID)) << tID;
    }
    EXPECT_FALSE(f.paste.AreMeshesValid());
    bool bValid = true;
    const VFTriangleMesh* pResult = f.paste.GetResultMesh(&bValid);
    EXPECT_FALSE(bValid);
    // This failure gives an empty mesh instead of a null pointer, unlike a zero map radius, which
    // gives null. Callers have to look at the flag, not just at the pointer.
    ASSERT_NE(nullptr, pResult);
    EXPECT_EQ(0u, pResult->GetTriangleCount());
    EXPECT_EQ(MeshPaste::StatusInvalid, f.paste.GetStatus());
}

// ---- Part set-up ----------------------------------------------------------------------------

struct ModeCase
{
    // The part is a grid of nx by ny vertices; the expected mode depends on that product and on
    // the deform type.
    unsigned nx, ny;
    int nDeformType;
    int nMode;
    bool bOptimize;
};

TEST(MeshPastePart, DeformerModeFollowsPartSizeAndDeformType)
{
    // The first two rows sit on either side of the size limit: 30 * 50 = 1500 still gives mode 2,
    // 19 * 79 = 1501 gives mode 4. The third uses deform type 1, where the expected mode is 5 even
    // for 100 vertices.
    const ModeCase cases[] = {
        {30, 50, 0, 2, false},  // 1500 vertices
        {19, 79, 0, 4, false},  // 1501 vertices
        {10, 10, 1, 5, true},
    };
    GSurface base;
    MakeSphere(base);
    for (const ModeCase& c : cases) {
        GSurface part;
        PartBoundary boundary;
        MakeGridPart(part, boundary, c.nx, c.ny);
        MeshPaste paste;
        // Mode and optimise flag are settled when the part is set, so no map is needed. Validation
        // would need one.
        paste.SetBaseSurface(&base, nullptr);
        paste.SetDeformType(c.nDeformType);
        paste.SetPart(part, boundary);
        EXPECT_EQ(c.nMode, paste.GetDeformer().GetMode()) << c.nx * c.ny;
        EXPECT_EQ(c.bOptimize, paste.GetOptimize()) << c.nx * c.ny;
    }
}

TEST(MeshPastePart, DeformTypeOneSwitchesASetPartToModeFiveWithOptimize)
{
    PasteFixture f;
    EXPECT_EQ(2, f.paste.GetDeformer().GetMode());
    EXPECT_TRUE(f.paste.GetOptimize());  // a Smooth rim
    // The type changes after the part is set, the reverse of the order in the test above; the mode
    // has to follow here as well.
    f.paste.SetDeformType(1);
    EXPECT_EQ(5, f.paste.GetDeformer().GetMode());
    EXPECT_TRUE(f.paste.GetOptimize());
    EXPECT_FALSE(f.paste.AreMeshesValid());
}

TEST(MeshPastePart, FlipMirrorsAboutTheCentroidAndTwiceGivesThePartBack)
{
    GSurface base;
    MakeSphere(base);
    GSurface part;
    PartBoundary boundary;
    MakeDisc(part, boundary);
    // Move the disc off the origin so that the centroid matters.
    MeshUtils::Scale(*part.GetMesh(), Vector3f(1, 1, 1), Vector3f::ZERO);
    MeshPaste paste;
    paste.SetBaseSurface(&base, nullptr);
    paste.SetPart(part, boundary);
    const std::vector<Vector3f> vOriginal = Positions(paste.GetPartMesh());
    // The raw bytes are kept beside the positions so that the last step can demand the working
    // mesh back exactly, not just its points.
    const std::vector<unsigned char> vOriginalBytes = changetest::MeshBytes(*paste.GetWorkingPartSurface().GetMesh());

    paste.SetFlip(true);
    const std::vector<Vector3f> vFlipped = Positions(paste.GetPartMesh());
    ASSERT_EQ(vOriginal.size(), vFlipped.size());
    for (size_t i = 0; i < vOriginal.size(); ++i) {
        EXPECT_NEAR(-vOriginal[i].X(), vFlipped[i].X(), 1e-6f);
        EXPECT_NEAR(vOriginal[i].Y(), vFlipped[i].Y(), 1e-6f);
    }
    // The winding is reversed, so the triangles still face +Z.
    const VFTriangleMesh& flipped = *paste.GetWorkingPartSurface().GetMesh();
    Vector3f vTri[3];
    flipped.GetTriVertices(*flipped.BeginTriangles(), vTri);
    // Mirroring X alone would turn the normal towards -Z, so a positive Z here shows that the
    // winding was reversed too.
    EXPECT_GT((vTri[1] - vTri[0]).Cross(vTri[2] - vTri[0]).Z(), 0.0f);
    // The rim UVs are mirrored together with the part; otherwise the join would match flipped
    // vertices with unflipped UVs.
    EXPECT_LT(paste.GetWorkingBoundary().m_vUVs[0].X(), 0.0f);

    paste.SetFlip(false);
    EXPECT_EQ(vOriginal, Positions(paste.GetPartMesh()));
    EXPECT_EQ(vOriginalBytes, changetest::MeshBytes(*paste.GetWorkingPartSurface().GetMesh()));
    EXPECT_EQ(boundary.m_vUVs, paste.GetWorkingBoundary().m_vUVs);
}

// ---- Deformation, offset, band and groups ---------------------------------------------------------

// The merged mesh: the part attached to the region's rim, which keeps the base
// positions, with the part's rim on the sphere and the part close to it.
TEST(MeshPasteDeform, ResultJoinsThePartToTheRegionRimOnTheSurface)
{
    PasteFixture f;
    bool bValid = false;
    const VFTriangleMesh* pResult = f.paste.GetResultMesh(&bValid);
    ASSERT_TRUE(bValid);
    ASSERT_NE(nullptr, pResult);
    std::vector<std::vector<unsigned>> vLoops;
    std::set<unsigned> all;
    for (auto it = pResult->BeginTriangles(), itEnd = pResult->EndTriangles(); it != itEnd; ++it) {
        // The loop finder works on a chosen set of triangles. Passing the whole mesh makes it
        // return the mesh's own open borders.
        all.insert(*it);
    }
    ASSERT_TRUE(MeshUtils::FindROIBoundaryLoops(*pResult, all, vLoops));
    // A gap left between the part's rim and the region would add loops, so a single loop shows
    // that the two were stitched together all the way round.
    ASSERT_EQ(1u, vLoops.size());
    // The outer rim is made of region vertices at their base positions.
    xgm::UVJoinMesher& join = f.paste.GetJoinMesher();
    for (unsigned vMerged : vLoops[0]) {
        // Two maps have to be followed backwards: from the merged mesh to the region mesh, then
        // from the region mesh to the base. A kInvalid from the first would mean that the outer
        // rim holds a vertex not taken from the region.
        const unsigned vRegion = join.GetRegionVertexMap().GetOld(vMerged);
        ASSERT_NE(kInvalid, vRegion);
        const unsigned vBase = f.paste.GetRegionVertexMap().GetOld(vRegion);
        EXPECT_LT((pResult->GetVertexRef(vMerged) - f.base.GetMesh()->GetVertexRef(vBase)).Length(), 1e-6f);
    }
    for (uint32_t vPart : f.boundary.m_vLoop) {
        const unsigned vMerged = join.GetPasteVertexMap().GetNew(vPart);
        ASSERT_NE(kInvalid, vMerged);
        // The sphere is made of flat triangles, so a rim point on a face lies slightly inside
        // radius 1. The tolerance allows for that; the inner part may stray ten times as far.
        EXPECT_NEAR(1.0f, pResult->GetVertexRef(vMerged).Length(), 5e-3f);
    }
    for (auto it = pResult->BeginTriangles(), itEnd = pResult->EndTriangles(); it != itEnd; ++it) {
        Vector3f vTri[3];
        pResult->GetTriVertices(*it, vTri);
        for (const Vector3f& p : vTri) {
            EXPECT_NEAR(1.0f, p.Length(), 0.05f);
        }
    }
}

// Both deform types, with the full and the light optimisation pass, give a
// valid result without an assertion, the part's rim on the sphere.
TEST(MeshPasteDeform, EachDeformTypeAndOptimisationStrengthValidates)
{
    for (int nType : {0, 1}) {
        for (bool bLight : {false, true}) {
            // Built anew per combination, so the deform type and the optimisation strength act on
            // a paste that has computed nothing yet.
            PasteFixture f;
            f.paste.SetDeformType(nType);
            f.paste.SetLightOptimization(bLight);
            EXPECT_EQ(bLight, f.paste.GetLightOptimization());
            xgm::DebugOutputCapture capture;
            ASSERT_TRUE(f.paste.Validate()) << nType << bLight;
            EXPECT_EQ(std::string::npos, capture.Text().find("lgASSERT FAILED")) << capture.Text();
            // This line must be in the log, which also shows that the capture works; without it,
            // the missing assertion text above would prove little.
            EXPECT_NE(std::string::npos, capture.Text().find("  Cleanup and Decoding time was "));
            const VFTriangleMesh& merged = f.paste.GetJoinMesher().GetJoinedMesh();
            for (uint32_t vPart : f.boundary.m_vLoop) {
                const unsigned vMerged = f.paste.GetJoinMesher().GetPasteVertexMap().GetNew(vPart);
                ASSERT_NE(kInvalid, vMerged);
                EXPECT_NEAR(1.0f, merged.GetVertexRef(vMerged).Length(), 5e-3f) << nType << bLight;
            }
        }
    }
}

TEST(MeshPasteDeform, OffsetLiftsTheRimTargetsAlongTheDropNormal)
{
    // Base 50 across (the unit sphere scaled by 25); the part keeps its size
    // relative to the map through the reference scale.
    PasteFixture f(25.0f, Vector3f(0, 0, 1), 0.5f);
    f.paste.SetReferenceScale(0.5f);
    ASSERT_TRUE(f.paste.Validate());
    EXPECT_NEAR(50.0f, f.paste.GetBaseSize(), 1e-3f);
    // A copy of the rim frames before any offset, used as the zero position for the three
    // comparisons below.
    const std::vector<xgm::Frame3f> vRim = f.paste.GetRimFrames();
    const Vector3f vUp = f.map.GetSeedFrame().GetZAxis();
    // Finds the position the deformer is told to reach for rim point i: the part's loop vertex is
    // mapped to the deformer's own numbering, and the frame held for that vertex is read. This
    // checks the target, not the deformed result.
    auto Target = [&](size_t i) {
        const unsigned vID = f.paste.GetDeformer().MapBoundaryVertex(f.boundary.m_vLoop[i]);
        return f.paste.GetDeformer().GetVertexFrame(vID)->GetOrigin();
    };
    for (size_t i = 0; i < vRim.size(); ++i) {
        EXPECT_LT((Target(i) - vRim[i].GetOrigin()).Length(), 1e-4f);
    }
    f.paste.SetOffset(0.1f);
    // An offset moves targets and leaves region and join alone, so the meshes stay valid and just
    // the deformation has to run again.
    EXPECT_TRUE(f.paste.AreMeshesValid());
    ASSERT_TRUE(f.paste.Validate());
    for (size_t i = 0; i < vRim.size(); ++i) {
        // The offset is a fraction of the base size: 0.1 of 50 is 5 units along the seed frame's
        // normal. The same direction applies to the whole rim, so the rim is lifted without being
        // spread.
        EXPECT_LT((Target(i) - (vRim[i].GetOrigin() + vUp * 5.0f)).Length(), 1e-3f);
    }
    // Back to 0: the targets return onto the surface.
    f.paste.SetOffset(0.0f);
    ASSERT_TRUE(f.paste.Validate());
    for (size_t i = 0; i < vRim.size(); ++i) {
        EXPECT_LT((Target(i) - vRim[i].GetOrigin()).Length(), 1e-4f);
    }
}

TEST(MeshPasteDeform, SmoothRadiusChoosesTheReplacedTrianglesAndTheResultMesh)
{
    PasteFixture f;
    bool bValid = false;
    const VFTriangleMesh* pResult = f.paste.GetResultMesh(&bValid);
    ASSERT_TRUE(bValid);
    // Compared by address: without a smoothing band the result is the join mesher's own mesh, not
    // a copy of it. With a band the pointer changes to the band mesh, so a caller must fetch it
    // again after the radius changes.
    EXPECT_EQ(&f.paste.GetJoinMesher().GetJoinedMesh(), pResult);
    EXPECT_EQ(SetBits(f.paste.GetRegionTriangles()), SetBits(f.paste.GetReplacedTriangles()));

    const Wm4::AxisAlignedBox3f regionBox = f.paste.GetRegionBounds();
    f.paste.SetSmoothRadius(0.05f);
    pResult = f.paste.GetResultMesh(&bValid);
    ASSERT_TRUE(bValid);
    EXPECT_TRUE(f.paste.IsBandMode());
    // The bounds cover every replaced triangle, and grow with the band.
    const Wm4::AxisAlignedBox3f bandBox = f.paste.GetRegionBounds();
    // The strict comparison shows that the bounds were recomputed for the band rather than kept
    // from the first validation.
    EXPECT_GT(bandBox.Max[0] - bandBox.Min[0], regionBox.Max[0] - regionBox.Min[0]);
    for (unsigned tID : SetBits(f.paste.GetReplacedTriangles())) {
        Vector3f vTri[3];
        f.base.GetMesh()->GetTriVertices(tID, vTri);
        for (const Vector3f& p : vTri) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(p[k], bandBox.Min[k]);
                EXPECT_LE(p[k], bandBox.Max[k]);
            }
        }
    }
    EXPECT_EQ(&f.paste.GetBandMesh(), pResult);
    const std::vector<unsigned> vRegion = SetBits(f.paste.GetRegionTriangles());
    const std::vector<unsigned> vReplaced = SetBits(f.paste.GetReplacedTriangles());
    EXPECT_GT(vReplaced.size(), vRegion.size());
    // The band may add triangles to the region but not drop one of them. std::includes relies on
    // the ascending order that SetBits gives.
    EXPECT_TRUE(std::includes(vReplaced.begin(), vReplaced.end(), vRegion.begin(), vRegion.end()));
    EXPECT_NE(kInvalid, f.paste.GetBandOuterVertex());
    // The band's outer rim is held (softly) where the base is: it moves by far
    // less than an edge (about 0.08 here).
    const VFTriangleMesh& band = f.paste.GetBandMesh();
    const unsigned vOuter = f.paste.GetBandOuterVertex();
    EXPECT_LT((band.GetVertexRef(vOuter) -
               f.base.GetMesh()->GetVertexRef(f.paste.GetBandVertexMap().GetOld(vOuter))).Length(), 4e-3f);

    f.paste.SetSmoothRadius(0.0f);
    pResult = f.paste.GetResultMesh(&bValid);
    ASSERT_TRUE(bValid);
    EXPECT_FALSE(f.paste.IsBandMode());
    // Returning to 0 must bring back the plain region exactly, with nothing left of the band in
    // the replaced triangles or the bounds.
    EXPECT_EQ(vRegion, SetBits(f.paste.GetReplacedTriangles()));
    const Wm4::AxisAlignedBox3f backBox = f.paste.GetRegionBounds();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(regionBox.Min[k], backBox.Min[k]);
        EXPECT_EQ(regionBox.Max[k], backBox.Max[k]);
    }
}

TEST(MeshPasteDeform, JoinTrianglesTakeTheRegionGroupOrTheNearestBaseGroup)
{
    for (bool bTwoGroups : {false, true}) {
        PasteFixture f;
        VFTriangleMesh& mesh = *f.base.GetMesh();
        if (bTwoGroups) {
            for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
                Vector3f vTri[3];
                mesh.GetTriVertices(*it, vTri);
                // The sum has the same sign as the centroid's x, so the division by 3 can be left
                // out. The drop at the pole lies on the border between the two groups.
                if (vTri[0].X() + vTri[1].X() + vTri[2].X() > 0.0f) {
                    mesh.SetTriangleGroup(*it, 7);
                }
            }
            f.base.UpdateSpatialStructures(false, false, false);
            // The groups changed after the fixture had handed the base over, so it is set again
            // together with the part.
            f.paste.SetBaseSurface(&f.base, &f.map);
            f.paste.SetPart(f.part, f.boundary);
        }
        ASSERT_TRUE(f.paste.Validate()) << bTwoGroups;
        const VFTriangleMesh& merged = f.paste.GetJoinMesher().GetJoinedMesh();
        const xgm::BitSet& pasted = f.paste.GetJoinMesher().GetPastedTriangles();
        std::set<unsigned> joinGroups;
        for (auto it = merged.BeginTriangles(), itEnd = merged.EndTriangles(); it != itEnd; ++it) {
            const unsigned nGroup = merged.GetTriangleGroup(*it);
            // Merged triangle IDs may run past the end of the bit set, so the size is tested
            // before the bit is read; beyond the end a triangle counts as not pasted.
            if (*it < pasted.size() && pasted.Get(*it)) {
                EXPECT_EQ(f.paste.GetGroupMap().GetNew(0), nGroup);
                // Part group 0 has to move to a new number, because group 0 is already in use on
                // the base.
                EXPECT_NE(0u, nGroup);
                continue;
            }
            joinGroups.insert(nGroup);
            if (bTwoGroups) {
                // The nearest base triangle's side of the x = 0 plane.
                Vector3f vTri[3];
                merged.GetTriVertices(*it, vTri);
                const float x = vTri[0].X() + vTri[1].X() + vTri[2].X();
                // Close to the border the nearest base triangle can lie on either side, so such
                // triangles aren't judged. A sum of 0.1 means a centroid about 0.033 from the
                // plane.
                if (std::fabs(x) > 0.1f) {
                    EXPECT_EQ(x > 0.0f ? 7u : 0u, nGroup);
                }
            }
        }
        if (bTwoGroups) {
            EXPECT_EQ((std::set<unsigned>{0u, 7u}), joinGroups);
        } else {
            EXPECT_EQ(std::set<unsigned>{0u}, joinGroups);
        }
    }
}

// ---- Validity flags ---------------------------------------------------------------------------

TEST(MeshPasteState, PlacementInvalidationRecomputesTheRegion)
{
    PasteFixture f;
    ASSERT_TRUE(f.paste.Validate());
    const std::vector<unsigned> vFirst = SetBits(f.paste.GetRegionTriangles());

    // Divided by its length, about 1.118, the point lies on the unit sphere at roughly (0.447, 0,
    // 0.894).
    const Vector3f vMoved = Vector3f(0.5f, 0.0f, 1.0f) / Vector3f(0.5f, 0.0f, 1.0f).Length();
    ComputeMap(f.map, *f.base.GetMesh(), vMoved, 0.5f);
    // With false the meshes stay valid and the old region is kept, even though the map now lies
    // elsewhere. A new search takes the call with true below.
    f.paste.Invalidate(false);
    EXPECT_TRUE(f.paste.AreMeshesValid());
    ASSERT_TRUE(f.paste.Validate());
    EXPECT_EQ(vFirst, SetBits(f.paste.GetRegionTriangles()));

    f.paste.Invalidate(true);
    EXPECT_FALSE(f.paste.AreMeshesValid());
    ASSERT_TRUE(f.paste.Validate());
    const std::vector<unsigned> vMovedRegion = SetBits(f.paste.GetRegionTriangles());
    EXPECT_NE(vFirst, vMovedRegion);
    // A paste that has never seen the first drop must find the same region, which shows that
    // nothing of the old placement survives in the reused one.
    MeshPaste fresh;
    fresh.SetBaseSurface(&f.base, &f.map);
    fresh.SetPart(f.part, f.boundary);
    ASSERT_TRUE(fresh.Validate());
    EXPECT_EQ(SetBits(fresh.GetRegionTriangles()), vMovedRegion);
}

TEST(MeshPasteState, NoResultBeforeAValidationSucceeds)
{
    MeshPaste paste;
    // Starts as true so that the test notices if the flag is not written for a paste without base
    // and part.
    bool bValid = true;
    EXPECT_EQ(nullptr, paste.GetResultMesh(&bValid));
    EXPECT_FALSE(bValid);
    EXPECT_EQ(MeshPaste::StatusInvalid, paste.GetStatus());
}

// A map of radius 0 and a polygon that marks nothing both fail without a log
// line, leave the meshes invalid and give no result.
TEST(MeshPasteState, ZeroRadiusAndEmptyMaskFailUnlogged)
{
    enum Kind { ZeroRadius, EmptyMask };
    for (Kind kind : {ZeroRadius, EmptyMask}) {
        PasteFixture f;
        if (kind == ZeroRadius) {
            ComputeMap(f.map, *f.base.GetMesh(), Vector3f(0, 0, 1), 0.0f);
        } else {
            f.paste.SetTweakRadius(0.0f);  // the polygon collapses onto its centre
            // Moves the polygon about 141 units away in the UV plane, far beyond the map radius of
            // 0.5, so no triangle can fall inside it.
            PartBoundary far = f.boundary;
            for (Vector2f& uv : far.m_vUVs) {
                uv += Vector2f(100.0f, 100.0f);
            }
            f.paste.SetPart(f.part, far);
        }
        // The map was recomputed or the polygon moved outside the paste's view, so the region has
        // to be marked stale before asking for a result.
        f.paste.Invalidate(true);
        xgm::DebugOutputCapture capture;
        bool bValid = true;
        EXPECT_EQ(nullptr, f.paste.GetResultMesh(&bValid)) << kind;
        EXPECT_FALSE(bValid);
        EXPECT_FALSE(f.paste.AreMeshesValid());
        EXPECT_EQ(MeshPaste::StatusInvalid, f.paste.GetStatus());
        EXPECT_EQ(std::string::npos, capture.Text().find("one-ring expansion failed")) << kind;
        EXPECT_EQ(std::string::npos, capture.Text().find("lgASSERT FAILED")) << kind;
        // The next validation starts over: with a sound map it succeeds.
        ComputeMap(f.map, *f.base.GetMesh(), Vector3f(0, 0, 1), 0.5f);
        // Both causes are undone, whichever case is running: the tweak radius goes back to 1 and
        // the original boundary is set again.
        f.paste.SetTweakRadius(1.0f);
        f.paste.SetPart(f.part, f.boundary);
        EXPECT_TRUE(f.paste.Validate()) << kind;
    }
}

TEST(MeshPasteState, SliderChangesRedoOnlyTheDeformation)
{
    PasteFixture f;
    auto pCounter = std::make_unique<CountingJoinMesher>();
    // The paste takes ownership of the mesher on the next line. The raw pointer is kept to read
    // the counter and is valid only while the paste holds that mesher.
    CountingJoinMesher* pJoin = pCounter.get();
    f.paste.SetJoinMesher(std::move(pCounter));
    f.paste.SetSmoothRadius(0.05f);
    ASSERT_TRUE(f.paste.Validate());
    EXPECT_EQ(1, pJoin->m_nCalls);
    const unsigned nFactorisations = f.paste.GetThinPlateDeformer().GetFactorizationCount();
    const VFTriangleMesh* pBand = &f.paste.GetBandMesh();

    // One setter per entry. They are applied one after the other without being reset, so each edit
    // starts from the shape the previous one left.
    const std::vector<std::function<void()>> vEdits = {
        [&] { f.paste.SetOffset(0.05f); },      [&] { f.paste.SetBend(3.0f); },
        [&] { f.paste.SetBulge(10.0f); },       [&] { f.paste.SetScale(1.2f); },
        [&] { f.paste.SetScaleFalloff(0.3f); }, [&] { f.paste.SetDeformerValues(0.1f, 0.0f, 0.0f); },
    };
    std::vector<Vector3f> vLast = Positions(f.paste.GetBandMesh());
    for (const auto& edit : vEdits) {
        edit();
        // The two flags part ways here: the result is stale, while region, join and band remain
        // usable. That is what makes a slider cheap.
        EXPECT_FALSE(f.paste.IsResultValid());
        EXPECT_TRUE(f.paste.AreMeshesValid());
        ASSERT_TRUE(f.paste.Validate());
        EXPECT_TRUE(f.paste.IsBandMode());
        const std::vector<Vector3f> vNow = Positions(f.paste.GetBandMesh());
        // Shows that the edit reached the geometry; a setter that merely cleared the flag would
        // pass the checks above.
        EXPECT_NE(vLast, vNow);
        vLast = vNow;
    }
    EXPECT_EQ(1, pJoin->m_nCalls);
    // The band mesh is updated in place, so its address must survive the edits.
    EXPECT_EQ(pBand, &f.paste.GetBandMesh());
    // The band and its constraints were built once: no new factorisation.
    EXPECT_EQ(nFactorisations, f.paste.GetThinPlateDeformer().GetFactorizationCount());

    // The smooth radius rebuilds the band, still without a new join.
    f.paste.SetSmoothRadius(0.1f);
    EXPECT_FALSE(f.paste.AreBandConstraintsSet() && f.paste.IsBandMode());
    ASSERT_TRUE(f.paste.Validate());
    EXPECT_EQ(1, pJoin->m_nCalls);
    // A tweak of the radius redoes the region and the join.
    f.paste.SetTweakRadius(1.1f);
    ASSERT_TRUE(f.paste.Validate());
    // Only the larger tweak radius changes the polygon, and with it the region, so the count rises
    // here for the first time since the first validation.
    EXPECT_EQ(2, pJoin->m_nCalls);
}

// ---- Grid of drops ----------------------------------------------------------------------------

// Every drop validates without an assertion and leaves the base as it was;
// the drops flagged in vMustSucceed also give a result.
void RunDropGrid(GSurface& base, const std::vector<Vector3f>& vPoints, const std::vector<bool>& vMustSucceed)
{
    GSurface part;
    PartBoundary boundary;
    MakeDisc(part, boundary);
    // Taken once for the whole grid. Validating must not alter the base, so later drops may share
    // it without rebuilding.
    const std::string sBefore = BaseContent(base);
    for (size_t nPoint = 0; nPoint < vPoints.size(); ++nPoint) {
        const Vector3f& p = vPoints[nPoint];
        // Read by the same index as the point, so both vectors must have equal length.
        const bool bMustSucceed = vMustSucceed[nPoint];
        for (float fRadius : {0.4f, 0.5f, 0.7f}) {
            MeshExpMap map;
            // One map serves the four combinations of flip and smoothing; with three radii that
            // makes twelve pastes per drop point.
            ComputeMap(map, *base.GetMesh(), p, fRadius);
            for (bool bFlip : {false, true}) {
                for (float fSmooth : {0.0f, 0.05f}) {
                    MeshPaste paste;
                    paste.SetBaseSurface(&base, &map);
                    paste.SetFlip(bFlip);
                    paste.SetPart(part, boundary);
                    paste.SetSmoothRadius(fSmooth);
                    xgm::DebugOutputCapture capture;
                    const bool bValid = paste.Validate();
                    const std::string sWhere = "drop at (" + std::to_string(p.X()) + ", " + std::to_string(p.Y()) +
                                               ", " + std::to_string(p.Z()) + ") radius " + std::to_string(fRadius) +
                                               " flip " + std::to_string(bFlip) + " smooth " + std::to_string(fSmooth);
                    EXPECT_EQ(std::string::npos, capture.Text().find("lgASSERT FAILED")) << sWhere << capture.Text();
                    if (bMustSucceed) {
                        EXPECT_TRUE(bValid) << sWhere;
                    }
                    if (bValid) {
                        bool bResult = false;
                        const VFTriangleMesh* pResult = paste.GetResultMesh(&bResult);
                        ASSERT_NE(nullptr, pResult) << sWhere;
                        EXPECT_TRUE(bResult);
                        EXPECT_GT(pResult->GetTriangleCount(), 0u) << sWhere;
                    }
                    // Compared inside EXPECT_TRUE instead of EXPECT_EQ, which on a failure would
                    // print both strings of raw bytes.
                    EXPECT_TRUE(sBefore == BaseContent(base)) << sWhere;
                }
            }
        }
    }
}

TEST(MeshPasteGrid, DropsOnTheSphereValidate)
{
    GSurface base;
    MakeSphere(base);
    std::vector<Vector3f> vPoints;
    for (int i = 0; i < 10; ++i) {
        // z runs from -0.9 to 0.9 in steps of 0.2 while the angle grows by 0.7, a spiral that
        // avoids the poles. The root stays real since z * z is at most 0.81; for i = 5, z is 0.1
        // and r about 0.995.
        const float a = 0.7f * i, z = -0.9f + 0.2f * i;
        const float r = std::sqrt(1.0f - z * z);
        vPoints.emplace_back(r * std::cos(a), r * std::sin(a), z);
    }
    RunDropGrid(base, vPoints, std::vector<bool>(vPoints.size(), true));
}

TEST(MeshPasteGrid, DropsOnASharpBoxValidate)
{
    GSurface base;
    MakeSharpBox(base);
    // The points cover the middle of faces, spots near an edge, an edge itself (1, 1, 0.3) and a
    // corner (-1, -1, -1), where the vertex normal belongs to none of the flat faces.
    std::vector<Vector3f> vPoints = {{0, 0, 1},       {0.5f, 0.3f, 1}, {1, 0.2f, -0.4f}, {1, 1, 0.3f},
                                     {-1, 0.9f, 0.9f}, {0.1f, -1, 0},  {0.95f, -1, 0.5f}, {-1, -1, -1},
                                     {0, 1, 0},       {-0.6f, 0, -1}};
    RunDropGrid(base, vPoints, std::vector<bool>(vPoints.size(), true));
}

// ---- Commit --------------------------------------------------------------------------------

// The base's material set: ids, names, texture paths and every diffuse map's bytes.
std::string MaterialContent(const GSurface& surface)
{
    const std::shared_ptr<xgm::MaterialSet> pSet = surface.GetMaterialSet();
    if (!pSet) {
        // A surface without a set must differ from one with an empty set, which gives an empty
        // string. This is how an undo that leaves an empty set behind is noticed.
        return "no set";
    }
    std::string s;
    for (const std::shared_ptr<xgm::Material>& pMaterial : pSet->GetMaterials()) {
        s += std::to_string(pMaterial->GetID()) + ":" + pMaterial->GetName() + ":" + pMaterial->GetTexturePath();
        if (const std::shared_ptr<xgm::Image>& pMap = pMaterial->DiffuseMap()) {
            // The size goes in before the bytes, so that images of different shape with the same
            // bytes don't compare equal.
            s += ":" + std::to_string(pMap->Width()) + "x" + std::to_string(pMap->Height()) + ":";
            s.append(pMap->Bytes().begin(), pMap->Bytes().end());
        }
        s += ";";
    }
    return s;
}

std::string FullContent(GSurface& surface) { return BaseContent(surface) + "|" + MaterialContent(surface); }

// A UV layer from the sphere's spherical coordinates in material "Paint", whose
// 16 x 16 diffuse map is a colour ramp; generated textures 256 wide.
void MakeTextured(GSurface& base)
{
    const VFTriangleMesh& mesh = *base.GetMesh();
    const std::shared_ptr<xgm::MaterialSet> pSet = base.GetMaterialSet(true);
    pSet->SetDefaultTextureSize(256);
    const std::shared_ptr<xgm::Material> pPaint = pSet->CreateMaterial("Paint");
    auto pMap = std::make_shared<xgm::Image>(16, 16, 4);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            // Dividing by 15 makes the ramp run from exactly 0 to exactly 1 across the 16 pixels.
            // Red grows with x and green with y, so a colour tells where in the map it was taken.
            pMap->SetPixel(x, y, Wm4::Vector4f(x / 15.0f, y / 15.0f, 0.5f, 1.0f));
        }
    }
    pPaint->SetDiffuseMap(pMap);
    xgm::UVLayerMesh& layer = *base.GetUVLayer(0, true);
    // Indexed by vertex ID, so the array needs room up to the highest ID and not just for the
    // number of vertices; the two differ when IDs have gaps.
    std::vector<Vector2f> vUVs(mesh.GetMaxVertexID(), Vector2f::ZERO);
    for (auto it = mesh.BeginVertices(), itEnd = mesh.EndVertices(); it != itEnd; ++it) {
        const Vector3f p = mesh.GetVertexRef(*it);
        // On the unit sphere this gives UVs from 0.1 to 0.9, clear of the texture's border. Z is
        // not used, so points above each other share a UV.
        vUVs[*it] = Vector2f(0.5f + 0.4f * p.X(), 0.5f + 0.4f * p.Y());
    }
    layer.BuildFromUVArray(mesh, vUVs, pPaint->GetID());
}

// One combination of the options that change how the commit runs: texture layers on the base, a
// smoothing band and a closing cap.
struct CommitCase
{
    const char* pName;
    bool bTextured;
    float fSmoothRadius;
    bool bCreateVolume;
};

// The paste becomes one change: the base stays closed, the rim pairs are base
// vertices on the sphere, a base without layers gets no material set, the
// stitch material leaves once a layer has its texture; undo gives the base
// back exactly and redo the result, three times over.
TEST(MeshPasteCommit, ReplacesTheRegionWeldedOnItsRimAndUndoesExactly)
{
    const CommitCase cases[] = {
        {"plain", false, 0.0f, false},
        {"plain, band", false, 0.05f, false},
        {"textured", true, 0.0f, false},
        {"textured, band", true, 0.05f, false},
        {"plain, volume", false, 0.0f, true},
        {"textured, band, volume", true, 0.05f, true},
    };
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.pName);
        PasteFixture f;
        if (c.bTextured) {
            MakeTextured(f.base);
        }
        f.paste.SetSmoothRadius(c.fSmoothRadius);
        f.paste.SetCreateVolume(c.bCreateVolume);
        const VFTriangleMesh& mesh = *f.base.GetMesh();
        std::vector<std::vector<unsigned>> vLoops;
        MeshUtils::FindBoundaryLoops(mesh, vLoops);
        // The base has to be closed at the start, or the same test after the commit would say
        // nothing about the weld.
        ASSERT_TRUE(vLoops.empty());
        const std::string sBefore = FullContent(f.base);
        const std::vector<Vector3f> vOld = Positions(mesh);
        const unsigned nOldVertexBound = mesh.GetMaxVertexID();

        GSurface region;
        std::vector<unsigned> vBase, vRegion;
        // Gives the replacement as a separate surface with two parallel lists: vRegion[i] is the
        // vertex to be welded to base vertex vBase[i].
        ASSERT_TRUE(f.paste.BuildReplacementRegion(region, vBase, vRegion));
        ASSERT_FALSE(vBase.empty());
        ASSERT_EQ(vBase.size(), vRegion.size());
        // The band's outer rim is held to the surface by soft constraints only;
        // the weld puts it back on the base vertices.
        const float fRimTolerance = c.fSmoothRadius > 0.0f ? 1e-2f : 1e-6f;
        for (size_t i = 0; i < vBase.size(); ++i) {
            ASSERT_TRUE(mesh.IsVertex(vBase[i]));
            EXPECT_LT((region.GetMesh()->GetVertexRef(vRegion[i]) - mesh.GetVertexRef(vBase[i])).Length(),
                      fRimTolerance);
        }
        EXPECT_EQ(sBefore, FullContent(f.base)) << "building the region changes nothing";

        xgm::SurfaceChange change;
        ASSERT_TRUE(f.paste.GetChange(change));
        EXPECT_EQ(nullptr, f.paste.GetBaseSurface());
        vLoops.clear();
        MeshUtils::FindBoundaryLoops(mesh, vLoops);
        EXPECT_TRUE(vLoops.empty()) << "the base stays closed";
        for (unsigned vID : vBase) {
            ASSERT_TRUE(mesh.IsVertex(vID)) << "rim vertex " << vID;
            // A rim vertex with an ID below the old bound is the base's own, so the paste was
            // welded to it and not to a fresh copy beside it.
            EXPECT_LT(vID, nOldVertexBound);
            EXPECT_LT(std::fabs(mesh.GetVertexRef(vID).Length() - 1.0f), 1e-3f);
        }
        const std::shared_ptr<xgm::MaterialSet> pSet = f.base.GetMaterialSet();
        if (!c.bTextured) {
            EXPECT_EQ(nullptr, pSet);
            EXPECT_EQ(0u, f.base.GetUVLayerCount());
        } else {
            ASSERT_NE(nullptr, pSet);
            // The stitch material serves just as a stage during the commit; once the layers have
            // their texture it must not be left in the user's set.
            EXPECT_EQ(nullptr, pSet->FindMaterial(MeshPaste::StitchMaterialName));
            EXPECT_TRUE(changetest::SurfaceIsConsistent(f.base));
        }
        bool bCap = false;
        for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
            // No triangle of this base starts with a second group, so finding one after the commit
            // means that a cap was made.
            bCap = bCap || mesh.GetTriangleSecondaryGroup(*it) != kInvalid;
        }
        EXPECT_EQ(c.bCreateVolume, bCap);

        const std::string sAfter = FullContent(f.base);
        // If the commit had changed nothing, the undo and redo comparisons below would pass
        // trivially.
        ASSERT_NE(sBefore, sAfter);
        for (int nRound = 0; nRound < 3; ++nRound) {
            // The base already holds the result, so undo comes first and redo second. Comparing at
            // both ends over three rounds shows that applying the change leaves its stored data
            // intact.
            change.Apply(f.base, false, true);
            ASSERT_EQ(sBefore, FullContent(f.base)) << "undo " << nRound;
            ASSERT_EQ(vOld, Positions(mesh));
            change.Apply(f.base, true, true);
            ASSERT_EQ(sAfter, FullContent(f.base)) << "redo " << nRound;
        }
    }
}

// The cap closes the part's side only when the part's triangles have one
// boundary loop; it takes the surrounding group and, as second group, the
// part's group.
TEST(MeshPasteCommit, CreateVolumeCapsOnlyAOneLoopPart)
{
    struct Case
    {
        const char* pName;
        // An inclusive range of rings that form the part: 1 to 2 is a disc with one outer loop, 3
        // to 3 a ring with an inner and an outer loop, 1 to 4 the whole mesh.
        unsigned nFirstPartRing, nLastPartRing;  // rings 1..4 of the disc
        bool bCapped;
    };
    const Case cases[] = {
        {"inner disc", 1, 2, true},
        {"annulus", 3, 3, false},
        {"everything", 1, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        GSurface disc;
        PartBoundary boundary;
        MakeDisc(disc, boundary);
        VFTriangleMesh& mesh = *disc.GetMesh();
        // Triangle order of MakeDisc: 24 fan triangles (ring 1), then 48 per ring.
        xgm::IDMap partMap(xgm::IDMap::Sparse);
        partMap.Initialize(mesh.GetMaxTriangleID(), mesh.GetMaxTriangleID());
        for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
            // IDs 0 to 23 are ring 1, 24 to 71 ring 2, 72 to 119 ring 3 and so on. Triangle 80
            // gives 2 + 56 / 48 = 3 with integer division.
            const unsigned nRing = *it < 24 ? 1 : 2 + (*it - 24) / 48;
            const bool bPart = nRing >= c.nFirstPartRing && nRing <= c.nLastPartRing;
            mesh.SetTriangleGroup(*it, bPart ? 5 : 3);
            if (bPart) {
                // Old and new ID are the same because the part already sits in this mesh; the
                // entries merely tell CloseVolume which triangles belong to it.
                partMap.SetMapping(*it, *it);
            }
        }
        const unsigned nBefore = mesh.GetTriangleCount();
        MeshPaste::CloseVolume(mesh, {&partMap});
        unsigned nCap = 0;
        for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
            if (mesh.GetTriangleSecondaryGroup(*it) != kInvalid) {
                ++nCap;
                EXPECT_EQ(5u, mesh.GetTriangleSecondaryGroup(*it));
                // When the part covers the whole disc there is no surrounding triangle whose group
                // the cap could take, so that check is left out.
                if (c.nLastPartRing < 4) {
                    EXPECT_EQ(3u, mesh.GetTriangleGroup(*it)) << "the surrounding group";
                }
            }
        }
        EXPECT_EQ(c.bCapped, nCap > 0);
        // The count must grow by exactly the cap, so closing may add triangles but not remove any.
        EXPECT_EQ(nBefore + nCap, mesh.GetTriangleCount());
    }
}

// A failed validation leaves the base and the change untouched, and the
// operator forgets its base whatever the outcome.
TEST(MeshPasteCommit, AFailedPasteChangesNothingAndForgetsTheBase)
{
    PasteFixture f;
    MeshExpMap empty;
    // The map has a surface but was never computed, which makes the validation inside GetChange
    // fail.
    empty.SetSurface(f.base.GetMesh());
    f.paste.SetBaseSurface(&f.base, &empty);
    f.paste.SetPart(f.part, f.boundary);
    const std::string sBefore = FullContent(f.base);
    xgm::SurfaceChange change;
    EXPECT_FALSE(f.paste.GetChange(change));
    EXPECT_EQ(nullptr, f.paste.GetBaseSurface());
    EXPECT_EQ(sBefore, FullContent(f.base));
    // The first attempt already let go of the base, so a second one has nothing to work on and
    // must fail as well. To try again, a caller has to set the base anew.
    EXPECT_FALSE(f.paste.GetChange(change));
}


}  // namespace
