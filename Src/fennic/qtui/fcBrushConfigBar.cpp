/*
 * Runs the tool bar that picks brush, stencil, falloff and colour for the current brush tool, each
 * from a pop-up built on first use and then kept. SetTool binds a tool and subscribes to its
 * change signal; choices in the lists travel through the On...Selected handlers into that tool,
 * and the tool's signals travel back to the button icons and palettes. The selection parts of
 * SetTool and the select-by-name and stepping methods work on the list views, so they have an
 * effect only once the matching pop-up exists. The pop-ups live in the 3D view's scene or under
 * the main window, so the destructor deletes them itself.
 */
#include "qtui/fcBrushConfigBar.h"

#include <QApplication>
#include <QCommonStyle>
#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "BrushTools/BrushTool.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Brushes/BrushOperation.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Brushes/StandardBrushOpsUV.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/Scene.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "geometry/Stamp.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libraries/BrushTextureLibrary.h"
#include "libraries/LibraryManager.h"
#include "qtui/fcBrushTypeListView.h"
#include "qtui/fcStampTypeListView.h"
#include "qtui/librarylists/QBrushTextureLibraryListModel.h"
#include "qtui/librarylists/QBrushTextureLibraryListView.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/ColorPicker.h"
#include "qtui/widgets/QColorLabel.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "qtui/widgets/QWidgetCloseOnMouseExit.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"
#include "sys/UIStyle.h"

namespace {

// Shared by the four flyout pop-ups (brushes, falloff, stencils, colour). The secondary brush
// pop-up is another kind of window and does not use it.
const int kArrowOffset = 19;

// The smoothing choices offered as secondary brush. A kind is found from a brush's display name by
// SmoothKindOf and turned into the picture of the button strip by SmoothKindStyle.
enum SmoothKind
{
    BubbleKind,
    ShrinkKind,
    RobustKind
};

// One picture shows the whole strip with the given kind marked active, so changing the kind means
// changing the style sheet of a single label. Volume and surface brushes have separate pictures,
// except for the robust kind, which is offered for volume brushes only. An unexpected value falls
// to the bubble picture.
QString SmoothKindStyle(SmoothKind kind, bool bVolume)
{
    switch (kind) {
    case ShrinkKind:
        return bVolume ? QStringLiteral("QLabel {border-image:url(:/shrink_smooth_active.png);}")
                       : QStringLiteral("QLabel {border-image:url(:/surface_shrink_smooth_active.png);}");
    case RobustKind:
        return QStringLiteral("QLabel {border-image:url(:/robost_smooth_active.png);}");
    case BubbleKind:
    default:
        return bVolume ? QStringLiteral("QLabel {border-image:url(:/bubble_smooth_active.png);}")
                       : QStringLiteral("QLabel {border-image:url(:/surface_bubble_smooth_active.png);}");
    }
}

// The kind a display name names; false for any other name.
bool SmoothKindOf(const std::string& sDisplayName, SmoothKind& kind)
{
    // The out parameter is written only on a match, so a caller that presets BubbleKind still has
    // it after a false result. The comparison is exact and case sensitive: "BubbleSmooth" matches,
    // the tooltip spelling "Bubblesmooth" does not.
    if (sDisplayName == "BubbleSmooth") {
        kind = BubbleKind;
    } else if (sDisplayName == "ShrinkSmooth") {
        kind = ShrinkKind;
    } else if (sDisplayName == "RobustSmooth") {
        kind = RobustKind;
    } else {
        return false;
    }
    return true;
}

// Looks the text up in the translation context "BrushConfigBar"; without a translation, Qt hands
// back the source text. The context has to match the one in the translation files, whatever the
// class is called.
QString BarText(const char* pText) { return QCoreApplication::translate("BrushConfigBar", pText); }

// May be null, so each caller tests the result before using it.
fc::MainWindow* Window() { return fc::MainWindow::PeekInstance(); }

// Puts the widget into the 3D view's graphics scene, over the panels.
void EmbedInView(QWidget* pWidget)
{
    fc::MainWindow* pWindow = Window();
    fc::GraphicsViewScene3D* pScene = pWindow != nullptr ? pWindow->GetGraphicsViewScene() : nullptr;
    // A widget that already has a proxy is left alone, so a second call does no harm. Without a
    // scene the pop-up stays a top-level window, and MoveToGlobal then places it by plain screen
    // coordinates. The scene accepts only widgets without a parent, so the pop-ups passed in here
    // must be created without one.
    if (pScene == nullptr || pWidget->graphicsProxyWidget() != nullptr) {
        return;
    }
    QGraphicsProxyWidget* pItem = pScene->addWidget(pWidget);
    pItem->setFlag(QGraphicsItem::ItemIsMovable);
    pItem->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    pItem->setZValue(2);
}

// Moves a widget so that its top left corner lands on the global point; a
// widget in the 3D view's scene is placed at the scene point under it.
void MoveToGlobal(QWidget* pWidget, const QPoint& global)
{
    // An embedded widget is positioned through its proxy in scene coordinates, so the screen point
    // goes through the first view: global to viewport, viewport to scene. With the viewport's
    // corner at (200, 100), the global point (260, 145) becomes viewport point (60, 45), which the
    // view then maps with its current scroll and zoom.
    QGraphicsProxyWidget* pItem = pWidget->graphicsProxyWidget();
    if (pItem != nullptr && pItem->scene() != nullptr && !pItem->scene()->views().isEmpty()) {
        QGraphicsView* pView = pItem->scene()->views().first();
        pItem->setPos(pView->mapToScene(pView->viewport()->mapFromGlobal(global)));
        return;
    }
    pWidget->move(global);
}

// The volume brush UI of the main scene's input handler bound to the tool; null for other tools.
std::shared_ptr<fc::VolumeBrushToolUI> ActiveVolumeBrushUI(const std::shared_ptr<fc::BrushTool>& pTool)
{
    // Each link of the chain (window, scene context, input handler, tool UI) can be missing, and a
    // missing one gives null. Callers therefore need to test only the result.
    fc::MainWindow* pWindow = Window();
    if (pTool == nullptr || pWindow == nullptr || std::dynamic_pointer_cast<fc::VolumeBrushTool>(pTool) == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<fc::SceneUIContext> pContext = pWindow->GetSceneUIContext();
    const std::shared_ptr<fc::ToolManagerInputHandler> pInput =
        pContext != nullptr ? pContext->GetToolManagerInputHandler() : nullptr;
    return pInput != nullptr ? std::dynamic_pointer_cast<fc::VolumeBrushToolUI>(pInput->FindActiveToolUI(pTool))
                             : nullptr;
}

// Works on a copy of the style's small font, so the font the rest of the interface uses keeps its
// size and weight.
QFont SizedFont(int nPixels, bool bBold)
{
    QFont font = UIStyle::GetInstance()->GetSmallFont();
    font.setPixelSize(nPixels);
    font.setBold(bBold);
    return font;
}

// Chooses the larger pixel sizes in the brush pop-up, for example 11 instead of 8 for the hints.
// The locale must match exactly: "zh_CN" counts, "zh_TW" does not. Without a configuration the
// locale is empty and the answer is false.
bool IsEastAsianInterface()
{
    const Config* pConfig = Config::GetInstance();
    const QString sLocale = pConfig != nullptr ? pConfig->GetLocale() : QString();
    return sLocale == QLatin1String("zh_CN") || sLocale == QLatin1String("ja_JP");
}

// The icon of the view's current row. With no view or no current row it is an empty icon, and
// handing that to a button removes the button's picture.
QIcon CurrentDecoration(const QAbstractItemView* pView)
{
    if (pView == nullptr || !pView->currentIndex().isValid()) {
        return QIcon();
    }
    return pView->currentIndex().data(Qt::DecorationRole).value<QIcon>();
}

// Gives "#rrggbb" and drops the alpha: opaque red and half transparent red both become "#ff0000".
// Recent and palette colours are stored in this form, so they carry no transparency.
QString ColorName(const QColor& color) { return color.name(QColor::HexRgb); }

// Null when the window, its tools context or the scene is missing; CheckAttractBrush treats that
// like a scene with too few objects.
std::shared_ptr<fc::Scene> MainScene()
{
    fc::MainWindow* pWindow = Window();
    const std::shared_ptr<fc::MeshToolsContext> pContext =
        pWindow != nullptr ? pWindow->GetMainToolsContext() : nullptr;
    return pContext != nullptr ? pContext->GetScene() : nullptr;
}

// Common setup of the main and the mesh brush list. The size is fixed and the vertical scroll bar
// is off, so the size passed in must have room for all entries at 64 pixel icons; adding brushes
// may mean enlarging it and the pop-up. NoFocus leaves the keyboard focus with the pop-up, where
// ShowPopUpBeside put it.
void ConfigureIconList(QListView* pView, const QString& sStyle, const QSize& size, const QFont& font)
{
    pView->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    pView->setStyleSheet(sStyle + UIStyle::GetInstance()->GetToolTipStyle());
    pView->setWrapping(true);
    pView->setFixedSize(size);
    pView->setContentsMargins(0, 0, 0, 0);
    pView->setFont(font);
    pView->setViewMode(QListView::IconMode);
    pView->setIconSize(QSize(64, 64));
    pView->setFlow(QListView::LeftToRight);
    pView->setFocusPolicy(Qt::NoFocus);
    pView->setDragEnabled(false);
    pView->setAcceptDrops(false);
    pView->setSelectionMode(QAbstractItemView::SingleSelection);
    pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Builds a title on the left and a hint on the right. The labels have no parent yet; they get one
// when the row's outer layout is installed on a widget, so the caller must add the returned row to
// such a layout.
QHBoxLayout* HeaderRow(const QString& sTitle, const QString& sHint, bool bWidgetRect, int nTitlePx, int nHintPx)
{
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(0);
    pRow->setMargin(0);
    pRow->setAlignment(Qt::AlignVCenter);
    auto* pTitle = new QLabel(sTitle);
    pTitle->setObjectName(QStringLiteral("BrushPopUpTitle"));
    pTitle->setFont(SizedFont(nTitlePx, true));
    auto* pHint = new QLabel(sHint);
    pHint->setObjectName(QStringLiteral("BrushPopUpHint"));
    pHint->setFont(SizedFont(nHintPx, false));
    if (bWidgetRect) {
        pTitle->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        pHint->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    }
    pRow->addWidget(pTitle, 0, Qt::AlignLeft);
    pRow->addWidget(pHint, 0, Qt::AlignRight);
    return pRow;
}

}  // namespace

// ---- construction -----------------------------------------------------------------------------------

BrushConfigBar::BrushConfigBar(int /*nUnused*/, bool bVolumeBrush, QWidget* pParent)
    : ToolConfigBar(nullptr, pParent, true), m_bVolumeBrush(bVolumeBrush ? 1 : 0),
      m_bConstructedForVolume(bVolumeBrush)
{
    setObjectName(QStringLiteral("BrushConfigBar"));
    setContentsMargins(2, 2, 2, 2);
    const UIStyle* pStyle = UIStyle::GetInstance();
    // Both sizes must be known before the first AddButton call, which computes the button height
    // and icon size from m_nIconSize.
    m_nItemSize = pStyle->GetBrushConfigBarItemSize();
    m_nIconSize = pStyle->GetListButtonIconSize();
    if (const Config* pConfig = Config::GetInstance()) {
        m_RecentColors = pConfig->GetRecentColors();
        // One entry per recent swatch.
        if (m_RecentColors.size() > 10) {
            m_RecentColors.resize(10);
        }
        m_vPaletteColors = pConfig->GetPaletteColors();
    }

    // AddButton appends to layout(), so the column has to be installed before the first button is
    // made. The order of the calls below is the order of the buttons from top to bottom.
    auto* pColumn = new QVBoxLayout(this);
    pColumn->setSpacing(0);
    pColumn->setMargin(0);
    pColumn->setAlignment(Qt::AlignHCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    m_pBrushesButton = AddButton(BarText("Brushes"), &BrushConfigBar::showBrushTypePopUp);
    // A bar made for volume brushes has no Stencils button. Its pointer then stays null, which is
    // why the code that uses it tests it first.
    if (!bVolumeBrush) {
        m_pStencilsButton = AddButton(BarText("Stencils"), &BrushConfigBar::showTexturesPopup);
    }
    m_pFalloffButton = AddButton(BarText("Falloff"), &BrushConfigBar::showStampTypePopUp);
    m_pColorButton = AddButton(BarText("Color"), &BrushConfigBar::showBrushColorPopup);

    // The Brushes button tells by its colour which brush is active: red for the primary, white for
    // the secondary. The bar's own background is grey 240 darkened by a factor of 1.5, which gives
    // 160.
    m_WindowPalette.setColor(QPalette::Window, QColor(240, 240, 240).darker(150));
    m_PrimaryButtonPalette.setColor(QPalette::Button, QColor(255, 0, 0));
    m_SecondaryButtonPalette.setColor(QPalette::Button, QColor(255, 255, 255));
    setWindowOpacity(1.0);
    setPalette(m_WindowPalette);
    m_pBrushesButton->setPalette(m_PrimaryButtonPalette);

    // Activating the layout first makes sizeHint count the buttons just added.
    layout()->activate();
    resize(sizeHint());
}

BrushConfigBar::~BrushConfigBar()
{
    // The callback given to the tool holds a bare this pointer, and the tool is shared and may
    // outlive the bar, so the connection has to end here.
    m_ToolConnection.Disconnect();
    // The brush UI must not step through a bar that is gone.
    if (const auto pUI = ActiveVolumeBrushUI(m_pTool)) {
        // Only this bar's own registration is withdrawn; if another controller has been set since,
        // it stays in place.
        if (pUI->GetBrushController() == this) {
            pUI->SetBrushController(nullptr);
        }
    }
    // The pop-ups live in the view's scene or under the main window, not
    // under the bar; they go with it.
    delete m_pBrushTypePopUp.data();
    delete m_pSecondaryBrushPopUp.data();
    delete m_pStampPopUp.data();
    delete m_pTexturesPopUp.data();
    delete m_pColorPopUp.data();
}

// Adds one flat button with a menu arrow to the column. The height follows the icon size: for 32
// it is 32 / 2 + 6 = 22 pixels around a 16 pixel icon. The slot runs on press, not on release, and
// entering the button with the mouse goes to OnEnterBrushOptionsButton, which finds out through
// sender() which button it was.
fc::QToolPaneMenuButton* BrushConfigBar::AddButton(const QString& sText, void (BrushConfigBar::*slot)())
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pButton = new fc::QToolPaneMenuButton(sText, this);
    pButton->setFlat(true);
    pButton->setStyleSheet(pStyle->GetListButtonStyle());
    if (pStyle->GetPanelWidgetWidth() > 0) {
        pButton->setFixedWidth(pStyle->GetPanelWidgetWidth());
    }
    pButton->setFixedHeight(m_nIconSize / 2 + 6);
    pButton->setIconSize(QSize(m_nIconSize / 2, m_nIconSize / 2));
    pButton->setFont(pStyle->GetSmallFont());
    pButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    pButton->AddMenuArrow();
    layout()->addWidget(pButton);
    connect(pButton, &QPushButton::pressed, this, slot);
    connect(pButton, &fc::QToolPaneMenuButton::onEnter, this, &BrushConfigBar::OnEnterBrushOptionsButton);
    return pButton;
}

// Asks QWidget directly, so the hint comes from the bar's layout and not from any override in
// ToolConfigBar.
QSize BrushConfigBar::sizeHint() const { return QWidget::sizeHint(); }

// This handler and the next two go straight to QWidget. Mouse handling that ToolConfigBar may have
// is skipped for this bar.
void BrushConfigBar::mousePressEvent(QMouseEvent* pEvent) { QWidget::mousePressEvent(pEvent); }

void BrushConfigBar::mouseReleaseEvent(QMouseEvent* pEvent) { QWidget::mouseReleaseEvent(pEvent); }

void BrushConfigBar::mouseMoveEvent(QMouseEvent* pEvent) { QWidget::mouseMoveEvent(pEvent); }



void BrushConfigBar::onFadeOutFinished()
{
    // Reads the members rather than calling the Get...PopUp methods, since those would build a
    // missing pop-up just to hide it.
    for (QWidget* pPopUp : {static_cast<QWidget*>(m_pStampPopUp.data()), static_cast<QWidget*>(m_pBrushTypePopUp.data()),
                            static_cast<QWidget*>(m_pSecondaryBrushPopUp.data())}) {
        if (pPopUp != nullptr) {
            pPopUp->hide();
        }
    }
    hide();
}

// ---- binding ----------------------------------------------------------------------------------------

void BrushConfigBar::SetTool(std::shared_ptr<fc::Tool> pTool)
{
    // The old tool is cut off before m_pTool changes, so its signals no longer reach the bar while
    // it is being rebound. A tool that is not a brush tool casts to null and takes the same path
    // as no tool: the bar hides and waits for the next call.
    m_ToolConnection.Disconnect();
    m_pTool = std::dynamic_pointer_cast<fc::BrushTool>(pTool);
    if (m_pTool == nullptr) {
        for (QWidget* pPopUp :
             {static_cast<QWidget*>(m_pStampPopUp.data()), static_cast<QWidget*>(m_pBrushTypePopUp.data()),
              static_cast<QWidget*>(m_pSecondaryBrushPopUp.data())}) {
            if (pPopUp != nullptr) {
                pPopUp->hide();
            }
        }
        hide();
        return;
    }
    show();
    // Set once the button is polished: polishing gives it the style sheet's palette.
    m_pBrushesButton->ensurePolished();
    m_pBrushesButton->setPalette(m_pTool->IsSecondaryBrushActive() ? m_SecondaryButtonPalette
                                                                   : m_PrimaryButtonPalette);
    const auto pVolumeTool = std::dynamic_pointer_cast<fc::VolumeBrushTool>(m_pTool);
    // From here on the flag follows the bound tool and no longer the constructor's argument;
    // m_bConstructedForVolume is left as it was.
    m_bVolumeBrush = pVolumeTool != nullptr ? 1 : 0;
    m_ToolConnection = m_pTool->m_DynamicChangeSignal.Connect(
        [this](std::shared_ptr<fc::BrushTool> pSender, fc::BrushTool::DynamicChangeType kind) {
            OnToolDynamicChange(std::move(pSender), static_cast<int>(kind));
        });

    // The Brushes icon shows the primary brush's row.
    const std::shared_ptr<xgm::BrushOperation> pPrimary = m_pTool->GetPrimaryBrush();
    // The main list is tried first, then the mesh list. If neither exists yet or neither holds the
    // brush, the button keeps its icon. On a match in the mesh list the main list's selection is
    // cleared, so that it does not go on marking an old brush.
    if (m_pBrushTypeView != nullptr && m_pBrushTypeView->SelectBrush(pPrimary)) {
        m_pBrushesButton->setIcon(CurrentDecoration(m_pBrushTypeView));
    } else if (m_pMeshBrushView != nullptr && m_pMeshBrushView->SelectBrush(pPrimary)) {
        if (m_pBrushTypeView != nullptr) {
            m_pBrushTypeView->clearSelection();
        }
        m_pBrushesButton->setIcon(CurrentDecoration(m_pMeshBrushView));
    }

    UpdateSmoothKindLabel();
    ShowActiveStamp();
    UpdateColorButtonIcon();

    if (m_pStencilsButton != nullptr) {
        // The colour icon stands in until a texture is selected. It is copied from the Color
        // button, so this must come after UpdateColorButtonIcon has drawn the new tool's colour.
        // Once the pop-up exists and a row is current, that row's picture replaces it.
        m_pStencilsButton->setIcon(m_pColorButton->icon());
        if (m_pTextureView != nullptr) {
            const std::shared_ptr<xgm::Image> pImage =
                fc::PersistentBrushSettingsManager::GetInstance()->GetPrimaryBrushTexture();
            if (pImage != nullptr) {
                m_pTextureView->SelectTextureImage(pImage);
            }
            if (m_pTextureView->currentIndex().isValid()) {
                m_pStencilsButton->setIcon(CurrentDecoration(m_pTextureView));
            }
        }
    }

    // The volume brush UI steps through the main list with F and D.
    if (const auto pUI = ActiveVolumeBrushUI(m_pTool)) {
        pUI->SetBrushController(this);
    }
}

// Marks the kind of the tool's secondary brush on the strip. When there is no secondary brush, or
// it is not one of the known smoothing kinds, the strip keeps the picture it had.
void BrushConfigBar::UpdateSmoothKindLabel()
{
    if (m_pSmoothKindLabel == nullptr) {
        return;
    }
    const std::shared_ptr<xgm::BrushOperation> pSecondary =
        m_pTool != nullptr ? m_pTool->GetSecondaryBrush() : nullptr;
    SmoothKind kind = BubbleKind;
    if (pSecondary != nullptr && SmoothKindOf(pSecondary->GetDisplayName(), kind)) {
        m_pSmoothKindLabel->setStyleSheet(SmoothKindStyle(kind, m_bVolumeBrush != 0));
    }
}

// Primary and secondary brush have a stamp each; the list and the Falloff icon show the stamp of
// the active one. Until the falloff pop-up has been built there is no list to take a picture from,
// and the icon stays unchanged.
void BrushConfigBar::ShowActiveStamp()
{
    if (m_pTool == nullptr || m_pStampTypeView == nullptr) {
        return;
    }
    m_pStampTypeView->SelectStamp(m_pTool->IsSecondaryBrushActive() ? m_pTool->GetSecondaryStamp()
                                                                    : m_pTool->GetPrimaryStamp());
    m_pFalloffButton->setIcon(CurrentDecoration(m_pStampTypeView));
}

// Signals from a tool other than the bound one are dropped. When the active brush switches, the
// stamp has to be shown anew along with the button colour, because the other brush has its own
// stamp. Kinds of change not named here are ignored.
void BrushConfigBar::OnToolDynamicChange(std::shared_ptr<fc::BrushTool> pTool, int nKind)
{
    if (pTool == nullptr || pTool != m_pTool) {
        return;
    }
    if (nKind == fc::BrushTool::ActiveBrushSwitched) {
        m_pBrushesButton->setPalette(m_pTool->IsSecondaryBrushActive() ? m_SecondaryButtonPalette
                                                                       : m_PrimaryButtonPalette);
        ShowActiveStamp();
    } else if (nKind == fc::BrushTool::BrushColorChanged) {
        UpdateColorButtonIcon();
    }
}

// ---- choices from the lists -------------------------------------------------------------------------

void BrushConfigBar::OnPrimaryBrushSelected(std::shared_ptr<xgm::BrushOperation> pOperation)
{
    if (m_pTool == nullptr || pOperation == nullptr) {
        return;
    }
    // The main and the mesh list both set the primary brush, so choosing in one clears the other
    // and a single row stays marked across the two.
    if (m_pMeshBrushView != nullptr) {
        m_pMeshBrushView->clearSelection();
    }
    // Skipped while SelectNextBrush or SelectPreviousBrush is stepping, so that passing over the
    // Attract brush by key does not stop the user with a message box.
    if (!m_bUpdatingSelection) {
        // Informational only: the brush is chosen whatever the answer.
        CheckAttractBrush(pOperation);
    }
    // The tool gets a clone, so what it later does to its brush does not change the operation held
    // by the list.
    m_pTool->SetPrimaryBrush(pOperation->Clone());
    m_pBrushesButton->setIcon(CurrentDecoration(m_pBrushTypeView));
    if (m_pBrushTypePopUp != nullptr) {
        m_pBrushTypePopUp->hide();
    }
}

// The counterpart of OnPrimaryBrushSelected for the mesh list: it also sets the primary brush,
// clears the main list instead, and needs no Attract check.
void BrushConfigBar::OnMeshBrushSelected(std::shared_ptr<xgm::BrushOperation> pOperation)
{
    if (m_pTool == nullptr || pOperation == nullptr) {
        return;
    }
    if (m_pBrushTypeView != nullptr) {
        m_pBrushTypeView->clearSelection();
    }
    m_pTool->SetPrimaryBrush(pOperation->Clone());
    m_pBrushesButton->setIcon(CurrentDecoration(m_pMeshBrushView));
    if (m_pBrushTypePopUp != nullptr) {
        m_pBrushTypePopUp->hide();
    }
}

void BrushConfigBar::OnSecondaryBrushSelected(std::shared_ptr<xgm::BrushOperation> pOperation)
{
    if (m_pTool == nullptr || pOperation == nullptr) {
        return;
    }
    m_pTool->SetSecondaryBrush(pOperation->Clone());
    // The secondary pop-up opens beside the Stencils button, so the choice is shown there too. A
    // volume bar has no such button and only passes the brush to the tool.
    if (m_pStencilsButton != nullptr) {
        m_pStencilsButton->setIcon(CurrentDecoration(m_pSecondaryBrushView));
    }
    if (m_pSecondaryBrushPopUp != nullptr) {
        m_pSecondaryBrushPopUp->hide();
    }
}

void BrushConfigBar::OnStampSelected(std::shared_ptr<xgm::Stamp> pStamp)
{
    if (m_pTool == nullptr || pStamp == nullptr) {
        return;
    }
    // The stamp goes to whichever brush is active, the same rule by which ShowActiveStamp reads it
    // back. With the secondary brush active, the primary brush's stamp stays as it was.
    if (m_pTool->IsSecondaryBrushActive()) {
        m_pTool->SetSecondaryStamp(pStamp);
    } else {
        m_pTool->SetPrimaryStamp(pStamp);
    }
    m_pFalloffButton->setIcon(CurrentDecoration(m_pStampTypeView));
    if (m_pStampPopUp != nullptr) {
        m_pStampPopUp->hide();
    }
}

// Updates only the button and the pop-up; nothing is handed to the tool here. A null texture
// leaves the icon alone but still closes the pop-up.
void BrushConfigBar::OnTextureSelected(std::shared_ptr<fc::BrushTexture> pTexture)
{
    if (pTexture != nullptr && m_pStencilsButton != nullptr) {
        m_pStencilsButton->setIcon(CurrentDecoration(m_pTextureView));
    }
    if (m_pTexturesPopUp != nullptr) {
        m_pTexturesPopUp->hide();
    }
}

// Tells the user what the Attract brush still lacks; any other brush passes at once. The
// conditions are tested in turn, so a scene with one object gives the first message and the target
// is not looked at. The boxes are modal, so the caller continues after they are closed.
bool BrushConfigBar::CheckAttractBrush(const std::shared_ptr<xgm::BrushOperation>& pOperation)
{
    if (pOperation->GetDisplayName() != "Attract") {
        return true;
    }
    const std::shared_ptr<fc::Scene> pScene = MainScene();
    const QString sOk = QCoreApplication::translate("QObject", "Ok");
    if (pScene == nullptr || pScene->GetObjects().size() < 2) {
        ShowModalMessageBox(BarText("Not enough objects"),
                            BarText("Surfaces can only be attracted towards different surfaces present in the scene."),
                            fc::ModalIconWarning, sOk);
        return false;
    }
    if (pScene->GetTargetSO() == nullptr) {
        ShowModalMessageBox(BarText("No target surface set"),
                            BarText("Please set target surface using the Object Browser or the Actions menu."),
                            fc::ModalIconWarning, sOk);
        return false;
    }
    return true;
}

// ---- selection by name and stepping -----------------------------------------------------------------

bool BrushConfigBar::SelectPrimaryBrushByName(const std::string& sClassName)
{
    // Searches by class name, not by the display name used for the smoothing kinds. The main list
    // goes first and the mesh list is asked only when that fails. The result is false for an
    // unknown name and also while the brush pop-up has not been built.
    if (m_pBrushTypeView == nullptr || m_pBrushTypeModel == nullptr) {
        return false;
    }
    const QModelIndex row = m_pBrushTypeModel->FindBrushByClassName(sClassName);
    if (row.isValid()) {
        m_pBrushTypeView->clearSelection();
        if (m_pMeshBrushView != nullptr) {
            m_pMeshBrushView->clearSelection();
        }
        m_pBrushTypeView->setCurrentIndex(row);
        m_pBrushTypeView->itemChanged(row);
        return true;
    }
    if (m_pMeshBrushView != nullptr && m_pMeshBrushModel != nullptr) {
        const QModelIndex meshRow = m_pMeshBrushModel->FindBrushByClassName(sClassName);
        if (meshRow.isValid()) {
            m_pBrushTypeView->clearSelection();
            m_pMeshBrushView->setCurrentIndex(meshRow);
            m_pMeshBrushView->itemChanged(meshRow);
            return true;
        }
    }
    return false;
}

// Looks among the secondary brushes, not in the falloff stamp list, and expects the class name of
// a brush. It is false until the secondary brush pop-up has been built.
bool BrushConfigBar::SelectStampByName(const std::string& sClassName)
{
    if (m_pSecondaryBrushView == nullptr || m_pSecondaryBrushModel == nullptr) {
        return false;
    }
    const QModelIndex row = m_pSecondaryBrushModel->FindBrushByClassName(sClassName);
    if (!row.isValid()) {
        return false;
    }
    m_pSecondaryBrushView->clearSelection();
    m_pSecondaryBrushView->setCurrentIndex(row);
    m_pSecondaryBrushView->itemChanged(row);
    return true;
}

void BrushConfigBar::SelectNextBrush(bool bUseHistory)
{
    if (m_pBrushTypeView == nullptr) {
        return;
    }
    // The flag covers selections reported during the call and makes OnPrimaryBrushSelected leave
    // out the Attract check. It must be lowered again right after, or later choices by mouse would
    // give no warning either.
    m_bUpdatingSelection = true;
    m_pBrushTypeView->SelectNextBrush(bUseHistory);
    m_bUpdatingSelection = false;
}

void BrushConfigBar::SelectPreviousBrush(bool bUseHistory)
{
    if (m_pBrushTypeView == nullptr) {
        return;
    }
    m_bUpdatingSelection = true;
    m_pBrushTypeView->SelectPreviousBrush(bUseHistory);
    m_bUpdatingSelection = false;
}

// ---- the pop-ups ------------------------------------------------------------------------------------

QWidget* BrushConfigBar::GetBrushTypePopUp(bool bVolumeBrush)
{
    // Built once; later calls return the same pop-up and ignore bVolumeBrush, so the first call
    // decides the lists and sizes.
    if (m_pBrushTypePopUp != nullptr) {
        return m_pBrushTypePopUp;
    }
    const bool bEastAsian = IsEastAsianInterface();
    const int nTitlePx = bEastAsian ? 15 : 14;
    const int nHintPx = bEastAsian ? 11 : 8;
    const int nListPx = bEastAsian ? 12 : 9;

    auto* pPopUp = new fc::QFlyoutWidget(kArrowOffset, nullptr, Qt::WindowFlags());
    pPopUp->setObjectName(QStringLiteral("BrushTypePopUp"));
    pPopUp->m_bHideOnLeave = false;
    // The heights have to hold everything stacked below. Volume: 24 for the margins, 320 and 80
    // for the lists and 80 for the smoothing strip make 504, which leaves 106 of 610 for the two
    // header rows. Surface: 24 + 260 + 80 = 364, which leaves 66 of 430.
    pPopUp->content()->setFixedSize(310, bVolumeBrush ? 610 : 430);
    pPopUp->hide();
    m_pBrushTypePopUp = pPopUp;

    auto* pColumn = new QVBoxLayout;
    pColumn->setSpacing(0);
    pColumn->setMargin(0);
    pColumn->setContentsMargins(12, 12, 12, 12);
    pColumn->setAlignment(Qt::AlignTop);
    pColumn->addLayout(HeaderRow(BarText("Brushes"), BarText("Left-click+Hold"), true, nTitlePx, nHintPx));

    m_pBrushTypeModel = new BrushTypeListModel(nullptr);
    // The view does not own its model, so the pop-up is made the parent and the model goes away
    // with it.
    m_pBrushTypeModel->setParent(pPopUp);
    m_pBrushTypeView = new BrushTypeListView(nullptr);
    ConfigureIconList(m_pBrushTypeView,
                      QStringLiteral("QListView { background-color : transparent; border : none; } QListView::item { "
                                     "background-color: transparent; color: #6b6864; }QListView::item:hover { image: "
                                     "url(:/brush_hover.png); image-position:top; }"),
                      QSize(296, bVolumeBrush ? 320 : 260), SizedFont(nListPx, false));
    m_pBrushTypeView->setModel(m_pBrushTypeModel);
    // Only the volume list gets the shared history, which SelectNextBrush and SelectPreviousBrush
    // may be asked to use.
    if (bVolumeBrush) {
        m_pBrushTypeView->SetBrushHistory(BrushHistory::GetInstance());
    }
    pColumn->addWidget(m_pBrushTypeView);
    m_pBrushTypeView->m_BrushSelectedSignal.connect(
        [this](std::shared_ptr<xgm::BrushOperation> pOperation) { OnPrimaryBrushSelected(std::move(pOperation)); });

    // The volume pop-up has a second list for the mesh brushes. The number passed to the
    // Initialize calls selects the set: 0 for the main list, 2 for the mesh list, and 1 in the
    // secondary brush pop-up.
    if (bVolumeBrush) {
        m_pBrushTypeView->InitializeVolumeBrushes(0);
        m_pMeshBrushModel = new BrushTypeListModel(nullptr);
        m_pMeshBrushModel->setParent(pPopUp);
        m_pMeshBrushView = new BrushTypeListView(nullptr);
        ConfigureIconList(m_pMeshBrushView,
                          QStringLiteral("QListView { background-color : transparent; border : none; } "
                                         "QListView::item { background-color: transparent;}QListView::item:hover { "
                                         "image: url(:/brush_hover.png); image-position:top; }"),
                          QSize(296, 80), SizedFont(nListPx, false));
        m_pMeshBrushView->setModel(m_pMeshBrushModel);
        pColumn->addWidget(m_pMeshBrushView);
        m_pMeshBrushView->m_BrushSelectedSignal.connect(
            [this](std::shared_ptr<xgm::BrushOperation> pOperation) { OnMeshBrushSelected(std::move(pOperation)); });
        m_pMeshBrushView->InitializeVolumeBrushes(2);
        // The current brush is marked in the main list at the start, so the mesh list begins
        // without a selection.
        m_pMeshBrushView->clearSelection();
    } else {
        m_pBrushTypeView->InitializeSurfaceBrushes(0);
    }

    pColumn->addLayout(HeaderRow(BarText("Secondary Brush"), BarText("Shift+Hold"), false, nTitlePx, nHintPx));

    // The volume strip holds three buttons of 68 pixels with a gap of 1 between them: 3 * 68 + 2 *
    // 1 = 206.
    const int nStripWidth = bVolumeBrush ? 206 : 136;
    auto* pStrip = new QWidget;
    pStrip->setObjectName(QStringLiteral("SmoothKindRow"));
    pStrip->setFixedSize(nStripWidth, 80);
    // The label lies outside the layout and is created before the buttons, so it fills the strip
    // beneath them. The buttons draw no background, which lets its picture show through; created
    // later, it would cover them.
    m_pSmoothKindLabel = new QLabel(pStrip);
    m_pSmoothKindLabel->setFixedSize(nStripWidth, 64);
    SmoothKind kind = BubbleKind;
    const std::shared_ptr<xgm::BrushOperation> pSecondary =
        m_pTool != nullptr ? m_pTool->GetSecondaryBrush() : nullptr;
    // A secondary brush that is no smoothing kind shows as bubble here, whereas
    // UpdateSmoothKindLabel leaves the picture as it is in that case.
    if (pSecondary != nullptr && !SmoothKindOf(pSecondary->GetDisplayName(), kind)) {
        kind = BubbleKind;
    }
    m_pSmoothKindLabel->setStyleSheet(SmoothKindStyle(kind, bVolumeBrush));
    pColumn->addWidget(pStrip, 0, Qt::AlignLeft);

    auto* pButtons = new QHBoxLayout(pStrip);
    pButtons->setSpacing(1);
    pButtons->setMargin(0);
    pButtons->setAlignment(Qt::AlignVCenter);
    struct SmoothButton
    {
        const char* pTip;
        void (BrushConfigBar::*slot)();
    };
    std::vector<SmoothButton> vButtons = {{"Bubblesmooth", &BrushConfigBar::onBubbleSmooth},
                                          {"Shrinksmooth", &BrushConfigBar::onShrinkSmooth}};
    if (bVolumeBrush) {
        vButtons.push_back({"Robustsmooth", &BrushConfigBar::onRobustSmooth});
    }
    for (const SmoothButton& entry : vButtons) {
        auto* pButton = new QPushButton(pStrip);
        pButton->setObjectName(QStringLiteral("SmoothKindButton"));
        pButton->setFlat(true);
        pButton->setFixedSize(68, 80);
        pButton->setFont(SizedFont(nListPx, false));
        pButton->setStyleSheet(
            QStringLiteral("QPushButton { text-align:bottom; background : none; border : none; border-image : none; } "
                           "QPushButton:hover { background : none; border : none; border-image : "
                           "none;}QPushButton:pressed { background : none; border : none; border-image : none;}") +
            UIStyle::GetInstance()->GetToolTipStyle());
        pButton->setToolTip(BarText(entry.pTip));
        connect(pButton, &QPushButton::pressed, this, entry.slot);
        pButtons->addWidget(pButton);
    }

    pPopUp->content()->setLayout(pColumn);
    EmbedInView(pPopUp);
    return pPopUp;
}

QWidget* BrushConfigBar::GetSecondaryBrushTypePopUp(bool bVolumeBrush)
{
    if (m_pSecondaryBrushPopUp != nullptr) {
        return m_pSecondaryBrushPopUp;
    }
    // Unlike the flyouts, this is a frameless window of its own under the main window. It is not
    // embedded in the scene, so showSecondaryBrushTypePopUp moves it in screen coordinates, and it
    // closes when the mouse leaves it.
    auto* pPopUp = new fc::QWidgetCloseOnMouseExit(Window());
    pPopUp->setObjectName(QStringLiteral("SecondaryBrushPopUp"));
    pPopUp->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    pPopUp->setMaximumWidth(m_nItemSize * 3 + 45);
    pPopUp->setMouseTracking(true);
    connect(pPopUp, &fc::QWidgetCloseOnMouseExit::onMouseLeftWindow, this,
            &BrushConfigBar::onMouseExitedTransientPopUp);
    pPopUp->hide();
    m_pSecondaryBrushPopUp = pPopUp;

    m_pSecondaryBrushModel = new BrushTypeListModel(pPopUp);
    m_pSecondaryBrushView = new BrushTypeListView(pPopUp);
    m_pSecondaryBrushView->setViewMode(QListView::IconMode);
    m_pSecondaryBrushView->setIconSize(QSize(m_nItemSize, m_nItemSize));
    m_pSecondaryBrushView->setGridSize(QSize(m_nItemSize + 4, m_nItemSize + 4));
    m_pSecondaryBrushView->setFlow(QListView::LeftToRight);
    m_pSecondaryBrushView->setWrapping(true);
    m_pSecondaryBrushView->setDragEnabled(false);
    m_pSecondaryBrushView->setAcceptDrops(false);
    m_pSecondaryBrushView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pSecondaryBrushView->setModel(m_pSecondaryBrushModel);

    auto* pColumn = new QVBoxLayout(pPopUp);
    pColumn->setSpacing(0);
    pColumn->setMargin(0);
    pColumn->addWidget(m_pSecondaryBrushView);
    pPopUp->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    m_pSecondaryBrushView->m_BrushSelectedSignal.connect(
        [this](std::shared_ptr<xgm::BrushOperation> pOperation) { OnSecondaryBrushSelected(std::move(pOperation)); });
    if (bVolumeBrush) {
        m_pSecondaryBrushView->InitializeVolumeBrushes(1);
    } else {
        m_pSecondaryBrushView->InitializeSurfaceBrushes(1);
    }
    return pPopUp;
}

QWidget* BrushConfigBar::GetStampTypePopUp(bool bVolumeBrush)
{
    if (m_pStampPopUp != nullptr) {
        return m_pStampPopUp;
    }
    auto* pPopUp = new fc::QFlyoutWidget(kArrowOffset, nullptr, Qt::WindowFlags());
    pPopUp->setObjectName(QStringLiteral("StampTypePopUp"));
    // The volume width is the 356 pixel list plus the margins of 12 on either side: 356 + 24 =
    // 380.
    pPopUp->content()->setFixedSize(bVolumeBrush ? 380 : 320, 88);
    pPopUp->hide();
    m_pStampPopUp = pPopUp;

    m_pStampTypeModel = new StampTypeListModel(pPopUp);
    m_pStampTypeView = new StampTypeListView(nullptr);
    m_pStampTypeView->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_pStampTypeView->setStyleSheet(
        QStringLiteral("QListView { background-color : transparent; border : none; } QListView::item { "
                       "background-color: transparent; width : 70px; height : 66px;}QListView::item:hover { image: "
                       "url(:/brush_hover.png); }") +
        UIStyle::GetInstance()->GetToolTipStyle());
    m_pStampTypeView->setViewMode(QListView::IconMode);
    m_pStampTypeView->setFixedSize(356, 66);
    m_pStampTypeView->setIconSize(QSize(64, 64));
    m_pStampTypeView->setFlow(QListView::LeftToRight);
    m_pStampTypeView->setDragEnabled(false);
    m_pStampTypeView->setAcceptDrops(false);
    m_pStampTypeView->setFocusPolicy(Qt::NoFocus);
    m_pStampTypeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pStampTypeView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pStampTypeView->setModel(m_pStampTypeModel);
    m_pStampTypeView->m_StampSelectedSignal.connect(
        [this](std::shared_ptr<xgm::Stamp> pStamp) { OnStampSelected(std::move(pStamp)); });
    // Volume and surface brushes use different stamp types, so the list is filled for one of them.
    // As with the brush pop-up, only the first call's argument counts.
    if (bVolumeBrush) {
        m_pStampTypeView->Initialize3DStamps();
    } else {
        m_pStampTypeView->InitializeUVStamps();
    }

    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(0);
    pRow->setContentsMargins(12, 12, 12, 12);
    pRow->addWidget(m_pStampTypeView);
    pPopUp->content()->setLayout(pRow);
    pPopUp->m_bHideOnLeave = false;
    EmbedInView(pPopUp);
    return pPopUp;
}

QWidget* BrushConfigBar::GetTexturesPopUp()
{
    if (m_pTexturesPopUp != nullptr) {
        return m_pTexturesPopUp;
    }
    // The library is looked up once, while the pop-up is being built. If there is none, the pop-up
    // is still made and its list gets no library.
    fc::LibraryManager* pLibraries = fc::LibraryManager::GetInstance();
    const std::shared_ptr<fc::BrushTextureLibrary> pLibrary =
        pLibraries != nullptr ? pLibraries->GetCurrentBrushTextureLibrary() : nullptr;

    auto* pPopUp = new fc::QFlyoutWidget(kArrowOffset, nullptr, Qt::WindowFlags());
    pPopUp->setObjectName(QStringLiteral("TexturesPopUp"));
    // Clicks elsewhere in the program leave it open; leaving the program hides it.
    pPopUp->m_bHideOnFocusOut = false;
    pPopUp->hide();
    m_pTexturesPopUp = pPopUp;

    m_pTextureView = new fc::QBrushTextureLibraryListView(nullptr);
    m_pTextureView->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical  {background: white; width: 10px; }QScrollBar::add-line:vertical { width: 0px;  "
        "height: 0px;}QScrollBar::sub-line:vertical { width: 0px;  height: 0px;}QScrollBar::handle:vertical "
        "{background: #888480; border-radius: 5px; min-height: 10px; }QListView { background-color : white; border : "
        "none; }QListView::item { padding-top: 7px; padding-left: 7px; padding-bottom: 7px; padding-right: 7px; "
        "background-color: transparent; }QListView::item:hover { background-color: transparent; border-image: "
        "url(:/stamp_selection.png); }QListView::item:selected { background-color: transparent; border-image: "
        "url(:/stamp_selection.png); }QListView::item:selected:active { background-color: transparent; "
        "border-image: url(:/stamp_selection.png); }"));
    m_pTextureView->setDragEnabled(true);
    m_pTextureView->setAcceptDrops(false);
    m_pTextureView->setDropIndicatorShown(false);
    m_pTextureView->setViewMode(QListView::IconMode);
    m_pTextureView->setIconSize(QSize(50, 50));
    m_pTextureView->setContentsMargins(5, 5, 5, 5);
    m_pTextureView->setSpacing(2);
    m_pTextureView->setFlow(QListView::LeftToRight);
    m_pTextureView->setWrapping(true);
    m_pTextureView->setMovement(QListView::Snap);
    m_pTextureView->setFrameShadow(QFrame::Sunken);
    m_pTextureView->verticalScrollBar()->setStyle(new QCommonStyle);
    m_pTextureView->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pTextureView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pTextureView->setFixedWidth(373);

    // With a main window the model belongs to that window and can outlive the pop-up; without one
    // the pop-up owns it.
    m_pTextureModel = new fc::QBrushTextureLibraryListModel(Window());
    if (Window() == nullptr) {
        m_pTextureModel->setParent(pPopUp);
    }
    m_pTextureView->setModel(m_pTextureModel);
    if (pLibrary != nullptr) {
        m_pTextureModel->SetLibrary(pLibrary);
    }

    auto* pColumn = new QVBoxLayout;
    pColumn->setContentsMargins(10, 10, 10, 10);
    pColumn->setSpacing(0);
    pColumn->addWidget(m_pTextureView);
    pPopUp->content()->setFixedHeight(164);
    pPopUp->content()->setLayout(pColumn);
    pPopUp->m_bHideOnLeave = false;
    // Runs before showTexturesPopup connects the selection signal for the first time, so the
    // initial selection is not taken for a choice by the user and does not close the pop-up.
    m_pTextureView->InitializeSelection();
    EmbedInView(pPopUp);
    return pPopUp;
}

QWidget* BrushConfigBar::GetColorPopUp()
{
    if (m_pColorPopUp != nullptr) {
        return m_pColorPopUp;
    }
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pPopUp = new fc::QFlyoutWidget(kArrowOffset, nullptr, Qt::WindowFlags());
    pPopUp->setObjectName(QStringLiteral("ColorPopUp"));
    pPopUp->content()->setFixedSize(138, 266);
    pPopUp->content()->setContentsMargins(0, 0, 0, 0);
    pPopUp->m_bHideOnLeave = false;
    // Hidden before addRecentColor is connected to hidden() further down, so building the pop-up
    // records no colour.
    pPopUp->hide();
    m_pColorPopUp = pPopUp;

    auto* pWheel = new ColorPicker(nullptr, 114, 114, 20, 5, 0);
    pWheel->setObjectName(QStringLiteral("BrushColorWheel"));
    auto caption = [pStyle](const QString& sText) {
        auto* pLabel = new QLabel(sText);
        pLabel->setStyleSheet(QStringLiteral("color : #6b6864;"));
        pLabel->setFont(pStyle->GetSmallFont());
        return pLabel;
    };
    auto grid = [](const QString& sName) {
        auto* pGrid = new QWidget;
        pGrid->setFixedSize(115, 40);
        pGrid->setObjectName(sName);
        pGrid->setContentsMargins(0, 0, 0, 0);
        pGrid->setStyleSheet(QStringLiteral("QWidget#%1 { background-color : transparent; border : none }").arg(sName));
        auto* pLayout = new QGridLayout(pGrid);
        pLayout->setContentsMargins(0, 0, 0, 0);
        pLayout->setSpacing(1);
        return pGrid;
    };
    QWidget* pRecent = grid(BarText("Recent"));
    // Always ten swatches, in two rows of five: i = 7 lands in row 1, column 2. Places without a
    // stored colour are white. The labels are kept in the same order as m_RecentColors, because
    // addRecentColor repaints them by index.
    for (int i = 0; i < 10; ++i) {
        const QString sName = static_cast<size_t>(i) < m_RecentColors.size()
                                  ? QString::fromStdString(m_RecentColors[static_cast<size_t>(i)])
                                  : QStringLiteral("white");
        auto* pSwatch = new QColorLabel(QColor(sName), true, false, pRecent);
        pSwatch->setFixedSize(20, 20);
        static_cast<QGridLayout*>(pRecent->layout())->addWidget(pSwatch, i / 5, i % 5);
        m_vRecentColorLabels.push_back(pSwatch);
        connect(pSwatch, &QColorLabel::colorSelected, this, &BrushConfigBar::colorChangedPalette);
    }
    QWidget* pPalette = grid(BarText("Pallate"));
    // The palette has the same ten places. Here the swatches hold the current colours:
    // addRecentColor reads them back from the labels and stores them.
    for (int i = 0; i < 10; ++i) {
        const QString sName = static_cast<size_t>(i) < m_vPaletteColors.size()
                                  ? QString::fromStdString(m_vPaletteColors[static_cast<size_t>(i)])
                                  : QStringLiteral("white");
        auto* pSwatch = new QColorLabel(QColor(sName), false, true, pPalette);
        pSwatch->setFixedSize(20, 20);
        static_cast<QGridLayout*>(pPalette->layout())->addWidget(pSwatch, i / 5, i % 5);
        m_vPaletteColorLabels.push_back(pSwatch);
        connect(pSwatch, &QColorLabel::colorSelected, this, &BrushConfigBar::colorChangedPalette);
    }

    auto* pColumn = new QVBoxLayout;
    pColumn->setAlignment(Qt::AlignTop);
    pColumn->setSpacing(5);
    pColumn->setContentsMargins(12, 12, 12, 12);
    pColumn->addWidget(pWheel);
    pColumn->addWidget(caption(BarText("Recently Used")), 0, Qt::AlignLeft);
    pColumn->addWidget(pRecent, 0, Qt::AlignLeft);
    pColumn->addWidget(caption(BarText("Palette")), 0, Qt::AlignLeft);
    pColumn->addWidget(pPalette, 0, Qt::AlignLeft);
    pPopUp->content()->setLayout(pColumn);

    connect(pWheel, &ColorPicker::colorChange, this, &BrushConfigBar::colorChangedFromWheel);
    connect(pPopUp, &fc::QFlyoutWidget::hidden, this, &BrushConfigBar::addRecentColor);
    EmbedInView(pPopUp);
    return pPopUp;
}

// ---- showing the pop-ups ----------------------------------------------------------------------------

void BrushConfigBar::HidePopUps(QWidget* pKeep, bool bSecondaryToo)
{
    // Asks the Get...PopUp methods, so the first opening of one pop-up also builds the others. The
    // textures are left out for volume brushes, and the secondary brush pop-up is built and hidden
    // only on request, which showStampTypePopUp makes.
    std::vector<QWidget*> vOthers = {GetBrushTypePopUp(m_bVolumeBrush != 0), GetColorPopUp(),
                                     GetStampTypePopUp(m_bVolumeBrush != 0)};
    if (m_bVolumeBrush == 0) {
        vOthers.push_back(GetTexturesPopUp());
    }
    if (bSecondaryToo) {
        vOthers.push_back(GetSecondaryBrushTypePopUp(m_bVolumeBrush != 0));
    }
    for (QWidget* pPopUp : vOthers) {
        if (pPopUp != pKeep) {
            pPopUp->hide();
        }
    }
}

void BrushConfigBar::ShowPopUpBeside(QWidget* pPopUp, QWidget* pButton)
{
    // Placed to the right of the button by the width of the properties panel and 5 pixels higher:
    // a button at (20, 200) with a 250 pixel panel gives (270, 195). The pop-up moves before it is
    // shown, so it does not appear at its old place first. It is given the focus because losing it
    // is what lets a flyout close on a click elsewhere.
    const QPoint at = pButton->mapToGlobal(QPoint(0, 0));
    MoveToGlobal(pPopUp, QPoint(at.x() + UIStyle::GetInstance()->GetPropertiesPanelWidth(), at.y() - 5));
    pPopUp->show();
    pPopUp->setFocus();
}

void BrushConfigBar::showBrushTypePopUp()
{
    QWidget* pPopUp = GetBrushTypePopUp(m_bVolumeBrush != 0);
    HidePopUps(pPopUp, false);
    ShowPopUpBeside(pPopUp, m_pBrushesButton);
}

void BrushConfigBar::showStampTypePopUp()
{
    QWidget* pPopUp = GetStampTypePopUp(m_bVolumeBrush != 0);
    HidePopUps(pPopUp, true);
    ShowPopUpBeside(pPopUp, m_pFalloffButton);
}

void BrushConfigBar::showBrushColorPopup()
{
    QWidget* pPopUp = GetColorPopUp();
    HidePopUps(pPopUp, false);
    ShowPopUpBeside(pPopUp, m_pColorButton);
}

void BrushConfigBar::showTexturesPopup()
{
    QWidget* pPopUp = GetTexturesPopUp();
    HidePopUps(pPopUp, false);
    // Without a Stencils button the Brushes button serves as the anchor.
    ShowPopUpBeside(pPopUp, m_pStencilsButton != nullptr ? static_cast<QWidget*>(m_pStencilsButton)
                                                         : static_cast<QWidget*>(m_pBrushesButton));
    // Connected anew at each opening. Without the disconnect, a third opening would leave three
    // connections and OnTextureSelected would run three times for one choice. It also drops slots
    // that others connected to this signal.
    m_pTextureView->m_TextureSelectedSignal.disconnect_all_slots();
    m_pTextureView->m_TextureSelectedSignal.connect(
        [this](std::shared_ptr<fc::BrushTexture> pTexture) { OnTextureSelected(std::move(pTexture)); });
}

void BrushConfigBar::showSecondaryBrushTypePopUp()
{
    // The pop-up is placed beside the Stencils button, so a bar without one cannot show it.
    if (m_pStencilsButton == nullptr) {
        return;
    }
    QWidget* pPopUp = GetSecondaryBrushTypePopUp(m_bVolumeBrush != 0);
    for (QWidget* pOther : {GetBrushTypePopUp(m_bVolumeBrush != 0), GetColorPopUp(),
                            GetStampTypePopUp(m_bVolumeBrush != 0)}) {
        pOther->hide();
    }
    if (m_bVolumeBrush == 0) {
        GetTexturesPopUp()->hide();
    }
    // The height is counted in rows of eight entries and limited to six: 10 entries give 10 / 8 +
    // 1 = 2 rows, 60 would give 8 and are cut to 6.
    const int nRows = std::min(m_pSecondaryBrushModel->rowCount() / 8 + 1, 6);
    pPopUp->resize(m_nItemSize * 8, m_nItemSize * nRows + 16);
    const QPoint at = m_pStencilsButton->mapToGlobal(QPoint(0, 0));
    pPopUp->move(at.x() + UIStyle::GetInstance()->GetPropertiesPanelWidth() + 4, at.y());
    pPopUp->show();
    m_pSecondaryBrushView->setWrapping(true);
}

void BrushConfigBar::onMouseExitedTransientPopUp(QWidget* pWidget)
{
    if (pWidget != nullptr) {
        pWidget->hide();
    }
}

// Gives the pop-up as it is and builds nothing, so the result is null for one that has not been
// opened yet.
QWidget* BrushConfigBar::PopUpOfButton(QWidget* pButton)
{
    if (pButton == m_pBrushesButton) {
        return m_pBrushTypePopUp;
    }
    // The null test matters on a volume bar: m_pStencilsButton is null there, and a null argument
    // would otherwise match it.
    if (pButton != nullptr && pButton == m_pStencilsButton) {
        return m_pTexturesPopUp;
    }
    if (pButton == m_pColorButton) {
        return m_pColorPopUp;
    }
    if (pButton == m_pFalloffButton) {
        return m_pStampPopUp;
    }
    return nullptr;
}

// Hides all visible pop-ups, the secondary one included, and tells whether there was anything to
// close. A caller can use the result to decide if the event has been used up.
bool BrushConfigBar::CloseShownPopUps()
{
    bool bClosed = false;
    for (QWidget* pPopUp :
         {static_cast<QWidget*>(m_pBrushTypePopUp.data()), static_cast<QWidget*>(m_pTexturesPopUp.data()),
          static_cast<QWidget*>(m_pColorPopUp.data()), static_cast<QWidget*>(m_pStampPopUp.data()),
          static_cast<QWidget*>(m_pSecondaryBrushPopUp.data())}) {
        if (pPopUp != nullptr && pPopUp->isVisible()) {
            pPopUp->hide();
            bClosed = true;
        }
    }
    return bClosed;
}

// Leaves out the secondary brush pop-up, since PopUpOfButton assigns it to no button. For hovering
// over the buttons it therefore counts as nothing open.
QWidget* BrushConfigBar::FindVisiblePopUp() const
{
    for (QWidget* pPopUp : {static_cast<QWidget*>(m_pBrushTypePopUp.data()),
                            static_cast<QWidget*>(m_pTexturesPopUp.data()),
                            static_cast<QWidget*>(m_pColorPopUp.data()), static_cast<QWidget*>(m_pStampPopUp.data())}) {
        if (pPopUp != nullptr && pPopUp->isVisible()) {
            return pPopUp;
        }
    }
    return nullptr;
}

void BrushConfigBar::ShowPopUpForButton(QWidget* pButton)
{
    if (pButton == m_pBrushesButton) {
        showBrushTypePopUp();
    } else if (pButton != nullptr && pButton == m_pStencilsButton) {
        showTexturesPopup();
    } else if (pButton == m_pColorButton) {
        showBrushColorPopup();
    } else if (pButton == m_pFalloffButton) {
        showStampTypePopUp();
    }
}

void BrushConfigBar::OnEnterBrushOptionsButton()
{
    // sender() is valid only while a signal is being delivered; called directly, this method finds
    // no button and returns.
    auto* pButton = qobject_cast<QWidget*>(sender());
    if (pButton == nullptr) {
        return;
    }
    QWidget* pVisible = FindVisiblePopUp();
    if (pVisible == nullptr) {
        ShowPopUpForButton(pButton);
        return;
    }
    // Moving over the buttons switches from one pop-up to the next, but returning to the button
    // whose pop-up is already open leaves it as it is, without hiding and showing it again.
    if (pVisible != PopUpOfButton(pButton)) {
        pVisible->hide();
        ShowPopUpForButton(pButton);
    }
}

// ---- smoothing kinds --------------------------------------------------------------------------------

void BrushConfigBar::onBubbleSmooth()
{
    // The strip and the pop-up react even without a tool. Each press gives the tool a new
    // operation; the bubble kind is SmoothInflateOp3D for volume brushes and SmoothInflateOpUV for
    // surface brushes.
    if (m_pSmoothKindLabel != nullptr) {
        m_pSmoothKindLabel->setStyleSheet(SmoothKindStyle(BubbleKind, m_bVolumeBrush != 0));
    }
    if (m_pBrushTypePopUp != nullptr) {
        m_pBrushTypePopUp->hide();
    }
    if (m_pTool == nullptr) {
        return;
    }
    if (m_bVolumeBrush != 0) {
        m_pTool->SetSecondaryBrush(std::make_shared<xgm::SmoothInflateOp3D>());
    } else {
        m_pTool->SetSecondaryBrush(std::make_shared<xgm::SmoothInflateOpUV>());
    }
}

// Same steps as onBubbleSmooth; the shrink kind is the plain smoothing operation, SmoothOp3D or
// SmoothOpUV.
void BrushConfigBar::onShrinkSmooth()
{
    if (m_pSmoothKindLabel != nullptr) {
        m_pSmoothKindLabel->setStyleSheet(SmoothKindStyle(ShrinkKind, m_bVolumeBrush != 0));
    }
    if (m_pBrushTypePopUp != nullptr) {
        m_pBrushTypePopUp->hide();
    }
    if (m_pTool == nullptr) {
        return;
    }
    if (m_bVolumeBrush != 0) {
        m_pTool->SetSecondaryBrush(std::make_shared<xgm::SmoothOp3D>());
    } else {
        m_pTool->SetSecondaryBrush(std::make_shared<xgm::SmoothOpUV>());
    }
}

void BrushConfigBar::onRobustSmooth()
{
    // Its button exists on the volume brush's pop-up only.
    if (m_bVolumeBrush == 0) {
        return;
    }
    if (m_pSmoothKindLabel != nullptr) {
        m_pSmoothKindLabel->setStyleSheet(SmoothKindStyle(RobustKind, true));
    }
    if (m_pBrushTypePopUp != nullptr) {
        m_pBrushTypePopUp->hide();
    }
    if (m_pTool != nullptr) {
        m_pTool->SetSecondaryBrush(std::make_shared<xgm::RobustSmoothOp3D>());
    }
}

// ---- colours ----------------------------------------------------------------------------------------

void BrushConfigBar::colorChangedFromWheel(QColor color)
{
    // Runs for each change reported by the wheel and applies it to the tool at once. The recent
    // list is not touched here: it is updated when the pop-up hides, so dragging across the wheel
    // leaves one entry, the last colour. The icon is drawn here as well, so that it is right even
    // without a tool.
    m_Color = color;
    if (m_pTool != nullptr) {
        m_pTool->SetBrushColor(Wm4::Vector4f(static_cast<float>(color.redF()), static_cast<float>(color.greenF()),
                                             static_cast<float>(color.blueF()), static_cast<float>(color.alphaF())));
    }
    DrawColorButtonIcon();
}

void BrushConfigBar::colorChangedPalette(QColor color)
{
    // Swatches from both the recent and the palette grid end up here. Hiding the pop-up calls
    // addRecentColor, and with the flag down that stores the palette but adds no recent colour. So
    // picking a swatch does not reorder the recent list. The flag goes up again at the end for the
    // next use of the wheel.
    m_bRecordRecentColor = false;
    if (m_pColorPopUp != nullptr) {
        // The focus leaves it now, not after the colour is applied: its
        // hidden() must come while nothing is recorded.
        m_pColorPopUp->clearFocus();
        m_pColorPopUp->hide();
    }
    colorChangedFromWheel(color);
    m_bRecordRecentColor = true;
}

void BrushConfigBar::addRecentColor()
{
    // The palette is read back from the swatches and stored each time the colour pop-up hides,
    // even when no recent colour is to be recorded.
    m_vPaletteColors.clear();
    for (const QColorLabel* pSwatch : m_vPaletteColorLabels) {
        m_vPaletteColors.push_back(ColorName(pSwatch->getColor()).toStdString());
    }
    Config* pConfig = Config::GetInstance();
    if (pConfig != nullptr) {
        pConfig->SetPaletteColors(m_vPaletteColors);
    }
    if (!m_bRecordRecentColor) {
        return;
    }
    const std::string sName = ColorName(m_Color).toStdString();
    // Only the newest entry is compared. Closing the pop-up twice with the same colour adds it
    // once, but with B, A in the list, choosing A again gives A, B, A.
    if (!m_RecentColors.empty() && m_RecentColors.front() == sName) {
        return;
    }
    // The oldest entry makes room before the new one goes to the front, which keeps the list at
    // ten, one for each swatch. All swatches are then repainted, since every entry has moved by
    // one place.
    if (m_RecentColors.size() >= 10) {
        m_RecentColors.pop_back();
    }
    m_RecentColors.push_front(sName);
    for (size_t i = 0; i < m_RecentColors.size() && i < m_vRecentColorLabels.size(); ++i) {
        m_vRecentColorLabels[i]->setColor(QColor(QString::fromStdString(m_RecentColors[i])));
    }
    if (pConfig != nullptr) {
        pConfig->SetRecentColors(m_RecentColors);
    }
}

// Takes the colour from the tool, the opposite direction to colorChangedFromWheel.
// QColor::fromRgbF works with components from 0 to 1, so values outside are cut to the nearest
// end: 1.2 becomes 1.0. Only the displayed colour is limited; the tool keeps its own value.
void BrushConfigBar::UpdateColorButtonIcon()
{
    if (m_pTool == nullptr) {
        return;
    }
    const Wm4::Vector4f vColor = m_pTool->GetBrushColor();
    m_Color = QColor::fromRgbF(std::clamp(vColor[0], 0.0f, 1.0f), std::clamp(vColor[1], 0.0f, 1.0f),
                               std::clamp(vColor[2], 0.0f, 1.0f), std::clamp(vColor[3], 0.0f, 1.0f));
    DrawColorButtonIcon();
}

void BrushConfigBar::DrawColorButtonIcon()
{
    QImage image(m_nIconSize, m_nIconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setBrush(QBrush(m_Color, Qt::SolidPattern));
        painter.drawRoundedRect(QRectF(0, 0, m_nIconSize - 2, m_nIconSize - 2), 10, 10, Qt::AbsoluteSize);
    }
    m_pColorButton->setIcon(QIcon(QPixmap::fromImage(image)));
}
