#pragma once
// The units tool's bar: the size of the measured objects along X, Y and Z in
// the scene's unit, a typed size per axis (the tool scales the scene, one
// undo step per edit), one unit list per row (cm, mm, in; the three always
// agree) that switches the scene's unit keeping or converting the numbers,
// and the grid size. The bar finds the units tool as the active tool of the
// window's tool manager. Sizes show as 6 significant digits cut to five
// characters (123.456 shows "123.4"). UI thread only.

#include <QString>

#include "qtui/panels/ToolConfigBar.h"

class QCustomCombobox;
class QLineEdit;

namespace fc {
class UnitsTool;
}

class UnitsConfigBar : public ToolConfigBar
{
    Q_OBJECT

public:
    explicit UnitsConfigBar(QWidget* pParent);
    ~UnitsConfigBar() override;

    /// Nothing: the bar reaches the tool through the tool manager.
    void SetTool(std::shared_ptr<fc::Tool> pTool) override;
    /// The three unit lists show the row (0 cm, 1 mm, 2 in), asking nothing.
    void SetUnitsRow(int nRow);

    /// The unit code of a list row (1, 3, 2); -1 for another row.
    static int UnitsOfRow(int nRow);
    /// The list row of a unit code: cm 0, mm 1, in 2; -1 for another code.
    static int RowOfUnits(int nUnits);
    /// A size as the bar shows it.
    static QString FormatSize(double fSize);

    QLineEdit* GetEdit(int nAxis) const;
    QCustomCombobox* GetUnitsList(int nAxis) const;
    QLineEdit* GetGridSizeEdit() const { return m_pGridSizeEdit; }

public slots:
    void OnUnitsChange(int nIndex);
    void OnUnitsChanged_X();
    void OnUnitsChanged_Y();
    void OnUnitsChanged_Z();
    void OnUnitsTextEdited(const QString& sText);
    void onGridSizeChanged();
    void OnSceneUnitsChanged();

private:
    void OnAxisEdited(int nAxis);
    static std::shared_ptr<fc::UnitsTool> ActiveUnitsTool();
    static void Invalidate3DView();

    QLineEdit* m_pEdits[3] = {nullptr, nullptr, nullptr};
    QCustomCombobox* m_pUnits[3] = {nullptr, nullptr, nullptr};
    QLineEdit* m_pGridSizeEdit = nullptr;
    QString m_strLast[3];
    bool m_bEdited = false;
    static bool s_bChangingUnits;
};
