#pragma once
// A printing material of an online print service: its display name, the
// service's identifier, the colour its print objects are drawn in, the
// largest and smallest object size the service accepts in it and the
// thinnest wall it prints. Sizes and walls are in millimetres. Each service
// has its own subclass, made by that class's factory; the service that adds
// a material owns it for the rest of the process. UI thread only.

#include <QColor>
#include <QObject>
#include <QString>

namespace prx {

class IMaterial : public QObject
{
    Q_OBJECT
public:
    IMaterial();
    ~IMaterial() override;

    /// The display name: the service's list, the panel's choice, the lookup
    /// by name and the colour table all use it.
    virtual QString GetName() const { return m_sName; }
    /// Three values (x, y, z as the service gives them).
    virtual const double* GetMaxSize() const { return m_vMaxSize; }
    virtual const double* GetMinSize() const { return m_vMinSize; }
    virtual double GetMinWallThickness() const { return m_fMinWallThickness; }

    /// The colour of the first colour word found in the name (letter case
    /// ignored, words tested in a fixed order, so "red" wins over all
    /// later ones); white when none is found.
    static QColor ColorForMaterialName(const QString& sName);
    /// The colour for GetName.
    void UpdateColorFromName();

    QColor m_color{Qt::white};
    QString m_sName;
    QString m_sId;
    float m_fMinWallThickness = 0.0f;
    double m_vMaxSize[3] = {0.0, 0.0, 0.0};
    double m_vMinSize[3] = {0.0, 0.0, 0.0};
};

}  // namespace prx
