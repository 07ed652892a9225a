/*
 * Runs a tube along a curve between two surface points and, on accept, unites it with the target,
 * cuts it out, adds it as a new object or appends it. Point callbacks fill m_vPoints, and the
 * setters forward values to m_pCurveHandle; a setter that alters the curve's course also clears
 * m_bCurveValid, so that UpdateCurve initialises the curve again before drawing or before a tube
 * is made. GetAcceptAction must come before Apply, because it computes the boolean and leaves it
 * in m_pBooleanResult for Apply to write.
 */
#include "EditTools/CurveHandleTool.h"

#include <algorithm>

#include "Brushes/AppendSurface.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "EditTools/ObjectSplitSteps.h"
#include "Operators/CurveHandle.h"
#include "Operators/MeshBoolean.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/TranslationProvider.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/IMeshOctree.h"

namespace fc {

namespace {

// NaN is no value: the setters ignore it.
bool IsNumber(float f) { return f == f; }

// A NaN passes straight through, since both comparisons with it are false; the float setters
// therefore test IsNumber before they clamp.
float Clamp(float f, float fMin, float fMax) { return std::min(std::max(f, fMin), fMax); }

/// Six times the signed volume the mesh encloses.
double SignedVolume6(const xgm::VFTriangleMesh& mesh)
{
    // Each term is six times the signed volume of the tetrahedron between the origin and one
    // triangle; for a closed mesh the parts outside cancel. The triangle (1,0,0), (0,1,0), (0,0,1)
    // adds 1, for a volume of 1/6. A positive sum means the triangles face outwards.
    double dSum = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(*it, v);
        dSum += static_cast<double>(v[0].Dot(v[1].Cross(v[2])));
    }
    return dSum;
}

}  // namespace

// Binds every parameter name to a getter and a setter of the tool, so changes made through the
// parameter set get the same clamping and notification as direct calls. The three radii are
// registered twice, in scene and in world units, with one field behind each pair.
CurveHandleTool::CurveHandleTool() : m_pCurveHandle(std::make_shared<xgm::CurveHandle>())
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        CurveHandleTool::kCurveType, [this] { return GetCurveTypeAsInt(); }, [this](int n) { SetCurveTypeAsInt(n); }));
    set.AddIntParameter(ToolIntParameter(
        CurveHandleTool::kOperationType, [this] { return GetOperationTypeAsInt(); },
        [this](int n) { SetOperationTypeAsInt(n); }));
    set.AddIntParameter(ToolIntParameter(
        CurveHandleTool::kDirectionConstraint, [this] { return GetDirectionConstraintAsInt(); },
        [this](int n) { SetDirectionConstraintAsInt(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        CurveHandleTool::kStartRadius, [this] { return GetStartRadius(); }, [this](float f) { SetStartRadius(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        CurveHandleTool::kStartRadiusWorld, [this] { return GetStartRadiusWorld(); },
        [this](float f) { SetStartRadiusWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        CurveHandleTool::kEndRadius, [this] { return GetEndRadius(); }, [this](float f) { SetEndRadius(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        CurveHandleTool::kEndRadiusWorld, [this] { return GetEndRadiusWorld(); },
        [this](float f) { SetEndRadiusWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        CurveHandleTool::kStartTanLenFactor, [this] { return GetStartTanLenFactor(); },
        [this](float f) { SetStartTanLenFactor(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        CurveHandleTool::kLengthScale, [this] { return GetLengthScale(); }, [this](float f) { SetLengthScale(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        CurveHandleTool::kCollisionRadius, [this] { return GetCollisionRadius(); },
        [this](float f) { SetCollisionRadius(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        CurveHandleTool::kCollisionRadiusWorld, [this] { return GetCollisionRadiusWorld(); },
        [this](float f) { SetCollisionRadiusWorld(f); }));
    set.AddIntParameter(ToolIntParameter(
        CurveHandleTool::kSolveIterations, [this] { return GetSolveIterations(); },
        [this](int n) { SetSolveIterations(n); }));
    ToolShell::AddGroup(
        *this, ParameterGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

CurveHandleTool::~CurveHandleTool() { ReleaseTarget(); }

int CurveHandleTool::GetType() const { return TypeID; }

std::string CurveHandleTool::GetTypeName() const { return "CurveHandle"; }

// ---- life cycle ----------------------------------------------------------------------------------

bool CurveHandleTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Without a tool manager the curve handle gets a null job manager, and MillimetersToScene
    // below returns its argument unchanged.
    m_pCurveHandle->SetJobManager(pManager != nullptr ? pManager->GetJobManager() : nullptr);
    m_nCurveType = SplineInside;
    m_pCurveHandle->SetSurface(m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr);
    // The defaults are derived from the length of one millimetre in scene units, after the surface
    // is set. The fields are then read back from the curve handle, so that the tool's copies and
    // the handle start out equal.
    m_pCurveHandle->SetDefaultsForScale(MillimetersToScene(1.0f));
    m_fStartRadius = m_pCurveHandle->GetStartRadius();
    m_fEndRadius = m_pCurveHandle->GetEndRadius();
    m_fStartTanLenFactor = m_pCurveHandle->GetStartTangentFactor();
    m_fCollisionRadius = m_pCurveHandle->GetCollisionRadius();
    m_fLengthScale = m_pCurveHandle->GetLengthScale();
    m_nSolveIterations = m_pCurveHandle->GetSolveIterations();
    m_nOperationType = BooleanOperation;
    m_nDirectionConstraint = 0;
    m_bCurveValid = false;
    m_pBooleanResult.reset();
    // Taken once all the defaults are in place, so they belong to the starting state instead of
    // counting as a change. The fields above are assigned directly, without their setters, so
    // listeners hear of them through the single notification that follows.
    ToolShell::BeginActivationSnapshot(*this);
    NotifyParametersChanged();
    return true;
}

bool CurveHandleTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void CurveHandleTool::Update()
{
    // Called on every update, but it returns at once as soon as the tool has points. The parameter
    // change is handled after it and before the base class update.
    PlaceInitialPoints();
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void CurveHandleTool::PreRenderUpdate()
{
    Tool::PreRenderUpdate();
    UpdateCurve();
}

void CurveHandleTool::PlaceInitialPoints()
{
    // A tool brought back by undo or redo gets its points from the history;
    // a tool that already has points keeps them.
    if (!m_Points.empty() || m_pTarget == nullptr || m_pTarget->GetSurface() == nullptr) {
        return;
    }
    xgm::GSurface& surface = *m_pTarget->GetSurface();
    if (surface.GetMesh() == nullptr || surface.GetMesh()->GetTriangleCount() == 0) {
        return;
    }
    // The history is off while the starting points are placed, so they do not become undo steps of
    // their own. It has to be switched on again after the loop, whatever ValidatePoint answers.
    SetHistoryEnabled(false);
    const Wm4::AxisAlignedBox3f box = surface.GetOctree().GetBounds();
    const Wm4::Vector3f vCorners[2] = {Wm4::Vector3f(box.Min[0], box.Min[1], box.Min[2]),
                                       Wm4::Vector3f(box.Max[0], box.Max[1], box.Max[2])};
    // The smallest and largest corners of the bounding box are snapped to the surface, which puts
    // the two points far apart. For a sphere of radius 5 around (5,5,5), the corners (0,0,0) and
    // (10,10,10) land near (2.1,2.1,2.1) and (7.9,7.9,7.9). A corner that cannot be snapped gives
    // no point.
    for (const Wm4::Vector3f& vCorner : vCorners) {
        SurfacePoint point;
        point.frame = xgm::Frame3f(vCorner);
        if (ValidatePoint(point)) {
            uint32_t nID = 0;
            AddPoint(point, nID);
        }
    }
    SetHistoryEnabled(true);
}

void CurveHandleTool::OnBeforeDeactivate()
{
    // No values change is opened when undo or redo is what closes the tool, since the history is
    // being replayed then. The points checkpoint below is pushed in either case, before the base
    // class does its part.
    if (!IsInUndoRedo()) {
        ToolParameterSet& set = *GetParameterSet();
        set.BeginValuesChange();
        set.EndValuesChange();
    }
    PushPointsCheckpointChange(false);
    Tool::OnBeforeDeactivate();
}

void CurveHandleTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTarget();
}

int CurveHandleTool::GetAcceptAction()
{
    // Pending parameter edits are flushed first, so the curve and the tube are built from the
    // final values. The boolean is computed here and not in Apply, because only here can a failure
    // still keep the tool open; the other operations make their tube in Apply.
    FlushAsyncParameterChange(true);
    UpdateCurve();
    if (m_nOperationType == BooleanOperation &&
        !ToolShell::ComputeOnDemand(*this, [this] { return ComputeBooleanResult(); })) {
        // Never replaced by an append: the user asked for a union or a channel.
        m_pBooleanResult.reset();
        ReportFatalError(BooleanError);
        return ToolActionStayActive;
    }
    return ToolActionApply;
}

int CurveHandleTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void CurveHandleTool::Apply()
{
    if (m_pTarget == nullptr) {
        return;
    }
    // A finished boolean is simply written. Otherwise the operation type decides, and whatever is
    // neither a new object nor a boolean ends in AppendTube.
    if (m_pBooleanResult != nullptr) {
        m_pTarget->ApplyMeshChange(m_pBooleanResult);
        return;
    }
    if (m_nOperationType == NewObjectOperation) {
        AddTubeObject();
        return;
    }
    if (m_nOperationType == BooleanOperation) {
        // GetAcceptAction answers 8 for a boolean only with its result.
        return;
    }
    AppendTube();
}

void CurveHandleTool::ApplyAsyncParameterChange(bool)
{
    ToolParameterSet& set = *GetParameterSet();
    // When no value differs from the snapshot, the open change is discarded, so no empty step is
    // recorded. The interaction guard is pushed only if EndValuesChange reports success.
    if (!set.HasValueChangedSinceSnapshot()) {
        set.DiscardValuesChange();
        return;
    }
    if (set.EndValuesChange()) {
        PushInteractionGuard();
    }
}

// ---- the curve and the tube ------------------------------------------------------------------------

std::shared_ptr<MeshSO> CurveHandleTool::GetTargetSO() { return m_pTarget; }

void CurveHandleTool::UpdateCurve()
{
    // BuildCurve chooses the kind of curve and its end points, and runs only while the flag is
    // cleared. Update runs on every call, so values that leave the flag alone, such as the radii,
    // can take effect without starting the curve afresh.
    if (!m_bCurveValid) {
        BuildCurve();
        m_bCurveValid = true;
    }
    m_pCurveHandle->Update();
}

void CurveHandleTool::BuildCurve()
{
    // With fewer than two points the curve handle keeps the curve it has.
    if (m_vPoints.size() < 2) {
        return;
    }
    // The order of m_vPoints gives the direction: entry 0 is the start and entry 1 the end, and
    // further points are not used. Removing entry 0 moves the old end into the place of the start.
    const xgm::Frame3f& start = m_vPoints[0].second.frame;
    const xgm::Frame3f& end = m_vPoints[1].second.frame;
    switch (m_nCurveType) {
    case AutoRouteMinimal:
    case AutoRouteSmooth:
        // One call serves both routed types; the last argument tells the smooth one from the
        // minimal one. The spline types below share a call in the same way, with true for the
        // inside.
        m_pCurveHandle->InitializeInteriorRoute(start.GetOrigin(), end.GetOrigin(), m_nCurveType == AutoRouteSmooth);
        return;
    case SplineOutside:
    case SplineInside:
        m_pCurveHandle->InitializeBezier(start.GetOrigin(), end.GetOrigin(), m_nCurveType == SplineInside);
        return;
    default:
        break;
    }
    // Only curve types outside the four cases above get here, so the direction constraint has no
    // influence on routes and splines.
    if (m_nDirectionConstraint == 0) {
        m_pCurveHandle->InitializeStraight(start.GetOrigin(), end.GetOrigin());
        return;
    }
    // Constraints 1 to 3 pick the x, y or z axis; any other value except 0 keeps the z axis of the
    // start frame, which is the surface normal there once ValidatePoint has snapped the point.
    Wm4::Vector3f vDirection = start.GetZAxis();
    if (m_nDirectionConstraint >= 1 && m_nDirectionConstraint <= 3) {
        vDirection = Wm4::Vector3f::ZERO;
        vDirection[m_nDirectionConstraint - 1] = 1.0f;
    }
    // The end point is projected on the direction, so only its distance along the line counts.
    // With start (1,2,3), end (4,6,3) and constraint 1 the length is 3, and the offset of 4 in y
    // is ignored. The length is negative when the end lies behind the start.
    const float fLength = (end.GetOrigin() - start.GetOrigin()).Dot(vDirection);
    m_pCurveHandle->InitializeAxisLine(start.GetOrigin(), vDirection, fLength);
}

std::shared_ptr<xgm::GSurface> CurveHandleTool::MakeTubeSurface()
{
    UpdateCurve();
    auto pMesh = new xgm::VFTriangleMesh();
    m_pCurveHandle->GenerateTubeMesh(*pMesh, true);
    // A tube to subtract must face outwards like the object.
    if (SignedVolume6(*pMesh) < 0.0) {
        pMesh->ReverseOrientation(true);
    }
    // Wrapped only after the orientation is settled, so the spatial structures are built from the
    // final triangles.
    auto pSurface = std::make_shared<xgm::GSurface>(pMesh, nullptr, true);
    pSurface->UpdateSpatialStructures(false, true, false);
    return pSurface;
}

std::unique_ptr<xgm::MeshBoolean> CurveHandleTool::MakeBoolean() { return std::make_unique<xgm::MeshBoolean>(); }

bool CurveHandleTool::ComputeBooleanResult()
{
    // The old result goes first and the new one is stored as the very last step, so each early
    // return leaves m_pBooleanResult null and Apply cannot write a half-finished change.
    m_pBooleanResult.reset();
    const std::shared_ptr<xgm::GSurface> pTube = MakeTubeSurface();
    if (pTube->GetMesh()->GetTriangleCount() == 0) {
        return false;
    }
    const std::unique_ptr<xgm::MeshBoolean> pBoolean = MakeBoolean();
    // Types 0 and 2 add the tube; the others cut it out.
    pBoolean->SetOperationType((m_nCurveType & ~2) != 0 ? xgm::MeshBoolean::Difference : xgm::MeshBoolean::Union);
    pBoolean->SetSurfaceA(m_pTarget->GetSurface());
    pBoolean->SetSurfaceB(pTube);
    // Both options are set before validation. The fast preview then needs its second, completing
    // call before the result is taken, and that call is skipped if the first one already failed.
    pBoolean->SetTrackChanges(true);
    pBoolean->SetFastPreview(true);
    if (!pBoolean->Validate(nullptr) || !pBoolean->Validate_CompleteFastPreview(nullptr)) {
        return false;
    }
    auto pChange = std::make_shared<xgm::MeshChange>();
    if (!pBoolean->ComputeResultChange(*pChange)) {
        return false;
    }
    m_pBooleanResult = pChange;
    return true;
}

void CurveHandleTool::AddTubeObject()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    // A scene is found only through a manager, so this test also covers the uses of pManager
    // further down.
    if (pScene == nullptr) {
        return;
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(MakeTubeSurface());
    PutFrameAtBoundsCentre(*pObject);
    pObject->SetFileTransform(pScene->GetSceneTransform(), false);
    pObject->SetFilename(m_pTarget->GetFilename());
    pScene->AddSceneObject(pObject, false);
    pManager->AddNewObjectID(pObject);
    // The name is made from the target's: an object called "Ear" gives "Ear (tube)" if the
    // translation leaves the word as it is. MakeUniqueName then settles clashes with names already
    // in the scene.
    const std::wstring sName = m_pTarget->GetName() + L" (" + xgm::Translate(std::string("tube")) + L")";
    pScene->SetObjectName(pObject, pScene->MakeUniqueName(sName), true);
    PushInteractionGuard();
}

void CurveHandleTool::AppendTube()
{
    // The tube is made before the external change is opened, so the bracket holds just the append.
    // Nothing is intersected on this path: the tube joins the target's surface as it is, even
    // where the two overlap.
    const std::shared_ptr<xgm::GSurface> pTube = MakeTubeSurface();
    m_pTarget->BeginExternalChange();
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    AppendSurface(*m_pTarget->GetSurface(), *pTube, pChange, false, false);
    m_pTarget->EndExternalSurfaceChange(pChange, false, false);
}

// ---- values ----------------------------------------------------------------------------------------

int CurveHandleTool::GetCurveType() { return m_nCurveType; }

void CurveHandleTool::SetCurveType(int nType)
{
    ToolShell::SetParameter(*this, m_nCurveType, nType, [this] {
        m_bCurveValid = false;
        NotifyParametersChanged();
    });
}

int CurveHandleTool::GetOperationType() { return m_nOperationType; }

void CurveHandleTool::SetOperationType(int nType)
{
    // Ignored while the tool is inactive. The operation only decides what accept and Apply do with
    // the tube, so the curve stays valid.
    if (IsActive()) {
        m_nOperationType = nType;
    }
}

int CurveHandleTool::GetDirectionConstraint() { return m_nDirectionConstraint; }

void CurveHandleTool::SetDirectionConstraint(int nConstraint)
{
    ToolShell::SetParameter(*this, m_nDirectionConstraint, nConstraint, [this] {
        m_bCurveValid = false;
        NotifyParametersChanged();
    });
}

float CurveHandleTool::GetStartRadius() { return m_fStartRadius; }

void CurveHandleTool::SetStartRadius(float fRadius)
{
    if (!IsNumber(fRadius)) {
        return;
    }
    // The callback forwards the field and not the argument, so the curve handle receives the
    // clamped radius. The curve's course does not depend on it, and m_bCurveValid is left alone.
    ToolShell::SetParameter(*this, m_fStartRadius, Clamp(fRadius, MinStartRadius, MaxRadius), [this] {
        m_pCurveHandle->SetStartRadius(m_fStartRadius);
        NotifyParametersChanged();
    });
}

float CurveHandleTool::GetEndRadius() { return m_fEndRadius; }

void CurveHandleTool::SetEndRadius(float fRadius)
{
    if (!IsNumber(fRadius)) {
        return;
    }
    // The lower limit is 0 here, unlike for the start radius, so the tube may narrow to nothing at
    // its end; a value of -2 is stored as 0.
    ToolShell::SetParameter(*this, m_fEndRadius, Clamp(fRadius, 0.0f, MaxRadius), [this] {
        m_pCurveHandle->SetEndRadius(m_fEndRadius);
        NotifyParametersChanged();
    });
}

float CurveHandleTool::GetStartTanLenFactor() { return m_fStartTanLenFactor; }

void CurveHandleTool::SetStartTanLenFactor(float fFactor)
{
    if (!IsNumber(fFactor)) {
        return;
    }
    ToolShell::SetParameter(*this, m_fStartTanLenFactor, Clamp(fFactor, MinTangentFactor, MaxTangentFactor), [this] {
        m_pCurveHandle->SetStartTangentFactor(m_fStartTanLenFactor);
        // Unlike the radii, the tangent factor bends the curve itself, so the curve has to be
        // initialised again.
        m_bCurveValid = false;
        NotifyParametersChanged();
    });
}

float CurveHandleTool::GetCollisionRadius() { return m_fCollisionRadius; }

void CurveHandleTool::SetCollisionRadius(float fRadius)
{
    if (!IsNumber(fRadius)) {
        return;
    }
    ToolShell::SetParameter(*this, m_fCollisionRadius, Clamp(fRadius, 0.0f, MaxRadius), [this] {
        m_pCurveHandle->SetCollisionRadius(m_fCollisionRadius);
        NotifyParametersChanged();
    });
}

float CurveHandleTool::GetLengthScale() { return m_fLengthScale; }

void CurveHandleTool::SetLengthScale(float fScale)
{
    if (!IsNumber(fScale)) {
        return;
    }
    ToolShell::SetParameter(*this, m_fLengthScale, Clamp(fScale, MinLengthScale, MaxLengthScale), [this] {
        m_pCurveHandle->SetLengthScale(m_fLengthScale);
        NotifyParametersChanged();
    });
}

int CurveHandleTool::GetSolveIterations() { return m_nSolveIterations; }

void CurveHandleTool::SetSolveIterations(int nIterations)
{
    ToolShell::SetParameter(*this, m_nSolveIterations,
                            std::min(std::max(nIterations, MinSolveIterations), MaxSolveIterations), [this] {
                                m_pCurveHandle->SetSolveIterations(m_nSolveIterations);
                                NotifyParametersChanged();
                            });
}

void CurveHandleTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void CurveHandleTool::ResetToDefaults() {}

int CurveHandleTool::GetCurveTypeAsInt() { return GetCurveType(); }

void CurveHandleTool::SetCurveTypeAsInt(int nType) { SetCurveType(nType); }

int CurveHandleTool::GetOperationTypeAsInt() { return GetOperationType(); }

void CurveHandleTool::SetOperationTypeAsInt(int nType) { SetOperationType(nType); }

int CurveHandleTool::GetDirectionConstraintAsInt() { return GetDirectionConstraint(); }

void CurveHandleTool::SetDirectionConstraintAsInt(int nConstraint) { SetDirectionConstraint(nConstraint); }

float CurveHandleTool::GetStartRadiusWorld()
{
    // Only the scene value is stored and the world value is worked out on each call: at a
    // scene-to-world scale of 20, a radius of 0.5 reads as 10.
    return static_cast<float>(GetStartRadius() * SceneToWorldScale());
}

void CurveHandleTool::SetStartRadiusWorld(float fRadius)
{
    // Goes through the scene setter, so the NaN test and the limits apply after conversion; the
    // limits are in scene units whichever setter is used.
    SetStartRadius(static_cast<float>(fRadius * WorldToSceneScale()));
}

float CurveHandleTool::GetEndRadiusWorld() { return static_cast<float>(GetEndRadius() * SceneToWorldScale()); }

void CurveHandleTool::SetEndRadiusWorld(float fRadius)
{
    SetEndRadius(static_cast<float>(fRadius * WorldToSceneScale()));
}

float CurveHandleTool::GetCollisionRadiusWorld()
{
    return static_cast<float>(GetCollisionRadius() * SceneToWorldScale());
}

void CurveHandleTool::SetCollisionRadiusWorld(float fRadius)
{
    SetCollisionRadius(static_cast<float>(fRadius * WorldToSceneScale()));
}

// ---- surface points --------------------------------------------------------------------------------

std::shared_ptr<Tool> CurveHandleTool::GetTool() { return shared_from_this(); }

bool CurveHandleTool::OnAddPoint(uint32_t nID, const SurfacePoint& point)
{
    m_vPoints.emplace_back(nID, point);
    NotifyListeners();
    return true;
}

bool CurveHandleTool::OnRemovePoint(uint32_t nID)
{
    const auto it =
        std::find_if(m_vPoints.begin(), m_vPoints.end(), [nID](const PointEntry& entry) { return entry.first == nID; });
    if (it == m_vPoints.end()) {
        return false;
    }
    m_vPoints.erase(it);
    NotifyListeners();
    return true;
}

bool CurveHandleTool::OnMovePoint(uint32_t nID, const SurfacePoint& point)
{
    const auto it =
        std::find_if(m_vPoints.begin(), m_vPoints.end(), [nID](const PointEntry& entry) { return entry.first == nID; });
    if (it == m_vPoints.end()) {
        return false;
    }
    // The add-on keeps the snapped value; so does the tool's copy.
    SurfacePoint snapped = point;
    // ValidatePoint writes to its argument, hence the copy of the const point. If snapping fails,
    // the position is kept as it was given.
    it->second = ValidatePoint(snapped) ? snapped : point;
    m_bCurveValid = false;
    NotifyListeners();
    return true;
}

// Moves the point to the nearest place on the target's surface and replaces its whole frame, with
// the interpolated normal as the third axis. The point is written only at the end, so on false it
// is unchanged.
bool CurveHandleTool::ValidatePoint(SurfacePoint& point)
{
    if (m_pTarget == nullptr || m_pTarget->GetSurface() == nullptr) {
        return false;
    }
    xgm::GSurface& surface = *m_pTarget->GetSurface();
    const xgm::VFTriangleMesh* pMesh = surface.GetMesh();
    if (pMesh == nullptr || pMesh->GetTriangleCount() == 0) {
        return false;
    }
    Wm4::Vector3f vNearest;
    unsigned tID = xgm::IMesh::InvalidID;
    // The id is checked against the mesh as well, because the interpolated frame below is read
    // from that triangle.
    if (!surface.GetOctree().FindNearestPoint(point.frame.GetOrigin(), vNearest, tID) || !pMesh->IsTriangle(tID)) {
        return false;
    }
    Wm4::Vector3f vAxis1, vAxis2, vNormal;
    pMesh->GetTriInterpolatedFrame(tID, vNearest, vAxis1, vAxis2, vNormal);
    point.frame = xgm::Frame3f(vNearest, vAxis1, vAxis2, vNormal);
    point.tID = tID;
    return true;
}

// ---- helpers ---------------------------------------------------------------------------------------

void CurveHandleTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // The previous target is let go before the new one is stored, since ReleaseTarget works on
    // m_pTarget. A null target is accepted and leaves the tool holding nothing.
    ReleaseTarget();
    m_pTarget = pTarget;
    m_bHoldsTarget = pTarget != nullptr;
    if (m_bHoldsTarget) {
        pTarget->PushOwner(this);
    }
}

void CurveHandleTool::ReleaseTarget()
{
    // SetTarget, Shutdown and the destructor all come through here; the flag makes sure that one
    // PushOwner is answered by one PopOwner at most. m_pTarget itself stays set.
    if (m_bHoldsTarget && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
    m_bHoldsTarget = false;
}

void CurveHandleTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_CurveHandleChangedSignal, ParameterGroup);
}

void CurveHandleTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<CurveHandleActivationChangedHistoryNode>(bActivated); });
}

// Without a tool manager the value passes unchanged, and the two scales below are 1, so scene and
// world units coincide.
float CurveHandleTool::MillimetersToScene(float f) const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->MillimetersToScene(f) : f;
}

double CurveHandleTool::SceneToWorldScale() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->GetSceneToWorldScale() : 1.0;
}

double CurveHandleTool::WorldToSceneScale() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->GetWorldToSceneScale() : 1.0;
}

// ---- builder ---------------------------------------------------------------------------------------

CurveHandleToolBuilder::CurveHandleToolBuilder() : ShellToolBuilder(CurveHandleTool::TypeID) {}

std::shared_ptr<Tool> CurveHandleToolBuilder::MakeTool() { return std::make_shared<CurveHandleTool>(); }

void CurveHandleToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Takes the first target only, so the list must not be empty. An object that is no MeshSO
    // becomes a null target.
    static_cast<CurveHandleTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

CurveHandleActivationChangedHistoryNode::CurveHandleActivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("CurveHandleTool", bActivated)
{
}
