#pragma once
// The object browser that floats over the 3D view: one row per scene object
// with its name, a visibility check box and a target mark, a close button and
// four row-tool buttons. This first version lists the objects, follows the
// scene's changes, flips visibility, and slides between shown and minimized
// through its minimizeWidget property (1.0 fully shown, 0.0 minimized, values
// in between while it animates). The compact form (print preparation) has no
// side margins of its own.
//
// UI thread only.

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "base/Signal.h"

class QListWidget;
class QPropertyAnimation;
class QPushButton;

namespace fc {

class Scene;

class QSceneGraphWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float minimizeWidget READ minimizeWidget WRITE setMinimizeWidgetProperty)
public:
    // Milliseconds of the slide between shown and minimized.
    static constexpr int ToggleDurationMs = 150;

    QSceneGraphWidget(bool bCompact, QWidget* pParent, int nSideMargin);
    ~QSceneGraphWidget() override;

    // Lists the scene's objects and follows its changes; null lists nothing.
    void SetScene(const std::shared_ptr<Scene>& pScene);
    std::shared_ptr<Scene> GetScene() const { return m_pScene.lock(); }
    // Re-reads the target mark and the visibility of every row.
    void SyncTargetChecks();
    void SyncVisibilityChecks();

    float minimizeWidget() const { return m_fMinimize; }
    // 1.0 shows the browser, any other value hides it; with bReplace it is
    // placed again in proportion to its parent's size.
    void setMinimizeWidget(float fValue, bool bReplace);

    int GetRowCount() const;
    QListWidget* GetList() const { return m_pList; }
    const std::vector<QPushButton*>& GetRowToolButtons() const { return m_vRowTools; }

public slots:
    // Slides between shown (1.0) and minimized (0.0) over 150 ms.
    void toggleMinimize();
    void onCloseButtonPressed();
    void OnUpdatePosition(const QSize& size);
    // With true every row's visibility box is reset to the object's state;
    // with false the selected rows' objects flip their visibility.
    void onObjectsToggleVisibility(bool all);

signals:
    void close();

private:
    void setMinimizeWidgetProperty(float fValue) { setMinimizeWidget(fValue, false); }
    void Rebuild();

    bool m_bCompact;
    int m_nSideMargin;
    float m_fMinimize = 1.0f;
    std::weak_ptr<Scene> m_pScene;
    std::vector<xgm::SignalConnection> m_vConnections;
    QListWidget* m_pList = nullptr;
    QPushButton* m_pCloseButton = nullptr;
    std::vector<QPushButton*> m_vRowTools;
    QPointer<QPropertyAnimation> m_pAnimation;
};

}  // namespace fc
