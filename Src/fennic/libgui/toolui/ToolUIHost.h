#pragma once
// What tool UIs and tool renderers ask of, and tell, the window that hosts
// them. They stand below the window, so they call these functions; the
// window's layer defines them (qtui/ToolUIHost.cpp). Without a window each
// tells nothing and asks "no". UI thread only.

class QString;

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
/// Tells the user something a gesture came to (why it did nothing) in the
/// tool-tip box over the view.
void ShowTip(const QString& sText);
/// Takes the tip box down when it still shows that text (a later gesture
/// made it untrue).
void HideTip(const QString& sText);

}  // namespace ToolUIHost
}  // namespace fc
