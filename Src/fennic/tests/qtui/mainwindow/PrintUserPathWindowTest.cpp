// Print preparation as a user meets it, over the real fabrication back end:
// models opened from STL files as they come (a bumpy 53 mm torus as a scan
// gives it, coarse CAD boxes), the action bar's 3D Print button, the side
// panel's buttons. The supports gear generates supports on the torus and on
// a coarse CAD bracket without a size warning, and its Done keeps every
// support, those Add Supports made before as well; leaving for modelling
// from the gear and printing again places the model anew. A first start logs
// nothing of a missing printers file. The Analysis palette opened from the
// action bar has Deviation and Clearance with exactly two objects selected.
// File > Start Reelcast without the recorder opens its download page, and
// says so when no program can open it. File > Save To Velto without a
// network shows the not-connected box; with the service unreachable the Sign
// In window says so in short words. The side panel's Repair turns an
// inside-out sphere outward. A torus hollowed with the page's wall is
// exported hollow (read back: the cavity's facets, the wall's volume); four
// boxes exported as one name give a file each and the combined file; a
// bracket's export holds the supports the view shows. The
// side panel's Strength colours the analysed part and Slicing draws its
// warnings, each seen in the frame, and both give the view back. Save Scene
// As puts the chosen file's name in the window title, from the modelling
// view and from print preparation.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/ToolManager.h"
#include "AnalysisTools/OverhangTool.h"
#include "EventualAssert.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "UrlCatcher.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "sys/AbstractUI.h"
#include "bwx/BrackwaterTesting.h"
#include "quill/Debug.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PrintExport.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/fcLoginWebView.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintersData.h"
#include "prx/model/PrinterBed.h"
#include "qtui/UIManager.h"
#include "qtui/printpanel/QPRXPanelWidget.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/Config.h"
#include "sys/FileDialogs.h"
#include "sys/UsageCaptureManager.h"

namespace {

using fc::MainWindow;

double Volume(const xgm::VFTriangleMesh& mesh) { return usermodels::SignedVolume(mesh); }

// The meshes of a file as the program's reader reads them, in one.
bool ReadBack(const QString& sPath, xgm::VFTriangleMesh& mesh, std::string& sError)
{
    xgm::MeshFileReader reader(xgm::AbstractUI::ToWString(sPath));
    if (!reader.Read()) {
        sError = reader.GetError();
        return false;
    }
    for (unsigned i = 0; i < reader.GetMeshCount(); ++i) {
        const xgm::VFTriangleMesh& part = *reader.GetMesh(i)->GetMesh();
        std::vector<unsigned> vIds(part.GetMaxVertexID(), 0);
        for (auto it = part.VerticesBegin(); it != part.VerticesEnd(); ++it) {
            Wm4::Vector3f p;
            part.GetVertex(*it, p);
            vIds[*it] = mesh.AppendVertex(p);
        }
        for (auto it = part.TrianglesBegin(); it != part.TrianglesEnd(); ++it) {
            unsigned v[3];
            part.GetTriangle(*it, v);
            mesh.AppendTriangle(vIds[v[0]], vIds[v[1]], vIds[v[2]]);
        }
    }
    return true;
}

class PrintUserPathWindowTest : public fc::test::WindowTest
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

    // The window as start-up leaves it, the file opened as the user opens it.
    void Open(const QString& sPath)
    {
        ShowForEditing(true);
        ASSERT_EQ(Window()->OpenFileAtStartup(sPath, false), 1);
        QApplication::processEvents();
    }
    QString WriteFile(const xgm::VFTriangleMesh& mesh, const char* pName)
    {
        const QString sPath = fc::test::NewTestFolder() + QLatin1Char('/') + QString::fromLatin1(pName);
        fc::test::WriteMeshSTL(sPath, mesh);
        return sPath;
    }
    // The bumpy torus (major radius 20, tube 6: 53 mm across) of nAround x
    // nTube quads as a binary STL.
    QString TorusFile(int nAround, int nTube)
    {
        xgm::VFTriangleMesh mesh;
        usermodels::AddBumpyTorus(mesh, nAround, nTube);
        return WriteFile(mesh, "bumpy_torus.stl");
    }
    fc::QToolbarButton* ToolbarButton(const QString& sToolTip)
    {
        for (fc::QToolbarButton* p : WindowAndViewWidgetsOf<fc::QToolbarButton>()) {
            if (p->toolTip() == sToolTip) {
                return p;
            }
        }
        return nullptr;
    }
    void ClickPrint()
    {
        fc::QToolbarButton* pButton = ToolbarButton(QStringLiteral("3D Print"));
        ASSERT_NE(pButton, nullptr);
        ASSERT_TRUE(pButton->isEnabled());
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(Window()->IsPrxContextCurrent());
        ASSERT_NE(PrintTool(), nullptr);
        ASSERT_NE(Panel(), nullptr);
    }
    std::shared_ptr<fc::ToolManager> Manager() { return Window()->GetSceneUIContext()->GetToolManager(); }
    std::shared_ptr<prx::PRXTool> PrintTool() { return std::dynamic_pointer_cast<prx::PRXTool>(Manager()->GetActiveTool()); }
    void Click(const char* pName)
    {
        auto* pButton = Find<QPushButton>(pName);
        ASSERT_NE(pButton, nullptr) << pName;
        ASSERT_TRUE(pButton->isEnabled()) << pName;
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
    }
    std::shared_ptr<fc::OverhangTool> Gear()
    {
        Click("SupportToolsButton");
        return std::dynamic_pointer_cast<fc::OverhangTool>(Manager()->GetActiveTool());
    }
    // The tool's error boxes, kept instead of shown.
    std::shared_ptr<fc::test::RecordingErrorBoxes> RecordToolBoxes()
    {
        auto pBoxes = std::make_shared<fc::test::RecordingErrorBoxes>();
        Window()->GetSceneUIContext()->GetToolManagerInputHandler()->SetErrorBoxes(pBoxes);
        return pBoxes;
    }

    QString m_sBackToModelling;
};

// Answers the export dialog with a path under the STL filter.
class StlExportDialog : public fc::IFileDialogPresenter
{
public:
    explicit StlExportDialog(QString sPath) : m_sPath(std::move(sPath)), m_pPrevious(fc::SetFileDialogPresenter(this)) {}
    ~StlExportDialog() override { fc::SetFileDialogPresenter(m_pPrevious); }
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

// The models a user brings to supports: the bumpy torus, 53 mm across, and a
// coarse CAD L bracket whose arm overhangs (two boxes of a CAD export, one
// through the other).
struct SupportsCase
{
    const char* pName;
    bool bTorus;
};

class SupportsGearWindowTest : public PrintUserPathWindowTest, public ::testing::WithParamInterface<SupportsCase>
{
protected:
    QString ModelFile()
    {
        if (GetParam().bTorus) {
            return TorusFile(200, 48);
        }
        xgm::VFTriangleMesh mesh;
        // Z up in the file, as CAD programs write it: a standing plate and an
        // arm along its top.
        usermodels::AddCoarseBox(mesh, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(40, 6, 30));
        usermodels::AddCoarseBox(mesh, Wm4::Vector3f(0, 0, 24), Wm4::Vector3f(40, 30, 30));
        return WriteFile(mesh, "l_bracket.stl");
    }
    std::shared_ptr<fc::MeshSO> Object() { return PrintTool()->GetPrintObjects().front(); }
    // The overhang panel's Done, back to a print tool.
    void Done()
    {
        QAbstractButton* pDone = nullptr;
        FC_ASSERT_EVENTUALLY((pDone = ShownButton(QStringLiteral("Done"))) != nullptr, 5000);
        QTest::mouseClick(pDone, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_NE(PrintTool(), nullptr) << "Done goes back to print preparation";
        ASSERT_EQ(PrintTool()->GetPrintObjects().size(), 1u);
    }
};

TEST_P(SupportsGearWindowTest, TheGearGeneratesWhereAddSupportsDoesAndDoneKeepsEverySupport)
{
    REQUIRE_DISPLAY();
    Open(ModelFile());
    ClickPrint();
    ASSERT_EQ(PrintTool()->GetPrintObjects().size(), 1u);
    ASSERT_TRUE(prx::IsActivePrinterExtrusion());
    fc::test::RecordingModalBoxes boxes;
    const std::shared_ptr<fc::test::RecordingErrorBoxes> pToolBoxes = RecordToolBoxes();

    // Add Supports, then the gear and straight back: the supports stay.
    Click("SupportButton");
    ASSERT_TRUE(PrintTool()->HasSupports(Object()));
    const unsigned nAdded = PrintTool()->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount();
    const std::shared_ptr<fc::OverhangTool> pWithSupports = Gear();
    ASSERT_NE(pWithSupports, nullptr);
    EXPECT_TRUE(pWithSupports->HasSupportGeometry()) << "the overhang tool has the supports to edit";
    Done();
    EXPECT_TRUE(PrintTool()->HasSupports(Object())) << "Done keeps the supports Add Supports made";
    EXPECT_EQ(PrintTool()->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount(), nAdded);
    EXPECT_FALSE(Object()->GetSurface()->GetMesh()->GetTriangleCount() == 0);

    // The gear's own supports on the bare model.
    PrintTool()->ClearSupports(PrintTool()->GetPrintObjects());
    ASSERT_FALSE(PrintTool()->HasSupports(Object()));
    const unsigned nBare = Object()->GetSurface()->GetMesh()->GetTriangleCount();
    const std::shared_ptr<fc::OverhangTool> pOverhang = Gear();
    ASSERT_NE(pOverhang, nullptr);
    QAbstractButton* pGenerate = nullptr;
    FC_ASSERT_EVENTUALLY((pGenerate = ShownButton(QStringLiteral("[1] Generate Support"))) != nullptr, 5000);
    ASSERT_TRUE(pGenerate->isEnabled());
    QTest::mouseClick(pGenerate, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(pOverhang->HasSupportGeometry());
    EXPECT_TRUE(pToolBoxes->vShown.empty()) << pToolBoxes->vShown.front();
    Done();
    EXPECT_TRUE(PrintTool()->HasSupports(Object())) << "Done keeps the gear's supports";
    EXPECT_EQ(Object()->GetSurface()->GetMesh()->GetTriangleCount(), nBare) << "the supports are the tool's again";
    EXPECT_TRUE(pToolBoxes->vShown.empty()) << pToolBoxes->vShown.front();
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

std::vector<std::string>& BackEndWarnings()
{
    static std::vector<std::string> warnings;
    return warnings;
}

void KeepBackEndWarning(const std::string& sMessage, const char*, const char*, int)
{
    BackEndWarnings().push_back(sMessage);
}

// A first start has no printers file yet: going into print preparation
// reads the built-in printers without a word in the log.
TEST_F(PrintUserPathWindowTest, AFirstStartIntoPrintPreparationLogsNothingOfAMissingPrintersFile)
{
    REQUIRE_DISPLAY();
    BackEndWarnings().clear();
    const quill::debug::WarningHandler previous = quill::debug::set_warning_handler(KeepBackEndWarning);
    xgm::VFTriangleMesh box;
    usermodels::AddCoarseBox(box, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20));
    Open(WriteFile(box, "box.stl"));
    ClickPrint();
    quill::debug::set_warning_handler(previous);
    EXPECT_FALSE(PrintersData::Instance()->GetPrinterNames().isEmpty());
    for (const std::string& sWarning : BackEndWarnings()) {
        EXPECT_EQ(sWarning.find("printers file"), std::string::npos) << sWarning;
    }
}

// Three boxes of one CAD file, separated into objects from the Edit palette:
// Deviation and Clearance are rows of the Analysis palette with exactly two
// of them selected, and only then.
TEST_F(PrintUserPathWindowTest, TheAnalysisPaletteHasDeviationAndClearanceWithTwoObjectsSelected)
{
    REQUIRE_DISPLAY();
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/three_boxes.stl");
    fc::test::WriteBoxesSTL(sPath, {{0, 0, 0, 10, 10, 10}, {20, 0, 0, 30, 10, 10}, {40, 0, 0, 50, 10, 10}});
    Open(sPath);
    const std::shared_ptr<fc::Scene> pScene = Window()->GetSceneUIContext()->GetScene();
    ASSERT_EQ(pScene->GetObjects().size(), 1u);
    pScene->SelectObject(pScene->GetObjects().front(), false, true);
    QPushButton* pSeparate = EditPaletteButton(QStringLiteral("Separate Shells"));
    ASSERT_NE(pSeparate, nullptr);
    QTest::mouseClick(pSeparate, Qt::LeftButton);
    QApplication::processEvents();
    const std::vector<std::shared_ptr<fc::SceneObject>> vObjects = pScene->GetObjects();
    ASSERT_EQ(vObjects.size(), 3u);
    for (size_t nSelected : {size_t(1), size_t(2), size_t(3)}) {
        SCOPED_TRACE(nSelected);
        pScene->ClearSelection();
        for (size_t i = 0; i < nSelected; ++i) {
            pScene->SelectObject(vObjects[i], false, false);
        }
        ASSERT_EQ(pScene->GetSelection().size(), nSelected);
        // The action bar's Analysis button, as the user opens the palette.
        fc::QToolbarButton* pAnalysis = ToolbarButton(QStringLiteral("Analysis"));
        ASSERT_NE(pAnalysis, nullptr);
        QTest::mouseClick(pAnalysis, Qt::LeftButton);
        QApplication::processEvents();
        for (const char* pRow : {"Deviation", "Clearance"}) {
            QAbstractButton* pButton = ShownButton(QString::fromLatin1(pRow));
            EXPECT_EQ(pButton != nullptr && pButton->isEnabled(), nSelected == 2) << pRow;
        }
    }
}

// Web addresses the desktop is asked to open go to this object; with
// bNoProgram the desktop has no program for them (the open fails).
class DesktopPages : public QObject
{
public:
    explicit DesktopPages(bool bNoProgram)
    {
        // A handler whose slot cannot be called makes the desktop's open fail.
        for (const char* pScheme : {"http", "https"}) {
            if (bNoProgram) {
                QDesktopServices::setUrlHandler(QLatin1String(pScheme), this, "NoSuchSlot");
            } else {
                QDesktopServices::setUrlHandler(QLatin1String(pScheme), &m_Catcher, "Open");
            }
        }
    }
    ~DesktopPages() override
    {
        for (const char* pScheme : {"http", "https"}) {
            QDesktopServices::unsetUrlHandler(QLatin1String(pScheme));
        }
    }
    const std::vector<QUrl>& Opened() const { return m_Catcher.vOpened; }

private:
    fc::test::UrlCatcher m_Catcher;
};

// File > Start Reelcast with no recorder installed opens the recorder's
// download page; when no program can open it, the user is told.
TEST_F(PrintUserPathWindowTest, StartReelcastWithoutTheRecorderOpensItsDownloadPageOrSaysItCannot)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    fc::test::RecordingModalBoxes boxes;
    UsageCaptureManager* pCapture = UsageCaptureManager::GetInstance();
    fc::IUsageCaptureClient* pPrevious = pCapture->SetClient(nullptr);
    QAction* pStart = nullptr;
    for (QAction* pMenu : Window()->menuBar()->actions()) {
        if (pMenu->text() == QStringLiteral("File") && pMenu->menu() != nullptr) {
            emit pMenu->menu()->aboutToShow();
            for (QAction* pItem : pMenu->menu()->actions()) {
                if (pItem->text() == QStringLiteral("Start Reelcast")) {
                    pStart = pItem;
                }
            }
        }
    }
    ASSERT_NE(pStart, nullptr);
    {
        DesktopPages pages(false);
        pStart->trigger();
        ASSERT_EQ(pages.Opened().size(), 1u);
        EXPECT_TRUE(pages.Opened().front().toString().endsWith(QStringLiteral("/Utility/Download")))
            << pages.Opened().front().toString().toStdString();
        EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    }
    {
        DesktopPages pages(true);
        pStart->trigger();
        ASSERT_EQ(boxes.vShown.size(), 1u);
        EXPECT_EQ(boxes.vShown.front(),
                  "Fennic / Reelcast is not installed, and no program was found to open its download page.");
    }
    pCapture->Stop();
    pCapture->SetClient(pPrevious);
}

// File > Save To Velto: with no network the not-connected box and no Sign In
// window; with a network but the service unreachable (nothing listens on the
// loopback port it is at) the Sign In window says so in a short message, not
// the network layer's error page, and closing it saves and signs in nothing.
TEST_F(PrintUserPathWindowTest, SaveToVeltoWithoutTheServiceSaysSoInShortWords)
{
    REQUIRE_DISPLAY();
    fc::test::ClearPendingQuit();
    xgm::VFTriangleMesh box;
    usermodels::AddCoarseBox(box, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20));
    Open(WriteFile(box, "box.stl"));
    quint16 nClosedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        nClosedPort = probe.serverPort();
    }
    Window()->SetApiBase(QStringLiteral("https://127.0.0.1:%1").arg(nClosedPort));
    QAction* pSave = Window()->GetAction(MainWindow::ActSaveToVelto);
    ASSERT_NE(pSave, nullptr);
    kelGA::QMarketplaceManager* pMarket = kelGA::QMarketplaceManager::GetInstance();
    {
        fc::test::RecordingModalBoxes boxes;
        pMarket->SetNetworkAvailabilityCheck([] { return false; });
        pSave->trigger();
        ASSERT_EQ(boxes.vShown.size(), 1u);
        EXPECT_EQ(boxes.vShown.front(), "Fennic / Oops..! you are not connected to internet. Please check your "
                                        "internet connectivity and try again later.");
        EXPECT_EQ(Window()->GetLoginView(), nullptr);
    }
    fc::test::RecordingModalBoxes boxes;
    pMarket->SetNetworkAvailabilityCheck([] { return true; });
    pSave->trigger();
    QPointer<fcLoginWebView> pView = qobject_cast<fcLoginWebView*>(Window()->GetLoginView());
    ASSERT_NE(pView, nullptr);
    QWebFrame* pFrame = pView->GetWebView()->page()->mainFrame();
    QTRY_VERIFY_WITH_TIMEOUT(pFrame->toPlainText().contains(QStringLiteral("could not be reached")), 20000);
    const QString sText = pFrame->toPlainText();
    EXPECT_FALSE(sText.contains(QStringLiteral("QtNetwork"))) << sText.toStdString();
    EXPECT_FALSE(sText.contains(QStringLiteral("127.0.0.1"))) << sText.toStdString();
    EXPECT_TRUE(sText.contains(QStringLiteral("check your internet connection"))) << sText.toStdString();
    pView->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(pView.isNull());
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    EXPECT_FALSE(Window()->IsSignedIn());
    pMarket->SetNetworkAvailabilityCheck(nullptr);
}

// A sphere exported inside out (every facet wound the wrong way, as some
// exporters write a mirrored part): the side panel's Repair turns it outward,
// the volume positive, the facets as many, the view's object what is printed.
TEST_F(PrintUserPathWindowTest, RepairTurnsAnInsideOutSphereOutward)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh sphere;
    usermodels::AddLatLongSphere(sphere, 24, 48, 10.0f);
    xgm::VFTriangleMesh flipped;
    for (auto it = sphere.VerticesBegin(); it != sphere.VerticesEnd(); ++it) {
        Wm4::Vector3f p;
        sphere.GetVertex(*it, p);
        flipped.AppendVertex(p);
    }
    for (auto it = sphere.TrianglesBegin(); it != sphere.TrianglesEnd(); ++it) {
        unsigned v[3];
        sphere.GetTriangle(*it, v);
        flipped.AppendTriangle(v[0], v[2], v[1]);
    }
    ASSERT_LT(Volume(flipped), 0.0);
    Open(WriteFile(flipped, "inside_out_sphere.stl"));
    ClickPrint();
    const std::shared_ptr<fc::MeshSO> pObject = PrintTool()->GetPrintObjects().front();
    const double dBefore = Volume(*pObject->GetSurface()->GetMesh());
    ASSERT_LT(dBefore, 0.0) << "opened as it was written";
    fc::test::RecordingModalBoxes boxes;
    Click("RepairButton");
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    EXPECT_TRUE(PrintTool()->IsRepaired(pObject));
    const xgm::VFTriangleMesh& repaired = *pObject->GetSurface()->GetMesh();
    EXPECT_NEAR(Volume(repaired), -dBefore, 0.02 * -dBefore);
    EXPECT_EQ(usermodels::CountShells(repaired), 1);
}

TEST_F(PrintUserPathWindowTest, AHollowedTorusIsExportedHollow)
{
    REQUIRE_DISPLAY();
    Open(TorusFile(120, 36));
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    const std::shared_ptr<fc::MeshSO> pObject = pTool->GetPrintObjects().front();
    const double dSolid = Volume(*pObject->GetSurface()->GetMesh());
    ASSERT_GT(dSolid, 0.0);
    fc::test::RecordingModalBoxes boxes;

    Click("RepairButton");
    Click("RepairToolsButton");
    ASSERT_EQ(Panel()->GetPage(), fc::QPRXPanelWidget::RepairPage);
    // The wall as the page offers it, the printer's thinnest (1 mm).
    auto* pEdit = Find<QLineEdit>("HollowAmountEdit");
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->text().toStdString(), "01.00");
    auto* pToggle = Find<QAbstractButton>("HollowToggle");
    ASSERT_NE(pToggle, nullptr);
    QTest::mouseClick(pToggle, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(pTool->IsHollowed(pObject));
    const xgm::VFTriangleMesh& shown = *pObject->GetSurface()->GetMesh();
    const double dHollow = Volume(shown);
    ASSERT_LT(dHollow, 0.8 * dSolid) << "the view shows the hollowed torus";
    ASSERT_GT(dHollow, 0.0);
    QPushButton* pDone = nullptr;
    for (QPushButton* pButton : Panel()->findChildren<QPushButton*>()) {
        if (pButton->text() == QStringLiteral("Done") && pButton->isVisible()) {
            pDone = pButton;
        }
    }
    ASSERT_NE(pDone, nullptr);
    QTest::mouseClick(pDone, Qt::LeftButton);
    QApplication::processEvents();

    const QString sFolder = fc::test::NewTestFolder();
    StlExportDialog dialog(sFolder + QStringLiteral("/torus.stl"));
    Click("ExportTile");
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    xgm::VFTriangleMesh written;
    std::string sError;
    ASSERT_TRUE(ReadBack(sFolder + QStringLiteral("/torus.stl"), written, sError)) << sError;
    EXPECT_EQ(written.GetTriangleCount(), shown.GetTriangleCount()) << "the outside and the cavity";
    EXPECT_EQ(usermodels::CountShells(written), 2);
    // The file is in millimetres: the view's volume scaled, a wall's worth.
    const double s = prx::GetMillimetreScale(Manager().get());
    EXPECT_NEAR(Volume(written), dHollow * s * s * s, 1e-3 * dSolid * s * s * s) << "solid: " << dSolid * s * s * s;
}

// Four coarse CAD boxes of different sizes exported from the side panel as
// "packed.stl": the back end's tray writer gives each object a file of its
// own, packed0.stl to packed3.stl, and all of them packed_combined.stl; no
// packed.stl. Each file read back holds one closed box of its volume.
TEST_F(PrintUserPathWindowTest, FourObjectsExportedUnderOneNameGiveAFileEachAndTheCombinedFile)
{
    REQUIRE_DISPLAY();
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/four_boxes.stl");
    fc::test::WriteBoxesSTL(sPath, {{0, 0, 0, 10, 10, 10}, {20, 0, 0, 40, 10, 10}, {50, 0, 0, 60, 30, 10},
                                    {70, 0, 0, 75, 5, 40}});
    Open(sPath);
    const std::shared_ptr<fc::Scene> pScene = Window()->GetSceneUIContext()->GetScene();
    pScene->SelectObject(pScene->GetObjects().front(), false, true);
    QPushButton* pSeparate = EditPaletteButton(QStringLiteral("Separate Shells"));
    ASSERT_NE(pSeparate, nullptr);
    QTest::mouseClick(pSeparate, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(pScene->GetObjects().size(), 4u);
    ClickPrint();
    ASSERT_EQ(PrintTool()->GetPrintObjects().size(), 4u);
    fc::test::RecordingModalBoxes boxes;
    const QString sFolder = fc::test::NewTestFolder();
    StlExportDialog dialog(sFolder + QStringLiteral("/packed.stl"));
    Click("ExportTile");
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    QStringList vExpected{QStringLiteral("packed0.stl"), QStringLiteral("packed1.stl"), QStringLiteral("packed2.stl"),
                          QStringLiteral("packed3.stl"), QStringLiteral("packed_combined.stl")};
    QStringList vWritten = QDir(sFolder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(vWritten, vExpected);

    std::vector<double> vVolumes;
    double dSum = 0.0;
    for (int i = 0; i < 4; ++i) {
        xgm::VFTriangleMesh mesh;
        std::string sError;
        ASSERT_TRUE(ReadBack(sFolder + QStringLiteral("/packed%1.stl").arg(i), mesh, sError)) << sError;
        EXPECT_EQ(mesh.GetTriangleCount(), 12u) << i;
        vVolumes.push_back(Volume(mesh));
        dSum += vVolumes.back();
    }
    std::sort(vVolumes.begin(), vVolumes.end());
    const std::vector<double> vBoxes{1000.0, 1000.0, 2000.0, 3000.0};
    for (size_t i = 0; i < vBoxes.size(); ++i) {
        EXPECT_NEAR(vVolumes[i], vBoxes[i], 1e-3 * vBoxes[i]) << i;
    }
    xgm::VFTriangleMesh combined;
    std::string sError;
    ASSERT_TRUE(ReadBack(sFolder + QStringLiteral("/packed_combined.stl"), combined, sError)) << sError;
    EXPECT_EQ(combined.GetTriangleCount(), 48u);
    EXPECT_NEAR(Volume(combined), dSum, 1e-3 * dSum);
}

// The coarse L bracket with the supports Add Supports made: the export
// holds the bracket and the supports the view shows, and the print tool
// keeps its supports after it.
TEST_F(PrintUserPathWindowTest, TheExportHoldsTheSupportsTheViewShows)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh mesh;
    usermodels::AddCoarseBox(mesh, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(40, 6, 30));
    usermodels::AddCoarseBox(mesh, Wm4::Vector3f(0, 0, 24), Wm4::Vector3f(40, 30, 30));
    Open(WriteFile(mesh, "l_bracket.stl"));
    ClickPrint();
    fc::test::RecordingModalBoxes boxes;
    Click("SupportButton");
    const std::shared_ptr<fc::MeshSO> pObject = PrintTool()->GetPrintObjects().front();
    ASSERT_TRUE(PrintTool()->HasSupports(pObject));
    const unsigned nObject = pObject->GetSurface()->GetMesh()->GetTriangleCount();
    const unsigned nSupports = PrintTool()->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount();
    ASSERT_GT(nSupports, 0u);

    const QString sFolder = fc::test::NewTestFolder();
    StlExportDialog dialog(sFolder + QStringLiteral("/bracket.stl"));
    Click("ExportTile");
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    xgm::VFTriangleMesh written;
    std::string sError;
    ASSERT_TRUE(ReadBack(sFolder + QStringLiteral("/bracket.stl"), written, sError)) << sError;
    EXPECT_EQ(written.GetTriangleCount(), nObject + nSupports);
    EXPECT_TRUE(PrintTool()->HasSupports(pObject)) << "the supports are the tool's again";
    EXPECT_EQ(pObject->GetSurface()->GetMesh()->GetTriangleCount(), nObject);
}

// Pixels whose colour differs clearly between two frames.
int DifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) >= 24 ? 1 : 0;
    }
    return n;
}

// A coarse CAD part as users bring it to print: a block with a fin 0.5 mm
// thin standing on it (thinner than the 1 mm the slicing analysis asks for)
// and a long thin rod (the strength analysis's weak spot). The side panel's
// Strength colours the analysed object, and Slicing draws its warnings over
// the fin; each button's second press gives the view back.
TEST_F(PrintUserPathWindowTest, StrengthColoursAndSlicingWarningsAreDrawnOnTheAnalysedObject)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh part;
    usermodels::AddCoarseBox(part, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(30, 20, 8));
    usermodels::AddCoarseBox(part, Wm4::Vector3f(2, 8, 7.9f), Wm4::Vector3f(28, 8.5f, 20));
    usermodels::AddCoarseBox(part, Wm4::Vector3f(14, 2, 7.9f), Wm4::Vector3f(15.5f, 3.5f, 40));
    Open(WriteFile(part, "fin_and_rod.stl"));
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    fc::test::RecordingModalBoxes boxes;
    Click("RepairToolsButton");
    ASSERT_EQ(Panel()->GetPage(), fc::QPRXPanelWidget::RepairPage);
    const std::vector<unsigned char> vPlain = ReadViewFrame();

    Click("StrengthButton");
    QTRY_VERIFY_WITH_TIMEOUT(pTool->IsStrengthValid(), 20000);
    const std::vector<unsigned char> vStrength = ReadViewFrame();
    EXPECT_GT(DifferingPixels(vPlain, vStrength), 200) << "the strength colours on the object";
    Click("StrengthButton");
    EXPECT_LT(DifferingPixels(vPlain, ReadViewFrame()), 50) << "the colours given back";

    Click("SlicingButton");
    ASSERT_TRUE(pTool->IsSlicingAnalysisOn());
    QTRY_VERIFY_WITH_TIMEOUT(!pTool->GetSliceWarnings().empty(), 20000);
    const std::vector<unsigned char> vSlicing = ReadViewFrame();
    EXPECT_GT(DifferingPixels(vPlain, vSlicing), 50) << "the slice warnings over the fin";
    Click("SlicingButton");
    EXPECT_LT(DifferingPixels(vPlain, ReadViewFrame()), 50) << "the warnings gone";
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

// The gear keeps print preparation's state for its Done; leaving for
// modelling from the overhang tool instead and coming back is a fresh start
// of print preparation, which places the model on the bed anew.
TEST_F(PrintUserPathWindowTest, BackToModellingFromTheGearAndPrintAgainPlacesTheModelAnew)
{
    REQUIRE_DISPLAY();
    Open(TorusFile(120, 36));
    ClickPrint();
    const Wm4::AxisAlignedBox3f placed = PrintTool()->GetPrintObjects().front()->GetSurface()->GetMesh()->GetBounds();
    ASSERT_NE(Gear(), nullptr);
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
    // The model moved in modelling before it is printed again.
    const std::shared_ptr<fc::Scene> pScene = Window()->GetSceneUIContext()->GetScene();
    ASSERT_EQ(pScene->GetObjects().size(), 1u);
    const auto pModel = std::dynamic_pointer_cast<fc::MeshSO>(pScene->GetObjects().front());
    ASSERT_NE(pModel, nullptr);
    xgm::VFTriangleMesh& model = *pModel->GetSurface()->GetMesh();
    for (auto it = model.VerticesBegin(); it != model.VerticesEnd(); ++it) {
        Wm4::Vector3f p;
        model.GetVertex(*it, p);
        model.SetVertex(*it, p + Wm4::Vector3f(3.0f, 2.0f, 1.0f));
    }
    pModel->NotifyMeshChanged(false);
    ClickPrint();
    const Wm4::AxisAlignedBox3f again = PrintTool()->GetPrintObjects().front()->GetSurface()->GetMesh()->GetBounds();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(again.Min[k], placed.Min[k], 1e-3f) << k;
        EXPECT_NEAR(again.Max[k], placed.Max[k], 1e-3f) << k;
    }
}

// Save Scene As from the modelling view (File > Save As) and from print
// preparation (3D Print, Add Supports, File > Save Scene as...) on a sphere
// opened from STL: the chosen file is written and the window title names it
// in place of the STL's name.
struct SaveAsPath
{
    const char* pName;
    bool bPrint;
    const char* pMenuItem;
};

void PrintTo(const SaveAsPath& path, std::ostream* pOut) { *pOut << path.pName; }

class SaveSceneAsWindowTest : public PrintUserPathWindowTest, public ::testing::WithParamInterface<SaveAsPath>
{
};

TEST_P(SaveSceneAsWindowTest, TheTitleNamesTheChosenFile)
{
    REQUIRE_DISPLAY();
    const SaveAsPath& path = GetParam();
    xgm::VFTriangleMesh sphere;
    usermodels::AddLatLongSphere(sphere, 24, 48, 10.0f);
    Open(WriteFile(sphere, "sphere_20k.stl"));
    ASSERT_EQ(Window()->windowTitle().toStdString(), (MainWindow::GetWindowTitle() + " - sphere_20k.stl").toStdString());
    if (path.bPrint) {
        ClickPrint();
        Click("SupportButton");
        ASSERT_TRUE(PrintTool()->HasSupports(PrintTool()->GetPrintObjects().front()));
    }
    fc::test::RecordingModalBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    const QString sScene = fc::test::NewTestFolder() + QStringLiteral("/scene_a.fnx");
    dialogs.qPaths = {sScene};
    QAction* pSaveAs = MenuBarItem(QStringLiteral("File"), QLatin1String(path.pMenuItem));
    ASSERT_NE(pSaveAs, nullptr);
    ASSERT_TRUE(pSaveAs->isEnabled());
    pSaveAs->trigger();
    QApplication::processEvents();

    EXPECT_EQ(dialogs.vTitles, QStringList{QStringLiteral("Save As")});
    EXPECT_TRUE(QFileInfo(sScene).isFile()) << sScene.toStdString();
    EXPECT_EQ(Window()->windowTitle().toStdString(), (MainWindow::GetWindowTitle() + " - scene_a.fnx").toStdString());
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

INSTANTIATE_TEST_SUITE_P(FromEachView, SaveSceneAsWindowTest,
                         ::testing::Values(SaveAsPath{"Modelling", false, "Save As"},
                                           SaveAsPath{"PrintPreparation", true, "Save Scene as..."}),
                         [](const ::testing::TestParamInfo<SaveAsPath>& info) { return std::string(info.param.pName); });

INSTANTIATE_TEST_SUITE_P(UserModels, SupportsGearWindowTest,
                         ::testing::Values(SupportsCase{"BumpyTorus", true}, SupportsCase{"CoarseLBracket", false}),
                         [](const ::testing::TestParamInfo<SupportsCase>& info) { return std::string(info.param.pName); });

}  // namespace
