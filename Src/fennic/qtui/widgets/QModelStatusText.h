#pragma once
// The small translucent panel in the bottom-right corner of the 3D view that
// shows the vertex and triangle counts of the selected meshes (and, in a
// developer set-up, their memory). A click slides it almost out of the view
// to the right, or back. The minimizeWidget property runs from 0.0 (fully
// shown) to 1.0 (minimized). In the print context it counts what print
// preparation selected (the shown objects among the selection), following
// the print tool's selection as it changes; selection changes there before
// the print tool runs leave it untouched, and once it has ended it counts
// nothing.
//
// UI thread only.

#include <QPalette>
#include <QSize>
#include <QWidget>

#include <memory>
#include <vector>

#include "base/Signal.h"

class QLabel;

namespace prx {
class PRXTool;
}

namespace fc {

class MeshSO;
class Scene;
class SceneObject;
class ToolManager;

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

    // Takes the scene's selection (in the print context, the running print
    // tool's), shows the panel when hidden and follows the first selected
    // mesh's changes.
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
    void ShowPanel();
    void ShowObjects(const std::vector<std::shared_ptr<SceneObject>>& vObjects);
    void RefreshCounts();
    void ReleaseTracked();
    // The print context's tool stack and its print tool: their changes of
    // tool and of selection show the print tool's selection.
    void FollowPrintTool();
    void ShowPrintSelection();
    void StopFollowingPrintTool();

    bool m_bAnimated;
    bool m_bPressed = false;
    bool m_bMinimized = false;
    float m_fMinimize = 0.0f;
    std::shared_ptr<MeshSO> m_pTracked;
    xgm::SignalConnection m_TrackedConnection;
    std::vector<std::shared_ptr<SceneObject>> m_vSelection;
    std::weak_ptr<ToolManager> m_pPrintTools;
    std::weak_ptr<prx::PRXTool> m_pPrintTool;
    bool m_bPrintToolFollowed = false;
    xgm::ScopedSignalConnection m_PrintStackConnection;
    xgm::ScopedSignalConnection m_PrintActivationConnection;
    xgm::ScopedSignalConnection m_PrintSelectionConnection;
    QSize m_ParentSize;
    QPalette m_PanelPalette;
    QPalette m_TextPalette;
    QLabel* m_pCounts = nullptr;
    QWidget* m_pRow = nullptr;
};

}  // namespace fc
