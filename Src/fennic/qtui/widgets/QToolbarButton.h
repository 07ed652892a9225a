#pragma once
// The large square button of the tool palette: checkable and flat, its look
// entirely from a style sheet of an icon over a background in one of three
// sizes (kind 0: 64, 1: 54, 2: 44 pixels). An inactive button shows no hover
// or checked look, and its clicks are reported as onDisabledButtonClicked.
// A new button is disabled until its owner enables it.
//
// UI thread only.

#include <QPushButton>
#include <QString>

namespace fc {

class QToolbarButton : public QPushButton
{
    Q_OBJECT
public:
    // sIconName is a resource name without ":/" and ".png"; nFontSizeOffset
    // pixels are added to the font for kinds 0 and 1.
    QToolbarButton(const QString& sText, const QString& sToolTip, const QString& sIconName, int nFontSizeOffset,
                   bool bTallPadding, QWidget* pParent);

    // Rebuilds both sheets and the font for the kind (0, 1 or 2), fixes the
    // size and applies the sheet of the active flag.
    void SetButtonSize(int nKind);
    void SetActive(bool bActive);
    bool IsActive() const { return m_bActive; }
    // Two sheets made by the caller; the active one is applied.
    void SetStyleSheets(const QString& sActive, const QString& sInactive);
    QString GetActiveStyleSheet() const { return m_sActiveSheet; }
    QString GetInactiveStyleSheet() const { return m_sInactiveSheet; }

signals:
    void onButtonClicked();
    void onDisabledButtonClicked();

public slots:
    void onClick(bool bChecked);

private:
    bool m_bActive = true;
    QString m_sActiveSheet;
    QString m_sInactiveSheet;
    int m_nSizeKind = 0;
    QString m_sIconName;
    int m_nFontSizeOffset;
    bool m_bTallPadding;
};

}  // namespace fc
