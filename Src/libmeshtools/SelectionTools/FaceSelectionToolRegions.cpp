// The face selection's lassos, surface curve, geodesic growth, crease and
// colour floods, visibility and the fills at the brush stamp.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/FaceSelectionFloodControls.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "base/BitSet.h"
#include "geometry/Polygon2.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "spatial/IMeshOctree.h"
#include "spatial/ViewFrustum.h"
#include "wm4/Wm4DistSegment3Segment3.h"
#include "wm4/Wm4Segment3.h"

namespace fc {

namespace {

// The camera's view as the lassos see it: eye, unit view direction, the
// view description and the viewport's placement in the window.
struct ScreenView
{
    Wm4::Vector3f vEye;
    Wm4::Vector3f vDirection;
    xgm::ViewFrustum frustum;
    float fViewX = 0.0f;
    float fViewY = 0.0f;
    float fHeight = 0.0f;

    explicit ScreenView(const xgm::Camera& camera) : vEye(camera.GetEye()), vDirection(camera.GetZAxis())
    {
        if (vDirection.Length() <= 1e-6f) {
            vDirection = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        } else {
            vDirection.Normalize();
        }
        camera.GetWorldToScreenTransform(frustum);
        int x = 0, y = 0, w = 0, h = 0;
        camera.GetViewport(x, y, w, h);
        fViewX = static_cast<float>(x);
        fViewY = static_cast<float>(y);
        fHeight = static_cast<float>(h);
    }
    bool InFront(const Wm4::Vector3f& p) const { return (p - vEye).Dot(vDirection) >= 0.0f; }
    Wm4::Vector2f ToWindow(const Wm4::Vector3f& p) const
    {
        float vPixel[2];
        frustum.ProjectToViewRect(p, vPixel);
        return Wm4::Vector2f(fViewX + vPixel[0], fViewY + fHeight - vPixel[1]);
    }
};

// A loop drawn on the screen, closed from its last point back to its first:
// a point is inside when the loop winds around it. Points outside the loop's
// bounding box are rejected first.
class ScreenLoop
{
public:
    explicit ScreenLoop(const std::vector<Wm4::Vector2f>& vPoints) : m_Polygon(vPoints)
    {
        for (const Wm4::Vector2f& v : vPoints) {
            m_vMin = Wm4::Vector2f(std::min(m_vMin.X(), v.X()), std::min(m_vMin.Y(), v.Y()));
            m_vMax = Wm4::Vector2f(std::max(m_vMax.X(), v.X()), std::max(m_vMax.Y(), v.Y()));
        }
        m_bEnclosesArea = vPoints.size() >= 3;
    }
    bool Holds(const Wm4::Vector2f& s) const
    {
        if (!m_bEnclosesArea || s.X() < m_vMin.X() || s.X() > m_vMax.X() || s.Y() < m_vMin.Y() ||
            s.Y() > m_vMax.Y()) {
            return false;
        }
        return m_Polygon.Contains(s);
    }

private:
    xgm::Polygon2f m_Polygon;
    Wm4::Vector2f m_vMin{FLT_MAX, FLT_MAX};
    Wm4::Vector2f m_vMax{-FLT_MAX, -FLT_MAX};
    bool m_bEnclosesArea = false;
};

// A stroke that ends within this share of the curve's length from the
// curve's first point closes the curve (a loop drawn by hand); one that runs
// back across the curve within this share from its first point closes there.
const float kLoopGapShare = 0.15f;
// The fewest points of a curve that can make a loop.
const size_t kLoopPoints = 3;
// Two segments of a curve cross where they come within this share of the
// shorter one's length of each other.
const float kCrossingShare = 0.25f;

// The length of the curve's polyline.
float CurveLength(const std::vector<xgm::Frame3f>& vCurve)
{
    float fLength = 0.0f;
    for (size_t k = 1; k < vCurve.size(); ++k) {
        fLength += (vCurve[k].GetOrigin() - vCurve[k - 1].GetOrigin()).Length();
    }
    return fLength;
}

// The segment from a to b in centre form (a point: no direction).
Wm4::Segment3f SegmentBetween(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    const float fLength = (b - a).Length();
    const Wm4::Vector3f vDirection = fLength > 0.0f ? (b - a) / fLength : Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    return Wm4::Segment3f((a + b) * 0.5f, vDirection, fLength * 0.5f);
}

// Where a curve runs back across its own beginning, as a hand drawing a loop
// often passes through where it began and runs on: the first segment, in
// drawing order, that crosses a segment lying within kLoopGapShare of the
// curve's length from its first point, where what was drawn after the
// crossing is no longer than the loop it closes (a curl at the start of a
// long stroke is no loop). The loop runs from the crossing on the early
// segment nEarly through the points after it up to the late segment nLate.
struct CurveCrossing
{
    size_t nEarly = 0;
    size_t nLate = 0;
    Wm4::Vector3f vPoint;
};

bool FindCrossingNearStart(const std::vector<xgm::Frame3f>& vCurve, CurveCrossing& crossing)
{
    const size_t n = vCurve.size();
    if (n < 4) {
        return false;
    }
    std::vector<float> vArc(n, 0.0f);
    for (size_t k = 1; k < n; ++k) {
        vArc[k] = vArc[k - 1] + (vCurve[k].GetOrigin() - vCurve[k - 1].GetOrigin()).Length();
    }
    const float fLength = vArc.back();
    const float fNear = kLoopGapShare * fLength;
    if (!(fLength > 0.0f)) {
        return false;
    }
    for (size_t j = 2; j + 1 < n; ++j) {
        const Wm4::Vector3f& c = vCurve[j].GetOrigin();
        const Wm4::Vector3f& d = vCurve[j + 1].GetOrigin();
        const float fLate = (d - c).Length();
        for (size_t i = 0; i + 2 <= j && vArc[i] <= fNear; ++i) {
            const Wm4::Vector3f& a = vCurve[i].GetOrigin();
            const Wm4::Vector3f& b = vCurve[i + 1].GetOrigin();
            const float fEarly = (b - a).Length();
            const float fTolerance = kCrossingShare * std::min(fEarly, fLate);
            if ((c - a).Length() > fEarly + fLate + fTolerance) {
                continue;  // too far apart to meet
            }
            Wm4::DistSegment3Segment3f distance(SegmentBetween(a, b), SegmentBetween(c, d));
            distance.Get();
            const Wm4::Vector3f& p = distance.GetClosestPoint0();
            const Wm4::Vector3f& q = distance.GetClosestPoint1();
            if ((p - q).Length() > fTolerance) {
                continue;
            }
            const float fFrom = vArc[i] + (p - a).Length();
            const float fTo = vArc[j] + (q - c).Length();
            if (fFrom > fNear || fLength - fTo > fTo - fFrom) {
                continue;
            }
            crossing.nEarly = i;
            crossing.nLate = j;
            crossing.vPoint = (p + q) * 0.5f;
            return true;
        }
    }
    return false;
}

// The points of the closed curve apart from those that repeat the one kept
// before (or, the last, the first) within a thousandth of its length: a
// stroke out and back is no loop.
size_t DistinctLoopPoints(const std::vector<xgm::Frame3f>& vCurve)
{
    const float fSame = 1e-3f * CurveLength(vCurve);
    std::vector<Wm4::Vector3f> vKept;
    for (const xgm::Frame3f& frame : vCurve) {
        if (vKept.empty() || (frame.GetOrigin() - vKept.back()).Length() > fSame) {
            vKept.push_back(frame.GetOrigin());
        }
    }
    if (vKept.size() > 1 && (vKept.back() - vKept.front()).Length() <= fSame) {
        vKept.pop_back();
    }
    return vKept.size();
}

}  // namespace

// ---- lassos ---------------------------------------------------------------------------------

bool FaceSelectionTool::BeginLasso()
{
    m_eCurState = DRAW_LASSO;
    m_vLassoPoints.clear();
    return true;
}

void FaceSelectionTool::AddLassoPoint(const Wm4::Vector2f& vPoint) { m_vLassoPoints.push_back(vPoint); }

void FaceSelectionTool::RemoveLastLassoPoint()
{
    if (!m_vLassoPoints.empty()) {
        m_vLassoPoints.pop_back();
    }
}

void FaceSelectionTool::CancelLasso()
{
    if (m_eCurState != DRAW_LASSO) {
        return;
    }
    m_vLassoPoints.clear();
    m_eCurState = IDLE;
}

bool FaceSelectionTool::EndLasso(int nMode, bool bPolygon)
{
    if (m_eCurState != DRAW_LASSO) {
        return false;
    }
    if (m_vLassoPoints.size() >= 2 && m_pSelection != nullptr && TargetMesh() != nullptr && GetCamera() != nullptr) {
        if (bPolygon) {
            ApplyLassoPolygon(nMode);
        } else {
            ApplyLassoFreehand(nMode);
        }
        RecordSelectionChange(true);
        NotifyListeners();
    }
    m_vLassoPoints.clear();
    m_eCurState = IDLE;
    return true;
}

void FaceSelectionTool::ApplyLassoFreehand(int nMode)
{
    // The inside of a freehand lasso is what the loop drawn encloses, closed
    // from its last point back to its first, in whichever direction it was
    // drawn. (Asking only on which side of its nearest lasso point a vertex
    // lies misjudges vertices far from the loop: beside a corner, or level
    // with an end point whose normal is copied from its neighbour, that side
    // follows the tremble of the stroke, and patches far off were taken.)
    const xgm::VFTriangleMesh& mesh = *TargetMesh();
    const ScreenView view(*GetCamera());
    const ScreenLoop loop(m_vLassoPoints);
    const auto inside = [&](const Wm4::Vector3f& p) { return view.InFront(p) && loop.Holds(view.ToWindow(p)); };

    // Vertices in view inside the loop; those behind the camera are never inside.
    std::vector<unsigned> vInside;
    bool bOffScreen = false;
    const unsigned nMaxV = mesh.GetMaxVertexID();
    for (unsigned vID = 0; vID < nMaxV; ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3f p;
        mesh.GetVertex(vID, p);
        if (!view.InFront(p)) {
            continue;
        }
        if (!view.frustum.ContainsPoint(p)) {
            bOffScreen = true;
        } else if (inside(p)) {
            vInside.push_back(vID);
        }
    }
    // Vertices off screen are reached only through neighbours inside the
    // loop, and only when their own projection lies inside it too.
    if (bOffScreen) {
        xgm::BitSet taken(nMaxV);
        std::vector<unsigned> vStack = vInside;
        for (unsigned vID : vInside) {
            taken.Set(vID, true);
        }
        std::vector<unsigned> vRing;
        while (!vStack.empty()) {
            const unsigned vID = vStack.back();
            vStack.pop_back();
            mesh.GetVertexOneRing(vID, vRing, false);
            for (unsigned wID : vRing) {
                if (wID >= nMaxV || taken.Get(wID)) {
                    continue;
                }
                Wm4::Vector3f p;
                mesh.GetVertex(wID, p);
                if (inside(p)) {
                    taken.Set(wID, true);
                    vStack.push_back(wID);
                }
            }
        }
        vInside.clear();
        for (unsigned vID = 0; vID < nMaxV; ++vID) {
            if (mesh.IsVertex(vID) && taken.Get(vID)) {
                vInside.push_back(vID);
            }
        }
    }
    SelectVerticesTriangles(vInside, nMode);
}

void FaceSelectionTool::ApplyLassoPolygon(int nMode)
{
    const xgm::VFTriangleMesh& mesh = *TargetMesh();
    const ScreenView view(*GetCamera());
    const xgm::Polygon2f polygon(m_vLassoPoints);
    Wm4::Vector2f vMin(FLT_MAX, FLT_MAX), vMax(-FLT_MAX, -FLT_MAX);
    for (const Wm4::Vector2f& v : m_vLassoPoints) {
        vMin = Wm4::Vector2f(std::min(vMin.X(), v.X()), std::min(vMin.Y(), v.Y()));
        vMax = Wm4::Vector2f(std::max(vMax.X(), v.X()), std::max(vMax.Y(), v.Y()));
    }
    std::vector<unsigned> vInside;
    const unsigned nMaxV = mesh.GetMaxVertexID();
    for (unsigned vID = 0; vID < nMaxV; ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3f p;
        mesh.GetVertex(vID, p);
        if (!view.InFront(p)) {
            continue;
        }
        const Wm4::Vector2f s = view.ToWindow(p);
        if (s.X() < vMin.X() || s.X() > vMax.X() || s.Y() < vMin.Y() || s.Y() > vMax.Y()) {
            continue;
        }
        if (polygon.Contains(s)) {
            vInside.push_back(vID);
        }
    }
    SelectVerticesTriangles(vInside, nMode);
}

void FaceSelectionTool::SelectVerticesTriangles(const std::vector<unsigned>& vVertices, int nMode)
{
    const xgm::VFTriangleMesh& mesh = *TargetMesh();
    std::set<unsigned> triangles;
    if (m_bRestrictToExterior) {
        FaceFilterValidityFunction filter([this](unsigned tID) { return IsExteriorTriangle(tID); });
        MeshIndexUtil::VerticesToTriangles(mesh, vVertices, triangles, &filter);
    } else {
        MeshIndexUtil::VerticesToTriangles(mesh, vVertices, triangles);
    }
    const int nSelectMode = (nMode == AddToSelection || nMode == RemoveFromSelection) ? nMode : ReplaceSelection;
    m_pSelection->Select(triangles, nSelectMode);
}

// ---- surface curve ---------------------------------------------------------------------------

bool FaceSelectionTool::BeginSurfaceCurve()
{
    // A curve closed earlier whose selection has since been emptied would
    // take no more strokes: start the next curve afresh.
    if (m_pSelection != nullptr && m_pSelection->IsCurveClosed() && !HasSelection()) {
        m_pSelection->ClearSelection();
    }
    if (m_pSelection == nullptr || m_pSelection->GetCurve().empty()) {
        m_nCurveExits = 0;
    }
    m_bCurveOffModel = false;
    m_eCurState = DRAW_SURFCURVE;
    return true;
}

void FaceSelectionTool::AddSurfaceCurvePoint(const xgm::Frame3f& frame)
{
    m_bCurveOffModel = false;
    if (m_pSelection != nullptr) {
        m_pSelection->AddStrokePoint(frame);
    }
}

void FaceSelectionTool::SkipSurfaceCurvePoint()
{
    if (!m_bCurveOffModel) {
        ++m_nCurveExits;
        m_bCurveOffModel = true;
    }
}

bool FaceSelectionTool::EndSurfaceCurve()
{
    fcASSERT(m_eCurState == DRAW_SURFCURVE);
    m_eCurState = IDLE;
    m_eCurveOutcome = CurveNotEnded;
    m_bCurveLeftModel = false;
    if (m_pSelection != nullptr) {
        m_pSelection->EndStroke();
        const std::vector<xgm::Frame3f>& vCurve = m_pSelection->GetCurve();
        CurveCrossing crossing;
        if (!m_pSelection->IsCurveClosed() && FindCrossingNearStart(vCurve, crossing)) {
            // The loop is the part between the crossings: what was drawn
            // before it and after it lies outside (closed across the gap, the
            // two would twist the loop).
            xgm::Frame3f at(crossing.vPoint);
            m_pSelection->FindSurfaceFrame(crossing.vPoint, at);
            std::vector<xgm::Frame3f> vLoop(1, at);
            vLoop.insert(vLoop.end(), vCurve.begin() + static_cast<std::ptrdiff_t>(crossing.nEarly + 1),
                         vCurve.begin() + static_cast<std::ptrdiff_t>(crossing.nLate + 1));
            m_pSelection->CloseCurve(vLoop);
        } else if (!m_pSelection->IsCurveClosed() && vCurve.size() >= kLoopPoints) {
            // The selection closes a curve whose ends meet within a share of
            // the model's size; a loop drawn by hand on a model seen from
            // afar, or obliquely, ends farther off than that. Its ends lie
            // near each other for its length: it is a loop.
            const float fGap = (vCurve.back().GetOrigin() - vCurve.front().GetOrigin()).Length();
            if (fGap <= kLoopGapShare * CurveLength(vCurve)) {
                m_pSelection->CloseCurve();
            }
        }
        if (m_pSelection->IsCurveClosed() && m_nCurveExits >= 2) {
            // Across each stretch off the model the curve was joined over the
            // near side of the model; the loop drawn went behind it, round
            // the part between the stretches. That encloses nothing.
            m_pSelection->ClearSelection();
            m_eCurveOutcome = CurveSelectedNone;
            m_bCurveLeftModel = true;
            m_nCurveExits = 0;
        } else if (m_pSelection->IsCurveClosed()) {
            m_nCurveExits = 0;
            m_eCurveOutcome = HasSelection() ? CurveSelected
                              : DistinctLoopPoints(m_pSelection->GetClosedCurve()) < kLoopPoints ? CurveTooShort
                                                                                                 : CurveSelectedNone;
            // A closed curve takes no more strokes: once it has selected (or
            // found nothing to select) it has done its work and leaves the view.
            m_pSelection->ClearCurve();
        } else {
            m_eCurveOutcome = CurveOpen;
        }
    }
    const bool bSelected = HasSelection();
    // The input mode stays what the user chose (the Lasso switch).
    if (bSelected) {
        RecordSelectionChange(true);
        NotifyListeners();
    }
    return bSelected;
}

// ---- geodesic growth -------------------------------------------------------------------------

bool FaceSelectionTool::BeginGeodesicGrow()
{
    if (!HasSelection()) {
        return false;
    }
    m_eCurState = GEODESIC_GROW;
    return true;
}

void FaceSelectionTool::SetGrowDistance(float fDistance, bool bAdditive)
{
    if (m_pSelection == nullptr || !std::isfinite(fDistance)) {
        return;
    }
    if (bAdditive) {
        fDistance += GetGrowDistance();
    }
    m_pSelection->SelectWithinDistance(fDistance, true, m_bApplyImmediately);
    if (m_bApplyImmediately) {
        m_SelectionChangedSignal.Emit(shared_from_this());
    } else {
        m_bGrowPending = true;
    }
}

float FaceSelectionTool::GetGrowDistance() const { return m_pSelection != nullptr ? m_pSelection->GetDistance() : 0.0f; }

void FaceSelectionTool::ApplyPendingGrow()
{
    if (m_bGrowPending && m_pSelection != nullptr) {
        m_pSelection->SelectWithinDistance(m_pSelection->GetDistance(), true, true);
        m_SelectionChangedSignal.Emit(shared_from_this());
    }
    m_bGrowPending = false;
}

bool FaceSelectionTool::EndGeodesicGrow()
{
    // A distance set since the last frame is what the user asked for.
    ApplyPendingGrow();
    m_eCurState = IDLE;
    RecordSelectionChange(true);
    NotifyListeners();
    return true;
}

// ---- crease and colour floods ----------------------------------------------------------------

bool FaceSelectionTool::BeginExpandContract()
{
    if (!HasSelection()) {
        return false;
    }
    fcASSERT(m_eExpandContractMode != GeodesicDistance);
    m_eCurState = EXPAND_CONTRACT;
    if (m_eExpandContractMode == CreaseAngle) {
        m_fCreaseAmount = 0.0f;
    } else if (m_eExpandContractMode == VertexColor) {
        m_fColorAmount = 0.0f;
        const xgm::VFTriangleMesh& mesh = *TargetMesh();
        std::vector<unsigned> vVertices;
        MeshIndexUtil::TrianglesToVertices(mesh, m_pSelection->GetSelectionSet(), vVertices);
        Wm4::Vector4f vSum(0.0f, 0.0f, 0.0f, 0.0f);
        for (unsigned vID : vVertices) {
            Wm4::Vector4f vColor;
            mesh.GetVertexColor(vID, vColor);
            vSum = vSum + vColor;
        }
        m_ReferenceColor = vVertices.empty() ? vSum : vSum * (1.0f / static_cast<float>(vVertices.size()));
        m_ReferenceColor.W() = 1.0f;
    }
    m_pSelection->SaveSelection();
    m_bFloodPending = false;
    return true;
}

void FaceSelectionTool::SetExpandContractAmount(float fAmount, bool bAdditive)
{
    if (std::isnan(fAmount)) {
        return;
    }
    float* pAmount = nullptr;
    float fMax = 0.0f;
    if (m_eExpandContractMode == CreaseAngle) {
        pAmount = &m_fCreaseAmount;
        fMax = 90.0f;
    } else if (m_eExpandContractMode == VertexColor) {
        pAmount = &m_fColorAmount;
        fMax = 1.0f;
    } else {
        return;
    }
    const float fNew = std::min(std::max(bAdditive ? *pAmount + fAmount : fAmount, 0.0f), fMax);
    if (fNew == *pAmount) {
        return;
    }
    *pAmount = fNew;
    m_bFloodPending = true;
    // Without a renderer nothing calls PreRenderUpdate: flood at once.
    if (m_bApplyImmediately) {
        ApplyPendingFlood();
    }
}

float FaceSelectionTool::GetExpandContractAmount() const
{
    if (m_eExpandContractMode == CreaseAngle) {
        return m_fCreaseAmount;
    }
    if (m_eExpandContractMode == VertexColor) {
        return m_fColorAmount;
    }
    return 0.0f;
}

void FaceSelectionTool::ApplyPendingFlood()
{
    if (!m_bFloodPending || m_pSelection == nullptr || m_eCurState != EXPAND_CONTRACT) {
        m_bFloodPending = false;
        return;
    }
    m_bFloodPending = false;
    const xgm::VFTriangleMesh* pMesh = TargetMesh();
    if (m_eExpandContractMode == CreaseAngle) {
        CreaseAngleFloodControl control(pMesh, m_fCreaseAmount);
        m_pSelection->FloodFromSavedSelection(control);
    } else if (m_eExpandContractMode == VertexColor) {
        VertexColorFloodControl control(pMesh, m_fColorAmount, m_ReferenceColor);
        m_pSelection->FloodFromSavedSelection(control);
    } else {
        fcASSERT(false);
        return;
    }
    m_SelectionChangedSignal.Emit(shared_from_this());
}

bool FaceSelectionTool::EndExpandContract()
{
    // An amount set since the last frame is what the user asked for.
    ApplyPendingFlood();
    m_eCurState = IDLE;
    if (m_pSelection != nullptr) {
        m_pSelection->ClearSavedSelection();
        m_pSelection->ResetGeodesicDistances();
    }
    RecordSelectionChange(true);
    NotifyListeners();
    return true;
}

// ---- visibility ------------------------------------------------------------------------------

void FaceSelectionTool::SelectVisible(bool bRecord, int nMode)
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    xgm::VFTriangleMesh* pMesh = TargetMesh();
    if (m_pSelection == nullptr || pMesh == nullptr || pCamera == nullptr) {
        return;
    }
    const Wm4::Vector3f vEye = pCamera->GetEye();
    Wm4::Vector3f d = pCamera->GetZAxis();
    d.Normalize();
    const bool bPerspective = pCamera->IsPerspective();
    xgm::IMeshOctree& octree = m_pTargetSO->GetSurface()->GetOctree();
    const float fEpsilon = 1.1920929e-7f;

    const unsigned nMaxV = pMesh->GetMaxVertexID();
    std::vector<char> vVisible(nMaxV, 0);
    Wm4::Vector3f vHit;
    unsigned nHit = 0;
    for (unsigned vID = 0; vID < nMaxV; ++vID) {
        if (!pMesh->IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3f p;
        pMesh->GetVertex(vID, p);
        if ((p - vEye).Dot(d) < 0.0f) {
            continue;
        }
        const Wm4::Vector3f r = bPerspective ? (p - vEye) : d;
        vVisible[vID] = octree.FindRayIntersection(p - fEpsilon * r, -r, vHit, nHit) ? 0 : 1;
    }
    std::set<unsigned> visible;
    const unsigned nMaxT = pMesh->GetMaxTriangleID();
    for (unsigned tID = 0; tID < nMaxT; ++tID) {
        if (!pMesh->IsTriangle(tID)) {
            continue;
        }
        const unsigned* pV = pMesh->GetTriangle(tID);
        if (vVisible[pV[0]] && vVisible[pV[1]] && vVisible[pV[2]]) {
            visible.insert(tID);
            continue;
        }
        const Wm4::Vector3f c = pMesh->GetTriCentroid(tID);
        if ((c - vEye).Dot(d) < 0.0f) {
            continue;
        }
        if (!octree.FindRayIntersection(c - fEpsilon * (c - vEye), vEye - c, vHit, nHit)) {
            visible.insert(tID);
        }
    }
    const int nSelectMode = (nMode == AddToSelection || nMode == RemoveFromSelection) ? nMode : ReplaceSelection;
    m_pSelection->Select(visible, nSelectMode);
    if (m_pSelection->OptimizeSelectionBoundary()) {
        m_pSelection->OptimizeSelectionBoundary();
    }
    FinishChange(bRecord);
}

// ---- fills at the stamp ----------------------------------------------------------------------

void FaceSelectionTool::SelectGroupAtStamp(bool bRecord, bool bRemove)
{
    if (m_pSelection == nullptr || m_nStampTriangle == xgm::IMesh::InvalidID) {
        return;
    }
    if (m_bRestrictToExterior && !IsExteriorTriangle(m_nStampTriangle)) {
        return;
    }
    m_pSelection->SelectGroupComponent(m_nStampTriangle, bRemove);
    FinishChange(bRecord);
}

void FaceSelectionTool::SelectComponentAtStamp(bool bRecord, bool bRemove)
{
    if (m_pSelection == nullptr || m_nStampTriangle == xgm::IMesh::InvalidID) {
        return;
    }
    const xgm::VFTriangleMesh* pMesh = TargetMesh();
    if (pMesh == nullptr || !pMesh->IsTriangle(m_nStampTriangle)) {
        return;
    }
    // The edge-connected piece of the mesh around the stamp.
    std::set<unsigned> component{m_nStampTriangle};
    std::vector<unsigned> vStack{m_nStampTriangle};
    unsigned nNeighbours[3];
    while (!vStack.empty()) {
        const unsigned tID = vStack.back();
        vStack.pop_back();
        pMesh->GetTriNeighbourTris(tID, nNeighbours);
        for (unsigned nNeighbour : nNeighbours) {
            if (nNeighbour != xgm::IMesh::InvalidID && component.insert(nNeighbour).second) {
                vStack.push_back(nNeighbour);
            }
        }
    }
    m_pSelection->Select(component, bRemove ? RemoveFromSelection : AddToSelection);
    FinishChange(bRecord);
}

bool FaceSelectionTool::StampTouchesBoundary() const
{
    const xgm::VFTriangleMesh* pMesh = TargetMesh();
    if (pMesh == nullptr) {
        return false;
    }
    for (unsigned tID : m_vStampTriangles) {
        if (pMesh->IsTriangle(tID) && pMesh->IsBoundaryTriangle(tID)) {
            return true;
        }
    }
    return false;
}

void FaceSelectionTool::ExpandAlongBoundary(bool bRecord)
{
    if (m_pSelection == nullptr) {
        return;
    }
    m_pSelection->ExpandAlongBoundary(true);
    FinishChange(bRecord);
}

}  // namespace fc
