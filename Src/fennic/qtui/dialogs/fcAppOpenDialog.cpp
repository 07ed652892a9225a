#include "qtui/dialogs/fcAppOpenDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "qtui/mainwindow/MainWindow.h"
#include "qtui/UIManager.h"

namespace fc {

fcAppOpenDialog* fcAppOpenDialog::GetInstance()
{
    static QPointer<fcAppOpenDialog> s_pDialog;
    MainWindow* pWindow = MainWindow::PeekInstance();
    if (pWindow == nullptr) {
        return nullptr;
    }
    if (s_pDialog == nullptr || s_pDialog->parent() != pWindow) {
        s_pDialog = new fcAppOpenDialog(pWindow);
    }
    return s_pDialog;
}

fcAppOpenDialog::fcAppOpenDialog(QWidget* pParent) : QFrame(pParent)
{
    setObjectName(QStringLiteral("AppOpenDialog"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(tr("Open a scene or import a model to begin."), this));
    auto* pButtons = new QHBoxLayout;
    MainWindow* pWindow = qobject_cast<MainWindow*>(pParent);
    for (MainWindow::ActionId eId : {MainWindow::ActOpen, MainWindow::ActImport}) {
        QAction* pAction = pWindow != nullptr ? pWindow->GetAction(eId) : nullptr;
        if (pAction == nullptr) {
            continue;
        }
        auto* pButton = new QPushButton(pAction->text(), this);
        connect(pButton, &QPushButton::clicked, pAction, &QAction::trigger);
        pButtons->addWidget(pButton);
    }
    pLayout->addLayout(pButtons);
    adjustSize();
    hide();
    if (pWindow != nullptr) {
        connect(pWindow, &MainWindow::onWindowMoved, this, &fcAppOpenDialog::Recenter);
    }
}

void fcAppOpenDialog::ShowOverView(bool bShow)
{
    if (!bShow) {
        hide();
        UIManager::GetInstance()->UpdateToolPanel();
        return;
    }
    Recenter();
    show();
    raise();
}

void fcAppOpenDialog::Recenter()
{
    const MainWindow* pWindow = qobject_cast<const MainWindow*>(parentWidget());
    const QWidget* pView = pWindow != nullptr ? pWindow->centralWidget() : nullptr;
    if (pView == nullptr) {
        return;
    }
    const QRect area = pView->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

}  // namespace fc
