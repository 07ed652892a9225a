#pragma once
// A text entry that is typing into the keyboard focus: while one is set, keys
// that the 3D view would take for itself (Space) first offer the entry the
// keyboard focus. The process holds at most one; entries set and clear it as
// they gain and lose the focus.
//
// UI thread only.

namespace fc {

class IFocusedTextEntryWidget
{
public:
    // An entry that goes while focused leaves no dangling focus behind.
    virtual ~IFocusedTextEntryWidget()
    {
        if (Focused() == this) {
            Focused() = nullptr;
        }
    }

    // True when the entry took the keyboard focus.
    virtual bool TakeKeyboardFocus() = 0;
    // Escape while the entry is focused: true when the entry handled it.
    virtual bool HandleEscape() { return false; }
    // True when the entry wants Space typed into it rather than taken by
    // the view.
    virtual bool WantsSpaceKey() { return false; }

    // The focused entry, or null.
    static IFocusedTextEntryWidget* GetFocused() { return Focused(); }
    static void SetFocused(IFocusedTextEntryWidget* pEntry) { Focused() = pEntry; }

private:
    static IFocusedTextEntryWidget*& Focused()
    {
        static IFocusedTextEntryWidget* pFocused = nullptr;
        return pFocused;
    }
};

}  // namespace fc
