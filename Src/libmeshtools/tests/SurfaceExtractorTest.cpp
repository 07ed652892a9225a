// The extraction operator: the copy's placement per direction and end mode,
// the reversed copy of a negative offset, the default offset, the output
// triangles, and the cropped materials of a textured copy with their undo.

#include <gtest/gtest.h>

#include "MultiRegionTestUtil.h"
#include "Operators/SurfaceExtractor.h"
#include "mesh/surface/MaterialSetChange.h"

namespace {

using namespace mrtest;

// Runs the extraction operator on small grids and checks where the copied triangles end up. The
// struct owns a surface, an operator bound to it and a snapshot of the triangles from before the
// edit. A test sets offset, direction and end mode, then either calls Validate to look at the copy
// inside the region, or ComputeSurfaceChange to write the copy into the surface and get a change
// that can be undone. The operator works on the surface through the pointer it was given, so the
// two must stay together. The default wave makes the grid uneven; tests that need known normals
// pass 0.
struct Extraction
{
    xgm::GSurface surface;
    xgm::SurfaceExtractor op;
    std::multiset<std::vector<long>> before;

    explicit Extraction(const std::set<unsigned>& sel, bool bTextured = false, float fWave = 0.3f)
    {
        AddGrid(*surface.GetMesh(), 8, fWave);
        if (bTextured) {
            AddTexture(surface);
        }
        // Taken before the operator sees the surface, so later comparisons are against the
        // untouched input.
        before = GeometryOf(*surface.GetMesh());
        op.Initialize(&surface);
        // An EXPECT, because the fatal ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(op.SetEditTriangles(sel));
    }

    const xgm::SurfaceExtractor::ExtractROI& Region(unsigned n = 0) const { return op.GetExtractROIs()[n]; }
};

// Cells 2 to 4 in both directions of an 8 x 8 grid: 9 cells, 18 triangles, covering 2 to 5 in x
// and y.
const std::set<unsigned> kBlock = Block(8, 2, 4, 2, 4);

TEST(SurfaceExtractor, AxisModesMoveEveryCopyVertexByExactlyTheOffset)
{
    struct Row
    {
        int nMode;
        float fOffset;
        Wm4::Vector3f vMove;
    };
    const Row rows[] = {
        {4, 0.5f, Wm4::Vector3f(0.5f, 0, 0)},
        {5, 0.25f, Wm4::Vector3f(0, 0.25f, 0)},
        {6, -0.75f, Wm4::Vector3f(0, 0, -0.75f)},
        {3, 1.0f, Wm4::Vector3f(0, 2.0f, 0)},  // the given direction, not normalised
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nMode);
        Extraction ex(kBlock);
        ex.op.SetOffset(row.fOffset);
        // All rows pass the same vector, but only mode 3 may use it: there offset 1 times (0, 2,
        // 0) moves the copy by 2. The row with mode 4 must still move along x.
        ex.op.SetDirectionMode(row.nMode, Wm4::Vector3f(0, 2.0f, 0));
        ASSERT_TRUE(ex.op.Validate(false));
        const auto& extroi = ex.Region();
        const xgm::VFTriangleMesh& roiMesh = ex.op.GetROIs()[0].ROIMesh;
        for (auto it = extroi.extractMesh.VerticesBegin(); it != extroi.extractMesh.VerticesEnd(); ++it) {
            // The copy and the region mesh share vertex ids, so one id gives a vertex and its
            // source.
            const Wm4::Vector3f d = extroi.extractMesh.GetVertexRef(*it) - roiMesh.GetVertexRef(*it) - row.vMove;
            EXPECT_LT(d.Length(), 1e-6f) << *it;
        }
        xgm::SurfaceChange change;
        ASSERT_TRUE(ex.op.ComputeSurfaceChange(change));
        const xgm::VFTriangleMesh& mesh = *ex.surface.GetMesh();
        // The region is untouched and the output is the copy.
        const std::multiset<std::vector<long>> after = GeometryOf(mesh);
        // std::includes needs sorted ranges, which multisets give. It also respects repeats, so a
        // source triangle that was lost or changed fails the test.
        EXPECT_TRUE(std::includes(after.begin(), after.end(), ex.before.begin(), ex.before.end()));
        EXPECT_EQ(after.size(), ex.before.size() + kBlock.size());
        EXPECT_EQ(ex.op.GetOutputTriangles().size(), kBlock.size());
        for (unsigned tID : ex.op.GetOutputTriangles()) {
            Wm4::Vector3f v[3];
            mesh.GetTriVertices(tID, v);
            // Taking the move back puts each output triangle's centroid over the block, strictly
            // inside 2 to 5, because a centroid cannot lie on the block's border.
            const Wm4::Vector3f c = (v[0] + v[1] + v[2]) / 3.0f - row.vMove;
            EXPECT_TRUE(c.X() > 2.0f && c.X() < 5.0f && c.Y() > 2.0f && c.Y() < 5.0f) << tID;
        }
        EXPECT_TRUE(MeshIsSound(mesh));
    }
}

TEST(SurfaceExtractor, NegativeOffsetReversesTheCopy)
{
    for (float fOffset : {0.5f, -0.5f}) {
        // With no wave the source normals are all +z, so the copy's normals must be exactly +z or
        // -z. At offset -0.5 the copy lies below the sheet and faces down, away from it.
        Extraction ex(kBlock, false, 0.0f);
        ex.op.SetOffset(fOffset);
        ex.op.SetDirectionMode(6, Wm4::Vector3f::ZERO);
        ASSERT_TRUE(ex.op.Validate(false));
        const auto& extroi = ex.Region();
        for (auto it = extroi.extractMesh.TrianglesBegin(); it != extroi.extractMesh.TrianglesEnd(); ++it) {
            const float fZ = extroi.extractMesh.GetTriNormal(*it).Z();
            EXPECT_NEAR(fZ, fOffset > 0 ? 1.0f : -1.0f, 1e-5f);
        }
    }
}

TEST(SurfaceExtractor, OwnNormalModesMoveAlongTheMeanOfTheTriangleNormals)
{
    // Mode 17 is expected to behave just like 0 and 1.
    for (int nMode : {0, 1, 17}) {
        Extraction ex(kBlock, false, 0.0f);
        ex.op.SetOffset(0.5f);
        // The x direction passed here must have no effect; the copy is expected to move by 0.5
        // along z, the normal of the flat grid.
        ex.op.SetDirectionMode(nMode, Wm4::Vector3f::UNIT_X);
        // End mode 1 is ignored below direction mode 2.
        ex.op.SetEndMode(1, xgm::Frame3f());
        ASSERT_TRUE(ex.op.Validate(false));
        const auto& extroi = ex.Region();
        const xgm::VFTriangleMesh& roiMesh = ex.op.GetROIs()[0].ROIMesh;
        for (auto it = extroi.extractMesh.VerticesBegin(); it != extroi.extractMesh.VerticesEnd(); ++it) {
            const Wm4::Vector3f d = extroi.extractMesh.GetVertexRef(*it) - roiMesh.GetVertexRef(*it);
            EXPECT_LT((d - Wm4::Vector3f(0, 0, 0.5f)).Length(), 1e-5f) << nMode;
        }
    }
}

TEST(SurfaceExtractor, FlatEndModeLaysTheCopyOnTheOffsetPlane)
{
    struct Row
    {
        int nMode;
        Wm4::Vector3f vDirection;
    };
    const Row rows[] = {{2, Wm4::Vector3f::ZERO}, {3, Wm4::Vector3f(0.3f, 0.2f, 1.0f)}, {6, Wm4::Vector3f::ZERO}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nMode);
        // The wave matters here: on a flat source a plain move would already give a flat copy, and
        // the test could not tell the end modes apart.
        Extraction ex(kBlock);
        ex.op.SetOffset(0.4f);
        ex.op.SetDirectionMode(row.nMode, row.vDirection);
        ex.op.SetEndMode(1, xgm::Frame3f());
        ASSERT_TRUE(ex.op.Validate(false));
        const auto& extroi = ex.Region();
        const Wm4::Vector3f d = row.nMode == 2 ? extroi.vNormal : row.nMode == 3 ? row.vDirection : Wm4::Vector3f::UNIT_Z;
        // The direction is used at its own length. For (0.3, 0.2, 1) that is about 1.063, so
        // offset 0.4 puts the plane about 0.425 from the centroid along the direction.
        const Wm4::Vector3f vOrigin = extroi.vCentroid + d * 0.4f;
        // Brought to unit length only for the check, so that the dot product below is a true
        // distance from the plane.
        const Wm4::Vector3f n = d / d.Length();
        for (auto it = extroi.extractMesh.VerticesBegin(); it != extroi.extractMesh.VerticesEnd(); ++it) {
            EXPECT_NEAR((extroi.extractMesh.GetVertexRef(*it) - vOrigin).Dot(n), 0.0f, 1e-4f);
        }
    }
}

TEST(SurfaceExtractor, RegionNormalOfACancellingRegionIsZ)
{
    // Two triangles folded flat onto each other across their shared edge:
    // their normals cancel.
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0.3f, 1, 0));
    // Same position as c but a vertex of its own, so the two triangles share only the edge between
    // a and b. Wound a, b, c and b, a, d, they have the normals +z and -z, which add up to zero.
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(0.3f, 1, 0));
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(b, a, d);
    MeshUtils::EstimateNormals(mesh, 1, false);
    xgm::SurfaceExtractor op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles({0, 1}));
    ASSERT_EQ(op.GetExtractROIs().size(), 1u);
    // Compared without tolerance: the fallback must be exactly the unit z axis, not the remains of
    // a division by a tiny length.
    EXPECT_EQ((op.GetExtractROIs()[0].vNormal - Wm4::Vector3f::UNIT_Z).Length(), 0.0f);
    op.SetOffset(0.5f);
    op.SetDirectionMode(2, Wm4::Vector3f::ZERO);
    ASSERT_TRUE(op.Validate(false));
    const xgm::VFTriangleMesh& copy = op.GetExtractROIs()[0].extractMesh;
    for (auto it = copy.VerticesBegin(); it != copy.VerticesEnd(); ++it) {
        EXPECT_FLOAT_EQ(copy.GetVertexRef(*it).Z(), 0.5f);
    }
}

TEST(SurfaceExtractor, DefaultOffsetIsTwiceTheBoundaryEdgeToThreeDecimals)
{
    // Unit cells: the boundary loop's edges are all 1 long.
    Extraction ex(kBlock, false, 0.0f);
    // Offset and end mode are set to other values first, so the checks below show that
    // InitializeParameters overwrites them.
    ex.op.SetOffset(9.0f);
    ex.op.SetEndMode(1, xgm::Frame3f());
    ex.op.InitializeParameters();
    EXPECT_FLOAT_EQ(ex.Region().fMeanEdgeLength, 1.0f);
    EXPECT_FLOAT_EQ(ex.op.GetMeanEdgeLength(), 1.0f);
    // Worked through: ceil(2000 x 1 - 0.49) / 1000 = ceil(1999.51) / 1000 = 2.
    EXPECT_FLOAT_EQ(ex.op.GetOffset(), 2.0f);
    EXPECT_EQ(ex.op.GetDirectionMode(), 2);
    EXPECT_EQ(ex.op.GetEndMode(), 0);

    // Without regions the offset stays.
    xgm::GSurface empty;
    AddGrid(*empty.GetMesh(), 2, 0.0f);
    xgm::SurfaceExtractor op;
    op.Initialize(&empty);
    // An empty selection leaves no region to measure an edge on. The result is not checked, as
    // only the offset matters here.
    op.SetEditTriangles({});
    op.SetOffset(0.3f);
    op.InitializeParameters();
    EXPECT_FLOAT_EQ(op.GetOffset(), 0.3f);
}

TEST(SurfaceExtractor, BoundaryEdgesOf0_12345GiveTheDefaultOffset0_247)
{
    // Cells 0.12345 wide: every edge of the block's boundary loop is that long.
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 8, 0.0f);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.SetVertex(*it, mesh.GetVertexRef(*it) * 0.12345f);
    }
    xgm::SurfaceExtractor op;
    // Comes after the scaling, so the edges are measured on the small cells and not on the unit
    // ones.
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(kBlock));
    // Twice the edge is 0.2469, which has to come out as 0.247; cutting off after three decimals
    // would give 0.246.
    op.InitializeParameters();
    EXPECT_NEAR(op.GetMeanEdgeLength(), 0.12345f, 1e-6f);
    // ceil(2000 x 0.12345 - 0.49) / 1000 = ceil(246.41) / 1000.
    EXPECT_FLOAT_EQ(op.GetOffset(), 0.247f);
}

TEST(SurfaceExtractor, LoopsCarryOverToTheCopyAndOpenSheetsAreFlagged)
{
    struct Row
    {
        std::set<unsigned> sel;
        bool bOpenPatch;
    };
    // The block is surrounded by other cells, while the second selection is the whole 8 x 8 sheet,
    // whose loop is the border of the mesh itself.
    const Row rows[] = {{kBlock, false}, {Block(8, 0, 7, 0, 7), true}};
    for (const Row& row : rows) {
        Extraction ex(row.sel);
        ex.op.SetOffset(0.5f);
        ex.op.SetDirectionMode(6, Wm4::Vector3f::ZERO);
        ASSERT_TRUE(ex.op.Validate(false));
        const auto& extroi = ex.Region();
        EXPECT_EQ(extroi.bOpenPatch, row.bOpenPatch);
        ASSERT_EQ(extroi.vCopyLoops.size(), extroi.vLoops.size());
        // This mesh holds source and copy together, so the ids of both loops can be looked up in
        // it.
        const xgm::VFTriangleMesh& edit = ex.op.GetEditedROIs()[0].EditMesh;
        for (size_t k = 0; k < extroi.vLoops.size(); ++k) {
            ASSERT_EQ(extroi.vCopyLoops[k].size(), extroi.vLoops[k].vLoop.size());
            for (size_t j = 0; j < extroi.vCopyLoops[k].size(); ++j) {
                // Vertices are compared by their place in the loop. A copy loop that started
                // elsewhere or ran the other way would fail, even with the right set of vertices.
                const Wm4::Vector3f d = edit.GetVertexRef(extroi.vCopyLoops[k][j]) -
                                        edit.GetVertexRef(extroi.vLoops[k].vLoop[j]);
                EXPECT_LT((d - Wm4::Vector3f(0, 0, 0.5f)).Length(), 1e-6f);
            }
        }
    }
}

TEST(SurfaceExtractor, TexturedCopyGetsCroppedMaterialsThatUndoRemoves)
{
    // The whole sheet with its two UV charts: each chart of the copy gets its
    // own crop, placed in the set (into an atlas with room, or a new material).
    Extraction ex(Block(8, 0, 7, 0, 7), true);
    const size_t nMaterials = ex.surface.GetMaterialSet()->GetMaterialCount();
    const xgm::UVLayerMesh* pLayer = ex.surface.GetUVLayer(0, false);
    const unsigned nUVTriangles = pLayer->GetTriangleCount();
    ex.op.SetOffset(0.5f);
    ex.op.SetDirectionMode(6, Wm4::Vector3f::ZERO);
    xgm::SurfaceChange change;
    ASSERT_TRUE(ex.op.ComputeSurfaceChange(change));
    const auto pSet = ex.surface.GetMaterialSet();
    EXPECT_GE(pSet->GetMaterialCount(), nMaterials);
    bool bMaterialChange = false;
    // One part of the change with a material set change is enough; without it, undo would have
    // nothing to take the new materials away with.
    for (const auto& pPart : change.GetChanges()) {
        bMaterialChange = bMaterialChange || pPart.m_pMaterialSetChange != nullptr;
    }
    EXPECT_TRUE(bMaterialChange);
    // Fetched again, since the edit may have replaced the layer behind the earlier pointer.
    pLayer = ex.surface.GetUVLayer(0, false);
    std::set<unsigned> sCopyMaterials;
    const xgm::VFTriangleMesh& mesh = *ex.surface.GetMesh();
    unsigned nMovedUVs = 0;
    for (unsigned tID : ex.op.GetOutputTriangles()) {
        ASSERT_TRUE(pLayer->IsTriangle(tID)) << tID;
        const unsigned* pTri = mesh.GetTriangle(tID);
        const unsigned* pUV = pLayer->GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            const Wm4::Vector3f& p = mesh.GetVertexRef(pTri[j]);
            const Wm4::Vector3f& uv = pLayer->GetVertexRef(pUV[j]);
            // Compares each corner's UV with its x and y divided by the grid size 8. The copy
            // moves only along z, so x and y are still those of the source, and a difference comes
            // from the crop.
            nMovedUVs += std::fabs(uv.X() - p.X() / 8.0f) + std::fabs(uv.Y() - p.Y() / 8.0f) > 1e-5f ? 1 : 0;
        }
        // The triangle group of the UV layer serves as the material id, which is why the next line
        // can look it up in the set. Repeats collapse, leaving one entry per material used.
        sCopyMaterials.insert(pLayer->GetTriangleGroup(tID));
        EXPECT_TRUE(pSet->GetMaterial(static_cast<int32_t>(pLayer->GetTriangleGroup(tID))));
    }
    // The crops moved the copy's UVs; one material per chart of the copy.
    EXPECT_GT(nMovedUVs, 0u);
    EXPECT_EQ(sCopyMaterials.size(), 2u);

    // Passing false applies the change backward. Material count, UV triangles and geometry must
    // then all match the state before the edit, not the mesh alone.
    change.Apply(ex.surface, false, true);
    EXPECT_EQ(ex.surface.GetMaterialSet()->GetMaterialCount(), nMaterials);
    EXPECT_EQ(ex.surface.GetUVLayer(0, false)->GetTriangleCount(), nUVTriangles);
    EXPECT_TRUE(GeometryOf(*ex.surface.GetMesh()) == ex.before);
}

}  // namespace
