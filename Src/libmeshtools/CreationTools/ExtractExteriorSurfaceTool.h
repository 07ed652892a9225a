#pragma once
// Extract exterior surface (tool type 72, "Extract exterior surface", the
// "Filter Complex" command): makes a new mesh object from the exterior
// triangles of one non-manifold object, those without a second group id.
// One-shot: accepted right after activation, one undo step.
//
// Apply hides the source, adds the new object "<source> (exterior)" (made
// unique) with the source's file name and the scene transform as file
// transform, and leaves it alone selected. When the extraction yields no
// surface, accept reports fatal error ErrorNoResult and answers 16: nothing
// reaches the scene and the user is told why.

#include <memory>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class ExtractExteriorSurface;
class GSurface;
}  // namespace xgm

namespace fc {

class MeshSO;

class ExtractExteriorSurfaceTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::ExtractExteriorSurface;
    static constexpr const char* ParameterGroup = "ExtractExteriorSurface";
    /// Reported by accept when the extraction gave no surface.
    static constexpr unsigned int ErrorNoResult = 172;

    /// Adds the (empty) group "ExtractExteriorSurface"; no parameters.
    ExtractExteriorSurfaceTool();
    ~ExtractExteriorSurfaceTool() override;

    /// 72.
    int GetType() const override;
    /// "Extract exterior surface".
    std::string GetTypeName() const override;
    /// False: applied right after activation.
    bool IsInteractive() const override;
    /// Base activation, a new extractor bound to the target's surface; true.
    bool Activate() override;
    /// Base shutdown, then the target gives up the tool (once).
    void Shutdown() override;
    /// 8 when the exterior surface exists; else ErrorNoResult and 16.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    void Apply() override;
    /// Base update, then the exterior surface is made (once) for the preview.
    void PreRenderUpdate() override;

    /// Stores the object and pushes the tool onto its owner stack.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTarget; }
    /// The exterior surface (computed once), or null when it cannot be made.
    std::shared_ptr<xgm::GSurface> GetResult();
    /// The exterior surface the update step made, without computing; null
    /// before it (or when it cannot be made).
    std::shared_ptr<xgm::GSurface> GetPreview() const;
    /// The extractor made at activation; null before.
    xgm::ExtractExteriorSurface* GetOperator() const { return m_pOperator.get(); }

    /// The group's handlers; they do nothing.
    virtual void OnStateCheckpoint();
    virtual void OnResetToDefaults();

private:
    void ReleaseTarget();

    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<xgm::ExtractExteriorSurface> m_pOperator;
    bool m_bHoldsTarget = false;
};

/// Builds the tool when exactly one object is selected and it is a
/// non-manifold object, no tool is active and no faces are selected.
class ExtractExteriorSurfaceToolBuilder : public ShellToolBuilder
{
public:
    ExtractExteriorSurfaceToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
