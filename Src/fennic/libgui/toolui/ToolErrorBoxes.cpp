/*
 * Forwards both calls to the application's modal boxes; ShowChoice ignores its default-button
 * index, so a caller has to put the default button first in the list.
 */
#include "libgui/toolui/ToolErrorBoxes.h"

#include "sys/ModalBoxes.h"

namespace fc {

void ModalToolErrorBoxes::ShowMessage(const QString& sTitle, const QString& sText, int nIcon, const QString& sButton)
{
    ShowModalMessageBox(sTitle, sText, nIcon, sButton);
}

int ModalToolErrorBoxes::ShowChoice(const QString& sTitle, const QString& sText, const QStringList& vButtons, int,
                                    int nIcon)
{
    return ShowModalChoiceBox(sTitle, sText, vButtons, false, nIcon);
}

}  // namespace fc
