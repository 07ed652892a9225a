// The region replacement operator: type dispatch, the fill chain and its
// caches, the smooth reconstruction on a spherical cap and a plane, island
// absorption, rejected regions, face groups, and a stop asked for between
// the fill steps.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <functional>

#include "MultiRegionTestUtil.h"
#include "UserModelMeshes.h"
#include "base/BinarySerializer.h"
#include "Operators/SurfaceReplacer.h"
#include "base/IExectionController.h"

namespace {

using namespace mrtest;

// Counts the fill builds and exposes the cached fills.
class CountingReplacer : public xgm::SurfaceReplacer
{
public:
    int nBase = 0, nRefined = 0, nFlat = 0;
    void BuildBaseFill(ReplaceRegion& region) override
    {
        ++nBase;
        SurfaceReplacer::BuildBaseFill(region);
    }
    bool BuildRefinedFill(ReplaceRegion& region, unsigned nROI) override
    {
        ++nRefined;
        return SurfaceReplacer::BuildRefinedFill(region, nROI);
    }
    bool BuildFlatFill(ReplaceRegion& region) override
    {
        ++nFlat;
        return SurfaceReplacer::BuildFlatFill(region);
    }
    ReplaceRegion& Region(unsigned i) { return m_vRegions[i]; }
};

void CutCell(xgm::VFTriangleMesh& mesh, unsigned n, unsigned i, unsigned j)
{
    mesh.RemoveTriangle(2 * (j * n + i));
    mesh.RemoveTriangle(2 * (j * n + i) + 1);
}

std::set<unsigned> Minus(std::set<unsigned> a, const std::set<unsigned>& b)
{
    for (unsigned t : b) {
        a.erase(t);
    }
    return a;
}

using Corners = std::set<std::array<float, 3>>;

Corners TriangleCorners(const xgm::VFTriangleMesh& mesh, unsigned tID)
{
    Wm4::Vector3f v[3];
    mesh.GetTriVertices(tID, v);
    Corners c;
    for (const auto& p : v) {
        c.insert({p.X(), p.Y(), p.Z()});
    }
    return c;
}

// Whether the mesh has a triangle at exactly these corners.
bool HasTriangle(const xgm::VFTriangleMesh& mesh, const Corners& corners)
{
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (TriangleCorners(mesh, *it) == corners) {
            return true;
        }
    }
    return false;
}

TEST(SurfaceReplacer, ToolLabelsMapToReplaceTypes)
{
    const int kTable[][2] = {{0, xgm::SurfaceReplacer::FlatMinimalHoles},
                             {1, xgm::SurfaceReplacer::FlatRemeshedHoles},
                             {2, xgm::SurfaceReplacer::SmoothFillPatch}};
    for (const auto& row : kTable) {
        EXPECT_EQ(xgm::SurfaceReplacer::ReplaceTypeForToolValue(row[0]), row[1]) << row[0];
    }
}

TEST(SurfaceReplacer, DensitySetsTheTargetEdgeLengthOnTheParabola)
{
    const float kTable[][2] = {{0.0f, 4.0f}, {0.5f, 1.625f}, {1.0f, 1.0f}};
    for (const auto& row : kTable) {
        EXPECT_FLOAT_EQ(xgm::SurfaceReplacer::EdgeLengthFactor(row[0]), row[1]) << row[0];
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 8, 0.3f);
        CountingReplacer op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
        op.ResetParameters();
        op.SetDensity(row[0]);
        op.SetReplaceType(0);
        ASSERT_TRUE(op.Validate(false));
        EXPECT_NEAR(op.Region(0).fTargetEdgeLength, row[1] * op.Region(0).fAvgEdgeLength, 1e-5f);
        EXPECT_FLOAT_EQ(op.Region(0).fMinEdgeLength, 0.5f * op.Region(0).fTargetEdgeLength);
    }
}

// A ring of cells around a hole: the hole-filling types keep the ring and
// close the hole, the patch types replace the ring and the hole together.
TEST(SurfaceReplacer, HoleTypesKeepTheRegionPatchTypesReplaceIt)
{
    for (int nType = 0; nType <= 5; ++nType) {
        xgm::GSurface surface;
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        AddGrid(mesh, 8, 0.3f);
        CutCell(mesh, 8, 4, 4);
        const std::set<unsigned> sel = Minus(Block(8, 3, 5, 3, 5), Block(8, 4, 4, 4, 4));
        std::vector<Corners> vRegionTris;
        for (unsigned t : sel) {
            vRegionTris.push_back(TriangleCorners(mesh, t));
        }
        const unsigned nOpenBefore = CountEdges(mesh).nBoundaryEdges;
        xgm::SurfaceReplacer op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(sel));
        op.ResetParameters();
        op.SetReplaceType(nType);
        ASSERT_TRUE(op.Validate(false)) << nType;
        xgm::SurfaceChange change;
        ASSERT_TRUE(op.ComputeSurfaceChange(change)) << nType;
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_EQ(CountEdges(mesh).nBoundaryEdges, nOpenBefore - 4) << nType;
        int nKept = 0;
        for (const auto& v : vRegionTris) {
            nKept += HasTriangle(mesh, v) ? 1 : 0;
        }
        if (nType >= 4) {
            EXPECT_FALSE(op.GetEditedROIs()[0].bRenumbered);
            EXPECT_EQ(nKept, static_cast<int>(vRegionTris.size())) << nType;
        } else {
            EXPECT_LT(nKept, static_cast<int>(vRegionTris.size())) << nType;
        }
    }
}

// The smooth reconstruction rebuilds a spherical cap close to the sphere,
// meeting the border with the surface's normals and without flipped triangles.
TEST(SurfaceReplacer, SmoothFillReproducesASphericalCap)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 2.0f;
    sphere.m_nStacks = 32;
    sphere.m_nSlices = 48;
    sphere.Generate(mesh);
    MeshUtils::EstimateNormals(mesh, 1, false);
    const std::set<unsigned> sel = SelectWhere(mesh, [](const Wm4::Vector3f& c) { return c.Z() > 1.2f; });
    CountingReplacer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(sel));
    op.ResetParameters();
    op.SetReplaceType(xgm::SurfaceReplacer::SmoothFillPatch);
    ASSERT_TRUE(op.Validate(false));

    auto& region = op.Region(0);
    std::vector<unsigned> vAll;
    for (auto it = region.FlatFill.VerticesBegin(); it != region.FlatFill.VerticesEnd(); ++it) {
        vAll.push_back(*it);
    }
    const double dObjective = op.OffsetScaleObjective(region, vAll, region.fOffsetScale);
    EXPECT_LT(dObjective / region.vBorder.size(), 0.05);

    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    EXPECT_TRUE(MeshIsSound(mesh));
    ASSERT_FALSE(op.GetOutputTriangles().empty());
    for (unsigned tID : op.GetOutputTriangles()) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(tID, v);
        for (const auto& p : v) {
            EXPECT_NEAR(p.Length(), 2.0f, 0.1f);
        }
        const Wm4::Vector3f c = (v[0] + v[1] + v[2]) / 3.0f;
        EXPECT_GT(mesh.GetTriNormal(tID).Dot(c), 0.0f) << tID;
    }
}

// A flat loop whose normals are the plane's normal stays flat at every scale.
TEST(SurfaceReplacer, PlanarLoopGivesAPlanarPatch)
{
    for (float fScale : {0.25f, 1.0f, 3.0f}) {
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 8, 0.0f);
        CountingReplacer op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
        op.ResetParameters();
        op.SetScale(fScale);
        ASSERT_TRUE(op.Validate(false));
        for (float t : {0.1f, 1.0f, 3.0f}) {
            auto& region = op.Region(0);
            std::vector<unsigned> vAll;
            for (auto it = region.FlatFill.VerticesBegin(); it != region.FlatFill.VerticesEnd(); ++it) {
                vAll.push_back(*it);
            }
            op.OffsetScaleObjective(region, vAll, t);
            for (unsigned vID : vAll) {
                EXPECT_NEAR(region.FlatFill.GetVertexRef(vID).Z(), 0.0f, 1e-5f);
            }
        }
        const xgm::VFTriangleMesh& edit = op.GetEditedROIs()[0].EditMesh;
        for (auto it = edit.VerticesBegin(); it != edit.VerticesEnd(); ++it) {
            EXPECT_NEAR(edit.GetVertexRef(*it).Z(), 0.0f, 1e-5f) << fScale;
        }
    }
}

TEST(SurfaceReplacer, ScaleAndRotationRebuildNoFill)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    CountingReplacer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
    op.ResetParameters();
    ASSERT_TRUE(op.Validate(false));
    EXPECT_EQ(op.nBase, 1);
    EXPECT_EQ(op.nRefined, 1);
    EXPECT_EQ(op.nFlat, 1);
    op.SetScale(2.0f);
    ASSERT_TRUE(op.Validate(false));
    op.SetBoundaryRotate(0.5f);
    ASSERT_TRUE(op.Validate(false));
    op.SetReplaceType(xgm::SurfaceReplacer::SmoothFillPatch);
    op.SetCreateNewGroups(true);
    ASSERT_TRUE(op.Validate(false));
    EXPECT_EQ(op.nBase, 1);
    EXPECT_EQ(op.nRefined, 1);
    EXPECT_EQ(op.nFlat, 1);
    op.SetDensity(0.75f);
    ASSERT_TRUE(op.Validate(false));
    EXPECT_EQ(op.nBase, 2);
    EXPECT_EQ(op.nFlat, 2);
}

// Every fill keeps the border as vertices 0..n-1 in loop order, and the
// patch's border maps back to them.
TEST(SurfaceReplacer, BorderVerticesKeepTheirIdsThroughEveryStage)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    CountingReplacer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
    op.ResetParameters();
    ASSERT_TRUE(op.Validate(false));
    auto& region = op.Region(0);
    const unsigned n = static_cast<unsigned>(region.vBorder.size());
    ASSERT_EQ(n, 16u);
    for (const xgm::VFTriangleMesh* pFill : {&region.BaseFill, &region.RefinedFill}) {
        for (unsigned k = 0; k < n; ++k) {
            ASSERT_TRUE(pFill->IsVertex(k));
            EXPECT_EQ(pFill->GetVertexRef(k), region.vBorder[k].vPosition) << k;
        }
    }
    const auto& eroi = op.GetEditedROIs()[0];
    ASSERT_TRUE(eroi.bRenumbered);
    for (unsigned k = 0; k < n; ++k) {
        EXPECT_EQ(eroi.EditToNewMap.GetNew(region.vLoopEditVertices[k]), k);
        EXPECT_EQ(eroi.EditMesh.GetVertexRef(k), region.vBorder[k].vPosition);
    }
}

TEST(SurfaceReplacer, SmallIslandIsAbsorbed)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    xgm::SurfaceReplacer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Minus(Block(8, 2, 5, 2, 5), Block(8, 3, 3, 3, 3))));
    ASSERT_EQ(op.GetROIs().size(), 1u);
    for (unsigned t : Block(8, 3, 3, 3, 3)) {
        EXPECT_EQ(op.GetROIs()[0].sTriangles.count(t), 1u) << t;
    }
    op.ResetParameters();
    EXPECT_TRUE(op.Validate(false));
}

// A large unselected island stays out: the region has two interior loops and
// is left alone.
TEST(SurfaceReplacer, RegionWithTwoInteriorLoopsIsNotEdited)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 20, 0.3f);
    const std::vector<unsigned char> before = StoredBytes(surface);
    xgm::SurfaceReplacer op;
    op.Initialize(&surface);
    op.SetEditTriangles(Minus(Block(20, 1, 18, 1, 18), Block(20, 3, 16, 3, 16)));
    op.ResetParameters();
    op.Validate(false);
    for (const auto& eroi : op.GetEditedROIs()) {
        EXPECT_FALSE(eroi.bEdited);
    }
    xgm::SurfaceChange change;
    op.ComputeSurfaceChange(change);
    EXPECT_EQ(StoredBytes(surface), before);
}

TEST(SurfaceReplacer, ResetWithoutRegionsGivesZeroMean)
{
    xgm::SurfaceReplacer op;
    EXPECT_EQ(op.ResetParameters(), 0.0f);
    EXPECT_EQ(op.GetMeanEdgeLength(), 0.0f);
}

// The patch takes the reserved group with "createNewGroups", else the group
// shared by the triangles outside its loop, else the reserved group.
TEST(SurfaceReplacer, PatchGroups)
{
    struct Row
    {
        bool bNewGroups;
        bool bMixedOutside;
        bool bExpectReserved;
    };
    const Row kRows[] = {{true, false, true}, {false, false, false}, {false, true, true}};
    for (const Row& row : kRows) {
        xgm::GSurface surface;
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        AddGrid(mesh, 8, 0.3f);
        const unsigned nOutside = 7;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            mesh.SetTriangleGroup(*it, nOutside);
        }
        if (row.bMixedOutside) {
            for (unsigned t : Block(8, 1, 1, 2, 2)) {
                mesh.SetTriangleGroup(t, 9);
            }
        }
        CountingReplacer op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
        op.ResetParameters();
        op.SetReplaceType(0);
        op.SetCreateNewGroups(row.bNewGroups);
        ASSERT_TRUE(op.Validate(false));
        const unsigned nExpected = row.bExpectReserved ? op.Region(0).nNewGroupID : nOutside;
        EXPECT_NE(op.Region(0).nNewGroupID, nOutside);
        xgm::SurfaceChange change;
        ASSERT_TRUE(op.ComputeSurfaceChange(change));
        ASSERT_FALSE(op.GetOutputTriangles().empty());
        for (unsigned tID : op.GetOutputTriangles()) {
            EXPECT_EQ(mesh.GetTriangleGroup(tID), nExpected) << row.bNewGroups << row.bMixedOutside;
        }
    }
}

}  // namespace

namespace {

// The base fill collapses its interior away: the round loop of a polar cap
// is triangulated by its border vertices alone.
TEST(SurfaceReplacer, BaseFillOfARoundLoopHasNoInteriorVertex)
{
    xgm::GSurface surface;
    AddSphere(*surface.GetMesh());
    CountingReplacer op;
    op.Initialize(&surface);
    // Every triangle above the 45-degree latitude: a loop on one latitude.
    std::set<unsigned> sel;
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(*it, v);
        if (v[0].Z() > 1.4f && v[1].Z() > 1.4f && v[2].Z() > 1.4f) {
            sel.insert(*it);
        }
    }
    ASSERT_TRUE(op.SetEditTriangles(sel));
    op.ResetParameters();
    op.SetReplaceType(0);
    ASSERT_TRUE(op.Validate(false));
    const auto& region = op.Region(0);
    const unsigned n = static_cast<unsigned>(region.vBorder.size());
    EXPECT_EQ(region.BaseFill.GetVertexCount(), n);
    EXPECT_EQ(region.BaseFill.GetTriangleCount(), n - 2);
    // After the border chord flips no patch triangle doubles a surface
    // triangle outside the loop, and every one faces outwards.
    const xgm::VFTriangleMesh& edit = op.GetEditedROIs()[0].EditMesh;
    EXPECT_EQ(edit.GetTriangleCount(), n - 2);
    for (auto it = edit.TrianglesBegin(); it != edit.TrianglesEnd(); ++it) {
        EXPECT_GT(edit.GetTriNormal(*it).Z(), 0.0f) << *it;
    }
}

}  // namespace

namespace {

// A square region around a centre whose both diagonals are surface edges
// outside it: every chord of a two-triangle patch doubles one of them, so the
// flips never settle. The region fails and the surface stays as it was.
TEST(SurfaceReplacer, UnsettledChordFlipsFailTheRegionOnly)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    auto V = [&](float x, float y, float z) { return mesh.AppendVertex(Wm4::Vector3f(x, y, z)); };
    const unsigned a = V(0, 0, 0), b = V(1, 0, 0), c = V(1, 1, 0), d = V(0, 1, 0), e = V(0.5f, 0.5f, 0);
    std::set<unsigned> sel = {mesh.AppendTriangle(a, b, e), mesh.AppendTriangle(b, c, e), mesh.AppendTriangle(c, d, e),
                              mesh.AppendTriangle(d, a, e)};
    mesh.AppendTriangle(a, c, V(0.5f, 0.4f, 1));
    mesh.AppendTriangle(c, a, V(0.5f, 0.6f, -1));
    mesh.AppendTriangle(b, d, V(0.6f, 0.5f, 2));
    mesh.AppendTriangle(d, b, V(0.4f, 0.5f, -2));
    mesh.AppendTriangle(b, a, V(0.5f, -1, 0));
    mesh.AppendTriangle(c, b, V(2, 0.5f, 0));
    mesh.AppendTriangle(d, c, V(0.5f, 2, 0));
    mesh.AppendTriangle(a, d, V(-1, 0.5f, 0));
    MeshUtils::EstimateNormals(mesh, 1, false);
    const std::vector<unsigned char> before = StoredBytes(surface);

    CountingReplacer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(sel));
    op.ResetParameters();
    op.SetDensity(0.0f);
    op.SetReplaceType(xgm::SurfaceReplacer::RefinedFillPatch);
    op.Validate(false);
    ASSERT_EQ(op.GetEditedROIs().size(), 1u);
    EXPECT_FALSE(op.GetEditedROIs()[0].bEdited);
    EXPECT_FALSE(op.Region(0).bRefinedFillValid);
    xgm::SurfaceChange change;
    op.ComputeSurfaceChange(change);
    EXPECT_EQ(StoredBytes(surface), before);

    // The base fill ignores the flips' outcome: the same region is edited.
    op.SetReplaceType(xgm::SurfaceReplacer::BaseFillPatch);
    EXPECT_TRUE(op.Validate(false));
    EXPECT_TRUE(op.GetEditedROIs()[0].bEdited);
    EXPECT_EQ(op.Region(0).BaseFill.GetTriangleCount(), 2u);
}

}  // namespace

namespace {

// The refined fill is rebuilt exactly when the projection onto the base
// fill comes or goes (type 5 without a hole gives type 2's patch).
TEST(SurfaceReplacer, TypeChangesRebuildTheRefinedFillOnlyWhenProjectionChanges)
{
    struct Step
    {
        int nType;
        int nRefinedBuilds;
    };
    const Step kSteps[] = {{1, 1}, {1, 1}, {0, 1}, {5, 2}, {2, 2}, {3, 3}, {1, 3}};
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    CountingReplacer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
    op.ResetParameters();
    for (const Step& step : kSteps) {
        op.SetReplaceType(step.nType);
        ASSERT_TRUE(op.Validate(false)) << step.nType;
        EXPECT_EQ(op.nRefined, step.nRefinedBuilds) << step.nType;
        EXPECT_EQ(op.nBase, 1);
    }
}

// On a textured surface the patch gets UVs of its own, fitted into a square of
// side 1/32 at the corner of UV space before the texture is placed, and a
// texture that shows what the surface showed there.
TEST(SurfaceReplacer, TexturedPatchGetsASmallSquareOfTheSurfaceTexture)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    AddTexture(surface);
    const unsigned char red[4] = {255, 0, 0, 255};
    PaintMaps(surface, red);
    xgm::SurfaceReplacer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
    op.ResetParameters();
    op.SetReplaceType(xgm::SurfaceReplacer::SmoothFillPatch);
    ASSERT_TRUE(op.Validate(true));
    const Wm4::AxisAlignedBox3f box = op.GetUVROIs()[0].UVEditMesh.GetBounds();
    EXPECT_NEAR(std::max(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1]), 0.03125f, 1e-6f);
    EXPECT_GE(box.Min[0], -1e-6f);
    EXPECT_GE(box.Min[1], -1e-6f);
    EXPECT_LE(box.Max[0], 0.03125f + 1e-6f);
    EXPECT_LE(box.Max[1], 0.03125f + 1e-6f);
    ASSERT_TRUE(op.GetUVROIs()[0].pMatImage);

    // Undo puts the mesh and its UV layer back exactly. (An undone image
    // placement leaves its atlas rectangle opaque black, not red: the
    // conformance table checks the whole stored surface on black atlases.)
    auto MeshAndLayerBytes = [&surface]() {
        xgm::BinarySerializer s;
        surface.GetMesh()->Store(s);
        surface.GetUVLayer(0, false)->Store(s);
        return s.GetBuffer();
    };
    const std::vector<unsigned char> before = MeshAndLayerBytes();
    const size_t nMaterialsBefore = surface.GetMaterialSet()->GetMaterialCount();
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    ASSERT_FALSE(op.GetOutputTriangles().empty());
    for (unsigned tID : op.GetOutputTriangles()) {
        ASSERT_TRUE(surface.GetUVLayer(0, false)->IsTriangle(tID));
        const Wm4::Vector4f c = TexelAtCentroid(surface, tID);
        EXPECT_GT(c[0], 0.9f) << tID;
        EXPECT_LT(c[1], 0.1f) << tID;
    }
    change.Apply(surface, false, true);
    EXPECT_EQ(surface.GetMaterialSet()->GetMaterialCount(), nMaterialsBefore);
    EXPECT_EQ(MeshAndLayerBytes(), before);
}

// Erase & Fill on the models users bring, with the selection a brush paints
// (its border a staircase with single triangles poking into it) or a plain
// half: every fill type the tool offers is computed, never refused, and its
// rim neither folds over the surface beside it nor turns from it: no fill
// triangle faces into the model, every fill triangle meets its neighbours
// with the same winding and at a moderate angle, and the normals of the rim
// vertices agree with every triangle around them (no dark shading).
struct RimCase
{
    const char* pName;
    std::function<void(xgm::VFTriangleMesh&)> make;
    std::function<std::set<unsigned>(const xgm::VFTriangleMesh&)> select;
    Wm4::Vector3f vInside;  // a point inside the model behind the selection
    float fMinCos;          // least cosine between a rim triangle and its neighbour
    float fMinNormalCos;    // least cosine between a rim vertex's normal and a triangle at it
};

class SurfaceReplacerRim : public ::testing::TestWithParam<RimCase>
{
};

std::set<unsigned> Painted(const xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& c, float r)
{
    const std::vector<unsigned> v = usermodels::PaintedDisc(mesh, c, r);
    return std::set<unsigned>(v.begin(), v.end());
}

// Outside triangles with two sides on the selection's border.
int CountNotches(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& sel)
{
    std::set<unsigned> seen;
    int n = 0;
    for (unsigned tID : sel) {
        unsigned nbrs[3];
        mesh.GetTriNeighbourTris(tID, nbrs);
        for (unsigned o : nbrs) {
            if (o == xgm::IMesh::InvalidID || sel.count(o) != 0 || !seen.insert(o).second) {
                continue;
            }
            unsigned oo[3];
            mesh.GetTriNeighbourTris(o, oo);
            int nIn = 0;
            for (unsigned q : oo) {
                nIn += q != xgm::IMesh::InvalidID && sel.count(q) != 0 ? 1 : 0;
            }
            n += nIn >= 2 ? 1 : 0;
        }
    }
    return n;
}

TEST_P(SurfaceReplacerRim, NoFillTypeFoldsOrDarkensItsRim)
{
    const RimCase& c = GetParam();
    for (int nType : {xgm::SurfaceReplacer::FlatMinimalHoles, xgm::SurfaceReplacer::FlatRemeshedHoles,
                      xgm::SurfaceReplacer::SmoothFillPatch}) {
        SCOPED_TRACE(nType);
        xgm::GSurface surface;
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        c.make(mesh);
        const std::set<unsigned> sel = c.select(mesh);
        ASSERT_GT(sel.size(), 2u);
        xgm::SurfaceReplacer op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(sel));
        op.ResetParameters();
        op.SetReplaceType(nType);
        ASSERT_TRUE(op.Validate(false)) << "the fill is made, not refused";
        xgm::SurfaceChange change;
        ASSERT_TRUE(op.ComputeSurfaceChange(change));
        ASSERT_TRUE(MeshIsSound(mesh));
        EXPECT_EQ(mesh.CountOpenEdges(), 0u);
        const std::set<unsigned> fill(op.GetOutputTriangles().begin(), op.GetOutputTriangles().end());
        ASSERT_FALSE(fill.empty());
        std::set<unsigned> rimVertices;
        int nFacingIn = 0, nFolds = 0, nWound = 0, nDark = 0;
        float fWorstRim = 1.0f, fWorstNormal = 1.0f;
        for (unsigned tID : fill) {
            ASSERT_TRUE(mesh.IsTriangle(tID));
            Wm4::Vector3f v[3];
            mesh.GetTriVertices(tID, v);
            const Wm4::Vector3f n = mesh.GetTriNormal(tID);
            nFacingIn += n.Dot((v[0] + v[1] + v[2]) / 3.0f - c.vInside) > 0.0f ? 0 : 1;
            const unsigned* t = mesh.GetTriangle(tID);
            for (int k = 0; k < 3; ++k) {
                const unsigned a = t[k], b = t[(k + 1) % 3];
                std::vector<unsigned> et;
                mesh.GetEdgeTriangles(mesh.FindEdge(a, b), et);
                ASSERT_EQ(et.size(), 2u);
                const unsigned o = et[0] == tID ? et[1] : et[0];
                ASSERT_NE(o, xgm::IMesh::InvalidID);
                const bool bRim = fill.count(o) == 0;
                const float fCos = n.Dot(mesh.GetTriNormal(o));
                nFolds += fCos > (bRim ? c.fMinCos : std::min(0.0f, c.fMinCos)) ? 0 : 1;
                fWorstRim = bRim ? std::min(fWorstRim, fCos) : fWorstRim;
                if (bRim) {
                    rimVertices.insert(a);
                    rimVertices.insert(b);
                    const unsigned* q = mesh.GetTriangle(o);
                    bool bOpposite = false;
                    for (int j = 0; j < 3; ++j) {
                        bOpposite = bOpposite || (q[j] == b && q[(j + 1) % 3] == a);
                    }
                    nWound += bOpposite ? 0 : 1;
                }
            }
        }
        for (unsigned vID : rimVertices) {
            Wm4::Vector3f p, vNormal;
            mesh.GetVertex(vID, p, &vNormal);
            std::vector<unsigned> around;
            mesh.GetVertexTriangles(vID, around, false);
            for (unsigned tID : around) {
                nDark += vNormal.Dot(mesh.GetTriNormal(tID)) > c.fMinNormalCos ? 0 : 1;
                fWorstNormal = std::min(fWorstNormal, vNormal.Dot(mesh.GetTriNormal(tID)));
            }
        }
        EXPECT_FALSE(rimVertices.empty());
        EXPECT_EQ(nFacingIn, 0) << "fill triangles facing into the model";
        EXPECT_EQ(nFolds, 0) << "fill triangles folded over a neighbour; worst rim cosine " << fWorstRim;
        EXPECT_EQ(nWound, 0) << "rim edges wound against their neighbour";
        EXPECT_EQ(nDark, 0) << "rim vertex normals turned from a triangle around them; worst cosine "
                            << fWorstNormal;
    }
}

const RimCase kRimCases[] = {
    {"dense_bumpy_torus_painted",
     [](xgm::VFTriangleMesh& m) { usermodels::AddBumpyTorus(m, 250, 100); },
     [](const xgm::VFTriangleMesh& m) {
         const std::set<unsigned> sel = Painted(m, Wm4::Vector3f(26.0f, 0.0f, 0.0f), 3.0f);
         EXPECT_GT(CountNotches(m, sel), 0) << "a staircase border";
         return sel;
     },
     Wm4::Vector3f(20.0f, 0.0f, 0.0f), 0.5f, 0.5f},
    {"dense_bumpy_torus_painted_on_the_side",
     [](xgm::VFTriangleMesh& m) { usermodels::AddBumpyTorus(m, 250, 100); },
     [](const xgm::VFTriangleMesh& m) { return Painted(m, Wm4::Vector3f(0.0f, 24.3f, 4.2f), 2.5f); },
     Wm4::Vector3f(0.0f, 20.0f, 0.0f), 0.5f, 0.5f},
    {"coarse_box_corner_staircase",
     [](xgm::VFTriangleMesh& m) { usermodels::AddCoarseBox(m, usermodels::V3(0, 0, 0), usermodels::V3(10, 10, 10)); },
     [](const xgm::VFTriangleMesh& m) {
         // The top and +x faces and one triangle of the +y face.
         return SelectWhere(m, [](const Wm4::Vector3f& p) {
             return p.Z() > 9.99f || p.X() > 9.99f || (p.Y() > 9.99f && p.Z() > 5.0f);
         });
     },
     Wm4::Vector3f(1.0f, 2.0f, 3.0f), -0.75f, -0.5f},
    {"scan_like_bumpy_sphere_painted",
     [](xgm::VFTriangleMesh& m) { usermodels::AddBumpySphere(m, 80, 160); },
     [](const xgm::VFTriangleMesh& m) {
         const std::set<unsigned> sel = Painted(m, Wm4::Vector3f(6.0f, 0.0f, 8.0f), 3.0f);
         EXPECT_GT(CountNotches(m, sel), 0) << "a staircase border";
         return sel;
     },
     Wm4::Vector3f(0.0f, 0.0f, 0.0f), 0.5f, 0.5f},
    // A half cut along a ring of edges: the fill meets the rest at a right
    // angle there, a crease but no fold.
    {"plain_hemisphere",
     [](xgm::VFTriangleMesh& m) { usermodels::AddLatLongSphere(m, 24, 48, 10.0f); },
     [](const xgm::VFTriangleMesh& m) { return SelectWhere(m, [](const Wm4::Vector3f& p) { return p.Z() > 0.0f; }); },
     Wm4::Vector3f(0.0f, 0.0f, -5.0f), -0.75f, -0.5f},
    {"half_sphere_through_the_poles",
     [](xgm::VFTriangleMesh& m) { usermodels::AddLatLongSphere(m, 12, 16, 2.0f); },
     [](const xgm::VFTriangleMesh& m) { return SelectWhere(m, [](const Wm4::Vector3f& p) { return p.X() > 0.0f; }); },
     Wm4::Vector3f(-1.0f, 0.0f, 0.0f), -0.75f, -0.5f},
};

INSTANTIATE_TEST_SUITE_P(UserModels, SurfaceReplacerRim, ::testing::ValuesIn(kRimCases),
                         [](const ::testing::TestParamInfo<RimCase>& info) { return std::string(info.param.pName); });

}  // namespace

namespace {

// Runs the jobs it is given at once, on the calling thread.
class InlineController : public xgm::IExectionController
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    void LockContext() override {}
    void UnlockContext() override {}
};

// Runs the fill jobs at once, handing each a monitor that answers "cancelled"
// from the nStopAt-th question of all its jobs on (never with 0), and counts
// the questions and the Cancel buttons asked for.
class StoppingController : public InlineController
{
public:
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bCancelable) override
    {
        vCancelable.push_back(bCancelable);
        Monitor monitor(*this);
        return job(&monitor);
    }

    int nStopAt = 0;
    int nAsked = 0;
    std::vector<bool> vCancelable;

private:
    class Monitor : public NullMonitor
    {
    public:
        explicit Monitor(StoppingController& owner) : m_Owner(owner) {}
        bool IsCancelled() const override
        {
            ++m_Owner.nAsked;
            return m_Owner.nStopAt > 0 && m_Owner.nAsked >= m_Owner.nStopAt;
        }

    private:
        StoppingController& m_Owner;
    };
};

// Every edited region's fill, position for position and triangle for triangle.
std::vector<float> FillsOf(const xgm::SurfaceReplacer& op)
{
    std::vector<float> v;
    for (const auto& eroi : op.GetEditedROIs()) {
        v.push_back(eroi.bEdited ? 1.0f : 0.0f);
        if (!eroi.bEdited) {
            continue;
        }
        for (auto it = eroi.EditMesh.VerticesBegin(); it != eroi.EditMesh.VerticesEnd(); ++it) {
            const Wm4::Vector3f& p = eroi.EditMesh.GetVertexRef(*it);
            v.insert(v.end(), {static_cast<float>(*it), p.X(), p.Y(), p.Z()});
        }
        for (auto it = eroi.EditMesh.TrianglesBegin(); it != eroi.EditMesh.TrianglesEnd(); ++it) {
            const unsigned* t = eroi.EditMesh.GetTriangle(*it);
            v.insert(v.end(), {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])});
        }
    }
    return v;
}

struct StopCase
{
    const char* pName;
    void (*make)(xgm::VFTriangleMesh&);
    std::set<unsigned> (*select)(const xgm::VFTriangleMesh&);
    int nType;
    bool bGrows = false;  // the patch folds, and the region grows in further jobs
};

const StopCase kStopCases[] = {
    {"plain_hemisphere_smooth_fill", [](xgm::VFTriangleMesh& m) { usermodels::AddLatLongSphere(m, 24, 48, 10.0f); },
     [](const xgm::VFTriangleMesh& m) { return SelectWhere(m, [](const Wm4::Vector3f& p) { return p.Z() > 0.0f; }); },
     xgm::SurfaceReplacer::SmoothFillPatch},
    // Two faces and a triangle of a third of a 12-triangle box: the minimal
    // patch folds there, and the region grows in further jobs.
    {"coarse_box_corner_flat_minimal",
     [](xgm::VFTriangleMesh& m) { usermodels::AddCoarseBox(m, usermodels::V3(0, 0, 0), usermodels::V3(10, 10, 10)); },
     [](const xgm::VFTriangleMesh& m) {
         return SelectWhere(m, [](const Wm4::Vector3f& p) {
             return p.Z() > 9.99f || p.X() > 9.99f || (p.Y() > 9.99f && p.Z() > 5.0f);
         });
     },
     xgm::SurfaceReplacer::FlatMinimalHoles, true},
    // A ring of cells around a hole: the hole is filled and remeshed.
    {"ring_around_a_hole_flat_remeshed",
     [](xgm::VFTriangleMesh& m) {
         AddGrid(m, 8, 0.3f);
         CutCell(m, 8, 4, 4);
     },
     [](const xgm::VFTriangleMesh&) { return Minus(Block(8, 3, 5, 3, 5), Block(8, 4, 4, 4, 4)); },
     xgm::SurfaceReplacer::FlatRemeshedHoles},
};

class SurfaceReplacerStop : public ::testing::TestWithParam<StopCase>
{
};

// A stop asked for at any of the fill's questions ends the job there: the
// surface is untouched, the cancelled edit is not computed again until a
// setting changes, and the next computation gives exactly the fill of a run
// that was never stopped (no half-made fill is kept as made).
TEST_P(SurfaceReplacerStop, AtAnyQuestionLeavesNoHalfFillBehind)
{
    const StopCase& c = GetParam();
    std::vector<float> vReference;
    int nQuestions = 0;
    {
        xgm::GSurface surface;
        c.make(*surface.GetMesh());
        MeshUtils::EstimateNormals(*surface.GetMesh(), 1, false);
        StoppingController controller;
        xgm::SurfaceReplacer op;
        op.SetExecutionController(&controller);
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(c.select(*surface.GetMesh())));
        op.ResetParameters();
        op.SetReplaceType(c.nType);
        ASSERT_TRUE(op.Validate(false));
        vReference = FillsOf(op);
        nQuestions = controller.nAsked;
        ASSERT_FALSE(controller.vCancelable.empty());
        for (bool bCancelable : controller.vCancelable) {
            EXPECT_TRUE(bCancelable) << "the fill job has a Cancel button";
        }
    }
    ASSERT_GE(nQuestions, 3) << "the fill asks between its steps";
    for (int nStop = 1; nStop <= nQuestions; ++nStop) {
        SCOPED_TRACE(nStop);
        xgm::GSurface surface;
        c.make(*surface.GetMesh());
        MeshUtils::EstimateNormals(*surface.GetMesh(), 1, false);
        const std::vector<unsigned char> before = StoredBytes(surface);
        StoppingController controller;
        controller.nStopAt = nStop;
        xgm::SurfaceReplacer op;
        op.SetExecutionController(&controller);
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(c.select(*surface.GetMesh())));
        op.ResetParameters();
        op.SetReplaceType(c.nType);
        EXPECT_FALSE(op.Validate(false));
        ASSERT_EQ(op.GetCancelState(), 1);
        const int nAsked = controller.nAsked;
        EXPECT_FALSE(op.Validate(false));
        EXPECT_EQ(controller.nAsked, nAsked) << "a cancelled edit is not computed again";
        EXPECT_EQ(StoredBytes(surface), before);

        controller.nStopAt = 0;
        op.InvalidateEdit();
        ASSERT_TRUE(op.Validate(false));
        ASSERT_EQ(FillsOf(op), vReference);
    }
}

INSTANTIATE_TEST_SUITE_P(UserModels, SurfaceReplacerStop, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.pName); });

// Runs each fill job under a monitor of its own, as the program runs each
// behind a progress window of its own, and presses Cancel in the first job's
// window at its nPressAt-th report (a step count, step, text or cancel
// question; never with 0). The reports of every job are counted.
class PressingController : public InlineController
{
public:
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool) override
    {
        Monitor monitor(*this, vReports.empty() ? nPressAt : 0);
        vReports.push_back(0);
        return job(&monitor);
    }

    int nPressAt = 0;
    std::vector<int> vReports;

private:
    class Monitor : public xgm::ProgressMonitor
    {
    public:
        Monitor(PressingController& owner, int nPressAt) : m_Owner(owner), m_nPressAt(nPressAt) {}
        void SetStepCount(unsigned) override { Report(); }
        void SetCurrentStep(unsigned) override { Report(); }
        void SetTextArgs(const std::vector<std::string>&) override { Report(); }
        void SetTextArgs(unsigned, unsigned) override { Report(); }
        void SetText(const std::string&) override { Report(); }
        bool IsCancelled() const override
        {
            Report();
            return m_bPressed;
        }

    private:
        void Report() const
        {
            if (++m_Owner.vReports.back() == m_nPressAt) {
                m_bPressed = true;
            }
        }

        PressingController& m_Owner;
        const int m_nPressAt;
        mutable bool m_bPressed = false;
    };
};

// A Cancel pressed in the fill job's window at any of its reports, its last
// included, ends the edit there: no further job grows the region and fills
// it again, the surface is untouched, and the next computation gives the
// fill of a run that was never cancelled.
TEST_P(SurfaceReplacerStop, ACancelAtAnyReportOfTheFirstJobStartsNoOther)
{
    const StopCase& c = GetParam();
    auto Prepare = [&c](xgm::GSurface& surface, xgm::SurfaceReplacer& op, PressingController& controller) {
        c.make(*surface.GetMesh());
        MeshUtils::EstimateNormals(*surface.GetMesh(), 1, false);
        op.SetExecutionController(&controller);
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(c.select(*surface.GetMesh())));
        op.ResetParameters();
        op.SetReplaceType(c.nType);
    };
    std::vector<float> vReference;
    int nReports = 0;
    {
        xgm::GSurface surface;
        xgm::SurfaceReplacer op;
        PressingController controller;
        ASSERT_NO_FATAL_FAILURE(Prepare(surface, op, controller));
        ASSERT_TRUE(op.Validate(false));
        vReference = FillsOf(op);
        ASSERT_FALSE(controller.vReports.empty());
        nReports = controller.vReports.front();
        EXPECT_EQ(controller.vReports.size() > 1, c.bGrows) << controller.vReports.size() << " jobs";
    }
    ASSERT_GE(nReports, 3);
    for (int nPress = 1; nPress <= nReports; ++nPress) {
        SCOPED_TRACE(::testing::Message() << "Cancel at report " << nPress << " of " << nReports);
        xgm::GSurface surface;
        xgm::SurfaceReplacer op;
        PressingController controller;
        controller.nPressAt = nPress;
        ASSERT_NO_FATAL_FAILURE(Prepare(surface, op, controller));
        const std::vector<unsigned char> before = StoredBytes(surface);
        EXPECT_FALSE(op.Validate(false));
        EXPECT_EQ(op.GetCancelState(), 1);
        EXPECT_EQ(controller.vReports.size(), 1u) << "another job ran after the Cancel";
        EXPECT_FALSE(op.Validate(false));
        EXPECT_EQ(controller.vReports.size(), 1u) << "a cancelled edit is not computed again";
        EXPECT_EQ(StoredBytes(surface), before);

        op.InvalidateEdit();
        ASSERT_TRUE(op.Validate(false));
        EXPECT_EQ(FillsOf(op), vReference);
    }
}

}  // namespace
