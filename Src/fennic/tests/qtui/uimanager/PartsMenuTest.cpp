// The parts menu over a part-library folder tree made for the test: the
// note while the user has no folders, each group in ascending order of name,
// the built-in folder winning a name clash, the button's caption and logo,
// the library and folder made current, a name of no folder, and the menu
// rebuilt after the folder list is refreshed.
// A program of its own: the library manager keeps the libraries of the first
// window of a process, so this start must be the process's first.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QTest>

#include <memory>
#include <vector>

#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "WindowTestSupport.h"
#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QPrinterNameWidget.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "sys/AbstractUI.h"
#include "sys/UIStyle.h"

namespace {

using namespace fc;

QStringList RowNames()
{
    QStringList lNames;
    for (QPrinterNameWidget* pRow : UIManager::GetInstance()->GetPartFilterWidgets()) {
        lNames.append(pRow->GetName());
    }
    return lNames;
}

void WriteLogo(const QString& sFolder)
{
    QFile logo(QDir(sFolder).filePath("logo.png"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write("not shown");
}

std::shared_ptr<PartLibrary> Library(int nType)
{
    for (const std::shared_ptr<PartLibrary>& pLibrary : LibraryManager::GetInstance()->GetPartLibraries()) {
        if (pLibrary->GetLibraryType() == nType) {
            return pLibrary;
        }
    }
    return nullptr;
}

using PartsMenuTest = test::WindowTest;

TEST_F(PartsMenuTest, TheMenuListsTheFoldersAndChoosingOneMakesItCurrent)
{
    REQUIRE_DISPLAY();
    test::ScopedEnvironment normalMode("_HLVD_ROOT", nullptr);
    test::ScriptedBoxes boxes;
    ASSERT_TRUE(LibraryManager::GetInstance()->GetPartLibraries().empty()) << "not the first start";
    const QString sParts = xgm::AbstractUI::GetPartsPath();
    QDir(sParts).removeRecursively();
    for (const char* pName : {"Primitives", "Animals", "Shared"}) {
        ASSERT_TRUE(QDir().mkpath(sParts + "default/" + pName));
    }
    WriteLogo(sParts + "default/Animals");
    WriteLogo(sParts + "default/Shared");

    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    UIManager* pUI = UIManager::GetInstance();
    pUI->EnableUI();
    ASSERT_NE(Library(0), nullptr);
    ASSERT_NE(Library(1), nullptr);
    ASSERT_NE(pUI->GetPartsMenuButton(), nullptr);
    // The libraries' order, each library's folders by descending name.
    const QList<QPair<QString, bool>> lFolders = pUI->GetPartLibraryFolders();
    ASSERT_EQ(lFolders.size(), 3);
    EXPECT_EQ(QDir(lFolders[0].first).dirName(), "Shared");
    EXPECT_EQ(QDir(lFolders[2].first).dirName(), "Animals");
    EXPECT_TRUE(lFolders[0].second);

    // No user folder: the built-in rows, the line and the note.
    pUI->OnShowPartsMenu();
    QFlyoutWidget* pMenu = pUI->GetPartsMenu();
    ASSERT_NE(pMenu, nullptr);
    EXPECT_TRUE(pMenu->isVisible());
    ASSERT_NE(pMenu->graphicsProxyWidget(), nullptr);
    EXPECT_EQ(pMenu->graphicsProxyWidget()->pos(), QPointF(UIStyle::GetInstance()->GetPropertiesPanelWidth(), 2));
    EXPECT_EQ(RowNames(), (QStringList{"Animals", "Primitives", "Shared"}));
    QLabel* pNote = pMenu->findChild<QLabel*>("NoUserFoldersNote");
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->text(), "You don't have any custom parts or objects!");

    // User folders appear after a refresh, which drops the menu.
    for (const char* pName : {"Mine", "Shared", "Zoo"}) {
        const QString sPath = sParts + "user/" + pName;
        ASSERT_TRUE(QDir().mkpath(sPath));
        if (QString(pName) != "Zoo") {
            Library(1)->AppendFolder(pName, sPath);
        }
    }
    WriteLogo(sParts + "user/Shared");
    pUI->RefreshPartLibraryFolders();
    EXPECT_EQ(pUI->GetPartsMenu(), nullptr);
    pUI->OnShowPartsMenu();
    pMenu = pUI->GetPartsMenu();
    ASSERT_NE(pMenu, nullptr);
    EXPECT_EQ(RowNames(), (QStringList{"Animals", "Primitives", "Shared", "Mine", "Shared"}));
    EXPECT_EQ(pMenu->findChild<QLabel*>("NoUserFoldersNote"), nullptr);

    // Pressing the user's "Shared": the built-in folder of that name wins.
    QPrinterNameWidget* pUserShared = pUI->GetPartFilterWidgets().at(4);
    QTest::mousePress(pUserShared, Qt::LeftButton);
    EXPECT_TRUE(pUserShared->IsSelected());
    for (QPrinterNameWidget* pRow : pUI->GetPartFilterWidgets()) {
        EXPECT_EQ(pRow->IsSelected(), pRow == pUserShared);
    }
    EXPECT_FALSE(pMenu->isVisible());
    EXPECT_EQ(pUI->GetPartsMenuButton()->text(), "Shared");
    EXPECT_EQ(pUI->GetPartsMenuButton()->property("fcIconPath").toString(),
              QDir(sParts + "default/Shared").filePath("logo.png"));
    EXPECT_EQ(LibraryManager::GetInstance()->GetCurrentPartLibrary(), Library(0));
    EXPECT_EQ(Library(0)->GetCurrentFolder(), "Shared");
    EXPECT_EQ(UIManager::GetActivePartFolder(), "Shared");

    struct Case
    {
        const char* pName;
        int nLibrary;
        QString sIcon;
    };
    const Case cases[] = {
        {"Animals", 0, QDir(sParts + "default/Animals").filePath("logo.png")},
        {"Mine", 1, ":/fennice_custom.png"},
        {"Nowhere", 0, ":/fennice_custom.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        pUI->OnPartFilterClicked(c.pName);
        EXPECT_EQ(pUI->GetPartsMenuButton()->text(), c.pName);
        EXPECT_EQ(pUI->GetPartsMenuButton()->property("fcIconPath").toString(), c.sIcon);
        EXPECT_EQ(LibraryManager::GetInstance()->GetCurrentPartLibrary(), Library(c.nLibrary));
        EXPECT_EQ(Library(c.nLibrary)->GetCurrentFolder(), c.pName);
        // A direct call has no sending row: every row shows not selected.
        for (QPrinterNameWidget* pRow : pUI->GetPartFilterWidgets()) {
            EXPECT_FALSE(pRow->IsSelected());
        }
    }

    // A new folder shows in its place after the next refresh; the current
    // folder's row starts selected.
    Library(1)->AppendFolder("Zoo", sParts + "user/Zoo");
    pUI->OnPartFilterClicked("Mine");
    pUI->RefreshPartLibraryFolders();
    pUI->OnShowPartsMenu();
    EXPECT_EQ(RowNames(), (QStringList{"Animals", "Primitives", "Shared", "Mine", "Shared", "Zoo"}));
    for (QPrinterNameWidget* pRow : pUI->GetPartFilterWidgets()) {
        EXPECT_EQ(pRow->IsSelected(), pRow->GetName() == "Mine");
    }
    // Pressing the selected row changes nothing.
    QPrinterNameWidget* pMine = pUI->GetPartFilterWidgets().at(3);
    QTest::mousePress(pMine, Qt::LeftButton);
    EXPECT_TRUE(pUI->GetPartsMenu()->isVisible());
    EXPECT_EQ(Library(1)->GetCurrentFolder(), "Mine");
}

}  // namespace
