/*
 * Writes error reports as debug-output lines; an exception from a tool call is logged first and
 * then goes through the virtual ReportFatalError, so a derived handler decides how it is
 * presented.
 */
#include "Core/ToolErrorHandler.h"

#include "Core/Tool.h"
#include "platform/DebugOutput.h"

namespace fc {

bool ToolErrorHandler::AskYesNo(const char*) { return true; }

void ToolErrorHandler::ReportToolException(const std::shared_ptr<Tool>& pTool, const char* pWhat)
{
    const std::string sTool = pTool ? pTool->GetTypeName() : std::string("[no tool]");
    // A null text becomes an empty string, because a null pointer for %s is undefined behaviour.
    xgm::DebugPrintf("[ToolErrorHandler] %s threw: %s\n", sTool.c_str(), pWhat != nullptr ? pWhat : "");
    ReportFatalError(pTool, ToolExceptionErrorCode);
}

// The codes print as signed numbers, as they always have in these lines.
void GenericToolErrorHandler::ReportFatalError(const std::shared_ptr<Tool>&, unsigned int nErrorCode)
{
    // A tool exception arrives here as 0xFFFFFFFF and prints as -1.
    xgm::DebugPrintf("[GenericToolErrorHandler] got Fatal error %d\n", static_cast<int>(nErrorCode));
}

bool GenericToolErrorHandler::AskAbortOrContinue(const std::shared_ptr<Tool>&, unsigned int nErrorCode)
{
    xgm::DebugPrintf("[GenericToolErrorHandler] got AbortContinue error %d (automatically aborting)\n",
                     static_cast<int>(nErrorCode));
    // False means abort, so nothing waits for an answer.
    return false;
}

void GenericToolErrorHandler::ReportWarning(const std::shared_ptr<Tool>&, unsigned int nErrorCode)
{
    xgm::DebugPrintf("[GenericToolErrorHandler] got Warning %d\n", static_cast<int>(nErrorCode));
}

}  // namespace fc
