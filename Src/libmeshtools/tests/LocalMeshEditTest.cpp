/*
 * Runs the local mesh edits (relax, retile, polyline, hole and extrude) on small grid regions and
 * checks the resulting vertices and triangles. Tests that apply an edit fill a LocalEditROI with
 * BuildGrid, pass two parameters and a HeightProjector to Apply, and inspect the region mesh
 * afterwards, often against a snapshot taken before. For the edits that place an outline, the
 * first parameter scales it and the second is the extrusion height. Other tests feed outlines
 * through FanMesh or SetPolygon and check how the stored polygon is normalised. The last test
 * covers the defaults of CustomSO.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneGraph/CustomSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "Stamps/LocalMeshEdit.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ISurfaceProjector.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;

// The plane z = h(x, y) over UV = (x, y).
class HeightProjector : public xgm::ISurfaceProjector
{
public:
    explicit HeightProjector(std::function<float(float, float)> h) : m_Height(std::move(h)) {}
    // Drops z, so points above and below the surface share one UV. Going to UV and back therefore
    // puts a point onto the surface instead of returning it unchanged.
    Vector2f& ProjectToUV(Vector2f& vUV, const Vector3f& p, bool* pbOK) override
    {
        vUV = Vector2f(p.X(), p.Y());
        if (pbOK) *pbOK = true;
        return vUV;
    }
    Vector3f& ProjectFromUV(Vector3f& p, const Vector2f& uv, Vector3f* pNormal, bool* pbOK) override
    {
        p = Vector3f(uv.X(), uv.Y(), m_Height(uv.X(), uv.Y()));
        // The normal is +z whatever the height function is. That is exact for Flat, the height the
        // tests here give to the projector.
        if (pNormal) *pNormal = Vector3f(0.0f, 0.0f, 1.0f);
        if (pbOK) *pbOK = true;
        return p;
    }

private:
    std::function<float(float, float)> m_Height;
};

float Flat(float, float) { return 0.0f; }

// An n x n grid over [-1, 1]^2 at height h(x, y), UV = (x, y); vLoop gets its
// boundary loop, counter-clockwise.
void BuildGrid(xgm::VFTriangleMesh& mesh, unsigned n, const std::function<float(float, float)>& h,
               std::vector<unsigned>& vLoop)
{
    std::vector<unsigned> ids;
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            // Runs from -1 at index 0 to 1 at index n; with n = 8 the spacing is 0.25.
            const float x = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n);
            const float y = -1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(n);
            const Vector3f vNormal(0.0f, 0.0f, 1.0f);
            const unsigned v = mesh.AppendVertex(Vector3f(x, y, h(x, y)), &vNormal);
            // Stores the same UV that HeightProjector::ProjectToUV computes, so an edit gets one
            // answer whether it reads the stored UV or projects the point.
            mesh.SetVertexAux(v, Vector2f(x, y));
            ids.push_back(v);
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            // Vertices were appended row by row, n + 1 to a row, so c lies straight above a. Both
            // triangles share the diagonal a-d and run counter-clockwise seen from +z. With n = 8
            // this gives 81 vertices and 128 triangles.
            const unsigned a = ids[j * (n + 1) + i], b = a + 1, c = ids[(j + 1) * (n + 1) + i], d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    // Has to follow the last triangle, since the boundary is known only once the grid is complete.
    // The relax test reads these flags to tell border from interior.
    mesh.UpdateBoundaryFlags();
    vLoop.clear();
    // Each side stops short of its far corner, which the next side adds, so no id appears twice
    // and the loop has 4n entries. For n = 1 it is 0, 1, 3, 2.
    for (unsigned i = 0; i < n; ++i) vLoop.push_back(ids[i]);
    for (unsigned j = 0; j < n; ++j) vLoop.push_back(ids[j * (n + 1) + n]);
    for (unsigned i = n; i > 0; --i) vLoop.push_back(ids[n * (n + 1) + i]);
    for (unsigned j = n; j > 0; --j) vLoop.push_back(ids[j * (n + 1)]);
}

// A fan mesh over the closed polygon (centre vertex first), counter-clockwise
// triangles unless bClockwise.
xgm::VFTriangleMesh FanMesh(const std::vector<Vector2f>& vPoints, bool bClockwise)
{
    xgm::VFTriangleMesh mesh;
    // The centre is the mean of the outline points, which lies inside for a convex outline such as
    // the ones used here. The outline must not be empty, as the sum is divided by its size.
    Vector2f c(0.0f, 0.0f);
    for (const Vector2f& p : vPoints) c += p;
    c /= static_cast<float>(vPoints.size());
    const unsigned nCenter = mesh.AppendVertex(Vector3f(c.X(), c.Y(), 0.0f));
    std::vector<unsigned> ids;
    for (const Vector2f& p : vPoints) ids.push_back(mesh.AppendVertex(Vector3f(p.X(), p.Y(), 0.0f)));
    for (size_t k = 0; k < ids.size(); ++k) {
        // The modulo joins the last point to the first and closes the fan. Swapping a and b below
        // turns the winding round while the vertices keep their ids and positions.
        const unsigned a = ids[k], b = ids[(k + 1) % ids.size()];
        if (bClockwise) {
            mesh.AppendTriangle(nCenter, b, a);
        } else {
            mesh.AppendTriangle(nCenter, a, b);
        }
    }
    return mesh;
}

// vPositions[k] belongs to the id in vVertices[k]. vTriangles is flat, three vertex ids per
// triangle in ascending order of triangle id.
struct RegionSnapshot
{
    std::vector<unsigned> vVertices;
    std::vector<Vector3f> vPositions;
    std::vector<unsigned> vTriangles;
};

RegionSnapshot Snapshot(const xgm::VFTriangleMesh& mesh)
{
    RegionSnapshot s;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p;
        mesh.GetVertex(*it, p);
        s.vVertices.push_back(*it);
        s.vPositions.push_back(p);
    }
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        // Triangle ids can have gaps after an edit, so the loop runs up to the maximum id and
        // skips those not in use.
        if (mesh.IsTriangle(t)) {
            unsigned tri[3];
            mesh.GetTriangle(t, tri);
            s.vTriangles.insert(s.vTriangles.end(), tri, tri + 3);
        }
    }
    return s;
}

// Positions are compared exactly and the order of ids counts. This suits a mesh that must not have
// been touched at all; a retiled mesh of the same shape would differ.
bool SameRegion(const RegionSnapshot& a, const RegionSnapshot& b)
{
    return a.vVertices == b.vVertices && a.vPositions == b.vPositions && a.vTriangles == b.vTriangles;
}

std::vector<std::string> CapturedLines(const std::function<void()>& run)
{
    std::vector<std::string> vLines;
    // The handler refers to the local vector, so the previous one has to be back in place before
    // this function returns. The text is copied into a string, so a line does not depend on how
    // long the pointer stays valid.
    xgm::DebugOutputHandler previous = xgm::SetDebugOutputHandler([&](const char* p) { vLines.emplace_back(p); });
    run();
    xgm::SetDebugOutputHandler(previous);
    return vLines;
}

// Matches whole lines, so the text searched for must include the trailing newline.
bool Contains(const std::vector<std::string>& vLines, const std::string& sLine)
{
    return std::find(vLines.begin(), vLines.end(), sLine) != vLines.end();
}

}  // namespace

TEST(LocalMeshEditTest, DefaultPolylineIsClosedCircleInTwoByTwoBox)
{
    xgm::InsertPolyLineEditUV edit;
    EXPECT_EQ(63u, edit.GetPolygon().GetVertexCount());
    EXPECT_TRUE(edit.IsClosed());
    const Wm4::AxisAlignedBox2f& b = edit.GetPolygonBounds();
    EXPECT_NEAR(-1.0f, b.Min[0], 1e-3f);
    EXPECT_NEAR(1.0f, b.Max[0], 1e-3f);
    EXPECT_NEAR(-1.0f, b.Min[1], 1e-3f);
    EXPECT_NEAR(1.0f, b.Max[1], 1e-3f);
    // Normalising makes the longer side 2. The other side of a 63-point circle may fall slightly
    // short of that, hence the looser 1e-3 on the single bounds above.
    EXPECT_FLOAT_EQ(2.0f, std::max(b.Max[0] - b.Min[0], b.Max[1] - b.Min[1]));
}

TEST(LocalMeshEditTest, NamesAndMakeNewGiveOwnClassWithDefaultCircle)
{
    struct Row
    {
        std::shared_ptr<xgm::LocalMeshEditUV> pEdit;
        const char* pType;
        const char* pDisplay;
    };
    const Row rows[] = {
        {std::make_shared<xgm::RelaxMeshUV>(), "RelaxMeshUV", "RelaxMesh"},
        {std::make_shared<xgm::DelaunayRetileEditUV>(), "DelaunayRetileEditUV", "DelaunayRetile"},
        {std::make_shared<xgm::InsertPolyLineEditUV>(), "InsertPolylineEditUV", "InsertPolyline"},
        {std::make_shared<xgm::InsertHoleEditUV>(), "InsertHoleEditUV", "InsertHole"},
        {std::make_shared<xgm::ExtrudeEditUV>(), "ExtrudeEditUV", "Extrude"},
    };
    const xgm::VFTriangleMesh square =
        FanMesh({Vector2f(0, 0), Vector2f(4, 0), Vector2f(4, 1), Vector2f(0, 1)}, false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pType);
        EXPECT_EQ(row.pType, row.pEdit->GetTypeName());
        EXPECT_EQ(row.pDisplay, row.pEdit->GetDisplayName());
        // Gives the edit a four-point outline first. If MakeNew copied the current state, the
        // polygon checked below would have 4 points and not the 63 of the default circle.
        row.pEdit->SetPolygonFromMesh(&square);
        const std::shared_ptr<xgm::LocalMeshEdit> pNew = row.pEdit->MakeNew();
        ASSERT_TRUE(pNew);
        EXPECT_EQ(row.pType, pNew->GetTypeName());
        if (auto pPoly = std::dynamic_pointer_cast<xgm::InsertPolyLineEditUV>(pNew)) {
            EXPECT_EQ(63u, pPoly->GetPolygon().GetVertexCount());
        }
    }
}

TEST(LocalMeshEditTest, ClockwiseAndCounterClockwiseShapesStoreSameMirroredPolygon)
{
    // An outline without mirror symmetry, so that mirroring and order show.
    const std::vector<Vector2f> vOutline = {Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 2), Vector2f(0, 1)};
    xgm::InsertPolyLineEditUV ccw, cw;
    const xgm::VFTriangleMesh meshCCW = FanMesh(vOutline, false), meshCW = FanMesh(vOutline, true);
    ccw.SetPolygonFromMesh(&meshCCW);
    cw.SetPolygonFromMesh(&meshCW);
    const std::vector<Vector2f>& a = ccw.GetPolygon().GetVertices();
    const std::vector<Vector2f>& b = cw.GetPolygon().GetVertices();
    ASSERT_EQ(4u, a.size());
    ASSERT_EQ(4u, b.size());
    // The same cyclic sequence.
    size_t nShift = 0;
    while (nShift < b.size() && (b[nShift] - a[0]).Length() > 1e-5f) ++nShift;
    // If no vertex of b matches a[0], nShift has run to the end and the test stops here. Otherwise
    // the loop below walks both polygons in the same direction from the matching vertex.
    ASSERT_LT(nShift, b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_LT((a[k] - b[(k + nShift) % b.size()]).Length(), 1e-5f) << k;
    }
    // Mirrored in x, then centred: (2, 2) goes to (-1, 1) and (0, 1) to (1, 0);
    // unmirrored they would be (1, 1) and (-1, 0).
    auto has = [&](const Vector2f& q) {
        // The outline's box is already 2 by 2, so normalising scales by 1 and just the mirroring
        // and the shift show in the numbers.
        return std::any_of(a.begin(), a.end(), [&](const Vector2f& p) { return (p - q).Length() < 1e-5f; });
    };
    EXPECT_TRUE(has(Vector2f(-1.0f, 1.0f)));
    EXPECT_TRUE(has(Vector2f(1.0f, 0.0f)));
    EXPECT_FALSE(has(Vector2f(1.0f, 1.0f)));
    EXPECT_FALSE(has(Vector2f(-1.0f, 0.0f)));
    // Counter-clockwise after mirroring would be clockwise: the stored order
    // is the counter-clockwise loop mirrored.
    EXPECT_TRUE(ccw.GetPolygon().IsClockwise());
}

TEST(LocalMeshEditTest, TwoToOnePolygonStoredTwoWideOneHigh)
{
    xgm::InsertPolyLineEditUV edit;
    xgm::Polygon2f poly;
    for (const Vector2f& p : {Vector2f(10, 5), Vector2f(16, 5), Vector2f(16, 8), Vector2f(10, 8)}) {
        poly.AppendVertex(p);
    }
    // The outline is 6 wide and 3 high around (13, 6.5). Both axes are scaled by the same factor,
    // 2 / 6, which gives 2 by 1 around the origin and so bounds of -1 to 1 and -0.5 to 0.5.
    edit.SetPolygon(poly, true);
    const Wm4::AxisAlignedBox2f& b = edit.GetPolygonBounds();
    EXPECT_FLOAT_EQ(-1.0f, b.Min[0]);
    EXPECT_FLOAT_EQ(1.0f, b.Max[0]);
    EXPECT_FLOAT_EQ(-0.5f, b.Min[1]);
    EXPECT_FLOAT_EQ(0.5f, b.Max[1]);
}

TEST(LocalMeshEditTest, ShapeWithoutBoundaryKeepsPolygon)
{
    xgm::InsertPolyLineEditUV edit;
    const xgm::VFTriangleMesh empty;
    // A mesh without triangles has no boundary loop to take an outline from, so the default circle
    // stays in place.
    edit.SetPolygonFromMesh(&empty);
    EXPECT_EQ(63u, edit.GetPolygon().GetVertexCount());
}

TEST(LocalMeshEditTest, HoleSeedFromShapeLiesInsideStoredPolygon)
{
    // Far from the origin and wider than high: an untransformed seed would lie
    // far outside the normalised polygon.
    xgm::InsertHoleEditUV edit;
    // The rectangle is centred on (12, 11) and 4 wide, so it is stored as -1 to 1 by -0.5 to 0.5.
    // The seed has to go through the same shift and scale as the outline.
    const xgm::VFTriangleMesh shape =
        FanMesh({Vector2f(10, 10), Vector2f(14, 10), Vector2f(14, 12), Vector2f(10, 12)}, false);
    edit.SetPolygonFromMesh(&shape);
    EXPECT_TRUE(edit.GetPolygon().Contains(edit.GetHoleSeed()));
    // Without a shape the seed returns to the origin, the centre of the normalised box, instead of
    // keeping the value from the previous shape.
    edit.SetPolygonFromMesh(nullptr);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), edit.GetHoleSeed());
}

TEST(LocalMeshEditTest, TooLargeScaleFailsExtrudeAndHoleButPolylineInserts)
{
    HeightProjector projector(Flat);
    // The default circle has radius 1, so a scale of 1.2 takes it past the sides of the region,
    // which lie at distance 1 from the centre.
    const float params[2] = {1.2f, 0.0f};
    for (auto pEdit : {std::shared_ptr<xgm::LocalMeshEditUV>(std::make_shared<xgm::ExtrudeEditUV>()),
                       std::shared_ptr<xgm::LocalMeshEditUV>(std::make_shared<xgm::InsertHoleEditUV>())}) {
        SCOPED_TRACE(pEdit->GetTypeName());
        xgm::LocalEditROI roi;
        BuildGrid(roi.RegionMesh, 8, Flat, roi.vRegionBoundaryLoop);
        const RegionSnapshot before = Snapshot(roi.RegionMesh);
        EXPECT_FALSE(pEdit->Apply(roi, params, projector));
        // A refused edit must leave the region exactly as it was, ids included.
        EXPECT_TRUE(SameRegion(before, Snapshot(roi.RegionMesh)));
    }

    xgm::InsertPolyLineEditUV polyline;
    xgm::LocalEditROI roi;
    BuildGrid(roi.RegionMesh, 8, Flat, roi.vRegionBoundaryLoop);
    const unsigned nBefore = roi.RegionMesh.GetVertexCount();
    bool bOK = false;
    const std::vector<std::string> vLines = CapturedLines([&] { bOK = polyline.Apply(roi, params, projector); });
    EXPECT_TRUE(bOK);
    EXPECT_TRUE(Contains(vLines, "Polygon was outside UV bounds, but still did the insert\n"));
    std::vector<unsigned> vInserted;
    polyline.GetInsertedVertices(vInserted);
    // The corners of the region are about 1.41 from the centre, so arcs of the circle of radius
    // 1.2 still pass through it near the corners and there is something to insert. The count below
    // shows that the reported vertices are exactly the added ones.
    EXPECT_FALSE(vInserted.empty());
    EXPECT_EQ(nBefore + vInserted.size(), roi.RegionMesh.GetVertexCount());
}

TEST(LocalMeshEditTest, PolylineInsideRegionInsertsWithoutWarning)
{
    HeightProjector projector(Flat);
    const float params[2] = {0.5f, 0.0f};
    xgm::InsertPolyLineEditUV polyline;
    xgm::LocalEditROI roi;
    BuildGrid(roi.RegionMesh, 8, Flat, roi.vRegionBoundaryLoop);
    bool bOK = false;
    const std::vector<std::string> vLines = CapturedLines([&] { bOK = polyline.Apply(roi, params, projector); });
    EXPECT_TRUE(bOK);
    EXPECT_FALSE(Contains(vLines, "Polygon was outside UV bounds, but still did the insert\n"));
    std::vector<unsigned> vInserted;
    polyline.GetInsertedVertices(vInserted);
    // The circle of radius 0.5 lies wholly inside the region, so none of its 63 points is lost.
    EXPECT_GE(vInserted.size(), 63u);
}

TEST(LocalMeshEditTest, RetileKeepsVerticesAndPositions)
{
    HeightProjector projector(Flat);
    const float params[2] = {0.0f, 0.0f};
    xgm::LocalEditROI roi;
    // The region is curved while the projector is flat. Had the retile taken positions from the
    // projector, all heights would be 0 and the comparison of positions would fail.
    BuildGrid(roi.RegionMesh, 6, [](float x, float y) { return 0.1f * x * y; }, roi.vRegionBoundaryLoop);
    const RegionSnapshot before = Snapshot(roi.RegionMesh);
    const unsigned nTriangles = roi.RegionMesh.GetTriangleCount();
    xgm::DelaunayRetileEditUV edit;
    ASSERT_TRUE(edit.Apply(roi, params, projector));
    const RegionSnapshot after = Snapshot(roi.RegionMesh);
    ASSERT_EQ(before.vVertices.size(), after.vVertices.size());
    // Vertex ids become triangulation indices; the positions are the same set.
    auto sorted = [](std::vector<Vector3f> v) {
        // Sorting by x, then y, then z makes the comparison independent of the new vertex
        // numbering.
        std::sort(v.begin(), v.end(), [](const Vector3f& a, const Vector3f& b) {
            return std::make_tuple(a.X(), a.Y(), a.Z()) < std::make_tuple(b.X(), b.Y(), b.Z());
        });
        return v;
    };
    EXPECT_EQ(sorted(before.vPositions), sorted(after.vPositions));
    // Any triangulation of the same points with the same border has 2V - 2 - B triangles. Here V =
    // 49 and B = 24, which gives 72, the 2 x 36 of the grid.
    EXPECT_EQ(nTriangles, roi.RegionMesh.GetTriangleCount());
}

TEST(LocalMeshEditTest, ExtrudeLiftsNewVerticesAndHoleRemovesInside)
{
    const float params[2] = {0.5f, 0.25f};
    HeightProjector projector(Flat);
    {
        xgm::LocalEditROI roi;
        BuildGrid(roi.RegionMesh, 8, Flat, roi.vRegionBoundaryLoop);
        const unsigned nBefore = roi.RegionMesh.GetVertexCount();
        xgm::ExtrudeEditUV extrude;
        ASSERT_TRUE(extrude.Apply(roi, params, projector));
        EXPECT_EQ(nBefore + 63u, roi.RegionMesh.GetVertexCount());
        unsigned nLifted = 0;
        for (auto it = roi.RegionMesh.VerticesBegin(); it != roi.RegionMesh.VerticesEnd(); ++it) {
            Vector3f p;
            roi.RegionMesh.GetVertex(*it, p);
            // The grid starts at z = 0, so a vertex at 0.25 got there through the edit. Their
            // number equals the number of vertices added, one per point of the circle.
            if (std::fabs(p.Z() - 0.25f) < 1e-5f) ++nLifted;
        }
        EXPECT_EQ(63u, nLifted);
    }
    {
        const float holeParams[2] = {0.5f, 0.0f};
        xgm::LocalEditROI roi;
        BuildGrid(roi.RegionMesh, 8, Flat, roi.vRegionBoundaryLoop);
        xgm::InsertHoleEditUV hole;
        ASSERT_TRUE(hole.Apply(roi, holeParams, projector));
        const xgm::VFTriangleMesh& m = roi.RegionMesh;
        // The loop below would pass on an empty mesh, so some triangles must be left first.
        ASSERT_GT(m.GetTriangleCount(), 0u);
        for (unsigned t = 0; t < m.GetMaxTriangleID(); ++t) {
            if (!m.IsTriangle(t)) continue;
            Vector3f a, b, c;
            unsigned tri[3];
            m.GetTriangle(t, tri);
            m.GetVertex(tri[0], a);
            m.GetVertex(tri[1], b);
            m.GetVertex(tri[2], c);
            const Vector3f g = (a + b + c) / 3.0f;
            // The hole is a 63-sided polygon of radius 0.5 whose sides come no closer to the
            // centre than about 0.499. The centroid of a triangle outside it is at least that far
            // out, so 0.45 leaves a margin.
            EXPECT_GT(std::hypot(g.X(), g.Y()), 0.45f) << t;
        }
    }
}

TEST(LocalMeshEditTest, RestrictROIKeepsOverlappingTriangles)
{
    xgm::VFTriangleMesh source;
    std::vector<unsigned> vLoop;
    BuildGrid(source, 8, Flat, vLoop);
    xgm::InsertPolyLineEditUV edit;
    xgm::LocalEditROI roi;
    roi.pSourceMesh = &source;
    // The test comes before the decrement, so t runs from the highest id down to 0 and the loop
    // ends without using a wrapped value. The list is descending so that the order can be checked
    // afterwards.
    for (unsigned t = source.GetMaxTriangleID(); t-- > 0;) roi.vROITriangles.push_back(t);
    const std::vector<unsigned> vAll = roi.vROITriangles;
    const float big[2] = {1.0f, 0.0f};
    edit.RestrictROI(roi, big);
    // At scale 1 some corner triangles lie entirely outside the circle: the nearest corner of the
    // top right ones, (0.75, 0.75), is 1.06 from the centre. They must be kept all the same, so
    // the restriction is looser than the circle itself.
    EXPECT_EQ(vAll, roi.vROITriangles);

    const float small[2] = {0.2f, 0.0f};
    edit.RestrictROI(roi, small);
    EXPECT_LT(roi.vROITriangles.size(), vAll.size());
    EXPECT_FALSE(roi.vROITriangles.empty());
    // Ascending when read backwards means still descending when read forwards: dropping triangles
    // must not reorder the rest.
    EXPECT_TRUE(std::is_sorted(roi.vROITriangles.rbegin(), roi.vROITriangles.rend()));
}

TEST(LocalMeshEditTest, RelaxKeepsBoundaryAndEndsOnSourceSurface)
{
    auto bowl = [](float x, float y) { return 0.3f * (x * x + y * y); };
    xgm::VFTriangleMesh source;
    std::vector<unsigned> vLoop;
    BuildGrid(source, 12, bowl, vLoop);
    xgm::IMeshOctree octree(&source);

    // The region holds plain pointers to the source mesh and its octree, so both are declared
    // earlier and outlive it. The source grid is twice as fine, and the region's vertices start
    // out on every second one of its vertices.
    xgm::LocalEditROI roi;
    roi.pSourceMesh = &source;
    roi.pSourceOctree = &octree;
    BuildGrid(roi.RegionMesh, 6, bowl, roi.vRegionBoundaryLoop);
    // Disturb the interior so that relaxation has work to do.
    for (auto it = roi.RegionMesh.VerticesBegin(); it != roi.RegionMesh.VerticesEnd(); ++it) {
        // Flag 1 marks the boundary vertices set by UpdateBoundaryFlags in BuildGrid. They stay
        // where they are, so the border still fits the source.
        if (!roi.RegionMesh.IsVertexFlagSet(*it, 1)) {
            Vector3f p;
            roi.RegionMesh.GetVertex(*it, p);
            roi.RegionMesh.SetVertex(*it, p + Vector3f(0.07f, -0.05f, 0.2f));
        }
    }
    const RegionSnapshot before = Snapshot(roi.RegionMesh);
    // The projector describes a flat plane, but the result is expected on the bowl. The final
    // positions therefore have to come from the source mesh through the octree.
    HeightProjector projector(Flat);
    const float params[2] = {0.0f, 0.0f};
    xgm::RelaxMeshUV relax;
    ASSERT_TRUE(relax.Apply(roi, params, projector));
    const RegionSnapshot after = Snapshot(roi.RegionMesh);
    for (size_t k = 0; k < before.vVertices.size(); ++k) {
        // Relaxing moves vertices without renumbering them, so index k stands for the same vertex
        // in both snapshots.
        const unsigned v = before.vVertices[k];
        if (roi.RegionMesh.IsVertexFlagSet(v, 1)) {
            EXPECT_EQ(before.vPositions[k], after.vPositions[k]) << v;
        } else {
            const Vector3f& p = after.vPositions[k];
            Vector3f vNearest;
            unsigned t = 0;
            ASSERT_TRUE(octree.FindNearestPoint(p, vNearest, t));
            // A distance of practically zero to the nearest source point means the vertex lies on
            // the source surface. The snapshot before was taken after the disturbance, so the next
            // check shows that the vertex moved from its disturbed place.
            EXPECT_LT((vNearest - p).Length(), 1e-5f) << v;
            EXPECT_NE(before.vPositions[k], p) << v;
        }
    }
}

namespace {

// CustomSO is abstract, so the test needs a concrete class; it adds Clone and leaves the name,
// bounds and hit test to the base.
class PlainCustomSO : public fc::CustomSO
{
public:
    PlainCustomSO() = default;
    explicit PlainCustomSO(std::shared_ptr<void> p) : fc::CustomSO(std::move(p)) {}
    std::shared_ptr<fc::SceneObject> Clone() override { return std::make_shared<PlainCustomSO>(); }
};

}  // namespace

TEST(CustomSOTest, GenericNameEmptyBoxNoHit)
{
    PlainCustomSO so;
    EXPECT_EQ("GenericCustomSO", so.GetTypeName());
    const Wm4::AxisAlignedBox3f box = so.GetBounds(true);
    for (int k = 0; k < 3; ++k) {
        // The box is inverted, with the minimum above the maximum. Growing it by a first point
        // yields just that point, so such an object adds nothing to the bounds of a scene.
        EXPECT_EQ(FLT_MAX, box.Min[k]);
        EXPECT_EQ(-FLT_MAX, box.Max[k]);
    }
    fc::SceneHitInfo hit;
    // The ray runs straight down the z axis through the origin, and even so nothing may be hit.
    EXPECT_FALSE(so.FindRayIntersection(Wm4::Ray3f(Vector3f(0, 0, 5), Vector3f(0, 0, -1)), hit));
    EXPECT_TRUE(std::is_abstract<fc::CustomSO>::value);

    // The pointer handed to the other constructor is released, not kept.
    auto pHanded = std::make_shared<int>(7);
    PlainCustomSO released(pHanded);
    // The object is still alive at this point, so a copy of the pointer kept inside it would make
    // the count 2.
    EXPECT_EQ(1, pHanded.use_count());
}
