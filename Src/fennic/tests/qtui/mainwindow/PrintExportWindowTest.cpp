// Print preparation's File > Export in the shown main window over the fake
// flat API: the side panel's export reports "Fennic.PRX.File.Export" and
// writes the print objects through the back end from the "Export Mesh" dialog,
// which starts in the main window's last save folder; with the STL filter two
// objects also go into one combined file, with THING only the single file.
// The print tool's overhang supports in the real print context: one Undo
// per object takes them back. The Print menu's selection items follow the
// selection.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "Core/ToolManager.h"
#include "FakeBwx.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "PrintWindowTest.h"
#include "WindowTestSupport.h"
#include "base/Signal.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintersData.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/AnalyticsSignals.h"
#include "sys/FileDialogs.h"
#include "sys/SettingsLock.h"

namespace {


// A coarse CAD box: eight corners, twelve triangles.
xgm::VFTriangleMesh* BoxMesh(const Wm4::Vector3f& vMin, const Wm4::Vector3f& vMax)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    for (unsigned i = 0; i < 8; ++i) {
        pMesh->AppendVertex(Wm4::Vector3f((i & 1) ? vMax[0] : vMin[0], ((i >> 1) & 1) ? vMax[1] : vMin[1],
                                          ((i >> 2) & 1) ? vMax[2] : vMin[2]));
    }
    const unsigned tris[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& t : tris) {
        pMesh->AppendTriangle(t[0], t[1], t[2]);
    }
    return pMesh;
}

// A column under a wider slab (two overlapping boxes): the slab overhangs.
xgm::VFTriangleMesh* TableTop(float x)
{
    xgm::VFTriangleMesh* pMesh = BoxMesh(Wm4::Vector3f(x, 0, 0), Wm4::Vector3f(x + 4, 10, 4));
    std::unique_ptr<xgm::VFTriangleMesh> pSlab(BoxMesh(Wm4::Vector3f(x - 4, 9, -4), Wm4::Vector3f(x + 8, 11, 8)));
    xgm::IDMap vertexMap(xgm::IDMap::Dense);
    pMesh->InsertMeshAtIDs(*pSlab, vertexMap, nullptr, nullptr, nullptr, nullptr, true);
    return pMesh;
}

// Answers the save dialog with a path and a filter; keeps what it was asked.
class ExportDialogs : public fc::IFileDialogPresenter
{
public:
    ExportDialogs() : m_pPrevious(fc::SetFileDialogPresenter(this)) {}
    ~ExportDialogs() override { fc::SetFileDialogPresenter(m_pPrevious); }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileNameAndFilter(QWidget*, const QString& sTitle, const QString& sFolder, const QString& sFilter,
                                     QString& sSelectedFilter) override
    {
        sAskedTitle = sTitle;
        sAskedFolder = sFolder;
        sAskedFilter = sFilter;
        sSelectedFilter = sPickedFilter;
        return sAnswer;
    }
    QString sAnswer, sPickedFilter;
    QString sAskedTitle, sAskedFolder, sAskedFilter;

private:
    fc::IFileDialogPresenter* m_pPrevious;
};

class PrintExportWindowTest : public fc::test::PrintWindowTest
{
protected:
    void EnterPrintPreparation()
    {
        ASSERT_NE(PrintButton(), nullptr);
        QTest::mouseClick(PrintButton(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(Window()->GetActiveContextName().toStdString(), "PRX");
    }
};

TEST_F(PrintExportWindowTest, ExportWritesTheCombinedFileWithTheStlFilterAndTheSingleOneWithThing)
{
    REQUIRE_DISPLAY();
    QTemporaryDir out;
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("MainWindow/SaveFilePath"), out.path());
    }
    ShowForEditing(true);
    AddSelectedMesh(BoxMesh(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20)));
    AddSelectedMesh(BoxMesh(Wm4::Vector3f(40, 0, 0), Wm4::Vector3f(60, 20, 20)));
    fc::test::RecordingModalBoxes boxes;
    EnterPrintPreparation();

    std::vector<std::string> vSent;
    xgm::ScopedSignalConnection connection(kelGA::CommandWithParamsSignal().Connect(
        [&vSent](const std::string& sName, const kelGA::CMD_PARAMS&) { vSent.push_back(sName); }));
    ExportDialogs dialogs;
    dialogs.sAnswer = out.path() + QStringLiteral("/part.STL");
    dialogs.sPickedFilter = QStringLiteral("STL (*.stl)");
    QAction* pExport = MenuItem(QStringLiteral("File"), QStringLiteral("Export"));
    ASSERT_NE(pExport, nullptr);
    pExport->trigger();
    EXPECT_EQ(vSent, std::vector<std::string>{"Fennic.PRX.File.Export"});
    EXPECT_EQ(dialogs.sAskedFolder, out.path());
    // The fake's printer is a MakerBot, whose software reads THING files.
    EXPECT_EQ(dialogs.sAskedTitle, QStringLiteral("Export Mesh"));
    EXPECT_EQ(dialogs.sAskedFilter, QStringLiteral("STL (*.stl);;THING (*.thing)"));
    EXPECT_TRUE(QFile::exists(out.path() + QStringLiteral("/part.stl")));
    EXPECT_TRUE(QFile::exists(out.path() + QStringLiteral("/part_combined.stl")));

    dialogs.sAnswer = out.path() + QStringLiteral("/part.thing");
    dialogs.sPickedFilter = QStringLiteral("THING (*.thing)");
    pExport->trigger();
    EXPECT_TRUE(QFile::exists(out.path() + QStringLiteral("/part.thing")));
    EXPECT_FALSE(QFile::exists(out.path() + QStringLiteral("/part_combined.thing")));
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();

    // Cancelled: nothing written, nothing told.
    dialogs.sAnswer.clear();
    pExport->trigger();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(boxes.vShown.empty());
}

TEST_F(PrintExportWindowTest, OverhangSupportsInPrintPreparationGoBackOneCtrlZPerObject)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddSelectedMesh(TableTop(0));
    AddSelectedMesh(TableTop(30));
    fc::test::RecordingModalBoxes boxes;
    EnterPrintPreparation();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetPrintObjects().size(), 2u);
    const std::shared_ptr<fc::MeshSO> pFirst = pTool->GetPrintObjects()[0];
    const std::shared_ptr<fc::MeshSO> pSecond = pTool->GetPrintObjects()[1];
    for (const std::shared_ptr<fc::MeshSO>& pObject : pTool->GetPrintObjects()) {
        pTool->SetSelectionFromScene({pObject});
        ASSERT_TRUE(pTool->GenerateSupportsWithOverhangTool(nullptr));
    }
    EXPECT_TRUE(pTool->HasSupports(pFirst) && pTool->HasSupports(pSecond));
    EXPECT_GT(pTool->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount(), 0u);
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();

    Window()->OnUndo();  // what Ctrl+Z runs
    EXPECT_TRUE(pTool->HasSupports(pFirst));
    EXPECT_FALSE(pTool->HasSupports(pSecond));
    Window()->OnUndo();  // what Ctrl+Z runs
    EXPECT_FALSE(pTool->HasSupports(pFirst));
    EXPECT_EQ(pTool->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount(), 0u);
    EXPECT_EQ(PrintTool(), pTool) << "still in print preparation";

    // The selection items of the Print menu follow the selection.
    QAction* pShells = MenuItem(QStringLiteral("Print"), QStringLiteral("Separate Shells"));
    ASSERT_NE(pShells, nullptr);
    EXPECT_TRUE(pShells->isEnabled());
    pTool->SetSelectionFromScene({});
    EXPECT_FALSE(MenuItem(QStringLiteral("Print"), QStringLiteral("Delete From Bed"))->isEnabled());
}

}  // namespace
