#pragma once
// The user interfaces of the tools that edit the selected area of a mesh:
// offset, attract to target, extract, erase and fill (replace), reduce and
// remesh, and extrude. They draw nothing (the extrude UI shows a transform
// gizmo on the tool's offset handle). Keys and the wheel nudge one tool parameter at
// a time through the tool's asynchronous parameter change, so that a run of
// nudges of one kind is one undo step, committed by an event of another
// kind, a press over the view or a panel edit:
//
//   change id 1: the wheel (extract, extrude; the offset, attract, reduce and remesh
//                UIs only commit other changes on a wheel step);
//   change id 2: keys (all);
//   change id 3: the wheel of the replace UI.
//
// Before the tool has its edit operator nothing is handled. The offset,
// attract, reduce and remesh UIs also keep the tool's main parameters in the
// tool's settings section (restored after activation, written at shutdown;
// never while the history undoes or redoes; the reduce UI only while
// "SaveToolSettings" is on). A stored "offsetMM" is taken only while its
// magnitude is below twice the offset the tool starts with.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class AttractToTargetTool;
class ExtractEditTool;
class ExtrudeEditTool;
class OffsetTool;
class ReduceTool;
class RemeshTool;
class ReplaceTool;
class ToolSettingsSection;
class TransformManipWidget;

class OffsetToolUI : public ToolUI
{
public:
    static constexpr int SettingsVersion = 205;
    /// The settings key of the offset, stored in millimetres.
    static constexpr const char* kOffsetMM = "offsetMM";

    ~OffsetToolUI() override;
    /// Commits changes other than id 1; not handled.
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    /// Up and Down nudge "offset" by 0.001 (id 2); handled while a key change is pending.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void RestoreSettings() override;
    /// Saves, base shutdown, then removes every widget.
    void Shutdown() override;

    /// The section with the keys in their order ("offsetMM", "density", "smooth",
    /// "connected", "fixedBoundary", "preserveGroups").
    ToolSettingsSection MakeSection() const;

private:
    std::shared_ptr<OffsetTool> m_pTool;
};

class AttractToTargetToolUI : public ToolUI
{
public:
    static constexpr int SettingsVersion = 205;
    /// The settings key of the offset from the target, stored in millimetres.
    static constexpr const char* kOffsetMM = "offsetMM";

    ~AttractToTargetToolUI() override;
    /// Commits changes other than id 1; not handled.
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    /// Commits changes other than id 2; not handled.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void RestoreSettings() override;
    void Shutdown() override;

    /// "offsetMM", "density", "smooth", "preserveGroups", "enableRefinement",
    /// "findSharpEdges".
    ToolSettingsSection MakeSection() const;

private:
    std::shared_ptr<AttractToTargetTool> m_pTool;
};

class ExtractToolUI : public ToolUI
{
public:
    ~ExtractToolUI() override;
    /// Nudges "offset" by 0.001 per notch (id 1).
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    /// Up and Down nudge "offset" by 0.001 (id 2); handled while a key change is pending.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;

private:
    std::shared_ptr<ExtractEditTool> m_pTool;
};

/// Holds its tool weakly: a handler whose tool is gone throws
/// std::bad_weak_ptr, which the event dispatch catches and logs.
class ExtrudeToolUI : public ToolUI
{
public:
    /// The tool's error for a selection with interior-surface faces.
    static constexpr unsigned int InteriorFacesErrorCode = 123;

    ~ExtrudeToolUI() override;
    /// Nudges "offset" by 0.001 per notch (id 1).
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    /// Up and Down nudge "offset" by 0.001 (id 2); handled while a key change is pending.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, then keeps the tool weakly (reported as
    /// "!m_wTool.expired()" when it is not an extrude tool).
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Shows the gizmo on the tool's handle (translation only, world axes).
    void RestoreSettings() override;
    /// Base shutdown, then removes every widget.
    void Shutdown() override;
    /// Code 123: "Extrude Initialization Failed" / "Interior faces selected -
    /// cannot perform extrude on interior surface faces"; the base's texts otherwise.
    void GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;

    const std::shared_ptr<TransformManipWidget>& GetHandleGizmo() const { return m_pGizmo; }

private:
    std::weak_ptr<ExtrudeEditTool> m_wTool;
    std::shared_ptr<TransformManipWidget> m_pGizmo;
};

class ReplaceToolUI : public ToolUI
{
public:
    ~ReplaceToolUI() override;
    /// Nudges "boundaryRotate" by 0.01 per notch (id 3).
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    /// Up/Down nudge "density" by 0.01, Right/Left step the operator's fill
    /// type (id 2); Q cycles "replaceType" through 0, 1, 2 as one undo step
    /// each. Handled while a key change is pending.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;

private:
    std::shared_ptr<ReplaceTool> m_pTool;
};

class ReduceToolUI : public ToolUI
{
public:
    static constexpr int SettingsVersion = 206;

    ~ReduceToolUI() override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Only while "SaveToolSettings" is on.
    void RestoreSettings() override;
    void Shutdown() override;

    /// "goalType", "percentage", "triangleCount", "maxDeviation",
    /// "reduceMetric", "preserveBoundary".
    ToolSettingsSection MakeSection() const;

private:
    std::shared_ptr<ReduceTool> m_pTool;
};

class RemeshToolUI : public ToolUI
{
public:
    static constexpr int SettingsVersion = 205;

    ~RemeshToolUI() override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    /// Up/Down nudge "density" by 0.01, D/F by 0.1 clamped to [0, 1] (id 2);
    /// G flips "preserveGroups".
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void RestoreSettings() override;
    void Shutdown() override;

    /// "goalType", "iterations", "smooth", "normalThreshold", "preserveGroups",
    /// "findSharpEdges", "sharpThreshold", "boundaryMode".
    ToolSettingsSection MakeSection() const;

private:
    std::shared_ptr<RemeshTool> m_pTool;
};

}  // namespace fc
