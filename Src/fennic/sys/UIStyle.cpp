/*
 * Fills the one shared UIStyle object with the sizes, fonts, captions and Qt style sheets that its
 * getters later hand out. Initialize takes the locale from Config and passes it to
 * InitializeForLocale, which does all the work and lets one Japanese flag pick the wider metrics
 * and the matching slider images. Every value is assigned afresh on each run, so a second run
 * replaces the first completely, but copies that widgets took earlier keep their old values.
 */
#include "sys/UIStyle.h"

#include <QCoreApplication>

#include "sys/Config.h"

namespace {

// Sizes are in pixels, not points, so text stays in proportion to the pixel heights and widths
// used below.
QFont ArialPixels(int nPixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(nPixels);
    return font;
}

}  // namespace

UIStyle* UIStyle::GetInstance()
{
    // Created on the first call and never deleted, so its fonts and strings are not destroyed at
    // program exit.
    static UIStyle* s_pStyle = new UIStyle;
    return s_pStyle;
}

void UIStyle::Initialize()
{
    InitializeForLocale(Config::GetInstance()->GetLocale());
}

void UIStyle::InitializeForLocale(const QString& sLocale)
{
    // The whole string must match, case included: "ja" alone yields false and gets the 172 pixel
    // panel and 69 pixel buttons.
    const bool bJapanese = sLocale == QStringLiteral("ja_JP");

    // Metrics.
    m_nPropertiesPanelWidth = bJapanese ? 197 : 172;
    m_nToolPaneButtonHeight = 28;
    m_nButtonWidth = bJapanese ? 82 : 69;
    m_nButtonHeight = 24;
    m_nIconSize = 64;
    m_nBrushItemSize = 48;

    // Fonts.
    m_Font = ArialPixels(12);
    m_SmallFont = ArialPixels(11);
    m_TinyFont = ArialPixels(10);

    // Captions, through the translators loaded now.
    m_sAccept = QCoreApplication::translate("UIStyle", "Accept");
    // A caption without a translation comes back as its English source text. The result is stored,
    // so a translator installed later has no effect until this method runs again.
    m_sCancel = QCoreApplication::translate("UIStyle", "Cancel");
    m_sExport = QCoreApplication::translate("UIStyle", "Export");

    // Style sheets.
    m_sMainWindowSeparator = QStringLiteral("QMainWindow::separator { background: transparent; width: 0px; height: 0px; }");
    m_sFlatButton = QStringLiteral(
        "QPushButton { text-align: left; padding-left: 42px; background: transparent; border: none; color: #6b6864; }"
        "QPushButton:hover { background: #b3afab; }");
    m_sButton = QStringLiteral(
        "QPushButton { background: #afa19d; border: 1px solid #6a6863; color: white; }"
        "QPushButton:hover { background: #b3afab; }");
    m_sLightButton = QStringLiteral(
        "QPushButton { background: #c4bfbb; border: 1px solid #6a6863; color: white; }"
        "QPushButton:hover { background: #b3afab; }");
    // One button draws a whole switch: the border image is the track, stretched over the widget,
    // and the image is the knob, which jumps from left to right. The :checked rule matches only if
    // the button is checkable.
    m_sToggleSlider = QStringLiteral(
        "QPushButton { border-image: url(:/toggle_slider.png); image: url(:/toggle_button.png); "
        "image-position: left; }"
        "QPushButton:checked { image-position: right; }");
    // Menus that are children of the bar inherit this sheet too, which is how the QMenu border
    // rule reaches them.
    m_sMenuBar = QStringLiteral(
        "QMenuBar { background: #ede8e4; border-bottom: 1px solid #6b6864; color: #444240; }"
        "QMenuBar::item { height: 25px; background: transparent; }"
        "QMenuBar::item:selected { background: #A5A19D; }"
        "QMenu { border: 1px solid #6b6864; }");
    m_sMenu = QStringLiteral(
        "QMenu { background: #ede8e4; color: #6b6864; }"
        "QMenu::item { padding: 5px 10px; }"
        "QMenu::item:selected { background: #888480; color: white; }");
    // A QWidget selector also matches subclasses, so this colours the widget and all its
    // descendants unless a more specific rule or a child's own sheet overrides it. The panel sheet
    // below spreads the same way.
    m_sTransparentWidget = QStringLiteral("QWidget { background: transparent; color: #6b6864; }");
    m_sPanelWidget = QStringLiteral("QWidget { background: #ede8e4; color: #6b6864; }");
    // Zero-sized line buttons remove the arrows. The radius of 5 is half the 10 pixel width,
    // giving round ends, and the minimum height of 10 leaves room for both.
    m_sScrollBar = QStringLiteral(
        "QScrollBar:vertical { width: 10px; background: transparent; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { width: 0px; height: 0px; }"
        "QScrollBar::handle:vertical { background: white; border-radius: 5px; min-height: 10px; }");
    // The groove images are the only part of a sheet that depends on the locale: %1 is the enabled
    // groove and %2 the disabled one.
    m_sSlider = QStringLiteral(
                    "QSlider::handle:horizontal { image: url(:/slider_normal.png); margin: 0px 7px; }"
                    "QSlider::handle:horizontal:focus { image: url(:/slider_active.png); }"
                    "QSlider::groove:horizontal { border-image: url(:/%1.png); margin: 0px -11px; }"
                    "QSlider::groove:horizontal:disabled { border-image: url(:/%2.png); margin: 0px -11px; }")
                    .arg(bJapanese ? QStringLiteral("slidergroove_168") : QStringLiteral("slidergroove"),
                         bJapanese ? QStringLiteral("slidergroove_disabled_168")
                                   : QStringLiteral("slidergroove_disabled"));
    // The popup list is a view of its own inside the combo box, so it needs the QAbstractItemView
    // descendant rules.
    m_sComboBox = QStringLiteral(
        "QComboBox { border: 1px solid #c2bdb9; border-radius: 0px; padding: 1px 5px; height: 16px; "
        "color: #444240; background: white; }"
        "QComboBox:disabled { color: #d0cac7; }"
        "QComboBox QAbstractItemView { background: white; selection-background-color: #888480; "
        "selection-color: white; }"
        "QComboBox QAbstractItemView::item { height: 16px; color: #c2bdb9; }"
        "QComboBox QAbstractItemView::item:hover { color: white; }"
        "QComboBox::drop-down { width: 16px; border: none; }"
        "QComboBox::down-arrow { image: url(:/expandarrow.png); }");
    // The check mark follows a property named toggled, not a pseudo-state. A change of that
    // property may need the widget's style to be reapplied before it shows.
    m_sToggleBox = QStringLiteral(
        "QToggleBox { border-image: url(:/checkbox.png); }"
        "QToggleBox[toggled=\"true\"] { image: url(:/checkmark.png); }");
    // The checked and indeterminate states put the box in the border image and the mark in the
    // image, so the mark is drawn over the box.
    m_sCheckBox = QStringLiteral(
        "QCheckBox::indicator { width: 16px; height: 16px; }"
        "QCheckBox::indicator:unchecked { image: url(:/checkbox.png); }"
        "QCheckBox::indicator:checked { border-image: url(:/checkbox.png); image: url(:/checkmark.png); }"
        "QCheckBox::indicator:indeterminate { border-image: url(:/checkbox.png); image: url(:/checkdash.png); }");
    // The two arrows, 7 pixels high each, take 14 of the 16 pixels of height. The qproperty- entry
    // sets the widget's own alignment property.
    m_sSpinBox = QStringLiteral(
        "QDoubleSpinBox { width: 48px; height: 16px; qproperty-alignment: AlignCenter; padding-left: 1px; "
        "border-image: url(:/spinner_text_entry.png) 0 0 0 32 stretch; }"
        "QDoubleSpinBox::up-button { width: 16px; subcontrol-position: top right; border: none; }"
        "QDoubleSpinBox::down-button { width: 16px; subcontrol-position: bottom right; border: none; }"
        "QDoubleSpinBox::up-arrow { width: 16px; height: 7px; image: url(:/increase_normal.png); }"
        "QDoubleSpinBox::up-arrow:hover { image: url(:/increase_active.png); }"
        "QDoubleSpinBox::down-arrow { width: 16px; height: 7px; image: url(:/decrease_normal.png); }"
        "QDoubleSpinBox::down-arrow:hover { image: url(:/decrease_active.png); }");
    m_sToolTip = QStringLiteral("QToolTip { color: #6b6864; background: #fff797; border: 1px solid #464646; }");
    m_sListButton = QStringLiteral(
        "QPushButton { text-align: left; background: #ede8e4; border: none; padding: 10px; }"
        "QPushButton:hover { background: #c2bdb9; color: white; }"
        "QPushButton:checked { background: #888480; color: white; }");
    m_sSpinnerLineEdit = QStringLiteral("QLineEdit { border-image: url(:/spinner_text_entry.png); }");
    m_sProgressBar = QStringLiteral(
        "QProgressBar { border: 2px solid grey; border-radius: 5px; }"
        "QProgressBar::chunk { background: #c8c2bf; width: 20px; }");
}
