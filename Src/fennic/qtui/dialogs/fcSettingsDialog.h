#pragma once
// The preferences dialog: one process-wide dialog (parent the main window)
// whose tabs group the settings; the main window opens it on its first tab,
// not modal. The tabs and their settings come with the print-preparation
// dialogs; until then the dialog holds an empty tab bar.

#include <QDialog>

class QTabWidget;

class fcSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // The dialog, made on the first call with the given parent.
    static fcSettingsDialog* GetInstance(QWidget* pParent);

    QTabWidget* GetTabs() const { return m_pTabs; }
    int GetCurrentTab() const { return m_nCurrentTab; }

public slots:
    // Selects the tab.
    void tabChanged(int nTab);

private:
    explicit fcSettingsDialog(QWidget* pParent);

    QTabWidget* m_pTabs = nullptr;
    int m_nCurrentTab = 0;
};
