// The tool properties widget: the active tool's property sections followed
// by its button rows (Clear Selection for face selection, the support
// buttons of the overhang analysis, or Accept/Cancel).

#include "qtui/UIManager.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <iterator>

#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "EditTools/HollowTool.h"
#include "base/Signal.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/QPropertiesPanelWidget.h"
#include "sys/UIStyle.h"

namespace fc {

namespace {

// Builds the properties column of the active tool: its property sections first, then the button
// rows picked by the tool's type number, then Accept/Cancel where the tool uses it. These
// constants are compared with what Tool::GetType returns, so they have to stay equal to the tool
// types. The hollow tool's buttons hold the tool weakly and are refreshed after each click and on
// the tool manager's change signal, while the overhang buttons are bound by name to commands of
// the main window.
enum : int
{
    kFaceSelectionTool = 2,
    kMakeSolidTool = 47,
    kMakePatternTool = 48,
    kHollowTool = 49,
    kOverhangTool = 59
};

// The tools that never get the Accept/Cancel row: their own panels or
// buttons finish them.
const int s_AcceptCancelExcluded[] = {5,  6,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                      22, 23, 24, 25, 26, 27, 28, 29, 30, 37, 41, 43, 44, 45,
                                      47, 48, 49, 51, 52, 53, 54, 55, 56, 64, 65, 525};

// A full-width button of a row: 12 px font, panel width - 24 by 24 px, flat,
// filled.
QPushButton* MakeRowButton(const QString& sLabel)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pButton = new QPushButton(sLabel);
    pButton->setFont(pStyle->GetFont());
    // A panel width of 240 gives a button of 216 px. At 24 or less the button keeps its natural
    // width, because a fixed width has to be positive.
    const int nWidth = pStyle->GetPropertiesPanelWidth() - 24;
    if (nWidth > 0) {
        pButton->setFixedWidth(nWidth);
    }
    pButton->setFixedHeight(24);
    pButton->setFlat(true);
    pButton->setStyleSheet(pStyle->GetButtonStyle());
    return pButton;
}

// Keeps a signal connection for as long as its parent widget lives.
class HollowActionsConnection : public QObject
{
public:
    // The parent deletes this object as its QObject child, so nobody else needs to hold or free
    // it.
    HollowActionsConnection(QObject* pParent, xgm::SignalConnection connection)
        : QObject(pParent), m_Connection(std::move(connection))
    {
    }

private:
    // Ends the connection when it is destroyed, which happens together with the parent widget.
    xgm::ScopedSignalConnection m_Connection;
};

// A button that has nothing to act on is disabled, its tool tip saying why.
void ShowWhetherItActs(QPushButton* pButton, bool bActs, const QString& sWhyNot)
{
    // The callers pass QPointers, which turn null once their button is deleted, so a late refresh
    // ends here.
    if (pButton == nullptr) {
        return;
    }
    pButton->setEnabled(bActs);
    // The tip is cleared when the button works again, or it would go on giving the old reason.
    pButton->setToolTip(bActs ? QString() : sWhyNot);
}

// The hollow tool's "Update Hollow", "Generate Holes" and "Remove All Holes"
// buttons, stacked 10 px apart above its Accept/Cancel row; each acts on the
// tool it was made for and has the view drawn again. Each is enabled while
// it has something to act on: settings the shown shell was not made with, an
// inner shell to place holes on, holes to remove; the buttons follow every
// change of the tool.
QWidget* CreateHollowActions(UIManager& ui, const std::shared_ptr<HollowTool>& pHollow, MainWindow* pWindow,
                             const std::shared_ptr<ToolManager>& pTools)
{
    auto* pWidget = new QWidget;
    pWidget->setObjectName(QStringLiteral("HollowActions"));
    auto* pLayout = new QVBoxLayout;
    pLayout->setContentsMargins(0, 10, 0, 0);
    pLayout->setSpacing(10);
    pLayout->setAlignment(Qt::AlignHCenter);
    // The handlers hold the tool weakly: the buttons do not keep it alive, and a click after it
    // has gone does nothing.
    const std::weak_ptr<HollowTool> pWeak = pHollow;
    QPointer<QPushButton> pUpdate, pGenerate, pRemove;
    // addButton captures by reference and is used only inside this function. The click handler it
    // makes outlives the call, so that one copies the tool pointer, the window and the action.
    const auto addButton = [&](const QString& sLabel, const char* pName, std::function<void(HollowTool&)> act) {
        QPushButton* pButton = ui.CreateWideActionButton(sLabel);
        pButton->setObjectName(QString::fromLatin1(pName));
        QObject::connect(pButton, &QPushButton::clicked, &ui, [pWeak, pWindow, act]() {
            if (const std::shared_ptr<HollowTool> pTool = pWeak.lock()) {
                act(*pTool);
                if (pWindow != nullptr) {
                    // Redraws after the action, so the view shows its result.
                    pWindow->Invalidate3DView();
                }
            }
        });
        pLayout->addWidget(pButton);
        return pButton;
    };
    pUpdate = addButton(UIManager::tr("Update Hollow"), "HollowUpdateButton",
                        [](HollowTool& t) { t.PushSettingsToOperator(); });
    // The hole buttons go through the window's commands, as stored commands do.
    pGenerate = addButton(UIManager::tr("Generate Holes"), "HollowGenerateHolesButton", [pWindow](HollowTool& t) {
        // Without a main window the tool is called directly, so the button still works.
        if (pWindow != nullptr) {
            pWindow->OnHollowGenerateHoles();
        } else {
            t.AutoGenerateHoles();
        }
    });
    pRemove = addButton(UIManager::tr("Remove All Holes"), "HollowRemoveHolesButton", [pWindow](HollowTool& t) {
        if (pWindow != nullptr) {
            pWindow->OnHollowRemoveHoles();
        } else {
            t.RemoveAllPoints();
        }
    });
    // The button pointers are captured by value, so this has to come after all three are assigned;
    // earlier copies would stay null and never reach the buttons.
    const auto showStates = [pWeak, pUpdate, pGenerate, pRemove]() {
        const std::shared_ptr<HollowTool> pTool = pWeak.lock();
        if (pTool == nullptr) {
            return;
        }
        ShowWhetherItActs(pUpdate, pTool->HasSettingsToPush(),
                          UIManager::tr("The hollow shown is up to date: change a setting first"));
        // The condition is turned round: the tool reports that it has no inner shell, and the
        // button needs one.
        ShowWhetherItActs(pGenerate, !pTool->HasNoInnerShell(),
                          UIManager::tr("No inner shell to place holes on: the wall is too thick for this "
                                        "object (make it thinner, then Update Hollow)"));
        ShowWhetherItActs(pRemove, !pTool->GetHoles().empty(), UIManager::tr("There are no holes to remove"));
    };
    // Sets the first state, as no click or change signal has arrived yet.
    showStates();
    // Qt runs directly connected slots in the order they were connected. addButton connected the
    // action first, so this refresh sees the tool as the click left it.
    for (QPushButton* pButton : {pUpdate.data(), pGenerate.data(), pRemove.data()}) {
        QObject::connect(pButton, &QPushButton::clicked, pWidget, showStates);
    }
    // Holes are placed only in cavities wide enough for them: when none is,
    // the user is told rather than left with nothing.
    QObject::connect(pGenerate.data(), &QPushButton::clicked, pWidget, [pWeak, &ui]() {
        const std::shared_ptr<HollowTool> pTool = pWeak.lock();
        if (pTool != nullptr && pTool->GetHoles().empty()) {
            ui.UpdateToolTipWidget(pTool->HasNoInnerShell()
                                       ? UIManager::tr("No inner shell to place holes on: the wall is too thick "
                                                       "for this object")
                                       : UIManager::tr("No holes placed: no cavity is wide enough for holes of "
                                                       "this radius, or holes per component is 0"),
                                   false, false);
        }
    });
    if (pTools != nullptr) {
        // The object belongs to pWidget, so the connection to the tool manager ends with the
        // buttons it refreshes and does not pile up each time the panel is rebuilt.
        new HollowActionsConnection(pWidget, pTools->m_ToolChangedSignal.Connect(showStates));
    }
    // The hollow tool's type, 49, is in the excluded table, so CreateToolPropertiesWidget adds no
    // second row below this one.
    pLayout->addWidget(ui.CreateAcceptCancelRow(false));
    pWidget->setLayout(pLayout);
    return pWidget;
}

}  // namespace

// Answers from the table alone: 49 gives true, while 2 and 59 are not listed and give false, so
// face selection and overhang analysis can have Accept/Cancel below their own rows.
bool UIManager::IsAcceptCancelExcluded(int nToolType)
{
    return std::find(std::begin(s_AcceptCancelExcluded), std::end(s_AcceptCancelExcluded), nToolType) !=
           std::end(s_AcceptCancelExcluded);
}

QWidget* UIManager::CreateToolPropertiesWidget(bool bWithAcceptCancel)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pWidget = new QWidget;
    pWidget->setObjectName(QStringLiteral("ToolPropertiesWidget"));
    if (pStyle->GetPropertiesPanelWidth() > 0) {
        pWidget->setFixedWidth(pStyle->GetPropertiesPanelWidth());
    }
    auto* pColumn = new QVBoxLayout;
    pColumn->setAlignment(Qt::AlignTop);
    pColumn->setSpacing(4);
    pColumn->setContentsMargins(0, 0, 0, 0);
    // Keeps the widget at the size its layout asks for, so it follows when sections grow or
    // shrink.
    pColumn->setSizeConstraint(QLayout::SetFixedSize);

    MainWindow* pWindow = Window();
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    // Without a tool manager or an active tool the column stays empty, but a styled widget is
    // still returned.
    const std::shared_ptr<Tool> pTool = pTools != nullptr ? pTools->GetActiveTool() : nullptr;
    if (pTool != nullptr) {
        // The sections go in first, because the layout keeps the order of adding and the buttons
        // belong below them.
        AddToolSections(pColumn, pTool, pWindow);
        const int nType = pTool->GetType();
        if (nType == kFaceSelectionTool) {
            pColumn->addWidget(CreateClearSelectionRow());
        }
        if (nType == kOverhangTool) {
            pColumn->addWidget(CreateOverhangRow());
        }
        if (nType == kMakeSolidTool) {
            pColumn->addWidget(CreateMakeSolidActionWidget());
        }
        if (nType == kMakePatternTool) {
            pColumn->addWidget(CreateMakePatternActionWidget());
        }
        if (nType == kHollowTool) {
            // If the cast fails the buttons get an empty weak pointer, and their clicks do
            // nothing.
            pColumn->addWidget(CreateHollowActions(*this, std::dynamic_pointer_cast<HollowTool>(pTool), pWindow, pTools));
        }
        // All three have to agree: the caller wants the row, the active tool uses it and its type
        // is not excluded. pTools cannot be null here, since pTool came from it.
        if (bWithAcceptCancel && pTools->ActiveToolUsesAcceptCancel() && !IsAcceptCancelExcluded(nType)) {
            pColumn->addWidget(CreateAcceptCancelRow(false));
        }
    }
    pColumn->addStretch();
    pWidget->setLayout(pColumn);
    // The selector names this one widget, so the transparent background does not spread to the
    // widgets inside it.
    pWidget->setStyleSheet(QStringLiteral("QWidget#ToolPropertiesWidget {background-color: transparent;}") +
                           pStyle->GetPanelWidgetStyle());
    return pWidget;
}

QWidget* UIManager::CreateClearSelectionRow()
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->setSpacing(0);
    pRow->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPushButton* pButton = MakeRowButton(tr("Clear Selection"));
    pButton->setObjectName(QStringLiteral("ClearSelectionButton"));
    // Clearing the selection runs the manager's general cancel slot, so a change to OnCancel also
    // changes this button.
    connect(pButton, &QPushButton::clicked, this, &UIManager::OnCancel);
    pRow->addWidget(pButton);
    auto* pContainer = new QPropertiesPanelWidget(nullptr, Qt::WindowFlags(), true);
    pContainer->setContentsMargins(0, 0, 0, 0);
    if (pStyle->GetPropertiesPanelWidth() > 0) {
        // A height of 38 px around the 24 px button leaves 7 px above and below, as the row is
        // centred.
        pContainer->setFixedSize(pStyle->GetPropertiesPanelWidth(), 38);
    }
    pContainer->setStyleSheet(pStyle->GetPanelWidgetStyle());
    pContainer->setLayout(pRow);
    return pContainer;
}

QWidget* UIManager::CreateOverhangRow()
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pRow = new QVBoxLayout;
    pRow->setContentsMargins(10, 10, 10, 10);
    pRow->setSpacing(10);
    pRow->setAlignment(Qt::AlignHCenter);
    MainWindow* pWindow = Window();
    // The context name decides which buttons the row gets, and it is read once here, so a change
    // of context shows only when the row is built again.
    const bool bPrint = pWindow != nullptr && pWindow->GetActiveContextName() == QLatin1String("PRX");

    // A button bound to a window command this build lacks is disabled (and
    // stays so), never silently dead.
    auto windowButton = [this, pWindow, pRow](const QString& sLabel, const char* pSlot) {
        QPushButton* pButton = MakeRowButton(sLabel);
        if (pWindow != nullptr && HasWindowSlot(pSlot)) {
            // The leading "1" is what Qt's SLOT macro puts before a signature. The name is known
            // only at run time, so the string is built by hand: "OnOverhangsSupportAll" becomes
            // "1OnOverhangsSupportAll()".
            const QByteArray slot = QByteArray("1") + pSlot + "()";
            connect(pButton, SIGNAL(clicked()), pWindow, slot.constData());
        } else {
            pButton->setEnabled(false);
            // Marks on the button itself that it is off for want of a command, which the disabled
            // state alone does not tell.
            pButton->setProperty("fcMissingCommand", true);
            pButton->setStyleSheet(UIStyle::GetInstance()->GetLightButtonStyle());
        }
        pRow->addWidget(pButton);
        return pButton;
    };
    // These buttons are kept in members so they can be reached after the row is built; each
    // rebuild points the members at the new ones.
    m_pGenerateSupportButton = windowButton(tr("[1] Generate Support"), "OnOverhangsSupportAll");
    m_pConvertToSolidButton = windowButton(tr("[2] Convert to Solid"), "OnOverhangsGenerateSolid");
    if (bPrint) {
        m_pRemoveSupportsButton = windowButton(tr("Remove All Supports"), "OnOverhangsRemoveAllSupport");
        m_pOptimizeOrientationButton = windowButton(tr("Optimize Orientation"), "OnOptimizeOrientationForSupport");
        windowButton(tr("Done"), "OnBeginPrintPreview");
    } else {
        m_pRemoveSupportsButton = windowButton(tr("Remove Support"), "OnOverhangsRemoveAllSupport");
        // This variant has no such button, so the pointer is cleared; otherwise it would still
        // name one from a row built earlier.
        m_pOptimizeOrientationButton = nullptr;
        QPushButton* pDone = MakeRowButton(tr("Done"));
        // Outside that context, Done returns to the analysis palette through the manager's own
        // slot, so it needs no window command and is enabled even without a window.
        connect(pDone, &QPushButton::clicked, this, &UIManager::CreateAnalysisToolPanel);
        pRow->addWidget(pDone);
    }
    auto* pContainer = new QPropertiesPanelWidget(nullptr, Qt::WindowFlags(), true);
    pContainer->setObjectName(QStringLiteral("OverhangButtons"));
    pContainer->setContentsMargins(2, 2, 2, 2);
    if (pStyle->GetPropertiesPanelWidth() > 0) {
        pContainer->setFixedWidth(pStyle->GetPropertiesPanelWidth());
    }
    pContainer->setStyleSheet(pStyle->GetPanelWidgetStyle());
    pContainer->setLayout(pRow);
    // The width is fixed above when the panel has one, so this mainly fits the height to the
    // buttons added.
    pContainer->adjustSize();
    return pContainer;
}

}  // namespace fc
