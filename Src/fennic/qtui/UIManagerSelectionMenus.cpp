// The sculpt, smoothing-brush, stamp, select and select-edit panels, and the
// four pop-up menus of a face selection: "Edit...", "Convert To...",
// "Deform..." and "Modify...".
// A menu is a flyout beside the left panel listing main-window actions as
// flat rows (the action's text left, its shortcut right); it is built on its
// first opening and reused from then on. The Edit and Deform rows are
// enabled for whether their tool can start now, tested at every opening.

#include "qtui/UIManager.h"

#include <algorithm>

#include <QAction>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "qtui/fcBrushConfigBar.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/QPropertiesPanelWidget.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/AbstractUI.h"
#include "sys/UIStyle.h"

namespace fc {

// One line of a menu: a row made from a main-window action that calls a
// window slot (and, in the Edit and Deform menus, stands for a tool id), or
// a separator. Root-only lines exist only when the root override was set
// when the menu was built.
struct UIManager::MenuRow
{
    // Asked of CanActivateTool at each opening, and the key of the row in the menu's map. It is 0
    // in separators and in the Convert and Modify tables, whose rows stand for no tool.
    int nTool;
    int nAction;  // MainWindow::ActionId; -1 for a separator
    // Handed to HasWindowSlot when the row is built and to CallWindowSlot at a click. Null for a
    // separator, which reaches neither.
    const char* pSlot;
    bool bRootOnly;
};

namespace {

using M = MainWindow;
// Tested before a row is built, so this value is never cast to an ActionId.
constexpr int kSeparator = -1;
constexpr int kMenuArrowOffset = 13;

// The order here is the order on screen. Tool ids must differ within the table because they are
// the keys of the row map: with a repeated id the earlier button would stay in the menu but drop
// out of the map, and so miss the test at each opening. Without the root override the menu has 17
// rows; with it, a separator and two more rows follow.
const UIManager::MenuRow s_EditsMenu[] = {
    {12, M::ActEraseAndFill, "OnBeginReplace", false},
    {9, M::ActDiscard, "OnBeginDiscard", false},
    {13, M::ActReduce, "OnBeginReduce", false},
    {14, M::ActRemesh, "OnBeginRemesh", false},
    {15, M::ActExtrude, "OnBeginExtrude", false},
    {16, M::ActExtract, "OnBeginExtract", false},
    {20, M::ActOffset, "OnBeginOffset", false},
    {17, M::ActTubeHandle, "OnBeginHandle", false},
    {6, M::ActBridge, "OnBeginBridge", false},
    {19, M::ActJoin, "OnBeginJoinBoundary", false},
    {18, M::ActWeldBoundaries, "OnBeginStitchBoundary", false},
    {41, M::ActSeparate, "OnBeginSeparate", false},
    {8, M::ActPlaneCut, "OnBeginFacePlanarCut", false},
    {27, M::ActAlignToTarget, "OnBeginAlignToTarget", false},
    {26, M::ActAttractToTarget, "OnBeginAttractToTarget", false},
    {21, M::ActFlipNormals, "OnBeginFlipNormals", false},
    {54, M::ActFitPrimitive, "OnBeginFitPrimitive", false},
    {0, kSeparator, nullptr, true},
    {53, M::ActGrowHair, "OnBeginHair", true},
    {56, M::ActSetUV, "OnBeginSetUV", true},
};

const UIManager::MenuRow s_DeformMenu[] = {
    {22, M::ActSmooth, "OnBeginSmooth", false},
    {24, M::ActTransform, "OnBeginFaceTransform", false},
    {25, M::ActSoftTransform, "OnBeginFaceVariationalMove", false},
    {23, M::ActWarp, "OnBeginDeform", false},
};

// All ids are 0, so these rows are kept in a list and not in a map, where they would overwrite
// each other. They stay enabled whatever the selection is, unless their window slot does not
// exist.
const UIManager::MenuRow s_ConvertToMenu[] = {
    {0, M::ActConvertToOpenPart, "OnBeginMakePart", false},
    {0, M::ActConvertToSolidPart, "OnBeginMakeSolidPart", false},
    {0, M::ActConvertToStamp, "OnBeginMakePolygon", false},
};

// Fifteen lines give twelve buttons and three separators; only the buttons enter the row list.
const UIManager::MenuRow s_SelectionMenu[] = {
    {0, M::ActSelectAll, "OnSelectAll", false},
    {0, M::ActSelectVisible, "OnSelectVisible", false},
    {0, M::ActExpandRing, "OnExpandSelectionOneRing", false},
    {0, M::ActContractRing, "OnContractSelectionOneRing", false},
    {0, M::ActExpandToConnected, "OnExpandToConnected", false},
    {0, M::ActExpandToGroups, "OnExpandToConnectedGroups", false},
    {0, kSeparator, nullptr, false},
    {0, M::ActInvert, "OnInvert", false},
    {0, M::ActInvertConnected, "OnInvertConnected", false},
    {0, kSeparator, nullptr, false},
    {0, M::ActOptimizeBoundary, "OnOptimizeSelectionBoundary", false},
    {0, kSeparator, nullptr, false},
    {0, M::ActSmoothBoundary, "OnBeginSmoothBoundary", false},
    {0, M::ActCreateFaceGroup, "OnBeginCreateFaceGroup", false},
    {0, M::ActClearFaceGroup, "OnBeginClearFaceGroup", false},
};

// Takes the length from the array's type, so a table can grow without a count to update. A plain
// pointer does not compile here, which rules out a wrong length.
template <size_t N>
constexpr size_t Count(const UIManager::MenuRow (&)[N])
{
    return N;
}


QFrame* MenuSeparator()
{
    auto* pLine = new QFrame;
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFixedHeight(1);
    // The line is the background colour filling the one-pixel height; the frame's own border is
    // switched off.
    pLine->setStyleSheet(QStringLiteral("background-color : #6b6864; border : none;"));
    return pLine;
}

}  // namespace

// ---- accessors --------------------------------------------------------------------------------------

QFlyoutWidget* UIManager::GetEditsMenu() const { return qobject_cast<QFlyoutWidget*>(m_pEditsMenu.data()); }
// Like the other three menu accessors, gives null until the menu is first opened, because
// ShowSelectionMenu builds it only then.
QFlyoutWidget* UIManager::GetConvertToMenu() const
{
    return qobject_cast<QFlyoutWidget*>(m_pConvertToMenu.data());
}
QFlyoutWidget* UIManager::GetDeformMenu() const { return qobject_cast<QFlyoutWidget*>(m_pDeformMenu.data()); }
QFlyoutWidget* UIManager::GetSelectionMenu() const
{
    return qobject_cast<QFlyoutWidget*>(m_pSelectionMenu.data());
}
QToolPaneMenuButton* UIManager::GetEditsMenuButton() const { return m_pEditsMenuButton; }
// Null as well while the select-edit panel was built for a selection with non-manifold parts,
// since that panel has no such button.
QToolPaneMenuButton* UIManager::GetConvertToMenuButton() const { return m_pConvertToMenuButton; }
QToolPaneMenuButton* UIManager::GetDeformMenuButton() const { return m_pDeformMenuButton; }
QToolPaneMenuButton* UIManager::GetSelectionMenuButton() const { return m_pSelectionMenuButton; }

// ---- building blocks --------------------------------------------------------------------------------

QWidget* UIManager::CreateSwitchStrip(QWidget* pLeftIcon, const QString& sLeft, QWidget* pRightIcon,
                                      const QString& sRight, QPushButton*& pToggle)
{
    // Lays out icon, caption, toggle, icon, caption in one row, with the left choice standing for
    // unchecked. The toggle is handed back through pToggle unconnected, so that the caller can set
    // its first state before listening to it.
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pStrip = new QPropertiesPanelWidget(nullptr, Qt::WindowFlags(), true);
    pStrip->setObjectName(QStringLiteral("SwitchStrip"));
    if (pStyle->GetPropertiesPanelWidth() > 0) {
        pStrip->setFixedWidth(pStyle->GetPropertiesPanelWidth());
        pStrip->resize(pStyle->GetPropertiesPanelWidth(), 38);
    }
    pStrip->setStyleSheet(pStyle->GetPanelWidgetStyle());
    pStrip->setContentsMargins(2, 2, 2, 2);
    auto* pRow = new QHBoxLayout(pStrip);
    pRow->setSpacing(5);
    pRow->setMargin(0);
    pRow->setAlignment(Qt::AlignCenter);
    auto caption = [pStyle](const QString& sText) {
        auto* pLabel = new QLabel(sText);
        pLabel->setFont(pStyle->GetSmallFont());
        return pLabel;
    };
    pToggle = new QPushButton;
    pToggle->setObjectName(QStringLiteral("SwitchToggle"));
    pToggle->setCheckable(true);
    pToggle->setFixedSize(27, 16);
    pToggle->setStyleSheet(pStyle->GetToggleSliderStyle());
    // The casts give the braced list a single element type; with QLabel and QPushButton pointers
    // mixed in, the loop could not deduce one.
    for (QWidget* pWidget : {pLeftIcon, static_cast<QWidget*>(caption(sLeft)), static_cast<QWidget*>(pToggle),
                             pRightIcon, static_cast<QWidget*>(caption(sRight))}) {
        // Makes the layout measure the plain widget rectangle instead of one adjusted by the
        // platform's style, so the spacing stays as set.
        pWidget->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        pRow->addWidget(pWidget);
    }
    AddWidgetToView(pStrip);
    m_lPanelWidgets.append(pStrip);
    PlaceInView(pStrip, 4, m_nPanelTop);
    // Moves the shared top down for whatever is stacked next. A strip 38 pixels high placed at 2
    // puts the next panel at 2 + 38 + 4 = 44.
    m_nPanelTop += pStrip->height() + 4;
    return pStrip;
}

// The button comes back without a parent; adding it to the panel's column gives it one. It has two
// ways to open its menu: a press runs the given slot, and the mouse entering it runs a handler
// shared by the menu buttons.
QToolPaneMenuButton* UIManager::CreateMenuButton(const QString& sCaption, void (UIManager::*slot)())
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pButton = new QToolPaneMenuButton(sCaption, nullptr);
    pButton->setFont(pStyle->GetSmallFont());
    if (pStyle->GetToolPaneButtonWidth() > 0) {
        pButton->setFixedWidth(pStyle->GetToolPaneButtonWidth());
    }
    if (pStyle->GetToolPaneButtonHeight() > 0) {
        pButton->setFixedHeight(pStyle->GetToolPaneButtonHeight());
    }
    pButton->setFlat(true);
    pButton->setStyleSheet(QStringLiteral(
        "QPushButton { padding-left: 8px; text-align: left; background-color: #ede8e4; border: none; color : "
        "#6b6864; } QPushButton:hover { background-color: #a5a19d; }"));
    auto* pInside = new QHBoxLayout(pButton);
    pInside->setContentsMargins(0, 0, 4, 0);
    auto* pArrow = new QWidget;
    pArrow->setFixedSize(16, 16);
    pArrow->setStyleSheet(QStringLiteral("QWidget{ image: url(:/menu_arrow); background-color:none }"));
    pInside->addWidget(pArrow, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Uses pressed and not clicked, so the menu opens as the mouse button goes down, before it is
    // released.
    connect(pButton, &QPushButton::pressed, this, slot);
    connect(pButton, &QToolPaneMenuButton::onEnter, this, &UIManager::OnEnterSelectionMenuButton);
    return pButton;
}

// Returns an empty flyout and, through pColumn, a layout that is not yet attached to it. The
// caller must fill the column and then set it on the flyout's content; until then nothing owns the
// column.
QFlyoutWidget* UIManager::BuildPopupMenu(QVBoxLayout*& pColumn)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pMenu = new QFlyoutWidget(kMenuArrowOffset, nullptr, Qt::WindowFlags());
    pMenu->content()->setFixedWidth(pStyle->GetPropertiesPanelInnerWidth() + 20);
    pMenu->m_bHideOnLeave = false;
    pColumn = new QVBoxLayout;
    pColumn->setSpacing(4);
    pColumn->setContentsMargins(4, 4, 4, 4);
    pColumn->setAlignment(Qt::AlignTop);
    return pMenu;
}

// Copies the action's text and shortcut once, so a later change to the action does not show in a
// row already built. A click does not trigger the action but calls the window slot named in the
// table. Must not be called for a separator, whose slot is null.
QPushButton* UIManager::CreateMenuRow(const MenuRow& row)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    MainWindow* pWindow = Window();
    QAction* pAction = pWindow != nullptr ? pWindow->GetAction(static_cast<MainWindow::ActionId>(row.nAction)) : nullptr;
    auto* pRow = new QPushButton;
    pRow->setFont(pStyle->GetSmallFont());
    // Leaves the keyboard focus with the menu, which ShowSelectionMenu gives it, when a row is
    // clicked.
    pRow->setFocusPolicy(Qt::NoFocus);
    pRow->setFixedHeight(pStyle->GetToolPaneButtonHeight() - 4);
    pRow->setFlat(true);
    pRow->setStyleSheet(QStringLiteral("QPushButton { background-color: #ede8e4; border: none; color : #6b6864; } "
                                       "QPushButton:hover { background-color: #a5a19d; }"));
    // The lambda keeps just this pointer. It points to a string literal of the menu table, which
    // lives as long as the program, so it stays valid for every later click.
    const char* pSlot = row.pSlot;
    connect(pRow, &QPushButton::clicked, this, [pSlot]() { CallWindowSlot(pSlot); });
    auto* pInside = new QHBoxLayout(pRow);
    pInside->setContentsMargins(8, 0, 8, 0);
    auto label = [pStyle](const QString& sText, const char* pName) {
        auto* pLabel = new QLabel(sText);
        pLabel->setObjectName(QLatin1String(pName));
        pLabel->setFont(pStyle->GetSmallFont());
        pLabel->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        pLabel->setStyleSheet(QStringLiteral("color : #6b6864;"));
        return pLabel;
    };
    QLabel* pText = label(pAction != nullptr ? pAction->text() : QString(), "MenuRowText");
    QLabel* pShortcut = label(pAction != nullptr ? pAction->shortcut().toString(QKeySequence::NativeText) : QString(),
                              "MenuRowShortcut");
    pInside->addWidget(pText, 0, Qt::AlignLeft | Qt::AlignVCenter);
    pInside->addWidget(pShortcut, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Goes in front of the text: together with the left margin of 8, the text starts 14 pixels
    // from the row's edge.
    pInside->insertSpacing(0, 6);
    // A command this build lacks keeps its row disabled.
    if (!HasWindowSlot(row.pSlot)) {
        SetWidgetEnabledWithLabels(pRow, false);
        // Read at each opening by ShowSelectionMenu, which then skips the tool test. Without this
        // mark, a tool that can start would enable the row again and wipe its tooltip.
        pRow->setProperty("fcMissingCommand", true);
        pRow->setToolTip(tr("%1 is not available yet").arg(pText->text()));
    }
    return pRow;
}

// ---- the four menus ---------------------------------------------------------------------------------

void UIManager::ShowSelectionMenu(QPointer<QWidget>& pMenuField, const MenuRow* pRows, size_t nRows, int nY,
                                  std::map<int, QPointer<QPushButton>>* pMap, QList<QPointer<QPushButton>>* pList,
                                  QToolPaneMenuButton* pButton)
{
    // Builds the menu if needed, refreshes its rows, hands them to the button and shows the menu.
    // The callers pass either a map, for rows that stand for tools and are tested each time, or a
    // list, for rows that are not; if both were given, the map would win.
    MainWindow* pWindow = Window();
    if (pWindow == nullptr) {
        return;
    }
    // The guarded pointer turns null when the menu is destroyed, so the next opening builds a
    // fresh one.
    if (pMenuField == nullptr) {
        // Entries left from a destroyed menu would otherwise mix with the new rows.
        if (pMap != nullptr) {
            pMap->clear();
        }
        if (pList != nullptr) {
            pList->clear();
        }
        QVBoxLayout* pColumn = nullptr;
        QFlyoutWidget* pMenu = BuildPopupMenu(pColumn);
        pMenuField = pMenu;
        // Tested once: the menu keeps what it was built with.
        const bool bRoot = xgm::AbstractUI::HasRootOverride();
        for (size_t i = 0; i < nRows; ++i) {
            const MenuRow& row = pRows[i];
            // Comes before the separator test because the separator above the root-only rows of
            // the Edit table is root-only itself and has to vanish with them.
            if (row.bRootOnly && !bRoot) {
                continue;
            }
            if (row.nAction == kSeparator) {
                // Added to the column alone: a separator takes no place in the map or list, so its
                // id of 0 never becomes a key.
                pColumn->addWidget(MenuSeparator());
                continue;
            }
            QPushButton* pRow = CreateMenuRow(row);
            pColumn->addWidget(pRow);
            if (pMap != nullptr) {
                (*pMap)[row.nTool] = pRow;
            } else if (pList != nullptr) {
                pList->append(pRow);
            }
        }
        // Rows and separators have had no parent up to here. Setting the layout makes them
        // children of the content widget, which from then on deletes them with itself.
        pMenu->content()->setLayout(pColumn);
        AddWidgetToView(pMenu);
        if (QGraphicsProxyWidget* pItem = pMenu->graphicsProxyWidget()) {
            // Over the panels laid out after it.
            pItem->setZValue(1);
        }
        // Done at building only, so later openings reuse the place. The menu starts 5 pixels to
        // the right of the panel's width, at the height its opener passed.
        PlaceInView(pMenu, UIStyle::GetInstance()->GetPropertiesPanelWidth() + 5, nY);
    }
    QList<QPushButton*> vRows;
    if (pMap != nullptr) {
        const std::shared_ptr<ToolManager> pTools = GetMainToolManager();
        // The map runs by rising tool id and not by screen order: the button gets the Deform rows
        // as 22, 23, 24, 25, while the menu shows 22, 24, 25, 23.
        for (auto& entry : *pMap) {
            QPushButton* pRow = entry.second;
            // A key outlives its button, whose guarded pointer reads null once the button is gone.
            if (pRow == nullptr) {
                continue;
            }
            if (pRow->property("fcMissingCommand").toBool()) {
                // The row is still handed to the menu button, though disabled.
                vRows.append(pRow);
                continue;
            }
            // Without a tool manager no tool can start, so every row tested here is disabled.
            const bool bCan = pTools != nullptr &&
                              pTools->CanActivateTool(static_cast<unsigned int>(entry.first), nullptr);
            SetWidgetEnabledWithLabels(pRow, bCan);
            // A row that cannot start its tool says why.
            QString sWhyNot;
            if (!bCan) {
                // These are the ids of the Attract To Target and Align To Target rows in the Edit
                // table and must change along with them. Their tooltip asks for a target whatever
                // the actual reason for the refusal was.
                const bool bNeedsTarget = entry.first == 26 || entry.first == 27;
                sWhyNot = bNeedsTarget ? tr("Needs a target object: select another object and use Actions > "
                                            "Set as Target first")
                                       : tr("Cannot start on this selection");
            }
            // Set even when empty, so that a row which can start now loses the reason shown at an
            // earlier opening.
            pRow->setToolTip(sWhyNot);
            vRows.append(pRow);
        }
    } else if (pList != nullptr) {
        // List rows are passed on as they are; their enabled state stays as CreateMenuRow left it.
        for (const QPointer<QPushButton>& pRow : *pList) {
            if (pRow != nullptr) {
                vRows.append(pRow);
            }
        }
    }
    if (pButton != nullptr) {
        pButton->SetMenuButtons(vRows);
    }
    pMenuField->show();
    pMenuField->setFocus();
}

// The four openers pass heights 2, 34, 66 and 98, steps of 32 in the order of the buttons in the
// select-edit panel. They are fixed numbers, so reordering the buttons means changing them too.
void UIManager::OnShowEditsMenu()
{
    ShowSelectionMenu(m_pEditsMenu, s_EditsMenu, Count(s_EditsMenu), 2, &m_mEditsMenuItems, nullptr,
                      m_pEditsMenuButton);
}

void UIManager::OnShowConvertToMenu()
{
    ShowSelectionMenu(m_pConvertToMenu, s_ConvertToMenu, Count(s_ConvertToMenu), 34, nullptr,
                      &m_vConvertToMenuItems, m_pConvertToMenuButton);
}

void UIManager::OnShowDeformMenu()
{
    ShowSelectionMenu(m_pDeformMenu, s_DeformMenu, Count(s_DeformMenu), 66, &m_mDeformMenuItems, nullptr,
                      m_pDeformMenuButton);
}

void UIManager::OnShowSelectionMenu()
{
    ShowSelectionMenu(m_pSelectionMenu, s_SelectionMenu, Count(s_SelectionMenu), 98, nullptr,
                      &m_vSelectionMenuItems, m_pSelectionMenuButton);
}

// Gives the first visible one in this order, or null. Menus not built yet are null pointers and
// are passed over.
QWidget* UIManager::FindOpenMenu() const
{
    for (QWidget* pMenu : {m_pEditsMenu.data(), m_pConvertToMenu.data(), m_pDeformMenu.data(),
                           m_pSelectionMenu.data(), m_pPartsMenu.data()}) {
        if (pMenu != nullptr && pMenu->isVisible()) {
            return pMenu;
        }
    }
    return nullptr;
}

QWidget* UIManager::OpenMenuForButton(QToolPaneMenuButton* pButton)
{
    // Needed for more than the obvious reason: a button field can itself be null, as with Convert
    // To for a non-manifold selection, and a null argument would match it and open its menu.
    if (pButton == nullptr) {
        return nullptr;
    }
    if (pButton == m_pEditsMenuButton) {
        OnShowEditsMenu();
        // Read after the opener has run, because the first opening is what fills this field. It
        // can still be null if there is no main window.
        return m_pEditsMenu;
    }
    if (pButton == m_pConvertToMenuButton) {
        OnShowConvertToMenu();
        return m_pConvertToMenu;
    }
    if (pButton == m_pDeformMenuButton) {
        OnShowDeformMenu();
        return m_pDeformMenu;
    }
    if (pButton == m_pSelectionMenuButton) {
        OnShowSelectionMenu();
        return m_pSelectionMenu;
    }
    if (pButton == m_pPartsMenuButton) {
        OnShowPartsMenu();
        return m_pPartsMenu;
    }
    return nullptr;
}

// Makes the buttons behave like a menu bar. With no menu open, entering a button opens its menu;
// with another button's menu open, it switches to this one; with its own menu open, nothing
// changes. The button is found through sender(), so a direct call outside a signal does nothing.
void UIManager::OnEnterSelectionMenuButton()
{
    auto* pSender = qobject_cast<QToolPaneMenuButton*>(sender());
    if (pSender == nullptr) {
        return;
    }
    QWidget* pOpen = FindOpenMenu();
    if (pOpen == nullptr) {
        OpenMenuForButton(pSender);
        return;
    }
    struct Pair
    {
        QToolPaneMenuButton* pButton;
        QWidget* pMenu;
        void (UIManager::*show)();
    };
    // The menu pointers are read at this moment. A menu never opened before is null here, differs
    // from pOpen and is built by its opener in the loop below.
    const Pair pairs[] = {{m_pEditsMenuButton, m_pEditsMenu, &UIManager::OnShowEditsMenu},
                          {m_pConvertToMenuButton, m_pConvertToMenu, &UIManager::OnShowConvertToMenu},
                          {m_pDeformMenuButton, m_pDeformMenu, &UIManager::OnShowDeformMenu},
                          {m_pSelectionMenuButton, m_pSelectionMenu, &UIManager::OnShowSelectionMenu},
                          {m_pPartsMenuButton, m_pPartsMenu, &UIManager::OnShowPartsMenu}};
    for (const Pair& pair : pairs) {
        if (pSender == pair.pButton) {
            if (pOpen != pair.pMenu) {
                // Hidden first so that two menus are not visible together; FindOpenMenu would
                // report just the first of them.
                pOpen->hide();
                (this->*pair.show)();
            }
            return;
        }
    }
}

// ---- the panels -------------------------------------------------------------------------------------

void UIManager::CreateSculptToolPanel()
{
    if (m_pSculptButton != nullptr) {
        m_pSculptButton->setChecked(true);
    }
    // From here m_nPanelTop holds the next free height: each piece is placed at it and then adds
    // its own height plus a gap of 4.
    m_nPanelTop = 2;
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    const std::shared_ptr<Tool> pTool = ActiveTool();
    // Having no active tool counts as volume, so the toggle starts unchecked and the bar is made
    // for volume brushes.
    const bool bSurface = pTool != nullptr && pTool->GetType() == ToolTypeId::SurfaceBrush;

    auto* pVolumeIcon = new QLabel;
    pVolumeIcon->setFixedSize(16, 16);
    pVolumeIcon->setStyleSheet(QStringLiteral("border-image : url(:/brush_volume_icon.png);"));
    auto* pSurfaceIcon = new QLabel;
    pSurfaceIcon->setFixedSize(16, 16);
    pSurfaceIcon->setStyleSheet(QStringLiteral("border-image : url(:/brush_surface_icon.png);"));
    QPushButton* pToggle = nullptr;
    QWidget* pStrip = CreateSwitchStrip(pVolumeIcon, tr("Volume"), pSurfaceIcon, tr("Surface"), pToggle);
    pStrip->setObjectName(QStringLiteral("VolumeSurfaceStrip"));
    pToggle->setChecked(bSurface);
    // One non-manifold part in the selection is enough to lock the toggle in the state just set.
    if (pTools != nullptr && pTools->MakeSelectionSummary(nullptr).nonManifoldCount >= 1) {
        pToggle->setEnabled(false);
    }
    // Connected once the state is set: building the panel never switches.
    connect(pToggle, &QPushButton::toggled, this, &UIManager::OnVolumeSurfaceToggle);

    // The brush bar under the strip, its four pop-ups built at once, then
    // bound to the brush; the tool properties follow it.
    auto* pBar = new BrushConfigBar(1, !bSurface, nullptr);
    pBar->setStyleSheet(UIStyle::GetInstance()->GetPanelWidgetStyle());
    pBar->GetBrushTypePopUp(!bSurface);
    pBar->GetStampTypePopUp(!bSurface);
    pBar->GetTexturesPopUp();
    pBar->GetColorPopUp();
    AddWidgetToView(pBar);
    m_lPanelWidgets.append(pBar);
    PlaceInView(pBar, 4, m_nPanelTop);
    m_pBrushConfigBar = pBar;
    pBar->SetTool(pTool);
    m_nPanelTop += pBar->height() + 4;

    RebuildToolPropertiesPanel();
    // The rebuild may leave no panel at all. Otherwise it goes below the two pieces above: with a
    // strip of 38 and a bar of 200 pixels, at 2 + 42 + 204 = 248.
    if (m_pToolPropertiesPanel != nullptr) {
        PlaceInView(m_pToolPropertiesPanel, 4, m_nPanelTop);
    }
}

// Null while no sculpt panel's bar exists, in which case the two brush selectors below quietly do
// nothing.
BrushConfigBar* UIManager::GetBrushConfigBar() const { return qobject_cast<BrushConfigBar*>(m_pBrushConfigBar.data()); }

void UIManager::SelectPrimaryBrush(const std::string& sClassName)
{
    if (BrushConfigBar* pBar = GetBrushConfigBar()) {
        pBar->SelectPrimaryBrushByName(sClassName);
    }
}

// The secondary brush is the bar's stamp, so the name is looked up among the stamps and not the
// brushes.
void UIManager::SelectSecondaryBrush(const std::string& sClassName)
{
    if (BrushConfigBar* pBar = GetBrushConfigBar()) {
        pBar->SelectStampByName(sClassName);
    }
}

// Checks the same button as the sculpt panel but has neither strip nor brush bar, so the tool
// properties start right at the top.
void UIManager::CreateSmoothBrushToolPanel()
{
    if (m_pSculptButton != nullptr) {
        m_pSculptButton->setChecked(true);
    }
    m_nPanelTop = 2;
    RebuildToolPropertiesPanel();
    if (m_pToolPropertiesPanel != nullptr) {
        PlaceInView(m_pToolPropertiesPanel, 4, m_nPanelTop);
    }
}

void UIManager::CreateStampToolPanel()
{
    if (m_pStampButton != nullptr) {
        m_pStampButton->setChecked(true);
    }
    // Runs before the tests below, so without a window or an active tool the old panel is gone and
    // no new one takes its place.
    ClearPanel();
    MainWindow* pWindow = Window();
    const std::shared_ptr<Tool> pTool = ActiveTool();
    if (pWindow == nullptr || pTool == nullptr) {
        return;
    }
    // The stamp library fills the left edge of the view above the tool's
    // strip; a click on a stamp makes it the one the tool presses in.
    ShowLibraryPanel(2);

    QWidget* pProperties = CreateToolPropertiesWidget(true);
    pProperties->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pStrip = new QPropertiesPanelWidget(nullptr, Qt::WindowFlags(), false);
    pStrip->setObjectName(QStringLiteral("StampToolStrip"));
    // Joined into one string because a widget holds a single style sheet; a second call would
    // replace the first.
    pStrip->setStyleSheet(pStyle->GetPanelWidgetStyle() + pStyle->GetSliderStyle() + pStyle->GetToggleBoxStyle() +
                          pStyle->GetCheckBoxStyle() + pStyle->GetComboBoxStyle() + pStyle->GetSpinBoxStyle());
    if (pStyle->GetPropertiesPanelWidth() > 0) {
        pStrip->setFixedWidth(pStyle->GetPropertiesPanelWidth());
    }
    pStrip->setFixedHeight(40);
    AddWidgetToView(pStrip);
    m_lPanelWidgets.append(pStrip);
    auto* pColumn = new QVBoxLayout(pStrip);
    pColumn->setAlignment(Qt::AlignTop);
    pColumn->setSpacing(0);
    pColumn->setContentsMargins(0, 0, 0, 0);
    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->addWidget(pProperties, 0, Qt::AlignVCenter);
    // Draws two one-pixel lines side by side at the right end of the row, as tall as the strip.
    for (const char* pColour : {"white", "#b3afab"}) {
        auto* pLine = new QFrame(pStrip);
        pLine->setFrameShape(QFrame::VLine);
        pLine->setFixedSize(1, 40);
        pLine->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        pLine->setStyleSheet(QStringLiteral("background-color : %1; border : none;").arg(QLatin1String(pColour)));
        pRow->addWidget(pLine, 0, Qt::AlignRight);
    }
    pColumn->addLayout(pRow);
    // At the bottom 40 pixels of the view, right under the library.
    const int nViewHeight =
        pWindow->GetGraphicsView() != nullptr ? pWindow->GetGraphicsView()->viewport()->height() : 0;
    // In a view 700 pixels high the strip starts at 660. A view lower than 40 pixels, or none,
    // gives 0 instead of a negative height.
    PlaceInView(pStrip, 0, std::max(0, nViewHeight - 40));
    m_pToolSection = pStrip;
    m_pSectionTool = pTool;
}

// Serves the plain select panel and is also the last step of CreateSelectEditPanel.
void UIManager::CreateSelectToolPanel()
{
    if (m_pSelectButton != nullptr) {
        m_pSelectButton->setChecked(true);
    }
    // In select-edit mode the menu buttons are already in place and m_nPanelTop lies below them.
    // Setting it back to 2 would put the properties on top of the buttons, so both the reset and
    // the strip are left out.
    if (m_ePanelMode != PanelMode::SelectEdit) {
        m_nPanelTop = 2;
        auto* pBrushIcon = new QLabel;
        pBrushIcon->setPixmap(QPixmap(QStringLiteral(":/select_brush_icon.png")));
        auto* pLassoIcon = new QLabel;
        pLassoIcon->setPixmap(QPixmap(QStringLiteral(":/select_lasso_icon.png")));
        QPushButton* pToggle = nullptr;
        QWidget* pStrip = CreateSwitchStrip(pBrushIcon, tr("Brush"), pLassoIcon, tr("Lasso"), pToggle);
        pStrip->setObjectName(QStringLiteral("BrushLassoStrip"));
        // Both lasso input modes count as lasso; paint is the brush.
        const auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(ActiveTool());
        pToggle->setChecked(pSelection != nullptr && pSelection->m_eSelectMode != FaceSelectionTool::PaintInput);
        // Connected after setChecked, which emits toggled on a change: opening the panel on a
        // lasso tool must not count as the user switching to it.
        connect(pToggle, &QPushButton::toggled, this, &UIManager::OnPaintLassoToggle);
    }
    RebuildToolPropertiesPanel();
    if (m_pToolPropertiesPanel != nullptr) {
        PlaceInView(m_pToolPropertiesPanel, 4, m_nPanelTop);
    }
}

void UIManager::CreateSelectEditPanel()
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    m_nPanelTop = 2;
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pShell->setObjectName(QStringLiteral("SelectEditPanel"));
    pColumn->setSpacing(4);
    pColumn->setContentsMargins(6, 6, 6, 6);
    const std::shared_ptr<ToolManager> pMain = GetMainToolManager();
    // Without a main tool manager the count is 0, so the Convert To button is shown.
    const int nNonManifold = pMain != nullptr ? pMain->MakeSelectionSummary(nullptr).nonManifoldCount : 0;
    // One button and the column's spacing of 4, which must match the spacing set above.
    const int nStep = pStyle->GetToolPaneButtonHeight() + 4;

    m_pEditsMenuButton = CreateMenuButton(tr("Edit..."), &UIManager::OnShowEditsMenu);
    pColumn->addWidget(m_pEditsMenuButton);
    m_nPanelTop += nStep;
    // Cleared first, so that a panel without this button does not keep the one of an earlier
    // panel, which the menu handlers compare against.
    m_pConvertToMenuButton = nullptr;
    if (nNonManifold == 0) {
        m_pConvertToMenuButton = CreateMenuButton(tr("Convert To..."), &UIManager::OnShowConvertToMenu);
        pColumn->addWidget(m_pConvertToMenuButton);
        m_nPanelTop += nStep;
    }
    m_pDeformMenuButton = CreateMenuButton(tr("Deform..."), &UIManager::OnShowDeformMenu);
    pColumn->addWidget(m_pDeformMenuButton);
    m_nPanelTop += nStep;
    m_pSelectionMenuButton = CreateMenuButton(tr("Modify..."), &UIManager::OnShowSelectionMenu);
    pColumn->addWidget(m_pSelectionMenuButton);
    m_nPanelTop += nStep;

    pShell->adjustSize();
    // Stands for the column's margins, 6 at the top and 6 at the bottom. With buttons 28 pixels
    // high, four of them lead to 2 + 4 * 32 + 12 = 142, and three, without Convert To, to 110.
    m_nPanelTop += 12;
    // Has to come last, since it places the tool properties at the height added up here.
    CreateSelectToolPanel();
}

}  // namespace fc
