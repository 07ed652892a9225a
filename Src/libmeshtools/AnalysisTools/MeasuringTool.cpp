/*
 * Turns picks into a distance, a coordinate or a cylinder radius, computed only when a getter
 * asks. Picks and setters store frames and clear validity flags; ComputeMeasurement then takes the
 * stored first point, gets the second from ComputeSecondPoint if the mode needs one, and caches
 * the value. In the four interior and exterior modes the second point is derived from the first by
 * casting a ray from the surface, so whatever changes the first point or the direction must drop
 * the second too. The running minimum and maximum are fed only by freshly computed values.
 */
#include "AnalysisTools/MeasuringTool.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

#include "Core/ToolParameter.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolShell.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4ApprFits3.h"

namespace fc {

namespace {

const char* const kGroup = MeasuringTool::ParameterGroup;
const unsigned kInvalid = 0xFFFFFFFFu;

// A failed cast to MeshSO arrives here as null, so callers can pass any target through and need
// only test the returned mesh.
xgm::VFTriangleMesh* MeshOf(const std::shared_ptr<MeshSO>& pSO)
{
    if (pSO == nullptr || pSO->GetSurface() == nullptr) {
        return nullptr;
    }
    return pSO->GetSurface()->GetMesh();
}

// The least-squares cylinder through the points, started from their line fit.
// The fit's eight iterations from there settle on points taken all round a
// cylinder, but on the part of it a user sees and clicks (an arc of 60 to 90
// degrees) they stop with the radius a fifth too large; rounds from the last
// fit go on until the radius settles.
void FitCylinderToPoints(const std::vector<Wm4::Vector3d>& vPoints, Wm4::Vector3d& vCenter, Wm4::Vector3d& vAxis,
                         double& fRadius, double& fHeight)
{
    const int nPoints = static_cast<int>(vPoints.size());
    // The last argument says whether the centre, axis, radius and height passed in are the
    // starting guess: false here, true in the rounds below, which therefore continue from the
    // previous result.
    Wm4::CylinderFit3<double>(nPoints, vPoints.data(), vCenter, vAxis, fRadius, fHeight, false);
    const int nMaxRounds = 200;
    for (int k = 0; k < nMaxRounds && std::isfinite(fRadius) && fRadius > 0.0; ++k) {
        const double fBefore = fRadius;
        Wm4::CylinderFit3<double>(nPoints, vPoints.data(), vCenter, vAxis, fRadius, fHeight, true);
        // The tolerance is relative above a radius of 1 and absolute below it: 2e-8 for a radius
        // of 20, 1e-9 for 0.5. The round limit ends a fit that never settles, and a radius that is
        // not finite or not positive stops the loop at once.
        if (std::fabs(fRadius - fBefore) <= 1e-9 * std::max(1.0, fBefore)) {
            break;
        }
    }
}

Wm4::Vector3f NearestOnSegment(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& p)
{
    const Wm4::Vector3f d = b - a;
    const float fLen2 = d.SquaredLength();
    // Clamping keeps the result between the ends: with a = (0,0,0), b = (4,0,0) and p = (5,1,0), t
    // is 20/16 = 1.25, cut to 1, which gives b. A zero-length edge takes t = 0 and so gives a,
    // without dividing by zero.
    const float t = fLen2 > 0.0f ? std::min(1.0f, std::max(0.0f, (p - a).Dot(d) / fLen2)) : 0.0f;
    return a + t * d;
}

// Moves p onto the nearest of the edges; the edge's id, or kInvalid for none.
unsigned SnapToEdges(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vEdges, Wm4::Vector3f& p)
{
    unsigned nBest = kInvalid;
    float fBest = FLT_MAX;
    // The best point is kept apart from p until the loop ends, because every edge has to be
    // measured from the original p. With no edges p stays where it was.
    Wm4::Vector3f vBest = p;
    for (unsigned eID : vEdges) {
        Wm4::Vector3f ends[2];
        mesh.GetEdgeVertices(eID, ends);
        const Wm4::Vector3f q = NearestOnSegment(ends[0], ends[1], p);
        const float f = (q - p).SquaredLength();
        if (f < fBest) {
            fBest = f;
            vBest = q;
            nBest = eID;
        }
    }
    p = vBest;
    return nBest;
}

std::vector<unsigned> TriangleSides(const xgm::VFTriangleMesh& mesh, unsigned tID)
{
    unsigned nv[3];
    mesh.GetTriangle(tID, nv);
    std::vector<unsigned> vEdges;
    for (int k = 0; k < 3; ++k) {
        // The index wraps, so the corner pairs are (0,1), (1,2) and (2,0).
        const unsigned e = mesh.FindEdge(nv[k], nv[(k + 1) % 3]);
        if (e != kInvalid) {
            vEdges.push_back(e);
        }
    }
    return vEdges;
}

// The face-group border edges among those of the triangle's region grown by three one-rings.
std::vector<unsigned> NearbyGroupBorderEdges(const xgm::VFTriangleMesh& mesh, unsigned tID)
{
    // Growing from the hit triangle keeps the search local: a border further away than three rings
    // is not found, and the hit then stays unsnapped.
    std::set<unsigned> region{tID};
    for (int k = 0; k < 3; ++k) {
        MeshIndexUtil::ExpandByOneRings(mesh, region);
    }
    std::vector<unsigned> vEdges;
    MeshIndexUtil::TrianglesToEdges(mesh, region, vEdges);
    std::vector<unsigned> vBorder;
    for (unsigned e : vEdges) {
        if (mesh.IsGroupBoundaryEdge(e)) {
            vBorder.push_back(e);
        }
    }
    return vBorder;
}

}  // namespace

// The range starts inverted, minimum above maximum, which marks it as empty and lets the first
// value replace both ends.
MeasuringTool::MeasuringTool() : m_fMinValue(FLT_MAX), m_fMaxValue(-FLT_MAX) { RegisterParameters(); }

MeasuringTool::~MeasuringTool() = default;

void MeasuringTool::RegisterParameters()
{
    ToolParameterSet& set = *GetParameterSet();
    // The accessors capture this and go through SetSnapMode, so a change made by way of the
    // parameter drops the cached result and notifies just like a direct call.
    set.AddIntParameter(ToolIntParameter(
        MeasuringTool::kSnapMode, [this] { return m_nSnapMode; }, [this](int v) { SetSnapMode(v); }));
    ToolShell::AddGroup(
        *this, kGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

int MeasuringTool::GetType() const { return TypeID; }

std::string MeasuringTool::GetTypeName() const { return "Measure"; }

bool MeasuringTool::IsTransient() const { return true; }

bool MeasuringTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);
    // The fields are written directly instead of through the setters, so these resets emit no
    // change signal.
    m_nMeasureMode = MinInterior;
    m_nDirectionMode = Normal;
    m_nSnapMode = 0;
    m_bFirstValid = m_bSecondValid = m_bMeasurementValid = m_bAccumulate = false;
    return true;
}

bool MeasuringTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

int MeasuringTool::GetAcceptAction() { return ToolActionApply; }

int MeasuringTool::GetCancelAction() { return ToolActionClose; }

void MeasuringTool::Apply() {}

void MeasuringTool::NotifyPotentialStateCheckpoint() {}

void MeasuringTool::ResetToDefaults() {}

void MeasuringTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<MeasuringToolActivationChangedHistoryNode>(bActivated); });
}

// ---- modes --------------------------------------------------------------------------------

void MeasuringTool::SetMeasureMode(int nMode)
{
    // Setting the current mode again must keep the cached result, and listeners hear nothing.
    if (nMode == m_nMeasureMode) {
        return;
    }
    m_nMeasureMode = nMode;
    // Outside PointToPoint the second point is derived for one particular mode, so it cannot be
    // reused in another. On entering PointToPoint the existing second point is kept until another
    // is picked.
    if (nMode != PointToPoint) {
        m_bSecondValid = false;
    }
    m_bMeasurementValid = false;
    m_ChangeSignal.Emit();
}

void MeasuringTool::SetDirectionMode(int nMode)
{
    if (nMode == m_nDirectionMode) {
        return;
    }
    m_nDirectionMode = nMode;
    // A picked second point does not depend on the direction, so only a derived one is dropped.
    if (m_nMeasureMode != PointToPoint) {
        m_bSecondValid = false;
    }
    m_bMeasurementValid = false;
    m_ChangeSignal.Emit();
}

void MeasuringTool::SetSnapMode(int nMode)
{
    if (nMode == m_nSnapMode) {
        return;
    }
    // The new mode is stored before the notifications, so a listener that reads it back sees the
    // new value. Points already taken are not snapped again; the mode applies to later picks.
    m_nSnapMode = nMode;
    m_bMeasurementValid = false;
    GetParameterSet()->NotifyGroupChanged(kGroup);
    NotifyListeners();
    m_ChangeSignal.Emit();
}

void MeasuringTool::SetAccumulate(bool bAccumulate, bool bReset)
{
    // Without a reset the old range is kept, and tracking continues from it.
    m_bAccumulate = bAccumulate;
    if (!bReset) {
        return;
    }
    m_fMinValue = FLT_MAX;
    m_fMaxValue = -FLT_MAX;
    // Points that have not yet given a fit survive a reset: after 30 picks the 30 stay and 20 more
    // are enough, whereas after a fit the list is emptied and 50 new ones are needed.
    if (m_bCylinderFitted) {
        // The points made a cylinder: the next ones start another.
        m_vCylinderPoints.clear();
        m_bCylinderFitted = false;
        if (m_nMeasureMode == FitCylinder) {
            // Otherwise the radius of the finished cylinder would still count as the current
            // measurement.
            m_bMeasurementValid = false;
        }
    }
}

// ---- picks --------------------------------------------------------------------------------

void MeasuringTool::PickFirstPoint(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection)
{
    xgm::Frame3f frame;
    if (!FindNearestRayHit(vOrigin, vDirection, true, m_nSnapMode, frame)) {
        // The old first frame stays stored, but the flag keeps it from being measured.
        m_bFirstValid = false;
        m_bMeasurementValid = false;
        return;
    }
    m_FirstFrame = frame;
    m_bFirstValid = true;
    m_bMeasurementValid = false;
    if (m_nMeasureMode != PointToPoint) {
        m_bSecondValid = false;
    }
    // Only picks that hit reach this line, so a miss adds no point. Picks beyond the fiftieth are
    // collected as well, and the next query fits all of them again.
    if (m_nMeasureMode == FitCylinder) {
        const Wm4::Vector3f& p = frame.GetOrigin();
        m_vCylinderPoints.emplace_back(p[0], p[1], p[2]);
    }
}

void MeasuringTool::SetFirstFrame(const xgm::Frame3f& frame)
{
    // Unlike a pick, a frame set directly is not added to the cylinder points.
    m_FirstFrame = frame;
    m_bFirstValid = true;
    m_bMeasurementValid = false;
    if (m_nMeasureMode != PointToPoint) {
        m_bSecondValid = false;
    }
}

void MeasuringTool::PickSecondPoint(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection)
{
    if (m_nMeasureMode != PointToPoint) {
        return;
    }
    xgm::Frame3f frame;
    // A miss leaves the previous second point and the cached result in place, unlike a miss on the
    // first point.
    if (FindNearestRayHit(vOrigin, vDirection, true, m_nSnapMode, frame)) {
        m_SecondFrame = frame;
        m_bSecondValid = true;
        m_bMeasurementValid = false;
    }
}

void MeasuringTool::SetSecondFrame(const xgm::Frame3f& frame)
{
    if (m_nMeasureMode != PointToPoint) {
        return;
    }
    m_SecondFrame = frame;
    m_bSecondValid = true;
    m_bMeasurementValid = false;
}

// ---- results ------------------------------------------------------------------------------

bool MeasuringTool::IsMeasurementValid() { return ComputeMeasurement(); }

float MeasuringTool::GetValue() { return ComputeMeasurement() ? m_fValue : -1.0f; }

float MeasuringTool::GetMinValue()
{
    // The range grows only when a value is computed, so the pending measurement is computed before
    // the range is read. Of three picks with no query between them, only the last enters the
    // range.
    if (m_bAccumulate) {
        ComputeMeasurement();
        return m_fMinValue != FLT_MAX ? m_fMinValue : m_fValue;
    }
    return ComputeMeasurement() ? m_fValue : -1.0f;
}

float MeasuringTool::GetMaxValue()
{
    if (m_bAccumulate) {
        ComputeMeasurement();
        // Right after a reset a still valid measurement is not entered again, so the range is
        // empty and the current value stands in for it.
        return m_fMaxValue != -FLT_MAX ? m_fMaxValue : m_fValue;
    }
    return ComputeMeasurement() ? m_fValue : -1.0f;
}

xgm::Frame3f MeasuringTool::GetSecondFrame()
{
    // Only the second point is resolved here; no value is computed and the range does not change.
    return ComputeSecondPoint() ? m_SecondFrame : xgm::Frame3f();
}

void MeasuringTool::GetCylinderFit(Wm4::Vector3d& vCenter, Wm4::Vector3d& vAxis, double& fRadius,
                                   double& fHeight) const
{
    // These are the results of the last successful fit, so ask for the value first to have later
    // picks included. Before any fit the radius and height are 0 and the axis is Z.
    vCenter = m_vCylinderCenter;
    vAxis = m_vCylinderAxis;
    fRadius = m_fCylinderRadius;
    fHeight = m_fCylinderHeight;
}

void MeasuringTool::UpdateExtremes()
{
    // While tracking, the values 3, 5 and 2 give a range of 2 to 5. Otherwise both ends follow the
    // latest value, so tracking switched on without a reset starts from that value.
    if (m_bAccumulate) {
        m_fMinValue = std::min(m_fMinValue, m_fValue);
        m_fMaxValue = std::max(m_fMaxValue, m_fValue);
    } else {
        m_fMinValue = m_fMaxValue = m_fValue;
    }
}

bool MeasuringTool::ComputeSecondPoint()
{
    if (m_bSecondValid) {
        return true;
    }
    if (m_nMeasureMode == PointToPoint) {
        m_bSecondValid = true;
        return true;
    }
    if (!m_bFirstValid) {
        return false;
    }
    // The first point is projected onto the surface again because a frame set directly may lie off
    // it; the normal that tells inside from outside comes from the nearest triangle.
    const xgm::Frame3f surface = FindNearestSurfacePoint(m_FirstFrame.GetOrigin());
    const Wm4::Vector3f n = surface.GetAxis(2);
    const bool bExterior = m_nMeasureMode == MinExterior || m_nMeasureMode == MaxExterior;
    const float b = bExterior ? -1.0f : 1.0f;
    // This direction remains only for a mode number outside the four known ones.
    Wm4::Vector3f d(1.0f, 0.0f, 0.0f);
    if (m_nDirectionMode == Normal) {
        d = -n * b;
    } else if (m_nDirectionMode >= AxisX && m_nDirectionMode <= AxisZ) {
        d = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        d[m_nDirectionMode - AxisX] = 1.0f;
        // With n = (0,0,1) and the Z axis, an interior mode gets a product of 1 and turns d to
        // (0,0,-1); an exterior mode gets -1 and keeps (0,0,1). An axis lying in the surface gives
        // 0 and keeps its positive direction.
        if (n.Dot(d) * b > 0.0f) {
            d = -d;
        }
    }
    // The small step along d takes the ray off the surface it starts on, which would otherwise be
    // hit at distance zero.
    const Wm4::Vector3f vStart = surface.GetOrigin() + d * 0.0001f;
    xgm::Frame3f hit;
    bool bFound = false;
    if (m_nMeasureMode == MinInterior || m_nMeasureMode == MinExterior) {
        // Snap mode 0 is passed whatever the tool's own setting, since a snapped end would leave
        // the ray and the distance would no longer run along d.
        bFound = FindNearestRayHit(vStart, d, true, 0, hit);
    } else if (m_nMeasureMode == MaxInterior || m_nMeasureMode == MaxExterior) {
        bFound = FindFarthestRayHit(vStart, d, true, hit);
    }
    // The second point stays invalid, so the next query searches again.
    if (!bFound) {
        return false;
    }
    m_SecondFrame = hit;
    m_bSecondValid = true;
    return true;
}

bool MeasuringTool::ComputeMeasurement()
{
    // Returning early here also ensures that each measurement enters the range only once.
    if (m_bMeasurementValid) {
        return true;
    }
    if (m_nMeasureMode == PointCoord) {
        if (!m_bFirstValid) {
            return false;
        }
        // GetPointCoordinate returns this field without computing it, so IsMeasurementValid has to
        // be called after a pick to refresh it.
        m_vPointCoordinate = m_FirstFrame.GetOrigin();
        m_bMeasurementValid = true;
        return true;
    }
    if (m_nMeasureMode == FitCylinder) {
        if (m_vCylinderPoints.size() < MinCylinderPoints) {
            return false;
        }
        // The fit works on locals, so one that fails leaves the last good cylinder untouched.
        Wm4::Vector3d vCenter(0.0, 0.0, 0.0), vAxis(0.0, 0.0, 1.0);
        double fRadius = 0.0, fHeight = 0.0;
        FitCylinderToPoints(m_vCylinderPoints, vCenter, vAxis, fRadius, fHeight);
        if (!std::isfinite(fRadius)) {
            return false;
        }
        m_vCylinderCenter = vCenter;
        m_vCylinderAxis = vAxis;
        m_fCylinderRadius = fRadius;
        m_fCylinderHeight = fHeight;
        // This tells the next reset that the collected points are used up.
        m_bCylinderFitted = true;
        m_fValue = static_cast<float>(fRadius);
        UpdateExtremes();
        m_bMeasurementValid = true;
        return true;
    }
    if (!m_bFirstValid || !ComputeSecondPoint()) {
        return false;
    }
    // The distance runs between the stored frames, not from the shifted start of the ray: (3,4,0)
    // and (0,0,0) give 5.
    const Wm4::Vector3f d = m_FirstFrame.GetOrigin() - m_SecondFrame.GetOrigin();
    m_fValue = static_cast<float>(std::sqrt(static_cast<double>(d.SquaredLength())));
    UpdateExtremes();
    m_bMeasurementValid = true;
    return true;
}

// ---- surface queries ----------------------------------------------------------------------

bool MeasuringTool::FindNearestRayHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, bool bAlign,
                                      int nSnapMode, xgm::Frame3f& frame)
{
    frame = xgm::Frame3f();
    float fBest = FLT_MAX;
    std::shared_ptr<SceneObject> pBest;
    int nBestTriangle = -1;
    const Wm4::Ray3f ray(vOrigin, vDirection);
    for (const std::shared_ptr<SceneObject>& pTarget : m_vTargets) {
        SceneHitInfo hit;
        if (pTarget == nullptr || !pTarget->FindRayIntersection(ray, hit)) {
            continue;
        }
        // Distances are taken from the hit positions in the frames, so hits on different targets
        // compare on the same scale.
        const float f = (hit.HitFrame.GetOrigin() - vOrigin).Length();
        if (f < fBest) {
            fBest = f;
            frame = hit.HitFrame;
            pBest = pTarget;
            nBestTriangle = hit.nHitElement;
        }
    }
    if (pBest == nullptr) {
        return false;
    }
    const xgm::VFTriangleMesh* pMesh = MeshOf(std::dynamic_pointer_cast<MeshSO>(pBest));
    // Without a usable triangle there is nothing to snap or align to, so the hit still counts and
    // keeps the frame its object gave.
    if (pMesh == nullptr || nBestTriangle < 0 || !pMesh->IsTriangle(static_cast<unsigned>(nBestTriangle))) {
        return true;
    }
    const unsigned tID = static_cast<unsigned>(nBestTriangle);
    Wm4::Vector3f p = frame.GetOrigin();
    Wm4::Vector3f vNormal = pMesh->GetTriNormal(tID);
    if (nSnapMode == 1) {
        unsigned nv[3];
        pMesh->GetTriangle(tID, nv);
        float fNearest = FLT_MAX;
        // The hit is copied because p is overwritten with each better corner, while all three must
        // be measured from the hit itself.
        Wm4::Vector3f vHit = p;
        for (unsigned v : nv) {
            Wm4::Vector3f q;
            pMesh->GetVertex(v, q);
            const float f = (q - vHit).SquaredLength();
            if (f < fNearest) {
                fNearest = f;
                p = q;
                pMesh->GetNormal(v, vNormal);
            }
        }
    } else if (nSnapMode == 2 || nSnapMode == 3) {
        const std::vector<unsigned> vEdges =
            nSnapMode == 2 ? TriangleSides(*pMesh, tID) : NearbyGroupBorderEdges(*pMesh, tID);
        const unsigned e = SnapToEdges(*pMesh, vEdges, p);
        // When no edge was found, p is still the raw hit and the triangle's normal applies.
        if (e != kInvalid) {
            vNormal = pMesh->GetEdgeNormal(e);
        }
    }
    frame.SetOrigin(p);
    if (bAlign) {
        frame.AlignZAxis(vNormal);
    }
    return true;
}

bool MeasuringTool::FindFarthestRayHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, bool bAlign,
                                       xgm::Frame3f& frame)
{
    frame = xgm::Frame3f();
    // A hit has to lie strictly beyond the best so far, so one exactly at the ray's origin is
    // never taken.
    float fBest = 0.0f;
    bool bFound = false;
    for (const std::shared_ptr<SceneObject>& pTarget : m_vTargets) {
        const std::shared_ptr<MeshSO> pMeshSO = std::dynamic_pointer_cast<MeshSO>(pTarget);
        const xgm::VFTriangleMesh* pMesh = MeshOf(pMeshSO);
        if (pMesh == nullptr) {
            continue;
        }
        std::vector<xgm::IMeshOctree::RayHit> vHits;
        pMeshSO->GetSurface()->GetOctree().FindAllRayIntersections(vOrigin, vDirection, vHits, true);
        for (const xgm::IMeshOctree::RayHit& hit : vHits) {
            const float f = (hit.vHit - vOrigin).Length();
            if (f <= fBest || !pMesh->IsTriangle(hit.tID)) {
                continue;
            }
            fBest = f;
            bFound = true;
            frame = xgm::Frame3f(hit.vHit);
            if (bAlign) {
                Wm4::Vector3f vX, vY, vZ;
                // The axes are interpolated at the hit, whereas the nearest-hit search aligns Z to
                // the normal of a triangle, corner or edge.
                pMesh->GetTriInterpolatedFrame(hit.tID, hit.vHit, vX, vY, vZ);
                frame.SetAxes(vX, vY, vZ);
            }
        }
    }
    return bFound;
}

xgm::Frame3f MeasuringTool::FindNearestSurfacePoint(const Wm4::Vector3f& vPoint)
{
    // If no mesh target answers, this frame is returned unchanged, so its origin is the query
    // point.
    xgm::Frame3f frame(vPoint);
    float fBest = FLT_MAX;
    for (const std::shared_ptr<SceneObject>& pTarget : m_vTargets) {
        const std::shared_ptr<MeshSO> pMeshSO = std::dynamic_pointer_cast<MeshSO>(pTarget);
        const xgm::VFTriangleMesh* pMesh = MeshOf(pMeshSO);
        if (pMesh == nullptr) {
            continue;
        }
        Wm4::Vector3f vNearest;
        unsigned tID = kInvalid;
        if (!pMeshSO->GetSurface()->GetOctree().FindNearestPoint(vPoint, vNearest, tID) || !pMesh->IsTriangle(tID)) {
            continue;
        }
        // Squared lengths are enough for finding the smallest and save the square root.
        const float f = (vNearest - vPoint).SquaredLength();
        if (f < fBest) {
            fBest = f;
            frame.SetOrigin(vNearest);
            frame.AlignZAxis(pMesh->GetTriNormal(tID));
        }
    }
    return frame;
}

// ---- builder ------------------------------------------------------------------------------

bool MeasuringToolBuilder::CanBuild(const ToolSelectionSummary& s)
{
    using S = ToolSelectionSummary;
    const bool bToolActive = (s.stateFlags & S::ToolActive) != 0;
    const bool bTransient = (s.stateFlags & S::ToolTransient) != 0;
    // With no selection flagged, building is allowed when no tool is active or the active one is
    // transient; an active tool that is not transient refuses it, as does any selection.
    return !(bToolActive && !bTransient) && (s.stateFlags & S::HasSelection) == 0;
}

void MeasuringToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                 const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    auto pMeasure = std::make_shared<MeasuringTool>();
    pMeasure->SetToolManager(pManager);
    // The selected objects become the targets that all ray and nearest-point queries run on; an
    // empty list makes every pick miss.
    pMeasure->SetTargets(vSelected);
    pTool = pMeasure;
}

}  // namespace fc

// The base class gets the tool's name and the flag.
MeasuringToolActivationChangedHistoryNode::MeasuringToolActivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("MeasuringTool", bActivated)
{
}
