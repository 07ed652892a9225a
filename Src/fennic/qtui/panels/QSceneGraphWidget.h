#pragma once
// The object browser that floats over the 3D view: one row per listed scene
// object (meshes, and pivots on request) with its name, an eye button and a
// target button. Rows are selected with plain, Ctrl and Shift presses, named
// in place, hidden and shown; the selection is duplicated or deleted through
// the main window's commands, so undo restores them. The browser follows one
// scene through its selection, object-changed and cleared signals; while it
// changes the scene itself it ignores the notifications this causes.
//
// It is hidden or shown through its minimizeWidget property (1.0 shown, any
// other value hidden), placed once near its parent's bottom-right corner and
// kept in proportion when the parent is resized. The compact form of print
// preparation hides its target buttons.
//
// UI thread only.

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "base/Signal.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace fc {

class QObjectItemWidget;
class QSceneGraphUtilWidget;
class Scene;
class SceneObject;

class QSceneGraphWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float minimizeWidget READ GetMinimizeWidget WRITE setMinimizeWidgetProperty)
public:
    static constexpr int MinimumWidth = 212;
    static constexpr int MinimumHeight = 300;

    QSceneGraphWidget(bool bHideTargetButtons, QWidget* pParent, int nListMargin);
    ~QSceneGraphWidget() override;

    // Binds the scene (null unbinds) and lists its objects and selection at
    // once, so no row of a previous scene stays behind.
    void SetScene(const std::shared_ptr<Scene>& pScene);
    std::shared_ptr<Scene> GetScene() const { return m_pScene; }
    // Each row's target button is checked exactly for the scene's target.
    void SyncTargetChecks();
    // Each row's eye button is checked exactly when its object is hidden.
    void SyncVisibilityChecks();

    float GetMinimizeWidget() const { return m_fMinimizeWidget; }
    float minimizeWidget() const { return m_fMinimizeWidget; }
    // 1.0 shows the browser (with bReposition moved in proportion to its
    // parent's size change first), any other value hides it.
    void setMinimizeWidget(float fValue, bool bReposition);

    // Whether an object of this kind gets a row under the current filters.
    bool AcceptsObject(const std::shared_ptr<SceneObject>& pObject) const;
    // The name a row shows: cut to 16 characters and "..." in print
    // preparation.
    static QString FormatRowName(const std::shared_ptr<SceneObject>& pObject);
    // Drops every row (deleted later by the event loop) and lists the scene's
    // accepted objects in scene order.
    void RebuildRows();
    // Makes the parts of the rows in the list's view and a few beyond it
    // (rows start bare); run whenever the view or the rows change.
    void MakeRowPartsInView();
    // Highlights exactly the rows of the scene's selected objects.
    void SyncSelectionFromScene();
    // While held, the browser ignores the scene's object and selection
    // changes; releasing lists the scene's objects and selection afresh.
    void HoldRows();
    void ReleaseRows();
    // Renames the row's object; the scene refuses a name another object has,
    // and the row then shows the unchanged name. A rename is one undo step.
    void RenameObject(QObjectItemWidget* pRow, const QString& sName);
    // Flips the visibility of the row's object as one undo step; nothing
    // when the object is no longer in the scene.
    void ToggleObjectVisibility(QObjectItemWidget* pRow);

    int GetRowCount() const { return static_cast<int>(m_vRows.size()); }
    QObjectItemWidget* GetRow(int i) const { return m_vRows[i].pWidget; }
    std::shared_ptr<SceneObject> GetRowObject(int i) const { return m_vRows[i].pObject; }
    // The i-th widget of the list's layout (equal to GetRow(i)).
    QObjectItemWidget* GetLayoutRow(int i) const;
    int GetLayoutRowCount() const;
    int IndexOfRow(const QObjectItemWidget* pRow) const;
    const std::vector<QObjectItemWidget*>& GetSelectedRows() const { return m_vSelectedRows; }
    QObjectItemWidget* GetRenamingRow() const { return m_pRenamingRow; }
    void SetRenamingRow(QObjectItemWidget* pRow) { m_pRenamingRow = pRow; }
    bool IsUpdating() const { return m_bUpdating; }
    bool IsCloseButtonVisible() const;

    QPushButton* GetCloseButton() const { return m_pCloseButton; }
    QPushButton* GetDuplicateButton() const { return m_pDuplicateButton; }
    QPushButton* GetDeleteButton() const { return m_pDeleteButton; }
    QToolButton* GetMeshesButton() const { return m_pMeshesButton; }
    QToolButton* GetPivotsButton() const { return m_pPivotsButton; }
    QWidget* GetTitleBar() const { return m_pTitleBar; }
    QWidget* GetFilterBox() const { return m_pFilterBox; }
    QWidget* GetActionBox() const { return m_pActionBox; }
    QSceneGraphUtilWidget* GetResizeGrip() const { return m_pResizeGrip; }
    QScrollArea* GetScrollArea() const { return m_pScrollArea; }
    QWidget* GetListWidget() const { return m_pListWidget; }

signals:
    void close();

public slots:
    void OnUpdatePosition(const QSize& size);
    // Sends the rows' selection to the scene (the target object excepted)
    // and shows the scene's real selection again.
    void listItemSelectionChanged();
    void toggleMinimize();
    void onCloseButtonPressed();
    // True: every eye button is unchecked (the caller showed everything).
    // False: the selected rows' eye buttons flip and the window flips the
    // visibility of the selection.
    void onObjectsToggleVisibility(bool bShowAll);
    void onDeleteClicked();
    void onDupClicked();
    void onToggleMeshesVisibility(bool bShow);
    void onTogglePivotsVisibility(bool bShow);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // Ends the undo step of a change the browser made.
    void CloseUndoStep();
    friend class QObjectItemWidget;

    struct Row
    {
        std::shared_ptr<SceneObject> pObject;
        QObjectItemWidget* pWidget = nullptr;
    };

    void setMinimizeWidgetProperty(float fValue) { setMinimizeWidget(fValue, false); }
    void DisconnectScene();
    void OnSceneObjectChanged(const std::shared_ptr<SceneObject>& pObject, uint32_t nFlags);
    void OnSceneReset();
    void AppendRow(const std::shared_ptr<SceneObject>& pObject);
    void AfterRowsChanged();
    // Selected rows, in layout order, from a plain, Ctrl or Shift press.
    void PressRow(QObjectItemWidget* pRow, Qt::KeyboardModifiers modifiers);
    void SelectRangeTo(QObjectItemWidget* pRow);
    void AddSelectedRow(QObjectItemWidget* pRow);
    // The target button of the (just pressed) row: set or clear the target.
    void SetTargetFromRow(bool bChecked);
    void RemoveSelectedRow(QObjectItemWidget* pRow);

    bool m_bHideTargetButtons;
    std::shared_ptr<Scene> m_pScene;
    std::vector<xgm::SignalConnection> m_vConnections;
    bool m_bPlaced = false;
    bool m_bShown = false;
    float m_fMinimizeWidget = 0.0f;
    QSize m_PlacedParentSize;
    QSize m_ParentSize;
    QLabel* m_pTitleLabel = nullptr;
    bool m_bShowMeshes = true;
    QToolButton* m_pMeshesButton = nullptr;
    bool m_bShowPivots = false;
    QToolButton* m_pPivotsButton = nullptr;
    bool m_bUpdating = false;
    bool m_bHeld = false;
    int m_nPressX = 0;
    int m_nPressY = 0;
    int m_nPositionX = 0;
    int m_nPositionY = 0;
    std::vector<Row> m_vRows;
    QPushButton* m_pCloseButton = nullptr;
    QSceneGraphUtilWidget* m_pResizeGrip = nullptr;
    QWidget* m_pTitleBar = nullptr;
    QWidget* m_pListWidget = nullptr;
    QWidget* m_pFilterBox = nullptr;
    QWidget* m_pActionBox = nullptr;
    QPushButton* m_pDuplicateButton = nullptr;
    QPushButton* m_pDeleteButton = nullptr;
    std::vector<QObjectItemWidget*> m_vSelectedRows;
    QObjectItemWidget* m_pRenamingRow = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
};

}  // namespace fc
