#pragma once
// Registers the hand-made drop-part panel with the UI manager's properties
// dispatcher: made for an active tool that offers an enabled fc::IDragDrop.
// The hole-fill panel likewise, for a tool that offers fc::IHoleFiller.

namespace fc {

class UIManager;

void RegisterDropPartPanel(UIManager& manager);
void RegisterHoleFillPanel(UIManager& manager);

}  // namespace fc
