#pragma once
// The builders of the tool property panels that are described as lists of
// parameter-widget specs: each makes one fcStandardToolProperties bound to a
// parameter group of the tool, fills it with rows and finishes it. What a
// builder decides at build time (optional rows) stays until the panels are
// built again.
//
// RegisterBrushPanels adds the brush and selection panels to the UI
// manager's tool-properties dispatcher, with the hand-made brush panels.

#include <QCoreApplication>

#include <memory>

class QWidget;
class fcStandardToolProperties;

namespace fc {
class Tool;
class UIManager;
}  // namespace fc

class fcPropertiesBarBuilder
{
    Q_DECLARE_TR_FUNCTIONS(fcPropertiesBarBuilder)

public:
    /// "Brush" (group "IBrush"): strength and size, for the smoothing brush.
    static fcStandardToolProperties* BuildIBrushProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Select" (group "IBrush"): brush type rows when the tool supports
    /// brush types, then size and symmetry, for the face selection tool.
    static fcStandardToolProperties* BuildIBrushSelectProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Filters" (group "IBrushFilterProp"), starts collapsed; a volume brush
    /// tool with a projection target also gets the target rows.
    static fcStandardToolProperties* BuildIBrushFilterPropProperties(std::shared_ptr<fc::Tool> pTool,
                                                                     QWidget* pParent);
    /// "Filters" (group "ISelectionFilterProp"); the exterior row only for a
    /// face selection on a non-manifold mesh object.
    static fcStandardToolProperties* BuildISelectionFilterPropProperties(std::shared_ptr<fc::Tool> pTool,
                                                                         QWidget* pParent);
    /// "SmoothBrush" (group "ISmoothBrush"): boundary and weight mode.
    static fcStandardToolProperties* BuildISmoothBrushProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Refinement" (group "IMeshRefinement"), starts collapsed; adaptivity
    /// only when the tool supports adaptive refinement.
    static fcStandardToolProperties* BuildIMeshRefinementProperties(std::shared_ptr<fc::Tool> pTool,
                                                                    QWidget* pParent);

    // The analysis and measuring panels: unframed, finished expanded, each
    // with its header icon. Units texts and unit-dependent bounds are read
    // from the scene of the tool's manager once, when the panel is built.

    /// "Clearance" (group "IClearanceAnalysis").
    static fcStandardToolProperties* BuildIClearanceAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                       QWidget* pParent);
    /// "Deviation" (group "IDeviationAnalysis").
    static fcStandardToolProperties* BuildIDeviationAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                       QWidget* pParent);
    /// "Slicing" (group "ISliceAnalysis"): millimetre scenes get their own
    /// bounds and 3 decimals, other units 4.
    static fcStandardToolProperties* BuildISliceAnalysisProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Stability" (group "IStabilityAnalysis"): the contact-tolerance track
    /// is the stability tool's range at build time.
    static fcStandardToolProperties* BuildIStabilityAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                       QWidget* pParent);
    /// "Strength" (group "IStrengthAnalysis").
    static fcStandardToolProperties* BuildIStrengthAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                      QWidget* pParent);
    /// "Inspector" (group "IDefectRepair").
    static fcStandardToolProperties* BuildIDefectRepairProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Measure" (group "IMeasure"), without a header.
    static fcStandardToolProperties* BuildIMeasureProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Mesh Query" (group "IMeshQuery"): the two colour-range entries follow
    /// the colour mode through their aliases and captions.
    static fcStandardToolProperties* BuildIMeshQueryProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Thickness" (group "IThicknessAnalysis").
    static fcStandardToolProperties* BuildIThicknessAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                       QWidget* pParent);

    /// "Hair Patch" (group "IHairPatch"): length and curl radius ranges follow
    /// the diagonal of the target mesh object's box at build time (1 without
    /// a target or with an empty one).
    static fcStandardToolProperties* BuildIHairPatchProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Stamp Options" (group "StampToolConfiguration"), without a header.
    static fcStandardToolProperties* BuildStampToolConfigurationProperties(std::shared_ptr<fc::Tool> pTool,
                                                                           QWidget* pParent);

    // The print-preparation panels.

    /// "Overhangs" (group "IOverhangAnalysis"), framed: the contact-tolerance
    /// track is the overhang tool's range at build time.
    static fcStandardToolProperties* BuildIOverhangAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                      QWidget* pParent);
    /// "Support Generator" (group "ISupportGenerator"), framed, starts
    /// collapsed.
    static fcStandardToolProperties* BuildISupportGeneratorProperties(std::shared_ptr<fc::Tool> pTool,
                                                                      QWidget* pParent);
    /// "Advanced Support" (group "ISupportGenerator"), framed, starts
    /// collapsed, no settings button.
    static fcStandardToolProperties* BuildISupportGeneratorAdvancedProperties(std::shared_ptr<fc::Tool> pTool,
                                                                              QWidget* pParent);
    /// "Layout/Packing" (group "IPrintBedLayout").
    static fcStandardToolProperties* BuildIPrintBedLayoutProperties(std::shared_ptr<fc::Tool> pTool,
                                                                    QWidget* pParent);
    /// "Orientation" (group "IPrintOrientation").
    static fcStandardToolProperties* BuildIPrintOrientationProperties(std::shared_ptr<fc::Tool> pTool,
                                                                      QWidget* pParent);

    // The transform and units panels, the align, cut, attract and drop-solid
    // panels and the creation and face-transform panels. Units texts and
    // unit- or scale-dependent bounds are read once, when the panel is built.

    /// "Transform" (group "ITransformable"): frame, translation, rotation,
    /// scale and size entries through the transform aliases; "Uniform
    /// Scaling " is on in every new panel and never stored in the tool.
    static fcStandardToolProperties* BuildITransformableProperties(std::shared_ptr<fc::Tool> pTool,
                                                                   QWidget* pParent);
    /// "Dimensions" (group "ISceneSize").
    static fcStandardToolProperties* BuildISceneSizeProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Set From Measurements" (group "IDimensionSet").
    static fcStandardToolProperties* BuildIDimensionSetProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Align" (group "IAlign").
    static fcStandardToolProperties* BuildIAlignProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Align To Target" (group "IAlignToTarget"), untranslated captions.
    static fcStandardToolProperties* BuildIAlignToTargetProperties(std::shared_ptr<fc::Tool> pTool,
                                                                   QWidget* pParent);
    /// "Plane Cut" (group "ISurfaceCut"), untranslated texts.
    static fcStandardToolProperties* BuildISurfaceCutProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Attract" (group "IAttractToTarget").
    static fcStandardToolProperties* BuildIAttractToTargetProperties(std::shared_ptr<fc::Tool> pTool,
                                                                     QWidget* pParent);
    /// "Drop Solid" (group "IDragDropSolid", also refreshed by "IDecal"):
    /// bounds from the scene's scale, never empty.
    static fcStandardToolProperties* BuildIDragDropSolidProperties(std::shared_ptr<fc::Tool> pTool,
                                                                   QWidget* pParent);
    /// "Create Pivot" (group "ICreateElement").
    static fcStandardToolProperties* BuildICreateElementProperties(std::shared_ptr<fc::Tool> pTool,
                                                                   QWidget* pParent);
    /// "Face Transform" (group "IFaceTransform").
    static fcStandardToolProperties* BuildIFaceTransformProperties(std::shared_ptr<fc::Tool> pTool,
                                                                   QWidget* pParent);
    /// "Soft Transform" (group "IFaceVariationalTransform").
    static fcStandardToolProperties* BuildIFaceVariationalTransformProperties(std::shared_ptr<fc::Tool> pTool,
                                                                              QWidget* pParent);
    /// "Tube Handle" (group "IHandle").
    static fcStandardToolProperties* BuildIHandleProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Add Tube" (group "ICurveHandle"): the type-dependent rows follow
    /// "curveType".
    static fcStandardToolProperties* BuildICurveHandleProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);

    /// Adds, in this order: for fc::IBrush tools, "Brush" and "SmoothBrush"
    /// (smoothing brush, type 33), "Select" (face selection, type 2) or a
    /// bound fcBrushProperties (any other type); for fc::IVolBrush tools a
    /// bound fcVolBrushProperties; then the "Refinement", selection
    /// "Filters" and brush "Filters" panels of the tools with those
    /// interfaces.
    static void RegisterBrushPanels(fc::UIManager& manager);
    /// Adds the analysis and measuring panels by tool type (clearance 67,
    /// deviation 66, slicing 62, strength 61, inspector 36, measuring 60,
    /// mesh query 68, thickness 63), the stability panel for
    /// fc::IStabilityAnalysis tools, "Hair Patch" (53) and "Stamp Options"
    /// (35); then "Overhangs" for fc::IOverhangAnalysis tools, "Support
    /// Generator" and "Advanced Support" for the overhang tool's type (59),
    /// "Layout/Packing" (65) and "Orientation" (64).
    static void RegisterAnalysisAndPrintPanels(fc::UIManager& manager);

    // ---- the solid-editing, pattern, interior-surface and export tools ----
    // (fcPropertiesBarBuilderSolidPanels.cpp)

    /// "Union", "Difference" or "Intersection" by "operationType" (group
    /// "IBoolean"); the developer rows only with "_HLVD_ROOT" set. Its
    /// texts are not translated.
    static fcStandardToolProperties* BuildIBooleanProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Make Solid" (group "IMakeSolid"); "Material-to-Vertex" only when the
    /// make-solid tool offers that colour-transfer mode.
    static fcStandardToolProperties* BuildIMakeSolidProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Advanced" (group "IMakeSolidAdvanced"), starts collapsed.
    static fcStandardToolProperties* BuildIMakeSolidAdvancedProperties(std::shared_ptr<fc::Tool> pTool,
                                                                       QWidget* pParent);
    /// "Make Solid Part" (group "MakeSolidPart").
    static fcStandardToolProperties* BuildMakeSolidPartProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Hollow" (group "IHollow").
    static fcStandardToolProperties* BuildIHollowProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Make Pattern" (group "IMakePattern").
    static fcStandardToolProperties* BuildIMakePatternProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Gradient" (group "IMakePatternGradient").
    static fcStandardToolProperties* BuildIMakePatternGradientProperties(std::shared_ptr<fc::Tool> pTool,
                                                                         QWidget* pParent);
    /// "Generate Complex" (group "GenerateComplex"): fill rows enabled in
    /// fill mode, the offset row in the offset modes. Writes nothing into
    /// the tool.
    static fcStandardToolProperties* BuildGenerateComplexProperties(std::shared_ptr<fc::Tool> pTool,
                                                                    QWidget* pParent);
    /// "Export SVG" (group "ExportSVG"); its texts are not translated.
    static fcStandardToolProperties* BuildExportSVGProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);

    // ---- the remesh, reduce and UV tools (fcPropertiesBarBuilderRemesh.cpp) ----

    /// "Remesh" (group "IRemesh"): the edge length and transition tracks
    /// scale with the tool's "edgeLengthWorld" at build time; rows follow
    /// "goalType" and "findSharpEdges".
    static fcStandardToolProperties* BuildIRemeshProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Reduce" (group "IReduce"): the triangle budget spans up to one less
    /// than the live triangles of the target object at build time (the
    /// no-target track for a target of 4 triangles or fewer); the deviation
    /// track is 0.01 to 1 mm in scene units. Rows follow "goalType".
    static fcStandardToolProperties* BuildIReduceProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "UV Generator" (group "IUVGenerator").
    static fcStandardToolProperties* BuildIUVGeneratorProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Unwrap" (group "IUnwrap"), untranslated texts; the pack entries
    /// follow "packingMode".
    static fcStandardToolProperties* BuildIUnwrapProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);

    // ---- the surface-edit tools (fcPropertiesBarBuilderSurfaceEdit.cpp) ----

    /// "Bridge" (group "IBridge").
    static fcStandardToolProperties* BuildIBridgeProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Offset" (group "IOffset"): lengths in scene units, the distance with
    /// 3 decimals outside millimetres.
    static fcStandardToolProperties* BuildIOffsetProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Replace" (group "IReplace"): the fill settings follow "replaceType".
    static fcStandardToolProperties* BuildIReplaceProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Smooth Boundary" (group "ISmoothBoundary"): "Project to Target" stays
    /// disabled when the scene had no projection target at build time.
    static fcStandardToolProperties* BuildISmoothBoundaryProperties(std::shared_ptr<fc::Tool> pTool,
                                                                    QWidget* pParent);
    /// "Smooth" (group "ISmoother"), untranslated texts.
    static fcStandardToolProperties* BuildISmootherProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);
    /// "Face Group" (group "IFaceGroupGenerator").
    static fcStandardToolProperties* BuildIFaceGroupGeneratorProperties(std::shared_ptr<fc::Tool> pTool,
                                                                        QWidget* pParent);
    /// "Fit Primitive" (group "IFitPrimitive").
    static fcStandardToolProperties* BuildIFitPrimitiveProperties(std::shared_ptr<fc::Tool> pTool, QWidget* pParent);

    /// Adds the panels above by tool type: boolean (39); make solid (47)
    /// "Make Solid" then "Advanced"; solid part (29); hollow (49); make
    /// pattern (48) "Make Pattern" then "Gradient"; interior surface (71);
    /// vector-graphics export (525).
    static void RegisterSolidPanels(fc::UIManager& manager);
    /// Adds "Transform" for fc::ITransformable tools, then by tool type
    /// "Align" (45), "Align To Target" (27), "Plane Cut" (44 and 8),
    /// "Attract" (26), "Drop Solid" (11), "Create Pivot" (70), "Face
    /// Transform" (24), "Soft Transform" (25), "Tube Handle" (17) and "Add
    /// Tube" (52).
    static void RegisterTransformAndCreationPanels(fc::UIManager& manager);
    /// Adds, by tool type, "Smooth" (22), "Smooth Boundary" (5), "Offset"
    /// (20), "Bridge" (6), "Face Group" (51), "Unwrap" (55) and "Fit
    /// Primitive" (54). The remesh, reduce, replace and UV-generator panels
    /// go to the tools with those parameter interfaces, which register them
    /// with their interfaces.
    static void RegisterSurfaceEditPanels(fc::UIManager& manager);
};
