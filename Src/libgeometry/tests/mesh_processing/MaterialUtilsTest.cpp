#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "image/Image.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MaterialUtils.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace {

using xgm::GSurface;
using xgm::Image;
using xgm::MaterialSet;
using xgm::UVLayerMesh;
using xgm::VFTriangleMesh;
using V2 = Wm4::Vector2f;
using V3 = Wm4::Vector3f;
using V4 = Wm4::Vector4f;
namespace MU = xgm::MaterialUtils;

// A 2 x 1 grid (cells (0,0)-(1,1) and (1,0)-(2,1), triangles 0-1 and 2-3)
// whose two cells are separate UV islands of material 0, a patterned 64 x 64
// map: the left cell at u, v in [0.1, 0.4] x [0.2, 0.5], the right one at
// [0.55, 0.9] x [0.6, 0.95].
std::shared_ptr<GSurface> MakeTexturedStrip()
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    meshtest::AddGrid(mesh, 2, 1);
    UVLayerMesh& layer = *pSurface->GetUVLayer(0, true);
    auto pSet = pSurface->GetMaterialSet(true);
    pSet->SetDefaultTextureSize(256);
    auto pMaterial = pSet->CreateMaterial("source");
    auto pMap = std::make_shared<Image>(64, 64, 4);
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            unsigned char* p = pMap->GetPixel(x, y);
            p[0] = static_cast<unsigned char>((x * 37 + y * 11) % 256);
            p[1] = static_cast<unsigned char>((x * 5 + y * 91) % 256);
            p[2] = static_cast<unsigned char>((x * y) % 256);
            p[3] = 255;
        }
    }
    pMaterial->SetDiffuseMap(pMap);
    const V2 corners[2][2] = {{V2(0.1f, 0.2f), V2(0.4f, 0.5f)}, {V2(0.55f, 0.6f), V2(0.9f, 0.95f)}};
    for (unsigned cell = 0; cell < 2; ++cell) {
        // Mesh vertices of cell i: i, i + 1, i + 3, i + 4 (a, b, c, d of AddGrid).
        const V2& lo = corners[cell][0];
        const V2& hi = corners[cell][1];
        const unsigned a = layer.AppendVertex(V3(lo[0], lo[1], 0.0f));
        const unsigned b = layer.AppendVertex(V3(hi[0], lo[1], 0.0f));
        const unsigned c = layer.AppendVertex(V3(lo[0], hi[1], 0.0f));
        const unsigned d = layer.AppendVertex(V3(hi[0], hi[1], 0.0f));
        EXPECT_TRUE(layer.InsertTriangle(2 * cell, a, b, d));
        EXPECT_TRUE(layer.InsertTriangle(2 * cell + 1, a, d, c));
        layer.SetTriangleGroup(2 * cell, 0u);
        layer.SetTriangleGroup(2 * cell + 1, 0u);
    }
    return pSurface;
}

std::vector<V3> RandomSurfacePoints(size_t n)
{
    std::mt19937 random(77);
    std::vector<V3> vPoints;
    for (size_t i = 0; i < n; ++i) {
        vPoints.emplace_back(2.0f * float(random() % 100000) / 100000.0f, float(random() % 100000) / 100000.0f, 0.0f);
    }
    return vPoints;
}

std::vector<V3> LayerUVs(const UVLayerMesh& layer)
{
    std::vector<V3> vUVs;
    for (auto it = layer.VerticesBegin(); it != layer.VerticesEnd(); ++it) {
        vUVs.push_back(layer.GetVertexRef(*it));
    }
    return vUVs;
}

TEST(MaterialUtilsTest, CopiedIslandTexturesShowTheSameColours)
{
    auto pSurface = MakeTexturedStrip();
    UVLayerMesh& layer = *pSurface->GetUVLayer(0, false);
    const std::vector<V3> vPoints = RandomSurfacePoints(20);
    std::vector<V4> vBefore;
    for (const V3& p : vPoints) {
        vBefore.push_back(MU::SampleSurfaceColor(*pSurface, p));
    }
    xgm::DebugOutputCapture capture;
    ASSERT_TRUE(MU::CopyComponentTextures(layer, pSurface->GetMaterialSet(), {0, 1, 2, 3}, 2));
    EXPECT_NE(capture.Text().find("Component 1 has 2 faces (ROI has 4, uvlayer has 4)\n"), std::string::npos);

    // Each island now reads a copy of its own texels, outside material 0.
    for (unsigned t = 0; t < 4; ++t) {
        EXPECT_NE(layer.GetTriangleGroup(t), 0u) << t;
        EXPECT_TRUE(pSurface->GetMaterialSet()->GetMaterial(int32_t(layer.GetTriangleGroup(t))));
    }
    // The islands' UV boxes do not overlap: in a shared atlas each reads its own texels.
    const std::vector<V3> vUVs = LayerUVs(layer);
    if (layer.GetTriangleGroup(0u) == layer.GetTriangleGroup(2u)) {
        float fLeftMax[2] = {-1.0f, -1.0f}, fRightMin[2] = {2.0f, 2.0f}, fLeftMin[2] = {2.0f, 2.0f},
              fRightMax[2] = {-1.0f, -1.0f};
        for (size_t v = 0; v < 8; ++v) {
            for (int k = 0; k < 2; ++k) {
                if (v < 4) {
                    fLeftMin[k] = std::min(fLeftMin[k], vUVs[v][k]);
                    fLeftMax[k] = std::max(fLeftMax[k], vUVs[v][k]);
                } else {
                    fRightMin[k] = std::min(fRightMin[k], vUVs[v][k]);
                    fRightMax[k] = std::max(fRightMax[k], vUVs[v][k]);
                }
            }
        }
        const bool bApart = fLeftMax[0] <= fRightMin[0] || fRightMax[0] <= fLeftMin[0] ||
                            fLeftMax[1] <= fRightMin[1] || fRightMax[1] <= fLeftMin[1];
        EXPECT_TRUE(bApart);
    }
    for (size_t i = 0; i < vPoints.size(); ++i) {
        const V4 after = MU::SampleSurfaceColor(*pSurface, vPoints[i]);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(after[k], vBefore[i][k], 1.0f / 255.0f + 1e-6f) << "point " << i << " channel " << k;
        }
    }
}

TEST(MaterialUtilsTest, IslandWithoutMaterialOnItsFirstTriangleIsSkipped)
{
    auto pSurface = MakeTexturedStrip();
    UVLayerMesh& layer = *pSurface->GetUVLayer(0, false);
    layer.SetTriangleGroup(0u, xgm::IMesh::InvalidID);
    const std::vector<V3> vBefore = LayerUVs(layer);
    ASSERT_TRUE(MU::CopyComponentTextures(layer, pSurface->GetMaterialSet(), {0, 1, 2, 3}, 2));
    const std::vector<V3> vAfter = LayerUVs(layer);
    // The left island (UV vertices 0-3) is untouched, the right one moved.
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(vAfter[v], vBefore[v]);
    }
    EXPECT_EQ(layer.GetTriangleGroup(1u), 0u);
    EXPECT_NE(layer.GetTriangleGroup(2u), 0u);
    EXPECT_NE(vAfter[4], vBefore[4]);
}

TEST(MaterialUtilsTest, ResampleLoopSplitsEdgesLongerThanTheSpacing)
{
    // UV edges of 2.5, 0.5 and about 2.55 spacings.
    xgm::BoundaryLoop loop;
    loop.positions = {V3(0, 0, 0), V3(2.5f, 0, 0), V3(3, 0, 0)};
    loop.normals = {V3(0, 0, 1), V3(0, 0, 1), V3(0, 0, 1)};
    loop.uvs = {V2(0, 0), V2(2.5f, 0), V2(3, 0)};
    xgm::BoundaryLoop out;
    MU::ResampleLoop(loop, 1.0f, out);
    ASSERT_GE(out.uvs.size(), 4u);
    EXPECT_FLOAT_EQ(out.uvs[0][0], 0.0f);
    EXPECT_FLOAT_EQ(out.uvs[1][0], 2.5f / 3.0f);
    EXPECT_FLOAT_EQ(out.uvs[2][0], 5.0f / 3.0f);
    EXPECT_FLOAT_EQ(out.uvs[3][0], 2.5f);  // the short edge: its start only
    EXPECT_EQ(out.positions.size(), out.uvs.size());
    EXPECT_EQ(out.normals.size(), out.uvs.size());

    // Every edge shorter than the spacing: the loop's own points.
    xgm::BoundaryLoop same;
    MU::ResampleLoop(loop, 10.0f, same);
    ASSERT_EQ(same.uvs.size(), 3u);
    EXPECT_EQ(same.uvs[1], loop.uvs[1]);
}

// A one-colour textured surface (the strip, its map all c) and a square
// patch mesh beside it whose UVs cover [0.3, 0.3 + w] x [0.3, 0.3 + h].
struct PatchFixture
{
    std::shared_ptr<GSurface> pSurface = MakeTexturedStrip();
    VFTriangleMesh patch;
    UVLayerMesh patchUVs;

    PatchFixture(float w, float h)
    {
        auto pMap = pSurface->GetMaterialSet()->GetMaterial(0)->DiffuseMap();
        for (unsigned char& b : pMap->Bytes()) {
            b = 200;
        }
        pSurface->GetMaterialSet()->SetDefaultTextureSize(4096);
        meshtest::AddGrid(patch, 1, 1);
        patchUVs.SetBaseMesh(&patch);
        for (auto it = patch.VerticesBegin(); it != patch.VerticesEnd(); ++it) {
            const V3& p = patch.GetVertexRef(*it);
            patchUVs.AppendVertex(V3(0.3f + w * p[0], 0.3f + h * p[1], 0.0f));
        }
        for (unsigned t = 0; t < 2; ++t) {
            unsigned v[3];
            patch.GetTriangle(t, v);
            patchUVs.InsertTriangle(t, v[0], v[1], v[2]);
        }
    }
};

TEST(MaterialUtilsTest, SquarePatchBakesA130TexelTextureOfTheBoundaryColour)
{
    PatchFixture f(0.2f, 0.2f);
    std::shared_ptr<Image> pImage;
    V2 vOrigin(-1.0f, -1.0f);
    MU::BuildPatchTexture(*f.pSurface, {}, f.patch, f.patchUVs, pImage, nullptr, &vOrigin);
    ASSERT_TRUE(pImage);
    EXPECT_EQ(pImage->Width(), 130u);
    EXPECT_EQ(pImage->Height(), 130u);
    EXPECT_EQ(vOrigin, V2(0.0f, 0.0f));
    // The middle shows the surface's colour.
    const unsigned char* pMiddle = pImage->GetPixel(64, 64);
    EXPECT_NEAR(pMiddle[0], 200, 1);
    EXPECT_NEAR(pMiddle[1], 200, 1);

    // Placed: the UVs span exactly the 128 texels from the packing position.
    std::vector<unsigned> vTriangles = {0, 1};
    ASSERT_TRUE(MU::PlacePatchTexture(pImage, *f.pSurface, f.patchUVs, vTriangles, vOrigin));
    const int32_t nMaterial = int32_t(f.patchUVs.GetTriangleGroup(0u));
    auto pMaterial = f.pSurface->GetMaterialSet()->GetMaterial(nMaterial);
    ASSERT_TRUE(pMaterial && pMaterial->DiffuseMap());
    const float W = float(pMaterial->DiffuseMap()->Width());
    Wm4::AxisAlignedBox2f box;
    f.patchUVs.GetBounds2D(box);
    EXPECT_NEAR((box.Max[0] - box.Min[0]) * W, 128.0f, 1e-2f);
    EXPECT_NEAR((box.Max[1] - box.Min[1]) * W, 128.0f, 1e-2f);
}

TEST(MaterialUtilsTest, WidePatchIsPlacedOnTheBakedRowsItCovers)
{
    // Twice as wide as high: centred in v, the bake's grid starts at row 30
    // (the patch's lower edge is at row 32 of the patch square).
    PatchFixture f(0.2f, 0.1f);
    std::shared_ptr<Image> pImage;
    V2 vOrigin;
    MU::BuildPatchTexture(*f.pSurface, {}, f.patch, f.patchUVs, pImage, nullptr, &vOrigin);
    ASSERT_TRUE(pImage);
    EXPECT_FLOAT_EQ(vOrigin[1] * 4096.0f, 30.0f);
    std::vector<unsigned> vTriangles = {0, 1};
    ASSERT_TRUE(MU::PlacePatchTexture(pImage, *f.pSurface, f.patchUVs, vTriangles, vOrigin));
    auto pMaterial = f.pSurface->GetMaterialSet()->GetMaterial(int32_t(f.patchUVs.GetTriangleGroup(0u)));
    ASSERT_TRUE(pMaterial && pMaterial->DiffuseMap());
    const float W = float(pMaterial->DiffuseMap()->Width());
    Wm4::AxisAlignedBox2f box;
    f.patchUVs.GetBounds2D(box);
    // The lower edge lands on image row 2 above the packing position, the
    // upper one 64 rows higher; the image spans 64 + 2 + 2 rows.
    EXPECT_EQ(pImage->Height(), 68u);
    const float fLowRow = box.Min[1] * W;
    const float fHighRow = box.Max[1] * W;
    EXPECT_NEAR(fHighRow - fLowRow, 64.0f, 1e-2f);
    EXPECT_NEAR(std::fmod(fLowRow, 1.0f), 0.0f, 1e-2f);
}

TEST(MaterialUtilsTest, PatchTextureGivesTheExcludedTrianglesBackToTheOctree)
{
    PatchFixture f(0.2f, 0.2f);
    xgm::IMeshOctree& octree = f.pSurface->GetOctree();
    const V3 vQuery(1.7f, 0.6f, 0.5f);
    V3 vNearest;
    unsigned tBefore = xgm::IMesh::InvalidID;
    ASSERT_TRUE(octree.FindNearestPoint(vQuery, vNearest, tBefore));
    std::vector<unsigned> vBoxBefore;
    octree.CollectTrianglesInBox(Wm4::AxisAlignedBox3f(-1, 3, -1, 2, -1, 1), vBoxBefore);

    std::shared_ptr<Image> pImage;
    MU::BuildPatchTexture(*f.pSurface, {2, 3}, f.patch, f.patchUVs, pImage);
    ASSERT_TRUE(pImage);

    unsigned tAfter = xgm::IMesh::InvalidID;
    ASSERT_TRUE(octree.FindNearestPoint(vQuery, vNearest, tAfter));
    EXPECT_EQ(tAfter, tBefore);
    std::vector<unsigned> vBoxAfter;
    octree.CollectTrianglesInBox(Wm4::AxisAlignedBox3f(-1, 3, -1, 2, -1, 1), vBoxAfter);
    std::sort(vBoxBefore.begin(), vBoxBefore.end());
    std::sort(vBoxAfter.begin(), vBoxAfter.end());
    EXPECT_EQ(vBoxAfter, vBoxBefore);
}

TEST(MaterialUtilsTest, LoopColoursGiveAtLeastTwoSamples)
{
    auto pSurface = MakeTexturedStrip();
    // The boundary of the left cell, far shorter than the spacing.
    const std::vector<unsigned> vLoop = {0, 1, 4, 3};
    std::vector<xgm::LoopColorSample> vSamples;
    MU::SampleLoopColors(*pSurface, vLoop, 100.0f, vSamples, 0);
    EXPECT_EQ(vSamples.size(), 2u);
    vSamples.clear();
    MU::SampleLoopColors(*pSurface, vLoop, 0.5f, vSamples, 0);
    // Keys at the four walked vertices (arc lengths 0 to 3): 3 / 0.5 samples.
    EXPECT_EQ(vSamples.size(), 6u);
    EXPECT_FLOAT_EQ(vSamples[3].arcLength, 1.5f);
    EXPECT_EQ(vSamples[3].position, V3(1.0f, 0.5f, 0.0f));
    vSamples.clear();
    MU::SampleLoopVertexColors(*pSurface, vLoop, vSamples, 3);
    EXPECT_EQ(vSamples.size(), 7u);
}

TEST(MaterialUtilsTest, LoopTexelDensitySkipsPairsWithoutAnEdge)
{
    auto pSurface = MakeTexturedStrip();
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    const UVLayerMesh& layer = *pSurface->GetUVLayer(0, false);
    // Bottom edge of the left cell: 0.3 u over 1 unit, one textured triangle, 64 texels a unit.
    EXPECT_NEAR(MU::EstimateLoopTexelDensity(mesh, layer, pSurface->GetMaterialSet(), {0, 1}, false), 0.3f * 64.0f,
                1e-3f);
    // 0 and 2 share no edge: the pair is reported and left out; 2-1 is the
    // bottom edge of the right cell, 0.35 u over 1 unit.
    xgm::DebugOutputCapture capture;
    EXPECT_NEAR(MU::EstimateLoopTexelDensity(mesh, layer, pSurface->GetMaterialSet(), {0, 2, 1}, false),
                0.35f * 64.0f, 1e-3f);
    EXPECT_NE(capture.Text().find("ValidE(eID)"), std::string::npos);
    // No textured triangle at all.
    EXPECT_EQ(MU::EstimateLoopTexelDensity(mesh, layer, std::make_shared<MaterialSet>(), {0, 1}, false), -1.0f);
}

TEST(MaterialUtilsTest, TextureColoursBecomeVertexColours)
{
    auto pSurface = MakeTexturedStrip();
    auto pMap = pSurface->GetMaterialSet()->GetMaterial(0)->DiffuseMap();
    for (unsigned char& b : pMap->Bytes()) {
        b = 51;
    }
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    MU::TransferTextureToVertexColors(*pSurface->GetUVLayer(0, false), pSurface->GetMaterialSet(), mesh);
    V4 c;
    mesh.GetVertexColor(4, c);
    EXPECT_NEAR(c[0], 0.2f, 1e-5f);
    EXPECT_NEAR(c[3], 0.2f, 1e-5f);
    // Mean UV area per texel: each triangle 0.045 or 0.06125 of a unit / 64^2 texels.
    const float fMean = MU::ComputeMeanUVAreaPerTexel(*pSurface->GetUVLayer(0, false), pSurface->GetMaterialSet());
    EXPECT_NEAR(fMean, (0.045f + 0.06125f) / 2.0f / 4096.0f, 1e-9f);
    EXPECT_EQ(MU::ComputeMeanUVAreaPerTexel(*pSurface->GetUVLayer(0, false), std::make_shared<MaterialSet>()), 1.0f);
}

TEST(MaterialUtilsTest, PolygonInterpolationReproducesBoundaryValues)
{
    xgm::PolygonWeightsValueInterpUV interp;
    EXPECT_EQ(interp.Evaluate(0.5f, 0.5f), V4(0, 0, 0, 0));
    const V2 square[4] = {V2(0, 0), V2(1, 0), V2(1, 1), V2(0, 1)};
    for (const V2& p : square) {
        interp.m_weights.AddPoint(xgm::PolygonWeights<double>::Point(p[0], p[1]));
        interp.m_vValues.push_back(V4(p[0], p[1], 0.0f, 1.0f));
    }
    // Mean value weights reproduce a linear function.
    const V4 v = interp.Evaluate(0.25f, 0.75f);
    EXPECT_NEAR(v[0], 0.25f, 1e-5f);
    EXPECT_NEAR(v[1], 0.75f, 1e-5f);
    EXPECT_NEAR(v[3], 1.0f, 1e-5f);
}

}  // namespace
