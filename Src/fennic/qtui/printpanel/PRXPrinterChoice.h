#pragma once
// What the print side panel's printer and service choice decides without
// widgets: the Send tile's caption, the order the online print services are
// listed in (a draw of a seedable generator turns the list round half of the
// time, so that no service always comes first), and a printer material for
// the selection with the question the printer's material limit asks for.
// UI thread only.

#include <QList>
#include <QString>

#include <algorithm>

#include "platform/LegacyRandom.h"

namespace prx {

class PRXActionHandler;

/// "Send To " and the target; a target longer than 10 characters is cut to
/// its first 7 followed by "...".
QString SendToCaption(const QString& sTarget);

/// Whom the Send tile names: the printer when it takes prints directly, else
/// the maker's program that serves it, else "Printer".
QString SendTarget(bool bPrintsDirectly, const QString& sPrinter, const QString& sApplication);

/// The generator of the services' order: seeded from the clock on first use;
/// tests seed it.
xgm::LegacyRandom& ServiceOrderRandom();

/// The services in the order the panel lists them: reversed when the draw is
/// odd, else as given.
template <class T>
QList<T> ShownServiceOrder(QList<T> services, xgm::LegacyRandom& random)
{
    if ((random.Next() & 1) != 0) {
        std::reverse(services.begin(), services.end());
    }
    return services;
}

/// Gives the selected objects the material. When the printer takes fewer
/// materials than that needs, asks whether every object should get it: Yes
/// does that, No changes nothing. True when a material was applied.
bool ApplyPrinterMaterial(PRXActionHandler& handler, const QString& sMaterial, const QString& sPrinter);

}  // namespace prx
