#pragma once
// Registers the hand-made drop-part panel with the UI manager's properties
// dispatcher: made for an active tool that offers an enabled fc::IDragDrop.

namespace fc {

class UIManager;

void RegisterDropPartPanel(UIManager& manager);

}  // namespace fc
