#include "Core/ToolManager.h"

#include "Core/MeshToolsAssert.h"
#include "Core/ToolErrorHandler.h"
#include "Core/ToolRegistry.h"

namespace fc {

ToolManager::ToolManager()
    : m_pToolRegistry(std::make_shared<ToolRegistry>()), m_pErrorHandler(std::make_shared<GenericToolErrorHandler>())
{
}

ToolManager::~ToolManager() = default;

void ToolManager::SetErrorHandler(const std::shared_ptr<ToolErrorHandler>& pHandler)
{
    // Tools call the handler without checking: there always has to be one.
    fcASSERT(pHandler != nullptr);
    if (pHandler != nullptr) {
        m_pErrorHandler = pHandler;
    }
}

}  // namespace fc
