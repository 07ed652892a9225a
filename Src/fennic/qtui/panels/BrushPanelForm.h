#pragma once
// What the hand-made brush panels (fcBrushProperties and
// fcVolBrushProperties) share: the row makers (the header and collapsible
// body, slider rows, toggle rows and the symmetry toggle with its
// custom-plane button, named as the panels' style sheets expect), showing a
// brush value in a row that is enabled exactly when the brush supports it,
// and writing a row's value back to the brush.

#include <QString>

#include <functional>
#include <initializer_list>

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

/// Shows a stored value on a slider, unless the slider already shows it at
/// the brush's (single) precision: the value the slider would send back is
/// then the stored one, and moving the knob to it would only echo it.
void ShowValue(QSliderBar* pSlider, float fStored);

/// Enables the row exactly when the brush supports its setting and then
/// shows the value (read only then: showing may write back and change the
/// brush, so each row reads it afresh).
void ShowSlider(QSliderBar* pSlider, bool bSupported, const std::function<float()>& value);
void ShowToggle(QToggleBox* pToggle, bool bSupported, const std::function<bool()>& value);

/// Every row disabled: no brush, or a brush that is not enabled.
void DisableAll(std::initializer_list<QWidget*> rows);

/// A slider's value to the brush when it supports the setting; the slider's
/// release ends the edit.
template <class Brush, class Supports, class Set>
void WriteSlider(Brush* pBrush, Supports supports, Set set, double fValue)
{
    if (pBrush != nullptr && (pBrush->*supports)()) {
        (pBrush->*set)(static_cast<float>(fValue));
    }
}

/// A toggle's value to the brush when it supports the setting, ending the
/// edit at once: a toggle is one step.
template <class Brush, class Supports, class Set>
void WriteToggle(Brush* pBrush, Supports supports, Set set, bool bOn)
{
    if (pBrush != nullptr && (pBrush->*supports)()) {
        (pBrush->*set)(bOn);
        pBrush->OnInteractionCompleted();
    }
}

}  // namespace BrushPanelForm
