/*
 * Computes a mesh's centre of mass and its contact with the ground on a background thread, while
 * the UI thread stays free to change the mesh. SetSelection and OnMeshChanged copy the geometry,
 * raise m_nGeneration and mark both results stale. UpdateInBackgroundThread picks up snapshot and
 * generation under the mutex, computes without it, and stores a result only if the generation is
 * still the same. Render and other readers use getters that lock the mutex, and results are handed
 * out only while their valid flag is set.
 */
#include "sg/StabilityLiveAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "geometry/XForm3.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/GLApi.h"
#include "wm4/Wm4ConvexHull2.h"
#include "sys/fcLog.h"

namespace fc {

// Held through pointers to const, so an update can go on reading its copy after a newer one has
// replaced it.
struct StabilityLiveAnalysis::Snapshot
{
    xgm::VFTriangleMesh mesh;
    xgm::XForm3d sceneTransform;
};

namespace {

constexpr float HullEpsilon = 0.0001f;

// A copy of the object's mesh and its scene's transform, taken on the UI thread.
std::shared_ptr<const StabilityLiveAnalysis::Snapshot> TakeSnapshot(MeshSO& object)
{
    auto pSnapshot = std::make_shared<StabilityLiveAnalysis::Snapshot>();
    // Without a surface or a scene the matching member keeps its default-constructed state, so
    // callers get a snapshot in any case.
    if (const std::shared_ptr<xgm::GSurface> pSurface = object.GetSurface()) {
        pSnapshot->mesh = *pSurface->GetMesh();
    }
    if (const auto pScene = std::dynamic_pointer_cast<Scene>(object.GetScene())) {
        pSnapshot->sceneTransform = pScene->GetSceneTransform();
    }
    return pSnapshot;
}

// The smallest and largest Y over the mesh's vertices; both zero without vertices.
void GetVerticalRange(const xgm::VFTriangleMesh& mesh, float& fMinY, float& fMaxY)
{
    // The range starts inverted, so the first vertex sets both ends; if there is none, the minimum
    // stays above the maximum and the test below catches it.
    fMinY = std::numeric_limits<float>::max();
    fMaxY = -std::numeric_limits<float>::max();
    Wm4::Vector3f v;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        // IDs below GetMaxVertexID may be unused, so each is checked before it is read.
        if (mesh.IsVertex(vID)) {
            mesh.GetVertex(vID, v);
            fMinY = std::min(fMinY, v.Y());
            fMaxY = std::max(fMaxY, v.Y());
        }
    }
    if (fMinY > fMaxY) {
        fMinY = fMaxY = 0.0f;
    }
}

// The contact points in hull order when at least 4 of them span an area,
// otherwise all of them.
std::vector<Wm4::Vector2f> ContactPolygon(const std::vector<Wm4::Vector2f>& vPoints)
{
    if (vPoints.size() < 4) {
        return vPoints;
    }
    const Wm4::ConvexHull2<float> hull(vPoints, HullEpsilon);
    // Collinear or coincident points give a dimension below 2, and the hull's indices then
    // describe no polygon.
    if (hull.GetDimension() != 2) {
        return vPoints;
    }
    std::vector<Wm4::Vector2f> vPolygon;
    // The indices are positions in vPoints of the hull's corners, so inner points drop out: a
    // square's four corners and its centre give 4 points.
    for (int i : hull.GetIndices()) {
        vPolygon.push_back(vPoints[size_t(i)]);
    }
    return vPolygon;
}

}  // namespace

StabilityLiveAnalysis::StabilityLiveAnalysis() = default;

StabilityLiveAnalysis::~StabilityLiveAnalysis() = default;

int StabilityLiveAnalysis::GetType() const { return 1; }

void StabilityLiveAnalysis::SetSelection(const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    // Disconnects from the previous object first, so its changes no longer reach OnMeshChanged.
    m_MeshChanged = xgm::ScopedSignalConnection();
    std::shared_ptr<MeshSO> pMeshSO;
    if (vSelected.size() == 1 && vSelected[0] != nullptr && vSelected[0]->IsMeshObject()) {
        pMeshSO = std::dynamic_pointer_cast<MeshSO>(vSelected[0]);
    }
    // The mesh is copied before the mutex is taken, so the background thread does not wait for the
    // copy.
    std::shared_ptr<const Snapshot> pSnapshot = pMeshSO ? TakeSnapshot(*pMeshSO) : nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_pTracked = pMeshSO;
        m_pSnapshot = pSnapshot;
        // Makes an update that still works on the old snapshot drop its result at its next
        // generation check.
        ++m_nGeneration;
        m_bMassValid = false;
        m_bContactValid = false;
        m_fVolume = 0.0;
        if (pSnapshot) {
            float fMinY = 0.0f, fMaxY = 0.0f;
            GetVerticalRange(pSnapshot->mesh, fMinY, fMaxY);
            // With Y running from -10 to 40 the height is 50 and the contact tolerance 0.5.
            // OnMeshChanged does not recompute these values.
            m_fHeight = fMaxY - fMinY;
            m_fHeightTiny = m_fHeight * 0.0001f;
            m_fHeightSmall = m_fHeight * 0.01f;
            m_fContactTolerance = m_fHeightSmall;
        }
    }
    if (pMeshSO) {
        // The callback holds a weak pointer, because this analysis holds the object whose signal
        // stores the callback, and a shared pointer would close a cycle. Locking it keeps the
        // analysis alive during the call; an analysis not owned by a shared pointer would get no
        // updates.
        const std::weak_ptr<LiveAnalysis> pWeakThis = weak_from_this();
        m_MeshChanged = pMeshSO->GetMeshChangedSignal().Connect([pWeakThis](const std::shared_ptr<MeshSO>& pObject) {
            if (const auto pThis = std::static_pointer_cast<StabilityLiveAnalysis>(pWeakThis.lock())) {
                pThis->OnMeshChanged(pObject);
            }
        });
    }
}

void StabilityLiveAnalysis::OnMeshChanged(const std::shared_ptr<MeshSO>& pObject)
{
    if (pObject == nullptr) {
        return;
    }
    std::shared_ptr<const Snapshot> pSnapshot = TakeSnapshot(*pObject);
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A notification from an object that is no longer tracked must not replace the current
    // object's snapshot.
    if (m_pTracked != pObject) {
        return;
    }
    m_pSnapshot = pSnapshot;
    ++m_nGeneration;
    m_bMassValid = false;
    m_bContactValid = false;
}

bool StabilityLiveAnalysis::NeedsUpdate()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pSnapshot != nullptr && !(m_bMassValid && m_bContactValid);
}

void StabilityLiveAnalysis::RequestStop() { m_bStop = true; }

void StabilityLiveAnalysis::UpdateInBackgroundThread()
{
    // Clears a stop left over from an earlier run, which would otherwise end this one after the
    // mass phase.
    m_bStop = false;
    fcLog::Printf("[StabilityLiveAnalysis::UpdateInBackgroundThread] Starting update...\n");

    std::shared_ptr<const Snapshot> pSnapshot;
    uint64_t nGeneration = 0;
    bool bMassValid = false, bContactValid = false;
    float fTolerance = 0.0f;
    {
        // One locked read, so that snapshot, generation, flags and tolerance belong together. The
        // shared pointer keeps the snapshot alive once the lock is gone.
        std::lock_guard<std::mutex> lock(m_Mutex);
        pSnapshot = m_pSnapshot;
        nGeneration = m_nGeneration;
        bMassValid = m_bMassValid;
        bContactValid = m_bContactValid;
        fTolerance = m_fContactTolerance;
    }
    if (pSnapshot == nullptr) {
        return;
    }
    const xgm::VFTriangleMesh& mesh = pSnapshot->mesh;

    if (!bMassValid) {
        double fVolume = 0.0;
        Wm4::Vector3d vCenter;
        Wm4::Matrix3d mInertia;
        // The inverse transform goes into the computation and the forward one is applied to the
        // centre that comes out, so the two calls must stay a pair. The volume is stored as
        // returned.
        MeshUtils::ComputeMassProperties(mesh, pSnapshot->sceneTransform.GetInverse(), fVolume, vCenter, mInertia);
        const Wm4::Vector3d vSceneCenter = pSnapshot->sceneTransform.TransformPoint(vCenter);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The snapshot was replaced during the computation. Returning here leaves the flags as
            // the replacing call set them and emits nothing.
            if (nGeneration != m_nGeneration) {
                return;
            }
            m_fVolume = fVolume;
            m_vCenterOfMass = vSceneCenter;
            m_bMassValid = true;
        }
        fcLog::Printf("[StabilityLiveAnalysis::UpdateInBackgroundThread] Validated mass properties...\n");
    }

    // The stop flag is read only here, so neither phase is cut short midway, and a stopped run
    // ends without EmitUpdated.
    if (m_bStop) {
        return;
    }

    if (!bContactValid) {
        // The contact band is measured from the lowest vertex, so one full pass must find it
        // before a second can collect the vertices.
        float fLowest = std::numeric_limits<float>::max();
        Wm4::Vector3f v;
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            if (mesh.IsVertex(vID)) {
                mesh.GetVertex(vID, v);
                fLowest = std::min(fLowest, v.Y());
            }
        }
        std::vector<unsigned> vContactVertices;
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            if (mesh.IsVertex(vID)) {
                mesh.GetVertex(vID, v);
                // The limit itself is excluded: with the lowest vertex at 2.0 and a tolerance of
                // 0.5, a vertex at 2.4 is in contact and one at 2.5 is not.
                if (std::fabs(v.Y() - fLowest) < fTolerance) {
                    vContactVertices.push_back(vID);
                }
            }
        }
        std::vector<unsigned> vContactTriangles;
        MeshIndexUtil::VerticesToEnclosedTriangles(
            mesh, std::set<unsigned>(vContactVertices.begin(), vContactVertices.end()), vContactTriangles);

        // A frame at the height of the lowest vertex with its Z axis along world Y, so projecting
        // along axis 2 drops the height and leaves a 2D position on the ground.
        xgm::Frame3f groundFrame(Wm4::Vector3f(0.0f, fLowest, 0.0f));
        groundFrame.AlignZAxis(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
        std::vector<Wm4::Vector2f> vProjected;
        for (unsigned vID : vContactVertices) {
            mesh.GetVertex(vID, v);
            vProjected.push_back(groundFrame.ToPlaneUV(v, 2));
        }
        std::vector<Wm4::Vector2f> vPolygon = ContactPolygon(vProjected);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The same check as after the mass phase. The results and their flag change under one
            // lock, so GetContactRegion cannot see a mix of two runs.
            if (nGeneration != m_nGeneration) {
                return;
            }
            m_vContactVertices = std::move(vContactVertices);
            m_vContactTriangles = std::move(vContactTriangles);
            m_GroundFrame = groundFrame;
            m_vContactPolygon = std::move(vPolygon);
            m_bContactValid = true;
        }
        fcLog::Printf("[StabilityLiveAnalysis::UpdateInBackgroundThread] Validated contact region...\n");
    }

    // Called with the mutex free: a handler that ran from here and used a getter would otherwise
    // lock the non-recursive mutex twice.
    EmitUpdated();
}

void StabilityLiveAnalysis::Render(Renderer*)
{
    // Works on a copy of the centre, so the mutex is not held during the GL calls.
    Wm4::Vector3d vCenter;
    if (!GetCenterOfMass(vCenter)) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    // The saved groups cover what changes below: lighting and depth test, point size, and current
    // colour.
    gl.PushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    gl.Disable(GL_LIGHTING);
    // The centre of mass usually lies inside the solid, where the depth test would hide it behind
    // the surface.
    gl.Disable(GL_DEPTH_TEST);
    gl.PointSize(10.0f);
    gl.Color3f(1.0f, 0.0f, 0.0f);
    gl.Begin(GL_POINTS);
    gl.Vertex3f(float(vCenter.X()), float(vCenter.Y()), float(vCenter.Z()));
    gl.End();
    gl.PopAttrib();
}

std::shared_ptr<SceneObject> StabilityLiveAnalysis::GetTrackedObject() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pTracked;
}

float StabilityLiveAnalysis::GetContactTolerance() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_fContactTolerance;
}

bool StabilityLiveAnalysis::GetCenterOfMass(Wm4::Vector3d& vCenter) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A stale result leaves vCenter untouched, so the caller must check the answer before using
    // it.
    if (m_bMassValid) {
        vCenter = m_vCenterOfMass;
    }
    return m_bMassValid;
}

bool StabilityLiveAnalysis::GetContactRegion(std::vector<Wm4::Vector2f>& vPolygon, xgm::Frame3f& groundFrame,
                                             std::vector<unsigned>* pVertices, std::vector<unsigned>* pTriangles) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_bContactValid) {
        return false;
    }
    // Copies are made under the lock, so the caller can keep using them while a later update
    // stores new results.
    vPolygon = m_vContactPolygon;
    groundFrame = m_GroundFrame;
    if (pVertices) {
        *pVertices = m_vContactVertices;
    }
    if (pTriangles) {
        *pTriangles = m_vContactTriangles;
    }
    return true;
}

}  // namespace fc
