#include "qtui/panels/QSceneGraphWidget.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/UIManager.h"

namespace fc {

namespace {

// Each row remembers its object's id.
constexpr int ObjectIdRole = Qt::UserRole + 1;

}  // namespace

QSceneGraphWidget::QSceneGraphWidget(bool bCompact, QWidget* pParent, int nSideMargin)
    : QWidget(pParent), m_bCompact(bCompact), m_nSideMargin(nSideMargin)
{
    setObjectName(QStringLiteral("SceneGraphWidget"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(nSideMargin, 0, nSideMargin, 0);
    auto* pTitle = new QHBoxLayout;
    m_pCloseButton = new QPushButton(QStringLiteral("x"), this);
    m_pCloseButton->setObjectName(QStringLiteral("SceneGraphCloseButton"));
    m_pCloseButton->setFixedSize(16, 16);
    connect(m_pCloseButton, &QPushButton::clicked, this, &QSceneGraphWidget::onCloseButtonPressed);
    pTitle->addStretch();
    pTitle->addWidget(m_pCloseButton);
    pLayout->addLayout(pTitle);
    m_pList = new QListWidget(this);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pLayout->addWidget(m_pList);
    auto* pTools = new QHBoxLayout;
    for (const char* pName : {"Duplicate", "Delete", "Combine", "Separate"}) {
        auto* pButton = new QPushButton(tr(pName), this);
        m_vRowTools.push_back(pButton);
        pTools->addWidget(pButton);
    }
    pLayout->addLayout(pTools);
    connect(m_pList, &QListWidget::itemChanged, this, [this](QListWidgetItem* pItem) {
        const std::shared_ptr<Scene> pScene = m_pScene.lock();
        if (pScene == nullptr) {
            return;
        }
        const std::shared_ptr<SceneObject> pObject = pScene->FindObjectByID(pItem->data(ObjectIdRole).toInt());
        const bool bVisible = pItem->checkState() == Qt::Checked;
        if (pObject != nullptr && pObject->IsVisible() != bVisible) {
            pObject->SetVisible(bVisible);
        }
    });
    resize(m_bCompact ? QSize(220, 92) : QSize(200, 240));
}

QSceneGraphWidget::~QSceneGraphWidget()
{
    for (xgm::SignalConnection& connection : m_vConnections) {
        connection.Disconnect();
    }
}

void QSceneGraphWidget::SetScene(const std::shared_ptr<Scene>& pScene)
{
    for (xgm::SignalConnection& connection : m_vConnections) {
        connection.Disconnect();
    }
    m_vConnections.clear();
    m_pScene = pScene;
    if (pScene != nullptr) {
        const auto rebuild = [this](auto&&...) { Rebuild(); };
        m_vConnections.push_back(pScene->GetObjectChangedSignal().Connect(rebuild));
        m_vConnections.push_back(pScene->GetSceneClearedSignal().Connect(rebuild));
        m_vConnections.push_back(pScene->GetProjectionTargetSignal().Connect(rebuild));
    }
    Rebuild();
}

void QSceneGraphWidget::Rebuild()
{
    const QSignalBlocker blocker(m_pList);
    m_pList->clear();
    const std::shared_ptr<Scene> pScene = m_pScene.lock();
    if (pScene == nullptr) {
        return;
    }
    for (const std::shared_ptr<SceneObject>& pObject : pScene->GetObjects()) {
        auto* pItem = new QListWidgetItem(QString::fromStdWString(pObject->GetName()), m_pList);
        pItem->setData(ObjectIdRole, pObject->GetID());
        pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
        pItem->setCheckState(pObject->IsVisible() ? Qt::Checked : Qt::Unchecked);
    }
    SyncTargetChecks();
}

int QSceneGraphWidget::GetRowCount() const
{
    return m_pList->count();
}

void QSceneGraphWidget::SyncTargetChecks()
{
    const std::shared_ptr<Scene> pScene = m_pScene.lock();
    const std::shared_ptr<SceneObject> pTarget = pScene != nullptr ? pScene->GetTargetSO() : nullptr;
    for (int i = 0; i < m_pList->count(); ++i) {
        QListWidgetItem* pItem = m_pList->item(i);
        QFont font = pItem->font();
        font.setBold(pTarget != nullptr && pItem->data(ObjectIdRole).toInt() == pTarget->GetID());
        pItem->setFont(font);
    }
}

void QSceneGraphWidget::SyncVisibilityChecks()
{
    const std::shared_ptr<Scene> pScene = m_pScene.lock();
    if (pScene == nullptr) {
        return;
    }
    const QSignalBlocker blocker(m_pList);
    for (int i = 0; i < m_pList->count(); ++i) {
        QListWidgetItem* pItem = m_pList->item(i);
        const std::shared_ptr<SceneObject> pObject = pScene->FindObjectByID(pItem->data(ObjectIdRole).toInt());
        pItem->setCheckState(pObject != nullptr && pObject->IsVisible() ? Qt::Checked : Qt::Unchecked);
    }
}

void QSceneGraphWidget::setMinimizeWidget(float fValue, bool bReplace)
{
    m_fMinimize = fValue;
    setVisible(fValue == 1.0f);
    if (bReplace && parentWidget() != nullptr) {
        OnUpdatePosition(parentWidget()->size());
    }
}

void QSceneGraphWidget::toggleMinimize()
{
    if (m_pAnimation != nullptr) {
        m_pAnimation->stop();
        delete m_pAnimation;
    }
    m_pAnimation = new QPropertyAnimation(this, "minimizeWidget", this);
    m_pAnimation->setDuration(ToggleDurationMs);
    m_pAnimation->setStartValue(m_fMinimize);
    m_pAnimation->setEndValue(m_fMinimize == 1.0f ? 0.0f : 1.0f);
    m_pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QSceneGraphWidget::onCloseButtonPressed()
{
    setMinimizeWidget(0.0f, false);
    emit close();
}

void QSceneGraphWidget::OnUpdatePosition(const QSize& size)
{
    // Along the right edge of the view, below its top margin.
    move(size.width() - width() - m_nSideMargin, m_bCompact ? 0 : 10);
}

void QSceneGraphWidget::onObjectsToggleVisibility(bool all)
{
    const std::shared_ptr<Scene> pScene = m_pScene.lock();
    if (pScene == nullptr || m_pList->count() == 0) {
        return;
    }
    if (all) {
        SyncVisibilityChecks();
        return;
    }
    // The window toggles the scene's selection; the rows' buttons then show
    // what the objects are (flipping the buttons alone would toggle only the
    // rows picked in this list, which need not be the scene's selection).
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->OnToggleVisibility();
        SyncVisibilityChecks();
        if (!pWindow->IsPrxContextCurrent()) {
            UIManager::GetInstance()->updateActionBarForActiveSelection();
        }
    }
}

}  // namespace fc
