#pragma once
// The Export SVG tool (type 525, "ExportSVG"): writes the selected mesh
// objects, seen from above, as a two-dimensional SVG drawing: optionally
// every triangle as a filled polygon, every edge as a line, and every open
// boundary as a polygon or a path. While it is active the view shows only
// the objects being exported (the tool's renderer draws them); the options
// are the parameters of group "ExportSVG", shown in the "Export SVG" panel.
// Accept asks for the file (the file-dialog seam of sys/FileDialogs.h) and
// writes it: 8 when written, 4 when the dialog was cancelled, 2 (the tool
// stays) after the "Error writing file" box when the file could not be
// written in full. The tool takes no input of its own. UI thread only.
//
// Coordinates: the drawing is the projection onto the horizontal plane (SVG
// x along world x, SVG y along world z, without a flip), in millimetres of
// the scene's world unit times the SVG type's pixels per millimetre.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"
#include "base/Signal.h"

class QString;
class QWidget;

namespace fc {

class MeshSO;

class ExportVectorGraphicsTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::ExportSVG;
    static constexpr const char* ParameterGroup = "ExportSVG";
    /// The keys of the parameters.
    static constexpr const char* kSVGType = "svgType";
    static constexpr const char* kBoundaryMode = "boundaryMode";
    static constexpr const char* kIncludeEdges = "includeEdges";
    static constexpr const char* kIncludeFaces = "includeFaces";
    static constexpr const char* kFaceFillColorMode = "faceFillColorMode";
    static constexpr const char* kBoundaryFillColorMode = "boundaryFillColorMode";

    /// What the save dialog needs of the main window: its parent and the
    /// folder the last save went to, which a written drawing updates. The
    /// window installs itself; without a host the dialog has no parent and
    /// starts nowhere in particular.
    class IDialogHost
    {
    public:
        virtual ~IDialogHost() = default;
        virtual QWidget* GetDialogParent() = 0;
        virtual QString GetLastSaveFolder() = 0;
        virtual void SetLastSaveFolder(const QString& sFolder) = 0;
    };
    /// Installs the host (not owned; null for none); answers the previous one.
    static IDialogHost* SetDialogHost(IDialogHost* pHost);

    ExportVectorGraphicsTool();
    ~ExportVectorGraphicsTool() override;

    /// 525.
    int GetType() const override;
    /// "ExportSVG".
    std::string GetTypeName() const override;
    /// True: the tool leaves when another starts.
    bool IsTransient() const override;
    /// Base activation, the defaults, the "Activated" node.
    bool Activate() override;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// Base shutdown, then the targets' owner entries are released.
    void Shutdown() override;
    /// The save dialog and the write (see the file comment).
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    /// Nothing: the file was written at accept.
    void Apply() override;

    // ---- parameters ("ExportSVG"), in panel order of the fields -------------------------

    /// 0 Inkscape, 1 Illustrator.
    int GetSVGType() const { return m_nSVGType; }
    void SetSVGType(int n);
    int GetBoundaryFillColorMode() const { return m_nBoundaryFillColorMode; }
    void SetBoundaryFillColorMode(int n);
    /// 0 no boundaries, 1 polygons, 2 paths.
    int GetBoundaryMode() const { return m_nBoundaryMode; }
    void SetBoundaryMode(int n);
    bool GetIncludeEdges() const { return m_bIncludeEdges; }
    void SetIncludeEdges(bool b);
    bool GetIncludeFaces() const { return m_bIncludeFaces; }
    void SetIncludeFaces(bool b);
    int GetFaceFillColorMode() const { return m_nFaceFillColorMode; }
    void SetFaceFillColorMode(int n);
    /// When the tool is updated, closes the values change (no interaction guard).
    void OnStateCheckpoint();
    /// The six options back to their defaults, recorded at the next checkpoint.
    void OnResetToDefaults();

    /// Writes the drawing to the file, replacing it only once the new text
    /// is complete (an existing file survives a failed write). False when
    /// the file could not be created or a write failed.
    bool WriteSVG(const std::string& sPath);
    /// Writes the drawing to an open file; false when a write failed.
    bool WriteSVG(std::FILE* pFile);
    /// The builder's hand-over: the mesh objects, in selection order; the
    /// tool goes on top of each one's owner stack.
    void SetTargets(const std::vector<std::shared_ptr<MeshSO>>& vTargets);
    const std::vector<std::shared_ptr<MeshSO>>& GetTargets() const { return m_vTargets; }

    /// Emitted by every change of a parameter.
    xgm::Signal<> m_ParametersChangedSignal;

private:
    void RegisterParameters();
    void NotifyParametersChanged();
    void PushActivationChange(bool bActivated);
    void ReleaseTargets();

    std::vector<std::shared_ptr<MeshSO>> m_vTargets;
    bool m_bHoldsTargets = false;
    int m_nSVGType = 1;
    int m_nBoundaryMode = 2;
    int m_nBoundaryFillColorMode = 1;
    bool m_bIncludeEdges = false;
    bool m_bIncludeFaces = false;
    int m_nFaceFillColorMode = 1;
};

/// Builds the tool when at least one object is selected, on the mesh objects
/// among them (none: no tool); with Accept and Cancel.
class ExportVectorGraphicsToolBuilder : public ShellToolBuilder
{
public:
    ExportVectorGraphicsToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
