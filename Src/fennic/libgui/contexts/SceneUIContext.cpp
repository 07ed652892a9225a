/*
 * Builds the context's helper objects after construction and releases most of them in Shutdown.
 * The helpers that need the context receive its own shared pointer, so the order is construct,
 * Initialize, use, Shutdown.
 */
#include "libgui/contexts/SceneUIContext.h"

#include "Core/ToolManager.h"
#include "libgui/toolui/HelpDatabase.h"
#include "libgui/toolui/ProgressTrackingExecutor.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "sg/LiveAnalysisManager.h"
#include "sg/LiveMeshManager.h"

namespace fc {

SceneUIContext::SceneUIContext(const std::string& sName) : m_sName(sName) {}

SceneUIContext::~SceneUIContext() = default;

void SceneUIContext::Initialize()
{
    MeshToolsContext::Initialize();
    // shared_from_this needs a shared pointer that already owns the context; inside the
    // constructor there is none yet.
    std::shared_ptr<SceneUIContext> pThis = std::static_pointer_cast<SceneUIContext>(shared_from_this());
    m_pSceneRenderer = std::make_shared<SceneRenderer>(pThis);
    m_pHelpDatabase = std::make_shared<HelpDatabase>();
    m_pInputHandler = std::make_shared<ToolManagerInputHandler>();
    m_pInputHandler->Initialize(pThis);
    m_pLiveAnalysisManager = std::make_shared<LiveAnalysisManager>(pThis);
    m_pLiveMeshManager = std::make_shared<LiveMeshManager>(pThis);
    GetToolManager()->SetProgressTrackingExecutor(&ProgressTrackingExecutor::GetShared());
}

void SceneUIContext::Shutdown()
{
    // The input handler and the help database are not released here; they stay until the context
    // itself goes.
    m_pSceneRenderer.reset();
    m_pLiveAnalysisManager.reset();
    // The null test lets Shutdown run a second time, or on a context that was not initialized.
    if (m_pLiveMeshManager) {
        m_pLiveMeshManager->Shutdown();
        m_pLiveMeshManager.reset();
    }
}

void SceneUIContext::SetToolManagerInputHandler(const std::shared_ptr<ToolManagerInputHandler>& pHandler)
{
    // Null is ignored, so the handler already in place stays.
    if (pHandler != nullptr) {
        m_pInputHandler = pHandler;
    }
}

}  // namespace fc
