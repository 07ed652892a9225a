#pragma once
// The stability analysis (type 1): centre of mass and ground-contact region of
// the one selected mesh object.
//
// The background update never reads the live scene mesh: whenever the tracked
// object is chosen or its mesh changes, the UI thread copies the mesh (with
// the scene transform) into a snapshot, and the update works on the snapshot
// it finds. Results computed from a snapshot that has since been replaced are
// dropped, so a change during an update leaves the analysis stale.
//
// The update has two phases, mass properties then contact region; a stop
// request between them leaves the contact region stale, and the next update
// redoes only that phase. Contact vertices lie within height x 0.01 of the
// lowest vertex (height: the mesh's extent along Y when tracking started).

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "sg/LiveAnalysis.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class MeshSO;

class StabilityLiveAnalysis : public LiveAnalysis
{
public:
    StabilityLiveAnalysis();
    ~StabilityLiveAnalysis() override;

    int GetType() const override;
    /// True while an object is tracked and either result is stale.
    bool NeedsUpdate() override;
    void UpdateInBackgroundThread() override;
    void RequestStop() override;
    /// The centre of mass as one red point, when valid.
    void Render(Renderer* pRenderer) override;
    /// Tracks the only selected object when it is a mesh object, else nothing.
    void SetSelection(const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;

    std::shared_ptr<SceneObject> GetTrackedObject() const;
    float GetContactTolerance() const;
    /// False while the mass properties are stale.
    bool GetCenterOfMass(Wm4::Vector3d& vCenter) const;
    /// False while the contact region is stale. The polygon is in the ground
    /// frame's plane coordinates: the hull of the contact vertices when there
    /// are at least 4 spanning an area, otherwise every contact vertex.
    bool GetContactRegion(std::vector<Wm4::Vector2f>& vPolygon, xgm::Frame3f& groundFrame,
                          std::vector<unsigned>* pVertices = nullptr, std::vector<unsigned>* pTriangles = nullptr) const;

    /// The geometry an update works on (defined in the source file).
    struct Snapshot;

private:
    void OnMeshChanged(const std::shared_ptr<MeshSO>& pObject);

    mutable std::mutex m_Mutex;
    std::shared_ptr<SceneObject> m_pTracked;
    xgm::ScopedSignalConnection m_MeshChanged;
    std::shared_ptr<const Snapshot> m_pSnapshot;
    uint64_t m_nGeneration = 0;
    std::atomic<bool> m_bStop{false};
    float m_fHeight = 0.0f;
    float m_fHeightTiny = 0.0f;
    float m_fHeightSmall = 0.0f;
    float m_fContactTolerance = 0.0f;
    double m_fVolume = 0.0;
    Wm4::Vector3d m_vCenterOfMass = Wm4::Vector3d(0.0, 0.0, 0.0);
    bool m_bMassValid = false;
    std::vector<unsigned> m_vContactVertices;
    std::vector<unsigned> m_vContactTriangles;
    xgm::Frame3f m_GroundFrame;
    std::vector<Wm4::Vector2f> m_vContactPolygon;
    bool m_bContactValid = false;
};

}  // namespace fc
