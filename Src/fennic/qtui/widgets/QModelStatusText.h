#pragma once
// The small translucent panel in the bottom-right corner of the 3D view that
// shows the vertex and triangle counts of the selected meshes (and, in a
// developer set-up, their memory). A click slides it almost out of the view
// to the right, or back. The minimizeWidget property runs from 0.0 (fully
// shown) to 1.0 (minimized). Selection changes in the print context leave it
// untouched.
//
// UI thread only.

#include <QPalette>
#include <QSize>
#include <QWidget>

#include <memory>
#include <vector>

#include "base/Signal.h"

class QLabel;

namespace fc {

class MeshSO;
class Scene;
class SceneObject;

class QModelStatusText : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float minimizeWidget READ GetMinimizeWidget WRITE setMinimizeWidget)
public:
    static constexpr int PanelWidth = 250;
    // Pixels of a minimized panel left inside the view.
    static constexpr int MinimizedVisibleWidth = 10;
    static constexpr int ToggleDurationMs = 150;

    QModelStatusText(bool bAnimated, QWidget* pParent);
    ~QModelStatusText() override;

    // Takes the scene's selection, shows the panel when hidden and follows
    // the first selected mesh's changes.
    void SetSelection(const std::shared_ptr<Scene>& pScene);

    float GetMinimizeWidget() const { return m_fMinimize; }
    void setMinimizeWidget(float fValue);
    bool IsMinimized() const { return m_bMinimized; }
    QString GetText() const;
    QSize sizeHint() const override;

public slots:
    void OnUpdatePosition(const QSize& size);
    void onFadeOutFinished();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    void RefreshCounts();
    void ReleaseTracked();

    bool m_bAnimated;
    bool m_bPressed = false;
    bool m_bMinimized = false;
    float m_fMinimize = 0.0f;
    std::shared_ptr<MeshSO> m_pTracked;
    xgm::SignalConnection m_TrackedConnection;
    std::vector<std::shared_ptr<SceneObject>> m_vSelection;
    QSize m_ParentSize;
    QPalette m_PanelPalette;
    QPalette m_TextPalette;
    QLabel* m_pCounts = nullptr;
    QWidget* m_pRow = nullptr;
};

}  // namespace fc
