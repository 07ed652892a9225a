/*
 * Implements brushes that displace the vertices under a stamp or steer the remesher there.
 * Displacing brushes share one frame: the region record is filled from mesh and stamp, the brush's
 * Displace moves the vertices, and the record ends with its list of modified ones. Displace works
 * in passes or steps that write to the mesh before the next one reads it, so each builds on the
 * previous result. SetupRefinement separately turns the settings and the stamp's shape parameter,
 * r below, into an edge-length range. The brush objects keep scratch arrays and drag state as
 * members, so one object cannot serve two applications at the same time.
 */
#include "Brushes/StandardBrushOps3D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "Brushes/BrushContext.h"
#include "Brushes/BrushOpSupport.h"
#include "Brushes/BrushROI.h"
#include "Brushes/BrushSettings.h"
#include "Core/MeshToolsAssert.h"
#include "geometry/TransformedStamp3D.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsWeights.h"

namespace xgm {

namespace {

using namespace brushop;

constexpr float kPi = 3.14159265358979323846f;

// One move of a drag: every non-skipped vertex by w_i vStep, written; then the
// own stamp follows by vStep and the weights are evaluated under it again.
void MoveStep(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings, TransformedStamp3D& movedStamp,
              const Wm4::Vector3f& vStep)
{
    // The move uses the weights left by the previous evaluation, and only then do stamp and
    // weights advance. With the order reversed, the first step would already be weighted for a
    // stamp position the drag has not reached.
    MoveAndWrite(mesh, roi, [&](size_t i) { return roi.vWeights[i] * vStep; });
    movedStamp.SetOrigin(movedStamp.GetOrigin() + vStep);
    roi.UpdateWeights(mesh, movedStamp, settings.bHoldBoundary);
}

// The own stamp of Move and Drag wraps the given stamp at the origin.
void AimMovedStamp(TransformedStamp3D& movedStamp, const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    // The wrapper lives as long as its brush and MoveStep shifts its origin, so it must be reset
    // before each application. Otherwise a second drag would start weighting from where the first
    // one ended.
    movedStamp.SetInnerStamp(pStamp);
    movedStamp.SetOrigin(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
}

// The area-weighted normal of every region vertex the stamp does not skip
// (entry i for vertex i), in one listed estimate: a triangle's term is
// computed once for its region vertices, the normals are those of
// EstimateNormal vertex by vertex.
void EstimateRegionNormals(const VFTriangleMesh& mesh, const BrushROI& roi, std::vector<Wm4::Vector3f>& vNormals)
{
    // Skipped vertices are left out of the estimate, and vEntry maps each result back to its
    // region index. With skip bits 0, 1, 0 the estimate covers vertices 0 and 2, and vEntry is {0,
    // 2}. The entries of skipped vertices in vNormals keep their old content, and vNormals must
    // already have the size of the region.
    std::vector<unsigned> vListed;
    std::vector<size_t> vEntry;
    vListed.reserve(roi.vVertices.size());
    vEntry.reserve(roi.vVertices.size());
    for (size_t i = 0; i < roi.vVertices.size(); ++i) {
        if (!roi.vSkip[i]) {
            vListed.push_back(roi.vVertices[i]);
            vEntry.push_back(i);
        }
    }
    std::vector<Wm4::Vector3f> vEstimated(vListed.size());
    MeshUtils::EstimateNormals(const_cast<VFTriangleMesh&>(mesh), vListed, kAreaWeightedNormals, false,
                               vEstimated.data());
    for (size_t k = 0; k < vEntry.size(); ++k) {
        vNormals[vEntry[k]] = vEstimated[k];
    }
}

// Minimum fReduce s r 0.4, no maximum: collapses only.
void SetReduceRange(MeshRefinement& refinement, const BrushSettings& settings, const ScalarStamp3D& stamp)
{
    // With fReduce 1, strength 0.5 and r = 1 the minimum is 0.2. Strength enters linearly here,
    // not squared as in the displacements.
    const float fMin = settings.fReduce * settings.fStrength * stamp.GetShapeParameter() * 0.4f;
    refinement.SetEdgeLengthRange(fMin, FLT_MAX);
}

}  // namespace

// ---- the frame -------------------------------------------------------------------------------

void StandardBrushOp3D::Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
                              const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    // The mesh comes from the context, which is passed on as well because the attraction step in
    // RunFrame needs it.
    fcASSERT(context.pMesh != nullptr);
    if (context.pMesh != nullptr) {
        RunFrame(&context, *context.pMesh, roi, settings, pStamp, pBounds);
    }
}

// Without a context the frame leaves out the attraction step; everything else runs as in Apply.
void StandardBrushOp3D::ApplyToMesh(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                                    const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    RunFrame(nullptr, mesh, roi, settings, pStamp, pBounds);
}

// Control flow common to the brushes: initialise the record, displace, attract if there is a
// context, then collect the modified vertices. Displace may rely on a non-null stamp and an
// initialised record.
void StandardBrushOp3D::RunFrame(const BrushContext* pContext, VFTriangleMesh& mesh, BrushROI& roi,
                                 const BrushSettings& settings, const std::shared_ptr<ScalarStamp3D>& pStamp,
                                 ScreenBoundsAccumulator* pBounds)
{
    fcASSERT(pStamp != nullptr);
    if (!pStamp) {
        // The record may be reused between applications, so its list is emptied; a caller would
        // otherwise take the vertices of the previous application for modified ones.
        roi.vModified.clear();
        return;
    }
    roi.Initialize(mesh, pStamp, settings.bHoldBoundary);
    // The region is added to the bounds before and after the displacement, so that they cover both
    // the place the surface left and the place it moved to.
    AddRegionToBounds(mesh, roi, pBounds);
    if (!IsRemeshOnly()) {
        Displace(mesh, roi, settings, pStamp);
        // Attract changes the record and not the mesh, so its result has to be written by
        // ApplyPositions, and only when it reports true. It comes after Displace in order to act
        // on the displaced surface.
        if (pContext != nullptr && roi.Attract(*pContext, *pStamp)) {
            roi.ApplyPositions(mesh);
        }
        AddRegionToBounds(mesh, roi, pBounds);
    }
    // This stands outside the branch above, so remesh-only brushes get their list too, and it
    // reads the skip bits as they are after Displace.
    SelectByBit(roi.vVertices, roi.vModified, roi.vSkip, true);
}

void StandardBrushOp3D::SetScaledEdgeLengthRange(MeshRefinement& refinement, const BrushSettings& settings,
                                                 const ScalarStamp3D& stamp, float fScale)
{
    brushop::SetScaledEdgeLengthRange(refinement, settings, stamp.GetShapeParameter(), fScale);
}

// ---- Draw ------------------------------------------------------------------------------------

void DrawOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 5);
    WriteRefinementDefaults(settings, 0.5f, 0.25f);
    settings.fRefineSmoothing = 0.75f;
}

// The copy is a fresh brush. Nothing is lost, since Displace computes the inflate factor anew from
// the stamp and the normals are scratch.
std::shared_ptr<BrushOperation3D> DrawOp3D::Copy() const
{
    return std::make_shared<DrawOp3D>();
}

void DrawOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                               const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.3f);
}

void DrawOp3D::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                        const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    // The settings are copied because the caller's are const. The step uses the squared strength,
    // so the factor 0.75 leaves 0.5625 of the full effect.
    BrushSettings gentler = settings;
    gentler.fStrength = settings.fStrength * 0.75f;
    // The factor falls linearly with the stamp's size: 1.5334 for r = 0.5 and 0.6099 for r = 1, so
    // a smaller brush inflates more in relation to its smoothing.
    m_fInflateFactor = 2.4569f - 1.847f * pStamp->GetShapeParameter();
    // SmoothInflate inflates only between two smoothing passes, so Draw raises the surface only
    // with at least two iterations.
    SmoothInflateOp3D::SmoothInflate(mesh, roi, gentler, m_fInflateFactor, m_vNormals);
}

// ---- Draw2 -----------------------------------------------------------------------------------

Draw2Op3D::Draw2Op3D(float fDepthFactor) : m_fDepthFactor(fDepthFactor < 0.0f ? 0.05f : fDepthFactor) {}

void Draw2Op3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 1);
    WriteRefinementDefaults(settings, 0.5f, 0.25f);
    settings.fRefineSmoothing = 0.75f;
}

std::shared_ptr<BrushOperation3D> Draw2Op3D::Copy() const
{
    // The depth factor is the one piece of state that must survive the copy. The constructor
    // replaces a negative factor by 0.05 but accepts 0, so the stored value passes through it
    // unchanged.
    return std::make_shared<Draw2Op3D>(m_fDepthFactor);
}

void Draw2Op3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.3f);
}

void Draw2Op3D::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    // Taken once, before the first pass, so that all passes push in one direction even though the
    // surface under the brush tilts as it rises.
    const Wm4::Vector3f vNormal = AverageNormal(mesh, roi);
    const float s2 = StrengthSquared(settings);
    const float fScale = pStamp->GetShapeParameter() * s2 * m_fDepthFactor * InvertSign(settings);
    for (int32_t nPass = 0; nPass < settings.nIterations; ++nPass) {
        // The squared weight narrows the profile: a vertex of weight 0.5 gets a quarter of the
        // full push.
        MoveAndWrite(mesh, roi, [&](size_t i) { return vNormal * (roi.vWeights[i] * roi.vWeights[i] * fScale); });
        // Smoothing follows each push, so that it works on the raised surface and evens it out
        // before the next pass adds more. Its result reaches the mesh only through ApplyPositions.
        roi.SmoothStep(mesh, s2 * 0.4f, m_vScratch);
        roi.ApplyPositions(mesh);
    }
}

// ---- Flatten ---------------------------------------------------------------------------------

void FlattenOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 5);
    WriteRefinementDefaults(settings, 0.5f, 0.2f);
    settings.fRefineSmoothing = 0.75f;
}

std::shared_ptr<BrushOperation3D> FlattenOp3D::Copy() const
{
    return std::make_shared<FlattenOp3D>();
}

void FlattenOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                  const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.2f);
}

void FlattenOp3D::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                           const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    // The plane: through the weighted centre of the initial positions (every
    // region vertex), with the average normal.
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    float fWeightSum = 0.0f;
    for (size_t i = 0; i < roi.vVertices.size(); ++i) {
        // Heavily weighted vertices pull the plane toward themselves: weight 1 at height 0 and
        // weight 0.5 at height 3 put it at height 1.5 / 1.5 = 1. The initial positions are used,
        // so the plane stays fixed while the passes move the vertices.
        vSum += roi.vWeights[i] * roi.vOrigPositions[i];
        fWeightSum += roi.vWeights[i];
    }
    const Wm4::Vector3f vCentre = fWeightSum != 0.0f ? vSum / fWeightSum : Wm4::Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    const Wm4::Vector3f vNormal = AverageNormal(mesh, roi);
    // The fraction of the remaining height removed per pass at weight 1. It grows with the square
    // root of r, because h already carries the length. With squared strength 0.25 and r = 1 it is
    // 0.05, and five passes leave 0.95^5, about 77 percent, of the height.
    const float f = StrengthSquared(settings) * std::sqrt(pStamp->GetShapeParameter()) * 0.2f;
    const float fScale = f * InvertSign(settings);
    for (int32_t nPass = 0; nPass < settings.nIterations; ++nPass) {
        MoveAndWrite(mesh, roi, [&](size_t i) {
            // Signed height still to go, positive for a vertex on the side of the plane the normal
            // points away from. It is read from the current mesh, so the steps shrink as the
            // vertex nears the plane, and the motion along the normal leaves the position within
            // the plane alone.
            const float h = vNormal.Dot(vCentre - Position(mesh, roi.vVertices[i]));
            return vNormal * (h * fScale * roi.vWeights[i]);
        });
    }
}

// ---- Inflate ---------------------------------------------------------------------------------

void InflateOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 5);
    WriteRefinementDefaults(settings, 0.5f, 0.2f);
    settings.fRefineSmoothing = 0.75f;
}

std::shared_ptr<BrushOperation3D> InflateOp3D::Copy() const
{
    return std::make_shared<InflateOp3D>();
}

void InflateOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                  const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.2f);
}

// Pushes each vertex along its own normal, so the region swells instead of shifting in one
// direction as with an average normal. vNormals is scratch that the caller keeps, which saves an
// allocation per application.
void InflateOp3D::InflateAlongNormals(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                                      float fRadius, std::vector<Wm4::Vector3f>& vNormals)
{
    const size_t n = roi.vVertices.size();
    vNormals.resize(n);
    // The first pass takes the normals stored in the mesh; later passes need estimated ones, since
    // the moves have changed the surface. The array is sized for the whole region because
    // EstimateRegionNormals writes into it by region index.
    for (size_t i = 0; i < n; ++i) {
        Wm4::Vector3f vPosition;
        mesh.GetVertex(roi.vVertices[i], vPosition, &vNormals[i]);
    }
    // Distance per pass at weight 1: with r = 1 and squared strength 0.25 it is 0.00125, so five
    // passes move a vertex by about 0.006.
    const float fScale = fRadius * StrengthSquared(settings) * 0.005f * InvertSign(settings);
    for (int32_t nPass = 0; nPass < settings.nIterations; ++nPass) {
        MoveAndWrite(mesh, roi, [&](size_t i) { return vNormals[i] * (roi.vWeights[i] * fScale); });
        // Nothing reads the normals after the last pass, so the estimate is left out there.
        if (nPass + 1 < settings.nIterations) {
            EstimateRegionNormals(mesh, roi, vNormals);
        }
    }
}

void InflateOp3D::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                           const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    InflateAlongNormals(mesh, roi, settings, pStamp->GetShapeParameter(), m_vNormals);
}

// ---- Move ------------------------------------------------------------------------------------

MoveOp3D::MoveOp3D() : m_pMovedStamp(std::make_shared<TransformedStamp3D>()) {}

void MoveOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 5);
    settings.fDepth = 0.5f;
    settings.bRefine = false;
    WriteRefinementDefaults(settings, 0.0f, 0.0f);
    settings.fRefineSmoothing = 0.0f;
    settings.bVolumetric = true;
}

std::shared_ptr<BrushOperation3D> MoveOp3D::Copy() const
{
    return std::make_shared<MoveOp3D>();
}

void MoveOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                               const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.2f);
}

void MoveOp3D::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                        const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    AimMovedStamp(*m_pMovedStamp, pStamp);
    // The difference is used as a displacement, so m_vNormal holds a point here, the end of the
    // drag, and m_vPosition its start. Both must be set before the brush is applied. The whole
    // drag is done in one step, weighted by the stamp's starting place; the weights in the record
    // afterwards belong to its end.
    MoveStep(mesh, roi, settings, *m_pMovedStamp, m_vNormal - m_vPosition);
}

// ---- Pinch / Push ----------------------------------------------------------------------------

void PinchOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 5);
    WriteRefinementDefaults(settings, 0.5f, 0.1f);
    settings.fRefineSmoothing = 0.75f;
}

std::shared_ptr<BrushOperation3D> PinchOp3D::Copy() const
{
    return std::make_shared<PinchOp3D>(0);
}

void PinchOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.2f);
}

void PinchOp3D::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    // The two signs multiply: mode 0 without bInvert gives -1 times -1, a positive scale that
    // moves vertices toward m_vPosition. Another mode or bInvert alone pushes them away, and both
    // together pull again.
    const float fMode = m_nMode == 0 ? -1.0f : 1.0f;
    const float fInvert = settings.bInvert ? 1.0f : -1.0f;
    const float fScale = StrengthSquared(settings) * pStamp->GetShapeParameter() * 0.01f * fMode * fInvert;
    for (int32_t nPass = 0; nPass < settings.nIterations; ++nPass) {
        MoveAndWrite(mesh, roi, [&](size_t i) {
            // Only the direction comes from the vertex, so the step length does not depend on its
            // distance from m_vPosition. A vertex exactly at that point has no direction, hence
            // SafeNormalized and not a plain division by the length.
            const Wm4::Vector3f u = SafeNormalized(m_vPosition - Position(mesh, roi.vVertices[i]));
            return u * (fScale * roi.vWeights[i]);
        });
    }
}

// ---- ShrinkSmooth ----------------------------------------------------------------------------

void SmoothOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 5);
    WriteRefinementDefaults(settings, 0.0f, 0.05f);
}

std::shared_ptr<BrushOperation3D> SmoothOp3D::Copy() const
{
    return std::make_shared<SmoothOp3D>();
}

void SmoothOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                 const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.5f);
}

void SmoothOp3D::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                          const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    (void)pStamp;
    ShrinkSmooth(mesh, roi, settings);
}

void SmoothOp3D::ShrinkSmooth(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings)
{
    const float s2 = StrengthSquared(settings);
    for (int32_t nPass = 0; nPass < settings.nIterations; ++nPass) {
        // All targets are computed from the unchanged mesh before any vertex is written. Writing
        // inside the loop would let later vertices see moved neighbours, and the result would
        // depend on the order of the region.
        for (size_t i = 0; i < roi.vVertices.size(); ++i) {
            if (!roi.vSkip[i]) {
                // Blend factor between staying (0) and reaching the target (1): squared strength
                // 0.25 and weight 0.5 give 0.125, an eighth of the way per pass.
                const float a = s2 * roi.vWeights[i];
                roi.vNewPositions[i] =
                    (1.0f - a) * Position(mesh, roi.vVertices[i]) + a * SmoothingTarget(mesh, roi, i);
            }
        }
        roi.ApplyPositions(mesh);
    }
}

// ---- RobustSmooth ----------------------------------------------------------------------------

void RobustSmoothOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 5);
    WriteRefinementDefaults(settings, 0.0f, 0.05f);
}

std::shared_ptr<BrushOperation3D> RobustSmoothOp3D::Copy() const
{
    return std::make_shared<RobustSmoothOp3D>();
}

void RobustSmoothOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                       const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.5f);
}

// Gives each non-skipped vertex a step factor from 0 to 1 that grows as its Voronoi area shrinks,
// so vertices of small triangles move furthest. Returns the divisor used for scaling. The disc
// area cancels in the factors, so fRadius affects only the returned value.
double RobustSmoothOp3D::ComputeAreaCoefficients(const VFTriangleMesh& mesh, const BrushROI& roi, float fRadius,
                                                 std::vector<double>& vCoefficients)
{
    const size_t n = roi.vVertices.size();
    const double dDiscArea = static_cast<double>(kPi) * static_cast<double>(fRadius) * static_cast<double>(fRadius);
    vCoefficients.assign(n, 1.0);
    std::vector<bool> vValid(n, false);
    double dSum = 0.0;
    double dMax = 0.0;
    unsigned nValid = 0;
    for (size_t i = 0; i < n; ++i) {
        if (roi.vSkip[i]) {
            continue;
        }
        const double dAlpha = dDiscArea / MeshUtils::GetMixedVoronoiArea(mesh, roi.vVertices[i]);
        vCoefficients[i] = dAlpha;
        // A vertex of area 0 gives an infinite or undefined ratio. It is kept out of sum and
        // maximum, where it would spoil the factors of all the others.
        if (std::isfinite(dAlpha)) {
            vValid[i] = true;
            dSum += dAlpha;
            dMax = std::max(dMax, dAlpha);
            ++nValid;
        }
    }
    // With no usable area, as when every vertex is skipped, there is no mean to divide by; factors
    // of 1 leave the smoothing unscaled.
    if (nValid == 0) {
        vCoefficients.assign(n, 1.0);
        return 1.0;
    }
    const double dMean = dSum / nValid;
    // Halfway between mean and maximum, so one extreme ratio does not press all other factors
    // toward 0. Ratios 10, 20 and 60 have mean 30 and divisor 45, which gives 0.22, 0.44 and,
    // after clamping, 1.
    const double fDiv = (dMean + dMax) / 2.0;
    for (size_t i = 0; i < n; ++i) {
        if (roi.vSkip[i]) {
            continue;
        }
        // A vertex without a usable area gets the factor of an average one, 30 / 45 = 0.67 in that
        // example. The mean never exceeds the maximum, so this needs no clamp.
        vCoefficients[i] = vValid[i] ? std::min(1.0, std::max(0.0, vCoefficients[i] / fDiv)) : dMean / fDiv;
    }
    return fDiv;
}

void RobustSmoothOp3D::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                                const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    // The factors are computed once from the mesh before smoothing, and all passes share them.
    const double fDiv = ComputeAreaCoefficients(mesh, roi, pStamp->GetShapeParameter(), m_vCoefficients);
    fcASSERT_AS(std::isfinite(fDiv), "_finite(fDiv)");
    WeightedSmoothingPasses(mesh, roi, settings, [&](size_t i, unsigned vID, float& a) {
        // The callback receives the blend factor by reference and scales it, then returns the
        // point to blend toward; the passes themselves do the weighting and writing.
        a = static_cast<float>(a * m_vCoefficients[i]);
        return MeshUtils::GetMeanValueCentroid(mesh, vID);
    });
}

// ---- BubbleSmooth ----------------------------------------------------------------------------

void SmoothInflateOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 5);
    WriteRefinementDefaults(settings, 0.0f, 0.05f);
}

std::shared_ptr<BrushOperation3D> SmoothInflateOp3D::Copy() const
{
    return std::make_shared<SmoothInflateOp3D>();
}

void SmoothInflateOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                        const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.5f);
}

// Alternates smoothing with a push along the normals that makes up for the shrinkage. The last
// pass ends after smoothing, so five iterations smooth five times and inflate four times, and a
// single one only smooths.
void SmoothInflateOp3D::SmoothInflate(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                                      float fInflateFactor, std::vector<Wm4::Vector3f>& vNormals)
{
    const size_t n = roi.vVertices.size();
    const float s2 = StrengthSquared(settings);
    const float fInflate = s2 * fInflateFactor * InvertSign(settings);
    vNormals.resize(n);
    for (int32_t nPass = 0; nPass < settings.nIterations; ++nPass) {
        float fLengthSum = 0.0f;
        unsigned nCount = 0;
        MoveAndWrite(mesh, roi, [&](size_t i) {
            const Wm4::Vector3f vDelta = SmoothingTarget(mesh, roi, i) - Position(mesh, roi.vVertices[i]);
            // The callback also gathers the mean distance to the smoothing targets. The full
            // distance is summed, not the weighted step, so the inflation below follows the local
            // roughness and mesh size, and an already smooth region is hardly inflated.
            fLengthSum += vDelta.Length();
            ++nCount;
            return vDelta * (s2 * roi.vWeights[i]);
        });
        // The count is 0 when every vertex is skipped, and the mean below would then divide by
        // zero.
        if (nPass + 1 == settings.nIterations || nCount == 0) {
            break;
        }
        // The normals must be estimated after the smoothing move, as that has just changed the
        // surface they belong to.
        EstimateRegionNormals(mesh, roi, vNormals);
        const float fMeanLength = fLengthSum / static_cast<float>(nCount);
        // With mean distance 0.2, squared strength 0.25, factor 0.6 and weight 1 the push is 0.2 *
        // 0.25 * 0.6 = 0.03.
        MoveAndWrite(mesh, roi, [&](size_t i) { return vNormals[i] * (fMeanLength * roi.vWeights[i] * fInflate); });
    }
}

void SmoothInflateOp3D::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                                 const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    (void)pStamp;
    SmoothInflate(mesh, roi, settings, m_fInflateFactor, m_vNormals);
}

// ---- Spikes ----------------------------------------------------------------------------------

void SpikesOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 1);
    WriteRefinementDefaults(settings, 0.5f, 0.5f);
}

std::shared_ptr<BrushOperation3D> SpikesOp3D::Copy() const
{
    return std::make_shared<SpikesOp3D>();
}

void SpikesOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                 const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.2f);
}

void SpikesOp3D::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                          const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    const Wm4::Vector3f vNormal = AverageNormal(mesh, roi);
    const float fScale = pStamp->GetShapeParameter() * StrengthSquared(settings) * InvertSign(settings);
    for (int32_t nPass = 0; nPass < settings.nIterations; ++nPass) {
        // The push of Draw2 without its depth factor and smoothing, which leaves the peak sharp.
        // With r = 1 and squared strength 0.25 a pass lifts weight 1 by 0.25 and weight 0.5 by
        // 0.0625.
        MoveAndWrite(mesh, roi, [&](size_t i) { return vNormal * (roi.vWeights[i] * roi.vWeights[i] * fScale); });
    }
}

// ---- Drag ------------------------------------------------------------------------------------

TranslateOp3D::TranslateOp3D() : m_pMovedStamp(std::make_shared<TransformedStamp3D>()) {}

void TranslateOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 5);
    settings.fDepth = 0.5f;
    WriteRefinementDefaults(settings, 0.5f, 0.75f);
    settings.fRefineSmoothing = 0.75f;
    settings.bVolumetric = true;
}

std::shared_ptr<BrushOperation3D> TranslateOp3D::Copy() const
{
    return std::make_shared<TranslateOp3D>();
}

void TranslateOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                    const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, *pStamp, 0.2f);
}

void TranslateOp3D::Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                             const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    AimMovedStamp(*m_pMovedStamp, pStamp);
    // As in Move, m_vNormal holds the end point of the drag and not a direction.
    const Wm4::Vector3f vDelta = m_vNormal - m_vPosition;
    // No sub-step longer than a tenth of the radius; none at all for a
    // radius of 0 (or a count beyond what an int holds).
    const float fSteps = std::floor(vDelta.Length() / (0.1f * pStamp->GetShapeParameter())) + 1.0f;
    // For r = 2 and a drag of 0.5 the quotient is 2.5, which gives three steps; a drag of 0 gives
    // one step of length 0. The range is tested before the cast because converting a float that
    // does not fit into an int is undefined.
    m_nLastStepCount = std::isfinite(fSteps) && fSteps <= static_cast<float>(INT32_MAX / 2)
                           ? static_cast<int>(fSteps)
                           : 0;
    // Returning here also keeps the division below from using a count of 0.
    if (m_nLastStepCount <= 0) {
        m_nLastStepCount = 0;
        return;
    }
    const Wm4::Vector3f vStep = vDelta / static_cast<float>(m_nLastStepCount);
    for (int nStep = 0; nStep < m_nLastStepCount; ++nStep) {
        // The weights are evaluated again after each sub-step, so the influence travels with the
        // stamp. This is the difference from Move, which applies the starting weights to the whole
        // drag.
        MoveStep(mesh, roi, settings, *m_pMovedStamp, vStep);
    }
}

// ---- Refine, Reduce, AdaptiveReduce ---------------------------------------------------------------

void RefineOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 5);
    WriteRefinementDefaults(settings, 1.0f, 0.5f);
    settings.fRefineSmoothing = 0.2f;
}

std::shared_ptr<BrushOperation3D> RefineOp3D::Copy() const
{
    return std::make_shared<RefineOp3D>();
}

void RefineOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                 const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    // More refinement or strength shortens the longest allowed edge: with both at 0 it is 0.225 r,
    // with refinement 1 and strength 0.5 it is 0.15 r.
    const float fMax = (1.5f - settings.fRefinement * settings.fStrength) * pStamp->GetShapeParameter() * 0.15f;
    // The minimum is at most half the maximum while fReduce is no more than 1. An edge just over
    // the maximum then splits into halves that are not short enough to be collapsed again.
    refinement.SetEdgeLengthRange(fMax * 0.5f * settings.fReduce, fMax);
}

void ReduceOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteCommonDefaults(settings, 0.5f, 1);
    WriteRefinementDefaults(settings, 0.0f, 1.0f);
    settings.fRefineSmoothing = 0.01f;
}

std::shared_ptr<BrushOperation3D> ReduceOp3D::Copy() const
{
    return std::make_shared<ReduceOp3D>();
}

void ReduceOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                 const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetReduceRange(refinement, settings, *pStamp);
}

std::shared_ptr<BrushOperation3D> NonUniformReduceOp3D::Copy() const
{
    return std::make_shared<NonUniformReduceOp3D>();
}

void NonUniformReduceOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                           const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetReduceRange(refinement, settings, *pStamp);
    // The limits are in radians: strength 0.5 gives an upper one of 5 degrees, about 0.087.
    // Strength also raises the minimum length set above, so a stronger brush widens both criteria
    // at once.
    refinement.SetCollapseAngles(-kPi, settings.fStrength * 10.0f * (kPi / 180.0f));
    refinement.SetCollapseTest(MeshRefinement::CollapseTestKeepNormals);
}

}  // namespace xgm
