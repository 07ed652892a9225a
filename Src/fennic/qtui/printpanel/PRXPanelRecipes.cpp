/*
 * Makes the widgets of the print panel's sections with fixed sizes and style sheets, and adds
 * small helpers for units, view and rotation. Apart from the two progress bars, which take a
 * parent, the widgets are returned without one, so the caller has to put them into a layout or
 * delete them. No signals are connected here; that is left to the caller too. The scene helpers go
 * through the main window and cope with its absence.
 */
#include "qtui/printpanel/PRXPanelRecipes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "Core/ToolManager.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/QPropertiesPanelWidget.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "sys/UIStyle.h"

namespace fc {
namespace prxpanel {

namespace {

const UIStyle& Style() { return *UIStyle::GetInstance(); }

// Common start of the text buttons below; size and font are left to the calling function.
QPushButton* NewFlatButton(const QString& sText, const QString& sStyle)
{
    auto* pButton = new QPushButton(sText);
    pButton->setFlat(true);
    pButton->setStyleSheet(sStyle);
    return pButton;
}

}  // namespace

// Returns the frame and hands out its column through pColumn. The layout belongs to the frame, so
// the caller adds rows to it but must not delete it.
QWidget* NewSectionFrame(QVBoxLayout*& pColumn, int nSpacing)
{
    auto* pFrame = new QPropertiesPanelWidget(nullptr, Qt::WindowFlags(), true);
    pFrame->setContentsMargins(0, 0, 0, 0);
    // A style sheet also applies to descendants, so sliders, toggles, check boxes, combo boxes and
    // spin boxes added later are styled without a sheet of their own.
    pFrame->setStyleSheet(Style().GetPanelWidgetStyle() + Style().GetSliderStyle() + Style().GetToggleBoxStyle() +
                          Style().GetCheckBoxStyle() + Style().GetComboBoxStyle() + Style().GetSpinBoxStyle());
    pColumn = new QVBoxLayout(pFrame);
    // Keeps the rows together at the top when the frame is taller than they need.
    pColumn->setAlignment(Qt::AlignTop);
    pColumn->setContentsMargins(10, 10, 10, 10);
    pColumn->setSpacing(nSpacing);
    return pFrame;
}

// The row and its widgets have no parent until the row is added to a layout installed on a widget.
QHBoxLayout* NewSectionHeader(const QString& sIcon, const QString& sCaption, const QString& sHelpKey)
{
    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(0, 0, 0, 0);
    QWidget* pIcon = NewIconWidget(sIcon, 32, 32);
    auto* pCaption = new QLabel(sCaption);
    pCaption->setFont(Style().GetFont());
    pRow->addWidget(pIcon);
    pRow->addWidget(pCaption, 0, Qt::AlignLeft);
    pRow->addWidget(NewHelpButton(sHelpKey), 0, Qt::AlignRight);
    return pRow;
}

QPushButton* NewHelpButton(const QString& sHelpKey)
{
    auto* pButton = new QPushButton;
    pButton->setFixedSize(20, 20);
    // Lays the button out by its real rectangle instead of the style's layout rectangle, which can
    // differ on some platforms and would shift a fixed-size image.
    pButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // The object name carries the help key; renaming the button would lose the link to its help
    // text.
    pButton->setObjectName(sHelpKey);
    pButton->setStyleSheet(QStringLiteral("QPushButton { border-image: url(:/prx_help_normal_2x.png); "
                                          "background-color: none; } QPushButton:hover { border-image: "
                                          "url(:/prx_help_active_2x.png); }"));
    // Takes no clicks until the caller enables it.
    pButton->setEnabled(false);
    return pButton;
}

QPushButton* NewSettingsButton()
{
    auto* pButton = new QPushButton;
    pButton->setFixedSize(15, 15);
    pButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    pButton->setStyleSheet(QStringLiteral("QPushButton { border-image: url(:/adv_settings_enabled2x.png); "
                                          "background-color: none; } QPushButton:hover { border-image: "
                                          "url(:/adv_settings_enabled2x.png); }"));
    return pButton;
}

// sImage goes into the url as it stands, so it needs its ":/" prefix, unlike the image name given
// to NewIconTile.
QWidget* NewIconWidget(const QString& sImage, int nWidth, int nHeight)
{
    auto* pIcon = new QWidget;
    pIcon->setFixedSize(nWidth, nHeight);
    pIcon->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    pIcon->setStyleSheet(QStringLiteral("border-image: url(%1); background-color: none;").arg(sImage));
    return pIcon;
}

QPushButton* NewBorderedButton(const QString& sText)
{
    return NewFlatButton(sText, QStringLiteral("QPushButton { background-color: none;  border: 1px solid #c2bdb9; "
                                               "color: #6b6864; } QPushButton:hover { background-color: #b3afab; }"));
}

QPushButton* NewFilledButton(const QString& sText, int nWidth, int nHeight)
{
    QPushButton* pButton = NewFlatButton(
        sText, QStringLiteral("QPushButton { background-color: #888480;  border: 1px solid #6b6864; color: white; } "
                              "QPushButton:hover { background-color:  #c2bdb9; }"));
    pButton->setFixedSize(nWidth, nHeight);
    pButton->setFont(Style().GetFont());
    return pButton;
}

// Setting DoneButtonStyle on an action button replaces this sheet entirely, so going back to the
// action look means setting this one again.
QString ActionButtonStyle()
{
    return QStringLiteral("QPushButton { border-image: url(:/prx_optimizeposition_normal_2x.png); } "
                          "QPushButton:hover { border-image: url(:/prx_optimizeposition_hover_2x.png); }");
}

// Has no selector, so it also reaches the button's child widgets, except where their own sheets
// override it.
QString DoneButtonStyle()
{
    return QStringLiteral("background-color: none; border:none; image: url(:/prx_repaired_all_checkmark_2x.png); "
                          "image-position:left; ");
}

QPushButton* NewActionButton(const QString& sText, int nWidth, int nHeight)
{
    QPushButton* pButton = NewFlatButton(sText, ActionButtonStyle());
    pButton->setFont(Style().GetFont());
    pButton->setFixedSize(nWidth, nHeight);
    return pButton;
}

QPushButton* NewShellsButton()
{
    // The caption is translated once, here; after a language change the caller has to set it
    // again.
    QPushButton* pButton = NewFlatButton(
        QObject::tr("Separate Shells"),
        QStringLiteral("QPushButton { border-image: url(:/prx_movetoplatform_normal_2x.png); } "
                       "QPushButton:hover { border-image: url(:/prx_movetoplatform_hover_2x.png); }"));
    pButton->setObjectName(QStringLiteral("SeparateShellsButton"));
    pButton->setFixedSize(115, 20);
    pButton->setFont(Style().GetSmallFont());
    pButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return pButton;
}

QPushButton* NewPriceButton(const QString& sText)
{
    QPushButton* pButton = NewFlatButton(sText, QStringLiteral("QPushButton { text-align: center; background-color: "
                                                               "transparent; border: 1px solid red; color : #6b6864;}"));
    pButton->setFixedSize(220, 30);
    QFont font(QStringLiteral("Arial"));
    // A pixel size keeps the text in proportion to the fixed 220 by 30 button whatever the
    // screen's DPI.
    font.setPixelSize(12);
    font.setBold(true);
    pButton->setFont(font);
    pButton->setEnabled(false);
    return pButton;
}

QPushButton* NewDoneButton()
{
    auto* pButton = new QPushButton(QObject::tr("Done"));
    pButton->setObjectName(QStringLiteral("DoneButton"));
    pButton->setFlat(true);
    pButton->setFixedSize(220, 24);
    pButton->setFont(Style().GetFont());
    pButton->setStyleSheet(Style().GetButtonStyle());
    return pButton;
}

// The bar is a plain child of the button, outside any layout. Its 156 by 28 pixels at (1, 1) leave
// a 1 pixel border on a button of 158 by 30; another button size needs other numbers.
QProgressBar* NewOverlayProgress(QPushButton* pButton)
{
    auto* pBar = new QProgressBar(pButton);
    pBar->setAttribute(Qt::WA_TranslucentBackground);
    // A new QProgressBar starts in its reset state, below the minimum; 0 makes it a valid empty
    // bar.
    pBar->setValue(0);
    pBar->setTextVisible(false);
    pBar->setFixedSize(156, 28);
    pBar->move(1, 1);
    // Chunks of 23 pixels make the fill grow in about seven coarse steps; the 2 pixel chunks of
    // NewThinProgress look continuous.
    pBar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background-color: transparent; } "
                                       "QProgressBar::chunk { background-color: #80c7f4; width: 23px;}"));
    return pBar;
}

QProgressBar* NewThinProgress(QWidget* pParent)
{
    auto* pBar = new QProgressBar(pParent);
    pBar->setValue(0);
    pBar->setTextVisible(false);
    pBar->setFixedSize(220, 3);
    pBar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 1px; background-color: "
                                       "transparent; } QProgressBar::chunk { background-color: #80c7f4; width: 2px;}"));
    return pBar;
}

// The button paints its text itself, unaware of the layout that holds the icon. sStyle therefore
// has to keep the text clear of the left 6 + nIconWidth pixels.
QPushButton* NewIconTile(const QString& sText, const QString& sImage, int nIconWidth, int nIconHeight, int nWidth,
                         int nHeight, const QString& sStyle)
{
    QPushButton* pButton = NewFlatButton(sText, sStyle);
    pButton->setFixedSize(nWidth, nHeight);
    pButton->setFont(Style().GetSmallFont());
    auto* pLayout = new QHBoxLayout(pButton);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pIcon = new QWidget;
    pIcon->setFixedSize(nIconWidth, nIconHeight);
    pIcon->setStyleSheet(QStringLiteral("QWidget{ border-image: url(:/%1); background-color: none; }").arg(sImage));
    pLayout->addSpacing(6);
    pLayout->addWidget(pIcon, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return pButton;
}

// Both sets add up to 234 (94 + 70 + 70 and 3 x 78), so the row of tiles keeps its total width in
// either locale.
void FileTileWidths(const QString& sLocale, int (&vWidths)[3])
{
    const bool bJapanese = sLocale == QLatin1String("ja_JP");
    vWidths[0] = bJapanese ? 94 : 78;
    vWidths[1] = bJapanese ? 70 : 78;
    vWidths[2] = bJapanese ? 70 : 78;
}

// Any code other than 1 and 2 gives "mm", including the 0 that SceneUnits falls back to.
QString UnitText(int nCode)
{
    if (nCode == 1) {
        return QStringLiteral("cm");
    }
    if (nCode == 2) {
        return QStringLiteral("in");
    }
    return QStringLiteral("mm");
}

// Gives 0 while there is no main window, or while the window has no scene context yet.
int SceneUnits()
{
    MainWindow* pWindow = MainWindow::GetInstance();
    return pWindow != nullptr && pWindow->GetSceneUIContext() != nullptr
               ? pWindow->GetSceneUIContext()->GetToolManager()->GetSceneUnits()
               : 0;
}

// Does nothing without a main window or a graphics scene.
void ReCenterView()
{
    MainWindow* pWindow = MainWindow::GetInstance();
    if (pWindow != nullptr && pWindow->GetGraphicsViewScene() != nullptr) {
        pWindow->GetGraphicsViewScene()->ReCenterView();
    }
}

// Turns by 90 degrees and wraps once: 300 clockwise gives 390, then 30; 45 counterclockwise gives
// -45, then 315. One correction is enough for angles from 0 to 360; 700 clockwise would still come
// out as 430. The comparisons are strict, so 270 clockwise stays 360 and the next turn gives 90.
double RotateIncrement(double fDegrees, bool bClockwise)
{
    double fNew = bClockwise ? fDegrees + 90.0 : fDegrees - 90.0;
    if (fNew > 360.0) {
        fNew -= 360.0;
    } else if (fNew < 0.0) {
        fNew += 360.0;
    }
    return fNew;
}

}  // namespace prxpanel
}  // namespace fc
