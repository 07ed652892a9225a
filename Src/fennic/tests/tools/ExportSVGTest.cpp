// The SVG exports: the Export SVG tool's drawings against small golden files
// (headers, boundary polygons and paths, face polygons, edge lines, colours,
// the number format), its units, its accept with the save dialog answered
// through the file-dialog seam and a write that fails; and the flattened
// face-group cut pieces: numbering, names, size, skipped groups and refused
// prefixes.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"
#include "sys/fcLog.h"
#include "tools/EVG_ColorSource.h"
#include "tools/ExportVectorGraphicsTool.h"
#include "tools/FlattenedGroupSVGExport.h"
#include "tools/SVGTextSink.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// Opens in binary so that golden comparisons see the exact bytes, line ends included. A file that
// cannot be opened reads as an empty string, so a missing golden or drawing shows up as a failed
// comparison and not as an error here.
std::string ReadFile(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Tests by opening for reading. A relative name resolves against the working directory of the test
// process, which the refused-prefix test relies on.
bool FileExists(const std::string& sPath) { return std::ifstream(sPath).good(); }

// Reads from the source tree, so the tests need that tree in place at run time; a golden that is
// missing comes back empty.
std::string Golden(const char* pName)
{
    return ReadFile(std::string(FENNIC_SOURCE_ROOT) + "/Src/fennic/tests/tools/svg/" + pName);
}

// A horizontal sheet (y = y0) of n x n quads over [x0, x0 + side] x [0, side]
// in x and z, facing up, in the group.
std::shared_ptr<MeshSO> MakeSheet(float x0, float fSide, int n, unsigned nGroup, float y0 = 0.0f)
{
    // Vertices are numbered row by row, so the one at column i, row j has index j * (n + 1) + i.
    // With n = 1 the corners are a = 0, b = 1, c = 2, d = 3 and the triangles (0, 3, 1) and (0, 2,
    // 3); that winding gives the +Y normal which the vertices also carry.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const Vector3f vUp = Vector3f::UNIT_Y;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            mesh.AppendVertex(Vector3f(x0 + fSide * float(i) / float(n), y0, fSide * float(j) / float(n)), &vUp);
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const unsigned a = unsigned(j * (n + 1) + i), b = a + 1, c = a + unsigned(n + 1), d = c + 1;
            mesh.AppendTriangleInGroup(a, d, b, nGroup, 0);
            mesh.AppendTriangleInGroup(a, c, d, nGroup, 0);
        }
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Answers the save dialog with one path (empty: cancelled) and keeps what it was asked.
class ScriptedSaveDialog : public IFileDialogPresenter
{
public:
    // Installs itself as the presenter and keeps the one it replaced, which the destructor puts
    // back. Instances therefore have to end in the reverse order of their creation, as locals of a
    // test do.
    explicit ScriptedSaveDialog(QString sPath) : m_sPath(std::move(sPath)), m_pPrevious(SetFileDialogPresenter(this)) {}
    ~ScriptedSaveDialog() override { SetFileDialogPresenter(m_pPrevious); }
    // An open dialog is answered as cancelled and is not recorded in vAsked.
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString GetSaveFileName(QWidget*, const QString& sTitle, const QString&, const QString& sFilter) override
    {
        // Keeps one entry per question, "title | filter"; the parent and the third argument are
        // left out, so tests do not depend on the suggested path.
        vAsked.push_back((sTitle + " | " + sFilter).toStdString());
        return m_sPath;
    }
    std::vector<std::string> vAsked;

private:
    QString m_sPath;
    IFileDialogPresenter* m_pPrevious;
};

// Keeps every message box: heading, text, icon and buttons.
class RecordedBoxes : public IModalBoxPresenter
{
public:
    // Swaps itself in and out in the same way as ScriptedSaveDialog, so a box raised while it
    // lives is recorded and nobody has to press a button.
    RecordedBoxes() : m_pPrevious(SetModalBoxPresenter(this)) {}
    ~RecordedBoxes() override { SetModalBoxPresenter(m_pPrevious); }
    int Run(const ModalBoxRequest& request) override
    {
        // Joins the parts as "heading / text / icon number / captions", with commas between
        // captions. Tests compare this whole string, so changing the separators means changing
        // them too.
        vShown.push_back((request.sHeading + " / " + request.sText + " / " + QString::number(request.nIcon) + " / " +
                          request.vCaptions.join(","))
                             .toStdString());
        return 0;
    }
    std::vector<std::string> vShown;

private:
    IModalBoxPresenter* m_pPrevious;
};

// Fixture with a scene, a tool manager and a temporary folder for each test. A test adds objects
// with Add, opens the tool on them with Start and gets the written text from Drawing; TearDown
// cancels a tool the test left open before it shuts the context down.
class ExportSVGRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        // The manager and the scene are fetched after Initialize, and the tool's ID is reserved
        // before its builder is registered under it; Start depends on that registration.
        m_pContext->Initialize();
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pManager->GetToolRegistry()->ReserveID(ExportVectorGraphicsTool::TypeID);
        m_pManager->GetToolRegistry()->RegisterBuilder(ExportVectorGraphicsTool::TypeID,
                                                       std::make_shared<ExportVectorGraphicsToolBuilder>());
    }
    void TearDown() override
    {
        m_pManager->CancelAllTools(false);
        m_pContext->Shutdown();
    }
    std::shared_ptr<MeshSO> Add(const std::shared_ptr<MeshSO>& pObject)
    {
        m_pScene->AddSceneObject(pObject, false);
        return pObject;
    }
    // Replaces the selection with vObjects and activates the tool on the same list, in the same
    // order. The answer is null when no tool was made or when it is of another type, so callers
    // check it before use.
    std::shared_ptr<ExportVectorGraphicsTool> Start(const Scene::ObjectList& vObjects)
    {
        m_pScene->ClearSelection();
        for (const auto& pObject : vObjects) {
            m_pScene->SelectObject(pObject, false, false);
        }
        return std::dynamic_pointer_cast<ExportVectorGraphicsTool>(
            m_pManager->ActivateTool(ExportVectorGraphicsTool::TypeID, vObjects, nullptr, nullptr, false));
    }
    // The drawing the tool writes.
    std::string Drawing(ExportVectorGraphicsTool& tool)
    {
        // Each call writes to the same file and returns its text, so a test that compares two
        // drawings keeps the first as a string. EXPECT is used because gtest's ASSERT macros need
        // a function that returns void.
        const std::string sPath = Path("drawing.svg");
        EXPECT_TRUE(tool.WriteSVG(sPath));
        return ReadFile(sPath);
    }
    std::string Path(const char* pName) const { return QDir(m_Folder.path()).filePath(pName).toStdString(); }

    // Declared first and so destroyed last: the folder and its files are removed after the scene,
    // the manager and the context have gone.
    QTemporaryDir m_Folder;
    std::shared_ptr<SceneUIContext> m_pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<Scene> m_pScene;
};

// ---- the drawings, byte for byte ---------------------------------------------------------------

TEST_F(ExportSVGRig, AClosedCubeWithDefaultsGivesTheIllustratorHeaderAndTheEndOnly)
{
    // A closed box has no boundary edges, and faces and edges are off by default, so nothing is
    // left to draw between the header and the end.
    const auto pCube = Add(test::MakeBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)));
    const auto pTool = Start({pCube});
    ASSERT_NE(pTool, nullptr);
    // The starting values that tests rely on when they leave a setting alone; the reset test
    // expects several of them back. Boundary mode 2 writes paths, as the accept test sees, while
    // mode 1 writes polygons.
    EXPECT_EQ(pTool->GetSVGType(), 1);
    EXPECT_EQ(pTool->GetBoundaryMode(), 2);
    EXPECT_FALSE(pTool->GetIncludeEdges());
    EXPECT_FALSE(pTool->GetIncludeFaces());
    EXPECT_EQ(pTool->GetFaceFillColorMode(), 1);
    EXPECT_EQ(pTool->GetBoundaryFillColorMode(), 1);
    EXPECT_EQ(Drawing(*pTool), Golden("cube_defaults.svg"));
}

TEST_F(ExportSVGRig, AnOpenSheetGivesOneWhiteBoundaryPolygonOfFourPoints)
{
    // One quad of side 10: its four corners all lie on the boundary and the diagonal is an inner
    // edge, hence a single loop of four points.
    const auto pSheet = Add(MakeSheet(0.0f, 10.0f, 1, 0));
    const auto pTool = Start({pSheet});
    ASSERT_NE(pTool, nullptr);
    pTool->SetBoundaryMode(1);
    EXPECT_EQ(Drawing(*pTool), Golden("sheet_polygon.svg"));
}

TEST_F(ExportSVGRig, ResetToDefaultsGivesTheDefaultDrawingBack)
{
    const auto pSheet = Add(MakeSheet(0.0f, 10.0f, 1, 0));
    const auto pTool = Start({pSheet});
    ASSERT_NE(pTool, nullptr);
    // Taken before a setting is touched, as the reference for the drawing after the reset.
    const std::string sDefault = Drawing(*pTool);
    pTool->SetSVGType(0);
    pTool->SetBoundaryMode(1);
    pTool->SetIncludeEdges(true);
    pTool->SetIncludeFaces(true);
    pTool->SetFaceFillColorMode(0);
    pTool->SetBoundaryFillColorMode(0);
    // Shows that the changed settings do reach the drawing; without this the equality after the
    // reset would hold even if the setters had no effect.
    ASSERT_NE(Drawing(*pTool), sDefault);
    pTool->OnResetToDefaults();
    EXPECT_EQ(pTool->GetSVGType(), 1);
    EXPECT_EQ(pTool->GetBoundaryMode(), 2);
    EXPECT_FALSE(pTool->GetIncludeEdges());
    EXPECT_FALSE(pTool->GetIncludeFaces());
    EXPECT_EQ(Drawing(*pTool), sDefault);
}

TEST_F(ExportSVGRig, TwoTargetsInOrderWithFacesEdgesAndPathsInTheInkscapeHeader)
{
    // Second target lower: its faces still come after the first target's.
    const auto pFirst = Add(MakeSheet(0.0f, 1.0f, 1, 0));
    // Covers x from 2 to 3 at y = -1, one unit below the first sheet. Sorting the faces of both
    // targets together by height would put this one first and break the golden file.
    const auto pSecond = Add(MakeSheet(2.0f, 1.0f, 1, 0, -1.0f));
    const auto pTool = Start({pFirst, pSecond});
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetTargets().size(), 2u);
    pTool->SetSVGType(0);
    pTool->SetIncludeFaces(true);
    pTool->SetIncludeEdges(true);
    pTool->SetFaceFillColorMode(0);
    const std::string sText = Drawing(*pTool);
    EXPECT_EQ(sText, Golden("two_targets_inkscape.svg"));
    // The spelling is held both ways, lower-case present and camel-case absent, so that a
    // regenerated golden file cannot change it unnoticed.
    EXPECT_NE(sText.find("viewbox=\"0 0 200 200\""), std::string::npos);
    EXPECT_EQ(sText.find("viewBox"), std::string::npos);
}

TEST_F(ExportSVGRig, HigherFacesAreWrittenLaterAndColourModesFillThem)
{
    // Two stacked sheets in one object: the upper one (y = 1) after the lower.
    const auto pObject = MakeSheet(0.0f, 1.0f, 1, 3, 1.0f);
    {
        // The lower sheet is appended after the upper one, so its triangles have the later IDs.
        // Writing in ID order would put the upper sheet first; the order expected below comes from
        // sorting by height.
        xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
        const Vector3f vUp = Vector3f::UNIT_Y;
        unsigned v[4];
        for (int k = 0; k < 4; ++k) {
            // The bits of k give the corners: k = 0, 1, 2, 3 become (0, 0), (1, 0), (0, 1), (1, 1)
            // in x and z, the vertex order of MakeSheet with n = 1.
            v[k] = mesh.AppendVertex(Vector3f(float(k & 1), 0.0f, float(k >> 1)), &vUp);
            mesh.SetVertexColor(v[k], Wm4::Vector4f(0.03f, 0.5f, 1.0f, 1.0f));
        }
        mesh.AppendTriangleInGroup(v[0], v[3], v[1], 0, 0);
        mesh.AppendTriangleInGroup(v[0], v[2], v[3], 0, 0);
    }
    const auto pTool = Start({Add(pObject)});
    ASSERT_NE(pTool, nullptr);
    pTool->SetIncludeFaces(true);
    // Boundaries are switched off so that the fills searched for below come from the faces; a
    // white boundary written after them would move the last "#ffffff".
    pTool->SetBoundaryMode(0);
    std::string sText = Drawing(*pTool);
    // Group 3's colour (the upper sheet) comes after white (group 0, the lower sheet).
    const std::string sGroup3 = EVG_ColorSource::FormatSVGColor(MeshUtils::GetFaceGroupColor(3));
    ASSERT_NE(sText.find("fill:#ffffff"), std::string::npos);
    // Compares the last white fill with the first one of group 3, so both lower triangles have to
    // come before both upper ones.
    EXPECT_LT(sText.rfind("fill:#ffffff"), sText.find("fill:" + sGroup3));
    // Mode 2 takes the vertex colours. The corners of a lower triangle share one colour, so their
    // average is that colour: 0.03 * 255 = 7.65 gives 07, 0.5 * 255 = 127.5 gives 7f, and 1 gives
    // ff.
    pTool->SetFaceFillColorMode(2);
    sText = Drawing(*pTool);
    EXPECT_NE(sText.find("fill:#077fff;stroke-width:0;stroke:#077fff"), std::string::npos) << sText;
}

// ---- colours and numbers --------------------------------------------------------------------------

TEST(EVGColorSource, ChannelsAreTruncatedClampedAndWrittenWithTwoDigits)
{
    // Channels are cut off and not rounded: 0.999 * 255 = 254.7 gives fe. Values outside 0 to 1
    // are clamped first, so -0.5 gives 00 and 2 gives ff; 1/255 gives 01, which shows the leading
    // zero. The fourth component does not appear in the text.
    const struct
    {
        Wm4::Vector4f c;
        const char* pText;
    } cases[] = {
        {{0.03f, 0.5f, 1.0f, 1.0f}, "#077fff"},
        {{0.0f, 0.0f, 0.0f, 0.0f}, "#000000"},
        {{1.0f, 1.0f, 1.0f, 1.0f}, "#ffffff"},
        {{-0.5f, 2.0f, 0.999f, 1.0f}, "#00fffe"},
        {{1.0f / 255.0f, 16.0f / 255.0f, 0.9999f, 1.0f}, "#0110fe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EVG_ColorSource::FormatSVGColor(c.c), c.pText);
    }
}

TEST(EVGColorSource, ModesOfATriangle)
{
    xgm::VFTriangleMesh mesh;
    const Vector3f vUp = Vector3f::UNIT_Y;
    // Wound so that the normal points up (+Y) ...
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0), &vUp), b = mesh.AppendVertex(Vector3f(0, 0, 1), &vUp),
                   c = mesh.AppendVertex(Vector3f(1, 0, 0), &vUp);
    const unsigned tUp = mesh.AppendTriangleInGroup(a, b, c, 0, 0);
    ASSERT_GT(mesh.GetTriNormal(tUp).Y(), 0.99f);
    // ... and one facing down.
    const unsigned d = mesh.AppendVertex(Vector3f(0, 1, 0)), e = mesh.AppendVertex(Vector3f(0, 1, 1)),
                   f = mesh.AppendVertex(Vector3f(1, 1, 0));
    // The last two corners are swapped compared with the first triangle, which turns the normal to
    // -Y.
    const unsigned tDown = mesh.AppendTriangleInGroup(d, f, e, 0, 0);
    // Only one corner has green and only one has blue, so the expected average differs from the
    // colour of each single corner. The fourth component of 0.2 must leave no trace in the string.
    mesh.SetVertexColor(a, Wm4::Vector4f(0.3f, 0.0f, 0.0f, 0.2f));
    mesh.SetVertexColor(b, Wm4::Vector4f(0.3f, 0.6f, 0.0f, 0.2f));
    mesh.SetVertexColor(c, Wm4::Vector4f(0.3f, 0.0f, 0.9f, 0.2f));
    EXPECT_EQ(EVG_ColorSource(0).GetColorString(mesh, tUp), "none");
    // A mode outside the known ones answers like mode 0.
    EXPECT_EQ(EVG_ColorSource(7).GetColorString(mesh, tUp), "none");
    EXPECT_EQ(EVG_ColorSource(1).GetColorString(mesh, tUp), "#ffffff");
    // (0.3, 0.2, 0.3) times 255: 76, 51, 76.
    EXPECT_EQ(EVG_ColorSource(2).GetColorString(mesh, tUp), "#4c334c");
    // Facing up: white times 0.8 (204); facing down: (1, 0.7, 0.7) times 0.8.
    EXPECT_EQ(EVG_ColorSource(3).GetColorString(mesh, tUp), "#cccccc");
    // Green and blue are 0.7 * 0.8 * 255 = 142.8, cut off to 142, which is 8e; red is 204, which
    // is cc.
    EXPECT_EQ(EVG_ColorSource(3).GetColorString(mesh, tDown), "#cc8e8e");
}

TEST(SVGTextSink, NumbersAreThePrintfGeneralFormOfTheFloatInTheCLocale)
{
    std::FILE* pFile = std::tmpfile();
    ASSERT_NE(pFile, nullptr);
    {
        // The inner block ends the sink's life before the stream is rewound and closed, since the
        // sink works on a FILE it was handed.
        SVGTextSink out(pFile);
        // PutFloat keeps eight significant digits and drops trailing zeros: 35.4f is really
        // 35.4000015 and becomes 35.400002, and very small or large values get an exponent.
        // PutDouble below keeps six, so 1/3 becomes 0.333333.
        for (float f : {35.4f, 28.346458f, 0.0f, -2.5f, 1e-5f, 123456789.0f, 1.0f / 3.0f}) {
            out.PutFloat(f);
            out.Put(' ');
        }
        out.PutDouble(1.0 / 3.0);
        out.Put(' ');
        out.PutDouble(141.6);
        EXPECT_TRUE(out.Finish());
    }
    // The stream is switched from writing to reading here; C requires a repositioning or a flush
    // between the two.
    std::rewind(pFile);
    char s[256] = {};
    const size_t n = std::fread(s, 1, sizeof(s) - 1, pFile);
    std::fclose(pFile);
    EXPECT_EQ(std::string(s, n), "35.400002 28.346458 0 -2.5 9.9999997e-06 1.2345679e+08 0.33333334 0.333333 141.6");
}

// ---- units -----------------------------------------------------------------------------------------

TEST_F(ExportSVGRig, AVertexAtWorldXTenIsWrittenInMillimetresTimesThePixelFactor)
{
    // Identity scene transform: scene units are world units.
    const struct
    {
        // The expected text is 10 units in millimetres times the factor of the type: 3.54 for type
        // 0 and about 2.83465 (72 per inch) for type 1. Ten inches are 254 mm, which gives 899.16
        // and 720; the digits in the table are those of the float result.
        int nUnits;
        int nType;
        // The comma belongs to the searched text: it ends the x coordinate, so a longer number
        // that merely starts alike does not match.
        const char* pX;
    } cases[] = {
        {3, 0, "35.400002,"}, {3, 1, "28.346458,"},  // millimetres
        {1, 0, "354,"},       {1, 1, "283.46457,"},  // centimetres: ten times larger
        {2, 0, "899.15997,"}, {2, 1, "720,"},       // inches: 25.4 times larger
    };
    // Spans x from 10 to 11, so the corners at x = 10 are the ones looked for.
    const auto pSheet = Add(MakeSheet(10.0f, 1.0f, 1, 0));
    for (const auto& c : cases) {
        m_pScene->SetUnits(c.nUnits, false);
        const auto pTool = Start({pSheet});
        ASSERT_NE(pTool, nullptr);
        pTool->SetSVGType(c.nType);
        pTool->SetBoundaryMode(1);
        const std::string sText = Drawing(*pTool);
        // The number has to follow the opening quote or a space. That accepts the vertex at
        // whichever place in the loop it is written and rejects the tail of a longer number, such
        // as "354," within "1354,".
        const bool bWritten = sText.find(std::string("\"") + c.pX) != std::string::npos ||
                              sText.find(std::string(" ") + c.pX) != std::string::npos;
        EXPECT_TRUE(bWritten) << c.nUnits << " " << c.nType << "\n"
            << sText;
        // Closes the tool so that the next round changes the units and calls Start with none
        // active.
        m_pManager->CancelAllTools(false);
    }
}

// ---- accepting: the dialog and the write -------------------------------------------------------------

TEST_F(ExportSVGRig, AcceptAsksForTheFileWritesItAndEnds)
{
    const auto pTool = Start({Add(MakeSheet(0.0f, 10.0f, 1, 0))});
    ASSERT_NE(pTool, nullptr);
    const std::string sPath = Path("out.svg");
    ScriptedSaveDialog dialog(QString::fromStdString(sPath));
    RecordedBoxes boxes;
    // Called directly to see the answer itself: this one call asks for the path and writes the
    // file. After a failed write the answer is 2, as the test of failing writes shows.
    EXPECT_EQ(pTool->GetAcceptAction(), 8);
    EXPECT_EQ(dialog.vAsked, std::vector<std::string>{"Export SVG | SVG Format (*.svg);;"});
    EXPECT_TRUE(boxes.vShown.empty());
    // The boundary mode was left at its default, which writes paths.
    EXPECT_NE(ReadFile(sPath).find("<path transform="), std::string::npos);
}

TEST_F(ExportSVGRig, ACancelledDialogEndsTheToolWithoutAFile)
{
    const auto pTool = Start({Add(MakeSheet(0.0f, 10.0f, 1, 0))});
    ASSERT_NE(pTool, nullptr);
    // Braces are needed: with parentheses, C++ would read the line as the declaration of a
    // function named dialog.
    ScriptedSaveDialog dialog{QString()};
    RecordedBoxes boxes;
    m_pManager->AcceptActiveTool();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(dialog.vAsked.size(), 1u);
    EXPECT_TRUE(boxes.vShown.empty());
    // The folder must be empty, so a temporary file left behind would fail here as well.
    EXPECT_TRUE(QDir(m_Folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportSVGRig, AFileThatCannotBeCreatedShowsTheErrorAndTheToolStays)
{
    const auto pTool = Start({Add(MakeSheet(0.0f, 10.0f, 1, 0))});
    ASSERT_NE(pTool, nullptr);
    // The parent folder does not exist, so the file cannot be opened at all; the next test covers
    // a write that fails later.
    const QString sPath = m_Folder.path() + "/no such folder/out.svg";
    ScriptedSaveDialog dialog(sPath);
    RecordedBoxes boxes;
    m_pManager->AcceptActiveTool();
    // Compares with the very tool that was started, so a replacement would not pass for one that
    // stayed open.
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);
    EXPECT_EQ(boxes.vShown,
              std::vector<std::string>{("Fennic / Error writing file " + sPath + ": \n \n / 2 / Ok").toStdString()});
}

TEST_F(ExportSVGRig, AWriteThatFailsAfterOpenIsAnErrorAndKeepsTheOldFile)
{
    const auto pTool = Start({Add(MakeSheet(0.0f, 10.0f, 4, 0))});
    ASSERT_NE(pTool, nullptr);
    pTool->SetIncludeEdges(true);
    // A full device, as the open file sees it.
    std::FILE* pFull = std::fopen("/dev/full", "w");
    // Opening /dev/full succeeds and writes to it fail for lack of space. As stdio buffers output,
    // the error may appear only at a flush, so WriteSVG has to learn of it before it answers; the
    // stream stays open for the caller to close.
    ASSERT_NE(pFull, nullptr);
    EXPECT_FALSE(pTool->WriteSVG(pFull));
    std::fclose(pFull);
    // A stream that takes no writes.
    const std::string sExisting = Path("existing.svg");
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // it is opened again. Opened with "r", the FILE refuses writes and leaves that text alone.
    std::ofstream(sExisting) << "kept";
    std::FILE* pReadOnly = std::fopen(sExisting.c_str(), "r");
    ASSERT_NE(pReadOnly, nullptr);
    EXPECT_FALSE(pTool->WriteSVG(pReadOnly));
    std::fclose(pReadOnly);

    // Accepting onto the existing file while the disk takes no more than a
    // few bytes: the error box, the tool stays, the old file is intact.
    ScriptedSaveDialog dialog(QString::fromStdString(sExisting));
    RecordedBoxes boxes;
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignoring
    // it makes the write fail with an error instead, so this has to come before the limit is
    // lowered.
    void (*pPreviousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Lowers only the soft limit; the hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, including test output that goes to a file. The answer
    // is therefore stored, and the limit and the signal handler are put back before anything is
    // checked.
    const int nAction = pTool->GetAcceptAction();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, pPreviousHandler);
    EXPECT_EQ(nAction, 2);
    ASSERT_EQ(boxes.vShown.size(), 1u);
    EXPECT_EQ(boxes.vShown[0].rfind("Fennic / Error writing file ", 0), 0u) << boxes.vShown[0];
    // The old text survives only if the target is not truncated before the new drawing is
    // complete. The check after this one also rules out a partial or temporary file beside it.
    EXPECT_EQ(ReadFile(sExisting), "kept");
    EXPECT_EQ(QDir(m_Folder.path()).entryList(QDir::Files), QStringList{"existing.svg"});
}

TEST_F(ExportSVGRig, NoMeshAmongTheSelectionMakesNoTool)
{
    EXPECT_EQ(Start({}), nullptr);
    // Start also answers null for a tool of another type, so this check shows that none was
    // opened.
    EXPECT_FALSE(m_pManager->HasActiveTool());
}

// ---- flattened face-group pieces -----------------------------------------------------------------------

// A strip of quads along x in the plane y = 0: quads [i0, i1) of the side,
// in the group.
void AddStrip(xgm::VFTriangleMesh& mesh, float x0, float z0, int nQuadsX, int nQuadsZ, float fSize, unsigned nGroup)
{
    const Vector3f vUp = Vector3f::UNIT_Y;
    // IDs of the new vertices continue from here, so several strips can share one mesh without
    // sharing vertices. A strip has 2 * (nQuadsX + nQuadsZ) boundary points: 2 x 1 quads give 6, 3
    // x 1 give 8, 4 x 4 give 16.
    const unsigned nFirst = mesh.GetMaxVertexID();
    for (int j = 0; j <= nQuadsZ; ++j) {
        for (int i = 0; i <= nQuadsX; ++i) {
            mesh.AppendVertex(Vector3f(x0 + fSize * float(i), 0.0f, z0 + fSize * float(j)), &vUp);
        }
    }
    for (int j = 0; j < nQuadsZ; ++j) {
        for (int i = 0; i < nQuadsX; ++i) {
            const unsigned a = nFirst + unsigned(j * (nQuadsX + 1) + i), b = a + 1, c = a + unsigned(nQuadsX + 1),
                           d = c + 1;
            mesh.AppendTriangleInGroup(a, d, b, nGroup, 0);
            mesh.AppendTriangleInGroup(a, c, d, nGroup, 0);
        }
    }
}

// A ring of quads (3 x 3 with the middle left out) in the group.
void AddRing(xgm::VFTriangleMesh& mesh, float x0, unsigned nGroup)
{
    const Vector3f vUp = Vector3f::UNIT_Y;
    unsigned v[4][4];
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            v[j][i] = mesh.AppendVertex(Vector3f(x0 + float(i), 0.0f, float(j)), &vUp);
        }
    }
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Leaving out the middle quad gives the group two boundary loops, the outer one of 12
            // points and an inner one of 4.
            if (i == 1 && j == 1) {
                continue;
            }
            mesh.AppendTriangleInGroup(v[j][i], v[j + 1][i + 1], v[j][i + 1], nGroup, 0);
            mesh.AppendTriangleInGroup(v[j][i], v[j + 1][i], v[j + 1][i + 1], nGroup, 0);
        }
    }
}

// The polygon points of a piece file.
std::vector<std::pair<double, double>> PiecePoints(const std::string& sText)
{
    // Stays empty when the text has no polygon, so callers check the number of points before they
    // rely on them.
    std::vector<std::pair<double, double>> v;
    const size_t nStart = sText.find("<polygon points=\"");
    if (nStart == std::string::npos) {
        return v;
    }
    // 17 is the length of the searched opening up to and including its quote; the text from there
    // to the next quote is the point list. Reading by whitespace also copes with the space before
    // the closing quote.
    std::istringstream in(sText.substr(nStart + 17, sText.find('"', nStart + 17) - nStart - 17));
    std::string sPair;
    while (in >> sPair) {
        const size_t nComma = sPair.find(',');
        v.emplace_back(std::stod(sPair.substr(0, nComma)), std::stod(sPair.substr(nComma + 1)));
    }
    return v;
}

// Adds to the export fixture what the piece tests need. No tool is started here:
// GenerateFlattenedSVGFromGroups works on the scene's selection, so objects are added through
// AddSelected.
class FlattenedPiecesRig : public ExportSVGRig
{
protected:
    std::shared_ptr<MeshSO> AddSelected(const std::shared_ptr<xgm::GSurface>& pSurface)
    {
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        m_pScene->AddSceneObject(pObject, true);
        return pObject;
    }
    // Ends in a slash because the piece name is appended to the prefix as it stands.
    std::string Prefix() const { return m_Folder.path().toStdString() + "/"; }
    // Sorted by name, so the lists can be compared directly.
    QStringList Files() const { return QDir(m_Folder.path()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(FlattenedPiecesRig, GroupsOneRingAndFiveGivePiecesOneAndTwo)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    AddStrip(*pSurface->GetMesh(), 0.0f, 0.0f, 2, 1, 1.0f, 1);  // 6 boundary points
    // The ring has two boundary loops and gets no piece. Numbers count the pieces written and not
    // the group IDs, so group 5 becomes piece_2.
    AddRing(*pSurface->GetMesh(), 4.0f, 2);
    AddStrip(*pSurface->GetMesh(), 9.0f, 0.0f, 3, 1, 1.0f, 5);  // 8 boundary points
    AddSelected(pSurface);
    EXPECT_TRUE(GenerateFlattenedSVGFromGroups(*m_pScene, Prefix()));
    EXPECT_EQ(Files(), (QStringList{"piece_1.svg", "piece_2.svg"}));
    const std::string sFirst = ReadFile(Prefix() + "piece_1.svg");
    const std::string sSecond = ReadFile(Prefix() + "piece_2.svg");
    // The point counts tell which group went into which file: 6 for group 1 and 8 for group 5.
    EXPECT_EQ(PiecePoints(sFirst).size(), 6u);
    EXPECT_EQ(PiecePoints(sSecond).size(), 8u);
    // The Inkscape page with its lower-case viewbox, the named view, the polygon, the end.
    EXPECT_EQ(sFirst.rfind("<svg xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n", 0), 0u);
    EXPECT_NE(sFirst.find("\nwidth=\"708.66\" height=\"708.66\" viewbox=\"0 0 200 200\">\n"
                          "<sodipodi:namedview inkscape:document-units=\"mm\" units=\"mm\" />\n"
                          "  <polygon points=\""),
              std::string::npos);
    EXPECT_NE(sFirst.find(" \" style=\"fill:none;stroke-width:2;stroke:#000000;stroke-opacity:1\" />\n</svg>\n"),
              std::string::npos);
}

TEST_F(FlattenedPiecesRig, APrefixIsJoinedWithoutASeparator)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    AddStrip(*pSurface->GetMesh(), 0.0f, 0.0f, 1, 1, 1.0f, 0);
    AddSelected(pSurface);
    EXPECT_TRUE(GenerateFlattenedSVGFromGroups(*m_pScene, Prefix() + "abc"));
    EXPECT_EQ(Files(), QStringList{"abcpiece_1.svg"});
}

TEST_F(FlattenedPiecesRig, AFlatSquareKeepsItsPerimeterAroundTheOrigin)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    // 4 x 4 quads of 2.5 make a square of side 10, placed away from the origin so that the
    // centring below has something to do.
    AddStrip(*pSurface->GetMesh(), 3.0f, 5.0f, 4, 4, 2.5f, 0);
    AddSelected(pSurface);
    EXPECT_TRUE(GenerateFlattenedSVGFromGroups(*m_pScene, Prefix()));
    const std::vector<std::pair<double, double>> vPoints = PiecePoints(ReadFile(Prefix() + "piece_1.svg"));
    ASSERT_EQ(vPoints.size(), 16u);
    double fPerimeter = 0.0, fX = 0.0, fY = 0.0;
    for (size_t k = 0; k < vPoints.size(); ++k) {
        const auto& p = vPoints[k];
        // The modulo joins the last point to the first, so the closing edge counts towards the
        // perimeter.
        const auto& q = vPoints[(k + 1) % vPoints.size()];
        fPerimeter += std::hypot(q.first - p.first, q.second - p.second);
        fX += p.first;
        fY += p.second;
    }
    // Four sides of 10 mm times 3.54 give 141.6. The points are spread evenly around the square,
    // so their mean is its centre.
    EXPECT_NEAR(fPerimeter, 141.6, 0.1);
    EXPECT_NEAR(fX / double(vPoints.size()), 0.0, 0.01);
    EXPECT_NEAR(fY / double(vPoints.size()), 0.0, 0.01);
}

TEST_F(FlattenedPiecesRig, ACentimetreSceneCutsTenTimesLargerPieces)
{
    // Unit 1 is centimetres, as in the units test: a side of 10 is 100 mm, and 400 mm * 3.54 =
    // 1416.
    m_pScene->SetUnits(1, false);
    auto pSurface = std::make_shared<xgm::GSurface>();
    AddStrip(*pSurface->GetMesh(), 0.0f, 0.0f, 1, 1, 10.0f, 0);
    AddSelected(pSurface);
    EXPECT_TRUE(GenerateFlattenedSVGFromGroups(*m_pScene, Prefix()));
    const std::vector<std::pair<double, double>> vPoints = PiecePoints(ReadFile(Prefix() + "piece_1.svg"));
    ASSERT_EQ(vPoints.size(), 4u);
    double fPerimeter = 0.0;
    for (size_t k = 0; k < vPoints.size(); ++k) {
        const auto& p = vPoints[k];
        const auto& q = vPoints[(k + 1) % vPoints.size()];
        fPerimeter += std::hypot(q.first - p.first, q.second - p.second);
    }
    EXPECT_NEAR(fPerimeter, 1416.0, 1.0);
}

TEST_F(FlattenedPiecesRig, AGroupThatCollapsesIsSkippedWithALogLine)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    AddStrip(mesh, 0.0f, 0.0f, 1, 1, 1.0f, 1);
    // Group 2: a sliver whose three corners lie on one line.
    const unsigned a = mesh.AppendVertex(Vector3f(5, 0, 0)), b = mesh.AppendVertex(Vector3f(6, 0, 0)),
                   c = mesh.AppendVertex(Vector3f(7, 0, 0));
    mesh.AppendTriangleInGroup(a, b, c, 2, 0);
    AddStrip(mesh, 9.0f, 0.0f, 1, 1, 1.0f, 3);
    AddSelected(pSurface);
    std::string sBefore;
    // The history is read before and after the call, and only the text added in between is
    // searched, so lines of earlier tests cannot match.
    fcLog::GetHistory(sBefore);
    EXPECT_TRUE(GenerateFlattenedSVGFromGroups(*m_pScene, Prefix()));
    std::string sAfter;
    fcLog::GetHistory(sAfter);
    // The space after the 2 keeps a group such as 20 from matching.
    EXPECT_NE(sAfter.substr(sBefore.size()).find("[GenerateFlattenedSVGFromGroups] group 2 "), std::string::npos)
        << sAfter.substr(sBefore.size());
    // The skipped group leaves no gap in the numbers: group 3 becomes piece_2.
    EXPECT_EQ(Files(), (QStringList{"piece_1.svg", "piece_2.svg"}));
    for (const char* pName : {"piece_1.svg", "piece_2.svg"}) {
        for (const auto& p : PiecePoints(ReadFile(Prefix() + pName))) {
            // std::stod also reads "nan" and "inf", so bad coordinates get as far as this check.
            EXPECT_TRUE(std::isfinite(p.first) && std::isfinite(p.second)) << pName;
        }
    }
}

TEST_F(FlattenedPiecesRig, NoSelectionOrARefusedPrefixWritesNothing)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    AddStrip(*pSurface->GetMesh(), 0.0f, 0.0f, 1, 1, 1.0f, 0);
    AddSelected(pSurface);
    // The command port refuses an empty path.
    EXPECT_FALSE(GenerateFlattenedSVGFromGroups(*m_pScene, ""));
    // The empty prefix was tried with the object selected and a usable prefix is tried without a
    // selection, so each refusal has a single cause.
    m_pScene->ClearSelection();
    EXPECT_FALSE(GenerateFlattenedSVGFromGroups(*m_pScene, Prefix()));
    EXPECT_TRUE(Files().isEmpty());
    // An empty prefix joined to the piece name would have written to the working directory, which
    // the check of the temporary folder does not cover.
    EXPECT_FALSE(FileExists("piece_1.svg"));
}

TEST_F(FlattenedPiecesRig, APieceThatCannotBeWrittenAnswersFailure)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    AddStrip(*pSurface->GetMesh(), 0.0f, 0.0f, 1, 1, 1.0f, 0);
    AddSelected(pSurface);
    // The same square is written without trouble under a usable prefix, so the failure comes from
    // the folder, which does not exist and is not created.
    EXPECT_FALSE(GenerateFlattenedSVGFromGroups(*m_pScene, Prefix() + "missing/"));
    EXPECT_TRUE(Files().isEmpty());
}

}  // namespace
}  // namespace fc
