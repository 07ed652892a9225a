// The script-name table of brush operations. The table is process-wide, so
// this program holds nothing else and its first test sees it untouched.

#include "BrushTools/BrushOpNameTable.h"

#include <gtest/gtest.h>

#include <string>

namespace fc {
namespace test {
namespace {

// GoogleTest runs these tests in the order they are written unless shuffling is switched on. Any
// test below that ran earlier in the same process would fill the table, and the empty results
// checked here would be gone.
TEST(BrushOpNameTableTest, EveryLookupIsEmptyBeforeInitialize)
{
    const BrushOpNameTable& table = BrushOpNameTable::GetInstance();
    // Four of these names get entries later, and "draw3" only in the surface map, so both lookups
    // are tried while empty. A miss answers an empty string.
    for (const char* pName : {"drag", "draw", "draw3", "blur", ""}) {
        EXPECT_EQ("", table.Lookup(pName)) << pName;
        EXPECT_EQ("", table.LookupUV(pName)) << pName;
    }
    EXPECT_TRUE(table.GetVolumeNames().empty());
    EXPECT_TRUE(table.GetSurfaceNames().empty());
    EXPECT_EQ(&table, &BrushOpNameTable::GetInstance());
}

struct NameCase
{
    // An empty pVolume or pSurface means that the lookup misses: "draw3" has no volume operation
    // and "drag" no surface one.
    const char* pScriptName;
    const char* pVolume;   // Lookup
    const char* pSurface;  // LookupUV
};

TEST(BrushOpNameTableTest, ScriptNamesMapToOperationClassNames)
{
    BrushOpNameTable& table = BrushOpNameTable::GetInstance();
    table.Initialize();

    const NameCase kCases[] = {
        {"drag", "TranslateOp3D", ""},
        {"move", "MoveOp3D", ""},
        {"draw", "DrawOp3D", "DrawOpUV"},
        {"draw2", "Draw2Op3D", "Draw2OpUV"},
        {"draw3", "", "Draw2DisplacedLayeredOpUV"},
        {"drawmax", "", "Draw2DisplacedMaxOpUV"},
        {"spikes", "SpikesOp3D", ""},
        {"flatten", "FlattenOp3D", ""},
        {"inflate", "InflateOp3D", "InflateOpUV"},
        {"pinch", "PinchOp3D", ""},
        {"attract", "AttractOp3D", ""},
        {"paintVertex", "PaintVertexOp3D", "PaintVertexOpUV"},
        // There is no volume blur: both maps name the surface colour smoothing.
        {"blur", "SmoothColorOpUV", "SmoothColorOpUV"},
        {"bubbleSmooth", "SmoothInflateOp3D", "SmoothInflateOpUV"},
        {"shrinkSmooth", "SmoothOp3D", "SmoothOpUV"},
        {"robustSmooth", "RobustSmoothOp3D", ""},
        {"refine", "RefineOp3D", ""},
        {"reduce", "ReduceOp3D", ""},
        {"adaptiveReduce", "NonUniformReduceOp3D", ""},
        {"zipperEdge", "ZipperEdgeOp3D", ""},
        // Names match exactly.
        {"Drag", "", ""},
        {"DRAW", "", ""},
        {"drag ", "", ""},
        {"dra", "", ""},
        {"zzz", "", ""},
        {"", "", ""},
    };
    for (const NameCase& c : kCases) {
        // The quotes in the message make a trailing blank visible, as in "drag ".
        EXPECT_EQ(c.pVolume, table.Lookup(c.pScriptName)) << '"' << c.pScriptName << '"';
        EXPECT_EQ(c.pSurface, table.LookupUV(c.pScriptName)) << '"' << c.pScriptName << '"';
    }
    // Misses added nothing.
    EXPECT_EQ(18u, table.GetVolumeNames().size());
    // The two rows without a volume class, "draw3" and "drawmax", are in this map, and seven names
    // are in both: 18 + 9 - 7 = 20 script names.
    EXPECT_EQ(9u, table.GetSurfaceNames().size());
}

TEST(BrushOpNameTableTest, ASecondInitializeChangesNothing)
{
    BrushOpNameTable& table = BrushOpNameTable::GetInstance();
    // Filling the table here lets this test also run alone, under a filter.
    table.Initialize();
    // These are copies, not references; a reference would compare the map with itself after the
    // second Initialize.
    const BrushOpNameTable::NameMap volume = table.GetVolumeNames();
    const BrushOpNameTable::NameMap surface = table.GetSurfaceNames();
    table.Initialize();
    EXPECT_EQ(volume, table.GetVolumeNames());
    EXPECT_EQ(surface, table.GetSurfaceNames());
    EXPECT_EQ(18u, volume.size());
    EXPECT_EQ(9u, surface.size());
}

}  // namespace
}  // namespace test
}  // namespace fc
