#pragma once
// What the printer properties dialog and the printer manager share: their
// window set-up, their buttons and the message given when a printer's form
// does not validate (PrinterForm::ValidatePrinterData's non-zero result).

#include <QSize>

class QDialog;
class QPushButton;
class QString;
class QWidget;

// Object name, title, first, minimum and maximum size, no context help,
// application-modal, the application icon and the dialogs' style sheet.
void SetUpPrinterDialogWindow(QDialog* pDialog, const char* pObjectName, const QString& sTitle, QSize first,
                              QSize minimum, QSize maximum);
// A fixed push button of at least 75 x 24.
QPushButton* MakePrinterDialogButton(const QString& sText, const char* pObjectName, QWidget* pParent);
// pContext: the dialog's translation context. bAdding: a new printer.
void ShowPrinterValidationMessage(const char* pContext, int nResult, bool bAdding);

template <class T>
T* WithObjectName(T* pObject, const char* pName)
{
    pObject->setObjectName(QLatin1String(pName));
    return pObject;
}
