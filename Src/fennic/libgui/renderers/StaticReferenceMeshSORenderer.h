#pragma once
// Draws one reference mesh object (StaticReferenceMeshSO) in the 3D view.
//
// By default the whole surface goes to the renderer's octree surface draw,
// culled by the view: a reference mesh never changes, so nothing is built for
// it. Optionally (buffered drawing) the surface is cut along its octree cells
// into vertex buffers of at most 5000 triangles, of which only the cells that
// meet an invalidated box are rebuilt. Around either draw: the x-ray ghost of
// a hidden object, the opaque red target and dimmer lighting for unselected
// objects. A mesh change drops every cached state; a material's texture
// change drops that texture.
//
// UI thread only, inside the render loop with the view's context current.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Signal.h"
#include "core/VertexBufferManager.h"
#include "libgui/renderers/SORenderer.h"
#include "spatial/OctreeFaceDecomposition.h"
#include "spatial/ViewFrustum.h"
#include "wm4/Wm4AxisAlignedBox2.h"

namespace xgm {
class GSurface;
class Material;
class TextureCache;
}  // namespace xgm

namespace fc {

class StaticReferenceMeshSO;
class UVLayerMeshBufferAppender;

class StaticReferenceMeshSORenderer : public SORenderer
{
public:
    /// The most triangles one vertex buffer holds.
    static constexpr uint32_t BufferHardMax = 5000;

    explicit StaticReferenceMeshSORenderer(const std::shared_ptr<StaticReferenceMeshSO>& pObject);
    ~StaticReferenceMeshSORenderer() override;

    /// A renderer for the object, which must be a reference mesh object
    /// ("pStaticReferenceMeshSO"); otherwise one without an object.
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) override;
    void Render(Renderer* pRenderer, const SORenderFlags* pFlags) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    /// True from a completed draw until the camera, the settings or the mesh change.
    bool IsCachedFrameCurrent() override;

    /// The draw through the vertex buffers, with the wireframe and the
    /// boundary overlay when the renderer shows them.
    virtual void RenderBuffered(Renderer* pRenderer);

    /// Buffered drawing (off by default).
    void SetBufferUpdatesEnabled(bool bEnabled) { m_bBufferUpdatesEnabled = bEnabled; }
    bool GetBufferUpdatesEnabled() const { return m_bBufferUpdatesEnabled; }
    /// Restricts drawing to the view's screen rectangle (grown by its margin).
    void SetPartialRedrawView(const xgm::ScreenBoundsAccumulator& view);
    void ClearPartialRedrawView() { m_bPartialRedraw = false; }
    /// With a box the buffers meeting it (and every box given since the last
    /// update) are rebuilt by the next update; with null all of them.
    void InvalidateBuffers(const Wm4::AxisAlignedBox3f* pBox);
    /// Brings the buffers and the active list up to date.
    void UpdateBuffers();
    /// Calls the compiled list of boundary loops, compiling it first when the
    /// mesh changed since.
    void DrawBoundaryList(Renderer* pRenderer);
    void OnMeshChanged(const std::shared_ptr<StaticReferenceMeshSO>& pObject);
    /// The material's texture is loaded again on its next use.
    void OnMaterialRegionChanged(const std::shared_ptr<StaticReferenceMeshSO>& pObject,
                                 const std::shared_ptr<xgm::Material>& pMaterial, const Wm4::AxisAlignedBox2i& rect);

    // ---- read access (tests) ----
    bool AreBuffersValid() const { return m_bBuffersValid; }
    const std::vector<xgm::IVertex3Buffer*>& GetActiveBuffers() const { return m_vActiveBuffers; }
    const Wm4::AxisAlignedBox3f& GetActiveBounds() const { return m_ActiveBounds; }
    const xgm::OctreeFaceDecomposition& GetDecomposition() const { return m_Decomposition; }
    const std::shared_ptr<xgm::TextureCache>& GetTextureCache() const { return m_pTextureCache; }
    uint32_t GetBoundaryListName() const { return m_nBoundaryList; }
    std::shared_ptr<StaticReferenceMeshSO> GetReferenceObject() const { return m_pObject; }

private:
    // Binds the decomposition, the appender and the texture cache to the
    // object's current surface.
    void BindSurface();
    void InvalidateAll();
    xgm::ViewFrustum CurrentView(Renderer* pRenderer) const;

    std::shared_ptr<StaticReferenceMeshSO> m_pObject;
    /// The surface the decomposition and the appender are bound to.
    std::shared_ptr<xgm::GSurface> m_pBoundSurface;
    bool m_bIsUpToDate = false;
    uint32_t m_nBoundaryList = 0;
    bool m_bBoundaryListValid = false;
    // The mesh has no edge the boundary list would draw: no list is kept.
    bool m_bBoundaryListEmpty = false;
    std::shared_ptr<xgm::TextureCache> m_pTextureCache;
    xgm::ScreenBoundsAccumulator m_PartialRedrawView;
    bool m_bPartialRedraw = false;
    bool m_bBufferUpdatesEnabled = false;
    xgm::OctreeFaceDecomposition m_Decomposition;
    xgm::Vertex3BufferManager m_BufferManager;
    UVLayerMeshBufferAppender* m_pAppender = nullptr;
    std::vector<xgm::IVertex3Buffer*> m_vActiveBuffers;
    Wm4::AxisAlignedBox3f m_ActiveBounds;
    bool m_bBuffersValid = false;
    Wm4::AxisAlignedBox3f m_DirtyBounds;
    bool m_bDirtyBoundsSet = false;
    xgm::SignalConnection m_MeshChangedConnection;
    xgm::SignalConnection m_MaterialChangedConnection;
};

}  // namespace fc
