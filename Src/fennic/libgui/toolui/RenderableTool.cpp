/*
 * Gives a tool that draws itself neutral defaults: the three drawing passes do nothing, no screen
 * bounds are reported, and both error texts are ToolUI's generic ones, whatever the code.
 */
#include "libgui/toolui/RenderableTool.h"

#include <QString>

#include "libgui/toolui/ToolUI.h"

namespace fc {

RenderableTool::~RenderableTool() = default;

void RenderableTool::Render(Renderer*) {}

void RenderableTool::RenderOverlay(Renderer*) {}

void RenderableTool::RenderOnTop(Renderer*) {}

bool RenderableTool::AddOverlayScreenBounds(xgm::ScreenBoundsAccumulator&) { return false; }

void RenderableTool::GetFatalErrorMessage(unsigned int, QString& sTitle, QString& sText)
{
    ToolUI::GetGenericFatalErrorMessage(sTitle, sText);
}

void RenderableTool::GetAbortContinueMessage(unsigned int, QString& sTitle, QString& sText)
{
    ToolUI::GetGenericAbortContinueMessage(sTitle, sText);
}

}  // namespace fc
