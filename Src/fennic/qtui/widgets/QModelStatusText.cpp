/*
 * Shows the vertex and triangle counts of the selected meshes on a small panel in the lower right
 * corner of the view. SetSelection() stores the selection, follows the first mesh's change signal
 * and has RefreshCounts() write the text. A click slides the panel almost out of sight or back;
 * setMinimizeWidget() derives position, text fade and panel shade from one value between 0 (open)
 * and 1 (minimized), and resizing goes through it too.
 */
#include "qtui/widgets/QModelStatusText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "sys/AbstractUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace fc {

namespace {

// Objects that are no meshes are passed over; null means that the list holds no mesh.
std::shared_ptr<MeshSO> FirstMesh(const std::vector<std::shared_ptr<SceneObject>>& vObjects)
{
    for (const std::shared_ptr<SceneObject>& pObject : vObjects) {
        if (auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
            return pMesh;
        }
    }
    return nullptr;
}

}  // namespace

QModelStatusText::QModelStatusText(bool bAnimated, QWidget* pParent) : QWidget(pParent), m_bAnimated(bAnimated)
{
    setObjectName(QStringLiteral("ModelStatusText"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(4, 4, 4, 4);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    m_TextPalette = palette();
    m_TextPalette.setColor(QPalette::WindowText, Qt::black);
    m_pRow = new QWidget(this);
    auto* pRowLayout = new QHBoxLayout(m_pRow);
    pRowLayout->setSpacing(0);
    pRowLayout->setContentsMargins(0, 0, 0, 0);
    m_pCounts = new QLabel(m_pRow);
    QFont font = m_pCounts->font();
    font.setPixelSize(11);
    font.setBold(false);
    m_pCounts->setFont(font);
    m_pCounts->setPalette(m_TextPalette);
    m_pCounts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    pRowLayout->addWidget(m_pCounts);
    pRowLayout->addItem(new QSpacerItem(10, 5, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pLayout->addWidget(m_pRow);

    m_PanelPalette = palette();
    m_PanelPalette.setColor(QPalette::Window, QColor(120, 120, 120));
    setAutoFillBackground(true);
    setPalette(m_PanelPalette);
    setFixedWidth(PanelWidth);
    pLayout->activate();
    resize(sizeHint());
    setWindowOpacity(0.7);
    hide();
}

QModelStatusText::~QModelStatusText()
{
    // The connected callback captures this, so it must be cut before the panel goes away.
    m_TrackedConnection.Disconnect();
}

QSize QModelStatusText::sizeHint() const
{
    // The 8 is the layout's top and bottom margins of 4 each. m_pRow must exist before this is
    // called, as it does when the constructor resizes.
    return QSize(PanelWidth, m_pRow->sizeHint().height() + 8);
}

QString QModelStatusText::GetText() const
{
    return m_pCounts->text();
}

void QModelStatusText::SetSelection(const std::shared_ptr<Scene>& pScene)
{
    // The print context keeps its own selection display.
    if (pScene == nullptr || IsPrxContextCurrent()) {
        return;
    }
    // The panel starts hidden and first appears here, so it is placed against the view's present
    // size at once.
    if (isHidden()) {
        show();
        MainWindow* pWindow = MainWindow::PeekInstance();
        if (pWindow != nullptr && pWindow->GetGraphicsView() != nullptr) {
            OnUpdatePosition(pWindow->GetGraphicsView()->size());
        }
    }
    m_vSelection = pScene->GetSelection();
    std::shared_ptr<MeshSO> pMesh = FirstMesh(m_vSelection);
    // Done before the early return below, so that a mesh no longer selected cannot overwrite the
    // zero counts.
    ReleaseTracked();
    if (pMesh == nullptr) {
        m_pCounts->setText(tr("vertices: 0 triangles: 0"));
        return;
    }
    m_pTracked = pMesh;
    const SceneObject* pTracked = pMesh.get();
    // The raw pointer is only compared, never dereferenced, and keeps the callback from holding a
    // reference to the mesh whose signal stores it. Signals that name another object are ignored.
    m_TrackedConnection =
        pMesh->GetChangedSignal().Connect([this, pTracked](const std::shared_ptr<SceneObject>& pObject, SOChangedFlagSet) {
            if (pObject.get() == pTracked) {
                RefreshCounts();
            }
        });
    RefreshCounts();
}

void QModelStatusText::ReleaseTracked()
{
    m_TrackedConnection.Disconnect();
    m_pTracked.reset();
}

void QModelStatusText::RefreshCounts()
{
    uint64_t nVertices = 0;
    uint64_t nTriangles = 0;
    uint64_t nBytes = 0;
    for (const std::shared_ptr<SceneObject>& pObject : m_vSelection) {
        auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        // A mesh object without a surface or triangle data adds nothing, but the others still
        // count.
        if (pMesh == nullptr || pMesh->GetSurface() == nullptr || pMesh->GetSurface()->GetMesh() == nullptr) {
            continue;
        }
        const xgm::VFTriangleMesh* pTriangles = pMesh->GetSurface()->GetMesh();
        nVertices += pTriangles->GetVertexCount();
        nTriangles += pTriangles->GetTriangleCount();
        nBytes += pTriangles->GetMemoryUsage();
    }
    QString sText = tr("vertices: %1 triangles: %2").arg(nVertices).arg(nTriangles);
    if (xgm::AbstractUI::HasRootOverride()) {
        // Whole kilobytes, rounded down: 1535 bytes show as 1 kb.
        sText += tr(" mem: %1 kb").arg(nBytes / 1024);
    }
    m_pCounts->setText(sText);
}

void QModelStatusText::OnUpdatePosition(const QSize& size)
{
    // Stored first because setMinimizeWidget() computes from it. That call sets the final
    // position, so a panel that is minimized or sliding keeps its state when the view is resized.
    m_ParentSize = size;
    move(size.width() - PanelWidth, size.height() - height());
    setMinimizeWidget(m_fMinimize);
}

void QModelStatusText::setMinimizeWidget(float fValue)
{
    m_fMinimize = fValue;
    const float fTravel = static_cast<float>(PanelWidth - MinimizedVisibleWidth);
    // At 0 the whole panel lies inside the right edge; at 1 it has moved by fTravel and only
    // MinimizedVisibleWidth pixels remain in view to click on.
    move(static_cast<int>(static_cast<float>(m_ParentSize.width() - PanelWidth) + fValue * fTravel),
         m_ParentSize.height() - height());
    QColor textColour = m_TextPalette.color(QPalette::WindowText);
    // At 0.25 the alpha is 0.75 x 255, cut to 191, and the panel is darkened by a factor of 112
    // percent.
    textColour.setAlpha(static_cast<int>((1.0f - fValue) * 255));
    m_TextPalette.setColor(QPalette::WindowText, textColour);
    m_pCounts->setPalette(m_TextPalette);
    QPalette panel = m_PanelPalette;
    // Always darkened from the untouched m_PanelPalette; starting from the current palette would
    // darken it further with each animation step.
    panel.setColor(QPalette::Window, m_PanelPalette.color(QPalette::Window).darker(static_cast<int>(fValue * 50 + 100)));
    setPalette(panel);
    // The exact comparison holds because both the animation's end value and the direct call pass
    // 1.0f itself; anything short of it counts as not minimized.
    m_bMinimized = fValue == 1.0f;
}

void QModelStatusText::onFadeOutFinished()
{
    // The next SetSelection() that gets past its first check shows the panel again.
    hide();
}

void QModelStatusText::mousePressEvent(QMouseEvent* pEvent)
{
    m_bPressed = true;
    pEvent->accept();
}

void QModelStatusText::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Only a release that follows a press on the panel toggles it.
    if (m_bPressed) {
        const float fTo = m_bMinimized ? 0.0f : 1.0f;
        if (m_bAnimated) {
            auto* pAnimation = new QPropertyAnimation(this, "minimizeWidget", this);
            pAnimation->setDuration(ToggleDurationMs);
            pAnimation->setStartValue(m_bMinimized ? 1.0f : 0.0f);
            pAnimation->setEndValue(fTo);
            // The animation deletes itself when it ends; being a child of the panel, it also goes
            // if the panel is destroyed first.
            pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            setMinimizeWidget(fTo);
        }
    }
    m_bPressed = false;
    pEvent->accept();
}

}  // namespace fc
