// File > Import Parts Folder in the real window: the parts of the chosen
// folder are copied into the current part library, here the user library
// ("parts/user") chosen as the part filter does, and a window made afterwards
// (a restart) loads them again in the background.

#include <gtest/gtest.h>

#include <QAction>
#include <QGLWidget>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QThread>

#include <memory>
#include <vector>

#include "FileCommandTestUtil.h"
#include "WindowTestSupport.h"
#include "image/Image.h"
#include "libraries/PartLibrary.h"
#include "libraries/LibraryManager.h"
#include "mesh/core/VFTriangleMesh.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/AbstractUI.h"
#include "sys/AutoSaveManager.h"
#include "sys/FileDialogs.h"
#include "sys/MainThreadQueue.h"
#include "sys/ModalBoxes.h"

namespace {

using fc::MainWindow;

// While one lives it answers the folder dialog with the folder it was given, and the open and save
// dialogs with an empty name. The constructor installs it and keeps the presenter it displaced,
// and the destructor puts that one back, so nested presenters must go in reverse order of their
// making.
class FolderChooser : public fc::IFileDialogPresenter
{
public:
    explicit FolderChooser(QString sFolder) : m_sFolder(std::move(sFolder)), m_pPrevious(fc::SetFileDialogPresenter(this)) {}
    ~FolderChooser() override { fc::SetFileDialogPresenter(m_pPrevious); }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString GetExistingFolder(QWidget*, const QString&) override { return m_sFolder; }

private:
    QString m_sFolder;
    fc::IFileDialogPresenter* m_pPrevious;
};

// Collects the heading of each box in place of showing it and answers 0. vHeadings is declared
// before m_pPrevious, so the list exists by the time the initializer of m_pPrevious installs this
// object.
class CountingBoxes : public fc::IModalBoxPresenter
{
public:
    CountingBoxes() : m_pPrevious(fc::SetModalBoxPresenter(this)) {}
    ~CountingBoxes() override { fc::SetModalBoxPresenter(m_pPrevious); }
    int Run(const fc::ModalBoxRequest& request) override
    {
        vHeadings.push_back(request.sHeading);
        return 0;
    }
    std::vector<QString> vHeadings;

private:
    fc::IModalBoxPresenter* m_pPrevious;
};

// Despite the name, the part is one triangle in the plane y = 0. The order 0, 2, 1 makes its
// normal (1,0,1) x (1,0,0) = (0,1,0), towards +y, and the boundary loop runs over the same three
// vertices the other way round. The function returns void because ASSERT_TRUE needs that.
void WriteQuadPart(const QString& sPath)
{
    fc::PartLibrary::Part part;
    xgm::VFTriangleMesh& mesh = part.m_Part.Mesh();
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(1, 0, 1));
    mesh.AppendTriangle(0, 2, 1);
    part.m_Part.m_Boundary.m_vLoop = {0, 1, 2};
    part.m_Part.m_pIcon = std::make_shared<xgm::Image>(16, 16, 4);
    ASSERT_TRUE(fc::PartLibrary::WritePartFiles(part, sPath));
}

// Menu titles are compared without their '&' mnemonics, entries by their exact text. text()
// returns a copy, so remove() leaves the action itself as it was. The result is null when no menu
// of that title has the entry.
QAction* FindMenuEntry(MainWindow* pWindow, const QString& sMenu, const QString& sEntry)
{
    for (QAction* pMenuAction : pWindow->menuBar()->actions()) {
        if (pMenuAction->text().remove('&') != sMenu || pMenuAction->menu() == nullptr) {
            continue;
        }
        for (QAction* pAction : pMenuAction->menu()->actions()) {
            if (pAction->text() == sEntry) {
                return pAction;
            }
        }
    }
    return nullptr;
}

// The user part library the latest window's start made (the manager keeps
// the libraries of earlier windows as well).
std::shared_ptr<fc::PartLibrary> NewestUserLibrary()
{
    const std::vector<std::shared_ptr<fc::PartLibrary>> vLibraries =
        fc::LibraryManager::GetInstance()->GetPartLibraries();
    // Going from the back finds the newest library only as long as the manager appends libraries
    // in the order they are made.
    for (auto it = vLibraries.rbegin(); it != vLibraries.rend(); ++it) {
        if ((*it)->GetLibraryType() == 1) {
            return *it;
        }
    }
    return nullptr;
}

size_t PartCount(fc::PartLibrary& library)
{
    std::vector<fc::PartLibrary::PartHandle> vParts;
    library.GetParts(vParts, false);
    return vParts.size();
}

class PartsImportWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        // The test deletes the window itself halfway, so the pointer can be null here if it ends
        // before the next window is made.
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
        fc::test::DropQueuedAutoSaves();
    }
};

TEST_F(PartsImportWindowTest, ImportedPartsAreStoredInTheUserLibraryAndListedAfterARestart)
{
    REQUIRE_DISPLAY();
    const QString sUser = xgm::AbstractUI::GetPartsPath() + QStringLiteral("user");
    // Parts left by an earlier run would be loaded at start-up and spoil the exact counts of two
    // below, so the folder goes before any window exists.
    QDir(sUser).removeRecursively();
    const QString sSource = fc::test::TemporaryRoot() + QStringLiteral("/parts_to_import");
    QDir(sSource).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(sSource + "/sub"));
    WriteQuadPart(sSource + "/chair.obj");
    // The second part lies one level down, so a count of two also shows that the import goes into
    // subfolders.
    WriteQuadPart(sSource + "/sub/table.obj");

    FolderChooser chooser(sSource);
    fc::test::ScriptedBoxes scripted;
    CountingBoxes boxes;
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    const std::shared_ptr<fc::PartLibrary> pUser = NewestUserLibrary();
    ASSERT_NE(pUser, nullptr);
    fc::LibraryManager::GetInstance()->SetCurrentPartLibrary(pUser);
    ShowAndActivate();
    // The File menu lists the command once a model is open.
    ASSERT_EQ(pWindow->OpenFileAtStartup(sSource + "/chair.obj", false), 1);
    ASSERT_TRUE(pWindow->HasSceneObjects());
    pWindow->BuildMenuBarForSituation();
    QAction* pImport = FindMenuEntry(pWindow, QStringLiteral("File"), QStringLiteral("Import Parts Folder"));
    ASSERT_NE(pImport, nullptr);
    // Counted just before the trigger, so that boxes from start-up or from opening the model don't
    // matter.
    const size_t nBoxesBefore = boxes.vHeadings.size();
    pImport->trigger();
    EXPECT_EQ(boxes.vHeadings.size(), nBoxesBefore) << "no \"No Parts!\" or \"No Valid Parts!\"";

    const QDir user(sUser);
    // A wildcard has to match the whole file name, so this pattern doesn't count the .obj.prt and
    // .obj.png files, which have their own checks.
    EXPECT_EQ(user.entryList({"*_importedPart.obj"}, QDir::Files).size(), 2);
    EXPECT_EQ(user.entryList({"*_importedPart.obj.prt"}, QDir::Files).size(), 2);
    EXPECT_EQ(user.entryList({"*_importedPart.obj.png"}, QDir::Files).size(), 2);
    EXPECT_EQ(fc::LibraryManager::GetInstance()->GetCurrentPartLibrary(), pUser);
    EXPECT_EQ(PartCount(*pUser), 2u);

    // A restart: the window and its libraries go, a new window loads them.
    pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
    delete m_pWindow;
    // TearDown looks at this pointer, so it must not keep the address of the deleted window.
    m_pWindow = nullptr;
    fc::test::ClearPendingQuit();
    pWindow = Window();
    pWindow->InitializeUI(false);
    const std::shared_ptr<fc::PartLibrary> pLibrary = NewestUserLibrary();
    ASSERT_NE(pLibrary, nullptr);
    // pUser still holds the old library, so its address can't be reused and the comparison is
    // sound. Without this check the old library's two parts could pass for reloaded ones.
    ASSERT_NE(pLibrary, pUser);
    QElapsedTimer timer;
    timer.start();
    // Nothing runs the event loop here, so each round hands out events and queued main-thread work
    // itself, then sleeps 5 ms. After 20 seconds the loop gives up and the check below reports the
    // count reached.
    while (PartCount(*pLibrary) < 2 && timer.elapsed() < 20000) {
        QCoreApplication::processEvents();
        MainThreadQueue::GetInstance()->ExecutePending(0);
        QThread::msleep(5);
    }
    EXPECT_EQ(PartCount(*pLibrary), 2u);
}

}  // namespace
