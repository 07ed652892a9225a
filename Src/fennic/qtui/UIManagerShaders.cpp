// The UI manager's shaders pop-up.

#include <QAbstractButton>
#include <QCommonStyle>
#include <QScrollBar>
#include <QVBoxLayout>

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libraries/LibraryManager.h"
#include "libraries/ShaderLibrary.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/librarylists/QShaderLibraryListModel.h"
#include "qtui/librarylists/QShaderLibraryListView.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"

namespace fc {

namespace {

// The last rule is closed: Qt drops a whole sheet that does not parse.
const char* const kShaderListStyle =
    "QScrollBar:vertical  {background: white; width: 10px; }"
    "QScrollBar::add-line:vertical { width: 0px;  height: 0px;}"
    "QScrollBar::sub-line:vertical { width: 0px;  height: 0px;}"
    "QScrollBar::handle:vertical {background: #888480; border-radius: 5px; min-height: 10px; }"
    "QListView { background-color : white; border : none; }"
    "QListView::item { padding-top: 7px; padding-left: 7px; padding-bottom: 7px; padding-right: 7px; "
    "background-color: transparent; }"
    "QListView::item:hover { background-color: transparent; border-image: url(:/stamp_selection.png); }"
    "QListView::item:selected { background-color: transparent; border-image: url(:/stamp_selection.png); }"
    "QListView::item:selected:active { background-color: transparent; border-image: url(:/stamp_selection.png); }";

// The built-in programs that draw from a model's texture coordinates (its
// first UV layer): without them they show nothing of what they are for.
bool NeedsUVs(const QString& sName)
{
    // Names are compared whole and with case, so each variant needs its own entry: "//TEXTURED"
    // does not also cover "//TEXTURED_TILED".
    return sName == QLatin1String("//UVCHECKER") || sName == QLatin1String("//TEXTURED") ||
           sName == QLatin1String("//TEXTURED_UNLIT") || sName == QLatin1String("//TEXTURED_TILED");
}

// How a message names a built-in program: its list row shows only an icon,
// and its identifier ("//UVCHECKER") is no name to show a user.
QString ShaderDisplayName(const QString& sName)
{
    // The texture programs get hand-written, translatable names. A program added to NeedsUVs
    // should get one here too, or its message falls back to the untranslated form made below.
    if (sName == QLatin1String("//UVCHECKER")) {
        return UIManager::tr("UV checker");
    }
    if (sName == QLatin1String("//TEXTURED")) {
        return UIManager::tr("textured");
    }
    if (sName == QLatin1String("//TEXTURED_UNLIT")) {
        return UIManager::tr("unlit textured");
    }
    if (sName == QLatin1String("//TEXTURED_TILED")) {
        return UIManager::tr("tiled textured");
    }
    // The fallback makes a readable name from the identifier: "//FLAT_RED" loses its slashes, then
    // its underscore, and comes out as "flat red".
    QString sShown = sName;
    while (sShown.startsWith(QLatin1Char('/'))) {
        sShown.remove(0, 1);
    }
    return sShown.replace(QLatin1Char('_'), QLatin1Char(' ')).toLower();
}

// Whether the scene shows models and none of them has texture coordinates.
bool ShownModelsLackUVs(const Scene& scene)
{
    // Keeps "no model is shown" apart from "models are shown but lack UVs": both end the loop
    // without a hit, but only the second may refuse a shader.
    bool bModels = false;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        // Objects that are not meshes, hidden meshes and meshes without a surface have no say, so
        // a hidden model with UVs does not make a UV shader acceptable.
        if (pMesh == nullptr || !pMesh->IsVisible() || pMesh->GetSurface() == nullptr) {
            continue;
        }
        bModels = true;
        xgm::GSurface& surface = *pMesh->GetSurface();
        if (surface.GetUVLayerCount() > 0) {
            const xgm::UVLayerMesh* pLayer = surface.GetUVLayer(0, false);
            // A layer can exist and still hold no triangles. That counts as having no UVs, so the
            // layer count alone does not decide.
            if (pLayer != nullptr && pLayer->GetTriangleCount() > 0) {
                // One shown model with UVs is enough, as the shader then has something to draw.
                return false;
            }
        }
    }
    return bModels;
}

}  // namespace

// Builds the panel on the first call and keeps it; later calls only show it, give it the focus and
// place it beside its button again.
void UIManager::CreateShadersToolPanel()
{
    MainWindow* pWindow = MainWindow::GetInstance();
    if (m_pShadersPanel == nullptr) {
        auto* pPanel = new QFlyoutWidget(36);
        // Leaving the panel or losing the focus must not close it, since shaders can be dragged
        // out of the list. Closing is left to the outside click set up below, to the button and to
        // HideShadersPanel.
        pPanel->m_bHideOnLeave = false;
        pPanel->m_bHideOnFocusOut = false;
        m_pShadersPanel = pPanel;

        auto* pView = new QShaderLibraryListView(nullptr);
        m_pShaderListView = pView;
        pView->setStyleSheet(QLatin1String(kShaderListStyle));
        pView->setDragEnabled(true);
        pView->setAcceptDrops(false);
        pView->setDropIndicatorShown(false);
        pView->setViewMode(QListView::IconMode);
        pView->setIconSize(QSize(50, 50));
        pView->setContentsMargins(5, 5, 5, 5);
        pView->setSpacing(2);
        pView->setFlow(QListView::LeftToRight);
        pView->setWrapping(true);
        pView->setMovement(QListView::Snap);
        pView->setFrameShadow(QFrame::Sunken);
        // QWidget::setStyle does not take ownership of the style, so the view is made its parent
        // and deletes it along with itself.
        auto* pScrollStyle = new QCommonStyle;
        pScrollStyle->setParent(pView);
        pView->verticalScrollBar()->setStyle(pScrollStyle);
        pView->setAttribute(Qt::WA_MacShowFocusRect, false);
        pView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        pView->setFixedWidth(373);

        auto* pModel = new QShaderLibraryListModel(pWindow);
        pView->setModel(pModel);
        pModel->SetLibrary(LibraryManager::GetInstance()->GetCurrentShaderLibrary());

        auto* pLayout = new QVBoxLayout(pPanel->content());
        pLayout->setContentsMargins(10, 10, 10, 10);
        pLayout->setSpacing(0);
        pLayout->addWidget(pView);
        // With margins of 10 px above and below, 144 of the 164 px are left for the list; further
        // rows are reached with the scroll bar.
        pPanel->content()->setFixedHeight(164);

        // Makes the panel a child of the main window, so the move below is in window coordinates.
        // Reparenting hides a widget in Qt, which is one reason show() has to come afterwards.
        pPanel->setParent(pWindow);
        pPanel->adjustSize();
        // The button is wired up only while the panel is being built, so SetShadersButton has to
        // be called before the first opening. toggle() flips the button's state rather than
        // setting it, so it relies on the button being down while the panel is up.
        if (m_pShadersPopupButton != nullptr) {
            connect(pPanel, SIGNAL(hidden()), m_pShadersPopupButton, SLOT(toggle()));
        }
        // A click outside closes the pop-up (its own button opens and closes
        // it); a click on a shader applies it to the view.
        pPanel->SetHideOnOutsideClick(true, m_pShadersPopupButton);
        // The lambda captures nothing, so ApplyShaderOfRow has to stay static; passing this only
        // ties the connection to the manager's lifetime.
        connect(pView, &QListView::clicked, this, [](const QModelIndex& index) { ApplyShaderOfRow(index); });
    }
    m_pShadersPanel->show();
    m_pShadersPanel->setFocus();
    // A button at (0, 120) puts the panel at (54, 120); without a button it goes to (54, 0).
    const QPoint buttonPos = m_pShadersPopupButton != nullptr ? m_pShadersPopupButton->pos() : QPoint(0, 0);
    m_pShadersPanel->move(buttonPos.x() + 54, buttonPos.y());
}

void UIManager::ApplyShaderOfRow(const QModelIndex& index)
{
    MainWindow* pWindow = MainWindow::GetInstance();
    const std::shared_ptr<ShaderLibrary> pShaders = LibraryManager::GetInstance()->GetCurrentShaderLibrary();
    if (!index.isValid() || pWindow == nullptr || pWindow->GetGraphicsViewScene() == nullptr || pShaders == nullptr) {
        return;
    }
    // The shader is looked up by the name stored in the row, not by row number, so the list's
    // order need not match the library's.
    const QString sName = index.data(Qt::UserRole).toString();
    const std::shared_ptr<ShaderLibraryItem> pItem = pShaders->GetShader(pShaders->FindShader(sName));
    if (pItem == nullptr) {
        return;
    }
    const std::shared_ptr<SceneUIContext> pContext = pWindow->GetSceneUIContext();
    // The name is tested first, so the scene is walked only for shaders that need UVs. Without a
    // context or a scene there is nothing to check and the shader is applied.
    if (NeedsUVs(sName) && pContext != nullptr && pContext->GetScene() != nullptr &&
        ShownModelsLackUVs(*pContext->GetScene())) {
        // Not applied: the list shows the shader in use again, and the user
        // is told why, once for the click.
        GetInstance()->ShowActiveShaderRow();
        ShowModalMessageBox(tr("Shader Needs UVs"),
                            tr("The %1 shader draws a model's texture coordinates (UVs), and no model in the "
                               "scene has any. The shader in use is kept.")
                                .arg(ShaderDisplayName(sName)),
                            ModalIconNone, tr("Ok"));
        return;
    }
    pWindow->GetGraphicsViewScene()->SetActiveShader(pItem);
}

void UIManager::ShowActiveShaderRow()
{
    if (m_pShaderListView == nullptr || m_pShaderListView->model() == nullptr) {
        return;
    }
    QAbstractItemModel* pModel = m_pShaderListView->model();
    // Looks for the configured name under the same role ApplyShaderOfRow reads, from the first row
    // on, and stops at the first exact match.
    const QModelIndexList active = pModel->match(pModel->index(0, 0), Qt::UserRole,
                                                 Config::GetInstance()->GetActiveShaderName(), 1, Qt::MatchExactly);
    if (active.isEmpty()) {
        // The active shader has no row in this list, so no row may look chosen.
        m_pShaderListView->clearSelection();
        return;
    }
    // Setting the current index does not emit clicked, so the shader is not applied a second time.
    m_pShaderListView->setCurrentIndex(active.front());
}

void UIManager::ToggleShadersPanel()
{
    if (m_pShadersPanel != nullptr && m_pShadersPanel->isVisible()) {
        m_pShadersPanel->hide();
        return;
    }
    // Covers both a panel that was never built and one that is hidden.
    CreateShadersToolPanel();
}

void UIManager::SetShadersButton(QAbstractButton* pButton)
{
    m_pShadersPopupButton = pButton;
}

QAbstractButton* UIManager::GetShadersButton() const { return m_pShadersPopupButton; }

QShaderLibraryListView* UIManager::GetShaderListView() const
{
    return m_pShaderListView;
}

void UIManager::HideShadersPanel()
{
    if (m_pShadersPanel != nullptr) {
        m_pShadersPanel->hide();
    }
}

void UIManager::ImportShader()
{
    // The import is carried out by the list view, so without one the call does nothing.
    if (m_pShaderListView != nullptr) {
        m_pShaderListView->import_Shader();
    }
}

}  // namespace fc
