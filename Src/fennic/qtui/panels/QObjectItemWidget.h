#pragma once
// One row of the object browser: the object's name (edited in place on a
// double click), an eye button (checked = hidden) and, for plain and
// non-manifold meshes, a target button. The row holds its object weakly.
//
// A row starts bare: its label, buttons and name edit are made when the
// browser first brings it into view or when one of them is asked for, so a
// file of many thousand objects lists them without paying for widgets no one
// sees. Until then the row keeps the name, kind and button states itself.
//
// UI thread only.

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace fc {

class QObjectItemNameEdit;
class QSceneGraphWidget;
class SceneObject;

class QObjectItemWidget : public QWidget
{
    Q_OBJECT
public:
    // A row's height in pixels.
    static constexpr int Height = 20;
    // Kinds of rows.
    enum Kind { KindMesh = 0, KindStaticReference = 1, KindLiveMesh = 2, KindPivot = 3, KindNonManifold = 4 };

    QObjectItemWidget(const QString& sName, const std::shared_ptr<SceneObject>& pObject, bool bTargetButton,
                      QWidget* pParent);

    // Makes the label, the buttons and the name edit, once.
    void MakeParts();
    bool HasParts() const { return m_pNameLabel != nullptr; }

    void SetBrowser(QSceneGraphWidget* pBrowser) { m_pBrowser = pBrowser; }
    void SetObjectKind(int nKind);
    int GetObjectKind() const { return m_nKind; }
    // Highlights the row (and lists it among the browser's selected rows)
    // or clears the highlight; ends a pending rename first.
    void SetSelected(bool bOn);
    bool IsSelected() const { return m_bSelected; }
    // The shown name; " (Ref)" follows it for a static reference mesh.
    void SetName(const QString& sName);
    QString GetName() const { return m_sName; }
    void SetTargetChecked(bool bChecked);
    void SetVisibilityChecked(bool bChecked);
    bool IsVisibilityChecked() const;
    // Flips the eye button's state without a click.
    void ToggleVisibilityButton();
    // Ends the browser's pending rename, if any, as Return would.
    void CommitPendingRename();
    // The row's object; empty once it is gone.
    std::shared_ptr<SceneObject> GetSceneObject() const { return m_pObject.lock(); }

    // Starts renaming, as a double click does (only while the browser's
    // title bar is shown).
    void BeginRename();
    // A press on the row with these modifiers, as a mouse press does.
    void PressRow(Qt::KeyboardModifiers modifiers);

    // Each makes the row's parts first.
    QLabel* GetNameLabel();
    QObjectItemNameEdit* GetNameEdit();
    QPushButton* GetEyeButton();
    QPushButton* GetTargetButton();

signals:
    void listItemDoubleClicked(QObjectItemWidget* pRow);

public slots:
    void buttonVisibilityClicked(bool bChecked);
    void textBoxEdited(const QString& sText);
    void textBoxEditFinish();
    void onTextBoxFocusIn();
    void onTextBoxFocusOut();
    void onSetTargetClicked(bool bChecked);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void enterEvent(QEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    friend class QSceneGraphWidget;
    // The selected look, without touching the browser's list.
    void MarkSelected();
    void MarkUnselected();
    void ShowHover();
    // The label and target button as the kind wants them.
    void ApplyKind();
    QString ShownName() const;

    QString m_sName;
    std::weak_ptr<SceneObject> m_pObject;
    QSceneGraphWidget* m_pBrowser = nullptr;
    QPushButton* m_pEyeButton = nullptr;
    QPushButton* m_pTargetButton = nullptr;
    QLabel* m_pNameLabel = nullptr;
    QObjectItemNameEdit* m_pNameEdit = nullptr;
    bool m_bSelected = false;
    int m_nKind = KindMesh;
    // The button states while the buttons are not made yet.
    bool m_bTargetButton = false;
    bool m_bTargetChecked = false;
    bool m_bVisibilityChecked = false;
};

}  // namespace fc
