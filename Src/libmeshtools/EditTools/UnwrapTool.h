#pragma once
// Unwrap (tool type 55, "Unwrap"): cuts one mesh object into elements (its
// components or its face-group regions), flattens each with
// xgm::SurfaceUnwrapper and, on accept, adds every flattened element as a new
// mesh object named "Unwrap %d" (lowest free numbers, in element order). The
// source object is left as it was; undo removes the new objects in one step.
//
// Parameters (group "IUnwrap"): "elementMode", "algorithm", "packingMode",
// "packingWidth", "packingHeight", "packingBorder" (world units; the
// unwrapper gets millimetres). Activation resets them; setters are ignored
// while the tool is inactive and for the current value. The renderer draws
// the unwrapper's element surfaces. The unwrap is computed lazily (before a
// frame, or on accept) in the tool manager's progress window, which can
// cancel it: a stopped unwrap leaves no elements and is not started again
// until a parameter changes or the user accepts; an accept that is stopped
// writes nothing and keeps the tool open. UI thread only; the optimized
// packing hands block jobs to the manager's job manager.

#include <memory>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/IUnwrap.h"

namespace xgm {
class SurfaceUnwrapper;
}

namespace fc {

class MeshSO;

class UnwrapTool : public Tool, public IUnwrap
{
public:
    static constexpr int TypeID = ToolTypeId::Unwrap;

    UnwrapTool();
    ~UnwrapTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    bool Activate() override;
    bool Deactivate() override;
    void Update() override;
    void OnBeforeDeactivate() override;
    void Shutdown() override;
    int GetAcceptAction() override;
    int GetCancelAction() override;
    /// Adds one object per flattened element, then an interaction guard.
    void Apply() override;
    void ApplyAsyncParameterChange(bool bApply) override;
    /// Computes the unwrap when it is out of date (not after a stop).
    void PreRenderUpdate() override;

    /// Joins the object's owner stack, keeps it and makes a new unwrapper on its surface.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTargetSO() const { return m_pTarget; }
    /// The unwrapper, validated unless the user stopped its computation
    /// (null before SetTarget, and while the progress window's worker
    /// computes it).
    std::shared_ptr<xgm::SurfaceUnwrapper> GetUnwrapper();
    /// The user stopped the last computation and no parameter changed since.
    bool IsStoppedByUser() const { return m_bStoppedByUser; }

    // ---- IUnwrap ----------------------------------------------------------------------
    int GetElementMode() override { return m_nElementMode; }
    void SetElementMode(int nMode) override;
    int GetAlgorithm() override { return m_nAlgorithm; }
    void SetAlgorithm(int nAlgorithm) override;
    int GetPackingMode() override { return m_nPackingMode; }
    void SetPackingMode(int nMode) override;
    float GetPackingWidth() override { return m_fPackingWidth; }
    void SetPackingWidth(float fWidth) override;
    float GetPackingHeight() override { return m_fPackingHeight; }
    void SetPackingHeight(float fHeight) override;
    float GetPackingBorder() override { return m_fPackingBorder; }
    void SetPackingBorder(float fBorder) override;
    void CommitParameterChanges() override;
    void ResetParameters() override;

private:
    /// Brings the unwrap up to date through the progress window; with
    /// bAfterStop also after the user stopped it. True when it is complete.
    bool ComputeUnwrap(bool bAfterStop);
    void ResetToolParameters();
    void NotifyParametersChanged();
    void PushActivationChange(bool bActivated);
    bool CommitIfChanged();
    /// The steps every setter shares; false when nothing changes.
    template <class T>
    bool Store(T& field, const T& value);
    float ToMillimeters(float fWorld) const;
    float ToWorld(float fMillimeters) const;

    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bHoldsTarget = false;
    std::shared_ptr<xgm::SurfaceUnwrapper> m_pUnwrapper;
    int m_nElementMode = 1;
    int m_nAlgorithm = 0;
    int m_nPackingMode = 2;
    float m_fPackingBorder = 1.0f;
    float m_fPackingWidth = 200.0f;
    float m_fPackingHeight = 250.0f;
    bool m_bComputing = false;
    bool m_bStoppedByUser = false;
};

/// Builds the unwrap tool on the one selected mesh object while no tool is active.
class UnwrapToolBuilder : public ShellToolBuilder
{
public:
    UnwrapToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
