#pragma once
// The stamp tool ("Stamp", tool type 35): presses the current stamp edit (a
// UV-space local mesh edit of the brush settings: an inserted polyline or
// hole, an extrusion, a re-tiling, a relaxation) into one mesh object.
//
// A press on the surface picks the stamp point; dragging sizes the stamp (the
// distance dragged in the surface's tangent plane, from 5 pixels on) and
// turns it (the screen direction of the drag). Before every frame the tool
// maps the surface around the point (a geodesic polar map up to twice the
// size), cuts the triangles around the mapped vertices out into a copy,
// matches the copy's one boundary loop with the mesh and lets the edit
// rewrite the copy; the renderer draws the copy in place of the triangles it
// covers. The release stitches the rewritten copy into the hole left by the
// removed region along that loop: one undoable mesh change, and an
// interaction guard. Activating, deactivating and "snapDimension" (snap the
// size to the scene grid) add no undo step.
//
// Without a UV-space stamp edit the tool does not start.
//
// UI thread only.

#include <memory>
#include <vector>

#include "BrushTools/IStamp.h"
#include "Core/IMeshManipulationTool.h"
#include "Core/Tool.h"
#include "Stamps/LocalMeshEdit.h"
#include "base/BitSet.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Vector2.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class Camera;
class IMeshOctree;
class MeshExpMap;
class ScreenBoundsAccumulator;
}  // namespace xgm

namespace fc {

class MeshSO;
class PersistentBrushSettingsManager;
class BrushSettingsManager;

class StampTool : public Tool, public IStamp, public IMeshManipulationTool
{
public:
    StampTool();
    ~StampTool() override;

    // ---- Tool -------------------------------------------------------------------------

    static constexpr int TypeID = ToolTypeId::Stamp;

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override { return "Stamp"; }
    bool IsTransient() const override { return true; }
    /// False, starting nothing, without a target surface or a UV-space stamp edit.
    bool Activate() override;
    bool Deactivate() override;
    void Shutdown() override;
    /// Both refresh the target's spatial structures; the stamps applied stay. 8 and 4.
    int GetAcceptAction() override;
    int GetCancelAction() override;
    /// ValidateStamp, then the region to redraw.
    void PreRenderUpdate() override;
    void OnCameraChanged() override;
    void OnViewInvalidated() override;
    bool HasChangedRegion() override;
    void GetChangedRegion(xgm::ScreenBoundsAccumulator& region) override;

    // ---- IMeshManipulationTool -------------------------------------------------------

    std::shared_ptr<MeshSO> GetTargetSO() override { return m_pTarget; }

    // ---- IStamp ---------------------------------------------------------------------------

    bool IsStampAvailable() override { return true; }
    bool HasStampSize() override { return true; }
    float GetStampSize() override { return m_fStampSize; }
    /// Clamped to [1e-5, 0.2] x the mesh size, then snapped when
    /// "snapDimension" is on (the result may be 0); acts only while active
    /// and when the size changes.
    void SetStampSize(float fSize) override;
    bool HasStampValue() override { return false; }
    float GetStampValue() override { return 0.0f; }
    void SetStampValue(float) override {}
    bool HasStampOrigin() override { return true; }
    Wm4::Vector3f GetStampOrigin() override { return m_StampFrame.GetOrigin(); }
    bool HasStampFrame() override { return true; }
    xgm::Frame3f GetStampFrame() override { return m_StampFrame; }

    // ---- own operations -------------------------------------------------------------------

    /// Pushes the tool on the object's owner stack and follows the brush
    /// settings' default polygon.
    virtual void SetTargetObject(std::shared_ptr<MeshSO> pTarget);
    /// A UV-space edit becomes the stamp edit (and the brush settings'
    /// current one); any other edit is ignored.
    virtual void SetStampEdit(const std::shared_ptr<xgm::LocalMeshEdit>& pEdit);
    virtual std::shared_ptr<xgm::LocalMeshEditUV> GetStampEdit() const { return m_pMeshEditUV; }
    /// 40 passes of one-ring averaging of the copy's inner vertices, each
    /// pulled back onto the mesh; false while no UVs are computed.
    virtual bool RelaxRegion(xgm::LocalEditROI& roi);

    /// The view pixel (y down, as input events give it) of a scene point.
    static Wm4::Vector2f ViewPixelOf(const xgm::Camera& camera, const Wm4::Vector3f& vPoint);
    /// Picks the stamp point under the pixel (view pixels, y down).
    bool PickStampPosition(const Wm4::Vector2f& vPixel);
    /// Picks the stamp point at the surface point nearest to the point.
    bool PlaceStampAtPoint(const Wm4::Vector3f& vPoint);
    void BeginStampDrag();
    /// Sizes and turns the stamp from the pixel (view pixels, y down).
    void UpdateStampDrag(const Wm4::Vector2f& vPixel);
    void SetStampDragValue(float fSize);
    void RotateStamp(float fAngle);
    /// Validates when needed and applies; false when nothing was applied.
    bool EndStampDrag(bool bApply = true);
    /// Builds the preview of the current stamp.
    void ValidateStamp();
    /// Stitches the edited copy into the mesh; false when the edit is not valid.
    bool ApplyStamp(bool bRecord = true);

    bool IsStampDragActive() const { return m_bDragActive; }
    bool HasStampPosition() const { return m_bStampSized; }
    bool IsStampValid() const { return m_bUVsValid; }
    bool IsEditValid() const { return m_bEditValid; }
    bool IsPositionSet() const { return m_bPositionSet; }
    const std::vector<xgm::LocalEditROI>& GetStampPreviewList() const { return m_vROIs; }
    /// The triangles the preview replaces while the UVs are computed, else null.
    const xgm::BitSet* GetReplacedTriangles() const { return m_bUVsValid ? &m_ReplacedTriangles : nullptr; }
    const std::vector<unsigned>& GetNewGroupIDs() const { return m_vNewGroupIDs; }
    const xgm::Frame3f& GetHitFrame() const { return m_HitFrame; }
    float GetMeshSize() const { return m_fMeshSize; }
    bool GetSnapDimension() const { return m_bSnapDimension; }
    void SetSnapDimension(bool bSnap) { m_bSnapDimension = bSnap; }

private:
    BrushSettingsManager* Shared() const;
    PersistentBrushSettingsManager* Persistent() const;
    void GiveEditThePolygon();
    void OnDefaultPolygonChanged();
    bool FindStampHit(const Wm4::Vector2f& vPixel, unsigned& tHit, xgm::Frame3f& frame) const;
    void StartAt(const Wm4::Vector2f& vPressPoint, unsigned tHit, const xgm::Frame3f& frame);
    void TurnStampFrame(float fAngle);
    void ComputeUVs();
    bool BuildRegion(xgm::LocalEditROI& roi, const float params[2]);

    std::shared_ptr<MeshSO> m_pTarget;
    xgm::IMeshOctree* m_pOctree = nullptr;
    float m_fMeshSize = 0.0f;
    bool m_bSnapDimension = false;
    bool m_bFullRedrawPending = true;
    Wm4::Vector2f m_vPressPoint = Wm4::Vector2f(0.0f, 0.0f);
    xgm::Frame3f m_HitFrame;
    unsigned m_nHitTriangle = 0xFFFFFFFFu;
    bool m_bPositionSet = false;
    bool m_bStampSized = false;
    bool m_bDragActive = false;
    xgm::Frame3f m_StampFrame;
    float m_fStampSize = -1.0f;
    bool m_bUVsValid = false;
    bool m_bEditValid = false;
    std::unique_ptr<xgm::MeshExpMap> m_pExpMap;
    std::vector<unsigned> m_vUVVertices;
    std::vector<Wm4::Vector2f> m_vUVs;
    // Every vertex the map reached, one ring beyond the UV vertices, and its UV.
    std::vector<unsigned> m_vMappedVertices;
    std::vector<Wm4::Vector2f> m_vMappedUVs;
    std::vector<xgm::LocalEditROI> m_vROIs;
    xgm::BitSet m_ReplacedTriangles;
    std::shared_ptr<xgm::LocalMeshEditUV> m_pMeshEditUV;
    std::unique_ptr<xgm::ScreenBoundsAccumulator> m_pCurrentBounds;
    std::unique_ptr<xgm::ScreenBoundsAccumulator> m_pPreviousBounds;
    std::unique_ptr<xgm::ScreenBoundsAccumulator> m_pDirtyBounds;
    std::vector<unsigned> m_vNewGroupIDs;
    xgm::ScopedSignalConnection m_PolygonConnection;
};

}  // namespace fc
