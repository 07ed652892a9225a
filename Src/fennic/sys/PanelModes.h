#pragma once
// The UI manager's panel modes by name: which action panel is up. The panel
// switch takes a running tool's mode from its descriptor
// (sys/ToolDescriptors.h); the palettes, the parts menu, the gallery and the
// symmetry-plane panel set theirs themselves. The numbers are the ones the UI manager has always
// reported (its GetPanelMode); never change one. Plain data: no includes.

namespace fc {

enum class PanelMode : int
{
    None = 0,
    PartLibrary = 1,        ///< the part library of the Fennic category
    Stamp = 2,              ///< the stamp panel and the stamp library
    Select = 3,             ///< the select panel
    SelectEdit = 4,         ///< the select panel with the face edit menus
    Sculpt = 5,             ///< the surface and volume brushes' panel
    DropAccept = 6,         ///< the generic Accept/Cancel panel of a drop
    EditAccept = 7,         ///< the edit accept panel
    GenericAccept = 8,      ///< the generic Accept/Cancel panel of any other tool
    AnalysisPalette = 9,
    EditPalette = 10,
    Hollow = 11,
    Inspector = 12,
    Thickness = 13,
    Units = 14,
    Measure = 15,
    MeshQuery = 16,
    Stability = 17,
    Overhang = 18,          ///< tool properties only
    Boolean = 19,
    DuplicateRan = 20,      ///< no panel: Duplicate ran
    WeldCracksRan = 21,     ///< no panel: Close Cracks ran
    DiscardRan = 22,        ///< no panel: Discard ran
    Strength = 23,
    SliceAnalysis = 24,
    Deviation = 25,
    Clearance = 26,
    PrintPreview = 27,
    Gallery = 28,
    MakeSlices = 29,
    SeparateShellsRan = 30, ///< no panel: Separate Shells ran
    MakePattern = 31,       ///< tool properties only
    MakeSolid = 32,         ///< tool properties only
    SymmetryPlane = 33,     ///< the custom symmetry-plane panel (never derived from a tool)
    Orientation = 34,
    PrintBedLayout = 35,
    Pivot = 36,
    AlignToTarget = 37,
    InteriorSurface = 38,
    SmoothBrush = 39,       ///< the smoothing brush's strength, size and boundary switch
};

}  // namespace fc
