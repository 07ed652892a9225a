// The polygon library: the built-in disc, the folder's queue order, the checks
// a polygon file must pass and the turn, centring and scale it gets, the
// icon, imports under free names, discards and generated shapes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "LibraryTestUtil.h"
#include "image/Image.h"
#include "libraries/LibraryLoader.h"
#include "libraries/PolygonLibrary.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"

namespace fc {
namespace test {
namespace {

using Points = std::vector<std::array<double, 3>>;
using Faces = std::vector<std::array<int, 3>>;

// Face indices are written as given. OBJ counts vertices from 1, so callers pass 1 for the first
// point.
std::string ObjText(const Points& vPoints, const Faces& vFaces)
{
    std::ostringstream text;
    for (const auto& p : vPoints) {
        text << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    }
    for (const auto& f : vFaces) {
        text << "f " << f[0] << ' ' << f[1] << ' ' << f[2] << '\n';
    }
    return text.str();
}

// A square of side 10 in the XZ plane at height y = 5.
std::string SquareXZ()
{
    return ObjText({{0, 5, 0}, {10, 5, 0}, {10, 5, 10}, {0, 5, 10}}, {{1, 3, 2}, {1, 4, 3}});
}

std::string Cube()
{
    // Twelve triangles have 36 sides and this cube has 18 edges, so each edge is shared by two
    // triangles and no boundary is left. Without one of the triangles the mesh would have a
    // boundary loop and be refused for another reason.
    return ObjText({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                   {{1, 3, 2}, {1, 4, 3}, {5, 6, 7}, {5, 7, 8}, {1, 2, 6}, {1, 6, 5},
                    {2, 3, 7}, {2, 7, 6}, {3, 4, 8}, {3, 8, 7}, {4, 1, 5}, {4, 5, 8}});
}

// A flat ring in the XY plane: an outer and an inner square, eight triangles.
std::string Ring()
{
    // The triangles join each outer side to the inner side facing it and leave the hole open. With
    // z at 0 throughout, only the number of loops, two, can make this mesh fail.
    return ObjText({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}},
                   {{1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 4, 8}, {3, 8, 7}, {4, 1, 5}, {4, 5, 8}});
}

// The square of side 10 turned 45 degrees about the X axis: a 10 x 7.07 x 7.07 box.
std::string TiltedSquare()
{
    // h is about 7.07, so the shape itself is flat but its box is thin along no axis: the smallest
    // extent, 7.07, is far more than a tenth of 10. Flatness is thus judged along the axes, not in
    // the shape's own plane.
    const double h = 10 / std::sqrt(2.0);
    return ObjText({{0, 0, 0}, {10, 0, 0}, {10, h, h}, {0, h, h}}, {{1, 2, 3}, {1, 3, 4}});
}

void WriteObj(const QString& sPath, const std::string& sText)
{
    WriteTextFile(sPath, sText);
}

QStringList Names(const PolygonLibrary& library)
{
    return LibraryNames<&PolygonLibrary::GetPart>(library);
}

// QDir::Files leaves out folders and, without QDir::System, pipes too. Sorting by name makes two
// listings comparable.
QStringList FolderFiles(const QString& sFolder)
{
    return QDir(sFolder).entryList(QDir::Files, QDir::Name);
}

using Rows = AddedRows<PolygonLibrary, &PolygonLibrary::GetPart>;

// The three files hold the same valid square, so the name alone decides what is read and where it
// lands. The row recorder is created before Initialize because the disc's own row, 0, must be
// caught as well.
TEST(PolygonLibraryTest, FolderPartsFollowTheDiscInDescendingOrderAndOnlyLowerCaseObjIsRead)
{
    const QString sFolder = FreshFolder("poly_order");
    for (const char* pName : {"b.obj", "A.obj", "c.OBJ"}) {
        WriteObj(sFolder + "/" + pName, SquareXZ());
    }
    RecordingBoxes boxes;
    PolygonLibrary library;
    Rows rows(library);
    ASSERT_TRUE(library.Initialize(sFolder));
    // Folder parts arrive through the event loop, so it has to be pumped. The three rows are the
    // disc, b and A.
    ASSERT_TRUE(PumpUntil([&rows]() { return rows.vNames.size() >= 3; }));
    // Without this check the name list could look right merely because c.OBJ was still queued.
    EXPECT_EQ(library.GetLoader().PendingCount(), 0u);
    EXPECT_EQ(Names(library), QStringList({"//DISC64", "b", "A"}));
    EXPECT_EQ(rows.vRows, std::vector<int>({0, 1, 2}));
    EXPECT_TRUE(boxes.vBoxes.empty());
}

TEST(PolygonLibraryTest, TheBuiltInDiscIsAUnitFlatShapeWithSixtyFourBoundaryEdges)
{
    PolygonLibrary library;
    ASSERT_TRUE(library.Initialize(FreshFolder("poly_disc")));
    library.GetLoader().Stop();
    const auto pDisc = library.GetPart(library.FindPart("//DISC64"));
    ASSERT_NE(pDisc, nullptr);
    EXPECT_TRUE(pDisc->GetPath().endsWith("/this_is_an_invalid_filename.obj"));
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(pDisc->GetMesh(), vLoops);
    ASSERT_EQ(vLoops.size(), 1u);
    // A closed loop has as many edges as vertices, so 64 entries mean 64 edges.
    EXPECT_EQ(vLoops[0].size(), 64u);
    const Wm4::AxisAlignedBox3f box = pDisc->GetMesh().GetBounds();
    EXPECT_NEAR(box.Max[0] - box.Min[0], 1.0f, 1e-5f);
    EXPECT_NEAR(box.Max[2] - box.Min[2], 0.0f, 1e-6f);
    ASSERT_NE(library.GetIcon(library.FindPart("//DISC64")), nullptr);
    EXPECT_EQ(library.GetIcon(library.FindPart("//DISC64"))->Width(), 100u);
}

// Each case goes through the static LoadPart, with no library or loader involved. Refusals in the
// table are matched by their full text, so a file turned down by the wrong check fails the test
// too.
TEST(PolygonLibraryTest, FilesThatAreNoFlatSimplePolygonAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* pName;
        std::string sText;
        const char* pError;  // null: accepted
    };
    // The rows also pin the order of the checks. The cube is 1 x 1 x 1 and so not flat either, yet
    // it must be refused for lacking a boundary: that check comes first. The point has a box of 0
    // x 0 x 0, and as 0 is not more than a tenth of 0, the size ratio alone would let it pass; it
    // must be refused all the same.
    const Case vCases[] = {
        {"text", "this is no mesh\n", "Could not read file. Perhaps it is not an OBJ mesh?"},
        {"empty", "", "Could not read file. Perhaps it is not an OBJ mesh?"},
        {"cube", Cube(), "Mesh has no boundary edges, so it must not be a polygon"},
        {"ring", Ring(),
         "Mesh has more than one boundary loop. Currently only simply-connected polygons are supported (1 boundary "
         "loop)"},
        {"tilted", TiltedSquare(), "Mesh does not appear to be planar. Currently only planar polygons are supported"},
        {"point", ObjText({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{1, 2, 3}}),
         "Mesh does not appear to be planar. Currently only planar polygons are supported"},
        // A box of 10 x 10 x 1 is flat enough: 1 is not more than a tenth of 10.
        {"lifted_corner", ObjText({{0, 0, 0}, {10, 0, 0}, {10, 10, 1}, {0, 10, 0}}, {{1, 2, 3}, {1, 3, 4}}), nullptr},
        {"square", SquareXZ(), nullptr},
    };
    const QString sFolder = FreshFolder("poly_checks");
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        const QString sPath = sFolder + "/" + c.pName + ".obj";
        WriteObj(sPath, c.sText);
        PolygonLibraryPart part;
        QString sError;
        const bool bLoaded = PolygonLibrary::LoadPart(sPath, part, sError);
        if (c.pError == nullptr) {
            EXPECT_TRUE(bLoaded) << sError.toStdString();
            EXPECT_EQ(part.GetName(), c.pName);
            EXPECT_EQ(part.GetPath(), sPath);
        } else {
            EXPECT_FALSE(bLoaded);
            EXPECT_EQ(sError.toStdString(), c.pError);
            // A refusal must leave the part as it was built; a name or half a mesh left behind
            // could be taken for a loaded polygon.
            EXPECT_TRUE(part.GetName().isEmpty());
            EXPECT_EQ(part.GetMesh().GetVertexCount(), 0u);
        }
    }
    PolygonLibraryPart part;
    QString sError;
    EXPECT_FALSE(PolygonLibrary::LoadPart(sFolder + "/missing.obj", part, sError));
    EXPECT_EQ(sError.toStdString(), "Could not read file. Perhaps it is not an OBJ mesh?");
    EXPECT_FALSE(PolygonLibrary::LoadPart(sFolder, part, sError));
    // A pipe named like a mesh is refused at once instead of blocking the reader.
    const QString sPipe = sFolder + "/pipe.obj";
    // Nothing writes to this pipe, and opening a pipe for reading normally waits for a writer, so
    // a loader that just opened the path would hang. The assertion makes sure the pipe exists,
    // since a missing path is refused anyway.
    ASSERT_EQ(mkfifo(sPipe.toUtf8().constData(), 0600), 0);
    EXPECT_FALSE(PolygonLibrary::LoadPart(sPipe, part, sError));
    EXPECT_EQ(sError.toStdString(), "Could not read file. Perhaps it is not an OBJ mesh?");
}

// The box is 10 x 0 x 10, so the loader has to find Y as the thin axis and bring it onto Z before
// it centres and scales. The third corner, (10, 5, 10), becomes (10, 10, 5) and ends at (0.5, 0.5,
// 0).
TEST(PolygonLibraryTest, ASquareInTheXZPlaneIsTurnedCentredAndScaledToUnitSize)
{
    const QString sPath = FreshFolder("poly_turn") + "/square.obj";
    WriteObj(sPath, SquareXZ());
    PolygonLibraryPart part;
    QString sError;
    ASSERT_TRUE(PolygonLibrary::LoadPart(sPath, part, sError));
    const xgm::VFTriangleMesh& mesh = part.GetMesh();
    ASSERT_EQ(mesh.GetVertexCount(), 4u);
    // (x, 5, z) becomes (x, z, 5), then ((x - 5) / 10, (z - 5) / 10, 0).
    const Wm4::Vector3f vExpected[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    // Comparing by index demands that loading keeps the file's vertex order as well as the
    // positions.
    for (unsigned v = 0; v < 4; ++v) {
        Wm4::Vector3f vPosition;
        mesh.GetVertex(v, vPosition);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(vPosition[k], vExpected[v][k], 1e-6f) << v << " " << k;
        }
    }
    ASSERT_NE(part.GetIcon(), nullptr);
}

// Pixel (x, y) of an icon, rows top-down, as R, G, B, A.
std::vector<int> Pixel(const xgm::Image& icon, int x, int y)
{
    // Four bytes are copied from the pixel's address, so the icon must have four channels and
    // contain (x, y); neither is checked here.
    const unsigned char* p = icon.GetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    return std::vector<int>(p, p + 4);
}

// The mesh goes straight to MakePolygonIcon, without the unit scaling LoadPart does, so the
// fitting must happen there. The side of 3 becomes 82 pixels, 9 to 90, with a margin of 9 on
// either side.
TEST(PolygonLibraryTest, TheIconFillsTheShapeAcrossEightyTwoPixelsOnATransparentGround)
{
    // A square of side 3 away from the origin: the icon centres and scales it.
    xgm::VFTriangleMesh square;
    for (const auto& p : {Wm4::Vector3f(7, 7, 2), Wm4::Vector3f(10, 7, 2), Wm4::Vector3f(10, 10, 2),
                          Wm4::Vector3f(7, 10, 2)}) {
        square.AppendVertex(p);
    }
    square.AppendTriangle(0, 1, 2);
    square.AppendTriangle(0, 2, 3);
    const std::shared_ptr<xgm::Image> pIcon = PolygonLibrary::MakePolygonIcon(square);
    ASSERT_NE(pIcon, nullptr);
    ASSERT_EQ(pIcon->Width(), 100u);
    ASSERT_EQ(pIcon->Height(), 100u);
    ASSERT_EQ(pIcon->Channels(), 4u);
    // Fully covered pixels take the colour exactly; the outline's half pixel
    // of antialiasing is the only partial cover; beyond it nothing is drawn.
    const std::vector<int> vFill{185, 231, 155, 255};
    // At y = 50, x from 9 to 90 must have the full colour, 8 and 91 may be partly covered, and the
    // rest must have alpha 0. ASSERT stops at the first wrong pixel, where EXPECT could report up
    // to 10000.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (x >= 9 && x < 91 && y >= 9 && y < 91) {
                ASSERT_EQ(Pixel(*pIcon, x, y), vFill) << x << "," << y;
            } else if (x < 8 || x > 91 || y < 8 || y > 91) {
                ASSERT_EQ(Pixel(*pIcon, x, y)[3], 0) << x << "," << y;
            } else {
                ASSERT_LT(Pixel(*pIcon, x, y)[3], 255) << x << "," << y;
            }
        }
    }

    // The shape's +Y points down in the icon: a triangle with its apex at +Y
    // is narrow near the bottom rows and wide near the top rows.
    xgm::VFTriangleMesh triangle;
    triangle.AppendVertex(Wm4::Vector3f(-0.5f, -0.5f, 0));
    triangle.AppendVertex(Wm4::Vector3f(0.5f, -0.5f, 0));
    triangle.AppendVertex(Wm4::Vector3f(0, 0.5f, 0));
    triangle.AppendTriangle(0, 1, 2);
    const std::shared_ptr<xgm::Image> pArrow = PolygonLibrary::MakePolygonIcon(triangle);
    // The triangle's box covers 9 to 91 on both axes. Row 12 is near the base, where the shape
    // runs from about x = 11 to 89, so 15 is inside. Row 86 is near the apex, where it is only
    // about 4.5 pixels wide around 50, so 15 is outside and 50 inside. Drawn the other way up, the
    // two results at x = 15 would swap.
    EXPECT_EQ(Pixel(*pArrow, 15, 12)[3], 255);
    EXPECT_EQ(Pixel(*pArrow, 15, 86)[3], 0);
    EXPECT_EQ(Pixel(*pArrow, 50, 86)[3], 255);
}

// With star.obj and star_1.obj taken, the copy becomes star_2.obj. For my.star.obj the clash is on
// the full file name, but the counter goes onto the part before the first dot, which gives
// my_1.obj.
TEST(PolygonLibraryTest, ImportsTakeTheNextFreeNameAndGoToTheFront)
{
    const QString sFolder = FreshFolder("poly_import");
    WriteObj(sFolder + "/star.obj", SquareXZ());
    WriteObj(sFolder + "/star_1.obj", SquareXZ());
    WriteObj(sFolder + "/my.star.obj", SquareXZ());
    const QString sSource = FreshFolder("poly_import_source");
    WriteObj(sSource + "/star.obj", SquareXZ());
    WriteObj(sSource + "/my.star.obj", SquareXZ());

    RecordingBoxes boxes;
    PolygonLibrary library;
    InitializeAndLoad(library, sFolder);
    Rows rows(library);
    library.Import(sSource + "/star.obj");
    library.Import(sSource + "/my.star.obj");
    EXPECT_TRUE(QFileInfo(sFolder + "/star_2.obj").isFile());
    EXPECT_TRUE(QFileInfo(sFolder + "/my_1.obj").isFile());
    // No events are pumped after Import, so the copy, the entry and its announcement must be
    // complete when it returns. Both rows are 0 because the second import pushes the first one
    // down.
    EXPECT_EQ(rows.vNames, QStringList({"star_2", "my_1"}));
    EXPECT_EQ(rows.vRows, std::vector<int>({0, 0}));
    EXPECT_EQ(Names(library).mid(0, 3), QStringList({"my_1", "star_2", "//DISC64"}));
    // The entry must name the copy, not the source: Discard deletes the file of an entry, which
    // would otherwise be the imported original.
    EXPECT_EQ(library.GetPart(library.FindPart("star_2"))->GetPath(), sFolder + "/star_2.obj");
    EXPECT_TRUE(boxes.vBoxes.empty());

    // A missing source does nothing, and neither does a pipe (its copy would block).
    library.Import(sSource + "/none.obj");
    ASSERT_EQ(mkfifo((sSource + "/pipe.obj").toUtf8().constData(), 0600), 0);
    library.Import(sSource + "/pipe.obj");
    EXPECT_EQ(rows.vRows.size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(sFolder + "/pipe.obj"));
}

TEST(PolygonLibraryTest, ARejectedImportShowsTheReasonAndLeavesNoCopy)
{
    const QString sFolder = FreshFolder("poly_reject");
    const QString sSource = FreshFolder("poly_reject_source");
    WriteObj(sSource + "/box.obj", Cube());
    RecordingBoxes boxes;
    PolygonLibrary library;
    InitializeAndLoad(library, sFolder);
    // Comparing whole listings before and after shows that no copy stays behind under any name.
    const QStringList vBefore = FolderFiles(sFolder);
    library.Import(sSource + "/box.obj");
    ASSERT_EQ(boxes.vBoxes.size(), 1u);
    EXPECT_EQ(boxes.vBoxes[0].sHeading, "Import Failed");
    EXPECT_EQ(boxes.vBoxes[0].sText,
              "Sorry, this mesh could not be imported as Polygon Part. Error message is:<br>Mesh has no boundary edges, "
              "so it must not be a polygon");
    EXPECT_EQ(boxes.vBoxes[0].nIcon, ModalIconCritical);
    EXPECT_EQ(FolderFiles(sFolder), vBefore);
    EXPECT_EQ(Names(library), QStringList({"//DISC64"}));
}

TEST(PolygonLibraryTest, DiscardDeletesTheEntrysFileButNeverAnotherOne)
{
    const QString sFolder = FreshFolder("poly_discard");
    WriteObj(sFolder + "/leaf.obj", SquareXZ());
    WriteObj(sFolder + "/twig.obj", SquareXZ());
    PolygonLibrary library;
    InitializeAndLoad(library, sFolder);
    ASSERT_EQ(Names(library), QStringList({"//DISC64", "twig", "leaf"}));

    // The disc has a path but no file, so only its entry goes; the name list further down shows
    // that it did.
    library.Discard(library.FindPart("//DISC64"));
    EXPECT_EQ(FolderFiles(sFolder), QStringList({"leaf.obj", "twig.obj"}));
    library.Discard(library.FindPart("leaf"));
    EXPECT_EQ(FolderFiles(sFolder), QStringList({"twig.obj"}));
    EXPECT_EQ(Names(library), QStringList({"twig"}));
    EXPECT_EQ(library.GetPart(library.EndHandle()), nullptr);
    EXPECT_EQ(library.GetIcon(library.EndHandle()), nullptr);
    EXPECT_FALSE(library.IsValidPart(library.FindPart("Twig")));

    // Of two entries with one name the one nearer the front is found.
    library.Import(sFolder + "/twig.obj");
    ASSERT_EQ(Names(library), QStringList({"twig_1", "twig"}));
    EXPECT_EQ(library.GetPart(library.FindPart("twig"))->GetPath(), sFolder + "/twig.obj");
}

// A failed Initialize leaves even the disc out, and later calls to Import and AddGeneratedPart
// must add nothing.
TEST(PolygonLibraryTest, MissingFolderGivesNothing)
{
    RecordingBoxes boxes;
    PolygonLibrary library;
    EXPECT_FALSE(library.Initialize(FreshFolder("poly_missing") + "/nothing"));
    EXPECT_TRUE(library.GetHandles().empty());
    EXPECT_TRUE(boxes.vBoxes.empty());
    const QString sSource = FreshFolder("poly_missing_source");
    WriteObj(sSource + "/a.obj", SquareXZ());
    library.Import(sSource + "/a.obj");
    EXPECT_TRUE(library.GetHandles().empty());
    EXPECT_FALSE(library.IsValidPart(library.AddGeneratedPart(xgm::VFTriangleMesh(), "a")));
}

// One corner is at the origin, so the box's maximum in X equals fSize. That tells the raw shape
// from a centred one, whose maximum would be half its width.
xgm::VFTriangleMesh FlatTriangle(float fSize)
{
    xgm::VFTriangleMesh mesh;
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(fSize, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(0, fSize, 0));
    mesh.AppendTriangle(0, 1, 2);
    return mesh;
}

TEST(PolygonLibraryTest, GeneratedShapesAreWrittenUnderTheirSecondAndNeverOverwriteEachOther)
{
    const QString sFolder = FreshFolder("poly_generated");
    RecordingBoxes boxes;
    PolygonLibrary library;
    InitializeAndLoad(library, sFolder);
    // A fixed second makes the file names predictable and forces the clash between the two unnamed
    // shapes. It has to be set before the first shape is added.
    library.SetClock([]() { return 1700000000; });
    Rows rows(library);

    // An empty hint falls back to __generated; one more underscore joins it to the second, which
    // makes three in the name.
    const auto hFirst = library.AddGeneratedPart(FlatTriangle(4), "");
    ASSERT_TRUE(library.IsValidPart(hFirst));
    EXPECT_EQ(library.GetPart(hFirst)->GetName(), "1700000000___generated");
    EXPECT_EQ(library.GetPart(hFirst)->GetPath(), sFolder + "/1700000000___generated.obj");
    // The entry keeps the shape as made; the file reads back as a unit polygon.
    EXPECT_FLOAT_EQ(library.GetPart(hFirst)->GetMesh().GetBounds().Max[0], 4.0f);
    PolygonLibraryPart readBack;
    QString sError;
    ASSERT_TRUE(PolygonLibrary::LoadPart(sFolder + "/1700000000___generated.obj", readBack, sError))
        << sError.toStdString();
    // LoadPart turns the width of 4 into 1, from -0.5 to 0.5, so the entry and its file differ in
    // size.
    EXPECT_NEAR(readBack.GetMesh().GetBounds().Max[0], 0.5f, 1e-5f);

    // The same second and name again: a counter keeps both shapes.
    const auto hSecond = library.AddGeneratedPart(FlatTriangle(2), "");
    ASSERT_TRUE(library.IsValidPart(hSecond));
    EXPECT_EQ(library.GetPart(hSecond)->GetPath(), sFolder + "/1700000000___generated_1.obj");
    // A hint names the file after its base name, folders of either kind dropped.
    const auto hHinted = library.AddGeneratedPart(FlatTriangle(2), "C:\\models\\bunny.v2.stl");
    ASSERT_TRUE(library.IsValidPart(hHinted));
    EXPECT_EQ(library.GetPart(hHinted)->GetName(), "1700000000_bunny");
    EXPECT_EQ(rows.vRows, std::vector<int>({0, 0, 0}));
    EXPECT_EQ(Names(library), QStringList({"1700000000_bunny", "1700000000___generated_1", "1700000000___generated",
                                           "//DISC64"}));
    EXPECT_EQ(FolderFiles(sFolder).size(), 3u);
    EXPECT_TRUE(boxes.vBoxes.empty());
}

TEST(PolygonLibraryTest, AGeneratedShapeThatCannotBeWrittenIsReportedAndNotListed)
{
    const QString sFolder = FreshFolder("poly_unwritable");
    RecordingBoxes boxes;
    PolygonLibrary library;
    InitializeAndLoad(library, sFolder);
    // The folder is removed only after loading, since Initialize fails on a missing one; from here
    // on a write has nowhere to go.
    ASSERT_TRUE(QDir(sFolder).removeRecursively());
    Rows rows(library);
    const auto hPart = library.AddGeneratedPart(FlatTriangle(1), "lost");
    EXPECT_FALSE(library.IsValidPart(hPart));
    // An entry may be announced and listed only if its file was written, so the disc stays alone.
    EXPECT_TRUE(rows.vRows.empty());
    EXPECT_EQ(Names(library), QStringList({"//DISC64"}));
    ASSERT_EQ(boxes.vBoxes.size(), 1u);
    EXPECT_EQ(boxes.vBoxes[0].sHeading, "Save Failed");
    EXPECT_EQ(boxes.vBoxes[0].nIcon, ModalIconCritical);
}

}  // namespace
}  // namespace test
}  // namespace fc
