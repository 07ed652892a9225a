#pragma once
// The application's own tool-tip box (not the toolkit's tool-tip facility,
// hence the namespace): a rounded 424 x 55 box with a word-wrapped text and a
// small help button. The UI manager shows one over the 3D view with a tool's
// short description. Every mouse press on the box emits pressed; the box
// hides itself when it loses the keyboard focus.

#include <QWidget>

class QFocusEvent;
class QMouseEvent;

namespace fc {

class QToolTip : public QWidget
{
    Q_OBJECT
public:
    explicit QToolTip(const QString& sText, QWidget* pParent = nullptr);

    void HideHelpButton();
    QWidget* GetHelpButton() const { return m_pHelpButton; }

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    QWidget* m_pHelpButton = nullptr;
};

}  // namespace fc
