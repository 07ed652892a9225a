#pragma once
// An i.materialise material: one finish of one of its materials, shown as
// the material's name, a dash and the finish's name.

#include "prx/services/IMaterial.h"

namespace prx {

class IMaterialiseMaterial : public IMaterial
{
    Q_OBJECT
public:
    /// All fields as given (the wall thickness kept as a float); the colour
    /// from the colour table for the display name.
    static IMaterialiseMaterial* Create(const QString& sName, const QString& sId, const QString& sFinishId,
                                        const QString& sFinishName, const double vMaxSize[3], const double vMinSize[3],
                                        double dMinWallThickness);

    /// Name + "-" + finish name.
    QString GetName() const override;

    QString m_sFinishId;
    QString m_sFinishName;
};

}  // namespace prx
