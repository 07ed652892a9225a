#pragma once
// What tool UIs and tool renderers ask of, and tell, the window that hosts
// them. They stand below the window, so they call these functions; the
// window's layer defines them (qtui/ToolUIHost.cpp). Without a window each
// tells nothing and asks "no". UI thread only.

namespace fc {
namespace ToolUIHost {

/// The custom symmetry plane was accepted in the view: the symmetry panel
/// ends its editing as its Accept button does.
void SymmetryPlaneAccepted();
/// Whether the overhang tool has support geometry now; the overhang panel's
/// buttons follow.
void OverhangSupportsChanged(bool bSupportsExist);
/// Whether the window shows the print-preparation context "PRX".
bool IsPrintContextCurrent();

}  // namespace ToolUIHost
}  // namespace fc
