#pragma once
// The visual schemes of the 3D view: named sets of the five colours the
// renderer draws with (main, back faces, wireframe, selection, errors). The
// program has one scheme, "Default", whose colours are the renderer's own; the
// main window stores the current scheme's name with its state and gives the
// view the current scheme's colours.
//
// A process-wide object made on first use; UI thread only.

#include <string>
#include <vector>

#include "wm4/Wm4Vector4.h"

namespace fc {

struct VisualScheme
{
    std::string sName;
    Wm4::Vector4f MainColor;
    Wm4::Vector4f BackColor;
    Wm4::Vector4f WireframeColor;
    Wm4::Vector4f SelectionColor;
    Wm4::Vector4f ErrorColor;
};

class VisualSchemeManager
{
public:
    static const char* const DefaultSchemeName;  ///< "Default"

    static VisualSchemeManager& GetInstance();

    /// The current scheme's colours (the default scheme until another is made current).
    const VisualScheme& GetScheme() const { return m_vSchemes[m_nCurrent]; }
    const std::string& GetCurrentSchemeName() const { return GetScheme().sName; }
    /// Makes the named scheme current; false, changing nothing, for an unknown name.
    bool SetCurrentScheme(const std::string& sName);

private:
    VisualSchemeManager();

    std::vector<VisualScheme> m_vSchemes;
    size_t m_nCurrent = 0;
};

}  // namespace fc
