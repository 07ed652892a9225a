/*
 * Gives the printer dialogs their common window settings and buttons, and reports a form that
 * failed validation. The helpers keep no state: each configures the widget it is given or makes,
 * and a new button belongs to the parent passed in.
 */
#include "qtui/dialogs/PrinterDialogParts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QPushButton>

#include "sys/ModalBoxes.h"
#include "sys/UIStyle.h"

void SetUpPrinterDialogWindow(QDialog* pDialog, const char* pObjectName, const QString& sTitle, QSize first,
                              QSize minimum, QSize maximum)
{
    pDialog->setObjectName(QLatin1String(pObjectName));
    pDialog->setWindowTitle(sTitle);
    pDialog->resize(first);
    pDialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pDialog->setMinimumSize(minimum);
    pDialog->setMaximumSize(maximum);
    // Clears just the help button's bit and keeps the other flags. Qt hides a visible widget when
    // its flags are set, so this set-up has to run before the dialog is shown.
    pDialog->setWindowFlags(pDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    pDialog->setWindowModality(Qt::ApplicationModal);
    pDialog->setWindowIcon(QIcon(QStringLiteral(":/face.ico")));
    UIStyle* pStyle = UIStyle::GetInstance();
    pDialog->setStyleSheet(pStyle->GetButtonStyle() + pStyle->GetSpinBoxStyle() + pStyle->GetComboBoxStyle() +
                           QStringLiteral("QDialog { background-color: #ede8e4; } QLabel{color:#6b6864;}"));
}

QPushButton* MakePrinterDialogButton(const QString& sText, const char* pObjectName, QWidget* pParent)
{
    auto* pButton = WithObjectName(new QPushButton(sText, pParent), pObjectName);
    pButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pButton->setMinimumSize(75, 24);
    return pButton;
}

void ShowPrinterValidationMessage(const char* pContext, int nResult, bool bAdding)
{
    // A taken name (2) is tested first, so bAdding matters only for other results. A 0 would still
    // give a general text: call this only after a failed validation.
    const char* pText = nResult == 2 ? "Printer with this name already exists."
                        : bAdding    ? "Please enter all the required and correct information for the printer to add."
                                     : "Please enter all the required and correct information.";
    ShowModalMessageBox(QCoreApplication::translate(pContext, "Printer Data Invalid"),
                        QCoreApplication::translate(pContext, pText), fc::ModalIconCritical, QObject::tr("Ok"));
}
