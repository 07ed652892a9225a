/*
 * Exports the targeted meshes as an SVG drawing when the user accepts, with parameters choosing
 * the drawing type, the faces, edges and boundary loops to include, and their fill colours.
 * Accepting asks for a path; the path form of WriteSVG opens the file and lets the FILE form
 * stream the header, each target and the closing tag, committing only on success. Parameter
 * setters go through ToolShell::SetParameter, and OnStateCheckpoint later closes or drops the
 * edit. SetTargets takes ownership marks on the meshes, which ReleaseTargets gives back once.
 */
#include "tools/ExportVectorGraphicsTool.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/AtomicFileWriter.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"
#include "tools/EVG_ColorSource.h"
#include "tools/SVGDrawingWriters.h"
#include "tools/SVGTextSink.h"

namespace fc {

namespace {

QString ExportSVGTr(const char* pText) { return QCoreApplication::translate("fc::ExportVectorGraphicsTool", pText); }

// Returns a reference to the pointer so that SetDialogHost can assign through it. The static lives
// inside the function, so it is ready at the first call, whichever file makes it.
ExportVectorGraphicsTool::IDialogHost*& InstalledExportDialogHost()
{
    static ExportVectorGraphicsTool::IDialogHost* s_pHost = nullptr;
    return s_pHost;
}

/// "[ExportVectorGraphicsTool - ActivationChanged (Activated)]" / "(Deactivated)".
class ExportVectorGraphicsActivationChangedHistoryNode : public ActivationChangedHistoryNode
{
public:
    explicit ExportVectorGraphicsActivationChangedHistoryNode(bool bActivated)
        : ActivationChangedHistoryNode("ExportVectorGraphicsTool", bActivated)
    {
    }
};

}  // namespace

// Returns the previous host so that the caller can put it back. The pointer is kept bare and never
// deleted here, so a host must outlive its installation.
ExportVectorGraphicsTool::IDialogHost* ExportVectorGraphicsTool::SetDialogHost(IDialogHost* pHost)
{
    IDialogHost* pPrevious = InstalledExportDialogHost();
    InstalledExportDialogHost() = pHost;
    return pPrevious;
}

ExportVectorGraphicsTool::ExportVectorGraphicsTool() { RegisterParameters(); }

// Covers a tool destroyed without Shutdown; after a Shutdown the release does nothing.
ExportVectorGraphicsTool::~ExportVectorGraphicsTool() { ReleaseTargets(); }

void ExportVectorGraphicsTool::RegisterParameters()
{
    // The lambdas call the setters instead of writing the fields, so a change made through the
    // parameter set is handled like a direct call.
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        ExportVectorGraphicsTool::kSVGType, [this] { return GetSVGType(); }, [this](int n) { SetSVGType(n); }));
    set.AddIntParameter(ToolIntParameter(
        ExportVectorGraphicsTool::kBoundaryMode, [this] { return GetBoundaryMode(); },
        [this](int n) { SetBoundaryMode(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        ExportVectorGraphicsTool::kIncludeEdges, [this] { return GetIncludeEdges(); },
        [this](bool b) { SetIncludeEdges(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        ExportVectorGraphicsTool::kIncludeFaces, [this] { return GetIncludeFaces(); },
        [this](bool b) { SetIncludeFaces(b); }));
    set.AddIntParameter(ToolIntParameter(
        ExportVectorGraphicsTool::kFaceFillColorMode, [this] { return GetFaceFillColorMode(); },
        [this](int n) { SetFaceFillColorMode(n); }));
    set.AddIntParameter(ToolIntParameter(
        ExportVectorGraphicsTool::kBoundaryFillColorMode, [this] { return GetBoundaryFillColorMode(); },
        [this](int n) { SetBoundaryFillColorMode(n); }));
    ToolShell::AddGroup(
        *this, ParameterGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetToDefaults(); });
}

int ExportVectorGraphicsTool::GetType() const { return TypeID; }

std::string ExportVectorGraphicsTool::GetTypeName() const { return "ExportSVG"; }

bool ExportVectorGraphicsTool::IsTransient() const { return true; }

bool ExportVectorGraphicsTool::Activate()
{
    Tool::Activate();
    NotifyParametersChanged();
    // Every start begins from the defaults; the panel, built after
    // activation, reads them.
    m_nSVGType = 1;
    // Assigned directly, so starting the tool does not go through the setters' change handling.
    // OnResetToDefaults repeats these values, and the two lists must stay in step.
    m_nBoundaryMode = 2;
    m_bIncludeEdges = false;
    m_bIncludeFaces = false;
    m_nFaceFillColorMode = 1;
    m_nBoundaryFillColorMode = 1;
    PushActivationChange(true);
    return true;
}

bool ExportVectorGraphicsTool::Deactivate()
{
    // The targets remain held after this; Shutdown gives them back.
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void ExportVectorGraphicsTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTargets();
}

// Does the export itself, before any action is carried out, because the outcome decides the
// action: a dismissed dialog closes the tool, a written file applies, and a failed write shows a
// message and keeps the tool active for another try. Without a host the dialog has no parent and
// an empty start folder.
int ExportVectorGraphicsTool::GetAcceptAction()
{
    IDialogHost* pHost = InstalledExportDialogHost();
    const QString sPath = ChooseSaveFileName(pHost != nullptr ? pHost->GetDialogParent() : nullptr, ExportSVGTr("Export SVG"),
                                             pHost != nullptr ? pHost->GetLastSaveFolder() : QString(),
                                             ExportSVGTr("SVG Format (*.svg);;"));
    if (sPath.isEmpty()) {
        return ToolActionClose;
    }
    if (WriteSVG(sPath.toUtf8().toStdString())) {
        if (pHost != nullptr) {
            // Remembered only after a successful write; /a/b/c.svg stores /a/b.
            pHost->SetLastSaveFolder(QFileInfo(sPath).absolutePath());
        }
        return ToolActionApply;
    }
    ShowModalMessageBox(ExportSVGTr("Fennic"), QStringLiteral("Error writing file ") + sPath + QStringLiteral(": \n \n"),
                        ModalIconWarning, ExportSVGTr("Ok"));
    return ToolActionStayActive;
}

int ExportVectorGraphicsTool::GetCancelAction() { return ToolActionClose; }

// Empty because the file is already written by the time GetAcceptAction returns the apply action.
void ExportVectorGraphicsTool::Apply() {}

void ExportVectorGraphicsTool::SetSVGType(int n)
{
    ToolShell::SetParameter(*this, m_nSVGType, n, [this] { NotifyParametersChanged(); });
}

void ExportVectorGraphicsTool::SetBoundaryFillColorMode(int n)
{
    ToolShell::SetParameter(*this, m_nBoundaryFillColorMode, n, [this] { NotifyParametersChanged(); });
}

// The value is not range-checked. WriteSVG tests only for 0 and 1, so a 3 would draw like a 2.
void ExportVectorGraphicsTool::SetBoundaryMode(int n)
{
    ToolShell::SetParameter(*this, m_nBoundaryMode, n, [this] { NotifyParametersChanged(); });
}

void ExportVectorGraphicsTool::SetIncludeEdges(bool b)
{
    ToolShell::SetParameter(*this, m_bIncludeEdges, b, [this] { NotifyParametersChanged(); });
}

void ExportVectorGraphicsTool::SetIncludeFaces(bool b)
{
    ToolShell::SetParameter(*this, m_bIncludeFaces, b, [this] { NotifyParametersChanged(); });
}

void ExportVectorGraphicsTool::SetFaceFillColorMode(int n)
{
    ToolShell::SetParameter(*this, m_nFaceFillColorMode, n, [this] { NotifyParametersChanged(); });
}

void ExportVectorGraphicsTool::OnStateCheckpoint()
{
    // Without an update there is no edit to close.
    if (!IsUpdated()) {
        return;
    }
    ToolParameterSet& parameters = *GetParameterSet();
    // An edit is kept only if the set reports a difference from its snapshot; otherwise it is
    // dropped, so a checkpoint does not record a change that changed nothing.
    if (parameters.HasValueChangedSinceSnapshot()) {
        parameters.EndValuesChange();
    } else {
        parameters.DiscardValuesChange();
    }
}

void ExportVectorGraphicsTool::OnResetToDefaults()
{
    ToolShell::ResetToDefaults(
        *this,
        [this] {
            m_nSVGType = 1;
            m_nBoundaryMode = 2;
            m_nBoundaryFillColorMode = 1;
            m_bIncludeEdges = false;
            m_bIncludeFaces = false;
            m_nFaceFillColorMode = 1;
        },
        [this] { NotifyParametersChanged(); });
}

// Streams the whole drawing into an open file that the caller keeps control of: it is neither
// committed nor discarded here. No targets, or none with a surface, still give a header and a
// closing tag.
bool ExportVectorGraphicsTool::WriteSVG(std::FILE* pFile)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    // Computed once, so that all targets are drawn in the same frame and keep their relative
    // places.
    const xgm::XForm3d P = pScene != nullptr ? GetSVGDrawingTransform(*pScene, m_nSVGType) : xgm::XForm3d();
    const EVG_ColorSource faceColors(m_nFaceFillColorMode);
    const EVG_ColorSource boundaryColors(m_nBoundaryFillColorMode);
    SVGTextSink out(pFile);
    WriteSVGHeader(out, m_nSVGType);
    const Wm4::Vector3f vUp(0.0f, 1.0f, 0.0f);
    for (const std::shared_ptr<MeshSO>& pTarget : m_vTargets) {
        if (pTarget == nullptr || pTarget->GetSurface() == nullptr) {
            continue;
        }
        const xgm::VFTriangleMesh& mesh = *pTarget->GetSurface()->GetMesh();
        // SVG paints later elements over earlier ones, so the faces go first and the edges and
        // boundary loops stay visible on top of their own mesh's fills.
        if (m_bIncludeFaces) {
            WriteSVGFacePolygons(out, mesh, 0, 2, vUp, P, faceColors);
        }
        if (m_bIncludeEdges) {
            WriteSVGEdgeLines(out, mesh, 0, 2, P);
        }
        if (m_nBoundaryMode != 0) {
            // Mode 0 writes no loops; the last argument is true in mode 1 only.
            WriteSVGBoundaryLoops(out, mesh, 0, 2, P, boundaryColors, m_nBoundaryMode == 1);
        }
        // Once the sink has failed, further meshes would be wasted work. The closing tag is still
        // put, and Finish supplies the result.
        if (out.Failed()) {
            break;
        }
    }
    out.Put("</svg>\n");
    return out.Finish();
}

bool ExportVectorGraphicsTool::WriteSVG(const std::string& sPath)
{
    xgm::AtomicFileWriter writer(sPath);
    std::FILE* pFile = writer.Open();
    if (pFile == nullptr) {
        return false;
    }
    // A drawing that failed part-way is discarded and never reaches Commit. The result of Commit
    // is passed on too, so a failure in that last step also reaches the user.
    if (!WriteSVG(pFile)) {
        writer.Discard();
        return false;
    }
    return writer.Commit();
}

void ExportVectorGraphicsTool::SetTargets(const std::vector<std::shared_ptr<MeshSO>>& vTargets)
{
    // Must come before the assignment: it walks the old list, and replacing that first would leave
    // the old meshes with an owner nobody pops.
    ReleaseTargets();
    m_vTargets = vTargets;
    for (const std::shared_ptr<MeshSO>& pTarget : m_vTargets) {
        // Called without a null test, so the list must hold no empty pointers; BindTargets passes
        // on successful casts only.
        pTarget->PushOwner(this);
    }
    m_bHoldsTargets = true;
}

// Pops one owner per target, matching the pushes in SetTargets. The flag makes a second call
// harmless, as when the destructor follows Shutdown. The list itself is kept; only the ownership
// ends.
void ExportVectorGraphicsTool::ReleaseTargets()
{
    if (m_bHoldsTargets) {
        for (const std::shared_ptr<MeshSO>& pTarget : m_vTargets) {
            pTarget->PopOwner();
        }
    }
    m_bHoldsTargets = false;
}

void ExportVectorGraphicsTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_ParametersChangedSignal, ParameterGroup);
}

void ExportVectorGraphicsTool::PushActivationChange(bool bActivated)
{
    // Passes a factory instead of a finished node; the flag is captured by value, so it does not
    // depend on this call's argument staying alive.
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<ExportVectorGraphicsActivationChangedHistoryNode>(bActivated); });
}

ExportVectorGraphicsToolBuilder::ExportVectorGraphicsToolBuilder() : ShellToolBuilder(ExportVectorGraphicsTool::TypeID)
{
}

std::shared_ptr<Tool> ExportVectorGraphicsToolBuilder::MakeTool() { return std::make_shared<ExportVectorGraphicsTool>(); }

void ExportVectorGraphicsToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    std::vector<std::shared_ptr<MeshSO>> vMeshes;
    // Objects that are not meshes are skipped, and the rest keep their order, which becomes the
    // drawing order in the file.
    for (const std::shared_ptr<SceneObject>& pObject : vTargets) {
        if (auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
            vMeshes.push_back(pMesh);
        }
    }
    static_cast<ExportVectorGraphicsTool&>(tool).SetTargets(vMeshes);
}

}  // namespace fc
