#pragma once
// A main-window action whose keyboard shortcut does nothing while the
// print-preparation context ("PRX") is current: the key press is consumed and
// the action is not triggered. Triggering it from a menu is no shortcut and
// works in every context.

#include <QAction>

namespace fc {

class MainWindow;

class QActionExt : public QAction
{
    Q_OBJECT
public:
    // The action, with the window as its parent.
    QActionExt(const QString& sText, MainWindow* pMainWindow);
    ~QActionExt() override;

protected:
    bool event(QEvent* pEvent) override;

private:
    MainWindow* m_pMainWindow;
};

}  // namespace fc
