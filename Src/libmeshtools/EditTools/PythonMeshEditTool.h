#pragma once
// The scripted mesh edit test tool (tool type 69, "PythonMeshEdit"): drives
// the fixed region edit xgm::PythonMultiComponentMeshEdit, which pushes every
// selected region out along its vertex normals by its own mean edge length,
// its inner border held. No parameters, no UI; an invalid selection fails the
// activation without a message.

#include <memory>
#include <set>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/RegionOperatorEditTool.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class PythonMultiComponentMeshEdit;
}

namespace fc {

class PythonMeshEditTool : public RegionOperatorEditTool
{
public:
    static constexpr int TypeID = ToolTypeId::PythonMeshEdit;

    PythonMeshEditTool();
    ~PythonMeshEditTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;

    void GetResultTriangles(std::set<int>& sResult) override;
    bool InitializeEdit() override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;

    xgm::PythonMultiComponentMeshEdit* GetScriptEdit() const { return m_pScriptEdit.get(); }

protected:
    xgm::MultiComponentMeshEdit* EditOperator() const override;
    const char* SourceName() const override;

private:
    std::unique_ptr<xgm::PythonMultiComponentMeshEdit> m_pScriptEdit;
};

/// Builds the test tool on the one object selected while the face selection
/// holds triangles.
class PythonMeshEditToolBuilder : public ShellToolBuilder
{
public:
    PythonMeshEditToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
