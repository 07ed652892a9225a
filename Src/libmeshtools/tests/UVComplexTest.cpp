/*
 * Checks how UV strips are built from brush strokes, how overlapping strips share out their
 * triangles, and how the result is packed into a surface's UV layer with images and materials. The
 * partition and packing tests lay made-up strips with known UVs over a flat plate, so owners and
 * pixel sizes can be worked out by hand; the last test builds a strip from a stroke on a sphere.
 * Strips go through AddStrip into a complex, Partition returns a second complex, and
 * PackIntoUVLayer on that one writes into the shared surface. Undo is judged by comparing text
 * fingerprints of the surface.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "UVTools/UVComplex.h"
#include "SelectionTestUtil.h"
#include "UVLayerFingerprint.h"
#include "UVTools/UVStrip.h"
#include "UVTools/UVStripBuilder.h"
#include "image/Image.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "parameterization/MeshCurveExpMap.h"

namespace {

using fc::UVComplex;
using fc::UVStrip;
using fc::UVStripBuilder;
using xgm::GSurface;
using uvtest::Fingerprint;

// A band of long thin triangles between y = 0 and y = 1 with a middle row at
// y = 0.5 and uneven columns, as a CAD export of a thin plate gives: the lower
// half's triangles come first, then the upper half's.
struct Band
{
    // The complexes under test hold this same pointer, so packing changes the surface although the
    // tests declare their Band const: constness covers the pointer, not what it points to. Each
    // case that packs therefore makes a new Band.
    std::shared_ptr<GSurface> pSurface = std::make_shared<GSurface>();
    std::vector<unsigned> vLower, vUpper, vAll;

    Band()
    {
        const float aX[] = {0.0f, 0.3f, 1.7f, 2.2f, 4.0f};
        const float aY[] = {0.0f, 0.5f, 1.0f};
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        unsigned v[3][5];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 5; ++c) {
                v[r][c] = mesh.AppendVertex(Wm4::Vector3f(aX[c], aY[r], 0.0f));
            }
        }
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 4; ++c) {
                std::vector<unsigned>& vBand = r == 0 ? vLower : vUpper;
                // Two triangles per cell share the diagonal from v[r][c] to v[r + 1][c + 1], both
                // wound counter-clockwise seen from +z. Two rows of four cells give 16 triangles,
                // eight for each half.
                vBand.push_back(mesh.AppendTriangle(v[r][c], v[r][c + 1], v[r + 1][c + 1]));
                vBand.push_back(mesh.AppendTriangle(v[r][c], v[r + 1][c + 1], v[r + 1][c]));
            }
        }
        vAll = vLower;
        vAll.insert(vAll.end(), vUpper.begin(), vUpper.end());
    }

    // A strip over the triangles whose UVs are uv(x, y) of the surface
    // position, with a centre line of the given length.
    template <class UVOf>
    std::shared_ptr<UVStrip> Strip(const std::vector<unsigned>& vTriangles, float fLength, UVOf uvOf) const
    {
        auto pStrip = std::make_shared<UVStrip>();
        pStrip->fLength = fLength;
        pStrip->vTriangles = vTriangles;
        const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        MeshUtils::GetSubMesh(mesh, pStrip->StripMesh, vTriangles, &pStrip->VertexMap, &pStrip->TriangleMap, false);
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            // A surface vertex that no listed triangle uses has no strip id. A strip over vLower,
            // for instance, skips the five vertices at y = 1.
            const unsigned vStrip = pStrip->VertexMap.GetNew(vID);
            if (!mesh.IsVertex(vID) || vStrip == xgm::IDMap::InvalidID) {
                continue;
            }
            Wm4::Vector3f p;
            mesh.GetVertex(vID, p);
            pStrip->StripMesh.SetVertexAux(vStrip, uvOf(p[0], p[1]));
        }
        return pStrip;
    }
};

Wm4::Vector2f Plain(float x, float y) { return Wm4::Vector2f(x, y); }
// Puts v = 0 on the edge y = 1. A triangle with corners at y = 0, 0, 0.5 then lies at a mean |v|
// of 2.5 / 3 = 0.83, against 0.5 / 3 = 0.17 under Plain.
Wm4::Vector2f AlongTop(float x, float y) { return Wm4::Vector2f(x, y - 1.0f); }

TEST(UVComplex, PartitionGivesEachTriangleToTheNearerCentreLineAndTiesToTheEarlier)
{
    const Band band;
    struct Case
    {
        const char* szName;
        Wm4::Vector2f (*first)(float, float);
        Wm4::Vector2f (*second)(float, float);
        std::vector<unsigned> vFirst, vSecond;
    };
    const Case aCases[] = {
        {"lines along the bottom and the top", Plain, AlongTop, band.vLower, band.vUpper},
        {"lines along the top and the bottom", AlongTop, Plain, band.vUpper, band.vLower},
        {"the same line twice: the earlier strip keeps all", Plain, Plain, band.vAll, {}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        UVComplex complex(band.pSurface);
        complex.AddStrip(band.Strip(band.vAll, 4.0f, c.first));
        complex.AddStrip(band.Strip(band.vAll, 4.0f, c.second));
        const std::shared_ptr<UVComplex> pParts = complex.Partition();
        ASSERT_EQ(2u, pParts->GetStrips().size());
        EXPECT_EQ(band.pSurface, pParts->GetSurface());
        EXPECT_EQ(c.vFirst, pParts->GetStrips()[0]->vTriangles);
        EXPECT_EQ(c.vSecond, pParts->GetStrips()[1]->vTriangles);
        // The strips painted keep their triangles; the copies share no state.
        EXPECT_EQ(band.vAll, complex.GetStrips()[0]->vTriangles);
        // Partition shortens the vTriangles list but not the copied strip mesh, which keeps its
        // full triangle count even in the case where the second strip owns nothing.
        EXPECT_EQ(complex.GetStrips()[1]->StripMesh.GetTriangleCount(),
                  pParts->GetStrips()[1]->StripMesh.GetTriangleCount());
    }

    // A triangle that only one strip covers stays with it, however far.
    UVComplex complex(band.pSurface);
    complex.AddStrip(band.Strip(band.vLower, 4.0f, Plain));
    // Shifted by 0.1, this strip is farther from the lower triangles than the first one: corners
    // at y = 0, 0, 0.5 give a mean of 0.27 against 0.17. The upper triangles lie farther still,
    // yet have no other strip to go to.
    complex.AddStrip(band.Strip(band.vAll, 4.0f, [](float x, float y) { return Wm4::Vector2f(x, y + 0.1f); }));
    const std::shared_ptr<UVComplex> pParts = complex.Partition();
    EXPECT_EQ(band.vLower, pParts->GetStrips()[0]->vTriangles);
    EXPECT_EQ(band.vUpper, pParts->GetStrips()[1]->vTriangles);
}

// Pixel rectangle of the layer-0 triangles in the list, in map pixels.
Wm4::Vector4f PixelRect(const xgm::UVLayerMesh& layer, const std::vector<unsigned>& vTriangles, float fMapSize)
{
    // Starts inverted so that the first corner sets both bounds. An empty list would leave it that
    // way and give a size of minus infinity; the caller rules that out before the call.
    float aMin[2] = {FLT_MAX, FLT_MAX}, aMax[2] = {-FLT_MAX, -FLT_MAX};
    for (unsigned tID : vTriangles) {
        unsigned nTri[3];
        layer.GetTriangle(tID, nTri);
        for (unsigned vID : nTri) {
            Wm4::Vector3f p;
            layer.GetVertex(vID, p);
            for (int k = 0; k < 2; ++k) {
                aMin[k] = std::min(aMin[k], p[k] * fMapSize);
                aMax[k] = std::max(aMax[k], p[k] * fMapSize);
            }
        }
    }
    return Wm4::Vector4f(aMin[0], aMin[1], aMax[0] - aMin[0], aMax[1] - aMin[1]);
}

TEST(UVComplex, PackGivesImagesOfOnePixelScaleAndTheirMaterialsAsFaceGroups)
{
    const Band band;
    UVComplex complex(band.pSurface);
    // Extents 4 x 0.5 and 2 x 1: D = 4, so 256 pixels per UV unit.
    complex.AddStrip(band.Strip(band.vLower, 4.0f, Plain));
    complex.AddStrip(
        band.Strip(band.vUpper, 2.0f, [](float x, float y) { return Wm4::Vector2f(0.5f * x, 2.0f * (y - 0.5f)); }));
    // A strip whose UVs collapsed still gets a one-pixel image.
    complex.AddStrip(band.Strip({band.vLower[0]}, 0.0f, [](float, float) { return Wm4::Vector2f(0.0f, 0.0f); }));
    // In the collapsed strip every corner is at distance 0 from a line that is a single point, so
    // it wins its triangle from the lower strip, whose corners at v = 0, 0, 0.5 average 0.17. That
    // is why each of the three strips owns something in the loop below.
    const std::shared_ptr<UVComplex> pParts = complex.Partition();
    ASSERT_TRUE(pParts->PackIntoUVLayer());

    ASSERT_EQ(1u, band.pSurface->GetUVLayerCount());
    const xgm::UVLayerMesh& layer = *band.pSurface->GetUVLayer(0, false);
    const std::shared_ptr<xgm::MaterialSet> pMaterials = band.pSurface->GetMaterialSet();
    ASSERT_TRUE(pMaterials);
    struct Expected
    {
        float fWidth, fHeight;
    };
    // At 256 pixels per unit, 4 x 0.5 becomes 1024 x 128 and 2 x 1 becomes 512 x 256. The third
    // extent is 0 x 0 and is raised to one pixel.
    const Expected aExpected[] = {{1024.0f, 128.0f}, {512.0f, 256.0f}, {1.0f, 1.0f}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::vector<unsigned>& vTris = pParts->GetStrips()[i]->vTriangles;
        ASSERT_FALSE(vTris.empty());
        const unsigned nGroup = layer.GetTriangleGroup(vTris[0]);
        const std::shared_ptr<xgm::Material> pMaterial = pMaterials->GetMaterial(static_cast<int32_t>(nGroup));
        ASSERT_TRUE(pMaterial);
        for (unsigned tID : vTris) {
            EXPECT_EQ(nGroup, layer.GetTriangleGroup(tID));
        }
        const xgm::Image& map = *pMaterial->DiffuseMap();
        const float fMapSize = static_cast<float>(map.Width());
        const Wm4::Vector4f rect = PixelRect(layer, vTris, fMapSize);
        if (i < 2) {
            EXPECT_NEAR(aExpected[i].fWidth, rect[2], 1e-2);
            EXPECT_NEAR(aExpected[i].fHeight, rect[3], 1e-2);
        } else {
            EXPECT_NEAR(0.0f, rect[2], 1e-2);  // one pixel wide, but all corners on one point
        }
        // The image is painted in the strip's face-group colour.
        const Wm4::Vector4f vColor = MeshUtils::GetFaceGroupColor(static_cast<unsigned>(i + 1));
        // Samples the middle of the image by the expected size, since the collapsed strip measures
        // 0: there the added half pixel lands inside its single pixel.
        const unsigned char* pPixel = map.GetPixel(static_cast<uint32_t>(rect[0] + 0.5f * aExpected[i].fWidth),
                                                   static_cast<uint32_t>(rect[1] + 0.5f * aExpected[i].fHeight));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(vColor[k] * 255.0f, pPixel[k], 1.0f);
        }
    }
    // The band's triangles: the collapsed strip took none (the lower strip is
    // nearer or tied), every other one is in the layer.
    EXPECT_EQ(band.vAll.size(), layer.GetTriangleCount());
}

TEST(UVComplex, PackWithoutStripsCreatesTheLayerAndTheMaterialSetOnly)
{
    const Band band;
    UVComplex complex(band.pSurface);
    ASSERT_EQ(0u, band.pSurface->GetUVLayerCount());
    ASSERT_FALSE(band.pSurface->GetMaterialSet());
    EXPECT_TRUE(complex.Partition()->PackIntoUVLayer());
    ASSERT_EQ(1u, band.pSurface->GetUVLayerCount());
    EXPECT_EQ(0u, band.pSurface->GetUVLayer(0, false)->GetTriangleCount());
    EXPECT_EQ(0u, band.pSurface->GetUVLayer(0, false)->GetVertexCount());
    ASSERT_TRUE(band.pSurface->GetMaterialSet());
    EXPECT_EQ(0u, band.pSurface->GetMaterialSet()->GetMaterialCount());
    EXPECT_EQ(16u, band.pSurface->GetMesh()->GetTriangleCount());
}

TEST(UVComplex, PackRecordsOneSurfaceChangeThatUndoesAndRedoesItExactly)
{
    struct Case
    {
        const char* szName;
        bool bLayerBefore, bMaterialsBefore;
    };
    const Case aCases[] = {
        {"a bare surface", false, false},
        {"a textured surface", true, true},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        const Band band;
        GSurface& surface = *band.pSurface;
        // With an old layer and an old material in place, undo has to bring content back and not
        // merely remove what was added.
        if (c.bLayerBefore) {
            surface.GetUVLayer(0, true)->BuildFromVertexUVs(*surface.GetMesh(), 3);
        }
        if (c.bMaterialsBefore) {
            std::shared_ptr<xgm::MaterialSet> pSet = surface.GetMaterialSet(true);
            std::shared_ptr<xgm::Material> pOld = pSet->AddGeneratedMaterial(true, 64, false);
            ASSERT_TRUE(pOld);
            pOld->DiffuseMap()->Fill(Wm4::Vector4f(0.2f, 0.4f, 0.6f, 1.0f));
        }
        const std::string sBefore = Fingerprint(surface);

        UVComplex complex(band.pSurface);
        complex.AddStrip(band.Strip(band.vAll, 4.0f, Plain));
        // This centre line runs along y = 1, so the upper triangles go to this strip and the lower
        // ones stay with the first; both strips have something to pack.
        complex.AddStrip(band.Strip(band.vUpper, 4.0f, AlongTop));
        std::shared_ptr<xgm::SurfaceChange> pChange;
        ASSERT_TRUE(complex.Partition()->PackIntoUVLayer(&pChange));
        ASSERT_TRUE(pChange);
        const std::string sAfter = Fingerprint(surface);
        // Guards the comparisons below: if packing changed nothing, undo and redo would match
        // without doing any work.
        ASSERT_NE(sBefore, sAfter);

        // The second argument picks the direction, false for undo and true for redo. The second
        // undo, after the redo, shows that the change still holds its data once it has been used
        // both ways.
        pChange->Apply(surface, false, false);
        EXPECT_EQ(sBefore, Fingerprint(surface));
        pChange->Apply(surface, true, false);
        EXPECT_EQ(sAfter, Fingerprint(surface));
        pChange->Apply(surface, false, false);
        EXPECT_EQ(sBefore, Fingerprint(surface));
    }
}

// Frames on the unit sphere's equator from longitude 0 to fEnd (radians).
std::vector<xgm::Frame3f> EquatorStroke(size_t nFrames, float fEnd)
{
    std::vector<xgm::Frame3f> vFrames;
    for (size_t i = 0; i < nFrames; ++i) {
        // The last frame lies at fEnd with nFrames - 1 steps before it: 12 frames over pi / 2 are
        // pi / 22 = 0.143 apart. A single frame would divide 0 by 0, so it is placed at longitude
        // 0.
        const float fPhi = nFrames > 1 ? fEnd * static_cast<float>(i) / static_cast<float>(nFrames - 1) : 0.0f;
        const Wm4::Vector3f p(std::cos(fPhi), std::sin(fPhi), 0.0f);
        xgm::Frame3f frame(p);
        // On a unit sphere about the origin the position is also the outward normal.
        frame.AlignZAxis(p);
        vFrames.push_back(frame);
    }
    return vFrames;
}

TEST(UVStripBuilder, AStrokeBecomesAStripAlongItsCentreLineAndAClickBecomesNone)
{
    auto pSurface = std::make_shared<GSurface>();
    seltest::MakeSphere(*pSurface->GetMesh(), 24, 48);
    pSurface->UpdateSpatialStructures(false, true, false);
    xgm::MeshCurveExpMap curveMap;
    curveMap.SetSurface(pSurface->GetMesh());

    struct Case
    {
        const char* szName;
        std::vector<xgm::Frame3f> vFrames;
    };
    // Three frames at one point: as many as a short stroke has, but without length, so the builder
    // cannot decide by the count alone.
    std::vector<xgm::Frame3f> vStill = EquatorStroke(1, 0.0f);
    vStill.push_back(vStill.front());
    vStill.push_back(vStill.front());
    const Case aNoStrip[] = {
        {"no frames", {}},
        {"a click", EquatorStroke(1, 0.0f)},
        {"a press held still", vStill},
        {"a stroke shorter than the epsilon", EquatorStroke(3, 1e-6f)},
    };
    for (const Case& c : aNoStrip) {
        SCOPED_TRACE(c.szName);
        // The refused strokes share one curveMap with the real stroke below, so they must also
        // leave it usable.
        EXPECT_FALSE(UVStripBuilder::Build(*pSurface, curveMap, c.vFrames, 0.2f));
    }

    // A quarter of the equator, painted with twelve stamps.
    const float fQuarter = 0.5f * 3.14159265f;
    const std::shared_ptr<UVStrip> pStrip = UVStripBuilder::Build(*pSurface, curveMap, EquatorStroke(12, fQuarter), 0.2f);
    ASSERT_TRUE(pStrip);
    EXPECT_FLOAT_EQ(0.2f, pStrip->fRadius);
    // The resampled stroke leaves its end point out: at most one step short.
    EXPECT_GT(pStrip->fLength, fQuarter * 10.0f / 11.0f * 0.95f);
    // With pi / 2 = 1.571 the length must lie between 1.357 and 1.587: twelve stamps make eleven
    // steps, one of which may be missing, and a few percent are left for the flat facets.
    EXPECT_LT(pStrip->fLength, fQuarter * 1.01f);
    ASSERT_FALSE(pStrip->vTriangles.empty());
    EXPECT_EQ(pStrip->vTriangles.size(), pStrip->StripMesh.GetTriangleCount());
    EXPECT_EQ(pStrip->vCurveFrames.size(), pStrip->vCurveTriangles.size());
    for (size_t i = 1; i + 1 < pStrip->vCurveFrames.size(); ++i) {
        const xgm::Frame3f& frame = pStrip->vCurveFrames[i];
        EXPECT_NEAR(1.0f, frame.GetOrigin().Length(), 0.02f);
        // X along the equator, Z outward.
        EXPECT_NEAR(0.0f, frame.GetAxisX()[2], 0.05f);
        EXPECT_GT(frame.GetZAxis().Dot(frame.GetOrigin()), 0.95f);
    }
    // Every strip vertex: u within the stroke (plus the radius), |v| within the radius.
    const xgm::VFTriangleMesh& mesh = pStrip->StripMesh;
    float fMaxU = -FLT_MAX, fMaxV = 0.0f;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        const Wm4::Vector2f& uv = mesh.GetVertexAux(vID);
        // 0.3 is 1.5 times the radius, which leaves room for triangles that stick out over the
        // edge of the band.
        EXPECT_GT(uv[0], -0.3f);
        EXPECT_LT(uv[0], pStrip->fLength + 0.3f);
        EXPECT_LT(std::fabs(uv[1]), 0.3f);
        fMaxU = std::max(fMaxU, uv[0]);
        fMaxV = std::max(fMaxV, std::fabs(uv[1]));
    }
    // The UVs span the stroke and reach across the band.
    EXPECT_GT(fMaxU, 0.9f * pStrip->fLength);
    EXPECT_GT(fMaxV, 0.1f);
    // It packs: the layout sees one strip of the widest extent.
    UVComplex complex(pSurface);
    // A lone strip has no rival, so the partition leaves it every triangle and the layer's count
    // must equal the strip's.
    complex.AddStrip(pStrip);
    EXPECT_TRUE(complex.Partition()->PackIntoUVLayer());
    EXPECT_EQ(pStrip->vTriangles.size(), pSurface->GetUVLayer(0, false)->GetTriangleCount());
}

}  // namespace
