#include "EditTools/PythonMeshEditTool.h"

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolShell.h"
#include "Operators/PythonMultiComponentMeshEdit.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

/// "[PythonMeshEditTool - ActivationChanged (Activated)]" / "(Deactivated)".
class PythonMeshEditActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<PythonMeshEditTool>
{
public:
    PythonMeshEditActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<PythonMeshEditTool>("PythonMeshEditTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

PythonMeshEditTool::PythonMeshEditTool() : m_pScriptEdit(std::make_unique<xgm::PythonMultiComponentMeshEdit>()) {}

PythonMeshEditTool::~PythonMeshEditTool() = default;

int PythonMeshEditTool::GetType() const { return TypeID; }

std::string PythonMeshEditTool::GetTypeName() const { return "PythonMeshEdit"; }

xgm::MultiComponentMeshEdit* PythonMeshEditTool::EditOperator() const { return m_pScriptEdit.get(); }

const char* PythonMeshEditTool::SourceName() const { return "Src/libmeshtools/EditTools/PythonMeshEditTool"; }

void PythonMeshEditTool::GetResultTriangles(std::set<int>& sResult)
{
    OperatorResultTriangles(m_pScriptEdit.get(), sResult);
}

bool PythonMeshEditTool::InitializeEdit()
{
    const bool bOK = BindOperator(*m_pScriptEdit, false, false);
    m_pScriptEdit->InitializeParameters();
    ToolShell::BeginActivationSnapshot(*this);
    return bOK;
}

std::shared_ptr<ToolHistoryNode> PythonMeshEditTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<PythonMeshEditActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

PythonMeshEditToolBuilder::PythonMeshEditToolBuilder() : ShellToolBuilder(PythonMeshEditTool::TypeID) {}

std::shared_ptr<Tool> PythonMeshEditToolBuilder::MakeTool() { return std::make_shared<PythonMeshEditTool>(); }

void PythonMeshEditToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    static_cast<PythonMeshEditTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
