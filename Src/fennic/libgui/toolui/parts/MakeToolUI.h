#pragma once
// The UI of an active make (slices) tool: only the distance between
// neighbouring slices in the preview, in scene units, which the make panel's
// offset slider sets (0 after every binding, so the slices start in place).
// Input keeps the base behaviour; no settings are kept. UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class MakeTool;

class MakeToolUI : public ToolUI
{
public:
    MakeToolUI();
    ~MakeToolUI() override;

    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, offset 0; reported ("m_pTool") for a tool of another kind.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;

    std::shared_ptr<MakeTool> GetMakeTool() const { return m_pTool; }
    double GetSlicesVisualOffset() const { return m_dSlicesVisualOffset; }
    void SetSlicesVisualOffset(double dOffset) { m_dSlicesVisualOffset = dOffset; }

private:
    std::shared_ptr<MakeTool> m_pTool;
    double m_dSlicesVisualOffset = 0.0;
};

}  // namespace fc
