// Mesh export: imported files written back come out in their own units and
// placement (both up directions, one and two meshes, appends and fitted
// appends), the format list and its options, one writer object per mesh for
// STL, AMF and COLLADA, the command's errors, a declined complex export that
// is not taken for success, one file per region, the temporary export's
// private folder, and STL that slicer tools read (one solid, binary unless
// ASCII is asked for; admesh and PrusaSlicer run on it where installed).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iostream>

#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "OutsideMeshTools.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/surface/GSurface.h"
#include "qtui/files/MeshExporter.h"
#include "qtui/files/MeshImporter.h"
#include "qtui/files/SceneFileCommands.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"

namespace {

using namespace fc;
using namespace fc::test;

using Point = std::array<double, 3>;

// The save dialog of the Export command: answers a path and a filter, and
// records the filter list and preselection it was given.
class ExportDialog : public IFileDialogPresenter
{
public:
    // Construction swaps this dialog in for the current presenter and destruction puts that one
    // back, so a test only has to keep the object in scope while commands run. Two of them must be
    // destroyed in reverse order, or the wrong presenter stays installed.
    ExportDialog() : m_pPrevious(SetFileDialogPresenter(this)) {}
    ~ExportDialog() override { SetFileDialogPresenter(m_pPrevious); }
    // The two questions without a filter answer an empty name and leave nAsked alone, so nAsked
    // counts only the save question that carries a filter.
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileNameAndFilter(QWidget*, const QString& sTitle, const QString&, const QString& sFilterList,
                                     QString& sSelected) override
    {
        sTitleAsked = sTitle;
        // The filters arrive as one string joined by ";;". Splitting it lets tests compare the
        // number of entries and look at single positions.
        vFiltersOffered = sFilterList.split(QStringLiteral(";;"));
        // sSelected carries the preselection in and the choice out, so it has to be copied before
        // the next step may overwrite it.
        sPreselected = sSelected;
        // With no filter set, sSelected keeps its incoming value, as when a user confirms the
        // dialog without touching the filter.
        if (!sFilterToChoose.isEmpty()) {
            sSelected = sFilterToChoose;
        }
        ++nAsked;
        return sPathToChoose;
    }

    // Left empty, it answers like a cancelled dialog; the test of the offered filters relies on
    // that.
    QString sPathToChoose;
    QString sFilterToChoose;
    QString sTitleAsked;
    QStringList vFiltersOffered;
    QString sPreselected;
    int nAsked = 0;

private:
    // Not owned, only kept to be put back by the destructor.
    IFileDialogPresenter* m_pPrevious;
};

// A tetrahedron with corners at the origin + unit axes, scaled and moved.
void AddTetrahedron(xgm::VFTriangleMesh& mesh, const Point& vAt, double fSize, unsigned nGroup = 0)
{
    // The IDs of the new corners start where the mesh's existing ones end, so several tetrahedra
    // can go into one mesh: the first takes 0 to 3, the second 4 to 7.
    const unsigned n = mesh.GetMaxVertexID();
    mesh.AppendVertex(Wm4::Vector3f(float(vAt[0]), float(vAt[1]), float(vAt[2])));
    mesh.AppendVertex(Wm4::Vector3f(float(vAt[0] + fSize), float(vAt[1]), float(vAt[2])));
    mesh.AppendVertex(Wm4::Vector3f(float(vAt[0]), float(vAt[1] + fSize), float(vAt[2])));
    mesh.AppendVertex(Wm4::Vector3f(float(vAt[0]), float(vAt[1]), float(vAt[2] + fSize)));
    const unsigned kNone = xgm::IMesh::InvalidID;
    // The corner order makes every normal point outward. The base runs origin, +Y, +X, which gives
    // a normal along -Z, away from the fourth corner. The last argument says that the triangles
    // have no second group behind them.
    mesh.AppendTriangleInGroup(n, n + 2, n + 1, nGroup, kNone);
    mesh.AppendTriangleInGroup(n, n + 1, n + 3, nGroup, kNone);
    mesh.AppendTriangleInGroup(n, n + 3, n + 2, nGroup, kNone);
    mesh.AppendTriangleInGroup(n + 1, n + 2, n + 3, nGroup, kNone);
}

std::shared_ptr<xgm::GSurface> Tetrahedron(const Point& vAt, double fSize)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    AddTetrahedron(*pSurface->GetMesh(), vAt, fSize);
    return pSurface;
}

// Writes the surfaces as the objects of one file.
void WriteFile(const QString& sPath, const std::vector<std::shared_ptr<xgm::GSurface>>& vSurfaces)
{
    xgm::MeshFileWriter writer(xgm::AbstractUI::ToWString(sPath));
    for (const auto& pSurface : vSurfaces) {
        // The writer gets plain pointers; vSurfaces keeps the surfaces alive until Write has
        // returned.
        writer.AddObject(pSurface.get());
    }
    // A failed ASSERT leaves only this function, not the test that called it. The caller carries
    // on and fails at its own read of the file.
    ASSERT_TRUE(writer.Write()) << writer.GetError();
}

// Every vertex position the reader finds in the file, sorted.
std::vector<Point> FilePositions(const QString& sPath, unsigned* pMeshCount = nullptr)
{
    xgm::MeshFileReader reader(xgm::AbstractUI::ToWString(sPath));
    // STL repeats the corners for each facet, so a tetrahedron would come back as 12 positions.
    // Merging brings it down to 4, which makes the list comparable with what other formats give.
    reader.SetSTLWeldStrategy(xgm::MeshFileReader::MergeVertices);
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    // After a failed read the function still returns whatever positions there are.
    EXPECT_TRUE(reader.Read()) << sPath.toStdString() << ": " << reader.GetError();
    std::vector<Point> vPoints;
    for (unsigned i = 0; i < reader.GetMeshCount(); ++i) {
        const xgm::VFTriangleMesh& mesh = *reader.GetMesh(i)->GetMesh();
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            // The loop runs up to an upper bound for the IDs, so IDs without a vertex behind them
            // are skipped.
            if (mesh.IsVertex(vID)) {
                Wm4::Vector3f v;
                mesh.GetVertex(vID, v);
                vPoints.push_back({v.X(), v.Y(), v.Z()});
            }
        }
    }
    if (pMeshCount != nullptr) {
        *pMeshCount = reader.GetMeshCount();
    }
    // Sorting by x, then y, then z makes the result independent of the order of meshes and
    // vertices in the file, which a format may change. SamePositions pairs points by index and
    // depends on it.
    std::sort(vPoints.begin(), vPoints.end());
    return vPoints;
}

// Equal point lists, each coordinate within 1e-5 of the list's largest
// coordinate.
::testing::AssertionResult SamePositions(const std::vector<Point>& vExpected, const std::vector<Point>& vActual)
{
    // Checked first because the loops below index both lists by the size of the expected one.
    if (vExpected.size() != vActual.size()) {
        return ::testing::AssertionFailure() << vActual.size() << " positions instead of " << vExpected.size();
    }
    // Starting at 1 keeps the tolerance from shrinking to nothing for tiny or empty lists. For the
    // tetrahedron at (10, 20, 30) with size 4 the largest coordinate is 34, so the tolerance is
    // 3.4e-4.
    double fScale = 1.0;
    for (const Point& p : vExpected) {
        for (double f : p) {
            fScale = std::max(fScale, std::abs(f));
        }
    }
    for (size_t i = 0; i < vExpected.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            if (std::abs(vExpected[i][k] - vActual[i][k]) > 1e-5 * fScale) {
                return ::testing::AssertionFailure() << "position " << i << " axis " << k << ": " << vActual[i][k]
                                                     << " instead of " << vExpected[i][k];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

QByteArray FileBytes(const QString& sPath)
{
    QFile file(sPath);
    // A file that cannot be opened gives an empty array, so a missing export shows up as a wrong
    // size or a missing mark in the calling test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MeshExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileTestApplication();
        // The configuration is one object shared by all tests, and several of them change it.
        // Setting each value here keeps a test from depending on the one that ran before it.
        Config* pConfig = Config::GetInstance();
        pConfig->SetUpDirection(0);
        pConfig->SetDialogActiveOption(1, QStringLiteral("Ask"));
        pConfig->SetDialogActiveOption(3, QStringLiteral("Ask"));
        pConfig->SetExportSelectionOnly(true);
        // The command preselects this filter, so tests that choose none export under OBJ.
        pConfig->SetExportFileFormat(QStringLiteral("OBJ Format (*.obj)"));
        // A new folder for each test lets the sequence tests compare the whole folder listing with
        // the files they expect.
        m_sFolder = NewTestFolder();
    }

    QString Path(const QString& sName) const { return m_sFolder + QLatin1Char('/') + sName; }

    bool Import(const QString& sPath, bool bAppend)
    {
        // The list of imported objects is dropped on return; the tests take the objects from the
        // scene.
        std::vector<std::shared_ptr<SceneObject>> vObjects;
        return MeshImporter(m_Host).Import(sPath, false, false, bAppend, true, vObjects);
    }

    Scene& GetScene() { return *m_Host.pContext->GetScene(); }

    std::shared_ptr<MeshSO> AddMesh(const std::shared_ptr<xgm::GSurface>& pSurface, bool bSelect = true)
    {
        // Puts the surface straight into the scene without the importer. Selection matters to the
        // tests of the Export command, which works on the selection; the other tests pass their
        // object list explicitly.
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        GetScene().AddSceneObject(pObject, bSelect);
        return pObject;
    }

    MeshExporter::Result Export(const QString& sPath, const MeshExporter::ObjectList& vObjects, bool bBinary = false)
    {
        // A fresh string for each call, so m_sError never shows the text of an earlier export. The
        // check that a list without meshes fails with an empty text needs this.
        std::string sError;
        const MeshExporter::Result result = MeshExporter(m_Host).ExportObjects(sPath, vObjects, bBinary, false,
                                                                               sError, true);
        m_sError = sError;
        return result;
    }

    // The texts of the message boxes shown.
    QStringList Messages() const
    {
        // The list covers every box since the test began, as the fixture never empties vAsked. A
        // check for one message therefore also proves that the earlier steps showed none.
        QStringList vTexts;
        for (const auto& asked : m_Boxes.vAsked) {
            vTexts << asked.sText;
        }
        return vTexts;
    }

    FakeFileHost m_Host;
    // Answers are queued in qAnswers before the call that asks, each as the index of a button: in
    // the complex object question 0 is "Continue" and 1 is "Cancel". What was asked is kept in
    // vAsked.
    ScriptedBoxes m_Boxes;
    QString m_sFolder;
    std::string m_sError;
};

// ---- Round trips --------------------------------------------------------------------------

struct RoundTrip
{
    // The suffix without its dot. It selects the format through the file name and also becomes
    // part of the test's name.
    const char* pSuffix;
    unsigned nMeshes;
    // Given to Config::SetUpDirection. With 0 the axes stay as they are in the file; with 1 the
    // file is taken as +Z up, turned to +Y up on import and turned back on export.
    unsigned nUpDirection;
};

class ExportRoundTrip : public MeshExport, public ::testing::WithParamInterface<RoundTrip>
{
};

TEST_P(ExportRoundTrip, WritesTheFilesOwnPositions)
{
    const RoundTrip& c = GetParam();
    Config::GetInstance()->SetUpDirection(c.nUpDirection);
    // Three different coordinates away from the origin, so a lost offset, a swapped axis or a
    // changed scale alters the sorted positions and cannot go unnoticed.
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces{Tetrahedron({10, 20, 30}, 4)};
    if (c.nMeshes == 2) {
        // Overlaps the range of the first mesh but shares no corner with it, so a placement
        // applied to only one of the two would show.
        vSurfaces.push_back(Tetrahedron({12, 18, 33}, 3));
    }
    const QString sSource = Path(QStringLiteral("source.") + c.pSuffix);
    WriteFile(sSource, vSurfaces);
    ASSERT_TRUE(Import(sSource, false));

    const QString sExported = Path(QStringLiteral("exported.") + c.pSuffix);
    ASSERT_EQ(Export(sExported, GetScene().GetObjects()), MeshExporter::Written) << m_sError;
    // Compared with the source file as read back, not with the numbers above, so rounding done by
    // the format's own text or floats is the same on both sides.
    EXPECT_TRUE(SamePositions(FilePositions(sSource), FilePositions(sExported)));
}

TEST_P(ExportRoundTrip, WritesAPlainAppendAtItsFilePositions)
{
    const RoundTrip& c = GetParam();
    Config::GetInstance()->SetUpDirection(c.nUpDirection);
    const QString sFirst = Path(QStringLiteral("first.") + c.pSuffix);
    const QString sSecond = Path(QStringLiteral("second.") + c.pSuffix);
    WriteFile(sFirst, {Tetrahedron({10, 20, 30}, 4)});
    // Close to the first mesh in place and size (3 against 4), so the import has no reason to
    // propose a fit.
    WriteFile(sSecond, {Tetrahedron({11, 21, 31}, 3)});
    ASSERT_TRUE(Import(sFirst, false));
    ASSERT_TRUE(Import(sSecond, true));
    ASSERT_EQ(GetScene().GetObjects().size(), 2u);
    // No question was asked, so the append was not adjusted and the file's own positions are the
    // right expectation.
    EXPECT_TRUE(m_Boxes.vAsked.empty());

    const QString sExported = Path(QStringLiteral("appended.") + c.pSuffix);
    // Only the last object, the appended one, is exported; the first file's points would otherwise
    // be in the list too.
    ASSERT_EQ(Export(sExported, {GetScene().GetObjects().back()}), MeshExporter::Written) << m_sError;
    EXPECT_TRUE(SamePositions(FilePositions(sSecond), FilePositions(sExported)));
}

// A selection rather than every combination: PLY runs with one mesh only. COLLADA and VRML are not
// round-tripped here; the tests further down look at their text.
INSTANTIATE_TEST_SUITE_P(Formats, ExportRoundTrip,
                         ::testing::Values(RoundTrip{"obj", 1, 0}, RoundTrip{"obj", 2, 1}, RoundTrip{"obj", 2, 0},
                                           RoundTrip{"stl", 1, 1}, RoundTrip{"stl", 2, 0}, RoundTrip{"stl", 2, 1},
                                           RoundTrip{"ply", 1, 0}, RoundTrip{"ply", 1, 1}, RoundTrip{"amf", 1, 1},
                                           RoundTrip{"amf", 2, 0}, RoundTrip{"amf", 2, 1}),
                         [](const auto& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores. The case {"obj", 2, 1} becomes obj_2mesh_up1.
                             return std::string(info.param.pSuffix) + "_" + std::to_string(info.param.nMeshes) +
                                    "mesh_up" + std::to_string(info.param.nUpDirection);
                         });

TEST_F(MeshExport, FittedAppendComesOutMovedByExactlyItsAdjustment)
{
    // Direction 1 brings the turn of the axes into play together with the fit, so an error in the
    // order of the two would show.
    Config::GetInstance()->SetUpDirection(1);
    const QString sScene = Path(QStringLiteral("scene.stl"));
    const QString sSmall = Path(QStringLiteral("small.stl"));
    WriteFile(sScene, {Tetrahedron({0, 0, 0}, 10)});
    // Twenty times smaller than the first mesh (0.5 against 10), enough for the importer to
    // propose a scaled append, as the check below confirms.
    WriteFile(sSmall, {Tetrahedron({1, 2, 3}, 0.5)});
    ASSERT_TRUE(Import(sScene, false));

    // The adjustment the import will apply, in scene coordinates.
    xgm::MeshFileReader reader(xgm::AbstractUI::ToWString(sSmall));
    ASSERT_TRUE(reader.Read());
    Wm4::AxisAlignedBox3f bounds;
    reader.GetBounds(bounds);
    xgm::XForm3d adjustment;
    // Asked before the append, while the scene holds only the first file; afterwards the small
    // mesh would be part of what it is compared with. The bounds come in file coordinates and have
    // to be turned to +Y up first.
    ASSERT_EQ(MeshImporter(m_Host).CheckAppendScale(MeshImporter::TurnZUpToYUp(bounds), adjustment, false),
              MeshImporter::AppendScaled);

    m_Boxes.qAnswers.push_back(0);  // "Yes" to the fit
    ASSERT_TRUE(Import(sSmall, true));
    const QString sExported = Path(QStringLiteral("fitted.stl"));
    ASSERT_EQ(Export(sExported, {GetScene().GetObjects().back()}), MeshExporter::Written) << m_sError;

    // File point -> scene (turned to +Y up, scene transform) -> adjusted ->
    // back to file coordinates.
    const xgm::XForm3d& toScene = GetScene().GetSceneTransform();
    std::vector<Point> vExpected;
    for (const Point& p : FilePositions(sSmall)) {
        // The turn takes (x, y, z) to (x, z, -y), so the file point (1, 2, 3) becomes (1, 3, -2)
        // before the scene transform is applied.
        const Wm4::Vector3d vScene = toScene.TransformPoint(Wm4::Vector3d(p[0], p[2], -p[1]));
        const Wm4::Vector3d vBack = toScene.GetInverse().TransformPoint(adjustment.TransformPoint(vScene));
        // The opposite turn takes (x, y, z) to (x, -z, y), so (1, 3, -2) is (1, 2, 3) again.
        // Without the adjustment in between, the file's own point would come out.
        vExpected.push_back({vBack.X(), -vBack.Z(), vBack.Y()});
    }
    // The adjusted points are computed in the order of the source file's sorted list, so they are
    // sorted again to match the order FilePositions returns.
    std::sort(vExpected.begin(), vExpected.end());
    EXPECT_TRUE(SamePositions(vExpected, FilePositions(sExported)));
}

// ---- Objects, names and options ------------------------------------------------------------

TEST_F(MeshExport, ObjectsStayApartInAMFAndCOLLADAAndShareOneSolidInSTL)
{
    // How many objects each file holds, counted by a mark per object: an STL
    // file is one solid, as slicers read it.
    struct Case
    {
        const char* pName;
        // Text that occurs once per object. For STL it is "endsolid", since "solid" is also found
        // inside "endsolid" and would count twice. Export writes ASCII here because bBinary is
        // left at false.
        const char* pObjectMark;
        int nObjects;
    };
    // The last entry repeats the first with the suffix in capitals, which must lead to the same
    // writer.
    const Case kCases[] = {{"two.stl", "endsolid", 1},
                           {"two.amf", "<object ", 2},
                           {"two.dae", "name=\"Object", 2},
                           {"two.wrl", "Shape {", 1},
                           {"two.STL", "endsolid", 1}};
    AddMesh(Tetrahedron({0, 0, 0}, 1));
    AddMesh(Tetrahedron({3, 0, 0}, 1));
    GetScene().SelectAll();
    for (const Case& c : kCases) {
        const QString sPath = Path(QLatin1String(c.pName));
        ASSERT_EQ(Export(sPath, GetScene().GetSelection()), MeshExporter::Written) << c.pName << ": " << m_sError;
        EXPECT_EQ(FileBytes(sPath).count(c.pObjectMark), c.nObjects) << c.pName;
    }
    // The writer names them.
    const QByteArray collada = FileBytes(Path(QStringLiteral("two.dae")));
    EXPECT_TRUE(collada.contains("name=\"Object1\"") && collada.contains("name=\"Object2\""));
}

TEST_F(MeshExport, COLLADAColoursAreRGB)
{
    const auto pSurface = Tetrahedron({0, 0, 0}, 1);
    AddMesh(pSurface);
    const QString sPath = Path(QStringLiteral("coloured.dae"));
    ASSERT_EQ(Export(sPath, GetScene().GetObjects()), MeshExporter::Written) << m_sError;
    const QString sText = QString::fromUtf8(FileBytes(sPath));
    EXPECT_FALSE(sText.contains(QStringLiteral("name=\"A\""))) << "alpha written";
    // Shows that colours were written at all; without it the check for a missing alpha would also
    // pass on a file with no colours.
    EXPECT_TRUE(sText.contains(QStringLiteral("name=\"B\"")));
}

// The up axis a COLLADA file states is the one its data has: +Z when the
// export turned the scene's +Y up into +Z.
TEST_F(MeshExport, COLLADAStatesTheUpAxisOfItsData)
{
    AddMesh(Tetrahedron({0, 0, 0}, 1));
    for (const auto& c : {std::make_pair(0, "<up_axis>Y_UP</up_axis>"), std::make_pair(1, "<up_axis>Z_UP</up_axis>")}) {
        SCOPED_TRACE(c.first);
        // Set after the mesh is in the scene: the export reads the direction when it runs, so one
        // scene gives both files.
        Config::GetInstance()->SetUpDirection(c.first);
        const QString sPath = Path(QStringLiteral("up%1.dae").arg(c.first));
        ASSERT_EQ(Export(sPath, GetScene().GetObjects()), MeshExporter::Written) << m_sError;
        EXPECT_TRUE(FileBytes(sPath).contains(c.second));
    }
    // Leaves the shared setting at 0 for tests that do not pass through this fixture's SetUp.
    Config::GetInstance()->SetUpDirection(0);
}

TEST_F(MeshExport, PivotsAreSkippedAndAListWithoutMeshesFails)
{
    auto pPivot = std::make_shared<PivotSO>();
    GetScene().AddSceneObject(pPivot, false);
    const auto pMesh = AddMesh(Tetrahedron({0, 0, 0}, 1));
    const QString sPath = Path(QStringLiteral("mixed.stl"));
    ASSERT_EQ(Export(sPath, {pPivot, pMesh}), MeshExporter::Written) << m_sError;
    EXPECT_EQ(FileBytes(sPath).count("endsolid"), 1);

    // Nothing to write is a failure without a text, unlike an unknown format, which gives its
    // reason. No file may be left behind either.
    EXPECT_EQ(Export(Path(QStringLiteral("none.stl")), {pPivot}), MeshExporter::Failed);
    EXPECT_TRUE(m_sError.empty());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("none.stl"))));
}

// Two closed cells on either side of a shared wall, whose edges each carry
// three triangles: the upper cell and the wall in group 1, the lower cell in
// group 2, the wall's back group.
std::shared_ptr<xgm::GSurface> TwoCellsSharingAWall()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Vertices 0, 1 and 2 are the corners of the wall, 3 is the apex above it and 4 the apex below
    // it.
    for (const Wm4::Vector3f& v : {Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 1, 0),
                                   Wm4::Vector3f(0, 0, 1), Wm4::Vector3f(0, 0, -1)}) {
        mesh.AppendVertex(v);
    }
    const unsigned kNone = xgm::IMesh::InvalidID;
    // The wall's normal points along -Z, out of the upper cell and into the lower one. It counts
    // for both regions, so each region has four triangles: its own three and the wall.
    mesh.AppendTriangleInGroup(0, 2, 1, 1, 2);
    mesh.AppendTriangleInGroup(0, 1, 3, 1, kNone);
    mesh.AppendTriangleInGroup(0, 3, 2, 1, kNone);
    mesh.AppendTriangleInGroup(1, 2, 3, 1, kNone);
    mesh.AppendTriangleInGroup(0, 4, 1, 2, kNone);
    mesh.AppendTriangleInGroup(0, 2, 4, 2, kNone);
    mesh.AppendTriangleInGroup(1, 4, 2, 2, kNone);
    return pSurface;
}

TEST_F(MeshExport, DeclinedComplexExportIsCancelledNotSuccess)
{
    const auto pMesh = AddMesh(TwoCellsSharingAWall());
    // Makes sure the mesh really is of the kind that brings up the question, or the rest of the
    // test would prove nothing.
    ASSERT_TRUE(MeshExporter::HasNonManifoldEdges(*pMesh->GetSurface()->GetMesh()));
    const QString sPath = Path(QStringLiteral("complex.obj"));
    m_Boxes.qAnswers.push_back(1);  // "Cancel"
    EXPECT_EQ(Export(sPath, {pMesh}), MeshExporter::Cancelled);
    EXPECT_FALSE(QFile::exists(sPath));
    ASSERT_EQ(m_Boxes.vAsked.size(), 1u);
    EXPECT_EQ(m_Boxes.vAsked[0].sHeading, QStringLiteral("Complex object in scene"));
    EXPECT_EQ(m_Boxes.vAsked[0].vCaptions, (QStringList{QStringLiteral("Continue"), QStringLiteral("Cancel")}));

    // Declined inside the temporary export: no path, no empty file left.
    m_Boxes.qAnswers.push_back(1);
    EXPECT_TRUE(MeshExporter(m_Host).ExportSceneToTempFile(QStringLiteral("mesh"), QStringLiteral("obj"), true)
                    .isEmpty());

    m_Boxes.qAnswers.push_back(0);  // "Continue"
    // The same object and path as in the declined call, so the answer alone decides between
    // Cancelled and Written.
    EXPECT_EQ(Export(sPath, {pMesh}), MeshExporter::Written) << m_sError;
    EXPECT_TRUE(QFile::exists(sPath));
}

// ---- The Export command --------------------------------------------------------------------

TEST_F(MeshExport, CommandRefusesASelectionThatDoesNotStartWithAMesh)
{
    ExportDialog dialog;
    auto pPivot = std::make_shared<PivotSO>();
    // Added unselected, so the first command call meets an empty selection.
    AddMesh(Tetrahedron({0, 0, 0}, 1), false);
    MeshExporter(m_Host).ExportFileCommand();  // nothing selected
    GetScene().AddSceneObject(pPivot, true);
    // The mesh was added first and is therefore at the front of the objects, but it is selected
    // second. The selection then starts with the pivot, and a mesh further back does not rescue
    // the command.
    GetScene().SelectObject(GetScene().GetObjects().front(), true, false);  // pivot first, then the mesh
    ASSERT_EQ(GetScene().GetSelection().size(), 2u);
    MeshExporter(m_Host).ExportFileCommand();
    const QString sError = QStringLiteral("Error: current selection is not a mesh");
    EXPECT_EQ(Messages(), (QStringList{sError, sError}));
    // Both refusals come before the save dialog is shown.
    EXPECT_EQ(dialog.nAsked, 0);
}

TEST_F(MeshExport, CommandOffersRegionSequencesOnlyForNonManifoldMeshes)
{
    ExportDialog dialog;
    const auto pMesh = AddMesh(Tetrahedron({0, 0, 0}, 1));
    // The dialog's path is empty, so the command ends after asking and only the recorded question
    // is of interest.
    MeshExporter(m_Host).ExportFileCommand();
    EXPECT_EQ(dialog.sTitleAsked, QStringLiteral("Export Mesh"));
    EXPECT_EQ(dialog.vFiltersOffered, MeshExporter::FormatFilters(false));
    EXPECT_EQ(dialog.vFiltersOffered.size(), 9);
    EXPECT_FALSE(dialog.vFiltersOffered.join(QString()).contains(QStringLiteral("Sequence")));
    EXPECT_EQ(dialog.sPreselected, QStringLiteral("OBJ Format (*.obj)"));

    // The command looks at the first selected object; without clearing, that would still be the
    // plain tetrahedron.
    GetScene().ClearSelection();
    AddMesh(TwoCellsSharingAWall());
    MeshExporter(m_Host).ExportFileCommand();
    // The nine usual filters and three for sequences. The sequences stand among the others, not at
    // the end, so the positions below matter.
    EXPECT_EQ(dialog.vFiltersOffered.size(), 12);
    EXPECT_EQ(dialog.vFiltersOffered[2], QStringLiteral("OBJ Sequence, One File Per Region (*.obj)"));
    EXPECT_EQ(dialog.vFiltersOffered[8], QStringLiteral("STL Binary Sequence, One File Per Region (*.stl)"));
    EXPECT_TRUE(Messages().isEmpty());  // cancelled dialogs end quietly
}

TEST_F(MeshExport, CommandTakesItsOptionsFromTheChosenFilterAndRemembersIt)
{
    ExportDialog dialog;
    AddMesh(Tetrahedron({0, 0, 0}, 1));
    dialog.sPathToChoose = Path(QStringLiteral("binary.stl"));
    dialog.sFilterToChoose = QStringLiteral("STL Binary Format (*.stl)");
    MeshExporter(m_Host).ExportFileCommand();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    const QByteArray bytes = FileBytes(dialog.sPathToChoose);
    ASSERT_EQ(bytes.size(), 84 + 4 * 50);  // header, count, four facets
    EXPECT_EQ(Config::GetInstance()->GetExportFileFormat(), dialog.sFilterToChoose);
    EXPECT_EQ(m_Host.GetLastSaveFolder(), QFileInfo(m_sFolder).absoluteFilePath());

    dialog.sPathToChoose = Path(QStringLiteral("ascii.stl"));
    dialog.sFilterToChoose = QStringLiteral("STL ASCII Format (*.stl)");
    MeshExporter(m_Host).ExportFileCommand();
    // The filter chosen in the previous export is what the next dialog starts with.
    EXPECT_EQ(dialog.sPreselected, QStringLiteral("STL Binary Format (*.stl)"));
    EXPECT_TRUE(FileBytes(dialog.sPathToChoose).startsWith("solid"));
}

// A name with an extension no filter offers gets the chosen filter's (the
// dialog hands the command no name without a writer); a format without a
// writer still fails with its reason, and a file that cannot be written is
// reported with its path.
TEST_F(MeshExport, CommandReportsAFormatWithoutWriter)
{
    ExportDialog dialog;
    const auto pMesh = AddMesh(Tetrahedron({0, 0, 0}, 1));
    // No filter is chosen, so the preselected OBJ filter counts and its suffix is added to the
    // whole name: mesh.xyz becomes mesh.xyz.obj.
    dialog.sPathToChoose = Path(QStringLiteral("mesh.xyz"));
    MeshExporter(m_Host).ExportFileCommand();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    // A line starting with "v " is a vertex in OBJ, so the content follows the filter as well as
    // the name.
    EXPECT_TRUE(FileBytes(Path(QStringLiteral("mesh.xyz.obj"))).contains("\nv "));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("mesh.xyz"))));

    // Goes past the dialog and the command, so nothing completes the name and the unknown suffix
    // reaches the exporter.
    EXPECT_EQ(Export(Path(QStringLiteral("mesh.xyz")), {pMesh}), MeshExporter::Failed);
    EXPECT_EQ(m_sError, "Unrecognized format");
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("mesh.xyz"))));

    dialog.sPathToChoose = Path(QStringLiteral("no such folder/mesh.obj"));
    MeshExporter(m_Host).ExportFileCommand();
    // One message in all: the direct call above returned its error as a text and showed no box.
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("Error writing file ") + dialog.sPathToChoose))
        << Messages()[0].toStdString();
}

// ---- One file per region -------------------------------------------------------------------

std::shared_ptr<xgm::GSurface> TwoRegions()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    // Groups 1 and 2 make two regions of one mesh. They share no vertex, so unlike the two cells
    // no edge has more than two triangles.
    AddTetrahedron(*pSurface->GetMesh(), {0, 0, 0}, 1, 1);
    AddTetrahedron(*pSurface->GetMesh(), {3, 0, 0}, 1, 2);
    return pSurface;
}

TEST_F(MeshExport, SequenceNumbersRegionFilesAcrossObjects)
{
    const auto pTwo = AddMesh(TwoRegions());
    const auto pOne = AddMesh(Tetrahedron({0, 5, 0}, 1));
    xgm::XForm3d shift;
    shift.SetTranslation(Wm4::Vector3d(100, 0, 0));
    std::string sError;
    // The numbering runs on from one object to the next: the two regions of pTwo become part0 and
    // part1, and pOne continues with part2.
    ASSERT_TRUE(MeshExporter(m_Host).ExportSequence(Path(QStringLiteral("part.stl")), {pTwo, pOne}, shift, false,
                                                    sError))
        << sError;
    const QStringList vFiles = QDir(m_sFolder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(vFiles, (QStringList{QStringLiteral("part0.stl"), QStringLiteral("part1.stl"),
                                   QStringLiteral("part2.stl")}));
    // part2 is the second object's tetrahedron, moved by the transform.
    const std::vector<Point> vPart2 = FilePositions(Path(QStringLiteral("part2.stl")));
    ASSERT_EQ(vPart2.size(), 4u);
    // The sorted positions are (100, 5, 0), (100, 5, 1), (100, 6, 0) and (101, 5, 0). The first
    // shows the shift in x and the last that y is untouched. Small whole numbers are exact in
    // float, so no tolerance is needed.
    EXPECT_DOUBLE_EQ(vPart2.front()[0], 100.0);
    EXPECT_DOUBLE_EQ(vPart2.back()[1], 5.0);
}

TEST_F(MeshExport, SequenceStopsAtANonMeshAndNamesRegionsThatCouldNotBeWritten)
{
    const auto pTwo = AddMesh(TwoRegions());
    auto pPivot = std::make_shared<PivotSO>();
    std::string sError;
    // The pivot comes first, so the export ends before the mesh behind it is reached and the
    // folder stays empty.
    EXPECT_FALSE(MeshExporter(m_Host).ExportSequence(Path(QStringLiteral("a.obj")), {pPivot, pTwo},
                                                     xgm::XForm3d(), false, sError));
    EXPECT_TRUE(QDir(m_sFolder).entryList(QDir::Files).isEmpty());

    // A folder where the second region's file should go.
    ASSERT_TRUE(QDir(m_sFolder).mkdir(QStringLiteral("b1.obj")));
    EXPECT_FALSE(MeshExporter(m_Host).ExportSequence(Path(QStringLiteral("b.obj")), {pTwo}, xgm::XForm3d(), false,
                                                     sError));
    EXPECT_NE(sError.find("b1.obj"), std::string::npos) << sError;
    EXPECT_EQ(sError.find("b0.obj"), std::string::npos) << sError;
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("b0.obj"))));
}

TEST_F(MeshExport, CommandWritesTheChosenRegionSequence)
{
    ExportDialog dialog;
    Config::GetInstance()->SetUpDirection(1);  // sequences are not turned
    AddMesh(TwoCellsSharingAWall());
    dialog.sPathToChoose = Path(QStringLiteral("region.stl"));
    dialog.sFilterToChoose = QStringLiteral("STL Binary Sequence, One File Per Region (*.stl)");
    MeshExporter(m_Host).ExportFileCommand();
    EXPECT_EQ(dialog.vFiltersOffered.size(), 12);
    EXPECT_TRUE(Messages().isEmpty());  // no confirmation for sequences
    EXPECT_EQ(QDir(m_sFolder).entryList(QDir::Files),
              (QStringList{QStringLiteral("region0.stl"), QStringLiteral("region1.stl")}));
    // 284 bytes, four facets: the lower cell's three triangles and the shared wall, so each region
    // file is closed.
    EXPECT_EQ(FileBytes(Path(QStringLiteral("region1.stl"))).size(), 84 + 4 * 50);
    // Not turned to +Z up: the upper cell's apex stays at file +Z.
    const std::vector<Point> vUpper = FilePositions(Path(QStringLiteral("region0.stl")));
    // Turning would have taken (0, 0, 1) to (0, -1, 0). The values are exact in float, so the
    // point can be compared directly.
    EXPECT_TRUE(std::count(vUpper.begin(), vUpper.end(), Point{0, 0, 1}) == 1);
}

// ---- Temporary export ------------------------------------------------------------------------

TEST_F(MeshExport, TemporaryExportGoesToThisRunsPrivateFolder)
{
    AddMesh(Tetrahedron({0, 0, 0}, 1));
    MeshExporter exporter(m_Host);
    const QString sPath = exporter.ExportSceneToTempFile(QStringLiteral("FCtoVeltoDesign"), QStringLiteral("stl"), true);
    ASSERT_FALSE(sPath.isEmpty());
    EXPECT_TRUE(sPath.startsWith(SceneFileCommands::PrivateTemporaryFolder() + QLatin1Char('/')));
    EXPECT_TRUE(sPath.endsWith(QStringLiteral("/Fennic_temp_dump/FCtoVeltoDesign.stl")));
    EXPECT_GT(QFileInfo(sPath).size(), 0);
    // Users outside the owner and group may neither read nor write the folder itself.
    EXPECT_EQ(QFileInfo(QFileInfo(sPath).absolutePath()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);

    // The folder is emptied first; the scene file's suffix wins when it is one of obj and stl.
    m_Host.SetSceneFileName(Path(QStringLiteral("scene.OBJ")));
    const QString sSecond = exporter.ExportSceneToTempFile(QStringLiteral("mesh"), QStringLiteral("stl"), true);
    EXPECT_TRUE(sSecond.endsWith(QStringLiteral("/mesh.obj")));
    EXPECT_FALSE(QFile::exists(sPath));
    EXPECT_TRUE(exporter.ExportSceneToTempFile(QStringLiteral("mesh"), QStringLiteral("stl"), false).isEmpty());
}

// ---- What slicers read ---------------------------------------------------------------------------

// The closed box from lo to hi in 12 triangles, as CAD programs export it.
std::shared_ptr<xgm::GSurface> CoarseBox(const Point& lo, const Point& hi)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // The bits of the index choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Vertex 5 is
    // binary 101, so it has the high x, the low y and the high z.
    for (int i = 0; i < 8; ++i) {
        mesh.AppendVertex(Wm4::Vector3f(float((i & 1) ? hi[0] : lo[0]), float((i & 2) ? hi[1] : lo[1]),
                                        float((i & 4) ? hi[2] : lo[2])));
    }
    // Each face's corners counter-clockwise seen from outside.
    const unsigned kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : kFaces) {
        // Both triangles share the diagonal from f[0] to f[2] and keep the order of the face. The
        // bottom face {0, 2, 3, 1} becomes 0, 2, 3 and 0, 3, 1.
        mesh.AppendTriangle(f[0], f[1], f[2]);
        mesh.AppendTriangle(f[0], f[2], f[3]);
    }
    return pSurface;
}

// A closed cylinder of radius r along z from 0 to h, its n-sided caps fans
// around their centres: long thin triangles as CAD programs export them.
std::shared_ptr<xgm::GSurface> FanCappedCylinder(const Point& vAt, double r, double h, int n)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // The mesh is empty, so the two centres get IDs 0 and 1 and the rim starts at 2. The index
    // arithmetic below counts on these being added first.
    const unsigned nBottom = mesh.AppendVertex(Wm4::Vector3f(float(vAt[0]), float(vAt[1]), float(vAt[2])));
    const unsigned nTop = mesh.AppendVertex(Wm4::Vector3f(float(vAt[0]), float(vAt[1]), float(vAt[2] + h)));
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / n;
        const float x = float(vAt[0] + r * std::cos(a)), y = float(vAt[1] + r * std::sin(a));
        mesh.AppendVertex(Wm4::Vector3f(x, y, float(vAt[2])));
        mesh.AppendVertex(Wm4::Vector3f(x, y, float(vAt[2] + h)));
    }
    for (int i = 0; i < n; ++i) {
        // Rim vertices lie in pairs, the bottom one at 2 + 2i and the top one right after it. The
        // modulo closes the ring: with n = 32 the last side, i = 31, joins 64 and 65 to 2 and 3.
        const unsigned b0 = 2 + 2 * i, t0 = b0 + 1, b1 = 2 + 2 * ((i + 1) % n), t1 = b1 + 1;
        // The bottom fan runs against the direction of the rim and the top fan along it, so both
        // caps face outward. With two side triangles per step there are 4n triangles in all.
        mesh.AppendTriangle(nBottom, b1, b0);
        mesh.AppendTriangle(nTop, t0, t1);
        mesh.AppendTriangle(b0, b1, t1);
        mesh.AppendTriangle(b0, t1, t0);
    }
    return pSurface;
}

// An STL file as binary (header, count, 50 bytes a facet) or as ASCII.
struct STLKind
{
    bool bBinary = false;
    bool bAscii = false;
    int nSolids = 0;
    // Meaningful only when bBinary is true; in an ASCII file the same four bytes are just text.
    uint32_t nBinaryFacets = 0;
};

STLKind KindOf(const QByteArray& bytes)
{
    STLKind kind;
    // 80 bytes of header and 4 of count; anything shorter cannot be binary STL, and reading the
    // count would run past the end.
    if (bytes.size() >= 84) {
        uint32_t n = 0;
        // The count is stored with its lowest byte first, so it is put together from the last byte
        // down: 18 00 00 00 in hex gives 24.
        for (int i = 3; i >= 0; --i) {
            n = (n << 8) | static_cast<unsigned char>(bytes[80 + i]);
        }
        kind.nBinaryFacets = n;
        // The size must fit the count exactly, 1284 bytes for 24 facets, so a file cut short is
        // neither binary nor ASCII. The 64-bit product cannot overflow, whatever count the bytes
        // hold.
        kind.bBinary = !bytes.startsWith("solid") && bytes.size() == 84 + 50 * static_cast<qint64>(n);
    }
    kind.bAscii = bytes.startsWith("solid");
    for (const QByteArray& line : bytes.split('\n')) {
        // Lines that begin with "endsolid" do not match, so each solid counts once.
        if (line.trimmed().startsWith("solid")) {
            ++kind.nSolids;
        }
    }
    return kind;
}

// Every path that writes a scene as STL, with two coarse boxes selected: the
// file is one solid that our reader and admesh read whole, binary unless
// ASCII was asked for.
TEST_F(MeshExport, EveryWayOfExportingSTLWritesOneSolidThatSlicerToolsRead)
{
    // The boxes cross but have no corner in common. Welding must therefore leave 8 + 8 = 16
    // vertices and 12 + 12 = 24 triangles, the numbers checked below.
    AddMesh(CoarseBox({0, 0, 0}, {10, 10, 10}));
    AddMesh(CoarseBox({5, 5, 5}, {15, 15, 15}));
    GetScene().SelectAll();
    struct Case
    {
        const char* pName;
        std::function<QString()> write;
        bool bBinary;
    };
    ExportDialog dialog;
    // An empty pFilter leaves the dialog's preselection in place, so the remembered filter
    // decides.
    auto command = [&](const char* pFile, const char* pFilter) {
        dialog.sPathToChoose = Path(QLatin1String(pFile));
        dialog.sFilterToChoose = QLatin1String(pFilter);
        MeshExporter(m_Host).ExportFileCommand();
        return dialog.sPathToChoose;
    };
    auto objects = [&](const char* pFile, bool bBinary) {
        const QString sPath = Path(QLatin1String(pFile));
        EXPECT_EQ(Export(sPath, GetScene().GetSelection(), bBinary), MeshExporter::Written) << m_sError;
        return sPath;
    };
    // The entries only store how to write; nothing is exported until the loop calls them. They
    // refer to dialog, command and objects, which have to be declared before the table.
    const Case kCases[] = {
        // The remembered filter is OBJ's: a name ending in .stl still gets binary STL.
        {"command, .stl under the OBJ filter", [&] { return command("under_obj.stl", ""); }, true},
        {"command, STL Binary", [&] { return command("binary.stl", "STL Binary Format (*.stl)"); }, true},
        {"command, STL ASCII", [&] { return command("ascii.stl", "STL ASCII Format (*.stl)"); }, false},
        {"command, .stl under the PLY filter", [&] { return command("under_ply.stl", "PLY Format (*.ply)"); }, true},
        {"objects, binary", [&] { return objects("objects_binary.stl", true); }, true},
        {"objects, ASCII", [&] { return objects("objects_ascii.stl", false); }, false},
        {"temporary export",
         [&] {
             Config::GetInstance()->SetExportFileFormat(QStringLiteral("OBJ Format (*.obj)"));
             return MeshExporter(m_Host).ExportSceneToTempFile(QStringLiteral("mesh"), QStringLiteral("stl"), true);
         },
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pName);
        // The command remembers the filter it was given, so each case would otherwise start from
        // the previous one's. The case under the OBJ filter depends on this value.
        Config::GetInstance()->SetExportFileFormat(QStringLiteral("OBJ Format (*.obj)"));
        const QString sPath = c.write();
        ASSERT_FALSE(sPath.isEmpty());
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
        const STLKind kind = KindOf(FileBytes(sPath));
        EXPECT_EQ(kind.bBinary, c.bBinary);
        EXPECT_EQ(kind.bAscii, !c.bBinary);
        if (c.bBinary) {
            EXPECT_EQ(kind.nBinaryFacets, 24u);
        } else {
            EXPECT_EQ(kind.nSolids, 1);
        }

        xgm::MeshFileReader reader(xgm::AbstractUI::ToWString(sPath));
        reader.SetSTLWeldStrategy(xgm::MeshFileReader::MergeVertices);
        ASSERT_TRUE(reader.Read()) << reader.GetError();
        EXPECT_EQ(reader.GetBinary(), c.bBinary ? 1 : 0);
        ASSERT_EQ(reader.GetMeshCount(), 1u);
        EXPECT_EQ(reader.GetMesh(0)->GetMesh()->GetTriangleCount(), 24u);
        EXPECT_EQ(reader.GetMesh(0)->GetMesh()->GetVertexCount(), 16u);

        const outsidetools::AdmeshReport admesh = outsidetools::RunAdmesh(sPath.toStdString());
        // A machine without admesh skips these checks and does not fail; the reader's checks above
        // hold either way.
        if (admesh.run.bStarted) {
            EXPECT_TRUE(admesh.bRead) << admesh.run.sOutput;
            EXPECT_EQ(admesh.nFacets, 24);
            // One solid in the file, yet still two separate closed shells: the boxes are written
            // side by side, not merged into one body.
            EXPECT_EQ(admesh.nParts, 2);
        }
    }
    if (outsidetools::FindProgram("admesh").empty()) {
        std::cout << "[ NOTE     ] admesh is not installed: the files were checked by our reader only\n";
    }
}

// Exported models that users bring, sliced by PrusaSlicer's command line with
// its default printer: two overlapping coarse cubes as one binary STL and as
// one ASCII STL, and a fan-capped cylinder through a coarse cube.
TEST_F(MeshExport, PrusaSlicerSlicesTheExportedSTL)
{
    if (outsidetools::FindProgram("prusa-slicer").empty()) {
        GTEST_SKIP() << "prusa-slicer is not installed (Debian package prusa-slicer): the exports were not sliced";
    }
    struct Case
    {
        const char* pFile;
        std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
        bool bBinary;
    };
    // The cylinder runs from z = -5 to 25, so it passes through the cube of height 20 and sticks
    // out by 5 at both ends.
    const Case kCases[] = {
        {"cubes_binary.stl", {CoarseBox({0, 0, 0}, {10, 10, 10}), CoarseBox({5, 5, 5}, {15, 15, 15})}, true},
        {"cubes_ascii.stl", {CoarseBox({0, 0, 0}, {10, 10, 10}), CoarseBox({5, 5, 5}, {15, 15, 15})}, false},
        {"cylinder_cube.stl", {CoarseBox({0, 0, 0}, {20, 20, 20}), FanCappedCylinder({10, 10, -5}, 4, 30, 32)}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pFile);
        GetScene().ClearSelection();
        // The scene keeps the objects of the earlier cases, so each case exports its own list and
        // not the scene.
        MeshExporter::ObjectList vObjects;
        for (const auto& pSurface : c.vSurfaces) {
            vObjects.push_back(AddMesh(pSurface, false));
        }
        const QString sPath = Path(QLatin1String(c.pFile));
        ASSERT_EQ(Export(sPath, vObjects, c.bBinary), MeshExporter::Written) << m_sError;
        // The G-code and the settings path both lie in the test's own folder, next to the exported
        // file.
        const outsidetools::SliceReport slice =
            outsidetools::RunPrusaSlicer(sPath.toStdString(), (sPath + QStringLiteral(".gcode")).toStdString(),
                                         Path(QStringLiteral("prusa-slicer-settings")).toStdString());
        // The program was found at the start of the test, so failing to launch is an error here
        // and no reason to skip.
        ASSERT_TRUE(slice.run.bStarted);
        EXPECT_FALSE(slice.run.bTimedOut);
        EXPECT_TRUE(slice.bSliced) << "exit " << slice.run.nExitCode << "\n" << slice.run.sOutput;
    }
}

}  // namespace
