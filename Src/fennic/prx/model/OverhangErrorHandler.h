#pragma once
// The error handler of the print tool's private overhang tool: its reports
// shown in the application's boxes with the texts of the overhang tool's UI
// it was given, whichever tool is on top; a question closed any other way
// than with Yes counts as No.

#include <memory>

#include "Core/ToolErrorHandler.h"

namespace fc {
class ToolUI;
}

namespace prx {

class OverhangErrorHandler : public fc::ToolErrorHandler
{
public:
    explicit OverhangErrorHandler(std::shared_ptr<fc::ToolUI> pUI);
    ~OverhangErrorHandler() override;

    /// The UI's fatal-error texts, one "Ok" button.
    void ReportFatalError(const std::shared_ptr<fc::Tool>& pTool, unsigned int nErrorCode) override;
    /// The UI's continue texts, "Yes" and "No"; true for Yes.
    bool AskAbortOrContinue(const std::shared_ptr<fc::Tool>& pTool, unsigned int nErrorCode) override;
    /// The UI's warning texts, one "Ok" button.
    void ReportWarning(const std::shared_ptr<fc::Tool>& pTool, unsigned int nErrorCode) override;
    /// Titled "Warning!", "Yes" and "No"; true for Yes. Always asks.
    bool AskYesNo(const char* pQuestion) override;

private:
    std::shared_ptr<fc::ToolUI> m_pUI;
};

}  // namespace prx
