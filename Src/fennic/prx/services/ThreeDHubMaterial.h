#pragma once
// The 3D Hubs material: objects up to 100 mm on each side, drawn light grey.

#include "prx/services/IMaterial.h"

namespace prx {

class ThreeDHubMaterial : public IMaterial
{
    Q_OBJECT
public:
    static ThreeDHubMaterial* Create(const QString& sName);
};

}  // namespace prx
