// The UV layout tool in a real tool manager: strokes painted through the
// calls its UI makes (queued stamps taken over before each frame), the stamp
// region under the brush and stamps on a side turned away from the camera,
// overlapping strips resolved to the nearer centre line, images of one pixel
// scale whose materials become the face groups, accept as one undo step,
// cancel, clicks that build no strip, a face of a coarse box, images that do
// not fit, the brush size and the builder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "CancellingProgressDisplay.h"
#include "Core/ActionHistory.h"
#include "Core/ToolTypeIds.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "UVLayerFingerprint.h"
#include "UVTools/UVComplex.h"
#include "UVTools/UVLayoutTool.h"
#include "UVTools/UVLayoutToolBuilder.h"
#include "UVTools/UVStrip.h"
#include "UVTools/UVStripBuilder.h"
#include "UserModelMeshes.h"
#include "image/Image.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshUtilsEdits.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;
using uvtest::Fingerprint;

// A unit sphere of 24 x 48 (2208 triangles, poles on the z axis), or a
// 12-triangle box of side 2, both about the origin.
std::shared_ptr<MeshSO> MakeObject(bool bBox = false)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    if (bBox) {
        usermodels::AddCoarseBox(*pSurface->GetMesh(), V3(-1, -1, -1), V3(1, 1, 1));
    } else {
        // 24 rows of 48 columns: two polar caps of 48 triangles and 22 rows of 96 between them,
        // 2208 in all. The accept test counts on this number.
        usermodels::AddLatLongSphere(*pSurface->GetMesh(), 24, 48, 1.0f);
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Points on the sphere: along the equator at longitudes from a to b, or
// along the meridian through +x at latitudes from a to b (radians).
std::vector<V3> Equator(float a, float b, int n = 12)
{
    std::vector<V3> v;
    for (int i = 0; i < n; ++i) {
        // Both ends are included, so n must be at least 2: with n = 1 this would divide 0 by 0.
        // From -0.5 to 0.5 the default 12 points are 1 / 11 = 0.09 apart, less than half the brush
        // radius the rig sets.
        const float q = a + (b - a) * static_cast<float>(i) / static_cast<float>(n - 1);
        v.emplace_back(std::cos(q), std::sin(q), 0.0f);
    }
    return v;
}
// Meets the equator at (1, 0, 0) for angle 0, which lets the tests cross two strokes in the middle
// of the camera's view. Here too n must be at least 2.
std::vector<V3> Meridian(float a, float b, int n = 12)
{
    std::vector<V3> v;
    for (int i = 0; i < n; ++i) {
        const float q = a + (b - a) * static_cast<float>(i) / static_cast<float>(n - 1);
        v.emplace_back(std::cos(q), 0.0f, std::sin(q));
    }
    return v;
}

// A tools context with the UV layout builder and a camera on +x looking at
// the origin, brush radius 0.2.
struct LayoutRig : ManagerRig
{
    std::shared_ptr<xgm::Camera> pCamera = std::make_shared<xgm::Camera>();

    LayoutRig()
    {
        pManager->GetToolRegistry()->ReserveID(UVLayoutTool::TypeID);
        pManager->GetToolRegistry()->RegisterBuilder(UVLayoutTool::TypeID, std::make_shared<UVLayoutToolBuilder>());
        pCamera->SetPerspective(40.0f, 1.0f, 0.1f, 100.0f);
        pCamera->SetViewport(0, 0, 200, 200);
        // The axes form a right-handed frame, X x Y = Z, with Z pointing from the eye at x = 5 to
        // the origin. From there a unit sphere shows its points up to acos(1 / 5) = 1.37 radians
        // away from the +x axis, which tells what the tests below may treat as turned away.
        const V3 vEye(5.0f, 0.0f, 0.0f), vX(0.0f, -1.0f, 0.0f), vY(0.0f, 0.0f, 1.0f), vZ(-1.0f, 0.0f, 0.0f);
        pCamera->SetFrames(vEye, vX, vY, vZ, vEye, vX, vY, vZ);
        pManager->SetCamera(pCamera);
        pManager->GetBrushSettingsManager()->SetBrushSize(0.2f);
    }
    // The tool gets its target through the selection, so the object is selected, alone, before the
    // activation. The history guards on either side of the activation keep it apart from what the
    // test does next.
    std::shared_ptr<UVLayoutTool> Start(const std::shared_ptr<MeshSO>& pObject)
    {
        pScene->AddSceneObject(pObject, false);
        pScene->ClearSelection();
        pScene->SelectObject(pObject, false, false);
        pHistory->PushInteractionGuard();
        auto pTool = std::dynamic_pointer_cast<UVLayoutTool>(Activate(UVLayoutTool::TypeID, pScene->GetSelection()));
        pHistory->PushInteractionGuard();
        return pTool;
    }
};

// Puts the brush on the surface point nearest p.
void MoveBrush(UVLayoutTool& tool, const V3& p, int x = 0)
{
    xgm::Frame3f frame;
    unsigned tID = 0;
    // Supplies the surface frame and the triangle that SetBrushPosition needs. A failing ASSERT
    // leaves only this helper, not the function that called it.
    ASSERT_TRUE(UVStripBuilder::ProjectToSurface(*tool.GetTargetSO()->GetSurface(), p, frame, tID));
    tool.SetBrushPosition(x, 0, frame, tID);
}

// A stroke as the UI paints it: a press, a drag event per further point with
// a frame drawn after each, a release.
void Paint(UVLayoutTool& tool, const std::vector<V3>& vPoints)
{
    tool.ResetStroke();
    ASSERT_TRUE(tool.BeginStroke());
    for (size_t i = 0; i < vPoints.size(); ++i) {
        MoveBrush(tool, vPoints[i], static_cast<int>(i));
        tool.QueueStamp(1);
        // A queued stamp joins the stroke in this call, not in QueueStamp. Calling it once per
        // point stands for one drawn frame per drag event.
        tool.PreRenderUpdate();
    }
    // This call builds the strip. It must return true for a click as well, since the strokes that
    // build no strip are also painted through here.
    ASSERT_TRUE(tool.EndStroke());
}

// Distance of a UV to the segment from (0, 0) to (L, 0).
float ToCentreLine(const Wm4::Vector2f& uv, float L)
{
    // Clamping u makes a point beyond either end measure to that end: with L = 1, the UV (1.3,
    // 0.4) clamps to u = 1 and gives hypot(0.3, 0.4) = 0.5.
    const float u = std::max(0.0f, std::min(uv[0], L));
    return std::hypot(uv[0] - u, uv[1]);
}

// The strip (0 or 1) nearer to the triangle, by the mean over its corners;
// the earlier on ties; -1 for a triangle of neither.
int NearerStrip(const UVStrip& a, const UVStrip& b, unsigned tID)
{
    // FLT_MAX marks a strip that does not contain the triangle, so a lone owner wins whatever its
    // distance, and two marks mean no owner.
    float aDistance[2] = {FLT_MAX, FLT_MAX};
    const UVStrip* aStrip[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        const std::vector<unsigned>& v = aStrip[i]->vTriangles;
        if (std::find(v.begin(), v.end(), tID) == v.end()) {
            continue;
        }
        unsigned nTri[3];
        aStrip[i]->StripMesh.GetTriangle(aStrip[i]->TriangleMap.GetNew(tID), nTri);
        float fSum = 0.0f;
        for (unsigned vID : nTri) {
            fSum += ToCentreLine(aStrip[i]->StripMesh.GetVertexAux(vID), aStrip[i]->fLength);
        }
        aDistance[i] = fSum / 3.0f;
    }
    if (aDistance[0] == FLT_MAX && aDistance[1] == FLT_MAX) {
        return -1;
    }
    // Strictly less, so equal distances give 0, the earlier strip. With <= the case of two equal
    // strokes would expect every triangle at the later one.
    return aDistance[1] < aDistance[0] ? 1 : 0;
}

// Box of a strip's UV extent.
Wm4::Vector2f Extent(const UVStrip& strip)
{
    // Covers every vertex of the strip mesh, not only those of triangles the strip keeps after a
    // partition, because the image size follows the whole painted strip.
    float aMin[2] = {FLT_MAX, FLT_MAX}, aMax[2] = {-FLT_MAX, -FLT_MAX};
    const xgm::VFTriangleMesh& mesh = strip.StripMesh;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            for (int k = 0; k < 2; ++k) {
                aMin[k] = std::min(aMin[k], mesh.GetVertexAux(vID)[k]);
                aMax[k] = std::max(aMax[k], mesh.GetVertexAux(vID)[k]);
            }
        }
    }
    return Wm4::Vector2f(aMax[0] - aMin[0], aMax[1] - aMin[1]);
}

// Works out each triangle's owner from the painted strips alone, then looks for the same owner in
// the layer after the accept, where it is read from the vertex ids.
TEST(UVLayoutToolTest, StripsPaintedAcrossTheSameTrianglesGiveEachToTheNearerCentreLine)
{
    struct Case
    {
        const char* szName;
        std::vector<V3> vFirst, vSecond;
    };
    const Case aCases[] = {
        {"crossing strokes", Equator(-0.5f, 0.5f), Meridian(-0.5f, 0.5f)},
        {"side by side, nearer than the brush radius", Equator(-0.5f, 0.5f), Equator(-0.5f, 0.5f, 10)},
        {"the same stroke twice: ties to the earlier", Equator(-0.5f, 0.5f), Equator(-0.5f, 0.5f)},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        LayoutRig rig;
        const std::shared_ptr<MeshSO> pObject = MakeObject();
        const std::shared_ptr<UVLayoutTool> pTool = rig.Start(pObject);
        ASSERT_NE(pTool, nullptr);
        Paint(*pTool, c.vFirst);
        std::vector<V3> vSecond = c.vSecond;
        if (std::string(c.szName).find("side by side") == 0) {
            for (V3& p : vSecond) {
                // Lifts the stroke to latitude 0.15 while keeping it on the unit sphere: cos(0.15)
                // scales x and y, and sin(0.15) becomes z. Both bands reach about 0.2 to each
                // side, so they overlap roughly between latitudes -0.05 and 0.2, with the border
                // between the owners near 0.075.
                p = V3(std::cos(0.15f) * p[0], std::cos(0.15f) * p[1], std::sin(0.15f));
            }
        }
        Paint(*pTool, vSecond);
        const std::shared_ptr<UVComplex> pComplex = pTool->GetComplex();
        ASSERT_EQ(2u, pComplex->GetStrips().size());
        // Both strips keep their full painted lists after the accept, because the partition works
        // on copies; NearerStrip relies on that below.
        const UVStrip& a = *pComplex->GetStrips()[0];
        const UVStrip& b = *pComplex->GetStrips()[1];
        std::set<unsigned> sAll(a.vTriangles.begin(), a.vTriangles.end());
        size_t nShared = 0;
        for (unsigned tID : b.vTriangles) {
            // insert reports false for a triangle the first strip already holds, so nShared counts
            // the overlap while sAll grows to the union. Without an overlap the test would decide
            // nothing about nearness.
            nShared += sAll.insert(tID).second ? 0 : 1;
        }
        ASSERT_GT(nShared, 0u) << "the strips overlap";

        rig.pManager->AcceptActiveTool();
        EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
        const xgm::UVLayerMesh& layer = *pObject->GetSurface()->GetUVLayer(0, false);
        // One layer triangle per strip triangle: no triangle in two strips.
        EXPECT_EQ(sAll.size(), layer.GetTriangleCount());
        // The first strip's layer vertices come first.
        const unsigned nFirst = a.StripMesh.GetVertexCount();
        size_t aOwned[2] = {0, 0};
        for (unsigned tID : sAll) {
            const int nOwner = NearerStrip(a, b, tID);
            ASSERT_TRUE(layer.IsTriangle(tID));
            unsigned nTri[3];
            layer.GetTriangle(tID, nTri);
            // Each strip adds all vertices of its mesh to the layer, also those of triangles it
            // lost, and does so in strip order. An id below the first strip's vertex count
            // therefore belongs to strip 0.
            for (unsigned vID : nTri) {
                EXPECT_EQ(nOwner, vID < nFirst ? 0 : 1) << tID;
            }
            ++aOwned[nOwner];
        }
        if (std::string(c.szName).find("ties") != std::string::npos) {
            EXPECT_EQ(0u, aOwned[1]);
        } else {
            EXPECT_GT(aOwned[0], 0u);
            EXPECT_GT(aOwned[1], 0u);
        }
    }
}

TEST(UVLayoutToolTest, ImagesShareOnePixelScaleAndTheirMaterialsBecomeTheFaceGroups)
{
    LayoutRig rig;
    const std::shared_ptr<MeshSO> pObject = MakeObject();
    const std::shared_ptr<UVLayoutTool> pTool = rig.Start(pObject);
    // A long stroke and a short one across it.
    Paint(*pTool, Equator(-0.7f, 0.7f, 16));
    Paint(*pTool, Meridian(-0.3f, 0.2f, 6));
    const std::shared_ptr<UVComplex> pComplex = pTool->GetComplex();
    ASSERT_EQ(2u, pComplex->GetStrips().size());
    std::vector<Wm4::Vector2f> vExtent;
    float D = 0.0f;
    for (const auto& pStrip : pComplex->GetStrips()) {
        vExtent.push_back(Extent(*pStrip));
        D = std::max({D, vExtent.back()[0], vExtent.back()[1]});
    }
    rig.pManager->AcceptActiveTool();

    const std::shared_ptr<xgm::GSurface> pSurface = pObject->GetSurface();
    const xgm::UVLayerMesh& layer = *pSurface->GetUVLayer(0, false);
    const std::shared_ptr<xgm::MaterialSet> pMaterials = pSurface->GetMaterialSet();
    ASSERT_NE(pMaterials, nullptr);
    // Repeats the partition made by the accept, to learn which triangles each strip got. This
    // works because partitioning leaves the painted strips as they were.
    const std::shared_ptr<UVComplex> pParts = pComplex->Partition();
    unsigned nFirstVertex = 0;
    int nLongest = 0;
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const UVStrip& strip = *pParts->GetStrips()[i];
        const std::vector<unsigned>& vTris = strip.vTriangles;
        ASSERT_FALSE(vTris.empty());
        const unsigned nGroup = layer.GetTriangleGroup(vTris[0]);
        for (unsigned tID : vTris) {
            EXPECT_EQ(nGroup, layer.GetTriangleGroup(tID));
        }
        const std::shared_ptr<xgm::Material> pMaterial = pMaterials->GetMaterial(static_cast<int32_t>(nGroup));
        ASSERT_NE(pMaterial, nullptr);
        ASSERT_NE(pMaterial->DiffuseMap(), nullptr);
        const xgm::Image& map = *pMaterial->DiffuseMap();
        // The strip's layer vertices span its image's rectangle.
        float aMin[2] = {FLT_MAX, FLT_MAX}, aMax[2] = {-FLT_MAX, -FLT_MAX};
        const unsigned nCount = strip.StripMesh.GetVertexCount();
        // Walks the layer by vertex ranges, since the strips follow one another there with all
        // their vertices. Going through vTris instead could miss vertices of triangles lost to the
        // other strip and measure too small a box.
        for (unsigned vID = nFirstVertex; vID < nFirstVertex + nCount; ++vID) {
            V3 p;
            layer.GetVertex(vID, p);
            for (int k = 0; k < 2; ++k) {
                aMin[k] = std::min(aMin[k], p[k]);
                aMax[k] = std::max(aMax[k], p[k]);
            }
        }
        nFirstVertex += nCount;
        const float fWidth = (aMax[0] - aMin[0]) * static_cast<float>(map.Width());
        const float fHeight = (aMax[1] - aMin[1]) * static_cast<float>(map.Height());
        // Pixels per UV unit, the same for both strips: with D = 1.6, an extent of 0.8 gives 512
        // pixels. Sizes are rounded down to whole pixels but not below 1, and the tolerance of
        // 1.01 lets one pixel of rounding pass.
        const double fScale = 1024.0 / D;
        EXPECT_NEAR(std::max(1.0, std::floor(vExtent[i][0] * fScale)), fWidth, 1.01);
        EXPECT_NEAR(std::max(1.0, std::floor(vExtent[i][1] * fScale)), fHeight, 1.01);
        EXPECT_LE(std::max(fWidth, fHeight), 1024.01f);
        nLongest = std::max(nLongest, static_cast<int>(std::lround(std::max(fWidth, fHeight))));
        // Painted in the strip's face-group colour.
        const Wm4::Vector4f vColor = MeshUtils::GetFaceGroupColor(static_cast<unsigned>(i + 1));
        const unsigned char* pPixel =
            map.GetPixel(static_cast<uint32_t>(0.5f * (aMin[0] + aMax[0]) * static_cast<float>(map.Width())),
                         static_cast<uint32_t>(0.5f * (aMin[1] + aMax[1]) * static_cast<float>(map.Height())));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(vColor[k] * 255.0f, pPixel[k], 1.0f);
        }
    }
    // The widest strip gets the longest side.
    EXPECT_GE(nLongest, 1023);
}

TEST(UVLayoutToolTest, StampsWaitForTheFrameAndOneTurnedAwayComputesNoRegionButJoinsTheStroke)
{
    LayoutRig rig;
    const std::shared_ptr<MeshSO> pObject = MakeObject();
    const std::shared_ptr<UVLayoutTool> pTool = rig.Start(pObject);
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();

    // Facing the camera: the region out to 1.5 r, the stamp triangles within r.
    MoveBrush(*pTool, V3(1, 0, 0));
    EXPECT_TRUE(pTool->UpdateStampRegion());
    // A copy, because the region is computed anew for the next brush position. The rising order
    // checked below is what binary_search needs.
    const std::vector<unsigned> vRegion = pTool->GetRegionTriangles();
    ASSERT_FALSE(vRegion.empty());
    EXPECT_TRUE(std::is_sorted(vRegion.begin(), vRegion.end()));
    ASSERT_EQ(1u, pTool->GetComputedStamp().size());
    const V3 vCentre = pTool->GetComputedStamp()[0].GetOrigin();
    const std::vector<unsigned>& vStamp = pTool->GetStampTriangles();
    ASSERT_GT(vStamp.size(), 1u);
    // Stops before the last entry, so that one is not held to the region or the radius; the size
    // check above makes sure that at least one other triangle is tested.
    for (size_t k = 0; k + 1 < vStamp.size(); ++k) {
        EXPECT_TRUE(std::binary_search(vRegion.begin(), vRegion.end(), vStamp[k]));
        unsigned nTri[3];
        mesh.GetTriangle(vStamp[k], nTri);
        for (unsigned vID : nTri) {
            V3 p;
            mesh.GetVertex(vID, p);
            EXPECT_LE((p - vCentre).Length(), 0.2f * 1.05f);
        }
    }
    EXPECT_LT(vStamp.size(), vRegion.size());

    // Turned away: no region, no computed stamp.
    MoveBrush(*pTool, V3(-1, 0, 0));
    // At (-1, 0, 0) the outward normal points away from the eye at x = 5. The failed update must
    // also drop the stamp computed for the former position.
    EXPECT_FALSE(pTool->UpdateStampRegion());
    EXPECT_TRUE(pTool->GetComputedStamp().empty());

    // A one-stamp stroke there: the stamp waits for the frame, then joins.
    pTool->ResetStroke();
    pTool->BeginStroke();
    EXPECT_TRUE(pTool->IsStrokeActive());
    pTool->QueueStamp(0);
    EXPECT_TRUE(pTool->GetStrokeFrames().empty());
    ASSERT_EQ(1u, pTool->GetQueuedStamps().size());
    EXPECT_EQ(0, pTool->GetQueuedStamps()[0].nFlag);
    pTool->PreRenderUpdate();
    EXPECT_TRUE(pTool->GetQueuedStamps().empty());
    EXPECT_EQ(1u, pTool->GetStrokeFrames().size());
    EXPECT_EQ(1u, pTool->GetScreenStroke().size());
    pTool->EndStroke();
    EXPECT_FALSE(pTool->IsStrokeActive());
    EXPECT_TRUE(pTool->GetComplex()->GetStrips().empty()) << "a click builds no strip";

    // A stroke over the silhouette: its stamps past it join it too.
    const std::vector<V3> vOver = Equator(1.1f, 1.8f, 12);
    // The points are 0.7 / 11 = 0.064 apart. With the eye at x = 5 the silhouette is at acos(1 /
    // 5) = 1.37 radians, so the five points from 1.1 to 1.35 face the camera and the seven from
    // 1.42 to 1.8 do not.
    Paint(*pTool, vOver);
    ASSERT_EQ(1u, pTool->GetComplex()->GetStrips().size());
    const UVStrip& strip = *pTool->GetComplex()->GetStrips()[0];
    const V3& vEnd = strip.vCurveFrames.back().GetOrigin();
    // If the stamps turned away were dropped, the strip would end near 1.35. The bound is 1.6 and
    // not 1.8, which leaves room for a curve that stops a step or more short of the last point.
    EXPECT_GT(std::atan2(vEnd[1], vEnd[0]), 1.6f) << "the strip reaches past the silhouette";
    EXPECT_EQ(pTool->GetStrokeFrames().size(), strip.vCurveFrames.size());
    EXPECT_FLOAT_EQ(pTool->GetStrokeLength(), strip.fLength);
}

TEST(UVLayoutToolTest, ClicksAndStrokesWithoutLengthBuildNoStripAndAcceptWithoutStripsOnlyMakesTheLayer)
{
    LayoutRig rig;
    const std::shared_ptr<MeshSO> pObject = MakeObject();
    const std::shared_ptr<xgm::GSurface> pSurface = pObject->GetSurface();
    // A surface without a material set prints as materials -1 and one with an empty set as 0, so
    // the undo at the end must remove the set itself and not just its contents.
    const std::string sBefore = Fingerprint(*pSurface);
    const std::shared_ptr<UVLayoutTool> pTool = rig.Start(pObject);
    // In the third stroke the cosine of 1e-6 rounds to 1 in float, so its two points differ only
    // in y, and by far less than the brush radius.
    const std::vector<std::vector<V3>> vStrokes = {
        {V3(1, 0, 0)},                                               // a click
        {V3(1, 0, 0), V3(1, 0, 0), V3(1, 0, 0)},                     // a press held still
        {V3(1, 0, 0), V3(std::cos(1e-6f), std::sin(1e-6f), 0.0f)},  // under the epsilon
    };
    for (const std::vector<V3>& vStroke : vStrokes) {
        Paint(*pTool, vStroke);
    }
    // The tool also takes an empty stroke (a release without any stamp).
    pTool->BeginStroke();
    pTool->EndStroke();
    EXPECT_TRUE(pTool->GetComplex()->GetStrips().empty());

    const uint32_t nSteps = rig.pHistory->GetSize();
    rig.pManager->AcceptActiveTool();
    // The accept must add to the history even with nothing to pack, because creating the empty
    // layer and set is itself a change to undo.
    EXPECT_GT(rig.pHistory->GetSize(), nSteps);
    ASSERT_EQ(1u, pSurface->GetUVLayerCount());
    EXPECT_EQ(0u, pSurface->GetUVLayer(0, false)->GetTriangleCount());
    EXPECT_EQ(0u, pSurface->GetUVLayer(0, false)->GetVertexCount());
    ASSERT_NE(pSurface->GetMaterialSet(), nullptr);
    EXPECT_EQ(0u, pSurface->GetMaterialSet()->GetMaterialCount());
    rig.pHistory->Undo(false);
    EXPECT_EQ(sBefore, Fingerprint(*pSurface));
}

TEST(UVLayoutToolTest, AcceptIsOneUndoStepAndCancelChangesNothing)
{
    struct Case
    {
        const char* szName;
        bool bTextured;
    };
    const Case aCases[] = {{"a bare sphere", false}, {"a textured sphere", true}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        LayoutRig rig;
        const std::shared_ptr<MeshSO> pObject = MakeObject();
        const std::shared_ptr<xgm::GSurface> pSurface = pObject->GetSurface();
        if (c.bTextured) {
            pSurface->GetUVLayer(0, true)->BuildFromVertexUVs(*pSurface->GetMesh(), 3);
            const std::shared_ptr<xgm::Material> pOld = pSurface->GetMaterialSet(true)->AddGeneratedMaterial(true, 64, false);
            ASSERT_NE(pOld, nullptr);
            pOld->DiffuseMap()->Fill(Wm4::Vector4f(0.2f, 0.4f, 0.6f, 1.0f));
        }
        const std::string sBefore = Fingerprint(*pSurface);

        // Cancel: nothing on the surface, the object back with the scene.
        std::shared_ptr<UVLayoutTool> pTool = rig.Start(pObject);
        Paint(*pTool, Equator(-0.5f, 0.5f));
        EXPECT_EQ(pObject->GetOwner(), pTool.get());
        rig.pManager->CancelActiveTool();
        EXPECT_EQ(sBefore, Fingerprint(*pSurface));
        EXPECT_EQ(pObject->GetOwner(), rig.pScene.get());

        // Each activation starts without strips.
        pTool = rig.Start(pObject);
        // Strips left over from the cancelled session would show here, and the accept below would
        // lay them out too.
        EXPECT_TRUE(pTool->GetComplex()->GetStrips().empty());
        Paint(*pTool, Equator(-0.5f, 0.5f));
        Paint(*pTool, Meridian(-0.5f, 0.5f));
        rig.pManager->AcceptActiveTool();
        EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
        EXPECT_EQ(pObject->GetOwner(), rig.pScene.get());
        const std::string sAfter = Fingerprint(*pSurface);
        ASSERT_NE(sBefore, sAfter);
        EXPECT_EQ(2208u, pSurface->GetMesh()->GetTriangleCount());

        // A single Undo must take back layer, images and materials together; a layout split over
        // several steps would fail the comparison. The last undo checks the same once more after a
        // redo.
        rig.pHistory->Undo(false);
        EXPECT_EQ(sBefore, Fingerprint(*pSurface));
        rig.pHistory->Redo(false);
        EXPECT_EQ(sAfter, Fingerprint(*pSurface));
        rig.pHistory->Undo(false);
        EXPECT_EQ(sBefore, Fingerprint(*pSurface));
    }
}

// The layout runs as one progress job: the partition reports twice the strip
// count and a step per strip and copy, the packing the strip count and a step
// per strip. Cancel in the partition, or in the packing once a strip is laid
// out, leaves the surface (a textured one's layer and materials too), the
// history and the tool as they were; the next accept runs to the end and is
// one undo step.
TEST(UVLayoutToolTest, AcceptLaysOutAsAProgressJobWhoseCancelChangesNothing)
{
    struct Case
    {
        const char* szName;
        bool bTextured;
        // Number of the report at which the display cancels. Two strips give 1 + 4 reports in the
        // partition and 1 + 2 in the packing, 8 in all: report 2 is the partition's first step, 6
        // announces the packing's count and 7 is the step of its first strip.
        int nCancelAt;
    };
    const Case aCases[] = {{"in the partition", false, 2},
                           {"in the packing, after the first strip", false, 7},
                           {"in the packing of a textured sphere", true, 7}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        LayoutRig rig;
        const std::shared_ptr<MeshSO> pObject = MakeObject();
        const std::shared_ptr<xgm::GSurface> pSurface = pObject->GetSurface();
        if (c.bTextured) {
            pSurface->GetUVLayer(0, true)->BuildFromVertexUVs(*pSurface->GetMesh(), 3);
            const std::shared_ptr<xgm::Material> pOld =
                pSurface->GetMaterialSet(true)->AddGeneratedMaterial(true, 64, false);
            ASSERT_NE(pOld, nullptr);
            pOld->DiffuseMap()->Fill(Wm4::Vector4f(0.2f, 0.4f, 0.6f, 1.0f));
        }
        const std::string sBefore = Fingerprint(*pSurface);
        const std::shared_ptr<UVLayoutTool> pTool = rig.Start(pObject);
        Paint(*pTool, Equator(-0.5f, 0.5f));
        Paint(*pTool, Meridian(-0.5f, 0.5f));
        ASSERT_EQ(pTool->GetComplex()->GetStrips().size(), 2u);
        const uint32_t nHistory = rig.pHistory->GetPosition();

        CancellingDisplay cancelling(c.nCancelAt);
        // The manager is given a plain pointer to a local display. It is replaced before the
        // second accept and cleared at the end of each round, because the displays are destroyed
        // before the rig.
        rig.pManager->SetProgressTrackingExecutor(&cancelling);
        rig.pManager->AcceptActiveTool();
        EXPECT_EQ(cancelling.nJobs, 1);
        EXPECT_TRUE(cancelling.bCancellable);
        // No report may follow the one that cancelled: the job has to stop there instead of
        // running on to the end.
        EXPECT_EQ(cancelling.nReports, c.nCancelAt);
        EXPECT_EQ(rig.pManager->GetActiveTool(), pTool);
        EXPECT_TRUE(rig.pErrors->vReports.empty()) << "a stop is no warning";
        EXPECT_EQ(sBefore, Fingerprint(*pSurface));
        EXPECT_FALSE(pObject->IsInExternalChange());
        EXPECT_EQ(rig.pHistory->GetPosition(), nHistory);

        // A cancel count of 0 lets the job run through. The full 8 reports are expected, so the
        // second accept starts over with the partition and does not resume where the first one
        // stopped.
        CancellingDisplay finishing(0);
        rig.pManager->SetProgressTrackingExecutor(&finishing);
        rig.pManager->AcceptActiveTool();
        EXPECT_EQ(finishing.nReports, 8);
        EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
        const std::string sAfter = Fingerprint(*pSurface);
        EXPECT_NE(sBefore, sAfter);
        rig.pHistory->Undo(false);
        EXPECT_EQ(sBefore, Fingerprint(*pSurface));
        rig.pHistory->Redo(false);
        EXPECT_EQ(sAfter, Fingerprint(*pSurface));
        rig.pManager->SetProgressTrackingExecutor(nullptr);
    }
}

TEST(UVLayoutToolTest, StripsThatDoNotFitTheTexturesChangeNothingAndKeepTheTool)
{
    LayoutRig rig;
    const std::shared_ptr<MeshSO> pObject = MakeObject();
    const std::shared_ptr<xgm::GSurface> pSurface = pObject->GetSurface();
    // Textures of 512 pixels cannot take the widest strip's 1024.
    pSurface->GetMaterialSet(true)->SetDefaultTextureSize(512);
    // Taken after the texture size is set, because GetMaterialSet(true) creates the set, and that
    // alone changes the fingerprint from materials -1 to 0.
    const std::string sBefore = Fingerprint(*pSurface);
    const std::shared_ptr<UVLayoutTool> pTool = rig.Start(pObject);
    Paint(*pTool, Equator(-0.5f, 0.5f));
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), pTool);
    // Exactly one warning, in contrast to a cancel, which reports none.
    EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>({"warning 1"}));
    EXPECT_EQ(sBefore, Fingerprint(*pSurface));
    EXPECT_FALSE(pObject->IsInExternalChange());
    // With room enough the next accept lays the same strip out.
    pSurface->GetMaterialSet()->SetDefaultTextureSize(4096);
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_NE(sBefore, Fingerprint(*pSurface));
}

TEST(UVLayoutToolTest, OnACoarseBoxAStrokeAcrossAFaceLaysOutItsTwoTriangles)
{
    LayoutRig rig;
    const std::shared_ptr<MeshSO> pObject = MakeObject(true);
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    std::vector<unsigned> vFace;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        // Picks the face by its normal, whatever ids its triangles have. IsTriangle comes first,
        // since ids below the maximum may be unused.
        if (mesh.IsTriangle(tID) && mesh.GetTriNormal(tID).Dot(V3(1, 0, 0)) > 0.99f) {
            vFace.push_back(tID);
        }
    }
    ASSERT_EQ(2u, vFace.size());
    const std::shared_ptr<UVLayoutTool> pTool = rig.Start(pObject);
    // Across the +x face, with a brush a tenth of its side.
    std::vector<V3> vStroke;
    for (int i = 0; i < 8; ++i) {
        // Runs from y = -0.7 to 0.7 in steps of 0.2 at z = 0.1, inside a face that spans -1 to 1.
        // The nearest box vertex stays about 0.95 away, far outside the brush radius of 0.2, so
        // the two triangles must be found without any corner under the brush.
        vStroke.emplace_back(1.0f, -0.7f + 0.2f * static_cast<float>(i), 0.1f);
    }
    Paint(*pTool, vStroke);
    ASSERT_EQ(1u, pTool->GetComplex()->GetStrips().size());
    std::vector<unsigned> vTriangles = pTool->GetComplex()->GetStrips()[0]->vTriangles;
    std::sort(vTriangles.begin(), vTriangles.end());
    EXPECT_EQ(vFace, vTriangles);
    rig.pManager->AcceptActiveTool();
    const xgm::UVLayerMesh& layer = *pObject->GetSurface()->GetUVLayer(0, false);
    EXPECT_EQ(2u, layer.GetTriangleCount());
    for (unsigned tID : vFace) {
        ASSERT_TRUE(layer.IsTriangle(tID));
        unsigned nTri[3];
        layer.GetTriangle(tID, nTri);
        for (unsigned vID : nTri) {
            V3 p;
            layer.GetVertex(vID, p);
            EXPECT_GE(p[0], 0.0f);
            EXPECT_LE(p[0], 1.0f);
            EXPECT_GE(p[1], 0.0f);
            EXPECT_LE(p[1], 1.0f);
        }
    }
    EXPECT_EQ(12u, mesh.GetTriangleCount());
}

TEST(UVLayoutToolTest, TheRadiusIsTheSharedBrushSizeAndTheBuilderTakesOneMeshObject)
{
    LayoutRig rig;
    const std::shared_ptr<MeshSO> pObject = MakeObject();
    UVLayoutToolBuilder builder;
    EXPECT_TRUE(builder.UsesAcceptCancel());
    struct Case
    {
        int nSelected, nFlags;
        bool bCan;
    };
    const int A = ToolSelectionSummary::ToolActive, T = ToolSelectionSummary::ToolTransient;
    // Exactly one object is needed, so 0 and 2 are refused. An active tool also blocks the builder
    // unless it is flagged transient, which is why A | T passes and A alone does not.
    const Case aCases[] = {{1, 0, true}, {1, A | T, true}, {1, A, false}, {0, 0, false}, {2, 0, false}};
    for (const Case& c : aCases) {
        ToolSelectionSummary summary;
        summary.selectedCount = c.nSelected;
        summary.stateFlags = c.nFlags;
        EXPECT_EQ(c.bCan, builder.CanBuild(summary)) << c.nSelected << " " << c.nFlags;
    }
    std::shared_ptr<Tool> pBuilt;
    // Two entries are refused even though they name the same object; pBuilt starts null and must
    // stay so.
    builder.Build(pBuilt, rig.pManager, {pObject, pObject});
    EXPECT_EQ(pBuilt, nullptr);

    const std::shared_ptr<UVLayoutTool> pTool = rig.Start(pObject);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(fc::ToolTypeId::UVLayout, pTool->GetType());
    EXPECT_EQ("UVLayoutTool", pTool->GetTypeName());
    EXPECT_EQ(4, pTool->GetCancelAction());
    EXPECT_FLOAT_EQ(0.2f, pTool->GetSize());
    EXPECT_TRUE(pTool->SupportsSize());
    EXPECT_FALSE(pTool->SupportsStrength());
    EXPECT_FALSE(pTool->SupportsColor());
    int nSignals = 0;
    pTool->GetBrushChangedSignal().Connect([&nSignals] { ++nSignals; });
    pTool->SetSize(0.2f);
    EXPECT_EQ(0, nSignals) << "the same value";
    pTool->SetSize(0.3f);
    EXPECT_EQ(1, nSignals);
    EXPECT_FLOAT_EQ(0.3f, rig.pManager->GetBrushSettingsManager()->GetBrushSize());
    rig.pManager->CancelActiveTool();
    // The test's own pointer keeps the tool alive after the manager has let go of it. Once
    // inactive, the tool must ignore the new size, so both the 0.3 and the signal count stay as
    // they were.
    pTool->SetSize(0.5f);
    EXPECT_FLOAT_EQ(0.3f, pTool->GetSize()) << "not while inactive";
    EXPECT_EQ(1, nSignals);
}

}  // namespace
}  // namespace test
}  // namespace fc
