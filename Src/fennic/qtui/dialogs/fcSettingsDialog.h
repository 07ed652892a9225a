#pragma once
// The preferences dialog: one process-wide, application-modal dialog (parent
// the main window) with the tabs General, File, Dialogs and Printers. Every
// control writes its setting the moment it changes; "Done" only closes.
// Every show and every tab change reloads the controls from the settings,
// under a flag that makes the controls' own slots ignore the load. The
// Printers tab lists the printer database's printers with a check box each
// (whether the print tool offers the printer), the highlighted printer's
// details, and deletes user printers; Add and View hand over to the printer
// properties dialog through the installed opener. Hiding the dialog in any
// way emits dialogClosed().
//
// UI thread only.

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

class FlowLayout;
class QAbstractButton;
class Ui_fcSettingsDialog;

namespace fc {
class IPrinterPropertiesOpener;
class QPrinterNameWidget;
}  // namespace fc

class fcSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // The dialog, made on the first call with the given parent (the main
    // window), and made again when its parent took it along.
    static fcSettingsDialog* GetInstance(QWidget* pParent);
    // Installs who opens the printer properties dialog (not owned; null: no
    // one, and Add and View are disabled); answers the previous one.
    static fc::IPrinterPropertiesOpener* SetPrinterPropertiesOpener(fc::IPrinterPropertiesOpener* pOpener);

    ~fcSettingsDialog() override;

    const Ui_fcSettingsDialog& GetForm() const { return *m_pUi; }
    int GetCurrentTab() const { return m_nCurrentTab; }
    // The printer rows in display order.
    const QList<fc::QPrinterNameWidget*>& GetPrinterWidgets() const { return m_lPrinterWidgets; }
    // The database id of the row's printer; "" for a row not of this list.
    QString GetPrinterId(const fc::QPrinterNameWidget* pRow) const { return m_mapRowIds.value(pRow); }

signals:
    void dialogClosed();

public slots:
    // Remembers the tab and reloads the controls; the openers call it before
    // showing the dialog (0 from the main window, 3 from the print panel).
    void tabChanged(int nTab);
    void OnResetToDefaults();
    void onExportGroupButtonClicked(QAbstractButton* pButton);
    void onNavGroupButtonClicked(QAbstractButton* pButton);
    void onMeshColorGroupButtonClicked(QAbstractButton* pButton);
    void onMeshNormalGroupButtonClicked(QAbstractButton* pButton);
    void onImportGroupButtonClicked(QAbstractButton* pButton);
    void onScaleGroupButtonClicked(QAbstractButton* pButton);
    void onBasicRenderingToggled(bool bChecked);
    void onFreeRotateToggled(bool bChecked);
    void onResetCameraToggled(bool bChecked);
    void onShowObjectBrowserToggled(bool bChecked);
    void onShowBoundaries(bool bChecked);
    void onEnableMultiSample(bool bChecked);
    void onOBJReadGroups(bool bChecked);
    void onOBJWriteGroups(bool bChecked);
    void onReadTextures(bool bChecked);
    void onBackToFCCheck(bool bChecked);
    void onFlipZYCheck(bool bChecked);
    void onOBJGroupTagChanged(QString sTag);
    void onSTLMergeTechniqueChanged(int nIndex);
    void onMeshResolutionChanged(int nResolution);
    void onLanguageSelectionChanged(int nIndex);
    void onSelectPrinter(QString sName);
    void onPrinterCheckChanged(bool bChecked);
    void onAddNewPrinter();
    void onDeleteSelectedPrinter();
    void onShowPrinterProperties();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    explicit fcSettingsDialog(QWidget* pParent);
    static fc::IPrinterPropertiesOpener* GetPrinterPropertiesOpener();

    void UpdateControlsFromConfig();
    void UpdateGeneralControls();
    void UpdateFileAndDialogControls();
    void ShowRestartMessage(bool bTranslated);
    void InvalidateView(bool bRecolour, bool bRenormal);

    // The Printers tab (fcSettingsDialogPrinters.cpp).
    void BuildPrinterList();
    void ClearPrinterList();
    fc::QPrinterNameWidget* MakePrinterRow(const QString& sId, const QString& sName);
    void ConnectPrinterRow(fc::QPrinterNameWidget* pRow);
    void RefreshPrinterList();
    void ReloadPrinterList();
    fc::QPrinterNameWidget* GetSelectedPrinterWidget();
    int CountCheckedPrinters() const;
    void UpdatePrinterDetails();
    void ShowPrinterNameAndTechnology(const QString& sName, const QString& sTechnology);
    void UpdatePrinterButtons();

    Ui_fcSettingsDialog* m_pUi = nullptr;
    bool m_bUpdatingControls = false;
    int m_nCurrentTab = 0;
    QList<fc::QPrinterNameWidget*> m_lPrinterWidgets;
    FlowLayout* m_pPrinterListLayout = nullptr;
    bool m_bResettingDefaults = false;
    QWidget* m_pPrinterListWidget = nullptr;
    QHash<const fc::QPrinterNameWidget*, QString> m_mapRowIds;
};
