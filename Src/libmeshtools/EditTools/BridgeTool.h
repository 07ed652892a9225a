#pragma once
// Bridge (tool type 6, "Bridge"): spans the gap between two selected regions
// that reach the mesh's open boundary with a band of new triangles
// (xgm::BoundaryBridge); parameters in the group "IBridge", "flip" as an
// integer. See TwoRegionEditTool.

#include <memory>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/TwoRegionEditTool.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class BoundaryBridge;
}

namespace fc {

class BridgeTool : public TwoRegionEditTool
{
public:
    static constexpr int TypeID = ToolTypeId::Bridge;
    /// The group of the parameters.
    static constexpr const char* ParameterGroup = "IBridge";

    BridgeTool();
    ~BridgeTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;

    xgm::BoundaryBridge* GetBridge() const;

protected:
    const char* SourceName() const override;
    bool SmoothNotifies() const override { return true; }
    /// The operator's edit, and no tube it refused.
    bool ValidateEdit() override;
    /// Why the operator refused the tube it would have built (the tool
    /// stays, nothing is written); "" otherwise.
    std::string EditFailureReason() override;
};

/// Builds the bridge on the one object selected while the face selection
/// holds triangles.
class BridgeToolBuilder : public ShellToolBuilder
{
public:
    BridgeToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
