/*
 * Words the Send tile, keeps the one generator behind the service order, and applies a material in
 * up to two steps: a first try that the printer's limit may refuse, then, after a Yes, a second
 * call with the flag off.
 */
#include "qtui/printpanel/PRXPrinterChoice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include "prx/model/PRXActionHandler.h"
#include "prx/model/PRXTool.h"
#include "sys/ModalBoxes.h"

namespace prx {

namespace {
QString Tr(const char* pText) { return QCoreApplication::translate("QPRXPanelWidget", pText); }
}  // namespace

QString SendToCaption(const QString& sTarget)
{
    // Ten characters still fit uncut; eleven become seven plus three dots, so the name shown is at
    // most ten long.
    const QString sShown = sTarget.size() > 10 ? sTarget.left(7) + QStringLiteral("...") : sTarget;
    return Tr("Send To ") + sShown;
}

QString SendTarget(bool bPrintsDirectly, const QString& sPrinter, const QString& sApplication)
{
    if (bPrintsDirectly) {
        return sPrinter;
    }
    return sApplication.isEmpty() ? Tr("Printer") : sApplication;
}

xgm::LegacyRandom& ServiceOrderRandom()
{
    static xgm::LegacyRandom random(static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch()));
    return random;
}

bool ApplyPrinterMaterial(PRXActionHandler& handler, const QString& sMaterial, const QString& sPrinter)
{
    if (handler.onSelectMaterial(sMaterial, true) != PRXTool::MaterialRefused) {
        return true;
    }
    const int nAnswer = ShowModalChoiceBox(
        Tr("Materials limit exceeded for ") + sPrinter,
        Tr("The selected printer does not permit use of more materials. Do you want to apply this material to all "
           "the objects?"),
        {Tr("Yes"), Tr("No")}, false, fc::ModalIconQuestion);
    // 0 is the first choice, Yes; every other answer leaves the material unapplied.
    if (nAnswer != 0) {
        return false;
    }
    return handler.onSelectMaterial(sMaterial, false) != PRXTool::MaterialRefused;
}

}  // namespace prx
