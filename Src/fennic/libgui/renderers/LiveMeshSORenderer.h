#pragma once
// Draws one live mesh object (LiveMeshSO), whose mesh another process
// replaces while the program runs. A live mesh changes as a whole and often,
// so nothing is built for it: every frame draws the object's current surface
// directly, holding the object's lock for the whole draw so that the surface
// cannot be replaced in the middle of it. Only the boundary loops are compiled
// into a display list, kept until the next mesh update. Around the draw: the
// dimmer lighting of unselected objects, the x-ray ghost of hidden objects and
// the target treatment of the "EnableTransparentTarget" setting.
//
// UI thread only, inside the render loop with the view's context current.

#include <cstdint>
#include <memory>

#include "base/Signal.h"
#include "libgui/renderers/SORenderer.h"

namespace fc {

class LiveMeshSO;

class LiveMeshSORenderer : public SORenderer
{
public:
    explicit LiveMeshSORenderer(const std::shared_ptr<LiveMeshSO>& pObject);
    ~LiveMeshSORenderer() override;

    /// A renderer for the object, which must be a live mesh object
    /// ("pLiveMeshSO"); otherwise one without an object, which draws nothing.
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) override;
    void Render(Renderer* pRenderer, const SORenderFlags* pFlags) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    /// True from a draw until the camera, the settings or the mesh change.
    bool IsCachedFrameCurrent() override;

    /// The next draw recompiles the boundary list (when it shows boundaries).
    void OnMeshChanged(const std::shared_ptr<LiveMeshSO>& pObject);
    /// Calls the boundary list, compiling it first (under the object's lock)
    /// when the mesh changed since.
    void DrawBoundaryList(Renderer* pRenderer);

    // ---- read access (tests) ----
    uint32_t GetBoundaryListName() const { return m_nBoundaryList; }
    bool IsBoundaryListValid() const { return m_bBoundaryListValid; }
    const std::shared_ptr<LiveMeshSO>& GetLiveObject() const { return m_pObject; }

private:
    std::shared_ptr<LiveMeshSO> m_pObject;
    bool m_bDrawn = false;
    uint32_t m_nBoundaryList = 0;
    bool m_bBoundaryListValid = false;
    xgm::SignalConnection m_MeshChangedConnection;
};

}  // namespace fc
