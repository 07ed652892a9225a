#pragma once
// The form fields both printer dialogs edit a printer with: name, technology,
// origin and units choices and the four size fields (depth, width, height,
// thickness threshold). Sizes are stored in millimetres and shown in the
// form's unit (index 0 mm, 1 cm, 2 in); each field keeps its own decimals,
// so a unit switch can move a dimension in its last decimal. The thickness
// threshold's range in every unit covers 0.1 to 10 mm, with decimals enough
// that showing a printer or switching its unit keeps a stored threshold.

#include <QList>
#include <QPair>
#include <QString>

class PrinterParameters;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

class PrinterForm
{
public:
    /// The dialog's widgets; the form neither owns nor connects them. The
    /// name field may be null (a dialog that shows the name elsewhere).
    struct Fields
    {
        QLineEdit* pName = nullptr;
        QComboBox* pTechnology = nullptr;
        QComboBox* pOrigin = nullptr;
        QComboBox* pUnits = nullptr;
        QDoubleSpinBox* pDepth = nullptr;
        QDoubleSpinBox* pWidth = nullptr;
        QDoubleSpinBox* pHeight = nullptr;
        QDoubleSpinBox* pThickness = nullptr;
    };

    /// Puts the choices into empty combo boxes and the millimetre ranges on
    /// the size fields; the current unit is millimetres.
    explicit PrinterForm(const Fields& fields);

    /// How many `nTo` units make one `nFrom` unit, both unit indices.
    static double Factor(int nToIndex, int nFromIndex);
    /// The geometry library's unit code of a unit index (0 mm is 3).
    static int UnitCode(int nIndex);

    /// The ranges (and decimals) of the unit's size fields.
    void ApplyRanges(int nUnits);
    /// Shows the record in its own unit; the name only where there is a field.
    void Show(const PrinterParameters& params);
    /// A new record from the form, sizes back in millimetres; the name is the
    /// name field's text (empty without one; the caller sets it).
    PrinterParameters Read() const;
    /// The units choice's change: the four sizes are converted into the new
    /// unit in place.
    void OnUnitsChanged(int nIndex);
    int GetCurrentUnits() const { return m_nCurrentUnits; }

    /// 1 for an empty name or one that cannot name a printer's folder ("."
    /// or "..", or with a path separator), 2 when another printer of the list
    /// than the excluded id has the name (case ignored), else 0.
    static int ValidatePrinterData(const PrinterParameters& params, const QString& sExcludedId,
                                   const QList<QPair<QString, PrinterParameters>>& printers);

private:
    Fields m_Fields;
    int m_nCurrentUnits = 0;
};
