#include "qtui/dialogs/fcSettingsDialog.h"

#include <QIcon>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

fcSettingsDialog* fcSettingsDialog::GetInstance(QWidget* pParent)
{
    // Made again when its parent took it along.
    static QPointer<fcSettingsDialog> s_pDialog;
    if (s_pDialog == nullptr) {
        s_pDialog = new fcSettingsDialog(pParent);
    }
    return s_pDialog;
}

fcSettingsDialog::fcSettingsDialog(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("fcSettingsDialog"));
    setWindowTitle(tr("Preferences"));
    setWindowIcon(QIcon(QStringLiteral(":/face.ico")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(false);
    auto* pLayout = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    pLayout->addWidget(m_pTabs);
}

void fcSettingsDialog::tabChanged(int nTab)
{
    m_nCurrentTab = nTab;
    if (nTab >= 0 && nTab < m_pTabs->count()) {
        m_pTabs->setCurrentIndex(nTab);
    }
}
