#include "SelectionTools/FaceSelectionTool.h"

#include "Core/HistoryNode.h"
#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

// The selection before and after a change. An interactive node is one undo
// step; undo puts back the selection before, redo the selection after.
class SelectionChangedHistoryNode : public ToolHistoryNode
{
public:
    SelectionChangedHistoryNode(std::set<unsigned> before, std::set<unsigned> after)
        : m_Before(std::move(before)), m_After(std::move(after))
    {
    }

    int32_t GetType() const override { return InteractionState; }
    std::string Describe() const override { return "[FaceSelectionTool - SelectionChanged]"; }
    uint64_t GetSizeBytes() const override
    {
        // A tree node per id: the id, three links and a colour.
        return static_cast<uint64_t>(m_Before.size() + m_After.size()) * (sizeof(unsigned) + 4 * sizeof(void*));
    }
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override
    {
        const auto pSelTool = std::dynamic_pointer_cast<FaceSelectionTool>(pTool);
        fcASSERT(pSelTool);
        if (pSelTool != nullptr) {
            pSelTool->RestoreSelection(bRedo ? m_After : m_Before);
        }
    }

private:
    std::set<unsigned> m_Before;
    std::set<unsigned> m_After;
};

// The same record, passed over by undo on its way to the previous guard.
class SelectionChangedHistoryNode_Silent : public SelectionChangedHistoryNode
{
public:
    using SelectionChangedHistoryNode::SelectionChangedHistoryNode;
    int32_t GetType() const override { return ApplicationState; }
    std::string Describe() const override { return "[FaceSelectionTool - SelectionChanged (Silent)]"; }
};

}  // namespace

FaceSelectionTool::FaceSelectionTool() = default;

FaceSelectionTool::~FaceSelectionTool() = default;

int FaceSelectionTool::GetType() const { return TypeID; }

std::string FaceSelectionTool::GetTypeName() const { return "Selection"; }

bool FaceSelectionTool::Activate()
{
    if (m_pSelection == nullptr) {
        m_pSelection = std::make_unique<xgm::SurfaceAreaSelection>();
        const std::shared_ptr<xgm::GSurface> pSurface = m_pTargetSO != nullptr ? m_pTargetSO->GetSurface() : nullptr;
        m_pSelection->SetMesh(pSurface != nullptr ? pSurface->GetMesh() : nullptr, nullptr, nullptr);
    }
    return Tool::Activate();
}

void FaceSelectionTool::Update()
{
    Tool::Update();
    RecordSelectionChange(false);
}

void FaceSelectionTool::OnBeforeDeactivate() { RecordSelectionChange(false); }

int FaceSelectionTool::GetAcceptAction() { return ToolActionStayActive; }

int FaceSelectionTool::GetCancelAction() { return ToolActionClose; }

void FaceSelectionTool::ApplyAsyncParameterChange(bool /*bApply*/) {}

bool FaceSelectionTool::HasSelection() { return m_pSelection != nullptr && m_pSelection->HasSelection(); }

void FaceSelectionTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget) { m_pTargetSO = pTarget; }

std::set<unsigned> FaceSelectionTool::GetSelectedTriangles() const
{
    return m_pSelection != nullptr ? m_pSelection->GetSelectionSet() : std::set<unsigned>();
}

void FaceSelectionTool::SetSelection(const std::set<unsigned>& triangles, bool bRecord, int nMode)
{
    if (m_pSelection == nullptr) {
        return;
    }
    const int nSelectMode = (nMode == AddToSelection || nMode == RemoveFromSelection) ? nMode : ReplaceSelection;
    m_pSelection->Select(triangles, nSelectMode);
    FinishChange(bRecord);
}

void FaceSelectionTool::InvertSelection(bool bConnected, bool bRecord)
{
    if (m_pSelection == nullptr) {
        return;
    }
    if (bConnected) {
        m_pSelection->InvertSelectionConnected();
    } else {
        m_pSelection->InvertSelection();
    }
    FinishChange(bRecord);
}

void FaceSelectionTool::OptimizeSelectionBoundary(bool bRecord)
{
    if (m_pSelection != nullptr && m_pSelection->OptimizeSelectionBoundary()) {
        FinishChange(bRecord);
    }
}

void FaceSelectionTool::RestoreSelection(const std::set<unsigned>& triangles)
{
    if (m_pSelection == nullptr) {
        return;
    }
    m_pSelection->UpdateSelection(triangles, false);
    m_RecordedSelection = m_pSelection->GetSelectionSet();
    m_SelectionChangedSignal.Emit(shared_from_this());
    NotifyListeners();
}

void FaceSelectionTool::RecordSelectionChange(bool bInteractive)
{
    if (IsInUndoRedo() || m_pSelection == nullptr) {
        return;
    }
    std::set<unsigned> before = std::move(m_RecordedSelection);
    m_RecordedSelection = m_pSelection->GetSelectionSet();
    std::shared_ptr<ToolHistoryNode> pNode;
    if (bInteractive) {
        pNode = std::make_shared<SelectionChangedHistoryNode>(std::move(before), m_RecordedSelection);
    } else {
        pNode = std::make_shared<SelectionChangedHistoryNode_Silent>(std::move(before), m_RecordedSelection);
    }
    ForwardHistoryNode(pNode);
}

void FaceSelectionTool::FinishChange(bool bRecord)
{
    if (bRecord) {
        RecordSelectionChange(true);
    } else {
        m_SelectionChangedSignal.Emit(shared_from_this());
    }
    NotifyListeners();
}

}  // namespace fc
