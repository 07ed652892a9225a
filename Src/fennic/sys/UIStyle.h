/*
 * Serves as the read side of the style: widgets ask the single instance for a value and get a
 * copy, so nothing they do with it changes the shared one. Several widths are computed from the
 * one stored panel width at each call, and some getters with different names return the same
 * member, so changing one stored value can move several kinds of widget at once.
 */
#pragma once
// Sizes, fonts, common captions and style sheets of the application's panels,
// sheets, dialogs and bars, in one place. Filled once by Initialize (the main
// window's constructor); until then the texts are empty and the metrics 0.
// The user locale "ja_JP" (exactly) gets wider panels and buttons. UI thread.

#include <QFont>
#include <QString>

class UIStyle
{
public:
    // Returns the same object each time but does not fill it; Initialize has to run before the
    // getters give useful values.
    static UIStyle* GetInstance();

    // Fills every value for the configuration's user locale.
    void Initialize();
    // The same for the given locale.
    void InitializeForLocale(const QString& sLocale);

    int GetPropertiesPanelWidth() const { return m_nPropertiesPanelWidth; }
    // Derived, so it follows the locale: a panel of 197 gives 193, one of 172 gives 168. Before
    // Initialize it is 0 - 4 = -4, not 0.
    int GetPropertiesPanelInnerWidth() const { return m_nPropertiesPanelWidth - 4; }
    int GetPanelWidgetWidth() const { return m_nPropertiesPanelWidth - 4; }
    // Narrower than the other panel contents: 172 - 12 = 160, or 197 - 12 = 185 for Japanese.
    int GetToolPaneButtonWidth() const { return m_nPropertiesPanelWidth - 12; }
    int GetToolPaneButtonHeight() const { return m_nToolPaneButtonHeight; }
    int GetPrimaryButtonWidth() const { return m_nButtonWidth; }
    int GetPrimaryButtonHeight() const { return m_nButtonHeight; }
    // Shares its size with the primary button, so the two kinds line up side by side.
    int GetSecondaryButtonWidth() const { return m_nButtonWidth; }
    int GetSecondaryButtonHeight() const { return m_nButtonHeight; }
    int GetConfigBarButtonWidth() const { return m_nPropertiesPanelWidth - 4; }
    int GetConfigBarIconWidth() const { return m_nIconSize; }
    int GetConfigBarIconHeight() const { return m_nIconSize; }
    // The same 64 pixels as the configuration bar icons; changing m_nIconSize resizes both.
    int GetListButtonIconSize() const { return m_nIconSize; }
    int GetBrushConfigBarItemSize() const { return m_nBrushItemSize; }

    QFont GetFont() const { return m_Font; }
    QFont GetSmallFont() const { return m_SmallFont; }
    QFont GetTinyFont() const { return m_TinyFont; }

    QString GetAcceptText() const { return m_sAccept; }
    QString GetCancelText() const { return m_sCancel; }
    QString GetExportText() const { return m_sExport; }

    QString GetMainWindowSeparatorStyle() const { return m_sMainWindowSeparator; }
    QString GetFlatButtonStyle() const { return m_sFlatButton; }
    QString GetButtonStyle() const { return m_sButton; }
    QString GetLightButtonStyle() const { return m_sLightButton; }
    QString GetToggleSliderStyle() const { return m_sToggleSlider; }
    QString GetMenuBarStyle() const { return m_sMenuBar; }
    QString GetMenuStyle() const { return m_sMenu; }
    QString GetTransparentWidgetStyle() const { return m_sTransparentWidget; }
    QString GetPanelWidgetStyle() const { return m_sPanelWidget; }
    QString GetScrollBarStyle() const { return m_sScrollBar; }
    QString GetSliderStyle() const { return m_sSlider; }
    QString GetComboBoxStyle() const { return m_sComboBox; }
    QString GetToggleBoxStyle() const { return m_sToggleBox; }
    QString GetCheckBoxStyle() const { return m_sCheckBox; }
    QString GetSpinBoxStyle() const { return m_sSpinBox; }
    QString GetToolTipStyle() const { return m_sToolTip; }
    QString GetListButtonStyle() const { return m_sListButton; }
    // Returns the list button sheet, so an edit to that sheet also restyles the configuration bar.
    QString GetConfigBarButtonStyle() const { return m_sListButton; }
    QString GetSpinnerLineEditStyle() const { return m_sSpinnerLineEdit; }
    QString GetProgressBarStyle() const { return m_sProgressBar; }

private:
    // Private, so GetInstance is the only way to obtain an object from outside the class.
    UIStyle() = default;

    // The zeros matter: the constructor is defaulted, and a metric read before Initialize would
    // otherwise be indeterminate.
    int m_nPropertiesPanelWidth = 0;
    int m_nToolPaneButtonHeight = 0;
    int m_nButtonWidth = 0;
    int m_nButtonHeight = 0;
    int m_nIconSize = 0;
    int m_nBrushItemSize = 0;
    QFont m_Font;
    QFont m_SmallFont;
    QFont m_TinyFont;
    QString m_sAccept;
    QString m_sCancel;
    QString m_sExport;
    QString m_sMainWindowSeparator;
    QString m_sFlatButton;
    QString m_sButton;
    QString m_sLightButton;
    QString m_sToggleSlider;
    QString m_sMenuBar;
    QString m_sMenu;
    QString m_sTransparentWidget;
    QString m_sPanelWidget;
    QString m_sScrollBar;
    QString m_sSlider;
    QString m_sComboBox;
    QString m_sToggleBox;
    QString m_sCheckBox;
    QString m_sSpinBox;
    QString m_sToolTip;
    QString m_sListButton;
    QString m_sSpinnerLineEdit;
    QString m_sProgressBar;
};
