/*
 * Builds the scene, tool manager and action history in dependency order, then gives the one
 * history to both others. Lock and tool manager calls are passed on to whatever is installed and
 * do nothing while that pointer is empty, as before Initialize. The placeholder mutex makes a lock
 * call that comes before SetMutex show up as a report.
 */
#include "Core/MeshToolsContext.h"

#include "Core/ActionHistory.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "base/IMutex.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

// Stands for "no mutex installed yet": every call is reported, nothing is locked.
class DummyMutex : public xgm::IMutex
{
public:
    void Lock() override { fcASSERT(false); }
    void Unlock() override { fcASSERT(false); }
};

}  // namespace

MeshToolsContext::MeshToolsContext() = default;

MeshToolsContext::~MeshToolsContext()
{
    xgm::DebugPrintf("[~MeshToolsContext] context destroyed\n");
    // Released in the reverse of the creation order: the history goes before the manager and the
    // scene that its actions target.
    m_pMutex.reset();
    m_pActionHistory.reset();
    m_pToolManager.reset();
    m_pScene.reset();
}

void MeshToolsContext::Initialize()
{
    // Throws std::bad_weak_ptr when no shared pointer holds the context, so Initialize cannot be
    // called from a constructor.
    std::shared_ptr<MeshToolsContext> pSelf = shared_from_this();

    m_pScene = std::make_shared<Scene>();
    m_pScene->ClearModified();

    m_pToolManager = std::make_shared<ToolManager>(pSelf);

    m_pActionHistory = std::make_shared<ActionHistory>(m_pToolManager, m_pScene);
    m_pScene->SetActionHistory(m_pActionHistory);
    m_pToolManager->SetActionHistory(m_pActionHistory);

    m_pMutex = std::make_shared<DummyMutex>();
}

void MeshToolsContext::CompleteActiveToolChange()
{
    if (m_pToolManager != nullptr) {
        m_pToolManager->CompleteActiveToolParameterChange();
    }
}

void MeshToolsContext::NotifyToolManager()
{
    if (m_pToolManager != nullptr) {
        m_pToolManager->OnContextNotification();
    }
}

void MeshToolsContext::SetMutex(const std::shared_ptr<xgm::IMutex>& pMutex) { m_pMutex = pMutex; }

void MeshToolsContext::LockMutex()
{
    if (m_pMutex != nullptr) {
        m_pMutex->Lock();
    }
}

void MeshToolsContext::UnlockMutex()
{
    if (m_pMutex != nullptr) {
        m_pMutex->Unlock();
    }
}

}  // namespace fc
