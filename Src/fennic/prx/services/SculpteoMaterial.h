#pragma once
// A Sculpteo material. Every Sculpteo material accepts objects from 1 mm on
// each side; its colour always comes from the colour table, whatever colour
// the service gives.

#include "prx/services/IMaterial.h"

namespace prx {

class SculpteoMaterial : public IMaterial
{
    Q_OBJECT
public:
    static SculpteoMaterial* Create(const QString& sName, const QString& sId, const QColor& color,
                                    const double vMaxSize[3], double dMinWallThickness);
};

}  // namespace prx
