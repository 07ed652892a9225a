#pragma once
// The visual schemes of the 3D view: five named sets of seven colours. Slots 0
// and 1 are the background's two tones (carried with the scheme, not drawn by
// the view); slot 2 is the mesh colour, 3 the back faces, 4 the wireframe, 5
// the selection (colour modes 1 and 2) and 6 errors (colour mode 3). The name
// says the background and the mesh: "darkLight" is a dark background with a
// light mesh.
//
// The main window gives the view the current scheme's colours, selects a
// scheme when the user picks it in the theme menu or its stored settings name
// one, and stores the current name under "VisualScheme".
//
// A process-wide object made on first use; UI thread only.

#include <map>
#include <string>
#include <vector>

#include "wm4/Wm4Vector4.h"

namespace fc {

struct VisualScheme
{
    enum Slot { BackgroundTop = 0, BackgroundBottom = 1, Main = 2, Back = 3, Wireframe = 4, Selection = 5, Error = 6 };
    static constexpr int SlotCount = 7;

    std::string sName;
    Wm4::Vector4f vColors[SlotCount];

    const Wm4::Vector4f& MainColor() const { return vColors[Main]; }
    const Wm4::Vector4f& BackColor() const { return vColors[Back]; }
    const Wm4::Vector4f& WireframeColor() const { return vColors[Wireframe]; }
    const Wm4::Vector4f& SelectionColor() const { return vColors[Selection]; }
    const Wm4::Vector4f& ErrorColor() const { return vColors[Error]; }
};

class VisualSchemeManager
{
public:
    static const char* const DefaultSchemeName;  ///< "darkLight"

    static VisualSchemeManager& GetInstance();

    /// A copy of the current scheme's colours.
    VisualScheme GetScheme() const { return m_Schemes.at(m_sCurrentScheme); }
    const std::string& GetCurrentSchemeName() const { return m_sCurrentScheme; }
    /// A copy of the default scheme's colours ("darkLight").
    VisualScheme GetDefaultScheme() const { return m_Schemes.at(m_sDefaultScheme); }
    /// The names in order: "darkLight", "darkMedium", "lightDark", "lightLight", "lightMedium".
    std::vector<std::string> GetSchemeNames() const;
    /// Makes the named scheme current; false, changing nothing, for an unknown name.
    bool SelectScheme(const std::string& sName);

private:
    VisualSchemeManager();

    std::map<std::string, VisualScheme> m_Schemes;
    const std::string m_sDefaultScheme = DefaultSchemeName;
    std::string m_sCurrentScheme = DefaultSchemeName;
};

}  // namespace fc
