// The save dialog as a user fills it in the shown window: a 12-triangle CAD
// box opened from STL, Export on the action bar, File > Save As and File >
// Export SVG, Qt's own save dialog (no stand-in) with a filter picked and a
// name typed without its extension ("union1", "v1.2"), Return. The file is
// written under the name with the filter's extension, in that format; a
// typed extension the dialog offers is kept. When the completed name exists,
// the replace question names it; "No" leaves the dialog open and the file as
// it was, "Yes" replaces it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QGLWidget>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "EventualAssert.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "qtui/UIManager.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"
#include "tools/ExportVectorGraphicsTool.h"

namespace {

using fc::MainWindow;

// Plays the user at the modal windows that open, in order: each step is
// handed the active modal window every 20 ms of the event loop until it
// answers true. What acts on a window (a key that accepts it, a button)
// runs from the event loop after the step returns, so that the question it
// opens is seen by the next step. A window that opens when no step is left
// is closed and counted, so that a path that asks more than expected ends.
class ModalUser
{
public:
    using Step = std::function<bool(QWidget*)>;

    ModalUser()
    {
        m_Timer.setInterval(20);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Look(); });
        m_Timer.start();
    }

    void Then(Step step) { m_qSteps.push_back(std::move(step)); }
    bool Done() const { return m_qSteps.empty(); }
    int Unexpected() const { return m_nUnexpected; }
    const std::vector<QString>& Questions() const { return m_vQuestions; }

    // In Qt's save dialog: the folder, the filter, the typed name, Return.
    static Step FillSaveDialog(const QString& sFolder, const QString& sFilter, const QString& sTyped)
    {
        return [=](QWidget* pModal) {
            auto* pDialog = qobject_cast<QFileDialog*>(pModal);
            if (pDialog == nullptr || !pDialog->isVisible()) {
                return false;
            }
            auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            EXPECT_NE(pName, nullptr) << "Qt's own save dialog is shown";
            if (pName == nullptr) {
                pDialog->reject();
                return true;
            }
            pDialog->setDirectory(sFolder);
            if (!sFilter.isEmpty()) {
                auto* pTypes = pDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                EXPECT_NE(pTypes, nullptr);
                const int nIndex = pTypes != nullptr ? pTypes->findText(sFilter) : -1;
                EXPECT_GE(nIndex, 0) << sFilter.toStdString() << " is offered";
                if (nIndex >= 0) {
                    pTypes->setCurrentIndex(nIndex);
                    emit pTypes->activated(nIndex);
                }
            }
            pName->setFocus();
            pName->setText(sTyped);
            QTimer::singleShot(0, pName, [pName] { QTest::keyClick(pName, Qt::Key_Return); });
            return true;
        };
    }

    // The question box: its text kept, the button with the text pressed.
    Step Answer(const QString& sButton)
    {
        return [this, sButton](QWidget* pModal) {
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            if (pBox == nullptr || !pBox->isVisible()) {
                return false;
            }
            m_vQuestions.push_back(pBox->text());
            QAbstractButton* pPress = nullptr;
            for (QAbstractButton* pButton : pBox->buttons()) {
                if (pButton->text().remove(QLatin1Char('&')) == sButton) {
                    pPress = pButton;
                }
            }
            EXPECT_NE(pPress, nullptr) << sButton.toStdString();
            if (pPress == nullptr) {
                pBox->reject();
            } else {
                QTimer::singleShot(0, pPress, [pPress] { pPress->click(); });
            }
            return true;
        };
    }

    // The save dialog is still open (after a "No"): Cancel.
    static Step CancelSaveDialog()
    {
        return [](QWidget* pModal) {
            auto* pDialog = qobject_cast<QFileDialog*>(pModal);
            if (pDialog == nullptr || !pDialog->isVisible()) {
                return false;
            }
            QTimer::singleShot(0, pDialog, [pDialog] { pDialog->reject(); });
            return true;
        };
    }

private:
    void Look()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr || pModal == m_pActed) {
            return;
        }
        if (m_qSteps.empty()) {
            // A window the last steps acted on may still be closing (the
            // save dialog after its question was answered); it counts only
            // when it stays up for half a second.
            if (m_Touched.count(pModal) != 0 && ++m_nLingering < 25) {
                return;
            }
            ++m_nUnexpected;
            if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
                m_vQuestions.push_back(pBox->text());
            }
            m_pActed = pModal;
            QTimer::singleShot(0, pModal, [pModal] { pModal->close(); });
            return;
        }
        m_nLingering = 0;
        if (m_qSteps.front()(pModal)) {
            m_Touched.insert(pModal);
            m_qSteps.pop_front();
            // The same window comes back to a later step only once it was
            // shown again (a dialog left open by "No").
            m_pActed = pModal;
            QTimer::singleShot(0, [this] { m_pActed = nullptr; });
        }
    }

    QTimer m_Timer;
    std::deque<Step> m_qSteps;
    QWidget* m_pActed = nullptr;
    int m_nUnexpected = 0;
    std::set<QWidget*> m_Touched;
    int m_nLingering = 0;
    std::vector<QString> m_vQuestions;
};

QByteArray FileBytes(const QString& sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a written file is, told by its first bytes.
std::string FileKind(const QString& sPath)
{
    const QByteArray bytes = FileBytes(sPath);
    if (bytes.isEmpty()) {
        return "missing";
    }
    if (bytes.startsWith("solid")) {
        return "ascii stl";
    }
    if (bytes.startsWith("ply")) {
        return "ply";
    }
    if (bytes.startsWith("<svg") || (bytes.startsWith("<?xml") && bytes.contains("<svg"))) {
        return "svg";
    }
    // A scene archive begins with its scene record.
    if (bytes.left(64).contains("<SceneObjects>")) {
        return "scene";
    }
    if (bytes.contains("\nv ") || bytes.startsWith("v ")) {
        return "obj";
    }
    if (bytes.size() >= 84) {
        uint32_t nFacets = 0;
        std::memcpy(&nFacets, bytes.constData() + 80, 4);
        if (static_cast<qint64>(bytes.size()) == 84 + 50 * static_cast<qint64>(nFacets)) {
            return "binary stl";
        }
    }
    return "other";
}

enum class Command
{
    ExportButton,
    SaveAs,
    ExportSVG
};

struct NameCase
{
    const char* pLabel;
    Command eCommand;
    const char* pFilter;  // picked in the dialog; empty keeps its first
    const char* pTyped;
    const char* pWritten;
    const char* pKind;
};

void PrintTo(const NameCase& row, std::ostream* pOut) { *pOut << row.pLabel; }

class SaveDialogNameWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
        fc::test::DropQueuedAutoSaves();
    }

    // A shown window with the action bar and full menus, a 12-triangle box
    // opened from an ASCII STL as a CAD export, selected.
    void OpenCoarseBox()
    {
        MainWindow* pWindow = Window();
        pWindow->InitializeUI(false);
        ShowAndActivate();
        pWindow->BuildFullMenuBar();
        fc::UIManager::GetInstance()->RegisterStandardToolPanels();
        fc::UIManager::GetInstance()->EnableUI();
        m_sFolder = fc::test::NewTestFolder();
        const QString sBox = m_sFolder + QStringLiteral("/cad_box.stl");
        const float vMin[3] = {0, 0, 0}, vMax[3] = {10, 10, 10};
        fc::test::WriteBoxSTL(sBox, vMin, vMax);
        ASSERT_EQ(pWindow->OpenFileAtStartup(sBox, false), 1);
        m_pScene = pWindow->GetSceneUIContext()->GetScene();
        ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
        m_pBox = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects().front());
        ASSERT_NE(m_pBox, nullptr);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pBox, false, false);
        QApplication::processEvents();
    }

    // A flat two-triangle sheet beside the box, selected alone (the SVG
    // export draws the selection's boundary).
    void SelectSheet()
    {
        auto* pMesh = new xgm::VFTriangleMesh();
        const unsigned a = pMesh->AppendVertex(Wm4::Vector3f(20, 0, 0));
        const unsigned b = pMesh->AppendVertex(Wm4::Vector3f(30, 0, 0));
        const unsigned c = pMesh->AppendVertex(Wm4::Vector3f(30, 10, 0));
        const unsigned d = pMesh->AppendVertex(Wm4::Vector3f(20, 10, 0));
        pMesh->AppendTriangle(a, b, c);
        pMesh->AppendTriangle(a, c, d);
        AddSelectedMesh(pMesh);
    }

    void PressExportButton()
    {
        QDockWidget* pBar = fc::UIManager::GetInstance()->GetActionBar();
        ASSERT_NE(pBar, nullptr);
        fc::QToolbarButton* pExport = nullptr;
        for (fc::QToolbarButton* pButton : pBar->findChildren<fc::QToolbarButton*>()) {
            if (pButton->text() == QStringLiteral("Export")) {
                pExport = pButton;
            }
        }
        ASSERT_NE(pExport, nullptr);
        ASSERT_TRUE(pExport->isEnabled());
        QTest::mouseClick(pExport, Qt::LeftButton);
        QApplication::processEvents();
    }

    void ChooseFileMenuItem(const QString& sText)
    {
        QMenu* pFile = nullptr;
        for (QAction* pMenu : m_pWindow->menuBar()->actions()) {
            if (pMenu->text() == QLatin1String("File")) {
                pFile = pMenu->menu();
            }
        }
        ASSERT_NE(pFile, nullptr);
        QAction* pItem = nullptr;
        for (QAction* pAction : pFile->actions()) {
            if (pAction->text() == sText) {
                pItem = pAction;
            }
        }
        ASSERT_NE(pItem, nullptr) << sText.toStdString();
        ASSERT_TRUE(pItem->isEnabled()) << sText.toStdString();
        pItem->trigger();
        QApplication::processEvents();
    }

    void Run(Command eCommand)
    {
        switch (eCommand) {
        case Command::ExportButton:
            PressExportButton();
            break;
        case Command::SaveAs:
            ChooseFileMenuItem(QStringLiteral("Save As"));
            break;
        case Command::ExportSVG: {
            SelectSheet();
            ChooseFileMenuItem(QStringLiteral("Export SVG"));
            const auto pTool = std::dynamic_pointer_cast<fc::ExportVectorGraphicsTool>(
                Window()->GetSceneUIContext()->GetToolManager()->GetActiveTool());
            ASSERT_NE(pTool, nullptr);
            QTest::keyClick(Window()->GetGraphicsView()->viewport(), Qt::Key_Return);
            QApplication::processEvents();
            break;
        }
        }
    }

    QString m_sFolder;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pBox;
};

class SaveDialogNames : public SaveDialogNameWindowTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(SaveDialogNames, ANameTypedWithoutItsExtensionIsWrittenUnderTheFiltersExtension)
{
    REQUIRE_DISPLAY();
    const NameCase& row = GetParam();
    OpenCoarseBox();
    Config::GetInstance()->SetExportSelectionOnly(true);
    fc::test::RecordingModalBoxes boxes;
    ModalUser user;
    user.Then(ModalUser::FillSaveDialog(m_sFolder, QLatin1String(row.pFilter), QLatin1String(row.pTyped)));
    Run(row.eCommand);
    FC_ASSERT_EVENTUALLY(user.Done(), 5000);
    QApplication::processEvents();

    const QString sWritten = m_sFolder + QLatin1Char('/') + QLatin1String(row.pWritten);
    EXPECT_EQ(FileKind(sWritten), row.pKind) << sWritten.toStdString();
    for (const std::string& sShown : boxes.vShown) {
        ADD_FAILURE() << "a box was shown: " << sShown;
    }
    EXPECT_EQ(user.Unexpected(), 0) << "no question for a file that did not exist";
    // Nothing under the bare name.
    const QString sBare = m_sFolder + QLatin1Char('/') + QLatin1String(row.pTyped);
    if (sBare != sWritten) {
        EXPECT_FALSE(QFileInfo::exists(sBare)) << sBare.toStdString();
    }
}

// The callers' filters: Export's formats, the scene format of Save As and
// SVG; bare names, a dot that is not an extension, an extension in other
// case, a name ending in a dot, and a typed extension of another format the
// Export dialog offers (written in that format, as before).
const NameCase kNameCases[] = {
    {"obj_bare", Command::ExportButton, "OBJ Format (*.obj)", "union1", "union1.obj", "obj"},
    {"obj_colour_bare", Command::ExportButton, "OBJ Format with Per-Vertex Color (*.obj)", "painted", "painted.obj",
     "obj"},
    {"stl_binary_dotted", Command::ExportButton, "STL Binary Format (*.stl)", "v1.2", "v1.2.stl", "binary stl"},
    {"stl_ascii_bare", Command::ExportButton, "STL ASCII Format (*.stl)", "part", "part.stl", "ascii stl"},
    {"ply_trailing_dot", Command::ExportButton, "PLY Format (*.ply)", "scan.", "scan.ply", "ply"},
    {"obj_explicit", Command::ExportButton, "OBJ Format (*.obj)", "kept.obj", "kept.obj", "obj"},
    {"obj_upper_case", Command::ExportButton, "OBJ Format (*.obj)", "LOUD.OBJ", "LOUD.OBJ", "obj"},
    {"stl_typed_under_obj", Command::ExportButton, "OBJ Format (*.obj)", "slicer.stl", "slicer.stl", "binary stl"},
    {"scene_bare", Command::SaveAs, "", "v1.2", "v1.2.fnx", "scene"},
    {"svg_bare", Command::ExportSVG, "", "outline", "outline.svg", "svg"},
};

INSTANTIATE_TEST_SUITE_P(CallersFilters, SaveDialogNames, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.pLabel); });

// An existing file of the completed name is replaced only after the question
// naming it: "No" leaves the dialog open and the file as it was; "Yes"
// writes the model over it.
TEST_F(SaveDialogNameWindowTest, TheReplaceQuestionNamesTheCompletedFileAndNoKeepsIt)
{
    REQUIRE_DISPLAY();
    OpenCoarseBox();
    Config::GetInstance()->SetExportSelectionOnly(true);
    const QString sTarget = m_sFolder + QStringLiteral("/union1.obj");
    {
        QFile file(sTarget);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# the user's earlier union\n");
    }
    const QByteArray before = FileBytes(sTarget);
    const QString sOBJ = QStringLiteral("OBJ Format (*.obj)");
    fc::test::RecordingModalBoxes boxes;
    {
        ModalUser user;
        user.Then(ModalUser::FillSaveDialog(m_sFolder, sOBJ, QStringLiteral("union1")));
        user.Then(user.Answer(QStringLiteral("No")));
        user.Then(ModalUser::CancelSaveDialog());
        PressExportButton();
        FC_ASSERT_EVENTUALLY(user.Done(), 5000);
        QApplication::processEvents();
        ASSERT_EQ(user.Questions().size(), 1u) << "the replace question is asked";
        EXPECT_TRUE(user.Questions().front().contains(QStringLiteral("union1.obj")))
            << user.Questions().front().toStdString();
        EXPECT_EQ(user.Unexpected(), 0);
        EXPECT_EQ(FileBytes(sTarget), before) << "No keeps the file";
        EXPECT_FALSE(QFileInfo::exists(m_sFolder + QStringLiteral("/union1")));
    }
    {
        ModalUser user;
        user.Then(ModalUser::FillSaveDialog(m_sFolder, sOBJ, QStringLiteral("union1")));
        user.Then(user.Answer(QStringLiteral("Yes")));
        PressExportButton();
        FC_ASSERT_EVENTUALLY(user.Done(), 5000);
        QApplication::processEvents();
        ASSERT_EQ(user.Questions().size(), 1u);
        EXPECT_TRUE(user.Questions().front().contains(QStringLiteral("union1.obj")));
        EXPECT_EQ(user.Unexpected(), 0);
        EXPECT_EQ(FileKind(sTarget), "obj") << "Yes writes the model over it";
    }
    for (const std::string& sShown : boxes.vShown) {
        ADD_FAILURE() << "a box was shown: " << sShown;
    }
}

}  // namespace
