#pragma once
// The small flat button of a tool pane that opens a pop-up list of further
// buttons: its owner shows the list on press, and releasing the mouse over
// one of the listed buttons clicks that button once.
//
// UI thread only.

#include <QList>
#include <QPushButton>

namespace fc {

class QToolPaneMenuButton : public QPushButton
{
    Q_OBJECT
public:
    QToolPaneMenuButton(const QString& sText, QWidget* pParent);

    // The listed buttons (not owned), replacing the previous list.
    void SetMenuButtons(const QList<QPushButton*>& vButtons) { m_vMenuButtons = vButtons; }
    const QList<QPushButton*>& GetMenuButtons() const { return m_vMenuButtons; }
    // Puts the pop-up arrow at the button's right end, 7 pixels in.
    void AddMenuArrow();

signals:
    void onEnter();
    void onLeave();

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void enterEvent(QEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;

private:
    QList<QPushButton*> m_vMenuButtons;
};

}  // namespace fc
