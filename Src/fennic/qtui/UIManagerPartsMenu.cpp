// The part library over the view: the Fennic category's panel, the main
// window's library pane placed under the library header, the header with its
// parts menu button, and the parts menu: a flyout listing the part folders of
// the built-in library, a line, then the user's folders. Choosing a folder
// makes the library that holds it current with that folder and rebuilds the
// main window's library panel for it. The folder list follows the library
// manager; refreshing it drops the menu, which the next opening builds again.

#include "qtui/UIManager.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "Core/ToolManager.h"
#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/QPropertiesPanelWidget.h"
#include "qtui/widgets/FlowLayout.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QPrinterNameWidget.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/UIStyle.h"

namespace fc {

// Holds the bare folder name, not a path. Being static, it is shared by all UIManager objects.
// Empty means that no folder has been chosen yet, which CreateDefaultToolPanel uses to pick the
// first one.
QString UIManager::s_strActivePartFolder;

namespace {

const char* const kDefaultFolderIcon = ":/fennice_custom.png";

// The folder's own "logo.png", else the default icon.
QString FolderIcon(const QString& sFolderPath)
{
    const QString sLogo = QDir(sFolderPath).filePath(QStringLiteral("logo.png"));
    return QFile::exists(sLogo) ? sLogo : QString::fromLatin1(kDefaultFolderIcon);
}

// Uses the folder name itself as the source text and looks it up in MainWindow's translation
// context. A name without a translation, as a user's folder will usually be, comes back unchanged.
QString WindowTr(const QString& sText)
{
    return MainWindow::tr(sText.toUtf8().constData());
}

}  // namespace

QToolPaneMenuButton* UIManager::GetPartsMenuButton() const { return m_pPartsMenuButton; }

// Gives null while no menu exists, for example after RefreshPartLibraryFolders has dropped it.
QFlyoutWidget* UIManager::GetPartsMenu() const { return qobject_cast<QFlyoutWidget*>(m_pPartsMenu.data()); }

QList<QPrinterNameWidget*> UIManager::GetPartFilterWidgets() const
{
    QList<QPrinterNameWidget*> lRows;
    for (const QPointer<QPrinterNameWidget>& pRow : m_lPartFilterWidgets) {
        // The rows are guarded pointers that turn null when their widget is destroyed, so callers
        // receive only rows that still exist.
        if (pRow != nullptr) {
            lRows.append(pRow);
        }
    }
    return lRows;
}

void UIManager::RefreshPartLibraryFolders()
{
    if (m_pPartsMenu != nullptr) {
        m_pPartsMenu->hide();
        // deleteLater destroys the menu only once control is back in the event loop, so a refresh
        // triggered from the menu itself does not delete it in the middle of its own event. Until
        // then the object still exists, which is why the pointer is reset by hand below: otherwise
        // OnShowPartsMenu would show the old menu again.
        m_pPartsMenu->deleteLater();
    }
    m_pPartsMenu = nullptr;
    m_lPartFilterWidgets.clear();
    m_lPartLibraryFolders.clear();
    for (const std::shared_ptr<PartLibrary>& pLibrary : LibraryManager::GetInstance()->GetPartLibraries()) {
        if (pLibrary == nullptr) {
            continue;
        }
        std::vector<PartLibrary::FolderHandle> vFolders;
        pLibrary->GetFolders(vFolders);
        for (const PartLibrary::FolderHandle& hFolder : vFolders) {
            // Each entry pairs the folder's path with a flag that is true for library type 0, the
            // built-in one. The menu groups its rows by this flag, and OnPartFilterClicked uses it
            // to find the library.
            m_lPartLibraryFolders.append(qMakePair((*hFolder)->m_sPath, pLibrary->GetLibraryType() == 0));
        }
    }
}

// Builds the header once; later calls return at once and do not refresh the folders either. It
// starts hidden, and ShowLibraryPanel shows it for the part library.
void UIManager::CreateLibraryHeader()
{
    if (m_pLibraryHeader != nullptr) {
        return;
    }
    RefreshPartLibraryFolders();
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pHeader = new QPropertiesPanelWidget(nullptr, Qt::WindowFlags(), true);
    pHeader->setObjectName(QStringLiteral("LibraryHeader"));
    pHeader->setStyleSheet(pStyle->GetPanelWidgetStyle() + pStyle->GetSliderStyle() + pStyle->GetToggleBoxStyle() +
                           pStyle->GetCheckBoxStyle() + pStyle->GetComboBoxStyle() + pStyle->GetSpinBoxStyle());
    if (pStyle->GetPropertiesPanelWidth() > 0) {
        pHeader->setFixedWidth(pStyle->GetPropertiesPanelWidth());
    }
    m_pLibraryHeader = pHeader;
    AddWidgetToView(pHeader);
    // The proxy item exists only after the widget has been put into the graphics view, so the
    // position is set after AddWidgetToView.
    if (QGraphicsProxyWidget* pItem = pHeader->graphicsProxyWidget()) {
        pItem->setPos(0, 0);
    }
    auto* pColumn = new QVBoxLayout(pHeader);
    pColumn->setAlignment(Qt::AlignTop);
    pColumn->setSpacing(10);
    pColumn->setContentsMargins(4, 10, 4, 10);
    auto* pButton = new QToolPaneMenuButton(QString(), nullptr);
    pButton->setObjectName(QStringLiteral("PartsMenuButton"));
    pButton->setFlat(true);
    pButton->setStyleSheet(pStyle->GetListButtonStyle());
    pButton->setFixedWidth(pStyle->GetPanelWidgetWidth());
    // Icon and height both follow from the list icon size: a size of 48 gives a 24 pixel icon in a
    // button 30 pixels high.
    pButton->setFixedHeight(pStyle->GetListButtonIconSize() / 2 + 6);
    pButton->setIconSize(QSize(pStyle->GetListButtonIconSize() / 2, pStyle->GetListButtonIconSize() / 2));
    pButton->setFont(pStyle->GetSmallFont());
    pButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    pButton->AddMenuArrow();
    // Connected to pressed and not clicked, so the menu opens as the mouse button goes down.
    connect(pButton, &QPushButton::pressed, this, &UIManager::OnShowPartsMenu);
    connect(pButton, &QToolPaneMenuButton::onEnter, this, &UIManager::OnEnterSelectionMenuButton);
    pColumn->addWidget(pButton);
    m_pPartsMenuButton = pButton;
    pHeader->hide();
}

void UIManager::OnShowPartsMenu()
{
    if (Window() == nullptr) {
        return;
    }
    // The menu is built on the first opening and then only shown again. Changes to the folder list
    // reach it because RefreshPartLibraryFolders resets m_pPartsMenu, which leads back into this
    // block.
    if (m_pPartsMenu == nullptr) {
        m_lPartFilterWidgets.clear();
        QVBoxLayout* pColumn = nullptr;
        QFlyoutWidget* pMenu = BuildPopupMenu(pColumn);
        pMenu->setObjectName(QStringLiteral("PartsMenu"));
        m_pPartsMenu = pMenu;
        auto makeRow = [this](const QString& sPath) {
            const QString sName = QDir(sPath).dirName();
            auto* pRow = new QPrinterNameWidget(sName, WindowTr(sName), FolderIcon(sPath), false, 240, 25);
            // The rows take no focus, so it stays with the menu, which receives it at the end of
            // this method.
            pRow->setFocusPolicy(Qt::NoFocus);
            connect(pRow, &QPrinterNameWidget::OnSelected, this, &UIManager::OnPartFilterClicked);
            m_lPartFilterWidgets.append(pRow);
            // Marks the active folder only while the menu is being built; later choices are
            // tracked by OnPartFilterClicked.
            pRow->SetSelected(sName == s_strActivePartFolder);
            return pRow;
        };
        // Each library keeps its folders in descending order of name; walked
        // backwards, each group reads in ascending order.
        for (int i = m_lPartLibraryFolders.size() - 1; i >= 0; --i) {
            if (m_lPartLibraryFolders[i].second) {
                pColumn->addWidget(makeRow(m_lPartLibraryFolders[i].first));
            }
        }
        auto* pLine = new QFrame;
        pLine->setFrameShape(QFrame::HLine);
        pLine->setFixedHeight(1);
        pLine->setStyleSheet(QStringLiteral("background-color : #6b6864; border : none;"));
        pColumn->addWidget(pLine);
        auto* pFlow = new FlowLayout(-1, -1, -1);
        m_pPartsMenuLayout = pFlow;
        int nUserRows = 0;
        for (int i = m_lPartLibraryFolders.size() - 1; i >= 0; --i) {
            if (!m_lPartLibraryFolders[i].second) {
                pFlow->addWidget(makeRow(m_lPartLibraryFolders[i].first));
                ++nUserRows;
            }
        }
        // The flow layout joins the menu only if it received rows; otherwise the note takes its
        // place below the line.
        if (nUserRows > 0) {
            pColumn->addLayout(pFlow);
        } else {
            delete pFlow;
            auto* pNoteRow = new QHBoxLayout;
            pNoteRow->setSpacing(4);
            pNoteRow->setContentsMargins(10, 10, 10, 10);
            pNoteRow->setAlignment(Qt::AlignTop);
            auto* pNote = new QLabel(tr("You don't have any custom parts or objects!"));
            pNote->setObjectName(QStringLiteral("NoUserFoldersNote"));
            QFont font = UIStyle::GetInstance()->GetFont();
            font.setPixelSize(11);
            pNote->setFont(font);
            pNote->setWordWrap(true);
            pNote->setAlignment(Qt::AlignJustify);
            pNoteRow->addWidget(pNote);
            pColumn->addLayout(pNoteRow);
        }
        // The rows were created without a parent. Installing the filled layout makes the content
        // widget their parent, so they are destroyed along with the menu.
        pMenu->content()->setLayout(pColumn);
        AddWidgetToView(pMenu);
        if (QGraphicsProxyWidget* pItem = pMenu->graphicsProxyWidget()) {
            // Items in a graphics scene have a z value of 0 by default, so 1 puts the menu above
            // them. It opens just to the right of the properties panel.
            pItem->setZValue(1);
            pItem->setPos(UIStyle::GetInstance()->GetPropertiesPanelWidth(), 2);
        }
    }
    m_pPartsMenu->show();
    m_pPartsMenu->setFocus();
}

void UIManager::OnPartFilterClicked(const QString& name)
{
    // Null when the call does not come from a menu row, as when CreateDefaultToolPanel calls this
    // directly. In that case the loop below deselects all the rows that exist.
    QPrinterNameWidget* pSender = qobject_cast<QPrinterNameWidget*>(sender());
    QString sIcon = QString::fromLatin1(kDefaultFolderIcon);
    bool bUserFolder = false;
    for (const QPair<QString, bool>& folder : m_lPartLibraryFolders) {
        // Folders are matched by their last path component, and the first match decides. A name
        // that is not in the list is treated as a built-in folder with the default icon.
        if (QDir(folder.first).dirName() == name) {
            bUserFolder = !folder.second;
            sIcon = FolderIcon(folder.first);
            break;
        }
    }
    if (m_pPartsMenuButton != nullptr) {
        m_pPartsMenuButton->setText(WindowTr(name));
    }
    for (const QPointer<QPrinterNameWidget>& pRow : m_lPartFilterWidgets) {
        if (pRow != nullptr && pRow != pSender) {
            pRow->SetSelected(false);
        }
    }
    if (m_pPartsMenu != nullptr) {
        m_pPartsMenu->hide();
    }
    if (m_pPartsMenuButton != nullptr) {
        m_pPartsMenuButton->setIcon(QIcon(sIcon));
        // The path is kept beside the icon because a QIcon does not tell which file it was loaded
        // from.
        m_pPartsMenuButton->setProperty("fcIconPath", sIcon);
    }
    LibraryManager* pLibraries = LibraryManager::GetInstance();
    for (const std::shared_ptr<PartLibrary>& pLibrary : pLibraries->GetPartLibraries()) {
        // Type 1 stands for the user's library and 0 for the built-in one. Only the first library
        // of the wanted type is made current.
        if (pLibrary != nullptr && pLibrary->GetLibraryType() == (bUserFolder ? 1 : 0)) {
            pLibraries->SetCurrentPartLibrary(pLibrary);
            pLibrary->SetCurrentFolder(name);
            break;
        }
    }
    // The library, its folder and this name are all set before the window is told to rebuild its
    // panel, so the rebuild works with the new choice.
    s_strActivePartFolder = name;
    if (MainWindow* pWindow = Window()) {
        pWindow->OnCurrentLibraryTypeChanged(0);
    }
}

// Type 0 shows the part library below its header and type 2 the stamps without it. The library
// pane belongs to the main window and is only resized and shown here. The previous panel is
// cleared even if the window, pane or view turns out to be absent.
void UIManager::ShowLibraryPanel(int nType)
{
    ClearPanel();
    MainWindow* pWindow = Window();
    if (pWindow == nullptr || pWindow->GetLibraryEnclosure() == nullptr || pWindow->GetGraphicsView() == nullptr) {
        return;
    }
    QWidget* pEnclosure = pWindow->GetLibraryEnclosure();
    QWidget* pList = pWindow->GetLibraryList();
    QWidget* pBackground = pEnclosure->findChild<QWidget*>(QStringLiteral("LibraryWidgetDummyBackground"));
    const int nViewHeight = pWindow->GetGraphicsView()->viewport()->height();
    if (nType == 0) {
        const int nHeader = m_pLibraryHeader != nullptr ? m_pLibraryHeader->sizeHint().height() : 0;
        if (m_pLibraryHeader != nullptr) {
            m_pLibraryHeader->show();
        }
        PlaceInView(pEnclosure, 0, nHeader + 2);
        // In a view 800 pixels high with a 60 pixel header, the pane starts at 62 and is 738 high,
        // and the list gets 732. The lower bound of 0 covers a view shorter than the header.
        pEnclosure->setFixedHeight(std::max(0, nViewHeight - nHeader - 2));
        if (pList != nullptr) {
            pList->setFixedHeight(std::max(0, nViewHeight - nHeader - 8));
        }
        if (pBackground != nullptr) {
            pBackground->setFixedHeight(nViewHeight);
        }
        // Set after ClearPanel and before the window call, so that code run by that call already
        // sees the new mode.
        m_ePanelMode = PanelMode::PartLibrary;
        pWindow->OnCurrentLibraryTypeChanged(0);
    } else if (nType == 2) {
        // The same 800 pixel view gives 760 for the pane and its background and 752 for the list.
        pEnclosure->setFixedHeight(std::max(0, nViewHeight - 40));
        if (pList != nullptr) {
            pList->setFixedHeight(std::max(0, nViewHeight - 48));
        }
        if (pBackground != nullptr) {
            pBackground->setFixedHeight(std::max(0, nViewHeight - 40));
        }
        m_ePanelMode = PanelMode::Stamp;
        pWindow->OnCurrentLibraryTypeChanged(2);
    }
    pEnclosure->show();
}

void UIManager::CreateDefaultToolPanel()
{
    // A running tool is ended first. This has to precede the line that checks the Fennic button,
    // because OnCancel unchecks the category buttons and clears the panel.
    if (const std::shared_ptr<ToolManager> pMain = GetMainToolManager(); pMain != nullptr && pMain->HasActiveTool()) {
        CancelRunningTools();
        OnCancel();
    }
    if (m_pFennicButton != nullptr) {
        m_pFennicButton->setChecked(true);
    }
    RefreshPartLibraryFolders();
    // Primitives is chosen only while no folder has been active; afterwards the last choice is
    // kept. The folder list must already be refreshed, since OnPartFilterClicked searches it for
    // the icon and the kind of library.
    if (s_strActivePartFolder.isEmpty()) {
        s_strActivePartFolder = QStringLiteral("Primitives");
        OnPartFilterClicked(s_strActivePartFolder);
    }
    ShowLibraryPanel(0);
}

// The same panel that ShowPanelForMode builds for DropAccept.
void UIManager::CreateDragDropToolPanel() { CreateGenericAcceptPanel(); }

void UIManager::PartLibraryPartAppended(const xgm::MeshPart& /*part*/, const std::string& /*utf8MeshFilename*/)
{
    const std::shared_ptr<PartLibrary> pLibrary = LibraryManager::GetInstance()->GetCurrentPartLibrary();
    if (pLibrary == nullptr) {
        return;
    }
    // The folder that received the part: the current folder, or the
    // library's own folder while none is chosen.
    const QString sFolder = QDir(pLibrary->GetCurrentFolder().isEmpty() ? pLibrary->GetRootPath()
                                                                        : pLibrary->GetCurrentFolder())
                                .dirName();
    s_strActivePartFolder = sFolder;
    QString sIcon = QString::fromLatin1(kDefaultFolderIcon);
    // Looks the folder up in the list as last refreshed; one that is not in it keeps the default
    // icon.
    for (const QPair<QString, bool>& folder : m_lPartLibraryFolders) {
        if (QDir(folder.first).dirName() == sFolder) {
            sIcon = FolderIcon(folder.first);
            break;
        }
    }
    // Brings the button's text, icon and stored path in line with the folder, as
    // OnPartFilterClicked does, but leaves the current library and the window's panel untouched.
    if (m_pPartsMenuButton != nullptr) {
        m_pPartsMenuButton->setText(WindowTr(sFolder));
        m_pPartsMenuButton->setIcon(QIcon(sIcon));
        m_pPartsMenuButton->setProperty("fcIconPath", sIcon);
    }
}

}  // namespace fc
