// The I/O base: format and base name from the path, the fresh object, the
// failures of formats without reader or writer, and the progress monitor's
// composite operations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeshIOTestUtil.h"
#include "base/TranslationProvider.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/io/MeshIO.h"

namespace {

using xgm::MeshFormat;
using xgm::MeshIO;

struct PathCase
{
    const wchar_t* pPath;
    MeshFormat eFormat;
    const wchar_t* pBaseName;
};

// The base name starts after the last slash or backslash and ends before the last dot, so the path
// with part.obj.stl gives STL and "part.obj". A dot in a directory name does not count, an unknown
// or empty extension is still cut off, and "." and ".." stay whole. Letter case is ignored for the
// format but kept in the name.
const PathCase kPathCases[] = {
    {L"MODEL.OBJ", MeshFormat::OBJ, L"MODEL"},
    {L"Model.Obj", MeshFormat::OBJ, L"Model"},
    {L"/data/model.obj", MeshFormat::OBJ, L"model"},
    {L"model.objx", MeshFormat::Unknown, L"model"},
    {L"model", MeshFormat::Unknown, L"model"},
    {L"model.", MeshFormat::Unknown, L"model"},
    {L"shape.off", MeshFormat::OFF, L"shape"},
    {L"archive.tar.stl", MeshFormat::STL, L"archive.tar"},
    {L"C:\\parts\\part.obj.stl", MeshFormat::STL, L"part.obj"},
    {L"scene.DAE", MeshFormat::COLLADA, L"scene"},
    {L"scan.ply", MeshFormat::PLY, L"scan"},
    {L"print.amf", MeshFormat::AMF, L"print"},
    {L"world.wrl", MeshFormat::VRML, L"world"},
    {L"tet.smesh", MeshFormat::SMESH, L"tet"},
    {L"points.asc", MeshFormat::ASC, L"points"},
    {L"dir.obj/part.final.obj", MeshFormat::OBJ, L"part.final"},
    {L"dir.stl/noext", MeshFormat::Unknown, L"noext"},
    {L"folder/.", MeshFormat::Unknown, L"."},
    {L"folder/..", MeshFormat::Unknown, L".."},
    {L"", MeshFormat::Unknown, L""},
};

TEST(MeshIOTest, FormatAndBaseNameFollowTheLastExtension)
{
    for (const PathCase& c : kPathCases) {
        const MeshIO io(c.pPath);
        const std::string sPath = xgm::WideToUTF8(c.pPath);
        EXPECT_EQ(io.GetFormat(), c.eFormat) << sPath;
        EXPECT_EQ(io.GetBaseName(), std::wstring(c.pBaseName)) << sPath;
        EXPECT_EQ(io.GetPath(), std::wstring(c.pPath));
    }
}

TEST(MeshIOTest, FreshObjectHasDefaults)
{
    MeshIO io(L"x.stl");
    EXPECT_EQ(io.GetUnits(), xgm::MeshUnits::Millimeter);
    EXPECT_EQ(io.GetBinary(), 0);
    EXPECT_EQ(io.GetProgressMonitor(), nullptr);
    EXPECT_TRUE(io.GetError().empty());
    EXPECT_FALSE(io.GetMaterials());
    EXPECT_FALSE(io.Read());
    EXPECT_FALSE(io.Write());

    // DetectFormat resets the options it owns.
    io.SetBinary(1);
    io.SetUnits(xgm::MeshUnits::Inch);
    // Options set before a detection are lost, so a caller has to detect first and set units and
    // binary mode afterwards.
    io.DetectFormat();
    EXPECT_EQ(io.GetBinary(), 0);
    EXPECT_EQ(io.GetUnits(), xgm::MeshUnits::Millimeter);
}

TEST(MeshIOTest, UnitTexts)
{
    EXPECT_STREQ(xgm::GetMeshUnitsText(xgm::MeshUnits::UnitsNone), "");
    EXPECT_STREQ(xgm::GetMeshUnitsText(xgm::MeshUnits::Centimeter), "centimeter");
    EXPECT_STREQ(xgm::GetMeshUnitsText(xgm::MeshUnits::Inch), "inch");
    EXPECT_STREQ(xgm::GetMeshUnitsText(xgm::MeshUnits::Millimeter), "millimeter");
    // A number cast to the enum gets the same empty text as UnitsNone, not a null pointer:
    // EXPECT_STREQ treats null and "" as different.
    EXPECT_STREQ(xgm::GetMeshUnitsText(static_cast<xgm::MeshUnits>(7)), "");
}

TEST(MeshFileReaderTest, FormatsWithoutReaderFail)
{
    // MeshIO recognises dae, wrl and smesh by extension, as the path table shows, yet the reader
    // gives them the same error as a path without extension.
    for (const wchar_t* pPath : {L"a.dae", L"a.wrl", L"a.smesh", L"a.xyz", L"noext"}) {
        xgm::MeshFileReader reader(pPath);
        EXPECT_FALSE(reader.Read());
        EXPECT_EQ(reader.GetError(), "Unrecognized format");
        EXPECT_EQ(reader.GetMeshCount(), 0u);
    }
    // An asc path fails too but leaves the error empty, so callers must test the result of Read
    // and not the error text.
    xgm::MeshFileReader asc(L"a.asc");
    EXPECT_FALSE(asc.Read());
    EXPECT_TRUE(asc.GetError().empty());
}

TEST(MeshFileReaderTest, DefaultsAndSettingTexts)
{
    const xgm::MeshFileReader reader(L"a.stl");
    EXPECT_FALSE(reader.GetReadGroupsAsFaceGroups());
    EXPECT_EQ(reader.GetSTLWeldStrategy(), xgm::MeshFileReader::Adaptive);
    // This is the float 1e-6 widened to double; the double literal 1e-6 would compare unequal.
    EXPECT_EQ(reader.GetWeldTolerance(), 9.999999974752427e-07);
    EXPECT_EQ(reader.GetMeshCount(), 0u);
    // With no mesh read, an index past the end yields an empty result instead of failing.
    EXPECT_FALSE(reader.GetMesh(0));
    EXPECT_FALSE(reader.GetResult(3).surface);

    using R = xgm::MeshFileReader;
    EXPECT_EQ(R::WeldStrategyFromText("No Welding"), R::NoWelding);
    EXPECT_EQ(R::WeldStrategyFromText("Merge Vertices"), R::MergeVertices);
    EXPECT_EQ(R::WeldStrategyFromText("Region Growing"), R::RegionGrowing);
    EXPECT_EQ(R::WeldStrategyFromText("Adaptive"), R::Adaptive);
    // Matching is case-sensitive, and text that matches no name falls back to Adaptive, the
    // reader's default.
    EXPECT_EQ(R::WeldStrategyFromText("merge vertices"), R::Adaptive);
}

TEST(ProgressMonitorTest, CompositeFormsCallThePureOnes)
{
    meshiotest::RecordingMonitor m;
    m.SetProgress(5u, std::string("a"));
    m.SetProgress(6u, std::wstring(L"b\u00e9"));
    m.SetProgress(7u, 100u);
    m.SetProgress(8u, 0u, std::string("c"));
    m.SetProgress(9u, 50u, std::wstring(L"d"));
    // The order is maximum, then value, then text. A maximum of 0 is not passed on: the call with
    // 8, 0 and "c" records just "value 8" and "text c". Wide text arrives as UTF-8, so U+00E9
    // becomes the two bytes c3 a9.
    const std::vector<std::string> vExpected = {"value 5", "text a",   "value 6", "text b\xc3\xa9",
                                                "max 100", "value 7",  "value 8", "text c",
                                                "max 50",  "value 9",  "text d"};
    EXPECT_EQ(m.vCalls, vExpected);

    // Text that is not well-formed wide text still reaches the monitor.
    m.SetProgress(1u, std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x");
    // A lone surrogate has no UTF-8 form; it turns into a question mark and the text after it is
    // kept.
    EXPECT_EQ(m.vTexts.back(), "?x");

    EXPECT_FALSE(m.IsCancelled());
    m.Cancel();
    EXPECT_TRUE(m.IsCancelled());
}

}  // namespace
