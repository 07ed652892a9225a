// Q in an empty scene reopens the last file that opened. A file the reader
// refused (a text file named .stl, appended with File > Import) is not the
// one Q goes back to: the user would only see the refusal again.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"

namespace {

using namespace fc;

class ReopenLastFileWindowTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (!fc::test::HasDisplay()) {
            return;
        }
        Config::GetInstance()->SetDrawGrid(false);
        m_sFolder = fc::test::NewTestFolder();
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        fc::test::DropQueuedAutoSaves();
    }

    std::shared_ptr<Scene> TheScene() { return m_pWindow->GetMainToolsContext()->GetScene(); }

    // The headings and texts of the boxes shown since index nFrom.
    static std::string BoxesSince(const fc::test::ScriptedBoxes& boxes, size_t nFrom)
    {
        std::string s;
        for (size_t i = nFrom; i < boxes.vAsked.size(); ++i) {
            s += (boxes.vAsked[i].sHeading + " / " + boxes.vAsked[i].sText).toStdString() + "\n";
        }
        return s;
    }

    QString m_sFolder;
};

// The user's path: File > Import of a coarse CAD cube into the empty scene;
// File > Import, Append, of notes.stl (a text file), which is refused; every
// object deleted; Q. The cube opens again, and no refusal box shows.
TEST_F(ReopenLastFileWindowTest, QReopensTheLastFileThatOpenedNotTheOneRefused)
{
    REQUIRE_DISPLAY();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    pWindow->BuildEmptySceneMenuBar();

    const float vMin[3] = {0, 0, 0}, vMax[3] = {10, 10, 10};
    const QString sCube = m_sFolder + QStringLiteral("/coarse_cube.stl");
    fc::test::WriteBoxSTL(sCube, vMin, vMax);
    const QString sNotes = m_sFolder + QStringLiteral("/notes.stl");
    {
        QFile file(sNotes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Shopping list\r\n- filament, PLA, white\r\n- glue stick\r\n");
    }

    dialogs.qPaths = {sCube};
    ASSERT_NE(pWindow->GetAction(MainWindow::ActImport), nullptr);
    pWindow->GetAction(MainWindow::ActImport)->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(TheScene()->GetObjects().size(), 1u);
    EXPECT_EQ(Config::GetInstance()->GetLastLoadedFile(), sCube);

    // Append or Replace? answered Append; the refusal box closed.
    const size_t nBeforeNotes = boxes.vAsked.size();
    boxes.qAnswers = {0};
    dialogs.qPaths = {sNotes};
    pWindow->GetAction(MainWindow::ActImport)->trigger();
    QCoreApplication::processEvents();
    const std::string sRefusal = BoxesSince(boxes, nBeforeNotes);
    ASSERT_NE(sRefusal.find("Error opening file :"), std::string::npos) << sRefusal;
    ASSERT_NE(sRefusal.find("notes.stl"), std::string::npos) << sRefusal;
    ASSERT_EQ(TheScene()->GetObjects().size(), 1u) << "the refused file added nothing";

    TheScene()->SelectAll();
    pWindow->OnBeginDeleteSelectedObjects();
    QCoreApplication::processEvents();
    ASSERT_TRUE(TheScene()->GetObjects().empty());

    const size_t nBeforeQ = boxes.vAsked.size();
    QTest::keyClick(pWindow, Qt::Key_Q);
    QCoreApplication::processEvents();

    const std::string sAfterQ = BoxesSince(boxes, nBeforeQ);
    EXPECT_EQ(sAfterQ.find("notes.stl"), std::string::npos) << "Q showed the refusal again:\n" << sAfterQ;
    EXPECT_EQ(sAfterQ.find("Error opening file :"), std::string::npos) << sAfterQ;
    ASSERT_EQ(TheScene()->GetObjects().size(), 1u) << "Q reopened the cube";
    const auto pMesh = std::dynamic_pointer_cast<MeshSO>(TheScene()->GetObjects()[0]);
    ASSERT_TRUE(pMesh);
    EXPECT_EQ(pMesh->GetFilename(), "coarse_cube.stl");
    EXPECT_EQ(pMesh->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    EXPECT_EQ(Config::GetInstance()->GetLastLoadedFile(), sCube);
}

// Other files as downloads bring them, each imported into the empty scene
// (no append) after the cube opened: an empty file and a file of no usable
// faces are refused and leave the cube the remembered file; a binary STL cut
// short opens the facets it holds (with a warning), so it is remembered.
TEST_F(ReopenLastFileWindowTest, OnlyImportsThatOpenBecomeTheRememberedFile)
{
    REQUIRE_DISPLAY();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    pWindow->BuildEmptySceneMenuBar();
    const float vMin[3] = {0, 0, 0}, vMax[3] = {1, 2, 3};
    const QString sCube = m_sFolder + QStringLiteral("/box.stl");
    fc::test::WriteBoxSTL(sCube, vMin, vMax);

    const std::string sBinary = fc::test::BinarySTLBytes(20);
    const struct
    {
        const char* pName;
        std::string sBytes;
        bool bOpens;
    } cases[] = {
        {"empty.stl", std::string(), false},
        {"notes.obj", "these are not vertices\nnor faces\n", false},
        {"cut_short.stl", sBinary.substr(0, sBinary.size() / 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        dialogs.qPaths = {sCube};
        pWindow->GetAction(MainWindow::ActImport)->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(TheScene()->GetObjects().size(), 1u);
        TheScene()->SelectAll();
        pWindow->OnBeginDeleteSelectedObjects();
        ASSERT_TRUE(TheScene()->GetObjects().empty());

        const QString sPath = m_sFolder + QLatin1Char('/') + QLatin1String(c.pName);
        {
            QFile file(sPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.sBytes.data(), static_cast<qint64>(c.sBytes.size()));
        }
        const size_t nBefore = boxes.vAsked.size();
        dialogs.qPaths = {sPath};
        pWindow->GetAction(MainWindow::ActImport)->trigger();
        QCoreApplication::processEvents();
        const std::string sBoxes = BoxesSince(boxes, nBefore);
        EXPECT_EQ(TheScene()->GetObjects().empty(), !c.bOpens);
        EXPECT_EQ(sBoxes.find("Error opening file :") == std::string::npos, c.bOpens) << sBoxes;
        EXPECT_EQ(Config::GetInstance()->GetLastLoadedFile(), c.bOpens ? sPath : sCube);
        TheScene()->SelectAll();
        pWindow->OnBeginDeleteSelectedObjects();
    }
}

}  // namespace
