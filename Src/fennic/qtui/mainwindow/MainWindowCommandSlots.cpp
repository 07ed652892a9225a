// Slots of commands whose features are not built yet. Each exists, so that
// the actions and menus are connected to their final slots, and does nothing
// until its feature comes. Their actions, menu items and palette rows are
// disabled and say that the command is not available yet; a feature that
// comes takes its slot out of this file and out of the list below.

#include <QAction>
#include <QByteArray>

#include <cstring>
#include <set>
#include <string>

#include "qtui/mainwindow/MainWindow.h"

#include "qtui/dialogs/QTOpenDialog.h"

namespace fc {

bool MainWindow::IsUnbuiltCommand(const char* pSlot)
{
    if (pSlot == nullptr) {
        return false;
    }
    // A SLOT() text carries a leading code digit and the argument list.
    std::string sName(pSlot);
    if (!sName.empty() && sName[0] >= '0' && sName[0] <= '9') {
        sName.erase(0, 1);
    }
    const size_t nParen = sName.find('(');
    if (nParen != std::string::npos) {
        sName.erase(nParen);
    }
    // Every command has its feature now; a command added before its feature
    // is named here.
    static const std::set<std::string> s_Unbuilt = {};
    return s_Unbuilt.count(sName) != 0;
}

void MainWindow::MarkNotAvailableYet(QAction* pAction)
{
    if (pAction == nullptr) {
        return;
    }
    QString sName = pAction->text();
    sName.remove(QLatin1Char('&'));
    const QString sTip = tr("%1 is not available yet").arg(sName);
    pAction->setEnabled(false);
    pAction->setToolTip(sTip);
    pAction->setStatusTip(sTip);
}

// Online, help, feedback and diagnostic commands.
void MainWindow::OnVelto()
{
    if (!IsOnlineOrTellUser()) {
        return;
    }
    QTOpenDialog::GetInstance()->Run();
}


}  // namespace fc
