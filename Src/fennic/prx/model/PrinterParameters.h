#pragma once
// One printer's parameters as the printer database keeps them: who makes it,
// its name (also the back end's key for it), technology, the origin of its
// bed, the unit the printer forms show sizes in, and the build volume and
// thinness threshold, always in millimetres. A record with an empty name
// stands for no printer.

#include <QObject>
#include <QString>

class PrinterParameters : public QObject
{
    Q_OBJECT

public:
    PrinterParameters() = default;
    /// Copies every field; the copy has no parent.
    PrinterParameters(const PrinterParameters& other);
    PrinterParameters& operator=(const PrinterParameters& other);

    QString m_sCompany = QStringLiteral("Custom");
    QString m_sName;
    QString m_sTechnology = QStringLiteral("extrusion");
    /// 0 bottom centre, 1 bottom corner.
    int m_nOrigin = 0;
    /// The forms' unit: 0 millimetres, 1 centimetres, 2 inches.
    int m_nUnits = 0;
    double m_dDepth = 100.0;
    double m_dWidth = 100.0;
    double m_dHeight = 100.0;
    double m_dThinnessThreshold = 1.0;
    bool m_bUserPrinter = false;
    bool m_bEditable = false;
};
