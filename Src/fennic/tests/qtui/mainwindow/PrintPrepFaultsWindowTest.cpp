// Print preparation as a user meets it, over the real fabrication back end,
// on what went wrong there: a broken million-triangle download (holes,
// triangles wound against their neighbours, three shells) exported from the
// side panel writes what the modelling export writes; a broken sphere
// repaired there is exported with every triangle the view shows and no edge
// open; the Transform page's Units "in" keeps the bed and the model
// in one scale with the build box drawn, and "mm" gives the bed back; Escape
// in the overhang tool started from the side panel goes back to print
// preparation, as its Cancel does. The sphere Make Solid hid (its source,
// plane cut) stays out of what prints, supports and exports while it is
// hidden, until the user shows it in print preparation's list, and back in
// modelling the selection is the union the user sees. A part the user hid
// stays hidden after a visit to an online service's pages (which show one
// model at a time), also on the next visit after Print > Back to Modelling
// from them; View > Toggle Visibility and Show All, from the menu and their
// keys, reach the print tool as the eye button does. The counts over the
// view's corner, which are of the modelling selection, are hidden in print
// preparation whatever it selects, and back in modelling count its selection.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTextStream>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/MakeSolidTool.h"
#include "Core/ToolManager.h"
#include "EventualAssert.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "bwx/BrackwaterTesting.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintExport.h"
#include "prx/model/PrinterBed.h"
#include "prx/model/PrintersData.h"
#include "prx/services/IPrintService.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceCart.h"
#include "prx/ui/PrinterBedDrawing.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/panels/QObjectItemWidget.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/printpanel/QPRXPanelWidget.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QModelStatusText.h"
#include "qtui/widgets/QPrinterNameWidget.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/Config.h"
#include "sys/FileDialogs.h"

namespace {

using fc::MainWindow;
using Point = std::array<float, 3>;
using Triangle = std::array<Point, 3>;

// Triangles by the places of their corners, as an STL file holds them.
std::vector<Triangle> TrianglesOf(const xgm::VFTriangleMesh& mesh)
{
    std::vector<Triangle> v;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        unsigned t[3];
        mesh.GetTriangle(*it, t);
        Triangle tri;
        for (int k = 0; k < 3; ++k) {
            Wm4::Vector3f p;
            mesh.GetVertex(t[k], p);
            tri[size_t(k)] = {p[0], p[1], p[2]};
        }
        v.push_back(tri);
    }
    return v;
}

// A binary STL file's triangles; false when it is not one.
bool ReadBinaryStl(const QString& sPath, std::vector<Triangle>& v)
{
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 84) {
        return false;
    }
    uint32_t n = 0;
    std::memcpy(&n, bytes.constData() + 80, 4);
    if (qint64(bytes.size()) != 84 + 50 * qint64(n)) {
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        float f[12];
        std::memcpy(f, bytes.constData() + 84 + 50 * size_t(i), sizeof f);
        v.push_back({Point{f[3], f[4], f[5]}, Point{f[6], f[7], f[8]}, Point{f[9], f[10], f[11]}});
    }
    return true;
}

// Edges that only one triangle has, the ends matched by place as an STL
// reader (or admesh) matches them; places compared after rounding to a
// thousandth, as the file's millimetres are the view's scaled.
size_t OpenEdges(const std::vector<Triangle>& v, float fScale = 1.0f)
{
    using Key = std::array<long long, 3>;
    auto key = [fScale](const Point& p) {
        return Key{std::llround(double(p[0] * fScale) * 1000.0), std::llround(double(p[1] * fScale) * 1000.0),
                   std::llround(double(p[2] * fScale) * 1000.0)};
    };
    std::vector<std::pair<Key, Key>> vEdges;
    vEdges.reserve(3 * v.size());
    for (const Triangle& t : v) {
        for (int k = 0; k < 3; ++k) {
            Key a = key(t[size_t(k)]), b = key(t[size_t((k + 1) % 3)]);
            if (b < a) {
                std::swap(a, b);
            }
            vEdges.emplace_back(a, b);
        }
    }
    // Sorted, an edge's uses lie side by side.
    std::sort(vEdges.begin(), vEdges.end());
    size_t n = 0;
    for (size_t i = 0; i < vEdges.size();) {
        size_t j = i + 1;
        while (j < vEdges.size() && vEdges[j] == vEdges[i]) {
            ++j;
        }
        n += j - i == 1 ? 1 : 0;
        i = j;
    }
    return n;
}

// A download as users find them: a 2,320-triangle sphere 20 mm across with
// every 200th triangle missing and every 29th wound the wrong way.
xgm::VFTriangleMesh BrokenSphere()
{
    xgm::VFTriangleMesh sphere;
    usermodels::AddLatLongSphere(sphere, 30, 40, 10.0f);
    xgm::VFTriangleMesh broken;
    std::vector<unsigned> vIds(sphere.GetMaxVertexID(), xgm::IMesh::InvalidID);
    for (auto it = sphere.VerticesBegin(); it != sphere.VerticesEnd(); ++it) {
        Wm4::Vector3f p;
        sphere.GetVertex(*it, p);
        vIds[*it] = broken.AppendVertex(p);
    }
    unsigned n = 0;
    for (auto it = sphere.TrianglesBegin(); it != sphere.TrianglesEnd(); ++it, ++n) {
        unsigned v[3];
        sphere.GetTriangle(*it, v);
        if (n % 200 == 5) {
            continue;
        }
        if (n % 29 == 11) {
            std::swap(v[1], v[2]);
        }
        broken.AppendTriangle(vIds[v[0]], vIds[v[1]], vIds[v[2]]);
    }
    return broken;
}

// The same download with no triangle missing: closed, but every 29th
// triangle wound against its neighbours.
xgm::VFTriangleMesh FlippedSphere()
{
    xgm::VFTriangleMesh sphere;
    usermodels::AddLatLongSphere(sphere, 30, 40, 10.0f);
    xgm::VFTriangleMesh flipped;
    std::vector<unsigned> vIds(sphere.GetMaxVertexID(), xgm::IMesh::InvalidID);
    for (auto it = sphere.VerticesBegin(); it != sphere.VerticesEnd(); ++it) {
        Wm4::Vector3f p;
        sphere.GetVertex(*it, p);
        vIds[*it] = flipped.AppendVertex(p);
    }
    unsigned n = 0;
    for (auto it = sphere.TrianglesBegin(); it != sphere.TrianglesEnd(); ++it, ++n) {
        unsigned v[3];
        sphere.GetTriangle(*it, v);
        if (n % 29 == 11) {
            std::swap(v[1], v[2]);
        }
        flipped.AppendTriangle(vIds[v[0]], vIds[v[1]], vIds[v[2]]);
    }
    return flipped;
}

// A broken scan as users download it, a million triangles in three shells:
// a 500 x 1000 latitude-longitude sphere 20 mm across, a coarse CAD box and
// a small sphere beside it, with holes (60 triangles in a row missing out of
// every 20,000: the program fills holes of one triangle as it opens a file)
// and every 101st triangle wound the wrong way.
xgm::VFTriangleMesh BrokenMillionTriangleDownload(unsigned nHoleEvery = 20000)
{
    xgm::VFTriangleMesh shells;
    usermodels::AddLatLongSphere(shells, 500, 1000, 10.0f);
    usermodels::AddCoarseBox(shells, Wm4::Vector3f(14, -3, -3), Wm4::Vector3f(20, 3, 3));
    usermodels::AddLatLongSphere(shells, 12, 16, 2.0f, Wm4::Vector3f(-15, 0, 0));
    xgm::VFTriangleMesh broken;
    std::vector<unsigned> vIds(shells.GetMaxVertexID(), xgm::IMesh::InvalidID);
    for (auto it = shells.VerticesBegin(); it != shells.VerticesEnd(); ++it) {
        Wm4::Vector3f p;
        shells.GetVertex(*it, p);
        vIds[*it] = broken.AppendVertex(p);
    }
    unsigned n = 0;
    for (auto it = shells.TrianglesBegin(); it != shells.TrianglesEnd(); ++it, ++n) {
        unsigned v[3];
        shells.GetTriangle(*it, v);
        if (n % nHoleEvery >= 500 && n % nHoleEvery < 560) {
            continue;
        }
        if (n % 101 == 7) {
            std::swap(v[1], v[2]);
        }
        broken.AppendTriangle(vIds[v[0]], vIds[v[1]], vIds[v[2]]);
    }
    return broken;
}

// The box round the triangles' corners: min then max.
std::array<Point, 2> Bounds(const std::vector<Triangle>& v)
{
    std::array<Point, 2> box{Point{1e30f, 1e30f, 1e30f}, Point{-1e30f, -1e30f, -1e30f}};
    for (const Triangle& t : v) {
        for (const Point& p : t) {
            for (size_t k = 0; k < 3; ++k) {
                box[0][k] = std::min(box[0][k], p[k]);
                box[1][k] = std::max(box[1][k], p[k]);
            }
        }
    }
    return box;
}

// The triangles' area.
double Area(const std::vector<Triangle>& v)
{
    double dArea = 0.0;
    for (const Triangle& t : v) {
        double a[3], b[3];
        for (size_t k = 0; k < 3; ++k) {
            a[k] = double(t[1][k]) - double(t[0][k]);
            b[k] = double(t[2][k]) - double(t[0][k]);
        }
        const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        dArea += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    return dArea;
}

// Edges that two triangles run along the same way (one of them wound
// against its neighbours), the ends matched by place.
size_t WindingClashes(const std::vector<Triangle>& v)
{
    std::vector<std::pair<Point, Point>> vEdges;
    vEdges.reserve(3 * v.size());
    for (const Triangle& t : v) {
        for (int k = 0; k < 3; ++k) {
            vEdges.emplace_back(t[size_t(k)], t[size_t((k + 1) % 3)]);
        }
    }
    std::sort(vEdges.begin(), vEdges.end());
    size_t n = 0;
    for (size_t i = 0; i < vEdges.size();) {
        size_t j = i + 1;
        while (j < vEdges.size() && vEdges[j] == vEdges[i]) {
            ++j;
        }
        n += j - i > 1 ? 1 : 0;
        i = j;
    }
    return n;
}

class PrintPrepFaultsWindowTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (!fc::test::HasDisplay()) {
            return;
        }
        // The back end and the printers as a fresh start finds them.
        Bwx::testing::DropState();
        PrintersData::DiscardInstance();
        prx::PRXTool::DiscardStateSnapshot();
        m_sBackToModelling = Config::GetInstance()->GetDialogActiveOption(2);
        Config::GetInstance()->SetDialogActiveOption(2, QStringLiteral("Yes"));
    }
    void TearDown() override
    {
        if (fc::test::HasDisplay()) {
            Config::GetInstance()->SetDialogActiveOption(2, m_sBackToModelling);
        }
        WindowTest::TearDown();
        PrintersData::DiscardInstance();
    }

    static fc::QPRXPanelWidget* Panel() { return fc::UIManager::GetInstance()->GetPrintPanel(); }
    template <class T>
    static T* Find(const char* pName)
    {
        fc::QPRXPanelWidget* pPanel = Panel();
        return pPanel != nullptr ? pPanel->findChild<T*>(QString::fromLatin1(pName)) : nullptr;
    }
    void Open(const xgm::VFTriangleMesh& mesh, const char* pName)
    {
        const QString sPath = fc::test::NewTestFolder() + QLatin1Char('/') + QString::fromLatin1(pName);
        fc::test::WriteMeshSTL(sPath, mesh);
        ShowForEditing(true);
        ASSERT_EQ(Window()->OpenFileAtStartup(sPath, false), 1);
        QApplication::processEvents();
    }
    void ClickPrint()
    {
        fc::QToolbarButton* pButton = nullptr;
        for (fc::QToolbarButton* p : WindowAndViewWidgetsOf<fc::QToolbarButton>()) {
            if (p->toolTip() == QStringLiteral("3D Print")) {
                pButton = p;
            }
        }
        ASSERT_NE(pButton, nullptr);
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(Window()->IsPrxContextCurrent());
        ASSERT_NE(PrintTool(), nullptr);
        ASSERT_NE(Panel(), nullptr);
    }
    std::shared_ptr<fc::ToolManager> Manager() { return Window()->GetSceneUIContext()->GetToolManager(); }
    std::shared_ptr<prx::PRXTool> PrintTool()
    {
        return std::dynamic_pointer_cast<prx::PRXTool>(Manager()->GetActiveTool());
    }
    void Click(const char* pName)
    {
        auto* pButton = Find<QPushButton>(pName);
        ASSERT_NE(pButton, nullptr) << pName;
        ASSERT_TRUE(pButton->isEnabled()) << pName;
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The side panel's Export tile into a fresh folder; the triangles of the
    // file written.
    std::vector<Triangle> Export()
    {
        const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/download.stl");
        ExportDialog dialog(sPath);
        fc::test::RecordingModalBoxes boxes;
        Click("ExportTile");
        EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
        std::vector<Triangle> v;
        EXPECT_TRUE(ReadBinaryStl(sPath, v)) << sPath.toStdString();
        return v;
    }
    // The bed as the view draws it now.
    prx::PrinterBedGeometry DrawnBed()
    {
        prx::PrinterBedInputs inputs;
        EXPECT_TRUE(prx::GatherPrinterBedInputs(prx::GetPrinterBed(), *Manager(), true, inputs));
        return prx::ComputePrinterBedGeometry(inputs);
    }
    // Pixels of the view that the bed's drawing changes.
    int BedPixels()
    {
        Config* pConfig = Config::GetInstance();
        const bool bDraw = pConfig->GetDrawPrintBed();
        pConfig->SetDrawPrintBed(true);
        const std::vector<unsigned char> vWith = ReadViewFrame();
        pConfig->SetDrawPrintBed(false);
        const std::vector<unsigned char> vWithout = ReadViewFrame();
        pConfig->SetDrawPrintBed(bDraw);
        int n = 0;
        for (size_t i = 0; i + 3 < vWith.size() && i + 3 < vWithout.size(); i += 4) {
            n += std::abs(vWith[i] - vWithout[i]) + std::abs(vWith[i + 1] - vWithout[i + 1]) +
                             std::abs(vWith[i + 2] - vWithout[i + 2]) >=
                         24
                     ? 1
                     : 0;
        }
        return n;
    }

    // Answers the export dialog with a path under the STL filter.
    class ExportDialog : public fc::IFileDialogPresenter
    {
    public:
        explicit ExportDialog(QString sPath) : m_sPath(std::move(sPath)), m_pPrevious(fc::SetFileDialogPresenter(this))
        {
        }
        ~ExportDialog() override { fc::SetFileDialogPresenter(m_pPrevious); }
        QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
        QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return m_sPath; }
        QString GetSaveFileNameAndFilter(QWidget*, const QString&, const QString&, const QString&,
                                         QString& sSelectedFilter) override
        {
            sSelectedFilter = QStringLiteral("STL (*.stl)");
            return m_sPath;
        }

    private:
        QString m_sPath;
        fc::IFileDialogPresenter* m_pPrevious;
    };

    QString m_sBackToModelling;
};

// A broken million-triangle download, opened from its STL file and
// exported as it was opened, first with File > Export in modelling, then
// from print preparation's side panel: the print export writes what the
// modelling export does. As many triangles, the same open edges (those of
// the missing triangles: the wrongly wound ones still meet their
// neighbours), the same wrongly wound triangles, the same area, and the
// same size in millimetres (the file's: the print objects stand on the bed,
// so only their place differs).
TEST_F(PrintPrepFaultsWindowTest, ABrokenMillionTriangleDownloadIsExportedAsTheModellingExportWritesIt)
{
    REQUIRE_DISPLAY();
    Open(BrokenMillionTriangleDownload(), "broken_scan.stl");
    const QString sModelling = fc::test::NewTestFolder() + QStringLiteral("/modelling.stl");
    {
        ExportDialog dialog(sModelling);
        fc::test::RecordingModalBoxes boxes;
        QTest::keySequence(Window(), QKeySequence(Qt::CTRL + Qt::Key_E));
        QApplication::processEvents();
        EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    }
    std::vector<Triangle> vModelling;
    ASSERT_TRUE(ReadBinaryStl(sModelling, vModelling)) << sModelling.toStdString();
    ASSERT_GT(vModelling.size(), 990000u);

    ClickPrint();
    const std::vector<Triangle> vWritten = Export();
    EXPECT_EQ(vWritten.size(), vModelling.size());
    EXPECT_EQ(OpenEdges(vWritten), OpenEdges(vModelling));
    EXPECT_GT(OpenEdges(vModelling), 2000u) << "the holes are open";
    EXPECT_EQ(WindingClashes(vWritten), WindingClashes(vModelling));
    EXPECT_GT(WindingClashes(vModelling), 9000u) << "the wrongly wound triangles clash";
    EXPECT_NEAR(Area(vWritten), Area(vModelling), 1e-4 * Area(vModelling));
    const std::array<Point, 2> written = Bounds(vWritten), modelling = Bounds(vModelling);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(written[1][k] - written[0][k], modelling[1][k] - modelling[0][k], 1e-3f) << k;
    }
}

// The side panel's Repair on the broken download, then its export: the file
// holds every triangle of the repaired model the view shows (as the
// modelling export would write it), with no edge open.
TEST_F(PrintPrepFaultsWindowTest, ARepairedDownloadIsExportedWholeAndClosed)
{
    REQUIRE_DISPLAY();
    Open(BrokenSphere(), "broken_sphere.stl");
    ClickPrint();
    const std::shared_ptr<fc::MeshSO> pObject = PrintTool()->GetPrintObjects().front();
    {
        fc::test::RecordingModalBoxes boxes;
        Click("RepairButton");
        EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    }
    ASSERT_TRUE(PrintTool()->IsRepaired(pObject));
    const std::vector<Triangle> vShown = TrianglesOf(*pObject->GetSurface()->GetMesh());
    EXPECT_EQ(OpenEdges(vShown), 0u);
    const std::vector<Triangle> vWritten = Export();
    EXPECT_EQ(vWritten.size(), vShown.size());
    EXPECT_EQ(OpenEdges(vWritten), 0u);
}

// A closed download with triangles wound against their neighbours is not
// shown as repaired on entry; the side panel's Repair turns them to agree
// and then shows it repaired.
TEST_F(PrintPrepFaultsWindowTest, AModelWithFlippedTrianglesIsNotShownRepairedUntilRepaired)
{
    REQUIRE_DISPLAY();
    Open(FlippedSphere(), "flipped_sphere.stl");
    ClickPrint();
    const std::shared_ptr<fc::MeshSO> pObject = PrintTool()->GetPrintObjects().front();
    ASSERT_GT(WindingClashes(TrianglesOf(*pObject->GetSurface()->GetMesh())), 0u);
    auto* pButton = Find<QPushButton>("RepairButton");
    ASSERT_NE(pButton, nullptr);
    EXPECT_FALSE(PrintTool()->IsRepaired(pObject));
    EXPECT_NE(pButton->text().toStdString(), "      Model Repaired");
    {
        fc::test::RecordingModalBoxes boxes;
        Click("RepairButton");
        EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    }
    EXPECT_TRUE(PrintTool()->IsRepaired(pObject));
    EXPECT_EQ(pButton->text().toStdString(), "      Model Repaired");
    const std::vector<Triangle> vShown = TrianglesOf(*pObject->GetSurface()->GetMesh());
    EXPECT_EQ(WindingClashes(vShown), 0u);
    EXPECT_EQ(OpenEdges(vShown), 0u);
}

// Units "in" on the Transform page: the objects keep their size in the
// world, and so does the bed beside them; its build box is drawn as large
// as before. "mm" gives the bed back as it was.
TEST_F(PrintPrepFaultsWindowTest, UnitsInKeepsTheBedAndTheModelInOneScale)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh box;
    usermodels::AddCoarseBox(box, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20));
    Open(box, "cad_box.stl");
    ClickPrint();
    Click("TransformButton");
    ASSERT_EQ(Panel()->GetPage(), fc::QPRXPanelWidget::TransformPage);
    auto* pUnits = Find<QCustomCombobox>("UnitsCombo");
    ASSERT_NE(pUnits, nullptr);
    ASSERT_EQ(pUnits->text().toStdString(), "mm");
    const std::shared_ptr<fc::MeshSO> pObject = PrintTool()->GetPrintObjects().front();

    const prx::PrinterBedGeometry mm = DrawnBed();
    const Wm4::AxisAlignedBox3f bedMillimetres = prx::GetPrinterBed()->GetBuildVolumeBox(false);
    const float fBedWidth = bedMillimetres.Max[0] - bedMillimetres.Min[0];
    ASSERT_GT(fBedWidth, 50.0f);
    EXPECT_NEAR((mm.vMax[0] - mm.vMin[0]) * prx::GetMillimetreScale(Manager().get()), fBedWidth, 1e-3f * fBedWidth);
    const int nMillimetrePixels = BedPixels();
    ASSERT_GT(nMillimetrePixels, 1000) << "the bed is seen";

    pUnits->setCurrentIndex(2);
    QApplication::processEvents();
    ASSERT_EQ(pUnits->text().toStdString(), "in");
    ASSERT_EQ(Manager()->GetSceneUnits(), 2);
    const float s = prx::GetMillimetreScale(Manager().get());
    const prx::PrinterBedGeometry in = DrawnBed();
    EXPECT_NEAR((in.vMax[0] - in.vMin[0]) * s, fBedWidth, 1e-3f * fBedWidth) << "the bed in millimetres";
    const Wm4::AxisAlignedBox3f model = pObject->GetSurface()->GetMesh()->GetBounds();
    EXPECT_NEAR((model.Max[0] - model.Min[0]) * s, 20.0f, 1e-3f) << "the model in millimetres";
    // The model stands inside the drawn build box, which the view shows as
    // large as before.
    for (int k = 0; k < 3; k += 2) {
        EXPECT_LE(in.vMin[k], model.Min[k]) << k;
        EXPECT_GE(in.vMax[k], model.Max[k]) << k;
    }
    EXPECT_FALSE(in.vEdges.empty());
    EXPECT_GT(BedPixels(), nMillimetrePixels * 3 / 4) << "the build box drawn at its size";

    pUnits->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_EQ(Manager()->GetSceneUnits(), 3);
    const prx::PrinterBedGeometry back = DrawnBed();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(back.vMin[k], mm.vMin[k], 1e-3f * fBedWidth) << k;
        EXPECT_NEAR(back.vMax[k], mm.vMax[k], 1e-3f * fBedWidth) << k;
    }
}

// The overhang tool started from the side panel's supports gear: Escape
// ends it as its Cancel does, back to print preparation with the model.
TEST_F(PrintPrepFaultsWindowTest, EscapeInTheOverhangToolGoesBackToPrintPreparation)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh bracket;
    usermodels::AddCoarseBox(bracket, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(40, 6, 30));
    usermodels::AddCoarseBox(bracket, Wm4::Vector3f(0, 0, 24), Wm4::Vector3f(40, 30, 30));
    Open(bracket, "l_bracket.stl");
    ClickPrint();
    Click("SupportToolsButton");
    ASSERT_NE(std::dynamic_pointer_cast<fc::OverhangTool>(Manager()->GetActiveTool()), nullptr);

    QTest::keyClick(Window(), Qt::Key_Escape);
    QApplication::processEvents();
    FC_ASSERT_EVENTUALLY(PrintTool() != nullptr, 5000);
    EXPECT_TRUE(Window()->IsPrxContextCurrent());
    EXPECT_EQ(PrintTool()->GetPrintObjects().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<fc::OverhangTool>(Manager()->GetActiveTool()), nullptr);

    // In print preparation itself Escape stays the side panel's: it leaves
    // the Transform page and keeps the print context.
    Click("TransformButton");
    ASSERT_EQ(Panel()->GetPage(), fc::QPRXPanelWidget::TransformPage);
    QTest::keyClick(Window(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_NE(Panel()->GetPage(), fc::QPRXPanelWidget::TransformPage);
    EXPECT_TRUE(Window()->IsPrxContextCurrent());
    EXPECT_NE(PrintTool(), nullptr);
}

}  // namespace


namespace {

// The mesh as a plain OBJ file, as modelling programs write parts.
bool WriteObj(const QString& sPath, const xgm::VFTriangleMesh& mesh)
{
    QFile file(sPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream out(&file);
    std::map<unsigned, unsigned> number;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p;
        mesh.GetVertex(*it, p);
        out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
        number[*it] = unsigned(number.size()) + 1;
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        unsigned t[3];
        mesh.GetTriangle(*it, t);
        out << "f " << number[t[0]] << ' ' << number[t[1]] << ' ' << number[t[2]] << '\n';
    }
    return out.status() == QTextStream::Ok;
}

// The import and scale questions answered as a user who appends parts
// answers them, given back as they were afterwards.
class AppendingImports
{
public:
    AppendingImports()
        : m_sImport(Config::GetInstance()->GetDialogActiveOption(1)),
          m_sScale(Config::GetInstance()->GetDialogActiveOption(3))
    {
        Config::GetInstance()->SetDialogActiveOption(1, QStringLiteral("Append"));
        Config::GetInstance()->SetDialogActiveOption(3, QStringLiteral("No"));
    }
    ~AppendingImports()
    {
        Config::GetInstance()->SetDialogActiveOption(1, m_sImport);
        Config::GetInstance()->SetDialogActiveOption(3, m_sScale);
    }

private:
    QString m_sImport, m_sScale;
};

// The objects' names, in order.
template <class T>
std::vector<std::wstring> Names(const std::vector<std::shared_ptr<T>>& vObjects)
{
    std::vector<std::wstring> vNames;
    for (const std::shared_ptr<T>& pObject : vObjects) {
        vNames.push_back(pObject != nullptr ? pObject->GetName() : std::wstring(L"(none)"));
    }
    return vNames;
}

class HiddenSourcePrintWindowTest : public PrintPrepFaultsWindowTest
{
protected:
    std::shared_ptr<fc::Scene> Scene() { return Window()->GetSceneUIContext()->GetScene(); }
    std::shared_ptr<fc::MeshSO> Named(const wchar_t* pName)
    {
        return std::dynamic_pointer_cast<fc::MeshSO>(Scene()->FindObjectByName(pName));
    }
    // The Edit palette's row, then its Accept.
    void EditAndAccept(const char* pRow, int nTool)
    {
        fc::UIManager::GetInstance()->updateActionBarForActiveSelection();
        QPushButton* pButton = EditPaletteButton(QString::fromLatin1(pRow));
        ASSERT_NE(pButton, nullptr) << pRow;
        ASSERT_TRUE(pButton->isEnabled()) << pRow;
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(Manager()->GetActiveToolType(), nTool) << pRow;
        if (auto pSolid = std::dynamic_pointer_cast<fc::MakeSolidTool>(Manager()->GetActiveTool())) {
            // A coarser solid than the default, as its density entries set it.
            pSolid->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kSolidResolution, 64);
            pSolid->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kMeshResolution, 64);
        }
        Window()->OnAccept();
        QApplication::processEvents();
        ASSERT_EQ(Manager()->GetActiveTool(), nullptr) << pRow;
    }
    // The side panel's Export tile, the files it wrote into a fresh folder
    // under the name "print.stl", in order of their names.
    std::string ExportFiles(QString& sFolder)
    {
        sFolder = fc::test::NewTestFolder();
        ExportDialog dialog(sFolder + QStringLiteral("/print.stl"));
        fc::test::RecordingModalBoxes boxes;
        Click("ExportTile");
        EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
        return QDir(sFolder).entryList(QDir::Files, QDir::Name).join(QLatin1Char(' ')).toStdString();
    }
    // A sphere (40 x 60, 10 mm radius, resting on the floor) and a coarse
    // CAD box through its side, written as "part_a.obj" and "part_b.obj" and
    // imported one after the other with File > Import, the second appended.
    void ImportSphereAndBox()
    {
        const QString sFiles = fc::test::NewTestFolder();
        xgm::VFTriangleMesh sphere, box;
        usermodels::AddLatLongSphere(sphere, 40, 60, 10.0f, Wm4::Vector3f(0, 0, 10));
        usermodels::AddCoarseBox(box, Wm4::Vector3f(4, -5, 2), Wm4::Vector3f(24, 5, 12));
        ASSERT_TRUE(WriteObj(sFiles + QStringLiteral("/part_a.obj"), sphere));
        ASSERT_TRUE(WriteObj(sFiles + QStringLiteral("/part_b.obj"), box));
        ShowForEditing(true);
        {
            const AppendingImports answers;
            fc::test::ScriptedFileDialogs dialogs;
            dialogs.qPaths = {sFiles + QStringLiteral("/part_a.obj"), sFiles + QStringLiteral("/part_b.obj")};
            fc::test::RecordingModalBoxes boxes;
            QAction* pImport = MenuBarItem(QStringLiteral("File"), QStringLiteral("Import"));
            ASSERT_NE(pImport, nullptr);
            pImport->trigger();
            QApplication::processEvents();
            pImport->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
        }
        ASSERT_EQ(Scene()->GetObjects().size(), 2u);
    }
    fc::QObjectItemWidget* ListRow(const std::shared_ptr<fc::SceneObject>& pObject)
    {
        fc::QSceneGraphWidget* pList = Window()->GetPRXObjectBrowser();
        if (pList == nullptr) {
            return nullptr;
        }
        for (int i = 0; i < pList->GetRowCount(); ++i) {
            if (pList->GetRowObject(i) == pObject) {
                return pList->GetRow(i);
            }
        }
        return nullptr;
    }
};

// The parts of a print as a user brings them: a sphere (40 x 60, 10 mm
// radius, resting on the floor) and a coarse CAD box through its side,
// imported one after the other from OBJ files. Plane Cut leaves half the
// sphere, Make Solid makes it solid and hides the cut half, Boolean Union
// joins the solid and the box. In print preparation the hidden half is in
// the list, crossed out, and not selected: the union is. Add Supports
// supports the union, the export writes the union and its supports alone
// (no combined file: one part prints). Shown in the list, the half takes
// part again. Back in modelling the union is the selection, which the
// Edit palette's tools take.
TEST_F(HiddenSourcePrintWindowTest, MakeSolidsHiddenSourceIsNotSelectedSupportedOrExportedUntilShown)
{
    REQUIRE_DISPLAY();
    ImportSphereAndBox();
    if (HasFatalFailure()) {
        return;
    }
    const std::shared_ptr<fc::MeshSO> pSphere = Named(L"part_a.obj"), pBox = Named(L"part_b.obj");
    ASSERT_NE(pSphere, nullptr);
    ASSERT_NE(pBox, nullptr);
    const unsigned nSphereTriangles = pSphere->GetSurface()->GetMesh()->GetTriangleCount();

    Scene()->SelectObject(pSphere, false, true);
    EditAndAccept("Plane Cut", fc::ToolTypeId::SimpleCutSO);
    ASSERT_LT(pSphere->GetSurface()->GetMesh()->GetTriangleCount(), nSphereTriangles);
    Scene()->SelectObject(pSphere, false, true);
    EditAndAccept("Make Solid", fc::ToolTypeId::MakeSolid);
    const std::shared_ptr<fc::MeshSO> pSolid = Named(L"part_a.obj (solid)");
    ASSERT_NE(pSolid, nullptr);
    ASSERT_FALSE(pSphere->IsVisible()) << "Make Solid hides its source";
    Scene()->SelectObject(pSolid, false, true);
    Scene()->SelectObject(pBox, false, false);
    EditAndAccept("Boolean Union", fc::ToolTypeId::Boolean);
    ASSERT_EQ(Scene()->GetObjects().size(), 2u) << "the hidden half and the union";

    ClickPrint();
    const std::vector<std::shared_ptr<fc::MeshSO>> vPrint = PrintTool()->GetPrintObjects();
    ASSERT_EQ(vPrint.size(), 2u) << "the hidden half stays in the list";
    const std::shared_ptr<fc::MeshSO> pHidden = vPrint[0]->IsVisible() ? vPrint[1] : vPrint[0];
    const std::shared_ptr<fc::MeshSO> pUnion = vPrint[0]->IsVisible() ? vPrint[0] : vPrint[1];
    ASSERT_FALSE(pHidden->IsVisible());
    ASSERT_TRUE(pUnion->IsVisible());
    const std::vector<std::wstring> vUnion{pUnion->GetName()};
    EXPECT_EQ(Names(Scene()->GetSelection()), vUnion);
    EXPECT_EQ(Names(PrintTool()->GetSelectedObjects()), vUnion);
    fc::QObjectItemWidget* pHiddenRow = ListRow(pHidden);
    ASSERT_NE(pHiddenRow, nullptr);
    EXPECT_TRUE(pHiddenRow->IsVisibilityChecked()) << "crossed out";
    EXPECT_FALSE(pHiddenRow->IsSelected());

    fc::test::RecordingModalBoxes boxes;
    Click("SupportButton");
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    EXPECT_TRUE(PrintTool()->HasSupports(pUnion)) << "the shown union gets the supports";
    EXPECT_FALSE(PrintTool()->HasSupports(pHidden));
    std::shared_ptr<xgm::GSurface> pSupports;
    ASSERT_TRUE(PrintTool()->GetSupportSurface(pUnion, pSupports));
    const unsigned nSupports = pSupports->GetMesh()->GetTriangleCount();
    EXPECT_EQ(PrintTool()->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount(), nSupports);

    QString sFolder;
    EXPECT_EQ(ExportFiles(sFolder), "print.stl") << "one part prints";
    std::vector<Triangle> vWritten;
    EXPECT_TRUE(ReadBinaryStl(sFolder + QStringLiteral("/print.stl"), vWritten));
    EXPECT_EQ(vWritten.size(), size_t(pUnion->GetSurface()->GetMesh()->GetTriangleCount() + nSupports));

    // Shown in the list, the half takes part again: it can be selected and
    // is exported beside the union.
    QTest::mouseClick(pHiddenRow->GetEyeButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(pHidden->IsVisible());
    pHiddenRow->PressRow(Qt::NoModifier);
    QApplication::processEvents();
    EXPECT_EQ(Names(PrintTool()->GetSelectedObjects()), std::vector<std::wstring>{pHidden->GetName()});
    EXPECT_EQ(ExportFiles(sFolder), "print0.stl print1.stl print_combined.stl");

    QAction* pBack = nullptr;
    for (QAction* pMenu : Window()->menuBar()->actions()) {
        if (pMenu->text() == QStringLiteral("Print") && pMenu->menu() != nullptr) {
            emit pMenu->menu()->aboutToShow();
            for (QAction* pItem : pMenu->menu()->actions()) {
                if (pItem->text() == QStringLiteral("Back to Modelling")) {
                    pBack = pItem;
                }
            }
        }
    }
    ASSERT_NE(pBack, nullptr);
    pBack->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(Window()->IsPrxContextCurrent());
    ASSERT_FALSE(pSphere->IsVisible()) << "modelling keeps what the user hid there";
    ASSERT_EQ(Scene()->GetSelection().size(), 1u) << "the union";
    EXPECT_TRUE(Scene()->GetSelection().front()->IsVisible());
    EXPECT_NE(Scene()->GetSelection().front()->GetName(), pSphere->GetName()) << "not the hidden half";
    // The action bar's categories are live for it (for a hidden selection
    // they are dimmed and a press says "Please select an object which is not
    // a projection target or hidden.").
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->updateActionBarForActiveSelection();
    ASSERT_NE(pUI->GetEditButton(), nullptr);
    EXPECT_TRUE(pUI->GetEditButton()->IsActive()) << "the tools take the selection";
    QPushButton* pMakeSolid = EditPaletteButton(QStringLiteral("Make Solid"));
    ASSERT_NE(pMakeSolid, nullptr);
    EXPECT_TRUE(pMakeSolid->isEnabled());
}

// A print service that prices nothing by itself: its pages and cart work
// without a network answer.
class QuietPrintService : public prx::IPrintService
{
public:
    explicit QuietPrintService(const QString& sName) : IPrintService(sName) {}
    int GetServiceType() const override { return 3; }
    void RequestPrices(prx::ServiceModel*) override {}
    void Initialize() override {}
    void UploadToCart(QList<prx::ServiceModel*>) override {}
};

// Two parts, one of them hidden by the user in print preparation, with the
// online services standing in quietly and the network usable.
class HiddenPartPrintWindowTest : public HiddenSourcePrintWindowTest
{
protected:
    void SetUp() override
    {
        HiddenSourcePrintWindowTest::SetUp();
        if (!fc::test::HasDisplay()) {
            return;
        }
        prx::PrintServicesMgr::DiscardInstance();
        for (const QString& sName : prx::PrintServicesMgr::GetServiceNames()) {
            prx::PrintServicesMgr::SetServiceFactory(
                sName, [sName]() -> prx::IPrintService* { return new QuietPrintService(sName); });
        }
        kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    }
    void TearDown() override
    {
        if (fc::test::HasDisplay()) {
            kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck(nullptr);
            prx::PrintServicesMgr::DiscardInstance();
            for (const QString& sName : prx::PrintServicesMgr::GetServiceNames()) {
                prx::PrintServicesMgr::SetServiceFactory(sName, nullptr);
            }
        }
        HiddenSourcePrintWindowTest::TearDown();
    }
    static prx::PrintServicesMgr* Mgr() { return prx::PrintServicesMgr::Instance(); }

    // A sphere (40 x 60, 10 mm radius, resting on the floor) and a coarse
    // CAD box through its side, imported from OBJ files one after the other,
    // then (with bHideSphere the sphere's eye button in the modelling
    // object browser first) the 3D Print button: the print copies of the two.
    void ImportPartsAndPrint(std::shared_ptr<fc::MeshSO>& pSphere, std::shared_ptr<fc::MeshSO>& pBox,
                             bool bHideSphere = false)
    {
        ImportSphereAndBox();
        if (HasFatalFailure()) {
            return;
        }
        if (bHideSphere) {
            Window()->ShowObjectBrowser();
            fc::QSceneGraphWidget* pBrowser = Window()->GetObjectBrowser();
            ASSERT_NE(pBrowser, nullptr);
            ASSERT_EQ(pBrowser->GetRowCount(), 2);
            for (int i = 0; i < pBrowser->GetRowCount(); ++i) {
                if (pBrowser->GetRowObject(i) == Named(L"part_a.obj")) {
                    QTest::mouseClick(pBrowser->GetRow(i)->GetEyeButton(), Qt::LeftButton);
                    QApplication::processEvents();
                }
            }
            ASSERT_FALSE(Named(L"part_a.obj")->IsVisible());
        }
        PrintAgain(pSphere, pBox);
    }
    // The 3D Print button: the print copies of the two parts.
    void PrintAgain(std::shared_ptr<fc::MeshSO>& pSphere, std::shared_ptr<fc::MeshSO>& pBox)
    {
        ClickPrint();
        pSphere = Named(L"part_a.obj");
        pBox = Named(L"part_b.obj");
        ASSERT_NE(pSphere, nullptr);
        ASSERT_NE(pBox, nullptr);
        ASSERT_TRUE(pBox->IsVisible());
    }
    // The eye button of the object's row in print preparation's list.
    void ClickEye(const std::shared_ptr<fc::SceneObject>& pObject)
    {
        fc::QObjectItemWidget* pRow = ListRow(pObject);
        ASSERT_NE(pRow, nullptr);
        QTest::mouseClick(pRow->GetEyeButton(), Qt::LeftButton);
        QApplication::processEvents();
    }
    // The side panel's printer button, then the flyout's row of the printer
    // or service.
    void ChooseInFlyout(const QString& sName)
    {
        auto* pButton = Find<QPushButton>("PrinterButton");
        ASSERT_NE(pButton, nullptr);
        QTest::mousePress(pButton, Qt::LeftButton);
        QTest::mouseRelease(pButton, Qt::LeftButton);
        ASSERT_NE(Panel()->GetPrinterFlyout(), nullptr);
        fc::QPrinterNameWidget* pRow = nullptr;
        for (fc::QPrinterNameWidget* p : Panel()->GetPrinterFlyout()->findChildren<fc::QPrinterNameWidget*>()) {
            if (p->GetName() == sName) {
                pRow = p;
            }
        }
        ASSERT_NE(pRow, nullptr) << sName.toStdString();
        QTest::mousePress(pRow, Qt::LeftButton);
        QApplication::processEvents();
    }
};

// The sphere hidden with its eye button, a visit to an online service's
// pages, then back to a printer from the flyout. The pages show one model at
// a time, hiding the other, and their cart takes both (so they say: "All
// the objects are already added to Cart"). Leaving them, the sphere the user
// hid is hidden again and the box is shown, whichever model was current:
// the box is the selection; the sphere is neither supported nor exported.
TEST_F(HiddenPartPrintWindowTest, LeavingAServicesPagesKeepsWhatTheUserHidHiddenAndShowsTheRest)
{
    REQUIRE_DISPLAY();
    std::shared_ptr<fc::MeshSO> pSphere, pBox;
    ImportPartsAndPrint(pSphere, pBox);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(pSphere->IsVisible());
    ClickEye(pSphere);
    ASSERT_FALSE(pSphere->IsVisible());
    const QString sPrinter = PrintersData::Instance()->GetActivePrinterName();
    ASSERT_FALSE(sPrinter.isEmpty());
    const std::vector<std::wstring> vBox{pBox->GetName()};
    const struct
    {
        const char* pName;
        int nCurrent;  // in the pages' object box: 0 the sphere, 1 the box
    } cases[] = {{"the box current", 1}, {"the hidden sphere current", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        ChooseInFlyout(QStringLiteral("Shapeways"));
        ASSERT_EQ(Panel()->GetPage(), fc::QPRXPanelWidget::ServicesPage);
        auto* pObjects = Find<QCustomCombobox>("ServiceObjectCombo");
        ASSERT_NE(pObjects, nullptr);
        ASSERT_EQ(pObjects->count(), 2);
        pObjects->setCurrentIndex(c.nCurrent);
        QApplication::processEvents();
        const std::shared_ptr<fc::MeshSO> pCurrent = c.nCurrent == 0 ? pSphere : pBox;
        const std::shared_ptr<fc::MeshSO> pOther = c.nCurrent == 0 ? pBox : pSphere;
        EXPECT_TRUE(pCurrent->IsVisible()) << "the pages show the current model";
        EXPECT_FALSE(pOther->IsVisible()) << "and hide the other";
        for (const std::shared_ptr<fc::MeshSO>& pObject : {pSphere, pBox}) {
            prx::ServiceModel* pModel = Mgr()->FindModel(QString::fromStdWString(pObject->GetName()));
            ASSERT_NE(pModel, nullptr);
            EXPECT_EQ(prx::ServiceCart::Instance()->GetQuantity(pModel), 1) << "in the cart, as the pages say";
        }

        ChooseInFlyout(sPrinter);
        ASSERT_EQ(Panel()->GetPage(), fc::QPRXPanelWidget::PrinterPage);
        ASSERT_FALSE(Mgr()->HasActiveService());
        EXPECT_FALSE(pSphere->IsVisible()) << "hidden by the user, it stays hidden";
        EXPECT_TRUE(pBox->IsVisible());
        ASSERT_NE(ListRow(pSphere), nullptr);
        ASSERT_NE(ListRow(pBox), nullptr);
        EXPECT_TRUE(ListRow(pSphere)->IsVisibilityChecked()) << "crossed out";
        EXPECT_FALSE(ListRow(pBox)->IsVisibilityChecked());
        EXPECT_EQ(Names(Scene()->GetSelection()), vBox);
        EXPECT_EQ(Names(PrintTool()->GetSelectedObjects()), vBox);
    }

    {
        // The box stands on the bed: "No Overhangs!" is all Add Supports says.
        fc::test::RecordingModalBoxes boxes;
        Click("SupportButton");
    }
    EXPECT_FALSE(PrintTool()->HasSupports(pSphere)) << "what the user hid is not supported";
    QString sFolder;
    EXPECT_EQ(ExportFiles(sFolder), "print.stl") << "the box alone prints";
}

// The sphere, selected and supported, hidden and shown again from print
// preparation's View menu and with its keys (Toggle Visibility hides the
// selection, Show All shows every object). Each change reaches the print
// tool as the eye button's does: hidden, the sphere is no selection and its
// supports are not drawn; shown again, it is the selection and they are.
// (Undo has neither a menu item nor a key in print preparation.)
TEST_F(HiddenPartPrintWindowTest, ShowingAndHidingFromTheViewMenuAndItsKeysReachThePrintTool)
{
    REQUIRE_DISPLAY();
    std::shared_ptr<fc::MeshSO> pSphere, pBox;
    ImportPartsAndPrint(pSphere, pBox);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(pSphere->IsVisible());
    const std::vector<std::wstring> vSphere{pSphere->GetName()};
    ASSERT_EQ(Names(PrintTool()->GetSelectedObjects()), vSphere);
    {
        fc::test::RecordingModalBoxes boxes;
        Click("SupportButton");
        EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    }
    ASSERT_TRUE(PrintTool()->HasSupports(pSphere));
    const unsigned nSupports = PrintTool()->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount();
    ASSERT_GT(nSupports, 0u);

    const auto menu = [this](const char* pItem) {
        QAction* pAction = MenuBarItem(QStringLiteral("View"), QString::fromLatin1(pItem));
        ASSERT_NE(pAction, nullptr) << pItem;
        pAction->trigger();
        QApplication::processEvents();
    };
    const auto keys = [this](const QKeySequence& keys) {
        // Where a user's keys go: the widget with the focus (the 3D view).
        QTest::keySequence(QApplication::focusWidget(), keys);
        QApplication::processEvents();
    };
    const struct
    {
        const char* pName;
        std::function<void()> step;
        bool bShown;
    } steps[] = {
        {"View > Toggle Visibility", [&] { menu("Toggle Visibility"); }, false},
        {"View > Show All", [&] { menu("Show All"); }, true},
        {"Ctrl+V", [&] { keys(QKeySequence(Qt::CTRL + Qt::Key_V)); }, false},
        {"Ctrl+Shift+V", [&] { keys(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V)); }, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.pName);
        s.step();
        ASSERT_EQ(pSphere->IsVisible(), s.bShown);
        EXPECT_TRUE(pBox->IsVisible());
        ASSERT_NE(ListRow(pSphere), nullptr);
        EXPECT_EQ(ListRow(pSphere)->IsVisibilityChecked(), !s.bShown);
        EXPECT_EQ(Names(PrintTool()->GetSelectedObjects()), s.bShown ? vSphere : std::vector<std::wstring>{});
        EXPECT_EQ(PrintTool()->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount(), s.bShown ? nSupports : 0u);
        EXPECT_TRUE(PrintTool()->HasSupports(pSphere)) << "kept while hidden";
    }
}

// The sphere hidden in modelling, print preparation, an online service's
// pages, then Print > Back to Modelling straight from them and the 3D Print
// button again: the service is not in use any more, so the sphere the user
// hid is again left out: the box is the selection and prints alone.
TEST_F(HiddenPartPrintWindowTest, BackToModellingFromAServicesPagesEndsTheServiceForTheNextVisit)
{
    REQUIRE_DISPLAY();
    std::shared_ptr<fc::MeshSO> pSphere, pBox;
    ImportPartsAndPrint(pSphere, pBox, true);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_FALSE(pSphere->IsVisible());
    ChooseInFlyout(QStringLiteral("Shapeways"));
    ASSERT_EQ(Panel()->GetPage(), fc::QPRXPanelWidget::ServicesPage);
    QAction* pBack = MenuBarItem(QStringLiteral("Print"), QStringLiteral("Back to Modelling"));
    ASSERT_NE(pBack, nullptr);
    pBack->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(Window()->IsPrxContextCurrent());
    ASSERT_FALSE(Named(L"part_a.obj")->IsVisible()) << "modelling keeps what the user hid there";

    PrintAgain(pSphere, pBox);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_FALSE(Mgr()->HasActiveService());
    EXPECT_EQ(Panel()->GetPage(), fc::QPRXPanelWidget::PrinterPage);
    ASSERT_FALSE(pSphere->IsVisible());
    EXPECT_EQ(Names(PrintTool()->GetSelectedObjects()), std::vector<std::wstring>{pBox->GetName()});
    QString sFolder;
    EXPECT_EQ(ExportFiles(sFolder), "print.stl") << "the box alone prints";
}

// The counts over the view's corner never read as if about another object
// than print preparation's: they are hidden there at each moment its
// selection changes. two_shells.stl, a 12-triangle CAD box of 20 mm and a
// 2,320-triangle sphere of 16 mm in one file, the Edit palette's Separate
// Shells (the sphere is then the selection, counted), then: the 3D Print
// button (the first object shown, the box, is print preparation's selection;
// the sphere's counts stayed shown); Add Supports (the box stands on the
// bed: "No Overhangs!"); a click on the sphere's row of the list; the
// sphere's eye button (hidden, it is no selection) and again (shown, the
// selection again); Print > Back to Modelling (the modelling selection
// counted again).
TEST_F(HiddenPartPrintWindowTest, TheCountsAreHiddenWhilePrintPreparationSelects)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh shells;
    usermodels::AddCoarseBox(shells, Wm4::Vector3f(-45, -10, 0), Wm4::Vector3f(-25, 10, 20));
    usermodels::AddLatLongSphere(shells, 30, 40, 8.0f, Wm4::Vector3f(0, 0, 8));
    ASSERT_EQ(shells.GetTriangleCount(), 12u + 2320u);
    Open(shells, "two_shells.stl");
    if (HasFatalFailure()) {
        return;
    }
    fc::UIManager::GetInstance()->updateActionBarForActiveSelection();
    QPushButton* pSeparate = EditPaletteButton(QStringLiteral("Separate Shells"));
    ASSERT_NE(pSeparate, nullptr);
    ASSERT_TRUE(pSeparate->isEnabled());
    QTest::mouseClick(pSeparate, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(Scene()->GetObjects().size(), 2u);
    std::wstring sBox, sSphere;
    for (const std::shared_ptr<fc::SceneObject>& pObject : Scene()->GetObjects()) {
        const auto pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pObject);
        ASSERT_NE(pMesh, nullptr);
        (pMesh->GetSurface()->GetMesh()->GetTriangleCount() == 12u ? sBox : sSphere) = pMesh->GetName();
    }
    ASSERT_FALSE(sBox.empty());
    ASSERT_FALSE(sSphere.empty());
    ASSERT_EQ(Names(Scene()->GetSelection()), std::vector<std::wstring>{sSphere}) << "Separate Shells selects the sphere";

    // "vertices: V triangles: T" of the named objects of the current scene,
    // and what the panel shows (without the memory a developer set-up adds).
    const auto counts = [this](const std::vector<std::wstring>& vNames) {
        uint64_t nVertices = 0, nTriangles = 0;
        for (const std::wstring& sName : vNames) {
            const auto pMesh = std::dynamic_pointer_cast<fc::MeshSO>(Scene()->FindObjectByName(sName));
            EXPECT_NE(pMesh, nullptr);
            if (pMesh != nullptr) {
                nVertices += pMesh->GetSurface()->GetMesh()->GetVertexCount();
                nTriangles += pMesh->GetSurface()->GetMesh()->GetTriangleCount();
            }
        }
        return "vertices: " + std::to_string(nVertices) + " triangles: " + std::to_string(nTriangles);
    };
    // What the panel shows (nothing while it is hidden).
    const auto shown = [this] {
        fc::QModelStatusText* pText = Window()->GetModelStatusText();
        if (pText == nullptr || !pText->isVisible()) {
            return std::string();
        }
        const QString sText = pText->GetText();
        return sText.left(sText.indexOf(QStringLiteral(" mem:"))).toStdString();
    };
    ASSERT_EQ(shown(), counts({sSphere}));

    const auto press = [this](const std::wstring& sName) {
        fc::QObjectItemWidget* pRow = ListRow(Scene()->FindObjectByName(sName));
        ASSERT_NE(pRow, nullptr);
        QTest::mouseClick(pRow, Qt::LeftButton, Qt::NoModifier, QPoint(pRow->width() / 2, pRow->height() / 2));
        QApplication::processEvents();
    };
    const std::vector<std::wstring> vNone, vBox{sBox}, vSphere{sSphere};
    const struct
    {
        const char* pName;
        std::function<void()> step;
        const std::vector<std::wstring>* pPrintSelection;  // null: back in modelling
    } moments[] = {
        {"the 3D Print button", [&] { ClickPrint(); }, &vBox},
        {"Add Supports",
         [&] {
             fc::test::RecordingModalBoxes boxes;
             Click("SupportButton");
             EXPECT_EQ(boxes.vShown,
                       std::vector<std::string>{"No Overhangs! / This mesh has no overhangs that need to be supported"});
         },
         &vBox},
        {"a click on the sphere's row", [&] { press(sSphere); }, &vSphere},
        {"the sphere's eye button", [&] { ClickEye(Scene()->FindObjectByName(sSphere)); }, &vNone},
        {"the sphere's eye button again", [&] { ClickEye(Scene()->FindObjectByName(sSphere)); }, &vSphere},
        {"Print > Back to Modelling",
         [&] {
             QAction* pBack = MenuBarItem(QStringLiteral("Print"), QStringLiteral("Back to Modelling"));
             ASSERT_NE(pBack, nullptr);
             pBack->trigger();
             QApplication::processEvents();
             ASSERT_FALSE(Window()->IsPrxContextCurrent());
         },
         nullptr},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.pName);
        m.step();
        if (HasFatalFailure()) {
            return;
        }
        if (m.pPrintSelection != nullptr) {
            ASSERT_EQ(Names(PrintTool()->GetSelectedObjects()), *m.pPrintSelection);
            EXPECT_EQ(shown(), "") << "the counts shown in print preparation";
        } else {
            ASSERT_FALSE(Scene()->GetSelection().empty());
            EXPECT_EQ(shown(), counts(Names(Scene()->GetSelection())));
        }
    }
}
}  // namespace
