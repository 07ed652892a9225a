#pragma once
// The units tool's renderer: while its UI makes a dimension (mode 1), a red
// line from the start point to the current end, drawn over everything in the
// overlay pass. The dimensions themselves are drawn by the UI's widget.
// UI thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class UnitsTool;

class UnitsToolRenderer : public ToolRenderer
{
public:
    explicit UnitsToolRenderer(const std::shared_ptr<UnitsTool>& pTool);
    ~UnitsToolRenderer() override;

    /// A renderer for the tool; a tool of another kind is reported ("pTool").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
};

}  // namespace fc
