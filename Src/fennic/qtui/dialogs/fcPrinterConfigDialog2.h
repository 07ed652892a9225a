#pragma once
// The printer properties window: one printer of the printer database shown
// with its technology, origin, units, build volume, thickness threshold and
// the materials it offers, each with a check box. An editable printer's sizes
// can be changed and applied; every printer's materials can be chosen and its
// sizes shown in another unit. In add mode the user describes a new printer.
// One instance per process, shown without waiting; hiding it in any way
// emits OnClosed.
//
// UI thread only.

#include <QDialog>
#include <QMap>
#include <QString>

#include <memory>

#include "prx/model/PrinterForm.h"

class FlowLayout;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace fc {
class IPrinterPropertiesOpener;
}

class fcPrinterConfigDialog2 : public QDialog
{
    Q_OBJECT
public:
    static fcPrinterConfigDialog2* GetInstance();
    // Opens this dialog for the preferences dialog's Add and View buttons;
    // the dialog is made on first use.
    static fc::IPrinterPropertiesOpener* GetOpener();
    ~fcPrinterConfigDialog2() override;

    bool IsAddMode() const;
    int CountSelectedMaterials() const;
    const QMap<QString, QCheckBox*>& GetMaterialChecks() const { return m_mapMaterialChecks; }

signals:
    void OnClosed();

public slots:
    void onAdd();
    void onCancel();
    void onApply();
    void onClose();
    void onSettings();
    void addNewPrinter();
    void showMoreInformation(const QString& sName);
    void onSelectPrinter(const QString& sName);
    void onUnitsChanged(int nIndex);
    void onTechnologyChanged(int nIndex);
    void onSpinnerValueChanged(double dValue);
    void onPrinterMaterialSelectionChanged(int nState);

protected:
    void hideEvent(QHideEvent* pEvent) override;

private:
    fcPrinterConfigDialog2();
    void BuildForm();
    void ShowChangeButtons();
    void ShowPrinterMaterials(const QString& sPrinter);
    void ShowDefaultMaterials(const QList<QPair<QString, QColor>>& lMaterials);
    void ClearMaterials();
    void AddMaterialRow(const QString& sName, const QColor& color, bool bChecked, bool bEnabled);
    void ShowMaterialCount(int nCount);
    // Back to the preferences dialog's Printers tab.
    void ReturnToPreferences();

    QComboBox* m_pPrinterName = nullptr;
    QLineEdit* m_pNewName = nullptr;
    QScrollArea* m_pMaterialsArea = nullptr;
    QLabel* m_pSelectedMaterials = nullptr;
    QPushButton* m_pSettings = nullptr;
    QPushButton* m_pAddButton = nullptr;
    QPushButton* m_pApply = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pClose = nullptr;
    FlowLayout* m_pMaterialLayout = nullptr;
    QMap<QString, QCheckBox*> m_mapMaterialChecks;
    PrinterForm::Fields m_Fields;
    std::unique_ptr<PrinterForm> m_pForm;
    bool m_bUpdating = false;
};
