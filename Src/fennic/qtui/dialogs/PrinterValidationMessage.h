#pragma once
// The message both printer dialogs give when a printer's form does not
// validate (PrinterForm::ValidatePrinterData's non-zero result): a taken
// name, or a name or size missing or unfit.

class QString;

// sContext: the dialog's translation context. bAdding: a new printer.
void ShowPrinterValidationMessage(const char* pContext, int nResult, bool bAdding);
