#pragma once
// The smoothing brush ("SmoothBrush", tool type 33): relaxes the vertices of
// one mesh object under a disc-shaped footprint toward the average of their
// neighbours, once per drawn frame while the left button is held.
//
// Hovering places the brush: the pointer ray's hit gives a frame on the
// surface, and before the next frame a geodesic map around it (clipped to
// the square inside size x sqrt 2) finds the region and its coordinates in
// the brush plane. During a stroke every frame applies the brush to that
// region: five rounds of moving each vertex by its falloff weight
// (strength^2 x Wyvill disc falloff, inner fraction 0.4) toward the plain
// neighbour average, or, in weight mode 1 ("Cotan Weights"), toward the
// mean-value weighted average scaled by an area factor. With "holdBoundary"
// boundary vertices stay; without, they move toward their boundary
// neighbours only. Every stroke is one undoable vertex change of the object.
//
// A right drag changes the strength live (no undo step), the wheel the size
// (with Ctrl the strength), "]" and "[" the size. Strength and hold boundary
// live in the brush settings record "FC_InternalSmoothBrushOp", the size is
// the brush settings' shared size; the weight mode is not kept.
//
// The tool draws itself (the default tool UI and renderer forward to it).
// UI thread only.

#include <memory>
#include <set>
#include <vector>

#include "BrushTools/IBrush.h"
#include "BrushTools/ISmoothBrush.h"
#include "Core/Tool.h"
#include "geometry/Frame3.h"
#include "libgui/toolui/RenderableTool.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class MeshExpMap;
class ScreenBoundsAccumulator;
class VertexChangeTracker;
class VFTriangleMesh;
class WyvillDiscStamp3D;
class WyvillDiscStampUV;
}  // namespace xgm

namespace fc {

class BrushSettingsManager;
class BrushStampTexture;
class MeshSO;
class SmoothBrushTool_InternalBrushOp;

class SmoothBrushTool : public Tool, public RenderableTool, public IBrush, public ISmoothBrush
{
public:
    /// Registers "strength", "size" (group "IBrush"), "holdBoundary" and
    /// "weightMode" (group "ISmoothBrush"); strength and hold boundary from
    /// the brush settings record, weight mode 0.
    SmoothBrushTool();
    ~SmoothBrushTool() override;

    // ---- Tool -------------------------------------------------------------------------

    static constexpr int TypeID = ToolTypeId::SmoothBrush;

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override { return "SmoothBrush"; }
    bool IsTransient() const override { return true; }
    /// Also reads the brush settings of the manager.
    void SetToolManager(std::weak_ptr<ToolManager> pManager) override;
    bool Activate() override;
    bool Deactivate() override;
    void Update() override;
    void Shutdown() override;
    /// Both refresh the target's spatial structures first; strokes are
    /// already recorded, so cancel keeps them. 8 and 4.
    int GetAcceptAction() override;
    int GetCancelAction() override;
    /// The per-frame step: a new map after a move, one application during a stroke.
    void PreRenderUpdate() override;
    void OnCameraChanged() override;
    bool HasChangedRegion() override;
    void GetChangedRegion(xgm::ScreenBoundsAccumulator& region) override;
    void ApplyAsyncParameterChange(bool bApply) override;

    /// Pushes the tool on the object's owner stack.
    void SetTargetObject(std::shared_ptr<MeshSO> pTarget);
    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTarget; }

    // ---- input and drawing ---------------------------------------------------------

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    /// The target (the scene leaves objects a tool owns to the tool), during
    /// a stroke only the changed screen region.
    void Render(Renderer* pRenderer) override;
    /// The footprint, textured with the falloff.
    void RenderOverlay(Renderer* pRenderer) override;

    // ---- IBrush -------------------------------------------------------------------------

    bool SupportsStrength() override { return true; }
    float GetStrength() override { return m_fStrength; }
    void SetStrength(float fStrength) override;
    bool SupportsSize() override { return true; }
    float GetSize() override { return m_fSize; }
    void SetSize(float fSize) override;
    /// The operation's default strength (0.5); the size stays.
    void ResetToDefaults() override;
    void OnInteractionCompleted() override { NotifyPotentialStateCheckpoint(); }

    // ---- ISmoothBrush ----------------------------------------------------------------

    bool IsSmoothBrushAvailable() override { return true; }
    bool HasHoldBoundary() override { return true; }
    bool GetHoldBoundary() override { return m_bHoldBoundary; }
    void SetHoldBoundary(bool bHold) override;
    bool HasWeightMode() override { return true; }
    int GetWeightMode() override { return m_nWeightMode; }
    void SetWeightMode(int nMode) override;
    void NotifyPotentialStateCheckpoint() override;
    /// Hold boundary on, weight mode 0.
    void ResetSmoothBrushDefaults() override;

    // ---- brush steps (also driven by tests) -------------------------------------------

    /// Places the brush where the ray meets the target; false on a miss.
    bool UpdateBrushHit(const Wm4::Vector3f& vRayOrigin, const Wm4::Vector3f& vRayDirection);
    /// One smoothing application at the current region; false (nothing
    /// done) while no brush frame is set or the region is not mapped.
    bool ApplyBrush();
    /// The stroke's change as one undo step (nothing when no vertex moved).
    void CommitStroke();

    bool IsStrokeActive() const { return m_bStrokeActive; }
    bool IsBrushFrameValid() const { return m_bBrushFrameValid; }
    bool IsRegionMapped() const { return m_bExpMapValid; }
    const xgm::Frame3f& GetBrushFrame() const { return m_BrushFrame; }
    const std::vector<unsigned>& GetROIVertices() const { return m_vROIVertices; }
    const std::vector<unsigned>& GetModifiedVertices() const { return m_vModifiedVertices; }
    const std::vector<unsigned>& GetFootprintTriangles() const { return m_vFootprintTriangles; }
    /// The falloff weight the brush gives a point at (u, v) of its plane.
    float GetWeight(const Wm4::Vector2f& uv) const;

private:
    /// The setters' common step: only while active and when the value
    /// differs, a parameter snapshot, then the value is stored; true then.
    template <typename T>
    bool ChangeValue(T& field, const T& value)
    {
        if (!m_bActive || value == field) {
            return false;
        }
        BeginParameterEdit();
        field = value;
        return true;
    }
    BrushSettingsManager* Shared() const;
    void LoadPersistentSettings();
    void OnBrushChanged();
    void OnSmoothBrushChanged();
    void ComputeRegion();
    void ApplyUniformSmoothing();
    void ApplyMeanValueSmoothing();
    void UpdateFootprint();
    void CollectFootprint(const std::vector<unsigned>& vVertices);
    Wm4::Vector2f UVOf(unsigned vID) const;

    std::shared_ptr<MeshSO> m_pTarget;
    xgm::VFTriangleMesh* m_pMesh = nullptr;
    std::unique_ptr<xgm::MeshExpMap> m_pExpMap;
    float m_fSizeScale = 1.0f;
    std::unique_ptr<xgm::VertexChangeTracker> m_pChangeTracker;
    bool m_bStrokeActive = false;
    bool m_bStrengthDrag = false;
    Wm4::Vector2f m_vStrengthDragPrev = Wm4::Vector2f(0.0f, 0.0f);
    bool m_bBoundsResetPending = true;
    float m_fSize = 0.15f;
    float m_fStrength = 0.5f;
    bool m_bHoldBoundary = true;
    int m_nWeightMode = 0;
    std::shared_ptr<SmoothBrushTool_InternalBrushOp> m_pBrushOperation;
    std::shared_ptr<xgm::WyvillDiscStampUV> m_pStamp;
    // The same falloff for the footprint texture.
    std::shared_ptr<xgm::WyvillDiscStamp3D> m_pPreviewStamp;
    std::unique_ptr<BrushStampTexture> m_pPreviewTexture;
    xgm::Frame3f m_BrushFrame;
    unsigned m_nHitTriangle = 0xFFFFFFFFu;
    bool m_bBrushFrameValid = false;
    bool m_bExpMapValid = false;
    std::vector<unsigned> m_vROIVertices;
    std::vector<Wm4::Vector2f> m_vROIUVs;
    // Map coordinates of the region and its extra ring, by vertex id (the
    // mesh's own UV pairs are left alone: they are part of its record).
    std::vector<Wm4::Vector2f> m_vVertexUVs;
    std::vector<unsigned> m_vModifiedVertices;
    std::vector<Wm4::Vector2f> m_vModifiedUVs;
    std::set<unsigned> m_FootprintTriangleSet;
    std::vector<unsigned> m_vFootprintTriangles;
    std::unique_ptr<xgm::ScreenBoundsAccumulator> m_pScreenBounds;
};

}  // namespace fc
