/*
 * Steps a hair patch on the live-analysis thread while the UI thread changes the selection, the
 * tools and the mesh. SetSelection finds the patch through the active tool, connects the change
 * signals and raises the active flag last; CopyToolState then refreshes the snapshot that each
 * background pass works from. The mutex guards the target, the patch pointer and the snapshot, and
 * is released before the patch is called, so both threads first copy the shared pointer and then
 * work on their copy.
 */
#include "sg/BackgroundSimulation.h"

#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "EditTools/HairTool.h"
#include "EditTools/TransformSOTool.h"
#include "Operators/HairPatch.h"
#include "SceneGraph/MeshSO.h"
#include "platform/GLApi.h"
#include "sg/LiveAnalysisManager.h"

namespace fc {

BackgroundSimulation::BackgroundSimulation() = default;

BackgroundSimulation::~BackgroundSimulation() = default;

int BackgroundSimulation::GetType() const { return 2; }

unsigned BackgroundSimulation::GetUpdateIntervalMs() const { return 1; }

// The flag is atomic, so the manager can poll it without taking the mutex.
bool BackgroundSimulation::NeedsUpdate() { return m_bActive; }

void BackgroundSimulation::RequestStop() {}

std::shared_ptr<ToolManager> BackgroundSimulation::FindToolManager() const
{
    const std::shared_ptr<LiveAnalysisManager> pManager = GetManager();
    const std::shared_ptr<MeshToolsContext> pContext = pManager != nullptr ? pManager->GetContext() : nullptr;
    return pContext != nullptr ? pContext->GetToolManager() : nullptr;
}

std::shared_ptr<MeshSO> BackgroundSimulation::GetTarget() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pTarget;
}

std::shared_ptr<xgm::HairPatch> BackgroundSimulation::GetHairPatch() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pHairPatch;
}

void BackgroundSimulation::Detach()
{
    // Dropping the connections first keeps a mesh or tool signal from refilling the state that is
    // cleared below.
    m_MeshChanged = xgm::ScopedSignalConnection();
    m_StackChanged = xgm::ScopedSignalConnection();
    m_ToolChanged = xgm::ScopedSignalConnection();
    // Declared before the lock, so it is destroyed after the lock is released: if this was the
    // last reference, the patch is not destroyed under the mutex.
    std::shared_ptr<xgm::HairPatch> pDropped;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bActive = false;
    pDropped.swap(m_pHairPatch);
    m_pTarget.reset();
    m_ToolState = ToolState();
}

void BackgroundSimulation::SetSelection(const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    Detach();
    std::shared_ptr<MeshSO> pTarget;
    // An empty or multiple selection, a null entry or an object that is no mesh leaves everything
    // detached.
    if (vSelected.size() == 1 && vSelected[0] != nullptr && vSelected[0]->IsMeshObject()) {
        pTarget = std::dynamic_pointer_cast<MeshSO>(vSelected[0]);
    }
    if (pTarget == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pToolManager = FindToolManager();
    const std::shared_ptr<Tool> pTop = pToolManager != nullptr ? pToolManager->GetActiveTool() : nullptr;
    const auto pHairTool = pTop != nullptr && pTop->GetType() == HairTool::TypeID
                               ? std::dynamic_pointer_cast<HairTool>(pTop)
                               : nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_pTarget = pTarget;
        // The target is kept even without a Hair tool on top, but nothing is connected and the
        // active flag stays false, so no pass runs.
        if (pHairTool == nullptr) {
            return;
        }
        m_pHairPatch = pHairTool->GetHairPatch();
    }
    // The callbacks hold a weak pointer, so the connections do not keep the analysis alive and a
    // late signal finds nothing to call.
    const std::weak_ptr<LiveAnalysis> pWeakThis = weak_from_this();
    const auto onMeshChanged = [pWeakThis](const std::shared_ptr<MeshSO>&) {
        if (const auto pThis = std::static_pointer_cast<BackgroundSimulation>(pWeakThis.lock())) {
            pThis->OnMeshChanged();
        }
    };
    m_MeshChanged = pTarget->GetMeshChangedSignal().Connect(onMeshChanged);
    const auto onToolsChanged = [pWeakThis] {
        if (const auto pThis = std::static_pointer_cast<BackgroundSimulation>(pWeakThis.lock())) {
            pThis->CopyToolState();
        }
    };
    m_StackChanged = pToolManager->m_StackChangedSignal.Connect(onToolsChanged);
    m_ToolChanged = pToolManager->m_ToolChangedSignal.Connect(onToolsChanged);
    // The snapshot and the patch must be ready before the flag is raised, since the background
    // thread may start a pass as soon as it sees the flag.
    CopyToolState();
    if (const std::shared_ptr<xgm::HairPatch> pPatch = GetHairPatch()) {
        pPatch->StartSimulation();
    }
    m_bActive = true;
}

void BackgroundSimulation::CopyToolState()
{
    const std::shared_ptr<ToolManager> pToolManager = FindToolManager();
    const std::shared_ptr<xgm::HairPatch> pPatch = GetHairPatch();
    ToolState state;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The previous surface option is carried over, because the fresh state would otherwise
        // fall back to its default of true when no Hair tool is on top.
        state.bObjectCollision = m_ToolState.bObjectCollision;
    }
    ToolManager::ToolList vTools;
    if (pToolManager != nullptr) {
        pToolManager->GetToolStack(vTools, false);
    }
    // The stack, top first: the Hair tool that owns the patch, wherever it is.
    state.bHairToolDone = true;
    for (const std::shared_ptr<Tool>& pTool : vTools) {
        if (pTool == nullptr || pTool->GetType() != HairTool::TypeID) {
            continue;
        }
        const auto pHairTool = std::dynamic_pointer_cast<HairTool>(pTool);
        // Comparing patches tells the owner from another Hair tool in the stack. If no tool
        // matches, as after a cancel, the done flag set above stays true and the next pass ends
        // the simulation.
        if (pHairTool != nullptr && pHairTool->GetHairPatch() == pPatch) {
            state.bHairToolDone = pHairTool->IsAccepted();
            break;
        }
    }
    if (!vTools.empty() && vTools.front() != nullptr) {
        const std::shared_ptr<Tool>& pTop = vTools.front();
        state.nTopToolType = pTop->GetType();
        if (state.nTopToolType == HairTool::TypeID) {
            if (const auto pHairTool = std::dynamic_pointer_cast<HairTool>(pTop)) {
                state.bObjectCollision = pHairTool->GetObjectCollision();
            }
        } else if (state.nTopToolType == TransformSOTool::TypeID) {
            if (const auto pTransformTool = std::dynamic_pointer_cast<TransformSOTool>(pTop)) {
                state.bHasFrame = true;
                state.Frame = pTransformTool->GetTransform();
            }
        }
    }
    // With the transform tool on top there is no Hair tool to ask for its
    // surface option: the value last read from it stays.
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The snapshot is replaced as a whole, so a pass sees either the old tool state or the new
    // one, not a mixture of a new tool type and an old transform.
    m_ToolState = state;
}

void BackgroundSimulation::OnMeshChanged()
{
    if (const std::shared_ptr<xgm::HairPatch> pPatch = GetHairPatch()) {
        pPatch->UpdateRootPositions(nullptr);
    }
}

void BackgroundSimulation::UpdateInBackgroundThread()
{
    std::shared_ptr<xgm::HairPatch> pPatch;
    ToolState state;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Swapping moves the member into the local pointer, which outlives the lock; the patch is
        // therefore released after the mutex, and Render finds none from then on.
        if (m_ToolState.bHairToolDone) {
            m_bActive = false;
            pPatch.swap(m_pHairPatch);
        }
        if (!m_bActive) {
            return;
        }
        // The copied pointer keeps the patch alive through the step even if the UI thread detaches
        // it meanwhile.
        pPatch = m_pHairPatch;
        state = m_ToolState;
        state.bHasFrame = state.bHasFrame && m_pTarget != nullptr && state.nTopToolType == TransformSOTool::TypeID;
    }
    if (pPatch != nullptr) {
        if (state.bHasFrame) {
            // The roots are moved before the step, so the hair reacts to the pending transform in
            // this same pass.
            pPatch->UpdateRootPositions(&state.Frame);
        }
        // A null surface makes the step run without the object's surface when the option is off.
        pPatch->Simulate(1, state.bObjectCollision ? pPatch->GetSurface() : nullptr);
        ++m_nSteps;
    }
    // Emitted from the background thread with the mutex already released.
    EmitUpdated();
}

void BackgroundSimulation::Render(Renderer*)
{
    const std::shared_ptr<ToolManager> pToolManager = FindToolManager();
    const std::shared_ptr<Tool> pTop = pToolManager != nullptr ? pToolManager->GetActiveTool() : nullptr;
    // The top tool is asked directly here instead of through the snapshot, as drawing belongs to
    // the UI thread.
    if (pTop != nullptr && pTop->GetType() == HairTool::TypeID) {
        return;
    }
    const std::shared_ptr<xgm::HairPatch> pPatch = GetHairPatch();
    if (pPatch == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    // Width and colour are restored with the enable bits, so that nothing
    // drawn after the overlay inherits them.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(2.0f);
    gl.Color4f(0.2f, 1.0f, 0.2f, 1.0f);
    pPatch->DrawCurves();
    gl.PopAttrib();
}

void BackgroundSimulation::OnRemoved()
{
    // The signals go before the simulation is stopped, so a later mesh or tool change no longer
    // calls into this analysis.
    m_MeshChanged = xgm::ScopedSignalConnection();
    m_StackChanged = xgm::ScopedSignalConnection();
    m_ToolChanged = xgm::ScopedSignalConnection();
    if (const std::shared_ptr<xgm::HairPatch> pPatch = GetHairPatch()) {
        pPatch->StopSimulation();
    }
}

}  // namespace fc
