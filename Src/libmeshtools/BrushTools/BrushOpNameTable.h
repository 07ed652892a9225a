#pragma once
// The short brush names that scripts use ("drag", "bubbleSmooth", ...) turned
// into the class names of brush operations ("TranslateOp3D",
// "SmoothInflateOp3D", ...), under which the brush settings and the brush
// lists know the operations. One map for volume (3-D) brushes, one for
// surface (UV) brushes; names match exactly (case included).
//
// A process-wide table: the main window fills it once while it is built;
// afterwards it is only read. UI thread only.

#include <map>
#include <string>

namespace fc {

class BrushOpNameTable
{
public:
    typedef std::map<std::string, std::string> NameMap;

    /// The table, made with two empty maps on the first call; never destroyed.
    static BrushOpNameTable& GetInstance();

    /// Fills both maps. Calling it again changes nothing.
    void Initialize();

    /// The volume operation class name for a script name, or an empty text.
    /// A miss adds nothing.
    std::string Lookup(const std::string& sScriptName) const;
    /// The same for surface operations.
    std::string LookupUV(const std::string& sScriptName) const;

    const NameMap& GetVolumeNames() const { return m_VolumeNames; }
    const NameMap& GetSurfaceNames() const { return m_SurfaceNames; }

private:
    BrushOpNameTable() = default;
    BrushOpNameTable(const BrushOpNameTable&) = delete;
    BrushOpNameTable& operator=(const BrushOpNameTable&) = delete;

    NameMap m_VolumeNames;
    NameMap m_SurfaceNames;
};

}  // namespace fc
