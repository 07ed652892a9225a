#pragma once
// The user interfaces of the face transform and soft transform tools: one
// transform gizmo in the 3D view while the tool is bound. Its drags go straight
// into the tool's ITransformable; the UI only builds and configures the gizmo
// and hands it two adapters:
//   - the spatial frame: always the tool's current frame, read each time the
//     gizmo rebuilds, so the gizmo follows the faces while they move;
//   - the dimension source: the range of the selected faces along an axis
//     (every region with the shared frame, else the first), which the gizmo
//     asks for when a scale drag starts.
// Neither UI keeps settings or handles input itself: presses reach the gizmo
// through the widget set (ToolUI's own behaviour). The gizmo owns its frame,
// which owns the UI; Shutdown breaks that loop by dropping the gizmo.
// UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/IDimensionable.h"
#include "libgui/widgets/SpatialLocation.h"

namespace fc {

class FaceTransformTool;
class FaceVariationalMoveTool;
class ITransformable;
class TransformManipWidget;

/// What the two UIs share: binding, the gizmo and shutdown.
class FaceTransformGizmoToolUI : public ToolUI
{
public:
    ~FaceTransformGizmoToolUI() override;

    /// Keeps the tool when it is of the UI's kind (another kind is reported
    /// through the assertion routine and no gizmo is made), then makes the
    /// gizmo and puts it in the widget set.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Empties the widget set and drops the gizmo.
    void Shutdown() override;
    /// The gizmo, configured for the bound tool. Called by BindToTool only.
    virtual std::shared_ptr<TransformManipWidget> CreateWidget();

    std::shared_ptr<TransformManipWidget> GetTransformWidget() const { return m_pGizmo; }
    /// The bound tool's transform interface; empty before a successful bind.
    std::shared_ptr<ITransformable> GetTransformable() const { return m_pTransformable; }

protected:
    /// The tool's transform interface when it is of the UI's kind, else empty.
    virtual std::shared_ptr<ITransformable> AcceptTool(const std::shared_ptr<Tool>& pTool) = 0;
    /// The dimension source measuring the bound tool's selection.
    virtual std::shared_ptr<xgm::IDimensionable> MakeDimension() = 0;

private:
    std::shared_ptr<ITransformable> m_pTransformable;
    std::shared_ptr<TransformManipWidget> m_pGizmo;
};

/// The gizmo's frame: the bound tool's current frame, read at every call.
class FaceTransformToolUI_TransformFrame : public xgm::ISpatialFrame
{
public:
    explicit FaceTransformToolUI_TransformFrame(std::shared_ptr<FaceTransformGizmoToolUI> pUI);
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<FaceTransformGizmoToolUI> m_pUI;
};
typedef FaceTransformToolUI_TransformFrame FaceVariationalMoveToolUI_TransformFrame;

/// The range of the face transform's selected faces along an axis.
class FaceTransformToolUI_Dimension : public xgm::IDimensionable
{
public:
    explicit FaceTransformToolUI_Dimension(std::shared_ptr<FaceTransformTool> pTool);
    /// (largest double, -largest double) without an edited triangle.
    void GetRange(const Wm4::Vector3f& vAxis, double& fMin, double& fMax) override;

private:
    std::shared_ptr<FaceTransformTool> m_pTool;
};

/// The range of the soft transform's selected faces along an axis.
class FaceVariationalMoveToolUI_Dimension : public xgm::IDimensionable
{
public:
    explicit FaceVariationalMoveToolUI_Dimension(std::shared_ptr<FaceVariationalMoveTool> pTool);
    void GetRange(const Wm4::Vector3f& vAxis, double& fMin, double& fMax) override;

private:
    std::shared_ptr<FaceVariationalMoveTool> m_pTool;
};

class FaceTransformToolUI : public FaceTransformGizmoToolUI
{
public:
    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    std::shared_ptr<FaceTransformTool> GetTool() const { return m_pTool; }

protected:
    std::shared_ptr<ITransformable> AcceptTool(const std::shared_ptr<Tool>& pTool) override;
    std::shared_ptr<xgm::IDimensionable> MakeDimension() override;

private:
    std::shared_ptr<FaceTransformTool> m_pTool;
};

class FaceVariationalMoveToolUI : public FaceTransformGizmoToolUI
{
public:
    std::shared_ptr<ToolUI> Clone() override;
    std::shared_ptr<FaceVariationalMoveTool> GetTool() const { return m_pTool; }

protected:
    std::shared_ptr<ITransformable> AcceptTool(const std::shared_ptr<Tool>& pTool) override;
    std::shared_ptr<xgm::IDimensionable> MakeDimension() override;

private:
    std::shared_ptr<FaceVariationalMoveTool> m_pTool;
};

}  // namespace fc
