/*
 * Cuts a surface into horizontal slices, turns the cut curves into coloured line segments and
 * picks out the contours below a minimum size. The setters only store values and drop the results
 * that depend on them; the work happens in Update, which runs ComputeSlices and then
 * ClassifyFeatures. Both stages share one MeshStepSlicer: the first fills it, and the second and
 * GetComponentInfo read its slices and components, so slicing has to come first. Two valid flags
 * let a repeated Update skip a finished stage. Lengths held in the members are divided by the
 * scale before they meet mesh coordinates.
 */
#include "Operators/MeshSliceAnalysis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshStepSlicer.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/ParallelJobs.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4MinBox2.h"

namespace xgm {

namespace {

constexpr double HullEpsilon = 1e-4;
// Contours classified between two looks at the monitor.
constexpr size_t ContoursPerCancelCheck = 32;

bool IsCancelled(const ProgressMonitor* pMonitor) { return pMonitor != nullptr && pMonitor->IsCancelled(); }

// Full widths of the contour's minimum-area rectangle in (x, z).
void MinimumRectangleWidths(const PolyLine3f& contour, double& dWidth0, double& dWidth1)
{
    std::vector<Wm4::Vector2d> vPoints;
    vPoints.reserve(contour.VertexCount());
    // Y is dropped because a contour lies in a horizontal plane.
    for (const Wm4::Vector3f& p : contour.GetVertices()) {
        vPoints.emplace_back(double(p.X()), double(p.Z()));
    }
    // Extent holds half lengths, hence the doubling below: a 4 by 1 rectangle comes back as 2 and
    // 0.5.
    const Wm4::Box2d box = Wm4::MinBox2<double>(vPoints, HullEpsilon);
    dWidth0 = 2.0 * box.Extent[0];
    dWidth1 = 2.0 * box.Extent[1];
}

}  // namespace

MeshSliceAnalysis::MeshSliceAnalysis() = default;

MeshSliceAnalysis::~MeshSliceAnalysis() = default;

void MeshSliceAnalysis::SetSurface(std::shared_ptr<GSurface> pSurface, float fScale)
{
    // Stored before RebuildSlicer, which hands the slicer the raw pointer held here; this member
    // keeps the surface alive for it.
    m_pSurface = std::move(pSurface);
    m_fScale = fScale;
    RebuildSlicer();
}

void MeshSliceAnalysis::SetSliceHeight(float fHeight)
{
    m_fSliceHeight = fHeight;
    RebuildSlicer();
}

void MeshSliceAnalysis::SetMinFeatureSize(float fSize)
{
    m_fMinFeatureSize = fSize;
    // The cuts do not depend on the feature size, so the slices stay valid and the next Update
    // only classifies.
    ClearFeatures();
}

// A box 50 high at scale 10 gives a slice height of 50 * 10 / 500 = 1 and a feature size of 3;
// without a surface both become 0. The members are written directly, so slices already computed
// stay marked valid until something rebuilds the slicer.
float MeshSliceAnalysis::ComputeDefaultParameters()
{
    float fHeight = 0.0f;
    if (m_pSurface != nullptr) {
        const Wm4::AxisAlignedBox3f box = m_pSurface->GetOctree().GetBounds();
        fHeight = box.Max[1] - box.Min[1];
    }
    m_fSliceHeight = fHeight * m_fScale / 500.0f;
    m_fMinFeatureSize = 3.0f * m_fSliceHeight;
    return m_fMinFeatureSize;
}

void MeshSliceAnalysis::RebuildSlicer()
{
    // The flag drops first, and GetComponentInfo answers false from here on. The drawn geometry
    // and the slices version stay as they were until the next ComputeSlices.
    m_bSlicesValid = false;
    m_pSlicer = std::make_shared<MeshStepSlicer>();
    m_pSlicer->SetSurface(m_pSurface.get());
    m_pSlicer->SetComputeComponents(true);
    ClearFeatures();
}

void MeshSliceAnalysis::Invalidate()
{
    RebuildSlicer();
    ClearFeatures();
}

void MeshSliceAnalysis::ClearFeatures()
{
    m_bFeaturesValid = false;
    m_vFeatures.clear();
}

bool MeshSliceAnalysis::Update(std::shared_ptr<IParallelJobManager> pJobManager, ProgressMonitor* pMonitor)
{
    ComputeSlices(std::move(pJobManager));
    // A cancel seen here keeps the finished slices, so the next Update goes straight to
    // classification.
    if (IsCancelled(pMonitor)) {
        return false;
    }
    return ClassifyFeatures(pMonitor);
}

void MeshSliceAnalysis::ComputeSlices(std::shared_ptr<IParallelJobManager> pJobManager)
{
    if (m_bSlicesValid) {
        return;
    }
    if (m_pSlicer == nullptr) {
        RebuildSlicer();
    }
    m_sError.clear();
    m_SliceGeometry.Clear();
    m_nSlicedTriangleBound = 0;
    const VFTriangleMesh* pMesh = m_pSurface != nullptr ? m_pSurface->GetMesh() : nullptr;

    // The box of the vertices that some triangle uses.
    float fMinY = FLT_MAX, fMaxY = -FLT_MAX;
    if (pMesh != nullptr) {
        for (unsigned tID = 0; tID < pMesh->GetMaxTriangleID(); ++tID) {
            // Triangle ids can have gaps, so each one is tested before its corners are read.
            if (!pMesh->IsTriangle(tID)) {
                continue;
            }
            Wm4::Vector3f v[3];
            pMesh->GetTriVertices(tID, v);
            for (const Wm4::Vector3f& p : v) {
                fMinY = std::min(fMinY, p.Y());
                fMaxY = std::max(fMaxY, p.Y());
            }
        }
    }
    bool bSliced = false;
    // Without any triangle the limits keep their start values, minimum above maximum, and nothing
    // is sliced.
    if (fMinY <= fMaxY) {
        // The slicer works in mesh coordinates: a height of 0.2 at scale 2 becomes a step of 0.1.
        // A zero scale gives step 0 instead of a division by zero.
        m_pSlicer->SetStepSize(m_fScale != 0.0f ? m_fSliceHeight / m_fScale : 0.0f);
        m_pSlicer->SetMinHeight(fMinY);
        m_pSlicer->SetMaxHeight(fMaxY);
        if (pJobManager == nullptr) {
            pJobManager = std::make_shared<TrivialParallelJobManager>();
        }
        bSliced = m_pSlicer->Compute(pJobManager);
        if (bSliced) {
            // Remembered so that GetComponentInfo can refuse triangle ids the slicer never saw.
            m_nSlicedTriangleBound = pMesh->GetMaxTriangleID();
        } else {
            m_sError = m_pSlicer->GetError();
        }
    }

    if (bSliced) {
        const Wm4::Vector4f grey(0.8f, 0.8f, 0.8f, 1.0f);
        m_SliceGeometry.m_fLineWidth = 4.0f;
        // This reference is still written through after the second append, so the buffer must not
        // move its lists when it grows.
        GeometryBuffer::SegmentList& firstSlice = m_SliceGeometry.AppendLineSegments();
        m_SliceGeometry.m_fLineWidth = 2.0f;
        GeometryBuffer::SegmentList& others = m_SliceGeometry.AppendLineSegments();
        for (const MeshStepSlicer::Component& component : m_pSlicer->GetComponents()) {
            GeometryBuffer::SegmentList& list = component.bFromFirstSlice ? firstSlice : others;
            const Wm4::Vector4f colour =
                component.bFromFirstSlice ? grey : MeshUtils::GetFaceGroupColor(unsigned(component.nID));
            for (const MeshStepSlicer::SliceCurve* pCurve : component.vCurves) {
                for (const MeshStepSlicer::SliceSegment* pSegment : pCurve->vSegments) {
                    for (const Wm4::Vector3f& p : pSegment->vPoints) {
                        // Points and colours are pushed in pairs; equal indices in the two lists
                        // belong together.
                        list.vPoints.push_back(p);
                        list.vColors.push_back(colour);
                    }
                }
            }
        }
    }
    // Reached after an empty or failed slicing too: readers then see the emptied geometry, and
    // Update does not repeat the attempt until something invalidates the slices.
    ++m_nSlicesVersion;
    m_bSlicesValid = true;
}

bool MeshSliceAnalysis::ClassifyFeatures(ProgressMonitor* pMonitor)
{
    if (m_bFeaturesValid) {
        return true;
    }
    lgASSERT(m_bSlicesValid);
    m_vFeatures.clear();
    // The threshold in mesh coordinates: a feature size of 0.6 at scale 2 is compared as 0.3.
    const double a = m_fScale != 0.0f ? double(m_fMinFeatureSize) / double(m_fScale) : 0.0;
    size_t nContours = 0;
    if (m_pSlicer != nullptr) {
        for (const MeshStepSlicer::Slice& slice : m_pSlicer->GetSlices()) {
            for (const MeshStepSlicer::SliceCurve& curve : slice.Curves) {
                // The first look comes at the 32nd contour. A cancelled run drops its partial
                // list, so no reader takes it for a full result.
                if (++nContours % ContoursPerCancelCheck == 0 && IsCancelled(pMonitor)) {
                    m_vFeatures.clear();
                    return false;
                }
                const PolyLine3f& contour = curve.Polyline;
                if (contour.IsEmpty()) {
                    continue;
                }
                Wm4::AxisAlignedBox3f box;
                contour.GetBounds(box);
                const double dx = double(box.Max[0]) - double(box.Min[0]);
                const double dz = double(box.Max[2]) - double(box.Min[2]);
                // A plane through a vertex, or along an edge of a face lying
                // in it, leaves open pieces that are a point: no feature.
                if (!curve.bClosed && std::max(dx, dz) < double(MeshStepSlicer::JoinTolerance)) {
                    continue;
                }
                // With a = 0.3, a 0.2 by 0.1 box is too small and a 0.2 by 5 box too narrow. The
                // comparison is strict, so a width equal to the threshold passes.
                const bool bNarrowX = a > dx, bNarrowZ = a > dz;
                int nKind = -1;
                if (bNarrowX && bNarrowZ) {
                    nKind = TooSmall;
                } else if (bNarrowX || bNarrowZ) {
                    nKind = TooNarrow;
                } else {
                    // A slanted strip hides in its axis-aligned box: 10 by 0.1 at 45 degrees fills
                    // a box of about 7.1 by 7.1, and only the fitted rectangle shows the 0.1. The
                    // fit is left for contours that pass the box test. A width that is not finite
                    // does not count as narrow.
                    double w0 = 0.0, w1 = 0.0;
                    MinimumRectangleWidths(contour, w0, w1);
                    if ((std::isfinite(w0) && w0 < a) || (std::isfinite(w1) && w1 < a)) {
                        nKind = TooNarrow;
                    }
                }
                if (nKind >= 0) {
                    Feature feature;
                    feature.nKind = nKind;
                    feature.Contour = contour;
                    feature.bClosed = curve.bClosed;
                    m_vFeatures.push_back(std::move(feature));
                }
            }
        }
    }
    ++m_nFeaturesVersion;
    m_bFeaturesValid = true;
    return true;
}

bool MeshSliceAnalysis::GetComponentInfo(unsigned tID, int& nComponentID, bool& bFromFirstSlice) const
{
    if (!m_bSlicesValid || m_pSlicer == nullptr || tID >= m_nSlicedTriangleBound) {
        return false;
    }
    // This is an index into the component list, negative for no component, and differs in meaning
    // from the nID reported to the caller. On a false return the output arguments are left
    // untouched.
    const int nIndex = m_pSlicer->GetTriangleComponent(tID);
    const std::vector<MeshStepSlicer::Component>& vComponents = m_pSlicer->GetComponents();
    if (nIndex < 0 || size_t(nIndex) >= vComponents.size()) {
        return false;
    }
    nComponentID = vComponents[size_t(nIndex)].nID;
    bFromFirstSlice = vComponents[size_t(nIndex)].bFromFirstSlice;
    return true;
}

}  // namespace xgm
