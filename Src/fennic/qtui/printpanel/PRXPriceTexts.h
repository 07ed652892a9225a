#pragma once
// The texts of the print side panel's price buttons from a service model's
// cost-state bits: the cart's total and the current model's unit price.

#include <QString>

#include <cstdint>

namespace fc {
namespace prxpanel {

/// The cart total's text; a null string leaves the shown text as it was.
QString CartTotalText(bool bCartEmpty, uint32_t nFlags, double fTotal);

struct UnitPriceText
{
    QString sText;          ///< null: the shown text stays
    bool bEnabled = false;  ///< the button takes clicks (asks for new prices)
    bool bWarning = false;  ///< shown with the warning icon
};
/// The unit price's text for the current model; the service "3D HUBS"
/// quotes an approximate price to the cent.
UnitPriceText MakeUnitPriceText(uint32_t nFlags, double fPrice, const QString& sServiceName);

}  // namespace prxpanel
}  // namespace fc
