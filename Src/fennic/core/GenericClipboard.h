#pragma once
// The application's clipboard: tool UIs that offer Copy put text on the
// system clipboard through it. UI thread only.

namespace fc {

class GenericClipboard
{
public:
    virtual ~GenericClipboard();
    /// Puts the UTF-8 text on the application clipboard (null: nothing).
    virtual void SetText(const char* pText);
};

}  // namespace fc
