#pragma once
// The user interface of the fit primitive tool: one transform gizmo per
// fitted primitive, in Local frame mode at the primitive's current frame,
// rebuilt whenever the tool fits its primitives again. Building the gizmos
// switches rotation and translation snapping off (the latter also clears
// the configuration's transform-snapping flag). The tool's
// "createNewObjects" choice is kept in "FIT_PRIMITIVE_TOOL" as
// "CreateNewObjects" (no "SettingsVersion"), restored and saved also while
// undo or redo runs. UI thread only.

#include <memory>
#include <vector>

#include "base/Signal.h"
#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/SpatialLocation.h"

namespace fc {

class FitPrimitiveTool;
class FitPrimitiveTransformAdapter;
class TransformManipWidget;

/// A gizmo's frame source: the primitive's fitted frame with its current
/// rotation and translation.
class FitPrimitiveToolUI_TransformFrame : public xgm::ISpatialFrame
{
public:
    explicit FitPrimitiveToolUI_TransformFrame(std::shared_ptr<FitPrimitiveTransformAdapter> pAdapter);
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<FitPrimitiveTransformAdapter> m_pAdapter;
};

class FitPrimitiveToolUI : public ToolUI
{
public:
    /// The key of its settings section.
    static constexpr const char* kCreateNewObjects = "CreateNewObjects";

    FitPrimitiveToolUI();
    ~FitPrimitiveToolUI() override;

    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, then keeps the tool as a fit primitive tool (reported as
    /// "m_pTool" when it is not one). No gizmo yet.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Builds the gizmos, follows the tool's refits and restores "CreateNewObjects".
    void RestoreSettings() override;
    /// Saves "CreateNewObjects", stops following the tool and drops the gizmos.
    void Shutdown() override;

    /// One gizmo per primitive; with no primitive the gizmos stay as they are.
    void RebuildPrimitiveWidgets();

    std::shared_ptr<FitPrimitiveTool> GetFitPrimitiveTool() const { return m_pTool; }
    const std::vector<std::shared_ptr<TransformManipWidget>>& GetGizmos() const { return m_vGizmos; }
    /// The gizmos' frame sources, in the same order.
    const std::vector<std::shared_ptr<FitPrimitiveToolUI_TransformFrame>>& GetGizmoFrames() const { return m_vFrames; }

private:
    void RemoveGizmos();

    std::shared_ptr<FitPrimitiveTool> m_pTool;
    std::vector<std::shared_ptr<TransformManipWidget>> m_vGizmos;
    std::vector<std::shared_ptr<FitPrimitiveToolUI_TransformFrame>> m_vFrames;
    xgm::ScopedSignalConnection m_RebuildConnection;
};

}  // namespace fc
