/*
 * Recolours the vertices under a brush stamp, either by compositing a paint colour over them or by
 * blending them toward their neighbours. Each stamp first initialises the region record, which
 * fixes the weights and skip bits, then grows the bounds, changes the mesh colours and ends in
 * FinishRegion. Painting writes straight to the mesh, because a result depends on that vertex's
 * own colour alone. Smoothing reads neighbours, so it collects a whole pass in the record's
 * vNewColors before writing it back. The surface strokes share one start, which returns null when
 * there is nothing to work on.
 */
#include "Brushes/ColorBrushOps.h"

#include <cstdint>

#include "Brushes/BrushContext.h"
#include "Brushes/BrushOpSupport.h"
#include "Brushes/BrushROI.h"
#include "Brushes/BrushSettings.h"
#include "Core/MeshToolsAssert.h"
#include "geometry/Stamp.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshRefinement.h"
#include "spatial/ViewFrustum.h"

namespace xgm {

namespace {

using namespace brushop;

Wm4::Vector4f VertexColor(const VFTriangleMesh& mesh, unsigned vID)
{
    Wm4::Vector4f vColor;
    mesh.GetVertexColor(vID, vColor);
    return vColor;
}

// The paint P composited with opacity b = fWeight s P.alpha over C. When
// nothing is left to show (f + b = 0) the division has no result: C stays.
Wm4::Vector4f Composite(const Wm4::Vector4f& vPaint, const Wm4::Vector4f& vOld, float fWeight, float fStrength)
{
    // With weight 0.5, strength 1 and opaque paint, b is 0.5; over an opaque colour f is 0.5 and
    // fAlpha 1, so the rgb is the plain average. Over a colour of alpha 0, f is 0 and the result
    // is the pure paint rgb with alpha 0.5. Nothing is clamped, so b stays within 0 to 1 only
    // while its three factors do.
    const float b = fWeight * fStrength * vPaint.W();
    const float f = (1.0f - b) * vOld.W();
    const float fAlpha = f + b;
    if (fAlpha == 0.0f) {
        return vOld;
    }
    // X, Y and Z are alpha-weighted sums until the divisions below; the W mixed in here has no
    // meaning and is replaced by fAlpha.
    Wm4::Vector4f vResult = vPaint * b + vOld * f;
    vResult.X() /= fAlpha;
    vResult.Y() /= fAlpha;
    vResult.Z() /= fAlpha;
    vResult.W() = fAlpha;
    return vResult;
}

// Paints every non-skipped vertex of an initialised record at once; the new
// colours also go to vNewColors when the record carries colours.
void PaintRegion(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings, const Wm4::Vector4f& vPaint)
{
    // The volume brush initialises its record without colours, so the size test keeps the write to
    // vNewColors in range.
    const bool bKeepInRecord = roi.vNewColors.size() == roi.vVertices.size();
    for (size_t i = 0; i < roi.vVertices.size(); ++i) {
        if (roi.vSkip[i]) {
            continue;
        }
        const unsigned vID = roi.vVertices[i];
        // Composites over the mesh's present colour, so repeated stamps build up: two stamps with
        // b = 0.5 on an opaque vertex leave a quarter of the first colour.
        const Wm4::Vector4f vNew = Composite(vPaint, VertexColor(mesh, vID), roi.vWeights[i], settings.fStrength);
        mesh.SetVertexColor(vID, vNew);
        if (bKeepInRecord) {
            roi.vNewColors[i] = vNew;
        }
    }
}

// The mean rgb of the vertex's neighbours with alpha 1; false without a
// neighbour.
bool NeighbourColorMean(const VFTriangleMesh& mesh, unsigned vID, Wm4::Vector4f& vMean)
{
    Wm4::Vector4f vSum(0.0f, 0.0f, 0.0f, 0.0f);
    unsigned nCount = 0;
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    mesh.BeginVtxEdges(it);
    for (unsigned eID = mesh.GetNextVtxEdge(it); eID != IMesh::InvalidID; eID = mesh.GetNextVtxEdge(it)) {
        unsigned nV[2];
        mesh.GetEdgeV(eID, nV);
        // An edge stores its two ends in either order; the neighbour is the one that is not vID.
        vSum = vSum + VertexColor(mesh, nV[0] == vID ? nV[1] : nV[0]);
        ++nCount;
    }
    if (nCount == 0) {
        return false;
    }
    const float n = static_cast<float>(nCount);
    // The summed alpha is dropped and 1 used instead, so smoothing also draws a vertex's alpha
    // toward opaque.
    vMean = Wm4::Vector4f(vSum.X() / n, vSum.Y() / n, vSum.Z() / n, 1.0f);
    return true;
}

// The start of a surface stroke: the record with colours from the stamp and
// the bounds grown; the context's mesh, or null (nothing modified) without a
// mesh or a stamp.
VFTriangleMesh* BeginSurfaceStroke(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
                                   const std::shared_ptr<ScalarStampUV>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    fcASSERT(context.pMesh != nullptr);
    fcASSERT(pStamp != nullptr);
    // The record may still list the vertices of an earlier stamp, so vModified is emptied before
    // giving up.
    if (context.pMesh == nullptr || !pStamp) {
        roi.vModified.clear();
        return nullptr;
    }
    // The weights are taken at vUVs[i], so the tool must have filled vVertices and vUVs before the
    // stroke gets here.
    roi.InitializeUVWithColors(*context.pMesh, *pStamp, settings.bHoldBoundary);
    AddRegionToBounds(*context.pMesh, roi, pBounds);
    return context.pMesh;
}

}  // namespace

// ---- PaintVertex (volume) -----------------------------------------------------------------------------

void PaintVertexOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 1.0f, 1);
    WriteRefinementDefaults(settings, 0.5f, 0.25f);
    // Set after the helper, so that this value is the one that stands.
    settings.fRefineSmoothing = 0.75f;
}

std::shared_ptr<BrushOperation3D> PaintVertexOp3D::Copy() const
{
    return std::make_shared<PaintVertexOp3D>();
}

// Needs a valid pStamp: its shape parameter is read here without the null check that ApplyToMesh
// makes.
void PaintVertexOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                      const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, pStamp->GetShapeParameter(), 0.3f);
}

void PaintVertexOp3D::ApplyToMesh(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                                  const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    fcASSERT(pStamp != nullptr);
    if (!pStamp) {
        roi.vModified.clear();
        return;
    }
    // Must come before PaintRegion, which relies on the weights and skip bits being one per
    // vertex.
    roi.Initialize(mesh, pStamp, settings.bHoldBoundary);
    AddRegionToBounds(mesh, roi, pBounds);
    PaintRegion(mesh, roi, settings, m_vColor);
    FinishRegion(mesh, roi, pBounds);
}

// ---- PaintVertex (surface) ----------------------------------------------------------------------------

void PaintVertexOpUV::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 1.0f, 1);
    settings.fDepth = 0.0f;
    WriteRefinementDefaults(settings, 0.5f, 0.15f);
    settings.fRefineSmoothing = 0.5f;
}

std::shared_ptr<BrushOperationUV> PaintVertexOpUV::Copy() const
{
    return std::make_shared<PaintVertexOpUV>();
}

void PaintVertexOpUV::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                      const std::shared_ptr<ScalarStampUV>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, pStamp->GetShapeParameter(), 0.5f);
}

void PaintVertexOpUV::Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
                            const std::shared_ptr<ScalarStampUV>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    VFTriangleMesh* pMesh = BeginSurfaceStroke(context, roi, settings, pStamp, pBounds);
    if (pMesh == nullptr) {
        return;
    }
    VFTriangleMesh& mesh = *pMesh;
    PaintRegion(mesh, roi, settings, m_vColor);
    FinishRegion(mesh, roi, pBounds);
}

// ---- SmoothColor ----------------------------------------------------------------------------------------

void SmoothColorOpUV::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 5);
    settings.bRefine = false;
    WriteRefinementDefaults(settings, 0.0f, 0.0f);
    settings.fRefineSmoothing = 0.0f;
}

std::shared_ptr<BrushOperationUV> SmoothColorOpUV::Copy() const
{
    return std::make_shared<SmoothColorOpUV>();
}

void SmoothColorOpUV::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                      const std::shared_ptr<ScalarStampUV>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, pStamp->GetShapeParameter(), 0.5f);
}

void SmoothColorOpUV::Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
                            const std::shared_ptr<ScalarStampUV>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    VFTriangleMesh* pMesh = BeginSurfaceStroke(context, roi, settings, pStamp, pBounds);
    if (pMesh == nullptr) {
        return;
    }
    // From here the record carries colours, so vNewColors[i] can be written for every i below.
    VFTriangleMesh& mesh = *pMesh;
    const float s2 = StrengthSquared(settings);
    for (int32_t nPass = 0; nPass < settings.nIterations; ++nPass) {
        // Results go to the record and not to the mesh, so a vertex visited late in the pass still
        // sees its neighbours' colours from before the pass. Skipped vertices are not changed but
        // still count as neighbours.
        for (size_t i = 0; i < roi.vVertices.size(); ++i) {
            if (roi.vSkip[i]) {
                continue;
            }
            const unsigned vID = roi.vVertices[i];
            const Wm4::Vector4f vOld = VertexColor(mesh, vID);
            Wm4::Vector4f vMean;
            if (!NeighbourColorMean(mesh, vID, vMean)) {
                roi.vNewColors[i] = vOld;
                continue;
            }
            // With strength 0.5 and weight 1, a is 0.25: an alpha of 0.2 becomes 0.75 * 0.2 + 0.25
            // = 0.4. If the neighbours stayed fixed, five such passes would leave about 24 percent
            // of the old colour.
            const float a = s2 * roi.vWeights[i];
            roi.vNewColors[i] = vOld * (1.0f - a) + vMean * a;
        }
        // Ends the pass: the next one reads its colours from the mesh, so without this every pass
        // would compute the same result.
        roi.ApplyColors(mesh);
    }
    FinishRegion(mesh, roi, pBounds);
}

}  // namespace xgm
