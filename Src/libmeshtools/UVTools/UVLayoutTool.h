#pragma once
// UV Layout (tool type 57, "UVLayoutTool"): the user paints strokes across
// one mesh object and each stroke becomes a UV strip along its centre line
// (UVStripBuilder). Accepting resolves the overlaps of the strips (every
// triangle to the strip whose centre line is nearer), writes them into UV
// layer 0 and packs one image per strip into the surface's material set;
// that is recorded as one surface change, so one undo takes the layer, the
// face groups, the materials and the texture pixels back. Cancel changes
// nothing on the surface.
//
// The UI only queues stamps (screen position, surface frame, triangle and a
// flag from the event's modifiers); the tool takes them over once per drawn
// frame (PreRenderUpdate). Under the brush the tool keeps the stamp region:
// the triangles reached by an exponential map out to 1.5 times the radius,
// whose brush-local UVs it writes into the mesh's vertex UVs for the brush
// disc. A stamp on a side turned away from the camera computes no region and
// still joins the stroke. The radius lives in the tool manager's brush
// settings. UI thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BrushTools/IBrush.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Vector2.h"

namespace xgm {
class MeshCurveExpMap;
class SurfaceAreaSelection;
}  // namespace xgm

namespace fc {

class MeshSO;
class UVComplex;

class UVLayoutTool : public Tool, public IBrush
{
public:
    static constexpr int TypeID = ToolTypeId::UVLayout;
    /// Warned at accept when a strip's image is as large as the material
    /// set's texture size: nothing is changed and the tool stays.
    static constexpr unsigned int StripsDoNotFitWarning = 1;

    /// One stamp handed in by the UI.
    struct StampRecord
    {
        int x = 0;
        int y = 0;
        xgm::Frame3f frame;
        unsigned nTriangle = 0;
        /// Given by the UI (true when neither Shift nor Ctrl was held); only kept.
        int nFlag = 0;
    };

    UVLayoutTool();
    ~UVLayoutTool() override;

    // ---- Tool -------------------------------------------------------------------

    /// 57.
    int GetType() const override;
    /// "UVLayoutTool".
    std::string GetTypeName() const override;
    /// Base step, then the radius from the shared brush settings.
    void SetToolManager(std::weak_ptr<ToolManager> pManager) override;
    /// A new, empty set of strips on the target's surface.
    bool Activate() override;
    /// Base step, then the target's owner stack loses its top.
    void Shutdown() override;
    /// Lays the strips out as one recorded surface change, then 8. When an
    /// image finds no place nothing is changed, StripsDoNotFitWarning is
    /// reported and the tool stays active (2).
    int GetAcceptAction() override;
    /// 4: the tool is popped, the surface untouched.
    int GetCancelAction() override;
    /// Takes over the queued stamps.
    void PreRenderUpdate() override;

    // ---- IBrush: the radius only ---------------------------------------------------------

    int GetBrushType() override { return 2; }
    bool SupportsSize() override { return true; }
    float GetSize() override { return m_fRadius; }
    /// While active and when the value differs: the new radius (also into the
    /// brush settings), the stamp region to be computed again, the change
    /// signal and the listeners.
    void SetSize(float fSize) override;

    // ---- target -------------------------------------------------------------------------

    /// Pushes the tool onto the object's owner stack and keeps the object.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTargetSO() const { return m_pTarget; }

    // ---- strokes, in the order the UI calls them ---------------------------------------

    /// Clears the stroke flag (every button press, before picking).
    void ResetStroke() { m_bStrokeActive = false; }
    /// Sets the stroke flag and empties the screen stroke and the stroke frames.
    bool BeginStroke();
    /// The brush's screen position, then SetStamp.
    void SetBrushPosition(int x, int y, const xgm::Frame3f& frame, unsigned nTriangle);
    /// Queues the brush's current position, frame and triangle with the flag.
    void QueueStamp(int nFlag);
    /// Clears the stroke flag, takes over the stamps still queued and builds a
    /// strip from the stroke; a click or a stroke without length builds none.
    bool EndStroke();
    /// The brush frame and triangle; the region is to be computed again.
    void SetStamp(const xgm::Frame3f& frame, unsigned nTriangle);

    // ---- read by the renderer ---------------------------------------------------------------

    /// Computes the stamp region when due; false without a stamp or for a
    /// stamp turned away from the camera.
    bool UpdateStampRegion();
    const std::shared_ptr<UVComplex>& GetComplex() const { return m_pComplex; }
    /// Each runs UpdateStampRegion first.
    const std::vector<xgm::Frame3f>& GetComputedStamp();
    const std::vector<unsigned>& GetRegionTriangles();
    const std::vector<unsigned>& GetStampTriangles() const { return m_vStampTriangles; }
    const std::vector<std::pair<int, int>>& GetScreenStroke() const { return m_vScreenStroke; }
    const std::vector<xgm::Frame3f>& GetStrokeFrames() const { return m_vStrokeFrames; }
    const std::vector<unsigned>& GetStrokeTriangles() const { return m_vStrokeTriangles; }
    const std::vector<StampRecord>& GetQueuedStamps() const { return m_vQueuedStamps; }
    float GetStrokeLength() const { return m_fStrokeLength; }
    bool IsStrokeActive() const { return m_bStrokeActive; }
    float GetRadius() const { return m_fRadius; }
    xgm::SurfaceAreaSelection* GetSelection() const { return m_pSelection.get(); }

private:
    void FindStampTriangles(const xgm::Frame3f& frame, unsigned tSeed, float fDistance);
    void BuildStrip();

    std::unique_ptr<xgm::SurfaceAreaSelection> m_pSelection;
    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<UVComplex> m_pComplex;
    std::vector<std::pair<int, int>> m_vScreenStroke;
    std::vector<xgm::Frame3f> m_vStrokeFrames;
    std::vector<unsigned> m_vStrokeTriangles;
    float m_fStrokeLength = 0.0f;
    std::unique_ptr<xgm::MeshCurveExpMap> m_pCurveMap;
    float m_fRadius = 0.0f;
    int m_nScreenX = 0;
    int m_nScreenY = 0;
    xgm::Frame3f m_StampFrame;
    unsigned m_nStampTriangle = 0;
    std::vector<xgm::Frame3f> m_vComputedStamp;
    std::vector<StampRecord> m_vQueuedStamps;
    bool m_bStrokeActive = false;
    bool m_bStampPending = false;
    bool m_bRegionComputed = false;
    std::vector<unsigned> m_vStampTriangles;
    std::vector<unsigned> m_vRegionTriangles;
    std::vector<unsigned> m_vScratchVertices;
    std::vector<Wm4::Vector2f> m_vScratchUVs;
};

}  // namespace fc
