#pragma once
// The widget recipes the print side panel's sections share: the section
// frame, its header, the help and settings buttons, row icons, the button
// styles, the progress bars and the icon tiles. Each returns a new widget
// without parent unless it is given one. UI thread only.

#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace fc {
namespace prxpanel {

/// A section frame with its column: margins 10, spacing 10 (or nSpacing).
QWidget* NewSectionFrame(QVBoxLayout*& pColumn, int nSpacing = 10);
/// A header row: the 32 x 32 icon, the caption in the 12 px font and the
/// help button of the key.
QHBoxLayout* NewSectionHeader(const QString& sIcon, const QString& sCaption, const QString& sHelpKey);
/// The 20 x 20 help button named by its key. It stays disabled until the
/// panel's help flyouts take its clicks.
QPushButton* NewHelpButton(const QString& sHelpKey);
QPushButton* NewSettingsButton();
/// A plain widget of the size showing the picture as its border image.
QWidget* NewIconWidget(const QString& sImage, int nWidth, int nHeight);

/// Flat buttons in their looks.
QPushButton* NewBorderedButton(const QString& sText);
QPushButton* NewFilledButton(const QString& sText, int nWidth, int nHeight);
QPushButton* NewActionButton(const QString& sText, int nWidth, int nHeight);
/// The action button's look, and the look of a row's button once its job is
/// done (a check mark at its left).
QString ActionButtonStyle();
QString DoneButtonStyle();
QPushButton* NewShellsButton();
QPushButton* NewPriceButton(const QString& sText);
/// "Done": the UI style's button, 220 x 24.
QPushButton* NewDoneButton();

/// The progress bar lying over its button.
QProgressBar* NewOverlayProgress(QPushButton* pButton);
/// The 220 x 3 progress bar.
QProgressBar* NewThinProgress(QWidget* pParent = nullptr);

/// A flat button of the size holding the picture at its left (6 px in),
/// vertically centred.
QPushButton* NewIconTile(const QString& sText, const QString& sImage, int nIconWidth, int nIconHeight, int nWidth,
                         int nHeight, const QString& sStyle);

/// The file tiles' widths, left to right, for the user's locale.
void FileTileWidths(const QString& sLocale, int (&vWidths)[3]);

/// The unit text of a length: "cm", "in", else "mm".
QString UnitText(int nCode);

/// The print context's scene units (0 without a main window), and its 3D
/// view's re-centring on the objects.
int SceneUnits();
void ReCenterView();

/// The rotate buttons' new angle: a quarter turn on, wrapped into 0..360
/// (360 itself stays).
double RotateIncrement(double fDegrees, bool bClockwise);

}  // namespace prxpanel
}  // namespace fc
