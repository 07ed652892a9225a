/*
 * Turns a print service's cost-state bits into button texts, one function for the cart's total and
 * one for a single model. Both test the bits in a fixed order and the first match wins, but the
 * orders differ: the cart puts repair first, the unit price puts unavailability first. A
 * combination that matches no branch gives a null string, which leaves the shown text alone.
 */
#include "qtui/printpanel/PRXPriceTexts.h"

#include <QCoreApplication>

namespace fc {
namespace prxpanel {

namespace {

QString Tr(const char* pText) { return QCoreApplication::translate("fc::QPRXPanelWidget", pText); }

enum : uint32_t
{
    Requested = 0x10,
    Unavailable = 0x100,
    TooBig = 0x1000,
    NeedsRepair = 0x10000,
    TooSmall = 0x100000,
    // Alone, this bit gives the cart total a null string, while the unit price treats it like no
    // bits at all.
    PriceHolds = 0x1000000
};

}  // namespace

QString CartTotalText(bool bCartEmpty, uint32_t nFlags, double fTotal)
{
    if (bCartEmpty) {
        return Tr("The Cart is Empty");
    }
    if (nFlags & NeedsRepair) {
        return Tr("..repair model(s) to fetch price..");
    }
    if (nFlags & Unavailable) {
        return Tr("..price not available..");
    }
    if (nFlags & TooBig) {
        return Tr("..some model(s) are too big..");
    }
    if (nFlags & TooSmall) {
        return Tr("..some model(s) are too small..");
    }
    if (nFlags & Requested) {
        return Tr("..updating total price..");
    }
    if (nFlags == 0) {
        if (fTotal > 0.0) {
            // Six significant digits without trailing zeros: 12.5 shows as $12.5 and 1234.567 as
            // $1234.57.
            return Tr("My Cart (Total): ") + QLatin1Char('$') + QString::number(fTotal, 'g', 6);
        }
        return Tr("..price not available..");
    }
    return QString();
}

UnitPriceText MakeUnitPriceText(uint32_t nFlags, double fPrice, const QString& sServiceName)
{
    UnitPriceText result;
    if (nFlags & Unavailable) {
        result.sText = Tr("..price not available..");
    } else if (nFlags & Requested) {
        // bEnabled keeps its false default here, so no second request can be clicked while one is
        // running.
        result.sText = Tr("..updating price..");
    } else if (nFlags & (NeedsRepair | TooBig | TooSmall)) {
        result.bEnabled = true;
        result.bWarning = true;
        if (nFlags & NeedsRepair) {
            result.sText = Tr("..repair model to fetch price..");
        } else if (nFlags & TooBig) {
            result.sText = Tr("..model too big for printer..");
        } else {
            result.sText = Tr("..model too small for printer..");
        }
    } else if (nFlags == 0 || nFlags == PriceHolds) {
        result.bEnabled = true;
        if (fPrice > 0.0) {
            if (sServiceName == QLatin1String("3D HUBS")) {
                // Fixed to two decimals: 12.5 shows as $12.50.
                result.sText = Tr("Per Unit Price Approx.: ") + QLatin1Char('$') + QString::number(fPrice, 'f', 2);
            } else {
                result.sText = Tr("Per Unit Price: ") + QLatin1Char('$') + QString::number(fPrice, 'g', 6);
            }
        } else {
            result.sText = Tr("..price not available..");
        }
    }
    return result;
}

}  // namespace prxpanel
}  // namespace fc
