#pragma once
// Row makers shared by the hand-made brush panels (fcBrushProperties and
// fcVolBrushProperties): the header and collapsible body, slider rows, toggle
// rows and the symmetry toggle with its custom-plane button, named as the
// panels' style sheets expect.

#include <QString>

class QExpandableWidget;
class QPropertiesHeader;
class QPushButton;
class QSliderBar;
class QToggleBox;
class QVBoxLayout;
class QWidget;

namespace BrushPanelForm {

/// The header ("header", minimum height 32) and the collapsible body (with
/// the given object name) in the panel's outer layout ("verticalLayout",
/// spacing 0, margins 2); the body's own layout ("verticalLayout1",
/// spacing 4, margins 10, 8, 0, 8) is returned through pRowsLayout.
void MakeFrame(QWidget* pPanel, const char* pBodyName, QPropertiesHeader*& pHeader, QExpandableWidget*& pBody,
               QVBoxLayout*& pRowsLayout);

/// A slider bar of range 0..1 with the caption, minimum height nMinHeight.
QSliderBar* MakeSlider(QVBoxLayout* pLayout, const char* pName, const QString& sLabel, int nMinHeight);

/// A toggle box with the caption, minimum height 15.
QToggleBox* MakeToggle(QVBoxLayout* pLayout, const char* pName, const QString& sCaption);

/// The row "horizontalLayout1" (spacing 0, margins 0, 0, 10, 0) with the
/// symmetry toggle and the flat 15 x 15 custom-plane button, which starts
/// disabled.
void MakeSymmetryRow(QVBoxLayout* pLayout, const QString& sCaption, QToggleBox*& pToggle, QPushButton*& pButton);

/// The properties panel width of the style (172 before the style is set up).
int PanelWidth();

}  // namespace BrushPanelForm
