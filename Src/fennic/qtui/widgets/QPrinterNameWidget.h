#pragma once
// A fixed-size list row naming one item (a printer, a part folder): an
// optional check box, a 20 by 20 icon and the caption. A press on a row that
// is not selected shows it selected and reports its name through
// OnSelected; a press on a selected row does nothing. Its check box's
// changes are reported through checkToggled. The row shows no hover or
// selection colour until its owner first calls SetSelected. A logo whose
// path names Stratasys is shown 80 by 20.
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
    // A row whose caption is its name.
    QPrinterNameWidget(const QString& sName, const QString& sIconPath, bool bWithCheckBox, int nWidth, int nHeight,
                       QWidget* pParent = nullptr);

    const QString& GetName() const { return m_sName; }
    const QString& GetIconPath() const { return m_sIconPath; }
    QCheckBox* GetCheckBox() const { return m_pCheckBox; }
    bool IsSelected() const { return m_bSelected; }
    // The check box's state; a row without one ignores setChecked and counts
    // as checked.
    void setChecked(bool bChecked);
    bool isChecked() const;
    // The name sent with OnSelected and the caption shown.
    void setName(const QString& sName);
    // What the row's owner keeps with it (a printer's id); the row never reads it.
    const QString& GetId() const { return m_sId; }
    void SetId(const QString& sId) { m_sId = sId; }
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
    QString m_sId;
    QCheckBox* m_pCheckBox = nullptr;
    class QLabel* m_pCaption = nullptr;
    bool m_bSelected = false;
};

}  // namespace fc
