#pragma once
// The printer manager: every printer of the printer database as a row with a
// check box that enables it for printing (stored the moment it is toggled),
// the current row's details on the right, and buttons that add a printer,
// edit an editable printer's sizes and units, or delete one. OK and Cancel
// refuse to close while no printer is checked. Every show rebuilds the rows.
// One instance per process.
//
// UI thread only.

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

#include "prx/model/PrinterForm.h"

class FlowLayout;
class PrinterParameters;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace fc {
class QPrinterNameWidget;
}

class fcPrinterConfigDialog : public QDialog
{
    Q_OBJECT
public:
    static fcPrinterConfigDialog* GetInstance();
    ~fcPrinterConfigDialog() override;

    const QList<fc::QPrinterNameWidget*>& GetPrinterRows() const { return m_lPrinterRows; }
    fc::QPrinterNameWidget* GetCurrentPrinterRow();
    int CountSelectedPrinters() const;

public slots:
    void accept() override;
    void reject() override;
    void onSelectPrinter(const QString& sName);
    void onPrinterCheckChanged(bool bChecked);
    void onUnitsChanged(int nIndex);
    void onAdd();
    void onEdit();
    void onDelete();
    void onAddEditCancel();
    void onAddApply();
    void onEditApply();

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    fcPrinterConfigDialog();
    void BuildForm();
    void PopulatePrinterList();
    void ShowCurrentPrinter();
    fc::QPrinterNameWidget* MakeRow(const QString& sName, const QString& sId);
    // Enables the fields and marks them editable (the rest plain).
    void SetEditable(const QList<QWidget*>& lFields);
    void UpdateSelectedCount();
    bool RefuseWithoutPrinter();

    QList<QWidget*> m_lFields;
    QList<QLabel*> m_lEditMarks;
    QLabel* m_pCompany = nullptr;
    QLabel* m_pSelectedCount = nullptr;
    QScrollArea* m_pPrintersArea = nullptr;
    QWidget* m_pPrinterList = nullptr;
    QPushButton* m_pAddNew = nullptr;
    QPushButton* m_pEdit = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pEditApply = nullptr;
    QPushButton* m_pAddApply = nullptr;
    QPushButton* m_pCancelAddEdit = nullptr;
    FlowLayout* m_pPrinterLayout = nullptr;
    QList<fc::QPrinterNameWidget*> m_lPrinterRows;
    PrinterForm::Fields m_Fields;
    std::unique_ptr<PrinterForm> m_pForm;
};
