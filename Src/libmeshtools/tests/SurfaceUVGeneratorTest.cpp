// The region UV generator: patch scale from the area share or the UVs around,
// the texture-size cap, palette colours per region across edits, and regions
// that cannot be flattened.

#include <gtest/gtest.h>

#include "MultiRegionTestUtil.h"
#include "Operators/SurfaceUVGenerator.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh_processing/MeshUtilsEdits.h"

namespace {

using namespace mrtest;

float PatchExtent(const xgm::UVLayerMesh& uv)
{
    const Wm4::AxisAlignedBox3f box = uv.GetBounds();
    return std::max(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1]);
}

TEST(SurfaceUVGenerator, PatchScaleFromAreaShareAndCap)
{
    struct Case
    {
        std::set<unsigned> sel;
        unsigned nTextureSize;
        float fExtent;
    };
    const Case cases[] = {
        {Block(8, 0, 3, 0, 3), 4096, 0.5f},              // a quarter of the area: half the side
        {Block(8, 0, 7, 0, 7), 1024, 0.9921875f},       // the whole surface: capped by the margin
        {Block(8, 0, 7, 0, 7), 4096, 4088.0f / 4096.0f},
    };
    for (const Case& c : cases) {
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 8, 0.0f);
        xgm::SurfaceUVGenerator op;
        op.Initialize(&surface);
        surface.GetMaterialSet(true)->SetDefaultTextureSize(c.nTextureSize);
        ASSERT_TRUE(op.SetEditTriangles(c.sel));
        op.InitializeParameters();
        EXPECT_FLOAT_EQ(op.GetTotalArea(), 64.0f);
        ASSERT_TRUE(op.Validate(false));
        EXPECT_NEAR(PatchExtent(op.GetUVROIs()[0].UVEditMesh), c.fExtent, 1e-3f) << c.nTextureSize;
    }
    EXPECT_EQ(xgm::SurfaceUVGenerator::MaxPatchScale(1024), 0.9921875f);
}

TEST(SurfaceUVGenerator, TheLayerAndMaterialItMakesComeAndGoWithTheWrittenEdit)
{
    // No UV layer and no material set: previewing leaves the surface alone;
    // the written edit brings both, and its undo takes them away again.
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    const std::vector<unsigned char> before = StoredBytes(surface);
    xgm::SurfaceUVGenerator op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
    op.InitializeParameters();
    ASSERT_TRUE(op.Validate(false));
    EXPECT_EQ(StoredBytes(surface), before);

    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    ASSERT_EQ(surface.GetUVLayerCount(), 1u);
    EXPECT_GT(surface.GetUVLayer(0, false)->GetTriangleCount(), 0u);
    ASSERT_TRUE(surface.GetMaterialSet());
    EXPECT_TRUE(surface.GetMaterialSet()->HasDiffuseMaps());
    const std::vector<unsigned char> after = StoredBytes(surface);
    change.Apply(surface, false, true);
    EXPECT_EQ(StoredBytes(surface), before);
    EXPECT_EQ(surface.GetUVLayerCount(), 0u);
    EXPECT_FALSE(surface.GetMaterialSet());
    change.Apply(surface, true, true);
    EXPECT_EQ(StoredBytes(surface), after);
}

TEST(SurfaceUVGenerator, PaletteColourPerRegionAcrossEdits)
{
    EXPECT_EQ(MeshUtils::GetFaceGroupColor(0), Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    std::vector<Wm4::Vector4f> vSeen;
    for (int nEdit = 0; nEdit < 2; ++nEdit) {
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 8, 0.3f);
        xgm::SurfaceUVGenerator op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(Union(Block(8, 0, 2, 0, 2), Block(8, 5, 7, 5, 7))));
        op.InitializeParameters();
        const unsigned nFirst = xgm::SurfaceUVGenerator::PeekPaletteIndex();
        ASSERT_TRUE(op.Validate(true));
        EXPECT_EQ(xgm::SurfaceUVGenerator::PeekPaletteIndex(), nFirst + 2);
        for (unsigned i = 0; i < 2; ++i) {
            const auto& pImage = op.GetUVROIs()[i].pMatImage;
            ASSERT_TRUE(pImage);
            const Wm4::Vector4f c = MeshUtils::GetFaceGroupColor(nFirst + i);
            const unsigned char* p = pImage->GetPixel(0, 0);
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(p[k], c[k] * 255.0f, 0.6f) << i;
            }
            vSeen.push_back(c);
        }
    }
    EXPECT_NE(vSeen[0], vSeen[1]);
    EXPECT_NE(vSeen[1], vSeen[2]);
}

TEST(SurfaceUVGenerator, SurroundingDensityKeepsTexelScale)
{
    // The textured grid maps xy / 8: a region inside it keeps that density.
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    AddTexture(surface);
    xgm::SurfaceUVGenerator op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 1, 2, 1, 2)));
    op.InitializeParameters();
    ASSERT_TRUE(op.Validate(false));
    const xgm::UVLayerMesh& uv = op.GetUVROIs()[0].UVEditMesh;
    double fUVArea = 0.0;
    for (auto it = uv.TrianglesBegin(); it != uv.TrianglesEnd(); ++it) {
        Wm4::Vector3f p[3];
        uv.GetTriVertices(*it, p);
        fUVArea += 0.5 * (p[1] - p[0]).Cross(p[2] - p[0]).Length();
    }
    // The 2 x 2 block has area 4: the same texels per unit area as xy / 8.
    EXPECT_NEAR(std::sqrt(fUVArea / 4.0), 1.0 / 8.0, 1e-3);
}

}  // namespace

namespace {

TEST(SurfaceUVGenerator, UnflattenableRegionStaysWhileOthersGetUVs)
{
    // The grid and, apart from it, a fan of triangles whose corners all lie
    // on one line: no planar map exists for it.
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 8, 0.0f);
    std::vector<unsigned> v;
    for (int k = 0; k < 4; ++k) {
        v.push_back(mesh.AppendVertex(Wm4::Vector3f(20.0f + static_cast<float>(k), 0.0f, 0.0f)));
    }
    const unsigned t0 = mesh.AppendTriangle(v[0], v[1], v[2]);
    const unsigned t1 = mesh.AppendTriangle(v[0], v[2], v[3]);
    xgm::SurfaceUVGenerator op;
    op.Initialize(&surface);
    std::set<unsigned> sel = mrtest::Block(8, 2, 4, 2, 4);
    sel.insert(t0);
    sel.insert(t1);
    ASSERT_TRUE(op.SetEditTriangles(sel));
    op.InitializeParameters();
    op.Validate(false);
    const auto& rois = op.GetROIs();
    ASSERT_EQ(rois.size(), 2u);
    for (size_t i = 0; i < rois.size(); ++i) {
        const bool bFan = rois[i].sTriangles.count(t0) > 0;
        const bool bEdited = rois[i].bValid && op.GetEditedROIs()[i].bEdited;
        EXPECT_EQ(bEdited, !bFan) << i;
    }
}

}  // namespace
