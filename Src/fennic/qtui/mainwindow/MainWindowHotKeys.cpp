// The one-key hot keys, whose meaning depends on the running tool: I, O, X
// and Y start what the running tool's type calls for; Q steps the running tool's
// most used setting, or reopens the last opened file in an empty scene.

#include <QString>

#include <cmath>
#include <memory>

#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolTypeIds.h"
#include "AnalysisTools/OverhangTool.h"
#include "BrushTools/IBrush.h"
#include "BrushTools/IStamp.h"
#include "EditTools/FitPrimitiveTool.h"
#include "EditTools/IBoolean.h"
#include "EditTools/IExtrude.h"
#include "EditTools/IOffset.h"
#include "EditTools/IReduce.h"
#include "EditTools/ISurfaceCut.h"
#include "EditTools/SmoothBoundaryTool.h"
#include "EditTools/SmoothTool.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sys/Config.h"

namespace fc {

namespace {

// What Q set the smoothness of a smooth-boundary tool from, shared by every
// such tool of the process; 9999 until a first Q saved a value.
double g_dSavedSmoothness = 9999.0;

// One change of the running tool's parameters, made as the property panel
// makes it; with bCommit the change is closed as one undo step.
template <typename Change>
void ChangeParameters(Tool& tool, bool bCommit, Change change)
{
    // The edit is opened before the functor touches the values. The tool must have a parameter
    // set, as the pointer is not checked. With bCommit false the condition stops early and
    // EndValuesChange is not called at all; with it true, the guard is pushed only when
    // EndValuesChange returns true.
    tool.BeginParameterEdit();
    change(*tool.GetParameterSet());
    if (bCommit && tool.GetParameterSet()->EndValuesChange()) {
        tool.PushInteractionGuard();
    }
}

void InvertBoolean(Tool& tool, const char* pName, bool bCommit)
{
    ChangeParameters(tool, bCommit, [pName](ToolParameterSet& set) {
        bool bValue = false;
        // A set without this key is left untouched, because the value is written back only after
        // it could be read.
        if (set.GetBooleanValue(pName, bValue)) {
            set.SetBooleanValue(pName, !bValue);
        }
    });
}

// Makes the one change that Q stands for in the given tool. The tool is matched by its type and
// changed through parameter keys, so no tool class is cast here. A type without a case is left as
// it is.
void StepRunningTool(Tool& tool)
{
    switch (tool.GetType()) {
    case ToolTypeId::FaceSelection:
        ChangeParameters(tool, false, [](ToolParameterSet& set) {
            int nBrush = 0;
            if (set.GetIntValue(IBrush::kBrushType, nBrush)) {
                // Switches between brush types 2 and 0. Another value, such as 1, goes to 2 first.
                set.SetIntValue(IBrush::kBrushType, nBrush == 2 ? 0 : 2);
            }
        });
        break;
    case ToolTypeId::SimpleCutSO:
    case ToolTypeId::FacePlanarCut:
        ChangeParameters(tool, true, [](ToolParameterSet& set) {
            int nCut = 0;
            if (set.GetIntValue(ISurfaceCut::kCutType, nCut)) {
                // Cycles through three cut types, 0 to 1, 1 to 4 and 4 back to 0. A value outside
                // the cycle, such as 2 or 3, also goes to 0.
                set.SetIntValue(ISurfaceCut::kCutType, nCut == 0 ? 1 : (nCut == 1 ? 4 : 0));
            }
        });
        break;
    case ToolTypeId::SmoothBoundary:
        ChangeParameters(tool, true, [](ToolParameterSet& set) {
            float fSmoothness = 0.0f;
            if (!set.GetFloatValue(SmoothBoundaryTool::kSmoothness, fSmoothness)) {
                return;
            }
            // Q works as a switch: at 0.5 it saves 0.5 and writes 0, and the next Q finds 0 and
            // writes 0.5 back. Comparing with exactly zero works because that same zero was
            // written here. As the saved value is shared, it can come from another smooth-boundary
            // tool than the one running now.
            if (fSmoothness != 0.0f) {
                g_dSavedSmoothness = fSmoothness;
                set.SetFloatValue(SmoothBoundaryTool::kSmoothness, 0.0f);
            } else {
                set.SetFloatValue(SmoothBoundaryTool::kSmoothness, static_cast<float>(g_dSavedSmoothness));
            }
        });
        break;
    case ToolTypeId::Smooth:
        // A fixed value, not a switch: pressing Q again writes the same scale. Reduce below works
        // the same way with its percentage.
        ChangeParameters(tool, true, [](ToolParameterSet& set) { set.SetFloatValue(SmoothTool::kScale, 100000.0f); });
        break;
    case ToolTypeId::Reduce:
        ChangeParameters(tool, true, [](ToolParameterSet& set) { set.SetFloatValue(IReduce::kPercentage, 0.9f); });
        break;
    case ToolTypeId::Extrude:
    case ToolTypeId::Extract:
        // IExtract names its direction by the same key.
        ChangeParameters(tool, false, [](ToolParameterSet& set) {
            int nDirection = 0;
            if (set.GetIntValue(IExtrude::kDirectionType, nDirection)) {
                // Direction 0 becomes 1, and whatever else is set becomes 0, so after the first
                // press Q alternates between the two.
                set.SetIntValue(IExtrude::kDirectionType, nDirection == 0 ? 1 : 0);
            }
        });
        break;
    case ToolTypeId::Offset:
        InvertBoolean(tool, IOffset::kConnected, false);
        break;
    case ToolTypeId::FitPrimitive:
        InvertBoolean(tool, FitPrimitiveTool::kCreateNewObjects, false);
        break;
    case ToolTypeId::Stamp:
        InvertBoolean(tool, IStamp::kSnapDimension, false);
        break;
    case ToolTypeId::Boolean:
        InvertBoolean(tool, IBoolean::kPreserveGroupBoundaryEdges, true);
        break;
    default:
        break;
    }
}

}  // namespace

void MainWindow::OnHotKey_I()
{
    if (m_pCurrentContext == nullptr) {
        return;
    }
    // The same key serves two commands: in face selection it inverts the selection, otherwise it
    // starts the inspector, even when another tool is running.
    if (m_pCurrentContext->GetToolManager()->GetActiveToolType() == ToolTypeId::FaceSelection) {
        OnInvert();
    } else {
        OnBeginInspector();
    }
}

void MainWindow::OnHotKey_O()
{
    if (m_pCurrentContext == nullptr) {
        return;
    }
    // Without face selection O starts the overhang analysis.
    if (m_pCurrentContext->GetToolManager()->GetActiveToolType() == ToolTypeId::FaceSelection) {
        OnOptimizeSelectionBoundary();
    } else {
        OnBeginOverhangAnalysis();
    }
}

void MainWindow::OnHotKey_X()
{
    if (m_pCurrentContext == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
    // With a tool other than face selection running, X does nothing. The discard is begun before
    // the selection is started again, so the user can go on selecting faces.
    if (pManager->HasActiveTool()) {
        if (pManager->GetActiveToolType() == ToolTypeId::FaceSelection) {
            OnBeginDiscard();
            OnBeginSelection();
        }
    } else if (m_pCurrentContext->GetScene()->GetObjects().size() >= 2) {
        // Reached only without a running tool and with at least two objects in the scene, so X
        // never starts the deletion on a scene's single object.
        OnBeginDeleteSelectedObjects();
    }
}

void MainWindow::OnHotKey_Y()
{
    if (m_pCurrentContext == nullptr) {
        return;
    }
    if (m_pCurrentContext->GetToolManager()->GetActiveToolType() == ToolTypeId::FaceSelection) {
        OnBeginSeparate();
    } else {
        OnBeginCombine();
    }
}

void MainWindow::OnHotKey_Q()
{
    if (m_pCurrentContext == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
    // A running tool takes the key completely: this branch returns in each case, so a file is
    // never reopened while a tool is active, even if Q has no meaning for that tool. The local
    // shared pointer keeps the tool alive while it is being changed.
    if (pManager->HasActiveTool()) {
        const std::shared_ptr<Tool> pTool = pManager->GetActiveTool();
        if (pTool == nullptr) {
            return;
        }
        // The analyses repair all they found; the overhang tool grows supports,
        // or takes them away when there are some.
        switch (pTool->GetType()) {
        case ToolTypeId::Inspector:
            OnInspectorRepairAll();
            break;
        case ToolTypeId::ThicknessAnalysis:
            OnThicknessRepairAll();
            break;
        case ToolTypeId::Overhang: {
            const auto pOverhangs = std::dynamic_pointer_cast<OverhangTool>(pTool);
            // Q alternates here: the first press makes the supports, and the next finds support
            // geometry and removes it. If the cast fails, the command to make supports is called.
            if (pOverhangs != nullptr && pOverhangs->HasSupportGeometry()) {
                OnOverhangsRemoveAllSupport();
            } else {
                OnOverhangsSupportAll();
            }
            break;
        }
        default:
            StepRunningTool(*pTool);
            break;
        }
        return;
    }
    const Config* pConfig = Config::GetInstance();
    const QString sPath = pConfig->GetLastLoadedFile();
    // Reopening is meant for an empty scene. With an object present, or with no file remembered, Q
    // does nothing.
    if (!m_pCurrentContext->GetScene()->GetObjects().empty() || sPath.isEmpty()) {
        return;
    }
    // The ending is compared without regard to case, so "part.FNX" is opened as a scene too.
    // Another ending goes to the mesh import with the configured choice about textures.
    if (sPath.endsWith(QLatin1String(".fnx"), Qt::CaseInsensitive)) {
        m_pDocument->OpenSceneFile(sPath);
    } else {
        m_pDocument->ImportMeshFile(sPath, pConfig->GetAlwaysImportTextures());
    }
}

void MainWindow::OnHotKey_Z() {}

}  // namespace fc
