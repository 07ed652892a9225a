/*
 * Applies the brush operations to regions picked by a UV stamp, along one of two paths. The mesh
 * path initialises the region record, grows the bounds, lets the operation's Displace write its
 * passes to the mesh, and then finishes the region. The layer path, used by Draw2 when the context
 * carries a displacement layer and by Nudge in every case, leaves the base mesh const and writes
 * its results into the layer. Draw, Inflate and both smoothers borrow the static passes of the 3D
 * operations, handing over the stamp radius where one is needed. Scratch vectors are members, so
 * one operation object can serve one application at a time.
 */
#include "Brushes/StandardBrushOpsUV.h"

#include <cmath>
#include <cstdint>

#include "Brushes/BrushContext.h"
#include "Brushes/BrushOpSupport.h"
#include "Brushes/BrushROI.h"
#include "Brushes/BrushSettings.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Core/MeshToolsAssert.h"
#include "geometry/Stamp.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshRefinement.h"

namespace xgm {

namespace {

using namespace brushop;

// Divides the layer-path step lengths of Draw2 and Nudge; the mesh path of Draw2 does not use it.
constexpr float kSqrt2 = 1.41421356237309504880f;
constexpr float kDefaultDepthFactor = 0.05f;
// Multiplied by the squared strength to give the smoothing alpha: strength 0.5 gives 0.25 * 0.4 =
// 0.1.
constexpr float kDraw2SmoothingFactor = 0.4f;

// Any negative value means "use the default", so -1 gives 0.05. Zero is a real setting and is
// kept, which makes the drawing step vanish.
float DepthFactorOrDefault(float fDepthFactor)
{
    return fDepthFactor < 0.0f ? kDefaultDepthFactor : fDepthFactor;
}

// The columns of the default settings table.
void WriteUVDefaults(BrushSettings& settings, int32_t nIterations, float fReduce, float fRefineSmoothing)
{
    // Strength 0.5 and refinement 0.5 are fixed here; an operation that wants another refinement
    // default has to call the two helpers itself, as the smoothers below do.
    WriteCommonDefaults(settings, 0.5f, nIterations);
    WriteRefinementDefaults(settings, 0.5f, fReduce);
    settings.fRefineSmoothing = fRefineSmoothing;
}

// The range of the Draw2 family and Nudge: maximum (1.5 - 1.25 fRefinement)
// r 0.3, minimum half of it times fReduce.
void SetDrawEdgeLengthRange(MeshRefinement& refinement, const BrushSettings& settings, const ScalarStampUV& stamp)
{
    // With radius 2 and fRefinement 0.5 the maximum is (1.5 - 0.625) * 2 * 0.3 = 0.525. The first
    // factor stays positive while fRefinement is below 1.2.
    SetEdgeLengthRangeBelow(refinement, settings, (1.5f - 1.25f * settings.fRefinement) * stamp.GetShapeParameter() * 0.3f);
}

// The bounds grown by the displaced and the mesh positions of the
// non-skipped vertices.
void AddDisplacedRegionToBounds(const VFTriangleMesh& mesh, const MeshDisplacement& displace, const BrushROI& roi,
                                ScreenBoundsAccumulator* pBounds)
{
    // This call takes the accumulator by reference, so a null pointer has to be stopped here; the
    // mesh call below takes the pointer itself.
    if (pBounds != nullptr) {
        AddDisplacedVerticesToBounds(displace, roi.vVertices, roi.vSkip, false, *pBounds);
    }
    AddRegionToBounds(mesh, roi, pBounds);
}

// The start of the displacement path: the record from the layer's
// current positions, then the bounds.
void BeginDisplaced(const VFTriangleMesh& mesh, const MeshDisplacement& displace, BrushROI& roi,
                    const BrushSettings& settings, const ScalarStampUV& stamp, ScreenBoundsAccumulator* pBounds)
{
    // The record must be filled first, because the bounds are gathered over its vVertices and
    // vSkip.
    roi.InitializeUVDisplaced(displace, stamp, settings.bHoldBoundary);
    AddDisplacedRegionToBounds(mesh, displace, roi, pBounds);
}

// The end of the displacement path: bounds again, the non-skipped
// vertices listed as modified.
void EndDisplaced(const VFTriangleMesh& mesh, const MeshDisplacement& displace, BrushROI& roi,
                  ScreenBoundsAccumulator* pBounds)
{
    // Must run after the last write to the layer: the call in BeginDisplaced covered the old
    // displaced positions, and this one adds the new ones.
    AddDisplacedRegionToBounds(mesh, displace, roi, pBounds);
    SelectByBit(roi.vVertices, roi.vModified, roi.vSkip, true);
}

// Proposes b_i + fnStep(i) from the undisplaced mesh positions and writes the
// proposals into the layer.
template <class Step>
void MoveFromBaseAndWrite(const VFTriangleMesh& mesh, MeshDisplacement& displace, BrushROI& roi, Step fnStep)
{
    // The starting point is the mesh's own position, not what an earlier pass wrote to the layer,
    // so the step is an offset from the base surface and does not pile up from pass to pass.
    ProposeMoves(mesh, roi, fnStep);
    roi.ApplyPositionsDisplaced(displace);
}

}  // namespace

// ---- the mesh-path frame ------------------------------------------------------------------------

void StandardBrushOpUV::Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
                              const std::shared_ptr<ScalarStampUV>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    fcASSERT(context.pMesh != nullptr);
    fcASSERT(pStamp != nullptr);
    // On a missing mesh or stamp the modified list is emptied, so the caller does not take the
    // previous stamp's vertices for changed ones.
    if (context.pMesh == nullptr || !pStamp) {
        roi.vModified.clear();
        return;
    }
    VFTriangleMesh& mesh = *context.pMesh;
    roi.InitializeUV(mesh, *pStamp, settings.bHoldBoundary);
    // The old positions have to enter the bounds before Displace, which overwrites them in the
    // mesh.
    AddRegionToBounds(mesh, roi, pBounds);
    Displace(mesh, roi, settings, *pStamp);
    FinishRegion(mesh, roi, pBounds);
}

void StandardBrushOpUV::SetScaledEdgeLengthRange(MeshRefinement& refinement, const BrushSettings& settings,
                                                 const ScalarStampUV& stamp, float fScale)
{
    // The qualifier is required: inside the class the unqualified name finds this member, which
    // hides the namespace function. Only the radius is passed on, so the shared helper needs no
    // stamp type.
    brushop::SetScaledEdgeLengthRange(refinement, settings, stamp.GetShapeParameter(), fScale);
}

// ---- Draw ------------------------------------------------------------------------------------------

void DrawOpUV::GetDefaultSettings(BrushSettings& settings) const
{
    WriteUVDefaults(settings, 5, 0.25f, 0.75f);
}

std::shared_ptr<BrushOperationUV> DrawOpUV::Copy() const
{
    return std::make_shared<DrawOpUV>();
}

void DrawOpUV::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                               const std::shared_ptr<ScalarStampUV>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.3f);
}

void DrawOpUV::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                        const ScalarStampUV& stamp)
{
    // The caller's settings are const, so the reduced strength goes into a copy: 0.5 becomes
    // 0.375.
    BrushSettings gentler = settings;
    gentler.fStrength = settings.fStrength * 0.75f;
    // Falls as the radius grows: radius 0.5 gives about 1.533, radius 1 about 0.61, and radius 2
    // about -1.237, which deflates.
    m_fInflateFactor = 2.4569f - 1.847f * stamp.GetShapeParameter();
    SmoothInflateOp3D::SmoothInflate(mesh, roi, gentler, m_fInflateFactor, m_vNormals);
}

// ---- Draw2, Draw3, DrawMax ---------------------------------------------------------------------------

Draw2OpUV::Draw2OpUV(float fDepthFactor)
    : m_fDepthFactor(DepthFactorOrDefault(fDepthFactor)), m_fSmoothingFactor(kDraw2SmoothingFactor)
{
}

// Both factors are stored as given, without the replacement of negative depths. A smoothing factor
// of 0 switches off the smoothing step, since the passes test for a value above zero.
Draw2OpUV::Draw2OpUV(float fDepthFactor, float fSmoothingFactor)
    : m_fDepthFactor(fDepthFactor), m_fSmoothingFactor(fSmoothingFactor)
{
}

void Draw2OpUV::GetDefaultSettings(BrushSettings& settings) const
{
    WriteUVDefaults(settings, 1, 0.25f, 0.75f);
}

std::shared_ptr<BrushOperationUV> Draw2OpUV::Copy() const
{
    return std::make_shared<Draw2OpUV>(m_fDepthFactor);
}

void Draw2OpUV::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                const std::shared_ptr<ScalarStampUV>& pStamp)
{
    SetDrawEdgeLengthRange(refinement, settings, *pStamp);
}

// The context's displacement layer decides the path. With a layer, the mesh comes from the layer
// and context.pMesh is not looked at; without one, the common frame runs and calls Displace.
void Draw2OpUV::Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
                      const std::shared_ptr<ScalarStampUV>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    if (context.pDisplacement == nullptr) {
        StandardBrushOpUV::Apply(context, roi, settings, pStamp, pBounds);
        return;
    }
    fcASSERT(pStamp != nullptr);
    if (!pStamp) {
        roi.vModified.clear();
        return;
    }
    ApplyDisplaced(*context.pDisplacement, roi, settings, *pStamp, pBounds);
}

// The normal is averaged once, before the first pass, so all passes push in the same direction
// even as the surface tilts. Example: radius 2, strength 0.5 and depth 0.05 give a scale of 2 *
// 0.25 * 0.05 = 0.025; a vertex of weight 0.5 then moves 0.25 * 0.025 = 0.00625 per pass.
void Draw2OpUV::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                         const ScalarStampUV& stamp)
{
    const Wm4::Vector3f vNormal = AverageNormal(mesh, roi);
    const float s2 = StrengthSquared(settings);
    const float fScale = stamp.GetShapeParameter() * s2 * m_fDepthFactor * InvertSign(settings);
    const float fAlpha = s2 * m_fSmoothingFactor;
    for (int32_t nPass = 0; nPass < settings.nIterations; ++nPass) {
        MoveAndWrite(mesh, roi, [&](size_t i) { return vNormal * (roi.vWeights[i] * roi.vWeights[i] * fScale); });
        // The smoothing step works on the mesh, so the draw move must already be written there,
        // and the smoothed proposals need a write of their own before the next pass.
        if (fAlpha > 0.0f) {
            roi.SmoothStep(mesh, fAlpha, m_vScratch);
            roi.ApplyPositions(mesh);
        }
    }
}

void Draw2OpUV::ApplyDisplaced(MeshDisplacement& displace, BrushROI& roi, const BrushSettings& settings,
                               const ScalarStampUV& stamp, ScreenBoundsAccumulator* pBounds)
{
    fcASSERT(displace.GetMesh() != nullptr);
    if (displace.GetMesh() == nullptr) {
        roi.vModified.clear();
        return;
    }
    const VFTriangleMesh& mesh = *displace.GetMesh();
    BeginDisplaced(mesh, displace, roi, settings, stamp, pBounds);
    const Wm4::Vector3f vNormal = AverageNormal(mesh, roi);
    // The strength enters once here, not squared.
    const float fScale = stamp.GetShapeParameter() * settings.fStrength * m_fDepthFactor / kSqrt2 * InvertSign(settings);
    const float fSmoothing = StrengthSquared(settings) * m_fSmoothingFactor;
    for (int32_t nPass = 0; nPass < settings.nIterations; ++nPass) {
        MoveFromBaseAndWrite(mesh, displace, roi,
                             [&](size_t i) { return vNormal * (roi.vWeights[i] * roi.vWeights[i] * fScale); });
        if (fSmoothing > 0.0f) {
            // The extra 0.4 makes this smoothing weaker than on the mesh path: at strength 0.5 and
            // smoothing factor 0.4 the alpha is 0.04 instead of 0.1.
            roi.SmoothStepDisplaced(displace, fSmoothing * 0.4f, m_vScratch);
            roi.ApplyPositionsDisplaced(displace);
        }
    }
    EndDisplaced(mesh, displace, roi, pBounds);
}

void Draw2DisplacedLayeredOpUV::GetDefaultSettings(BrushSettings& settings) const
{
    // A fReduce of 1 puts the minimum edge length at half the maximum, where the 0.25 of Draw2
    // puts it at an eighth.
    WriteUVDefaults(settings, 1, 1.0f, 0.5f);
}

std::shared_ptr<BrushOperationUV> Draw2DisplacedLayeredOpUV::Copy() const
{
    return std::make_shared<Draw2DisplacedLayeredOpUV>();
}

// Only reports how the layer is to be blended; ApplyDisplaced reads neither value.
void Draw2DisplacedLayeredOpUV::GetDisplacementBlend(int& nMode, float& fScale) const
{
    nMode = 1;
    fScale = 1.0f;
}

void Draw2DisplacedMaxOpUV::GetDefaultSettings(BrushSettings& settings) const
{
    WriteUVDefaults(settings, 1, 1.0f, 0.5f);
}

std::shared_ptr<BrushOperationUV> Draw2DisplacedMaxOpUV::Copy() const
{
    return std::make_shared<Draw2DisplacedMaxOpUV>();
}

void Draw2DisplacedMaxOpUV::GetDisplacementBlend(int& nMode, float& fScale) const
{
    // The mode is what sets this operation apart from the layered one, whose defaults and scale
    // are the same.
    nMode = 0;
    fScale = 1.0f;
}

// ---- Inflate ---------------------------------------------------------------------------------------

void InflateOpUV::GetDefaultSettings(BrushSettings& settings) const
{
    WriteUVDefaults(settings, 5, 0.2f, 0.75f);
}

std::shared_ptr<BrushOperationUV> InflateOpUV::Copy() const
{
    return std::make_shared<InflateOpUV>();
}

void InflateOpUV::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                  const std::shared_ptr<ScalarStampUV>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.2f);
}

void InflateOpUV::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                           const ScalarStampUV& stamp)
{
    // The 3D passes need only the radius and the region record, so they serve a UV stamp
    // unchanged.
    InflateOp3D::InflateAlongNormals(mesh, roi, settings, stamp.GetShapeParameter(), m_vNormals);
}

// ---- Nudge -----------------------------------------------------------------------------------------

NudgeOnSurfaceOpUV::NudgeOnSurfaceOpUV(float fDepthFactor) : m_fDepthFactor(DepthFactorOrDefault(fDepthFactor)) {}

void NudgeOnSurfaceOpUV::GetDefaultSettings(BrushSettings& settings) const
{
    WriteUVDefaults(settings, 1, 0.25f, 0.75f);
}

std::shared_ptr<BrushOperationUV> NudgeOnSurfaceOpUV::Copy() const
{
    // The stored factor has already been through the default rule, so the constructor keeps it as
    // it is.
    return std::make_shared<NudgeOnSurfaceOpUV>(m_fDepthFactor);
}

void NudgeOnSurfaceOpUV::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                         const std::shared_ptr<ScalarStampUV>& pStamp)
{
    SetDrawEdgeLengthRange(refinement, settings, *pStamp);
}

void NudgeOnSurfaceOpUV::GetDisplacementBlend(int& nMode, float& fScale) const
{
    nMode = 1;
    fScale = 1.0f;
}

void NudgeOnSurfaceOpUV::Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
                               const std::shared_ptr<ScalarStampUV>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    // Nudging has no mesh path: without a layer nothing is touched.
    if (context.pDisplacement == nullptr) {
        // Unlike Draw2 there is no fallback to the common frame, so a context without a layer is a
        // caller error.
        fcASSERT(false);
        return;
    }
    MeshDisplacement& displace = *context.pDisplacement;
    fcASSERT(displace.GetMesh() != nullptr);
    fcASSERT(pStamp != nullptr);
    if (displace.GetMesh() == nullptr || !pStamp) {
        return;
    }
    const VFTriangleMesh& mesh = *displace.GetMesh();
    BeginDisplaced(mesh, displace, roi, settings, *pStamp, pBounds);
    // The stored normal serves as a target point here, as in the 3D Move, so both members must be
    // set before Apply. The difference is not normalised: a longer drag gives a proportionally
    // longer step.
    const Wm4::Vector3f vDelta = m_vNormal - m_vPosition;
    // No invert sign enters, so inverting does not turn the nudge around. Radius 2, strength 0.5
    // and depth 0.05 move a vertex of weight 1 by about 0.035 of the delta.
    const float fScale = pStamp->GetShapeParameter() * settings.fStrength * m_fDepthFactor / kSqrt2;
    for (int32_t nPass = 0; nPass < settings.nIterations; ++nPass) {
        MoveFromBaseAndWrite(mesh, displace, roi,
                             [&](size_t i) { return vDelta * (roi.vWeights[i] * roi.vWeights[i] * fScale); });
    }
    EndDisplaced(mesh, displace, roi, pBounds);
}

// ---- BubbleSmooth ----------------------------------------------------------------------------------

void SmoothInflateOpUV::GetDefaultSettings(BrushSettings& settings) const
{
    // Does not go through WriteUVDefaults, which would set refinement to 0.5 where 0 is wanted
    // here.
    WriteCommonDefaults(settings, 0.5f, 5);
    WriteRefinementDefaults(settings, 0.0f, 0.05f);
}

std::shared_ptr<BrushOperationUV> SmoothInflateOpUV::Copy() const
{
    return std::make_shared<SmoothInflateOpUV>();
}

void SmoothInflateOpUV::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                        const std::shared_ptr<ScalarStampUV>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.5f);
}

void SmoothInflateOpUV::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                                 const ScalarStampUV& stamp)
{
    (void)stamp;
    // The radius is not needed: the inflation length follows from the mean smoothing length, and
    // the stamp's falloff is already in the region's weights.
    SmoothInflateOp3D::SmoothInflate(mesh, roi, settings, m_fInflateFactor, m_vNormals);
}

// ---- ShrinkSmooth ----------------------------------------------------------------------------------

void SmoothOpUV::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 5);
    WriteRefinementDefaults(settings, 0.0f, 0.05f);
}

std::shared_ptr<BrushOperationUV> SmoothOpUV::Copy() const
{
    return std::make_shared<SmoothOpUV>();
}

void SmoothOpUV::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                 const std::shared_ptr<ScalarStampUV>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.5f);
}

void SmoothOpUV::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                          const ScalarStampUV& stamp)
{
    (void)stamp;
    // Each step is a share of the way to the neighbour mean, so it scales with the mesh itself and
    // the stamp matters only through the weights.
    SmoothOp3D::ShrinkSmooth(mesh, roi, settings);
}

}  // namespace xgm
