// The stroke selection tool's working stroke and stroke region: resampling on
// the surface, smoothing, frames that follow the stroke, the band around it
// parameterised by the curve exponential map (or by a union of discs), the
// display ridge and the geodesic error report.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/StrokeSelectionTool.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshExpMap.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "parameterization/MeshCurveExpMap.h"
#include "parameterization/PlanarParameterization.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace fc {

namespace {

// Resampling spacing along the stroke, in scene units.
const float kSpacing = 0.025f;
// The working stroke has at most this many frames per recorded frame.
const size_t kMaxFramesPerSample = 16;
// Both apply only to working strokes of more than five frames. With a weight of 0.5 a pass gives a
// frame half of its own position and a quarter of each neighbour's.
const int kSmoothingPasses = 10;
const float kSmoothingWeight = 0.5f;
// The band is drawn this far above the surface.
const float kDisplayOffset = 0.001f;
// The disc region reaches this much beyond the region radius.
const float kDiscReach = 1.25f;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Cumulative lengths along the origins (first 0), with the closing segment
// appended when bClosed.
std::vector<float> CumulativeLengths(const std::vector<xgm::Frame3f>& vFrames, bool bClosed)
{
    // No frames give an empty list, n frames give n entries, and a closed stroke one more.
    // Example: origins at 0, 3 and 7 on a line give 0, 3, 7, and closed 0, 3, 7, 14.
    std::vector<float> vLengths(vFrames.empty() ? 0 : 1, 0.0f);
    for (size_t k = 1; k < vFrames.size(); ++k) {
        vLengths.push_back(vLengths.back() + (vFrames[k].GetOrigin() - vFrames[k - 1].GetOrigin()).Length());
    }
    if (bClosed && vFrames.size() > 1) {
        vLengths.push_back(vLengths.back() + (vFrames.front().GetOrigin() - vFrames.back().GetOrigin()).Length());
    }
    return vLengths;
}

// The point at arc length s along the origins (closed: through the closing
// segment), and the index of the segment's first frame.
Wm4::Vector3f PointAtLength(const std::vector<xgm::Frame3f>& vFrames, const std::vector<float>& vLengths, float s,
                            size_t& nSegment)
{
    // Needs at least one frame and one length; an empty list would make this subtraction wrap
    // around.
    const size_t nLast = vLengths.size() - 1;
    // Takes the last entry not greater than s and clamps it to the last segment. Example with
    // lengths 0, 3, 7: s = 5 gives segment 1 and t = 0.5, while s = 7 runs past the end, is
    // clamped to segment 1 and gives t = 1.
    const auto it = std::upper_bound(vLengths.begin(), vLengths.end(), s);
    size_t k = it == vLengths.begin() ? 0 : static_cast<size_t>(it - vLengths.begin()) - 1;
    k = std::min(k, nLast > 0 ? nLast - 1 : 0);
    nSegment = k;
    const Wm4::Vector3f& a = vFrames[k % vFrames.size()].GetOrigin();
    // The remainder turns the index after the last frame into 0, which is how the closing segment
    // finds its end point.
    const Wm4::Vector3f& b = vFrames[(k + 1) % vFrames.size()].GetOrigin();
    const float fSpan = vLengths[std::min(k + 1, nLast)] - vLengths[k];
    const float t = fSpan > 0.0f ? std::min(std::max((s - vLengths[k]) / fSpan, 0.0f), 1.0f) : 0.0f;
    return (1.0f - t) * a + t * b;
}

}  // namespace

size_t StrokeSelectionTool::ResampleCount(float fLength, size_t nStrokeFrames)
{
    // Written as a negated comparison so that a NaN length is turned away along with zero and
    // negative ones.
    if (!(fLength > 0.0f)) {
        return 0;
    }
    const float fQuotient = fLength / kSpacing;
    const double fCount = std::floor(static_cast<double>(fQuotient));
    const double fBound = static_cast<double>(kMaxFramesPerSample * nStrokeFrames);
    // The bound is applied while still in double, so a huge quotient never reaches the integer
    // conversion. Example with 10 recorded frames: length 1.01 gives 40, and length 10 would give
    // about 400 but is held to 160. A length below the spacing gives 0.
    return static_cast<size_t>(std::min(fCount, fBound));
}

// The profile across the stroke is a flat top of half-width o and height h, then a falloff over
// 0.5 r. Example: r = 1, v = 0.3, far from the ends: o = 0.05, q = 0.5, f = 0.75 and the height is
// 0.15 * 0.42, about 0.063.
float StrokeSelectionTool::RidgeHeight(float u, float v, float r, float fLength)
{
    if (u < 0.0f || u > fLength || !(r > 0.0f)) {
        return 0.0f;
    }
    float o = 0.05f * r, h = 0.15f * r;
    // Within r of an end both width and height shrink linearly. The start is tested first, so on a
    // stroke shorter than 2r its taper applies where the two would overlap.
    if (u < r) {
        o *= u / r;
        h *= u / r;
    } else if (u > fLength - r) {
        o *= (fLength - u) / r;
        h *= (fLength - u) / r;
    }
    const float w = std::fabs(v);
    if (w < o) {
        return h;
    }
    if (w < o + 0.5f * r) {
        const float q = (w - o) / (0.5f * r);
        // The cube of 1 - q * q is 1 at the edge of the flat top and 0 at the outer edge, with
        // zero slope at both, so the ridge joins its surroundings without a crease.
        const float f = 1.0f - q * q;
        return h * f * f * f;
    }
    return 0.0f;
}

// Looks up the nearest point in the octree and blends the triangle's frame there. The outputs are
// written only on success, which lets callers keep their old values when it fails.
bool StrokeSelectionTool::ProjectToSurface(const Wm4::Vector3f& p, xgm::Frame3f& frame, unsigned& nTriangle) const
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTargetSO != nullptr ? m_pTargetSO->GetSurface() : nullptr;
    if (pSurface == nullptr) {
        return false;
    }
    Wm4::Vector3f vNearest;
    unsigned tID = 0;
    if (!pSurface->GetOctree().FindNearestPoint(p, vNearest, tID)) {
        return false;
    }
    Wm4::Vector3f a, b, n;
    pSurface->GetMesh()->GetTriInterpolatedFrame(tID, vNearest, a, b, n);
    frame = xgm::Frame3f(vNearest, a, b, n);
    nTriangle = tID;
    return true;
}

// Places points at even arc lengths on the recorded polyline and projects them onto the surface.
// The closing segment is not sampled even for a closed stroke.
void StrokeSelectionTool::ResampleStroke()
{
    m_vWorkingFrames.clear();
    m_vWorkingTriangles.clear();
    const std::vector<float> vLengths = CumulativeLengths(m_vStrokeFrames, false);
    const float L = vLengths.empty() ? 0.0f : vLengths.back();
    const size_t nCount = ResampleCount(L, m_vStrokeFrames.size());
    for (size_t j = 0; j < nCount; ++j) {
        size_t nSegment = 0;
        // Dividing by nCount leaves the recorded end itself out. Example: a count of 4 samples 0,
        // L/4, L/2 and 3L/4. A count above zero also implies a positive length, so PointAtLength
        // gets the non-empty lists it needs.
        const Wm4::Vector3f p =
            PointAtLength(m_vStrokeFrames, vLengths, static_cast<float>(j) * L / static_cast<float>(nCount), nSegment);
        xgm::Frame3f frame;
        unsigned tID = 0;
        // A point the surface cannot take is dropped.
        if (ProjectToSurface(p, frame, tID)) {
            m_vWorkingFrames.push_back(frame);
            m_vWorkingTriangles.push_back(tID);
        }
    }
}

void StrokeSelectionTool::SmoothStrokeOnSurface(float fWeight)
{
    const size_t n = m_vWorkingFrames.size();
    fcASSERT_AS(n > 3, "nCount > 3");
    if (n <= 3) {
        return;
    }
    // Neighbours are read from this copy, so a pass does not depend on the order in which frames
    // are visited.
    std::vector<Wm4::Vector3f> vOld(n);
    for (size_t i = 0; i < n; ++i) {
        vOld[i] = m_vWorkingFrames[i].GetOrigin();
    }
    // An open stroke keeps both end points fixed; a closed one smooths all frames, with the
    // indices wrapping around.
    const size_t nFirst = m_bClosed ? 0 : 1;
    const size_t nEnd = m_bClosed ? n : n - 1;
    for (size_t i = nFirst; i < nEnd; ++i) {
        // Adding n before subtracting 1 avoids unsigned wraparound at i = 0.
        const Wm4::Vector3f& prev = vOld[(i + n - 1) % n];
        const Wm4::Vector3f& next = vOld[(i + 1) % n];
        const Wm4::Vector3f q = (1.0f - fWeight) * vOld[i] + fWeight * 0.5f * (prev + next);
        xgm::Frame3f frame;
        unsigned tID = 0;
        // Averaging pulls the point off a curved surface, so it is projected back and gets a new
        // frame and triangle together. If that fails, the frame keeps its earlier place.
        const bool bOK = ProjectToSurface(q, frame, tID);
        fcASSERT(bOK);
        if (bOK) {
            m_vWorkingFrames[i] = frame;
            m_vWorkingTriangles[i] = tID;
        }
    }
}

float StrokeSelectionTool::MeasureStroke() const
{
    // For a closed stroke the length includes the closing segment, and m_fStrokeLength carries
    // that meaning into the ridge and the error report.
    const std::vector<float> vLengths = CumulativeLengths(m_vWorkingFrames, m_bClosed);
    return vLengths.empty() ? 0.0f : vLengths.back();
}

// Turns the frames so that X follows the stroke and Y points across it, which gives the signed
// distance its side. Interior frames come first because the ends copy their neighbours' axes.
void StrokeSelectionTool::OrientStrokeFrames()
{
    const size_t n = m_vWorkingFrames.size();
    for (size_t k = 1; k + 1 < n; ++k) {
        Wm4::Vector3f vDir = m_vWorkingFrames[k + 1].GetOrigin() - m_vWorkingFrames[k - 1].GetOrigin();
        fcASSERT(vDir.Length() > 0.0001f);
        if (!(vDir.Length() > 0.0001f)) {
            continue;
        }
        xgm::Frame3f& frame = m_vWorkingFrames[k];
        const Wm4::Vector3f vZ = frame.GetZAxis();
        // Removes the part of the direction along the normal, so X lies in the tangent plane and Z
        // is unchanged. Z cross X then completes a right-handed frame.
        Wm4::Vector3f vX = vDir - vDir.Dot(vZ) * vZ;
        // A direction parallel to the normal leaves nothing to normalise; the frame then keeps its
        // surface axes.
        if (vX.Normalize() <= 0.0f) {
            continue;
        }
        frame.SetAxes(vX, vZ.Cross(vX), vZ);
    }
    if (n > 3) {
        // An end frame has a neighbour on one side only, so it takes the adjacent frame's axes,
        // normal included, and keeps its own origin. With three frames or fewer the ends keep the
        // axes they had.
        const xgm::Frame3f& second = m_vWorkingFrames[1];
        m_vWorkingFrames[0].SetAxes(second.GetAxisX(), second.GetAxisY(), second.GetZAxis());
        const Wm4::Vector3f vLast = m_vWorkingFrames[n - 1].GetOrigin();
        m_vWorkingFrames[n - 1] = m_vWorkingFrames[n - 2];
        m_vWorkingFrames[n - 1].SetOrigin(vLast);
    }
}

// Gathers the triangles around the working frames into one new mesh and then parameterises that
// mesh as a whole. The discs serve only to choose triangles; their own UVs are not used.
void StrokeSelectionTool::BuildDiscRegion(float fRadius)
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTargetSO->GetSurface();
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    xgm::MeshExpMap& expMap = m_pTargetSO->GetExpMap();
    xgm::VFTriangleMesh disc;
    std::map<unsigned, unsigned> vertexMap, triangleMap;
    std::vector<unsigned> vSeeds;
    std::vector<unsigned> vTriangles;
    // Copies a triangle once and answers its new index on later calls. The vertex map makes
    // neighbouring triangles share vertices, so overlapping discs grow into one connected mesh.
    auto addTriangle = [&](unsigned tID) {
        const auto found = triangleMap.find(tID);
        if (found != triangleMap.end()) {
            return found->second;
        }
        const unsigned* pV = mesh.GetTriangle(tID);
        unsigned vNew[3];
        for (int k = 0; k < 3; ++k) {
            auto it = vertexMap.find(pV[k]);
            if (it == vertexMap.end()) {
                Wm4::Vector3f p, nrm;
                mesh.GetVertex(pV[k], p, &nrm);
                it = vertexMap.emplace(pV[k], disc.AppendVertex(p, &nrm)).first;
            }
            vNew[k] = it->second;
        }
        const unsigned tNew = disc.AppendTriangle(vNew[0], vNew[1], vNew[2]);
        fcASSERT(tNew != xgm::IMesh::InvalidID);
        triangleMap.emplace(tID, tNew);
        return tNew;
    };
    for (size_t si = 0; si < m_vWorkingFrames.size(); ++si) {
        expMap.Reset();
        // The map reaches beyond the radius used for collecting. Since the caller has already
        // widened that radius, a region radius of 1 collects to 1.25 and computes to about 1.56.
        expMap.Compute(m_vWorkingFrames[si], m_vWorkingTriangles[si], kDiscReach * fRadius);
        vTriangles.clear();
        expMap.GetEnclosedTriangles(vTriangles, fRadius);
        for (unsigned tID : vTriangles) {
            addTriangle(tID);
        }
        // The frame's own triangle seeds the curve map on the new mesh.
        vSeeds.push_back(addTriangle(m_vWorkingTriangles[si]));
    }
    xgm::MeshCurveExpMap curveMap;
    curveMap.SetSurface(&disc);
    // The triangles are already chosen, so the curve map gets no radius limit and can spread over
    // the whole new mesh.
    curveMap.Compute(m_vWorkingFrames, vSeeds, std::numeric_limits<float>::max());
    curveMap.CopyUVsToMesh(disc);
    m_pRegionMesh->Copy(disc, false);
}

// Derives the working stroke and then the band from the recorded stroke, with UVs but without lift
// or ridge. It does nothing when the region is current, a stroke is being recorded, or there is no
// stroke or surface.
void StrokeSelectionTool::ComputeStrokeRegion()
{
    if (m_bRegionValid || m_bRecording || m_vStrokeFrames.empty() || m_pTargetSO == nullptr ||
        m_pTargetSO->GetSurface() == nullptr) {
        return;
    }
    // Fewer than six recorded frames are taken as they are, which also keeps them clear of the
    // smoothing below.
    if (m_vStrokeFrames.size() < 6) {
        m_vWorkingFrames = m_vStrokeFrames;
        m_vWorkingTriangles = m_vStrokeTriangles;
    } else {
        ResampleStroke();
    }
    if (m_vWorkingFrames.size() > 5) {
        for (int k = 0; k < kSmoothingPasses; ++k) {
            SmoothStrokeOnSurface(kSmoothingWeight);
        }
    }
    // Measured after smoothing, which changes the length. The frames must also be oriented before
    // a map is computed from them.
    m_fStrokeLength = MeasureStroke();
    OrientStrokeFrames();
    if (m_bUseDiscRegion) {
        BuildDiscRegion(kDiscReach * m_fRegionRadius);
    } else {
        const auto start = std::chrono::steady_clock::now();
        m_pCurveExpMap->Reset();
        m_pCurveExpMap->Compute(m_vWorkingFrames, m_vWorkingTriangles, m_fRegionRadius);
        m_fLastCurveMapSeconds = Seconds(start);
        std::vector<unsigned> vTriangles;
        m_pCurveExpMap->GetEnclosedTriangles(vTriangles);
        m_pRegionMesh->Clear(false);
        *m_pRegionVertexMap = xgm::IDMap(xgm::IDMap::Sparse);
        // Fills the vertex map from object to region indices as it copies, and the UV copy below
        // needs that map to find its vertices.
        MeshUtils::GetSubMesh(*m_pTargetSO->GetSurface()->GetMesh(), *m_pRegionMesh, vTriangles,
                              m_pRegionVertexMap.get(), nullptr, true);
        m_pCurveExpMap->CopyUVsToMesh(*m_pRegionMesh, *m_pRegionVertexMap);
    }
    m_bRegionValid = true;
    // The new band has neither a rigid layout nor a guide yet, so both are marked as still to be
    // made.
    m_bARAPDone = false;
    m_bGuideCached = false;
    ++m_nRegionVersion;
}

// Rebuilds the region if needed and finishes it in order: optional rigid layout, copy for the
// guide, lift, ridge. Calling it on a current region changes no geometry, so the getters can call
// it freely.
void StrokeSelectionTool::UpdateStrokeRegion()
{
    // Remembered before the rebuild, because afterwards the flag no longer tells whether this call
    // did the work.
    const bool bWasValid = m_bRegionValid;
    const auto start = std::chrono::steady_clock::now();
    m_fLastCurveMapSeconds = 0.0;
    ComputeStrokeRegion();
    if (!bWasValid) {
        xgm::DebugPrintf("[TIME] ::ValidateCExpMap %f   actual CExpMap %f\n", Seconds(start), m_fLastCurveMapSeconds);
    }
    // The steps below add to the vertex positions. Running them again on a finished region would
    // raise the band by another kDisplayOffset on every query.
    if (bWasValid || !m_bRegionValid) {
        return;
    }
    // The layout changes UVs that both the guide and the ridge read, so it has to come before the
    // copy and before ApplyRidgePreview.
    if (m_bUseARAP) {
        const auto layoutStart = std::chrono::steady_clock::now();
        ComputeARAPLayout();
        xgm::DebugPrintf("[TIME] ARAP %f   seeds %d  faces %d  verts %d\n", Seconds(layoutStart),
                         static_cast<int>(m_vWorkingFrames.size()), static_cast<int>(m_pRegionMesh->GetTriangleCount()),
                         static_cast<int>(m_pRegionMesh->GetVertexCount()));
    }
    // The crease guide reads the band as it lies on the surface: the lift and
    // the ridge below are for display (a guide made from them would pull the
    // stroke onto its own ridge).
    m_pSurfaceRegionMesh->Copy(*m_pRegionMesh, false);
    xgm::VFTriangleMesh& region = *m_pRegionMesh;
    for (unsigned vID = 0; vID < region.GetMaxVertexID(); ++vID) {
        if (region.IsVertex(vID)) {
            Wm4::Vector3f p, n;
            region.GetVertex(vID, p, &n);
            region.SetVertex(vID, p + kDisplayOffset * n, &n);
        }
    }
    // Read only during a rebuild: switching the ridge on or off does not mark the region out of
    // date, so it shows from the next rebuild on.
    if (m_bRidgePreview) {
        ApplyRidgePreview();
    }
}

void StrokeSelectionTool::ComputeARAPLayout()
{
    if (m_bARAPDone || !m_bRegionValid || m_pRegionMesh->GetTriangleCount() == 0 || m_vWorkingFrames.size() < 2) {
        return;
    }
    xgm::VFTriangleMesh& region = *m_pRegionMesh;
    xgm::PlanarParameterization layout;
    layout.SetMethod(8);
    layout.m_nOutputMode = 1;
    layout.SetMesh(&region);
    xgm::DebugOutput("[CONSTRAINTMODE] orthogonal-vector point constraints\n");
    // Open lengths are used for a closed stroke as well, so u ends at the last frame and the
    // closing segment sets no constraint.
    const std::vector<float> vLengths = CumulativeLengths(m_vWorkingFrames, false);
    const size_t nSegments = m_vWorkingFrames.size() - 1;
    const xgm::VFTriangleMesh& mesh = *m_pTargetSO->GetSurface()->GetMesh();
    // A set, because neighbouring working triangles share vertices and a vertex should be
    // constrained once.
    std::set<unsigned> vertices;
    for (unsigned tID : m_vWorkingTriangles) {
        const unsigned* pV = mesh.GetTriangle(tID);
        vertices.insert(pV, pV + 3);
    }
    for (unsigned vObject : vertices) {
        // A disc region keeps the map of an earlier band: such vertices are passed over.
        const unsigned vID = m_pRegionVertexMap->GetNew(vObject);
        if (vID == xgm::IDMap::InvalidID || !region.IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3f p;
        region.GetVertex(vID, p);
        size_t nBest = 0;
        float fBestD = 0.0f, fBestDistance = std::numeric_limits<float>::max();
        Wm4::Vector3f vBest;
        // Finds the nearest point on the polyline by clamping the projection onto each segment. A
        // segment of zero length counts as its first point.
        for (size_t k = 0; k < nSegments; ++k) {
            const Wm4::Vector3f& a = m_vWorkingFrames[k].GetOrigin();
            const Wm4::Vector3f ab = m_vWorkingFrames[k + 1].GetOrigin() - a;
            const float fSquared = ab.SquaredLength();
            const float d = fSquared > 0.0f ? std::min(std::max((p - a).Dot(ab) / fSquared, 0.0f), 1.0f) : 0.0f;
            const Wm4::Vector3f c = a + d * ab;
            const float fDistance = (p - c).SquaredLength();
            if (fDistance < fBestDistance) {
                fBestDistance = fDistance;
                nBest = k;
                fBestD = d;
                vBest = c;
            }
        }
        // Near the two ends the nearest point may be clamped, and the offset then no longer runs
        // across the stroke. Example with 5 segments: segment 0 at d = 0.05 and segment 4 at d =
        // 0.95 are passed over.
        if ((nBest == 0 && fBestD < 0.1f) || (nBest + 1 == nSegments && fBestD > 0.9f)) {
            continue;
        }
        const Wm4::Vector3f vOffset = p - vBest;
        // The side is taken from the Y axis of the segment's first frame, which relies on
        // OrientStrokeFrames having run. An offset of exactly zero counts as positive.
        const float fSign = vOffset.Dot(m_vWorkingFrames[nBest].GetAxisY()) < 0.0f ? -1.0f : 1.0f;
        // Example: cumulative lengths 2 and 3 with d = 0.25 give u = 2.25.
        const float u = (1.0f - fBestD) * vLengths[nBest] + fBestD * vLengths[nBest + 1];
        layout.AddPointConstraint(vID, Wm4::Vector2f(u, fSign * vOffset.Length()));
    }
    layout.Compute();
    m_bARAPDone = true;
}

void StrokeSelectionTool::ApplyRidgePreview()
{
    xgm::VFTriangleMesh& region = *m_pRegionMesh;
    for (unsigned vID = 0; vID < region.GetMaxVertexID(); ++vID) {
        if (!region.IsVertex(vID)) {
            continue;
        }
        const Wm4::Vector2f& uv = region.GetVertexAux(vID);
        // The height depends on the brush radius, not the region radius, so a band wider than the
        // brush does not get a wider ridge.
        const float t = RidgeHeight(uv.X(), uv.Y(), m_fBrushRadius, m_fStrokeLength);
        if (t != 0.0f) {
            Wm4::Vector3f p, n;
            region.GetVertex(vID, p, &n);
            region.SetVertex(vID, p + t * n, &n);
        }
    }
    // The displacement used the normals from before the ridge; they are estimated again here so
    // that shading follows the raised shape.
    MeshUtils::EstimateNormals(region, 1, false);
}

const xgm::VFTriangleMesh& StrokeSelectionTool::GetRegionMesh()
{
    // The mesh stays the tool's and is refilled in place, so contents read through the reference
    // change with a later rebuild.
    UpdateStrokeRegion();
    return *m_pRegionMesh;
}

const xgm::IDMap& StrokeSelectionTool::GetRegionVertexMap()
{
    UpdateStrokeRegion();
    return *m_pRegionVertexMap;
}

bool StrokeSelectionTool::IsStrokeRegionValid()
{
    // Tries to build first, so false means that no region can be had now, for instance while
    // recording or with no stroke.
    UpdateStrokeRegion();
    return m_bRegionValid;
}

void StrokeSelectionTool::SetUseARAP(bool bUse)
{
    if (bUse != m_bUseARAP) {
        m_bUseARAP = bUse;
        // The layout is part of the rebuild, so the next query redoes the whole region; setting
        // the same value again costs nothing.
        m_bRegionValid = false;
    }
}

void StrokeSelectionTool::SetUseDiscRegion(bool bUse)
{
    if (bUse != m_bUseDiscRegion) {
        m_bUseDiscRegion = bUse;
        m_bRegionValid = false;
    }
}

// Compares the distance that a vertex's UV implies with the one an exponential map measures from
// the matching point of the stroke. It runs one map per vertex on the target's shared map, so it
// is slow and overwrites what that map held.
float StrokeSelectionTool::ReportGeodesicError()
{
    UpdateStrokeRegion();
    if (!m_bRegionValid || m_vWorkingFrames.empty() || m_pTargetSO == nullptr) {
        return 0.0f;
    }
    const float R = m_fBrushRadius;
    const float L = m_fStrokeLength;
    // Includes the closing segment just as m_fStrokeLength does, so arc lengths up to L can be
    // looked up here.
    const std::vector<float> vLengths = CumulativeLengths(m_vWorkingFrames, m_bClosed);
    xgm::VFTriangleMesh& region = *m_pRegionMesh;
    const xgm::VFTriangleMesh& mesh = *m_pTargetSO->GetSurface()->GetMesh();
    xgm::MeshExpMap& expMap = m_pTargetSO->GetExpMap();
    float fMax = 0.0f;
    double fSum = 0.0;
    unsigned nCount = 0;
    for (unsigned vID = 0; vID < region.GetMaxVertexID(); ++vID) {
        if (!region.IsVertex(vID)) {
            continue;
        }
        const unsigned vObject = m_pRegionVertexMap->GetOld(vID);
        if (vObject == xgm::IDMap::InvalidID || !mesh.IsVertex(vObject)) {
            continue;  // a disc region keeps the map of an earlier band
        }
        const Wm4::Vector2f uv = region.GetVertexAux(vID);
        xgm::Frame3f reference;
        unsigned tSeed = 0;
        float e = 0.0f;
        // Before the start and past the end the distance is measured to the end frame, in between
        // it is the offset across. Example with L = 10: UV (13, 4) lies 3 past the end, so the
        // expected distance is 5; UV (6, 4) expects 4.
        if (uv.X() <= 0.0f) {
            reference = m_vWorkingFrames.front();
            tSeed = m_vWorkingTriangles.front();
            e = uv.Length();
        } else if (uv.X() >= L) {
            reference = m_vWorkingFrames.back();
            tSeed = m_vWorkingTriangles.back();
            e = Wm4::Vector2f(uv.X() - L, uv.Y()).Length();
        } else {
            size_t nSegment = 0;
            const Wm4::Vector3f p = PointAtLength(m_vWorkingFrames, vLengths, uv.X(), nSegment);
            const bool bOK = ProjectToSurface(p, reference, tSeed);
            fcASSERT(bOK);
            if (!bOK) {
                continue;
            }
            e = std::fabs(uv.Y());
        }
        expMap.Reset();
        // Vertices beyond 1.5 times the brush radius may not be reached; those are coloured black
        // and count in neither the mean nor the maximum.
        expMap.Compute(reference, tSeed, 1.5f * R);
        Wm4::Vector2f w;
        if (expMap.GetVertexUV(vObject, w, false)) {
            const float fError = std::fabs(w.Length() - e);
            fMax = std::max(fMax, fError);
            fSum += fError;
            ++nCount;
            // The raw error is parked in the red channel, to be scaled by the second loop.
            region.SetVertexColor(vID, Wm4::Vector4f(fError, 0.0f, 0.0f, 1.0f));
        } else {
            region.SetVertexColor(vID, Wm4::Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
            xgm::DebugPrintf("Could not get VertexUV at %d\n", static_cast<int>(vID));
        }
    }
    // Without a measured vertex the mean is 0, and a zero brush radius makes the percentages 0, so
    // neither division fails.
    const float fAverage = nCount > 0 ? static_cast<float>(fSum / nCount) : 0.0f;
    const float fPercent = R > 0.0f ? 100.0f / R : 0.0f;
    xgm::DebugPrintf("Max geodesic error is %f - brush size is %f - %% is %f\n", fMax, R, fMax * fPercent);
    xgm::DebugPrintf("Avg geodesic error is %f - brush size is %f - %% is %f\n", fAverage, R, fAverage * fPercent);
    for (unsigned vID = 0; vID < region.GetMaxVertexID(); ++vID) {
        if (region.IsVertex(vID)) {
            Wm4::Vector4f c;
            region.GetVertexColor(vID, c);
            // Full red stands for an error of a tenth of the brush radius or more. Example: an
            // error of 0.05 R gives 0.5.
            c[0] = R > 0.0f ? std::min(std::max(c[0] / (0.1f * R), 0.0f), 1.0f) : 0.0f;
            region.SetVertexColor(vID, c);
        }
    }
    return fMax;
}

}  // namespace fc
