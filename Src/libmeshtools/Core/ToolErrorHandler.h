#pragma once
// Where tools report errors, and the handler a tool manager starts with.
//
// Tools report through Tool::ReportFatalError, ReportAbortContinueError and
// ReportWarning, which reach the handler installed in their tool manager. The
// application installs one that shows message boxes; until then the manager
// holds a GenericToolErrorHandler, which only writes a debug line and answers
// every abort-or-continue question with abort.

#include <memory>

namespace fc {

class Tool;

class ToolErrorHandler
{
public:
    virtual ~ToolErrorHandler() = default;

    virtual void ReportFatalError(const std::shared_ptr<Tool>& pTool, unsigned int nErrorCode) = 0;
    /// True to continue, false to abort.
    virtual bool AskAbortOrContinue(const std::shared_ptr<Tool>& pTool, unsigned int nErrorCode) = 0;
    virtual void ReportWarning(const std::shared_ptr<Tool>& pTool, unsigned int nErrorCode) = 0;
    /// True for yes. The base answers yes without asking.
    virtual bool AskYesNo(const char* pQuestion);
    /// A tool call made by the tool manager threw (pWhat: the exception's
    /// text). The base writes "[ToolErrorHandler] %s threw: %s\n" with the
    /// tool's type name and the text to the debug output, then reports the
    /// fatal error ToolExceptionErrorCode.
    virtual void ReportToolException(const std::shared_ptr<Tool>& pTool, const char* pWhat);

    /// The fatal-error code of a tool call that threw.
    static constexpr unsigned int ToolExceptionErrorCode = 0xFFFFFFFFu;
};

/// Writes each report to the debug output and never shows anything.
class GenericToolErrorHandler : public ToolErrorHandler
{
public:
    /// "[GenericToolErrorHandler] got Fatal error %d\n"
    void ReportFatalError(const std::shared_ptr<Tool>& pTool, unsigned int nErrorCode) override;
    /// "[GenericToolErrorHandler] got AbortContinue error %d (automatically aborting)\n"; false.
    bool AskAbortOrContinue(const std::shared_ptr<Tool>& pTool, unsigned int nErrorCode) override;
    /// "[GenericToolErrorHandler] got Warning %d\n"
    void ReportWarning(const std::shared_ptr<Tool>& pTool, unsigned int nErrorCode) override;
};

}  // namespace fc
