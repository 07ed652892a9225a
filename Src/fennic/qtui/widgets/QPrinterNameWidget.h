#pragma once
// A fixed-size list row naming one item (a printer, a part folder): an
// optional check box, a 20 by 20 icon and the caption. A press on a row that
// is not selected shows it selected and reports its name through
// OnSelected; a press on a selected row does nothing. Its check box's
// changes are reported through checkToggled.
//
// UI thread only.

#include <QString>
#include <QWidget>

class QCheckBox;

namespace fc {

class QPrinterNameWidget : public QWidget
{
    Q_OBJECT
public:
    QPrinterNameWidget(const QString& sName, const QString& sCaption, const QString& sIconPath, bool bWithCheckBox,
                       int nWidth, int nHeight, QWidget* pParent = nullptr);

    const QString& GetName() const { return m_sName; }
    const QString& GetIconPath() const { return m_sIconPath; }
    QCheckBox* GetCheckBox() const { return m_pCheckBox; }
    bool IsSelected() const { return m_bSelected; }
    // Stores the state and restyles the row.
    void SetSelected(bool bSelected);

signals:
    void OnSelected(const QString& sName);
    void checkToggled(bool bChecked);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QString m_sName;
    QString m_sIconPath;
    QCheckBox* m_pCheckBox = nullptr;
    class QLabel* m_pCaption = nullptr;
    bool m_bSelected = false;
};

}  // namespace fc
