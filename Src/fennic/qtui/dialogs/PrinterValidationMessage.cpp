/*
 * Turns a failed printer check into a modal message: result 2 gives the taken-name text whether or
 * not a printer is being added, and for any other value bAdding picks between the two general
 * texts.
 */
#include "qtui/dialogs/PrinterValidationMessage.h"

#include <QCoreApplication>
#include <QObject>

#include "sys/ModalBoxes.h"

void ShowPrinterValidationMessage(const char* pContext, int nResult, bool bAdding)
{
    const char* pText = nResult == 2 ? "Printer with this name already exists."
                        : bAdding    ? "Please enter all the required and correct information for the printer to add."
                                     : "Please enter all the required and correct information.";
    ShowModalMessageBox(QCoreApplication::translate(pContext, "Printer Data Invalid"),
                        QCoreApplication::translate(pContext, pText), fc::ModalIconCritical, QObject::tr("Ok"));
}
