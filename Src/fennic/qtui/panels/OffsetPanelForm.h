#pragma once
// Form pieces shared by the hand-made extract, extrude and hole-fill panels:
// the header over a collapsible body with a label/value grid, and the
// extract and extrude panels' world-unit offset slider and direction and
// end-type lists.
//
// The offset slider edits a length in world units (scene units times the
// scene-to-world scale x) and shows the scene's unit abbreviation. Its track
// spans -1/x..1/x until it is sized from a target object; typed values
// beyond the track are always accepted.

#include <QString>
#include <QStringList>

#include <memory>

class QCustomCombobox;
class QExpandableWidget;
class QGridLayout;
class QLabel;
class QPropertiesHeader;
class QSliderBar;
class QWidget;

namespace fc {
class ISelectedAreaManipulationTool;
class Scene;
}  // namespace fc

namespace OffsetPanelForm {

/// The header ("header", minimum size nHeaderMinWidth x 32, expand and
/// settings buttons hidden) and the collapsible body (with the given object
/// name) in the panel's outer layout ("verticalLayout", spacing 0, margins
/// 0); the body's layout ("verticalLayout1", spacing 10, margins 10, 8,
/// nRightMargin, 8) holds the returned grid ("girdLayout1", spacing 10,
/// margins 0). The header's title follows the expand signal to the body.
QGridLayout* MakeFrame(QWidget* pPanel, const char* pBodyName, int nHeaderMinWidth, int nRightMargin,
                       QPropertiesHeader*& pHeader, QExpandableWidget*& pBody);

/// A slider bar spanning both grid columns of the row, minimum height 15.
QSliderBar* MakeSlider(QGridLayout* pGrid, int nRow, const char* pName, const QString& sLabel);

/// The scene's scene-to-world scale, 1 without a scene or for a scale that
/// is not a positive finite number.
float WorldScale(const fc::Scene* pScene);
/// The abbreviation of the scene's length units ("??" without a scene).
QString UnitsText(const fc::Scene* pScene);

/// Makes the slider the world-unit offset slider: decimal kind, units scale
/// 1, the units text, and the default track -1/fWorldScale..1/fWorldScale.
void SetUpOffsetSlider(QSliderBar* pSlider, float fWorldScale, const QString& sUnits);
/// Spans the offset track over a fifth of the diagonal of the target's
/// bounds (in world units) each way. Without a target or with an empty box
/// the track stays.
void SizeOffsetTrack(QSliderBar* pSlider, fc::ISelectedAreaManipulationTool& tool, float fWorldScale);
/// Shows an offset stored in scene units, unless the slider already shows
/// it at the tool's (single) precision.
void ShowOffset(QSliderBar* pSlider, float fSceneOffset, float fWorldScale);

/// The rows "directionLabel"/"directionCombo" and "label"/"endtypeCombo" at
/// nRow and nRow + 1, with the (translated) items and the small font; the
/// panel sets the label texts.
void MakeDirectionRows(QGridLayout* pGrid, int nRow, const QStringList& vDirections, const QStringList& vEndTypes,
                       QLabel*& pDirectionLabel, QCustomCombobox*& pDirectionCombo, QLabel*& pEndTypeLabel,
                       QCustomCombobox*& pEndTypeCombo);

}  // namespace OffsetPanelForm
