#pragma once
// A Shapeways material and the Shapeways printer that prints it. Its sizes
// and wall thickness stay 0 until the service learns its printer's limits.

#include "prx/services/IMaterial.h"

namespace prx {

class ShapewaysMaterial : public IMaterial
{
    Q_OBJECT
public:
    /// Name, id and printer id; the colour from the colour table.
    static ShapewaysMaterial* Create(const QString& sName, const QString& sId, const QString& sPrinterId);

    /// The minimum bounds of its printer, taken from the active Shapeways
    /// service's printer list while one of the three is still 0.
    const double* GetMinSize() const override;
    /// The largest of the minimum sizes.
    double GetMinWallThickness() const override;

    QString m_sPrinterId;
};

}  // namespace prx
