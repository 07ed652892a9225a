#pragma once
// Tube Handle (tool type 17, "Handle"): removes two selected regions of one
// mesh object and joins their rims with a tube of new triangles
// (xgm::RegionHandle); parameters in the group "IHandle", "flip" as a
// flag. See TwoRegionEditTool.

#include <memory>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/TwoRegionEditTool.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class RegionHandle;
}

namespace fc {

class HandleTool : public TwoRegionEditTool
{
public:
    static constexpr int TypeID = ToolTypeId::Handle;
    /// The group of the parameters.
    static constexpr const char* ParameterGroup = "IHandle";

    HandleTool();
    ~HandleTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;

    xgm::RegionHandle* GetHandle() const;
    /// True while a handle is being built: the tool is active and its
    /// operator is bound to the target's selected regions.
    bool HasHandleOperator() const;

protected:
    const char* SourceName() const override;
    bool SmoothNotifies() const override { return false; }
};

/// Builds the tube handle on the one object selected while the face selection
/// holds triangles.
class HandleToolBuilder : public ShellToolBuilder
{
public:
    HandleToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
