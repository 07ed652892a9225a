// The action bar of the UI manager: the docked column of category buttons at
// the window's left edge, its sizing by the 3D view's height, its looks for
// the selection, and the slots of its buttons.

#include "qtui/UIManager.h"

#include "libraries/LibraryManager.h"

#include <QDockWidget>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QSize>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Core/ActionHistory.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/SeparateShellsTool.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UISlotGuard.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/gallery/QGalleryWidget.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QModelStatusText.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"
#include "sys/UIStyle.h"

namespace fc {

namespace {

// Tool ids the bar's buttons start.
enum : unsigned int
{
    // These ids are looked up in the tool registry by HasBuilder. They have to agree with the ids
    // the builders are registered under; an id without a builder makes ApplyButtonAvailability
    // disable the button that depends on it.
    kFaceSelectionTool = 2,
    kSurfaceBrushTool = 32,
    kVolumeBrushTool = 34,
    kStampTool = 35
};

// Emits the event name on the shared command signal. The slots call it after their lock check, so
// a click that is turned away leaves no event behind.
void Report(const char* pEvent)
{
    kelGA::CommandSignal().Emit(pEvent);
}

// Returns a line without a parent. It gets its owner when the layout it is added to ends up on a
// widget, so a caller must place it or delete it.
QFrame* MakeSeparator()
{
    auto* pLine = new QFrame;
    pLine->setFixedSize(44, 1);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setStyleSheet(QStringLiteral("background-color : #6b6864; border : none;"));
    return pLine;
}

QFrame* MakeVerticalLine(const char* pSheet)
{
    auto* pLine = new QFrame;
    pLine->setFixedWidth(1);
    pLine->setFrameShape(QFrame::VLine);
    // Makes the layout use the widget's full rectangle instead of the one the platform style
    // reports. Without it, some styles could leave a gap or an overlap beside a line that is one
    // pixel wide.
    pLine->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    pLine->setStyleSheet(QLatin1String(pSheet));
    return pLine;
}

// A missing tool manager or a missing registry counts as a missing builder, so callers may pass a
// null pointer and get false.
bool HasBuilder(const std::shared_ptr<ToolManager>& pTools, unsigned int nTool)
{
    return pTools != nullptr && pTools->GetToolRegistry() != nullptr &&
           pTools->GetToolRegistry()->FindBuilder(nTool) != nullptr;
}

}  // namespace

// This getter and the five below may return null: CreateActionBar fills the members, and it leaves
// early when there is no window.
QDockWidget* UIManager::GetActionBar() const { return m_pActionBar; }
QToolbarButton* UIManager::GetGalleryButton() const { return m_pGalleryButton; }
QToolbarButton* UIManager::GetEditButton() const { return m_pEditButton; }
QToolbarButton* UIManager::GetAnalysisButton() const { return m_pAnalysisButton; }
QToolbarButton* UIManager::GetSelectButton() const { return m_pSelectButton; }
QToolbarButton* UIManager::GetFennicButton() const { return m_pFennicButton; }

// Maps the view height to the size kind that SetButtonSize takes; the lower the view, the higher
// the kind. Both limits belong to the smaller range: 624 gives 2, 625 and 724 give 1, and 725
// gives 0.
int UIManager::ButtonSizeKindForViewHeight(int nHeight)
{
    if (nHeight <= 624) {
        return 2;
    }
    return nHeight <= 724 ? 1 : 0;
}

// Lists the existing buttons in the order they have on the bar, with the gallery button last.
// Buttons that were made but are hidden are included, so a caller that wants only placed buttons
// has to filter. Before the bar is built the result is empty.
std::vector<QToolbarButton*> UIManager::GetCategoryButtons() const
{
    std::vector<QToolbarButton*> vButtons;
    for (QToolbarButton* pButton : {m_pImportButton.data(), m_pFennicButton.data(), m_pSelectButton.data(),
                                    m_pSculptButton.data(), m_pStampButton.data(), m_pEditButton.data(),
                                    m_pAnalysisButton.data(), m_pShadersButton.data(), m_pExportButton.data(),
                                    m_pPRXButton.data(), m_pGalleryButton.data()}) {
        if (pButton != nullptr) {
            vButtons.push_back(pButton);
        }
    }
    return vButtons;
}

// Builds the dock, then the buttons, their connections and the layout, and puts the content into
// the dock last. Without a window nothing is made and the members stay as they were. The function
// does not check for an existing bar: a second call would make a second dock and overwrite the
// pointers to the first.
void UIManager::CreateActionBar()
{
    MainWindow* pWindow = Window();
    if (pWindow == nullptr) {
        return;
    }
    const UIStyle* pStyle = UIStyle::GetInstance();
    m_pActionBar = new QDockWidget(pWindow);
    m_pActionBar->setObjectName(QStringLiteral("ActionBar"));
    m_pActionBar->setWindowTitle(QString());
    // An empty widget replaces Qt's own title bar, which would otherwise take up height above the
    // first button. The dock takes ownership of it.
    m_pActionBar->setTitleBarWidget(new QWidget);
    m_pActionBar->setAllowedAreas(Qt::LeftDockWidgetArea);
    // With no features set, the user can't close, move or float the dock. Together with the single
    // allowed area this keeps it at the left edge.
    m_pActionBar->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // The row built below spends 3 + 2 pixels on spacers and 1 + 1 on the two vertical lines,
    // which leaves 64 of the 71 for the button column. Change these numbers together.
    m_pActionBar->setFixedWidth(71);
    m_pActionBar->setContentsMargins(0, 0, 0, 0);
    m_pActionBar->setStyleSheet(pStyle->GetPanelWidgetStyle() + pStyle->GetToolTipStyle());
    // The bar starts hidden, and nothing in this function shows it again; the caller decides when
    // it appears.
    m_pActionBar->hide();
    pWindow->addDockWidget(Qt::LeftDockWidgetArea, m_pActionBar);

    const bool bJapanese = Config::GetInstance()->GetLocale() == QLatin1String("ja_JP");
    auto makeButton = [&](const char* pCaption, const char* pTip, const char* pIcon, int nFontOffset, bool bTall) {
        // Under the Japanese locale the buttons carry no caption, only the icon. The tooltip is
        // still translated and is then the only text that names the button.
        const QString sCaption = bJapanese ? QString() : tr(pCaption);
        // The button has no parent yet. Those added to the column are adopted by the content
        // widget; the others need an explicit setParent further down.
        auto* pButton = new QToolbarButton(sCaption, tr(pTip), QLatin1String(pIcon), nFontOffset, bTall, nullptr);
        return pButton;
    };
    m_pImportButton = makeButton("Import", "Import", "import", 0, false);
    m_pFennicButton = makeButton("Fennic", "Fennic", "fennic", 0, false);
    m_pSelectButton = makeButton("Select", "Select", "select", 0, false);
    m_pSculptButton = makeButton("Sculpt", "Sculpt", "sculpt", 0, false);
    m_pStampButton = makeButton("Stamp", "Stamp", "stamp", 0, false);
    m_pEditButton = makeButton("Edit", "Edit", "edit", 0, false);
    m_pAnalysisButton = makeButton("Analysis", "Analysis", "analysis", 0, false);
    m_pShadersButton = makeButton("Shaders", "Shaders", "shader", 0, false);
    SetShadersButton(m_pShadersButton);
    m_pExportButton = makeButton("Export", "Export", "export", 0, false);
    m_pPRXButton = makeButton("Print", "3D Print", "print", 0, false);
    m_pGalleryButton = makeButton("Gallery", "Gallery", "sculpt", 1, true);

    for (QToolbarButton* pButton : {m_pImportButton.data(), m_pShadersButton.data(), m_pExportButton.data(),
                                    m_pGalleryButton.data()}) {
        // Qt's auto-exclusion unchecks the other checkable buttons of the same parent. Shaders
        // toggles its own panel, so checking it must not uncheck the current category, nor the
        // other way round.
        pButton->setAutoExclusive(false);
    }
    for (QToolbarButton* pButton : {m_pImportButton.data(), m_pExportButton.data(), m_pPRXButton.data(),
                                    m_pGalleryButton.data()}) {
        // These buttons start a command and have no lasting state to show. Shaders is in the list
        // above but not in this one, because it may stay checked.
        pButton->setCheckable(false);
    }
    // The shortcut belongs to the button. Qt doesn't fire the shortcut of a hidden widget, so
    // Ctrl+P does nothing through this button in the edition that hides it below.
    m_pPRXButton->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_P));

    connect(m_pImportButton, &QToolbarButton::onButtonClicked, this, &UIManager::userActionBarImport);
    connect(m_pFennicButton, &QToolbarButton::onButtonClicked, this, &UIManager::userActionBarFennic);
    connect(m_pSelectButton, &QToolbarButton::onButtonClicked, this, &UIManager::userActionBarSelect);
    connect(m_pSculptButton, &QToolbarButton::onButtonClicked, this, &UIManager::userActionBarSculpt);
    connect(m_pStampButton, &QToolbarButton::onButtonClicked, this, &UIManager::userActionBarStamp);
    connect(m_pEditButton, &QToolbarButton::onButtonClicked, this, &UIManager::userActionBarEdits);
    connect(m_pAnalysisButton, &QToolbarButton::onButtonClicked, this, &UIManager::userActionBarAnalysis);
    connect(m_pShadersButton, &QToolbarButton::onButtonClicked, this, &UIManager::userActionBarShaders);
    connect(m_pExportButton, &QToolbarButton::onButtonClicked, this, &UIManager::userActionBarExport);
    connect(m_pPRXButton, &QToolbarButton::onButtonClicked, this, &UIManager::userActionBarPRX);
    connect(m_pGalleryButton, &QToolbarButton::onButtonClicked, this, &UIManager::userActionBarGallery);
    for (QToolbarButton* pButton : {m_pFennicButton.data(), m_pSelectButton.data(), m_pSculptButton.data(),
                                    m_pStampButton.data(), m_pEditButton.data(), m_pAnalysisButton.data()}) {
        // Only the six buttons whose looks follow the selection get this connection. Their slot
        // tells the user what to select, which would be the wrong hint for commands such as
        // Import.
        connect(pButton, &QToolbarButton::onDisabledButtonClicked, this, &UIManager::userActionBarDisabledButton);
    }

    auto* pColumn = new QVBoxLayout;
    pColumn->setContentsMargins(0, 0, 0, 0);
    pColumn->setSpacing(6);
    pColumn->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    pColumn->addItem(new QSpacerItem(10, 6, QSizePolicy::Minimum, QSizePolicy::Minimum));
    pColumn->addWidget(m_pImportButton);
    pColumn->addWidget(MakeSeparator(), 0, Qt::AlignHCenter);
    for (QToolbarButton* pButton : {m_pFennicButton.data(), m_pSelectButton.data(), m_pSculptButton.data(),
                                    m_pStampButton.data(), m_pEditButton.data(), m_pAnalysisButton.data()}) {
        pColumn->addWidget(pButton);
    }
    pColumn->addWidget(MakeSeparator(), 0, Qt::AlignHCenter);
    pColumn->addWidget(m_pShadersButton);
    pColumn->addWidget(MakeSeparator(), 0, Qt::AlignHCenter);
    pColumn->addWidget(m_pExportButton);
    if (!Config::GetInstance()->IsLanthornEdition()) {
        pColumn->addWidget(m_pPRXButton, 0, Qt::AlignTop);
    } else {
        // The printer-maker edition prints through its own program.
        m_pPRXButton->setParent(m_pActionBar);
        // Reparenting gives the unplaced button an owner, so it is deleted with the bar. It also
        // keeps a later show() from opening it as a window of its own.
        m_pPRXButton->hide();
    }
    // Made and connected, never placed.
    m_pGalleryButton->setParent(m_pActionBar);
    m_pGalleryButton->hide();

    auto* pContent = new QWidget;
    auto* pRow = new QHBoxLayout(pContent);
    pRow->setSpacing(0);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->addItem(new QSpacerItem(3, 1, QSizePolicy::Minimum, QSizePolicy::Minimum));
    // The column has no parent until this call. Adding it to a row that is already installed on
    // the content widget hands over the column and reparents the buttons and separators in it.
    pRow->addLayout(pColumn);
    pRow->addItem(new QSpacerItem(2, 1, QSizePolicy::Minimum, QSizePolicy::Minimum));
    pRow->addWidget(MakeVerticalLine("background-color : white; border : none;"));
    pRow->addWidget(MakeVerticalLine("background-color : #b3afab; border : none;"));
    m_pActionBar->setWidget(pContent);
}

// This only ever disables. A button that was disabled here stays so even if its tool turns up
// later, because no branch enables it again. Looks that depend on the selection are a separate
// matter and go through SetActive.
void UIManager::ApplyButtonAvailability()
{
    // A button whose tool, panel or window command is missing in this build
    // is disabled: a click must never silently do nothing.
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    auto disableUnless = [](QToolbarButton* pButton, bool bAvailable) {
        // The isEnabled test makes repeated calls harmless. The tip "Stamp" becomes "Stamp is not
        // available yet" once; without the test a second call would append the phrase again.
        if (pButton != nullptr && !bAvailable && pButton->isEnabled()) {
            pButton->setEnabled(false);
            pButton->setToolTip(tr("%1 is not available yet").arg(pButton->toolTip()));
        }
    };
    disableUnless(m_pImportButton, HasWindowSlot("OnImportFile"));
    disableUnless(m_pExportButton, HasWindowSlot("OnExportFile"));
    disableUnless(m_pSelectButton, HasBuilder(pTools, kFaceSelectionTool));
    // Either brush is enough to keep Sculpt enabled, since its slot can start one or the other.
    disableUnless(m_pSculptButton, HasBuilder(pTools, kSurfaceBrushTool) || HasBuilder(pTools, kVolumeBrushTool));
    disableUnless(m_pStampButton, HasBuilder(pTools, kStampTool));
    // Print preparation comes with the print tool.
    disableUnless(m_pShadersButton, LibraryManager::GetInstance()->GetCurrentShaderLibrary() != nullptr);
    disableUnless(m_pPRXButton, HasWindowSlot("OnBeginPrintPreview"));
}

// Takes the size of the 3D view, of which only the height counts. The bar's width is fixed, so the
// width has no say.
void UIManager::UpdateActionBarButtonSize(const QSize& size)
{
    const int nKind = ButtonSizeKindForViewHeight(size.height());
    for (QToolbarButton* pButton : GetCategoryButtons()) {
        // The gallery button is made in the tall form and is never placed in the column, so it
        // keeps its own size.
        if (pButton != m_pGalleryButton) {
            pButton->SetButtonSize(nKind);
        }
    }
}

// Switches the look of the six buttons that need a suitable selection. Import, Shaders, Export,
// Print and Gallery are left out because they don't depend on it. The checked state is not
// touched; callers that want it cleared do that themselves.
void UIManager::SetSixLooks(bool bActive)
{
    for (QToolbarButton* pButton : {m_pFennicButton.data(), m_pSelectButton.data(), m_pSculptButton.data(),
                                    m_pStampButton.data(), m_pEditButton.data(), m_pAnalysisButton.data()}) {
        if (pButton != nullptr) {
            pButton->SetActive(bActive);
        }
    }
}

// Ends the running tool and keeps its result. Accepting has to come first: after the cancel there
// would be no active tool left to accept. Without a manager or an active tool it does nothing.
void UIManager::AcceptAndStop()
{
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    if (pTools != nullptr && pTools->HasActiveTool()) {
        pTools->AcceptActiveTool();
        pTools->CancelAllTools(true);
    }
}

// Brings buttons and panel in line with the selection in three cases: nothing usable selected,
// several objects, and one visible object. The first two end the running tool, while the last
// leaves it alone. It takes no slot guard, so it also works when called from inside a guarded
// slot.
void UIManager::updateActionBarForActiveSelection()
{
    MainWindow* pWindow = Window();
    if (pWindow == nullptr || pWindow->GetSceneUIContext() == nullptr) {
        return;
    }
    const Scene::ObjectList vSelection = pWindow->GetSceneUIContext()->GetScene()->GetSelection();
    size_t nVisible = 0;
    for (const std::shared_ptr<SceneObject>& pObject : vSelection) {
        // A null entry is not counted as visible, but it still counts in vSelection.size(), which
        // picks the case below.
        if (pObject != nullptr && pObject->IsVisible()) {
            ++nVisible;
        }
    }
    // A single hidden object is treated like an empty selection. Two hidden objects are not: they
    // go on to the next case, where analysis stays available.
    if (vSelection.empty() || (vSelection.size() == 1 && nVisible == 0)) {
        AcceptAndStop();
        SetSixLooks(false);
        UncheckCategoryButtons();
        ClearPanel();
        return;
    }
    if (vSelection.size() >= 2) {
        AcceptAndStop();
        for (QToolbarButton* pButton : {m_pFennicButton.data(), m_pSelectButton.data(), m_pSculptButton.data(),
                                        m_pStampButton.data()}) {
            if (pButton != nullptr) {
                // These four categories work on one object, so with several selected they lose
                // both the active look and the check mark.
                pButton->SetActive(false);
                pButton->setChecked(false);
            }
        }
        if (m_pEditButton != nullptr) {
            // Editing needs at least one visible object, analysis does not. With three selected
            // and one visible both buttons are active; with all three hidden only Analysis is.
            m_pEditButton->SetActive(nVisible > 0);
        }
        if (m_pAnalysisButton != nullptr) {
            m_pAnalysisButton->SetActive(true);
        }
        switch (m_ePanelMode) {
        case PanelMode::AnalysisPalette:
            // The palette is already open but was built for the earlier selection, so it is built
            // again.
            CreateAnalysisToolPanel();
            break;
        case PanelMode::EditAccept:
        case PanelMode::Units:
        case PanelMode::Measure:
        case PanelMode::Boolean:
            // Panels in these modes stay open when the selection grows. The default branch would
            // replace them with a palette in the middle of the user's work.
            break;
        default:
            if (m_pEditButton != nullptr) {
                m_pEditButton->setChecked(false);
            }
            if (m_pAnalysisButton != nullptr) {
                m_pAnalysisButton->setChecked(false);
            }
            // Some other panel was open, or none. Both check marks are cleared above, then the
            // palette that suits the selection opens: edit if something is visible, otherwise
            // analysis.
            if (nVisible > 0) {
                CreateEditToolPanel();
            } else {
                CreateAnalysisToolPanel();
            }
            break;
        }
        return;
    }
    // One visible object.
    if (m_ePanelMode == PanelMode::EditPalette) {
        // Only the two palettes are rebuilt for the new object. In other modes the panel is left
        // as it is, so a running tool keeps its panel.
        CreateEditToolPanel();
    } else if (m_ePanelMode == PanelMode::AnalysisPalette) {
        CreateAnalysisToolPanel();
    }
    SetSixLooks(true);
}

// ---- the buttons' slots ------------------------------------------------------------------------

void UIManager::userActionBarImport()
{
    UISlotGuard guard;
    // The lock is checked before anything else. If another holder has it, the click is dropped,
    // with no event and no change. The other guarded slots follow the same pattern, and the guard
    // holds until the slot returns.
    if (!guard.OwnsLock()) {
        return;
    }
    Report("Fennic.Actionbar.Import");
    CallWindowSlot("OnImportFile");
}

void UIManager::userActionBarFennic()
{
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    UncheckCategoryButtons();
    Report("Fennic.Actionbar.fennic");
    CreateDefaultToolPanel();
}

void UIManager::userActionBarSelect()
{
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    Report("Fennic.Actionbar.Select");
    UncheckCategoryButtons();
    CallWindowSlot("OnBeginSelection");
}

// Unlike the slots that forward to one fixed window command, this one chooses between two brushes
// at each click. The check marks are cleared even when there is no window to start a brush in.
void UIManager::userActionBarSculpt()
{
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    Report("Fennic.Actionbar.Sculpt");
    UncheckCategoryButtons();
    MainWindow* pWindow = Window();
    if (pWindow == nullptr) {
        return;
    }
    // The volume brush unless the surface brush was the last one started;
    // a brush this build lacks gives way to the other.
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    // The volume brush starts only if the surface brush was not the last one used and the volume
    // builder exists. If the last was the volume brush but its builder is missing, the second half
    // is true and OnBeginBrush is called.
    const bool bSurface = pWindow->WasLastBrushSurface() || !HasBuilder(pTools, kVolumeBrushTool);
    CallWindowSlot(bSurface ? "OnBeginBrush" : "OnBeginVolBrush");
}

void UIManager::userActionBarStamp()
{
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    Report("Fennic.Actionbar.Stamp");
    UncheckCategoryButtons();
    CallWindowSlot("OnBeginStamp");
}

void UIManager::userActionBarEdits()
{
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    UncheckCategoryButtons();
    CreateEditToolPanel();
}

void UIManager::userActionBarAnalysis()
{
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    UncheckCategoryButtons();
    CreateAnalysisToolPanel();
}

// Leaves the category buttons checked, because the shader panel can be open beside a category's
// panel. The event is reported even when there is no current library to show.
void UIManager::userActionBarShaders()
{
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    Report("Fennic.Actionbar.Shaders");
    if (LibraryManager::GetInstance()->GetCurrentShaderLibrary() != nullptr) {
        ToggleShadersPanel();
    }
}

void UIManager::userActionBarExport()
{
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    Report("Fennic.Actionbar.Export");
    CallWindowSlot("OnExportFile");
}

void UIManager::userActionBarPRX()
{
    // Print preparation reaches the online print services: with a proxy they
    // cannot pass (one that asked for credentials nobody gave), the user is
    // pointed at the proxy settings instead, and nothing else happens.
    if (!kelGA::QMarketplaceManager::GetInstance()->IsProxyAuthorized()) {
        // This runs before the slot guard is taken, so the notification appears without holding
        // the lock and the click isn't reported as a print command.
        if (MainWindow* pWindow = Window()) {
            pWindow->ShowProxyNotification();
        }
        return;
    }
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    Report("Fennic.Actionbar.PRX");
    CallWindowSlot("OnBeginPrintPreview");
}

void UIManager::userActionBarGallery()
{
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    Report("Fennic.Actionbar.Gallery");
    MainWindow* pWindow = Window();
    if (pWindow != nullptr && pWindow->GetModelStatusText() != nullptr) {
        pWindow->GetModelStatusText()->hide();
    }
    ClearPanel();
    CreateGalleryPanel();
    // The mode is set last, so that it stands whatever ClearPanel and CreateGalleryPanel leave in
    // it.
    m_ePanelMode = PanelMode::Gallery;
}

// Makes the gallery on the first call and reuses it afterwards, so the category is set only once
// while size and position are renewed each time. Without a view it returns before touching
// anything, and the action bar then stays visible.
void UIManager::CreateGalleryPanel()
{
    MainWindow* pWindow = Window();
    QWidget* pView = pWindow != nullptr && pWindow->GetGraphicsView() != nullptr
                         ? pWindow->GetGraphicsView()->viewport()
                         : nullptr;
    if (pView == nullptr) {
        return;
    }
    if (m_pGalleryPanel == nullptr) {
        auto* pGallery = new QGalleryWidget(nullptr);
        m_pGalleryPanel = pGallery;
        pGallery->SetCategory(1);
        AddWidgetToView(pGallery);
    }
    // The cast relies on the member holding nothing but a QGalleryWidget, as assigned above.
    // Storing another widget type in it would make this undefined.
    auto* pGallery = static_cast<QGalleryWidget*>(m_pGalleryPanel.data());
    pGallery->resizeForCanvas(pView->size());
    pGallery->show();
    // A widget embedded in a graphics scene is positioned through its proxy item, in scene terms.
    // Only a plain child widget is moved directly.
    if (QGraphicsProxyWidget* pItem = pGallery->graphicsProxyWidget()) {
        pItem->setPos(0, 0);
    } else {
        pGallery->move(0, 0);
    }
    if (m_pActionBar != nullptr) {
        m_pActionBar->hide();
    }
}

// Explains why a greyed category can't be used, then closes the panel and clears the check marks.
// No tool is started.
void UIManager::userActionBarDisabledButton()
{
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    Report("Fennic.Actionbar.DisabledButton");
    UpdateToolPanel();
    MainWindow* pWindow = Window();
    const size_t nSelected = pWindow != nullptr && pWindow->GetSceneUIContext() != nullptr
                                 ? pWindow->GetSceneUIContext()->GetScene()->GetSelection().size()
                                 : 0;
    // With none or one selected, the object itself is the obstacle, so the hint asks for another
    // one. From two on, the number is the obstacle. A missing window counts as zero.
    if (nSelected < 2) {
        UpdateToolTipWidget(tr("Please select an object which is not a projection target or hidden."), false, true);
    } else {
        UpdateToolTipWidget(tr("Select only one object in the object browser to activate these tools."), false, true);
    }
    ClearPanel();
    UncheckCategoryButtons();
}

void UIManager::userActionBarMake()
{
    Report("Fennic.Edits.MakeSlices");
    CallWindowSlot("OnBeginMake");
}

void UIManager::userActionBarAddTube()
{
    Report("Fennic.Edits.AddTube");
    CallWindowSlot("OnBeginCurveHandle");
}

// Compares the scene and the history before and after the tool's start to tell three outcomes
// apart: new objects, nothing to separate, or a cancelled search. Only the first two are
// announced.
void UIManager::userActionBarSeparateShells()
{
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    Report("Fennic.Edits.SeparateShells");
    MainWindow* pWindow = Window();
    if (pWindow == nullptr || pWindow->GetSceneUIContext() == nullptr) {
        return;
    }
    const std::shared_ptr<Scene> pScene = pWindow->GetSceneUIContext()->GetScene();
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    // This count and the history figures below must be read before StartSeparateShells, as they
    // are the only record of the earlier state.
    const size_t nBefore = pScene->GetObjects().size();
    // The window's slot says nothing of the start; the tool starts exactly
    // when its builder takes the selection.
    const bool bStarted = pTools != nullptr && pTools->CanActivateTool(ToolTypeId::SeparateShells, nullptr) &&
                          pScene->GetSelection().size() <= 1;
    // A search the user cancelled in the progress window is taken back with
    // the tool's start: the history is as it was, and there is nothing to say.
    const std::shared_ptr<ActionHistory> pHistory = pWindow->GetSceneUIContext()->GetActionHistory();
    const uint32_t nHistorySize = pHistory != nullptr ? pHistory->GetSize() : 0;
    const uint32_t nHistoryPosition = pHistory != nullptr ? pHistory->GetPosition() : 0;
    const std::shared_ptr<Tool> pTool = pWindow->StartSeparateShells();
    const size_t nAfter = pScene->GetObjects().size();
    // Both figures have to match. If a new entry replaces one that could be redone, the size may
    // stay 6 while the position goes from 5 to 6. Without a history this is false.
    const bool bTakenBack = pHistory != nullptr && pHistory->GetSize() == nHistorySize &&
                            pHistory->GetPosition() == nHistoryPosition;
    bool bNothingFound = bStarted && !bTakenBack;
    // The separate-shells tool knows whether it found a single shell.
    if (const auto pShells = std::dynamic_pointer_cast<SeparateShellsTool>(pTool)) {
        // The tool's own answer overrides the guess from the history. If no tool came back, or one
        // of another type, the cast gives null and the guess stands.
        bNothingFound = pShells->FoundNothingToSeparate();
    }
    if (nAfter > nBefore) {
        pWindow->ShowObjectBrowser();
        // The difference is the number of added objects: 2 before and 5 after reads "3 New objects
        // created by the Separate Shells tool." The translated part starts with the space that
        // follows the number, so translations need to keep it.
        UpdateToolTipWidget(QString::number(nAfter - nBefore) +
                                tr(" New objects created by the Separate Shells tool."),
                            false, true);
    } else if (bNothingFound) {
        ShowModalMessageBox(tr("Separate Shells"), tr("No multiple shells found."), ModalIconNone, tr("Ok"));
    }
}

}  // namespace fc
