#pragma once
// The slice analysis tool's UI: it only binds to the tool; input and
// settings are the base UI's. A tool of another kind is reported ("m_pTool").
// UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class SliceAnalysisTool;

class SliceAnalysisToolUI : public ToolUI
{
public:
    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void Shutdown() override;

    std::shared_ptr<SliceAnalysisTool> GetTool() const { return m_pTool; }

private:
    std::shared_ptr<SliceAnalysisTool> m_pTool;
};

}  // namespace fc
