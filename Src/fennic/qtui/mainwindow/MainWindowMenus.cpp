// The main window's three menu bars: the full bar (modelling with objects in
// the scene), the empty-scene bar and the print-preparation bar. Each builder
// empties the bar and fills it again, re-using the window's actions, so a
// rebuild keeps their texts, check marks and enabled state while the items a
// builder makes itself start again from the configuration.

#include <QFrame>
#include <QHBoxLayout>
#include <QActionGroup>
#include <QMenu>
#include <QPointer>
#include <QMenuBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "qtui/mainwindow/MainWindow.h"
#include "qtui/UIManager.h"
#include "qtui/fcUserData.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/DevelopmentSwitchRegistry.h"
#include "sys/UIStyle.h"
#include "sys/VisualSchemeManager.h"

namespace fc {

namespace {

// The product's web site name that starts the online help and forum items
// (a deployment value).
#ifndef FENNIC_WEB_SITE_NAME
#define FENNIC_WEB_SITE_NAME "fennic.example"
#endif
// The help entries put this name directly before their translated text, which therefore begins
// with a space.
QString WebSiteName()
{
    return QStringLiteral(FENNIC_WEB_SITE_NAME);
}

// Adds an entry that the menu owns, so it disappears with the menu on the next rebuild. pSlot is
// the string made by SLOT(), which serves for the connection and for the lookup of unbuilt
// commands. That lookup applies to the main window's own slots; entries of another receiver, such
// as the UIManager, skip it.
QAction* AddItem(QMenu* pMenu, const QString& sText, QObject* pReceiver, const char* pSlot,
                 const QKeySequence& shortcut = QKeySequence())
{
    QAction* pItem = pMenu->addAction(sText, pReceiver, pSlot, shortcut);
    if (qobject_cast<MainWindow*>(pReceiver) != nullptr && MainWindow::IsUnbuiltCommand(pSlot)) {
        MainWindow::MarkNotAvailableYet(pItem);
    }
    return pItem;
}

QAction* AddCheckItem(QMenu* pMenu, const QString& sText, QObject* pReceiver, const char* pSlot, bool bChecked)
{
    QAction* pItem = AddItem(pMenu, sText, pReceiver, pSlot);
    // The entry is made checkable before its mark is set, since a mark has no effect on an entry
    // that cannot be checked. The slot is tied to triggered(), which setChecked does not emit, so
    // building a menu does not run the command.
    pItem->setCheckable(true);
    pItem->setChecked(bChecked);
    return pItem;
}

}  // namespace

// First step of each of the three builders: it removes the old menus and applies the current style
// and font. The window's shared actions are not children of these menus and survive; entries made
// by AddItem go with their menu.
void MainWindow::BeginMenuBar()
{
    QMenuBar* pBar = menuBar();
    // The menus of the previous build go too (clear() only removes them from
    // the bar); later, since an entry of one of them may be running this.
    const QList<QMenu*> vOldMenus = pBar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    // The old menus were collected above, before new ones exist, so the loop below cannot reach a
    // menu of the build that is starting.
    pBar->clear();
    for (QMenu* pMenu : vOldMenus) {
        pMenu->deleteLater();
    }
    pBar->setStyleSheet(UIStyle::GetInstance()->GetMenuBarStyle());
    pBar->setFont(UIStyle::GetInstance()->GetFont());
}

QMenu* MainWindow::AddMenu(const QString& sTitle)
{
    QMenu* pMenu = menuBar()->addMenu(sTitle);
    pMenu->setFont(UIStyle::GetInstance()->GetFont());
    return pMenu;
}

// Fills a help menu for each of the bars. The flags drop what does not fit: the empty-scene bar
// has neither tool help nor printing information, and the print bar has no log entry.
void MainWindow::AddHelpEntries(QMenu* pHelp, bool bToolHelp, bool bPrintingInfo, bool bLog)
{
    if (bToolHelp) {
        pHelp->addAction(m_vActions[ActToolHelp]);
    }
    if (bPrintingInfo) {
        AddItem(pHelp, tr("3D Printing with Fennic..."), this, SLOT(open3DPrintingInfo()));
    }
    AddItem(pHelp, tr("Keyboard Shortcuts"), this, SLOT(openKeyboardShortcutsDocument()));
    pHelp->addSeparator();
    AddItem(pHelp, WebSiteName() + tr(" Online Help"), this, SLOT(OnOpenOnlineHelp()));
    AddItem(pHelp, WebSiteName() + tr(" Online Forum"), this, SLOT(OnOpenOnlineForum()));
    AddItem(pHelp, tr("fennic @ YouTube"), this, SLOT(OnOpenYouTube()));
    AddItem(pHelp, tr("@fennic @ Twitter"), this, SLOT(OnOpenTwitter()));
    pHelp->addSeparator();
    if (bLog) {
        AddItem(pHelp, tr("Show Application Log"), this, SLOT(OnShowFennicLog()));
        pHelp->addSeparator();
    }
    AddItem(pHelp, tr("About Fennic"), this, SLOT(OnShowAboutBox()));
}

void MainWindow::BuildFullMenuBar()
{
    // Records which bar is showing: 1 for the empty scene, 2 for the full bar, 3 for printing.
    // FollowSceneWithMenuBar compares against it to see whether a rebuild is needed.
    m_nMenuBarKind = 2;
    BeginMenuBar();
    const Config* pConfig = Config::GetInstance();

    QMenu* pFile = AddMenu(tr("File"));
    pFile->addActions({m_vActions[ActOpen], m_vActions[ActSave], m_vActions[ActSaveAs]});
    pFile->addSeparator();
    pFile->addActions({m_vActions[ActImportVelto], m_vActions[ActSaveToVelto], m_vActions[ActSaveCopyToVelto]});
    pFile->addSeparator();
    pFile->addActions({m_vActions[ActImport], m_vActions[ActImportBunny], m_vActions[ActImportSphere],
                       m_vActions[ActImportPlane]});
    pFile->addSeparator();
    AddItem(pFile, tr("Import Parts Folder"), this, SLOT(OnImportPartsFolder()));
    pFile->addSeparator();
    AddItem(pFile, tr("Import Reference"), this, SLOT(OnImportReferenceFile()));
    pFile->addSeparator();
    pFile->addActions({m_vActions[ActExport], m_vActions[ActExportSVG]});
    pFile->addSeparator();
    pFile->addAction(m_vActions[ActSendToVeltoDesign]);
    pFile->addSeparator();
    // Qt::Key_Enter is the Enter key of the keypad; the main keyboard's key is Qt::Key_Return in
    // Qt.
    AddItem(pFile, tr("Preferences"), this, SLOT(OnPreferences()), QKeySequence(Qt::CTRL + Qt::Key_Enter));
    pFile->addSeparator();
    pFile->addAction(m_vActions[ActStartReelcast]);
    pFile->addSeparator();
    AddItem(pFile, tr("Exit"), this, SLOT(close()));

    QMenu* pActions = AddMenu(tr("Actions"));
    pActions->addActions({m_vActions[ActUndo], m_vActions[ActRedo], m_vActions[ActUndoSkipTools],
                          m_vActions[ActRedoSkipTools]});
    pActions->addSeparator();
    AddItem(pActions, tr("Copy"), this, SLOT(OnCopy()), QKeySequence(Qt::CTRL + Qt::Key_C));
    pActions->addSeparator();
    AddItem(pActions, tr("Configure Units"), this, SLOT(OnConfigureSceneUnits()));
    pActions->addSeparator();
    pActions->addActions({m_vActions[ActSetTarget], m_vActions[ActClearTarget]});

    QMenu* pView = AddMenu(tr("View"));
    AddItem(pView, tr("Recenter View"), this, SLOT(OnReCenterView()));
    pView->addActions({m_vActions[ActRecenterAtCursor], m_vActions[ActPreviousView], m_vActions[ActNextView],
                       m_vActions[ActToggleVisibility], m_vActions[ActShowObjectsBrowser], m_vActions[ActShowAll]});
    pView->addSeparator();
    pView->addActions({m_vActions[ActShowWireframe], m_vActions[ActShowBoundaries]});
    // This mark and the three after it are read from the configuration on each build. The members
    // point to the entries of the newest bar, since the earlier entries are deleted with their
    // menus.
    m_pShowGridItem = AddCheckItem(pView, tr("Show Grid"), this, SLOT(OnToggledShowGrid()), pConfig->GetDrawGrid());
    m_pShowPrinterBedItem = AddCheckItem(pView, tr("Show Printer Bed"), this, SLOT(OnToggledShowPrintbedFCView()),
                                         pConfig->GetDrawPrintBed_FCView());
    m_pOrthographicViewItem = AddCheckItem(pView, tr("Orthographic View"), this, SLOT(OnToggledOrthoCamera()),
                                           pConfig->GetEnableOrthoCamera());
    m_pTransparentTargetItem = AddCheckItem(pView, tr("Transparent Target"), this,
                                            SLOT(OnToggledTransparentTarget()), pConfig->GetRenderTargetTransparent());
    pView->addSeparator();
    AddThemeMenu(pView);

    AddHelpEntries(AddMenu(tr("Help")), true, true, true);

    QMenu* pFeedback = AddMenu(tr("Feedback"));
    AddItem(pFeedback, tr("Report a Bug"), this, SLOT(OnReportBug()));

    AddDevelopmentMenu(true);
    AddAccountMenu();
}

// The visual schemes by name, the current one checked.
void MainWindow::AddThemeMenu(QMenu* pParent)
{
    m_pThemeMenu = pParent->addMenu(tr("Theme"));
    // The group is exclusive by default, so choosing one scheme takes the mark from the previous
    // one. Its parent is the theme menu, with which it is freed.
    auto* pGroup = new QActionGroup(m_pThemeMenu);
    for (const std::string& sName : VisualSchemeManager::GetInstance().GetSchemeNames()) {
        QAction* pAction = m_pThemeMenu->addAction(QString::fromStdString(sName));
        pAction->setCheckable(true);
        pGroup->addAction(pAction);
    }
    // The marks are set before the menu is connected. Setting a mark does not emit triggered
    // anyway, so a later sync does not select a theme either.
    SyncThemeMenu();
    connect(m_pThemeMenu, &QMenu::triggered, this, &MainWindow::OnThemeSelected);
}

void MainWindow::SyncThemeMenu()
{
    if (m_pThemeMenu == nullptr) {
        return;
    }
    const QString sCurrent = QString::fromStdString(VisualSchemeManager::GetInstance().GetCurrentSchemeName());
    for (QAction* pAction : m_pThemeMenu->actions()) {
        // Entries are matched by their text, so the scheme names must go into the menu
        // untranslated, as AddThemeMenu does. If no entry bears the current name, none is checked.
        pAction->setChecked(pAction->text() == sCurrent);
    }
}

// The bar for a scene without objects: it leaves out saving, exporting, and the Actions and View
// menus. The development menu, where enabled, comes with its switches only.
void MainWindow::BuildEmptySceneMenuBar()
{
    m_nMenuBarKind = 1;
    BeginMenuBar();

    QMenu* pFile = AddMenu(tr("File"));
    pFile->addAction(m_vActions[ActOpen]);
    pFile->addSeparator();
    pFile->addAction(m_vActions[ActImportVelto]);
    pFile->addSeparator();
    pFile->addActions({m_vActions[ActImport], m_vActions[ActImportBunny], m_vActions[ActImportSphere],
                       m_vActions[ActImportPlane]});
    AddItem(pFile, tr("Import Reference"), this, SLOT(OnImportReferenceFile()));
    pFile->addSeparator();
    AddItem(pFile, tr("Preferences"), this, SLOT(OnPreferences()), QKeySequence(Qt::CTRL + Qt::Key_Enter));
    pFile->addSeparator();
    pFile->addAction(m_vActions[ActStartReelcast]);
    pFile->addSeparator();
    AddItem(pFile, tr("Exit"), this, SLOT(close()));

    AddHelpEntries(AddMenu(tr("Help")), false, false, true);

    QMenu* pFeedback = AddMenu(tr("Feedback"));
    AddItem(pFeedback, tr("Report a Bug"), this, SLOT(OnReportBug()));

    AddDevelopmentMenu(false);
    AddAccountMenu();
}

void MainWindow::BuildPRXMenuBar()
{
    m_nMenuBarKind = 3;
    BeginMenuBar();
    UIManager* pManager = UIManager::GetInstance();

    QMenu* pFile = AddMenu(tr("File"));
    pFile->addActions({m_vActions[ActImport], m_vActions[ActOpen]});
    pFile->addSeparator();
    pFile->addAction(m_vActions[ActImportVelto]);
    pFile->addSeparator();
    m_pSaveSceneItem = AddItem(pFile, tr("Save Scene"), pManager, SLOT(printerFileSaveScene()));
    // Each new print bar starts with this entry disabled; the member is kept so that it can be
    // enabled later.
    m_pSaveSceneItem->setEnabled(false);
    AddItem(pFile, tr("Save Scene as..."), pManager, SLOT(printerFileSaveSceneAs()));
    AddItem(pFile, tr("Export"), pManager, SLOT(printerFileSave()));
    pFile->addSeparator();
    AddItem(pFile, tr("Preferences"), this, SLOT(OnPreferences()), QKeySequence(Qt::CTRL + Qt::Key_Enter));

    QMenu* pView = AddMenu(tr("View"));
    AddItem(pView, tr("Recenter View"), this, SLOT(OnReCenterView()));
    pView->addActions({m_vActions[ActRecenterAtCursor], m_vActions[ActToggleVisibility], m_vActions[ActShowAll]});
    pView->addSeparator();
    pView->addAction(m_vActions[ActShowWireframe]);
    // Reads and switches the print view's own setting for the bed, which is separate from the one
    // behind "Show Printer Bed" in the full bar.
    m_pTogglePrinterBedItem = AddCheckItem(pView, tr("Toggle Printer Bed"), this, SLOT(OnToggledShowPrintbed()),
                                           Config::GetInstance()->GetDrawPrintBed());

    // The print tool's placement commands, and the way back to modelling.
    QMenu* pPrint = AddMenu(tr("Print"));
    AddItem(pPrint, tr("Move To Platform"), this, SLOT(OnPrintMoveToPlatform()));
    AddItem(pPrint, tr("Undo Move To Platform"), this, SLOT(OnPrintUndoMoveToPlatform()));
    AddItem(pPrint, tr("Fit To Build Volume"), this, SLOT(OnPrintFitToBuildVolume()));
    AddItem(pPrint, tr("Scale To Fit"), this, SLOT(OnPrintScaleToFit()));
    pPrint->addSeparator();
    AddItem(pPrint, tr("Repair"), this, SLOT(OnPrintRepair()));
    AddItem(pPrint, tr("Hollow"), this, SLOT(OnPrintHollow()));
    AddItem(pPrint, tr("Thicken"), this, SLOT(OnPrintThicken()));
    AddItem(pPrint, tr("Remove Hollowing and Thickening"), this, SLOT(OnPrintRemoveHollowThicken()));
    pPrint->addSeparator();
    // Enabled while something is selected.
    AddItem(pPrint, tr("Separate Shells"), this, SLOT(OnPrintSeparateShells()))->setData(true);
    AddItem(pPrint, tr("Delete From Bed"), this, SLOT(OnPrintDeleteSelected()))->setData(true);
    // The state is brought up to date each time the menu is about to open. The direct call after
    // it sets the state at once for the new menu.
    connect(pPrint, &QMenu::aboutToShow, this, [this, pPrint] { UpdatePrintMenu(pPrint); });
    UpdatePrintMenu(pPrint);
    pPrint->addSeparator();
    // Enabled while there is something to print.
    m_pSendToPrinterItem = AddItem(pPrint, tr("Send to Printer"), this, SLOT(OnPrintSendToPrinter()));
    connect(pPrint, &QMenu::aboutToShow, this, &MainWindow::UpdateSendToPrinterItem);
    UpdateSendToPrinterItem();
    pPrint->addSeparator();
    AddItem(pPrint, tr("Back to Modelling"), this, SLOT(OnPrintBackToModelling()));

    AddHelpEntries(AddMenu(tr("Help")), true, true, false);

    QMenu* pFeedback = AddMenu(tr("Feedback"));
    AddItem(pFeedback, tr("Report a Bug"), this, SLOT(OnReportBug()));

    AddAccountMenu();
}

// Switches between the empty-scene and full bars when objects appear or the last one goes. The
// print bar, and a window with no bar built yet, are left alone. Calling it often costs little,
// since it returns when the right bar already shows.
void MainWindow::FollowSceneWithMenuBar()
{
    auto Wanted = [this] { return HasSceneObjects() ? 2 : 1; };
    if ((m_nMenuBarKind != 1 && m_nMenuBarKind != 2) || m_nMenuBarKind == Wanted() || IsPrxContextCurrent()) {
        return;
    }
    QPointer<MainWindow> pThis(this);
    // The rebuild is queued, since the change may come from an entry of the very menu that would
    // be replaced. By the time it runs the situation may differ, so the conditions are tested
    // again. If two imports each queue a rebuild from bar 1, the first builds bar 2 and the second
    // finds it in place and returns.
    QMetaObject::invokeMethod(
        this,
        [pThis, Wanted] {
            if (pThis == nullptr || (pThis->m_nMenuBarKind != 1 && pThis->m_nMenuBarKind != 2) ||
                pThis->m_nMenuBarKind == Wanted() || pThis->IsPrxContextCurrent()) {
                return;
            }
            if (Wanted() == 2) {
                pThis->BuildFullMenuBar();
            } else {
                pThis->BuildEmptySceneMenuBar();
            }
        },
        Qt::QueuedConnection);
}

// Builds at once, without comparing with the bar that is showing. The print context is asked
// first, so it decides even when the scene has objects.
void MainWindow::BuildMenuBarForSituation()
{
    if (IsPrxContextCurrent()) {
        BuildPRXMenuBar();
    } else if (HasSceneObjects()) {
        BuildFullMenuBar();
    } else {
        BuildEmptySceneMenuBar();
    }
}

void MainWindow::AddDevelopmentMenu(bool bCommands)
{
    // Either condition is enough: the configuration can show the menu in a normal installation,
    // and development mode shows it regardless of the configuration.
    if (!Config::GetInstance()->IsDebugMenuEnabled() && !xgm::AbstractUI::IsDevelMode()) {
        return;
    }
    QMenu* pMenu = menuBar()->addMenu(QStringLiteral(".fc"));
    pMenu->setStyleSheet(UIStyle::GetInstance()->GetMenuBarStyle());
    if (bCommands) {
        AddItem(pMenu, QStringLiteral("Dump History"), this, SLOT(OnDebugDumpHistory()));
        AddItem(pMenu, QStringLiteral("Clear History"), this, SLOT(OnDebugClearHistory()));
        AddItem(pMenu, QStringLiteral("Force Autosave"), this, SLOT(OnForceAutosaveGeneration()));
        // The shortcut is a plain character without a modifier key. It belongs to this entry and
        // so exists only with a full bar that has the development menu.
        AddItem(pMenu, QStringLiteral("Clear Debug Geometry"), this, SLOT(OnDebugClearGeometry()),
                QKeySequence(QStringLiteral("$")));
        pMenu->addSeparator();
        pMenu->addActions({m_vActions[ActStrokeSelect], m_vActions[ActUVLayout]});
        AddItem(pMenu, QStringLiteral("Curve Handle"), this, SLOT(OnBeginCurveHandle()));
        pMenu->addSeparator();
        AddItem(pMenu, QStringLiteral("Mass Properties"), this, SLOT(OnAnalyzeMassProperties()));
        pMenu->addAction(m_vActions[ActTestPythonMeshEdit]);
        AddItem(pMenu, QStringLiteral("Per-Vertex AO color"), this, SLOT(OnTestRenderTricks()));
        AddItem(pMenu, QStringLiteral("Run Current XGMHack"), this, SLOT(OnTestVoxelize()));
        AddItem(pMenu, QStringLiteral("List Parameters"), this, SLOT(OnListParametersForCurrentTool()));
    }
    const DevelopmentSwitchRegistry& registry = DevelopmentSwitchRegistry::GetInstance();
    const std::vector<std::string> vNames = registry.GetNames();
    // Without registered switches the separator is left out as well. The menu itself has already
    // been added by then, so in the empty-scene bar it stays without entries.
    if (vNames.empty()) {
        return;
    }
    pMenu->addSeparator();
    for (const std::string& sName : vNames) {
        // The switch's registered name is used as the text, neither translated nor shortened, and
        // the mark shows the value the registry holds at this moment.
        AddCheckItem(pMenu, QString::fromStdString(sName), this, SLOT(OnDevelopmentEnvironmentMenuItem()),
                     registry.Get(sName));
    }
}

// Added last by each builder, so it ends the bar. Its title and entries depend on the sign-in
// state at build time, and a change of that state shows only after the bar is built again.
void MainWindow::AddAccountMenu()
{
    if (m_bSignedIn) {
        // Signed in without user data counts as a free user with an empty name: the title is then
        // "( Free User ) " alone, and "Go Premium" is offered.
        const bool bPremium = m_pUserData != nullptr && m_pUserData->IsPremium();
        const QString sName = m_pUserData != nullptr ? m_pUserData->GetDisplayName() : QString();
        QMenu* pMenu = AddMenu((bPremium ? tr("( Premium User ) ") : tr("( Free User ) ")) + sName);
        AddItem(pMenu, tr("My Project"), this, SLOT(OnMyProjects()));
        if (!bPremium) {
            AddItem(pMenu, tr("Go Premium"), this, SLOT(OnGoPremiumAfterLogIn()));
        }
        AddItem(pMenu, tr("More"), this, SLOT(OnMore()));
        pMenu->addSeparator();
        AddItem(pMenu, tr("Configure Proxy"), this, SLOT(OnConfigureProxy()));
        pMenu->addSeparator();
        AddItem(pMenu, tr("Sign Out"), this, SLOT(OnSignOut()));
        return;
    }
    QMenu* pMenu = AddMenu(tr("My Account"));
    pMenu->addActions({m_vActions[ActSignIn], m_vActions[ActConfigureProxy], m_vActions[ActGoPremium]});
}

// ---- the library panel frame -------------------------------------------------------------------

namespace {

// Rules for the item views that ShowLibraryList puts into the panel. They are set on the panel's
// list widget and reach each new view by inheritance, so the views need no style sheet of their
// own. Hovered and selected items share one frame image.
const char* const kLibraryListViewStyle =
    "QListView { background-color : transparent; border : none; }"
    "QListView::item { background-color: transparent; }"
    "QListView::item:hover { background-color: transparent; border-image: url(:/stamp_selection.png); }"
    "QListView::item:selected { background-color: transparent; border-image: url(:/stamp_selection.png); }"
    "QListView::item:selected:active { background-color: transparent; border-image: url(:/stamp_selection.png); }";

template <class W>
W* LaidOut(W* pWidget)
{
    // Makes layouts place the widget by its real rectangle instead of one adjusted by the
    // platform's style, so that the fixed widths in the panel add up exactly.
    pWidget->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return pWidget;
}

// Returns the base type, so callers cast the result back. That is valid because each passes in a
// new layout of the class it casts to.
QBoxLayout* Tight(QBoxLayout* pLayout)
{
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    return pLayout;
}

}  // namespace

// Builds the frame around the library list on the first call. Later calls keep the frame and go
// back to the part library. The libraries are initialised first on both paths, because
// ShowLibraryList asks the manager for the current one.
void MainWindow::BuildLibraryPanel()
{
    InitializeLibraries();
    if (m_pLibraryList != nullptr) {
        ShowLibraryList(0);
        return;
    }
    const UIStyle& style = *UIStyle::GetInstance();
    const int P = style.GetPropertiesPanelWidth();

    QWidget* pFrame = LaidOut(new QWidget(nullptr));
    pFrame->setObjectName(QStringLiteral("LibraryWidgetEnclosure"));
    pFrame->setFixedWidth(P);
    pFrame->setStyleSheet(QStringLiteral("QWidget#LibraryWidgetEnclosure { background-color : transparent; }"));

    QWidget* pBackground = LaidOut(new QWidget(pFrame));
    pBackground->setObjectName(QStringLiteral("LibraryWidgetDummyBackground"));
    pBackground->setStyleSheet(
        QStringLiteral("QWidget#LibraryWidgetDummyBackground { background-color : rgba(237, 232, 228, 70%); }"));
    pBackground->setFixedWidth(P);
    pBackground->lower();

    QWidget* pList = LaidOut(new QWidget(nullptr));
    pList->setStyleSheet(QStringLiteral("QWidget#LibraryWidget { background-color : transparent; border : none; }") +
                         style.GetScrollBarStyle() + QLatin1String(kLibraryListViewStyle));
    // The list is 36 narrower than the panel, to leave room for the spacer of 26 on its left and
    // the edge on its right. For a panel of 300 it is 264 wide, and together with the spacer it
    // takes 290 of the 298 in its column.
    pList->setFixedWidth(P - 36);
    pList->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);

    QWidget* vStrips[2];
    // The loop variable is a reference to the array's pointer, so the new widgets are stored in
    // vStrips, which is used below.
    for (QWidget*& pStrip : vStrips) {
        pStrip = LaidOut(new QWidget(nullptr));
        pStrip->setStyleSheet(style.GetPanelWidgetStyle());
        // The strips above and below the list leave 2 pixels for the two vertical lines: with a
        // panel of 300, 298 + 1 + 1 fills it exactly.
        pStrip->setFixedSize(P - 2, 4);
    }
    QFrame* vLines[2];
    // A light line beside a darker one, added in this order, gives the panel a two-pixel right
    // edge.
    const char* vLineStyles[2] = {"background-color : white; border : none;", "background-color : #b3afab; border : none;"};
    for (int i = 0; i < 2; ++i) {
        vLines[i] = LaidOut(new QFrame(nullptr));
        vLines[i]->setFrameShape(QFrame::VLine);
        vLines[i]->setFixedWidth(1);
        vLines[i]->setStyleSheet(QLatin1String(vLineStyles[i]));
    }

    QHBoxLayout* pListRow = static_cast<QHBoxLayout*>(Tight(new QHBoxLayout));
    pListRow->addItem(new QSpacerItem(26, 30, QSizePolicy::Minimum, QSizePolicy::Minimum));
    pListRow->addWidget(pList);
    QVBoxLayout* pColumn = static_cast<QVBoxLayout*>(Tight(new QVBoxLayout));
    pColumn->addWidget(vStrips[0]);
    pColumn->addLayout(pListRow);
    pColumn->addWidget(vStrips[1]);
    // This layout is made on the frame itself. The list, strips and lines were created without a
    // parent and become children of the frame when their layouts are added here, so the frame then
    // owns them.
    QHBoxLayout* pFrameLayout = static_cast<QHBoxLayout*>(Tight(new QHBoxLayout(pFrame)));
    pFrameLayout->addLayout(pColumn);
    pFrameLayout->addWidget(vLines[0]);
    pFrameLayout->addWidget(vLines[1]);

    m_pLibraryEnclosure = pFrame;
    // Must be set before the call below, since ShowLibraryList returns without making a view while
    // this pointer is null. It is also what tells a later call that the panel exists.
    m_pLibraryList = pList;
    ShowLibraryList(0);
}

}  // namespace fc

// The macros end with this file, which may share a unity batch.
#undef FENNIC_WEB_SITE_NAME
