#pragma once
// Draws one editable mesh object (MeshSO) in the 3D view.
//
// The surface is cut along the cells of its octree into vertex buffers of at
// most m_nBufferHardMax triangles (a 250th of the triangle count, clamped to
// 1000..25000, changed only when off by more than a factor of two); after an
// edit only the buffers of cells that meet the changed box are rebuilt, by the
// next draw. Buffers carry the colours of the configured mesh colour mode (or
// of a source a tool installed) and the normals of the mesh normal mode.
//
// Around the buffered draw: the x-ray drawing of hidden objects and of the
// see-through target (drawn a second time with depth test), dimmer lighting
// for unselected objects, an overlay list of boundary and non-manifold edges,
// a partial redraw restricted to a screen rectangle, and an edit region (the
// buffer ROI) whose triangles are left out of the buffers or highlighted while
// a tool draws them itself. With buffered drawing off the surface is drawn
// through its octree instead.
//
// UI thread only, inside the render loop with the view's context current.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Signal.h"
#include "core/VertexBufferManager.h"
#include "sg/BufferROI.h"
#include "libgui/renderers/SORenderer.h"
#include "spatial/OctreeFaceDecomposition.h"
#include "spatial/ViewFrustum.h"
#include "wm4/Wm4AxisAlignedBox2.h"

namespace xgm {
class GSurface;
class IFaceColorSource;
class Material;
class TextureCache;
}  // namespace xgm

namespace fc {

class MeshSO;
class UVLayerMeshBufferAppender;

/// Gathers the non-empty buffers a decomposition reports, in its order.
class ActiveBufferAccumulator : public xgm::IProcessBufferCallback
{
public:
    explicit ActiveBufferAccumulator(std::vector<xgm::IVertex3Buffer*>* pBuffers) : m_pBuffers(pBuffers) {}
    void ProcessBuffer(xgm::IVertex3Buffer* pBuffer) override;
    void Clear() { m_pBuffers->clear(); }

private:
    std::vector<xgm::IVertex3Buffer*>* m_pBuffers;
};

/// The box with minima FLT_MAX and maxima -FLT_MAX.
Wm4::AxisAlignedBox3f EmptyBox3f();
/// Grows the box to hold the other one.
void GrowBox(Wm4::AxisAlignedBox3f& box, const Wm4::AxisAlignedBox3f& other);

class MeshSORenderer : public SORenderer
{
public:
    explicit MeshSORenderer(const std::shared_ptr<MeshSO>& pMeshSO);
    ~MeshSORenderer() override;

    /// A renderer for the object, which must be a mesh object ("pMeshSO").
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) override;
    void Render(Renderer* pRenderer, const SORenderFlags* pFlags) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    /// True from a completed draw until the camera, the settings or the mesh change.
    bool IsCachedFrameCurrent() override;

    /// The configured mesh colour mode (or the installed source) changed: all
    /// buffers are rebuilt with the new colours. Nothing with buffering off.
    virtual void OnColorModeChanged();
    /// The configured mesh normal mode changed: all buffers are rebuilt.
    virtual void OnNormalModeChanged();
    virtual void RenderBuffered(Renderer* pRenderer, bool bAllowOverlays, const SORenderFlags* pFlags);
    /// The octree draw without the edit region's triangles (the tool draws them).
    virtual void RenderEditROI(Renderer* pRenderer, const SORenderFlags* pFlags);

    /// Puts the region in force unless the stamp is the one in force; a region
    /// already in force first gets its triangles back.
    void SetBufferROI(uint64_t nNewTimeStamp, const BufferROI* pROI);
    void ClearBufferROI();
    /// Re-applies a region without the stamp check.
    void RefreshBufferROI(const BufferROI& roi);
    void UpdateBuffersPolicy();
    void BeginEditROI(const BufferROI* pROI, const xgm::ViewFrustum* pView);
    void UpdateEditROI(const BufferROI* pROI, const xgm::ViewFrustum* pView);
    void EndEditROI();
    /// An empty source acts as ClearColorSource.
    void SetColorSource(std::shared_ptr<xgm::IFaceColorSource> pSource);
    void ClearColorSource();
    void SetPartialRedrawView(const xgm::ScreenBoundsAccumulator& view);
    void ClearPartialRedrawView() { m_bPartialRedraw = false; }
    void SetBufferUpdatesEnabled(bool bEnabled) { m_bBufferUpdatesEnabled = bEnabled; }
    bool GetBufferUpdatesEnabled() const { return m_bBufferUpdatesEnabled; }
    /// With a box (and no full rebuild pending) the buffers meeting it are
    /// rebuilt by the next update; with null all of them.
    void InvalidateBuffers(const Wm4::AxisAlignedBox3f* pBox);
    /// Brings the buffers and the active list up to date.
    void UpdateBuffers();
    void DrawBoundaryList(Renderer* pRenderer);
    void OnMeshChanged(const std::shared_ptr<MeshSO>& pObject);
    void OnMaterialRegionChanged(const std::shared_ptr<MeshSO>& pObject, const std::shared_ptr<xgm::Material>& pMaterial,
                                 const Wm4::AxisAlignedBox2i& rect);

    // ---- read access (tests, tool renderers) ----
    uint32_t GetBufferHardMax() const { return m_nBufferHardMax; }
    int GetUpdateMode() const { return m_nUpdateMode; }
    bool AreBuffersValid() const { return m_bBuffersValid; }
    const std::vector<xgm::IVertex3Buffer*>& GetActiveBuffers() const { return m_vActiveBuffers; }
    const Wm4::AxisAlignedBox3f& GetActiveBounds() const { return m_ActiveBounds; }
    uint64_t GetROITimestamp() const { return m_nROITimestamp; }
    bool IsEditROIActive() const { return m_bEditROIActive; }
    /// The edit region last begun or updated.
    const BufferROI& GetEditROI() const { return m_EditROI; }
    UVLayerMeshBufferAppender* GetAppender() const { return m_pAppender; }
    const xgm::OctreeFaceDecomposition& GetDecomposition() const { return m_Decomposition; }
    /// On by default: a buffer a stroke's frame refreshes has only its
    /// changed records written again where it can (off: rebuilt whole, for
    /// comparing the two).
    void SetRewriteBuffersInPlace(bool bRewrite) { m_Decomposition.SetRewriteInPlace(bRewrite); }
    /// On by default: the shared buffer is kept and rewritten across a
    /// stroke's frames and drawn by its runs in a partial redraw (off:
    /// filled afresh and drawn whole every frame, for comparing the two).
    void SetKeepSharedBuffer(bool bKeep)
    {
        m_Decomposition.SetKeepSharedBuffer(bKeep);
        m_bSharedBufferRuns = bKeep;
    }
    const std::shared_ptr<xgm::IFaceColorSource>& GetOverrideColorSource() const { return m_pOverrideColorSource; }
    const std::shared_ptr<xgm::TextureCache>& GetTextureCache() const { return m_pTextureCache; }
    uint32_t GetBoundaryListName() const { return m_nBoundaryList; }
    std::shared_ptr<MeshSO> GetMeshSO() const { return m_pMeshSO; }

private:
    /// In a partial redraw, the shared buffer (the triangles of cells too
    /// large for a buffer of their own, spread over the whole model) is
    /// drawn as its runs by cell, so that the view's culling leaves out
    /// those outside the redrawn part. The buffers to draw: the active ones
    /// with the shared one replaced by its runs where it can be, else null.
    const std::vector<xgm::IVertex3Buffer*>* SharedBufferAsRuns();
    void InvalidateAll();
    // Binds the decomposition and the appender to the object's current surface.
    void BindSurface();
    /// The policy's limit for a mesh of nTriangles given the current limit.
public:
    static uint32_t NextBufferHardMax(uint32_t nCurrent, uint32_t nTriangles);

private:
    void ChooseColorSource(bool bAllowOverride);
    void SetNormalModeFromConfig();
    xgm::ViewFrustum CurrentView(Renderer* pRenderer) const;

    std::shared_ptr<MeshSO> m_pMeshSO;
    /// The surface the decomposition and the appender are bound to.
    std::shared_ptr<xgm::GSurface> m_pBoundSurface;
    bool m_bIsUpToDate = false;
    uint32_t m_nBoundaryList = 0;
    bool m_bBoundaryListValid = false;
    // The mesh has no edge the boundary list would draw: no list is kept.
    bool m_bBoundaryListEmpty = false;
    std::shared_ptr<xgm::TextureCache> m_pTextureCache;
    BufferROI m_EditROI;
    xgm::ViewFrustum m_EditROIView;
    bool m_bEditROIActive = false;
    bool m_bEditROIHasView = false;
    xgm::ScreenBoundsAccumulator m_PartialRedrawView;
    bool m_bPartialRedraw = false;
    std::shared_ptr<xgm::IFaceColorSource> m_pDefaultColorSource;
    std::shared_ptr<xgm::IFaceColorSource> m_pOverrideColorSource;
    bool m_bBufferUpdatesEnabled = true;
    xgm::OctreeFaceDecomposition m_Decomposition;
    uint32_t m_nBufferHardMax = 1000;
    xgm::Vertex3BufferManager m_BufferManager;
    UVLayerMeshBufferAppender* m_pAppender = nullptr;
    std::vector<xgm::IVertex3Buffer*> m_vActiveBuffers;
    // The shared buffer's runs (SharedBufferAsRuns), for that buffer at that stamp.
    std::vector<std::unique_ptr<xgm::ISpatiallyBoundedBuffer>> m_vSharedRuns;
    bool m_bSharedBufferRuns = true;
    const xgm::IVertex3Buffer* m_pSharedRunsOf = nullptr;
    uint32_t m_nSharedRunsStamp = 0;
    std::vector<xgm::IVertex3Buffer*> m_vDrawnWithRuns;
    Wm4::AxisAlignedBox3f m_ActiveBounds;
    bool m_bBuffersValid = false;
    Wm4::AxisAlignedBox3f m_DirtyBounds;
    int m_nUpdateMode = 1;
    uint64_t m_nROITimestamp = 0;
    Wm4::AxisAlignedBox3f m_ROIBounds;
    xgm::SignalConnection m_MeshChangedConnection;
    xgm::SignalConnection m_MaterialChangedConnection;
};

}  // namespace fc
