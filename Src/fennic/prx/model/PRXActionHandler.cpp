// The print actions' transform fields, hollowing and thickening, the
// printers they follow and leaving print preparation. The output actions
// are in PRXSendToPrinter.cpp, PRXPrinterSoftware.cpp and PRXSliceAndSend.cpp.

#include "prx/model/PRXActionHandler.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <mutex>
#include <utility>

#include "Core/ToolManager.h"
#include "mesh/core/LengthUnits.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintJob.h"
#include "prx/model/PrinterSoftware.h"
#include "prx/model/PrintersData.h"
#include "prx/services/OctoprintAPI.h"
#include "SceneGraph/MeshSO.h"
#include "sys/AbstractUI.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/FileDialogs.h"
#include "sys/OptionsDialog.h"

namespace prx {
namespace {

QString Tr(const char* pText) { return QCoreApplication::translate("PRXActionHandler", pText); }

constexpr double kPi = 3.14159265358979323846;

// R = Rx(a) Ry(b) Rz(c): the angles a, b, c in radians.
void ToEulerAnglesXYZ(const Wm4::Matrix3f& R, double angles[3])
{
    // For this product the element in row 0, column 2 is sin(b). The others used below are cos(b)
    // times a sine or cosine of a or c, so atan2 cancels the common factor while cos(b) is above
    // zero.
    const double r02 = R(0, 2);
    // The two comparisons also keep asin within its domain when rounding pushes the element
    // slightly past 1 or -1.
    if (r02 < 1.0) {
        if (r02 > -1.0) {
            angles[0] = std::atan2(-double(R(1, 2)), double(R(2, 2)));
            angles[1] = std::asin(r02);
            angles[2] = std::atan2(-double(R(0, 1)), double(R(0, 0)));
        } else {
            // At b = -90 degrees the matrix holds only the difference a - c, so c is set to 0 and
            // a takes it all: 30, -90, 20 reads back as 10, -90, 0.
            angles[0] = -std::atan2(double(R(1, 0)), double(R(1, 1)));
            angles[1] = -kPi / 2;
            angles[2] = 0.0;
        }
    } else {
        // At b = 90 degrees only the sum a + c can be recovered: 30, 90, 20 reads back as 50, 90,
        // 0. The rotation is the same, though the angles differ from those entered.
        angles[0] = std::atan2(double(R(1, 0)), double(R(1, 1)));
        angles[1] = kPi / 2;
        angles[2] = 0.0;
    }
}

// The inverse of ToEulerAnglesXYZ. The multiplication order must match the one assumed there, or
// editing one angle would turn the object about the other axes as well.
Wm4::Matrix3f FromEulerAnglesXYZ(const double angles[3])
{
    const Wm4::Matrix3f X(Wm4::Vector3f(1, 0, 0), float(angles[0]));
    const Wm4::Matrix3f Y(Wm4::Vector3f(0, 1, 0), float(angles[1]));
    const Wm4::Matrix3f Z(Wm4::Vector3f(0, 0, 1), float(angles[2]));
    return X * (Y * Z);
}

// The tool manager's scene-to-world factor (1 without a manager).
double SceneToWorld(const PRXTool& tool)
{
    const std::shared_ptr<fc::ToolManager> pManager = tool.GetToolManager();
    return pManager != nullptr ? pManager->GetSceneToWorldScale() : 1.0;
}

double WorldToScene(const PRXTool& tool)
{
    const std::shared_ptr<fc::ToolManager> pManager = tool.GetToolManager();
    return pManager != nullptr ? pManager->GetWorldToSceneScale() : 1.0;
}

int SceneUnits(const PRXTool& tool)
{
    const std::shared_ptr<fc::ToolManager> pManager = tool.GetToolManager();
    // Without a manager the scene counts as millimetres, unit code 3.
    return pManager != nullptr ? pManager->GetSceneUnits() : 3;
}

// Nested calls that the progress window's event loop delivers are dropped.
std::mutex& HollowThickenMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

// Used both to look up the remembered answer and to open the dialog. The two must agree, or the
// dialog's stored choice would not be found.
constexpr int kBackToModellingDialog = 2;

}  // namespace

PRXActionHandler::PRXActionHandler(std::shared_ptr<PRXTool> pTool, QObject* pParent)
    : QObject(pParent), m_pTool(std::move(pTool))
{
    if (m_pTool != nullptr) {
        // This is the signal Announce emits, so the handler hears its own announcements as well as
        // the tool's changes.
        m_ToolChanged = m_pTool->m_sigBrackwaterStateModified.Connect([this] { OnToolTransformChanged(); });
    }
    BuildPrinterSoftwareTable(SettingsVendorRegistry());
    PrintersData* pData = PrintersData::Instance();
    // The senders are singletons and not owned here. Qt drops these connections when the handler
    // is destroyed.
    connect(pData, &PrintersData::NewPrinterAdded, this, &PRXActionHandler::onNewPrinterAdded);
    connect(pData, &PrintersData::ActivePrinterUpdated, this, &PRXActionHandler::onActivePrinterParametersUpdated);
    connect(pData, &PrintersData::PrinterDeleted, this, &PRXActionHandler::PrinterDeleted);
    // The outcome of an OctoPrint upload, whoever started it.
    connect(OctoprintAPI::Instance(), &OctoprintAPI::onPrintProcessed, this, &PRXActionHandler::typeAPrintProcessed);
}

PRXActionHandler::~PRXActionHandler() = default;

// Tells the listeners that the tool's state changed. The handler is one of them:
// OnToolTransformChanged refreshes the fields and resets the analyses, so do not announce where an
// analysis result has to survive.
void PRXActionHandler::Announce()
{
    if (m_pTool != nullptr) {
        m_pTool->m_sigBrackwaterStateModified.Emit();
    }
}

// ---- printers ------------------------------------------------------------------------------

void PRXActionHandler::onActivePrinterParametersUpdated()
{
    if (m_pTool != nullptr) {
        m_pTool->SelectPrinter(PrintersData::Instance()->GetActivePrinterName().toStdString(), true);
        Announce();
    }
}

void PRXActionHandler::onNewPrinterAdded(const QString& sName)
{
    if (m_pTool != nullptr) {
        m_pTool->SelectPrinter(sName.toStdString(), true);
        Announce();
    }
}

void PRXActionHandler::PrinterDeleted(const QString& sName)
{
    PrintersData* pData = PrintersData::Instance();
    // Deleting a printer that is not active leaves the selection alone. The name is compared
    // without regard to case, so deleting "lab one" counts when "Lab One" is active.
    if (sName.compare(pData->GetActivePrinterName(), Qt::CaseInsensitive) == 0) {
        onSelectPrinter(pData->GetDefaultPrinterName(false));
        // onSelectPrinter does not announce by itself, unlike the slots for new and updated
        // printers.
        Announce();
    }
}

void PRXActionHandler::onSelectPrinter(const QString& sName)
{
    if (m_pTool != nullptr) {
        m_pTool->SelectPrinter(sName.toStdString(), true);
    }
}

// ---- transform fields ------------------------------------------------------------------------

void PRXActionHandler::RefreshTransformFields()
{
    if (m_pTool == nullptr) {
        return;
    }
    // Sizes and positions are kept in scene units and shown in world units: with a factor of 10, a
    // size of 2.5 is shown as 25. The angles need no such factor, only degrees.
    const float f = float(SceneToWorld(*m_pTool));
    const Wm4::Vector3f vSize = m_pTool->GetSelectionSize();
    emit Tool_onScaleChangedX(double(vSize[0] * f));
    emit Tool_onScaleChangedY(double(vSize[1] * f));
    emit Tool_onScaleChangedZ(double(vSize[2] * f));
    const Wm4::Vector3f vOffset = m_pTool->GetPosition();
    emit Tool_onOffsetChangedX(double(vOffset[0] * f));
    emit Tool_onOffsetChangedY(double(vOffset[1] * f));
    emit Tool_onOffsetChangedZ(double(vOffset[2] * f));
    double angles[3];
    ToEulerAnglesXYZ(m_pTool->GetRotation(), angles);
    emit Tool_onRotateChangedX(angles[0] * 180.0 / kPi);
    emit Tool_onRotateChangedY(angles[1] * 180.0 / kPi);
    emit Tool_onRotateChangedZ(angles[2] * 180.0 / kPi);
}

void PRXActionHandler::OnToolTransformChanged()
{
    // While the flag is up, the edit slots return at once, so a control that reports the value it
    // was just given does not change the tool again. A change begun by the handler itself arrives
    // with the flag already up and skips the refresh.
    if (!m_bUpdatingTransform) {
        m_bUpdatingTransform = true;
        RefreshTransformFields();
        m_bUpdatingTransform = false;
    }
    // Runs outside the guard: the handler's own edits make the analyses stale as much as the
    // gizmo's do.
    InvalidateAnalyses();
}

void PRXActionHandler::InvalidateAnalyses()
{
    if (m_pTool != nullptr) {
        m_pTool->ResetAnalyses();
    }
    emit OnAnalysisInvalidated();
}

void PRXActionHandler::ApplyScaleChange(double dValue, int nAxis)
{
    if (m_bUpdatingTransform || m_pTool == nullptr) {
        return;
    }
    m_bUpdatingTransform = true;
    const float v = float(dValue * WorldToScene(*m_pTool));
    Wm4::Vector3f vSize = m_pTool->GetSelectionSize();
    // Rejects zero, negative and tiny sizes, and an axis on which the selection is flat, which
    // would divide by zero below.
    if (v > 0.001f && vSize[nAxis] > 0.0f) {
        const float c = v / vSize[nAxis];
        // Uniform scaling puts the whole factor in d, leaving c / d = 1 for the edited axis;
        // otherwise d is 1 and only that axis gets c. Size (10, 20, 40) with 20 entered for X
        // gives c = 2: (20, 40, 80) when uniform, (20, 20, 40) when not.
        const float d = m_bUniformScale ? c : 1.0f;
        vSize *= d;
        vSize[nAxis] *= c / d;
        m_pTool->SetSelectionSize(vSize);
    }
    // Runs after a rejected value too, so the field returns to the real size. With uniform scaling
    // it also brings the other two fields up to date. The flag is still up, so the new values do
    // not come back as edits.
    RefreshTransformFields();
    m_bUpdatingTransform = false;
}

void PRXActionHandler::SetOffset(double dValue, int nAxis)
{
    if (m_bUpdatingTransform || m_pTool == nullptr) {
        return;
    }
    m_bUpdatingTransform = true;
    // The whole position is read first so that the other two axes keep their values.
    Wm4::Vector3f vPosition = m_pTool->GetPosition();
    vPosition[nAxis] = float(dValue * WorldToScene(*m_pTool));
    m_pTool->SetPosition(vPosition);
    m_bUpdatingTransform = false;
}

void PRXActionHandler::SetRotationAngle(double dDegrees, int nAxis)
{
    if (m_bUpdatingTransform || m_pTool == nullptr) {
        return;
    }
    m_bUpdatingTransform = true;
    double angles[3];
    // The tool keeps a matrix, not angles, so all three are derived from it, one is replaced and
    // the matrix is rebuilt.
    ToEulerAnglesXYZ(m_pTool->GetRotation(), angles);
    angles[nAxis] = dDegrees * kPi / 180.0;
    m_pTool->SetRotation(FromEulerAnglesXYZ(angles));
    m_bUpdatingTransform = false;
}

// ---- hollow and thicken --------------------------------------------------------------------

double PRXActionHandler::GetHollowAmountMM() const
{
    if (m_pTool == nullptr) {
        return 0.0;
    }
    // The conversion takes the target unit first, here 3 for millimetres. In a centimetre scene an
    // amount of 0.2 is returned as 2.
    return double(m_pTool->GetHollowValue(nullptr)) * xgm::GetUnitsConversionFactor(3, SceneUnits(*m_pTool));
}

double PRXActionHandler::GetThickenAmountMM() const
{
    if (m_pTool == nullptr) {
        return 0.0;
    }
    return double(m_pTool->GetThickenValue(nullptr)) * xgm::GetUnitsConversionFactor(3, SceneUnits(*m_pTool));
}

void PRXActionHandler::onUpdateHollowThicken(bool bHollow, bool bThicken, double dHollow, double dThicken)
{
    std::unique_lock<std::mutex> lock(HollowThickenMutex(), std::try_to_lock);
    if (!lock.owns_lock() || m_pTool == nullptr) {
        return;
    }
    // The amounts are compared in millimetres, as the caller gives them. A state other than 1
    // counts as off, so it matches an unticked box.
    const bool bUnchanged = bHollow == (m_pTool->GetSelectionHollowState() == 1) &&
                            bThicken == (m_pTool->GetSelectionThickenState() == 1) &&
                            std::abs(dHollow - GetHollowAmountMM()) < 1e-8 &&
                            std::abs(dThicken - GetThickenAmountMM()) < 1e-8;
    if (bUnchanged) {
        lock.unlock();
        // Repeating the current settings runs no job and keeps the supports, but listeners are
        // still told.
        Announce();
        return;
    }
    m_pTool->ResetAnalyses();
    // The supports were made for the surface that is about to change, so they go before the job is
    // set up.
    m_pTool->ClearSupports(m_pTool->GetSelectedObjects());
    // The opposite direction to GetHollowAmountMM, from millimetres to scene units: 2 mm becomes
    // 0.2 in a centimetre scene.
    const float e = float(xgm::GetUnitsConversionFactor(SceneUnits(*m_pTool), 3));
    const float fHollow = e * float(dHollow);
    const float fThicken = e * float(dThicken);
    kelGA::CommandWithParamsSignal().Emit(
        "Fennic.PRX.HollowThicken",
        kelGA::CMD_PARAMS{{"Thicken Value (mm)", kelGA::CommandValue(fThicken)},
                          {"Hollow Value (mm)", kelGA::CommandValue(fHollow)},
                          {"Thicken Checked", kelGA::CommandValue(bThicken ? 1 : 0)},
                          {"Hollow Checked", kelGA::CommandValue(bHollow ? 1 : 0)},
                          {"objects", kelGA::CommandValue(double(m_pTool->GetPrintObjects().size()))}});
    PrintJob job = m_pTool->BeginHollowThicken(bHollow, bThicken, fHollow, fThicken);
    RunJob(job, m_pHollowThickenProgressBar.data());
    Announce();
}

// A job runner has to apply the results to the objects itself, since ApplyPrintJob is called here
// only in the fallback. It must also be done with the job when it returns: the job is a local
// variable of the caller, which goes on to announce the result. Callers check the tool for null
// first.
void PRXActionHandler::RunJob(PrintJob& job, QProgressBar* pBar)
{
    if (m_JobRunner) {
        m_JobRunner(job, pBar);
    } else {
        RunPrintJob(job, nullptr);
        m_pTool->ApplyPrintJob(job);
    }
}

// ---- repair, supports, which objects print ----------------------------------------------------

void PRXActionHandler::SetStrengthDisplay(bool bOn)
{
    m_bStrengthDisplay = bOn;
    // Resets only when there is a strength result to drop, so switching off a display that shows
    // none leaves other analyses alone.
    if (!bOn && m_pTool != nullptr && m_pTool->IsStrengthValid()) {
        m_pTool->ResetAnalyses();
    }
}

void PRXActionHandler::ClearSupports(bool bSelection)
{
    if (m_pTool != nullptr) {
        m_pTool->ClearSupports(bSelection ? m_pTool->GetSelectedObjects() : m_pTool->GetPrintObjects());
    }
}

bool PRXActionHandler::SelectionHasSupports() const { return m_pTool != nullptr && m_pTool->SelectionHasSupports(); }

void PRXActionHandler::SelectSingleObjectForSupports()
{
    if (m_pTool != nullptr && m_pTool->GetSelectedObjects().size() >= 2) {
        // Held by value, because the next call replaces the selection this pointer was taken from.
        const std::shared_ptr<fc::SceneObject> pFirst = m_pTool->GetSelectedObjects().front();
        m_pTool->SetSelectionFromScene({pFirst});
    }
}

void PRXActionHandler::MergeSupportsIntoObjects()
{
    if (m_pTool != nullptr) {
        m_pTool->MergeSupportsIntoObjects();
    }
}

void PRXActionHandler::SaveStateSnapshot()
{
    if (m_pTool != nullptr) {
        m_pTool->SaveStateSnapshot();
    }
}

void PRXActionHandler::onRepairSelection()
{
    if (m_pTool == nullptr) {
        return;
    }
    SetStrengthDisplay(false);
    // Supports and the strength display are removed before the job is set up, so the repair starts
    // from the bare objects. The repaint and the announcement come last, when the results are in
    // place.
    ClearSupports(true);
    PrintJob job = m_pTool->BeginRepair();
    RunJob(job);
    m_sigRepaintView.Emit();
    Announce();
}

void PRXActionHandler::onSupportStructure()
{
    if (m_pTool == nullptr) {
        return;
    }
    ClearSupports(true);
    // Bakes the pending transform into the objects first, so that supports are computed for the
    // placement the user sees.
    m_pTool->CommitPendingTransform();
    if (IsActivePrinterExtrusion()) {
        // The overhang route works on one object, so the selection is narrowed before its repair
        // state is read; a repair then covers just that object.
        SelectSingleObjectForSupports();
        if (m_pTool->GetSelectionRepairState() == 0) {
            onRepairSelection();
        }
        kelGA::CommandSignal().Emit("Fennic.PRX.FCAutoSupports");
        ClearSupports(true);
        if (m_pTool->BeginOverhangSupports()) {
            // The work holds its own reference to the tool, so it does not depend on this
            // handler's member.
            const std::shared_ptr<PRXTool> pTool = m_pTool;
            const std::function<bool(xgm::ProgressMonitor*)> work = [pTool](xgm::ProgressMonitor* pMonitor) {
                return pTool->ComputeOverhangSupports(pMonitor);
            };
            // Ends each run that BeginOverhangSupports started, also a cancelled one. The argument
            // is the negated answer: true means the work was cancelled.
            m_pTool->EndOverhangSupports(!RunWork(work));
        }
        m_sigRepaintView.Emit();
    } else {
        kelGA::CommandSignal().Emit("Fennic.PRX.StartBwxSupports");
        SetStrengthDisplay(false);
        PrintJob job = m_pTool->BeginSupports();
        RunJob(job);
        Announce();
        m_sigRepaintView.Emit();
    }
}

void PRXActionHandler::onSeparateShells()
{
    if (m_pTool != nullptr) {
        m_pTool->SeparateShells();
    }
}

void PRXActionHandler::onFitToBuildVolume()
{
    if (m_pTool == nullptr) {
        return;
    }
    // Everything derived from the present size, the analyses and the supports, is dropped before
    // the objects are fitted.
    InvalidateAnalyses();
    ClearSupports(true);
    SetStrengthDisplay(false);
    m_pTool->FitToBuildVolume();
}

void PRXActionHandler::onMoveToPrintPlatform()
{
    if (m_pTool != nullptr) {
        ClearSupports(true);
        m_pTool->MoveToPlatform();
    }
}

void PRXActionHandler::onTransformToggle()
{
    if (m_pTool != nullptr) {
        m_pTool->CommitPendingTransform();
    }
    // Raised even without a tool; only the baking in depends on one.
    m_sigToggleTransformWidget.Emit();
}

void PRXActionHandler::onUnitsChanged(int nUnits)
{
    if (m_pTool == nullptr) {
        return;
    }
    // The earlier value is restored instead of false, so a unit change that arrives during another
    // update does not lift that update's guard.
    const bool bWasUpdating = m_bUpdatingTransform;
    m_bUpdatingTransform = true;
    m_pTool->ApplySceneUnits(nUnits);
    // Comes after the unit is applied, because the factor for the fields is read afresh from the
    // tool manager.
    RefreshTransformFields();
    m_bUpdatingTransform = bWasUpdating;
}

// ---- analyses and material -----------------------------------------------------------------

bool PRXActionHandler::RunWork(const std::function<bool(xgm::ProgressMonitor*)>& work)
{
    // Without a runner the work gets a null monitor, so each work function passed here must cope
    // with having none.
    return m_WorkRunner ? m_WorkRunner(work) : work(nullptr);
}

void PRXActionHandler::onStrengthAnalysis()
{
    if (m_pTool == nullptr) {
        return;
    }
    SetStrengthDisplay(true);
    if (!m_pTool->BeginStrengthAnalysis()) {
        return;  // nothing to analyse
    }
    const std::shared_ptr<PRXTool> pTool = m_pTool;
    const std::function<bool(xgm::ProgressMonitor*)> work = [pTool](xgm::ProgressMonitor* pMonitor) {
        return pTool->ComputeStrength(pMonitor);
    };
    if (RunWork(work)) {
        m_pTool->ShowStrengthAnalysis();
    } else {
        // Also resets the analyses if a valid strength result is there.
        SetStrengthDisplay(false);  // cancelled: the object keeps its colours
    }
    // Only a repaint is requested. Announce would lead back to ResetAnalyses and drop the result
    // just computed.
    m_sigRepaintView.Emit();
}

void PRXActionHandler::onStabilityAnalysis()
{
    if (m_pTool != nullptr) {
        // Raised before the analysis starts, so the widget can be in place for its results.
        m_sigShowMassProperties.Emit();
        m_pTool->StartStabilityAnalysis();
    }
}

void PRXActionHandler::onSlicingAnalysis()
{
    if (m_pTool != nullptr) {
        m_pTool->StartSlicingAnalysis();
    }
}

int PRXActionHandler::onSelectMaterial(const QString& sMaterial, bool bApplyToSelection)
{
    if (m_pTool == nullptr) {
        // Without a tool the caller gets the same code as for a refused material, not a separate
        // one.
        return PRXTool::MaterialRefused;
    }
    return m_pTool->SelectMaterial(sMaterial.toStdString(), bApplyToSelection);
}

// ---- opening a model -------------------------------------------------------------------------

void PRXActionHandler::onOpen()
{
    const QString sPath =
        fc::ChooseOpenFileName(m_pParentWidget, Tr("Open model"), xgm::AbstractUI::GetModelsPath(true),
                               QStringLiteral("All Files (*.fnx *.obj *.ply *.stl *.amf)"));
    // A cancelled dialog gives an empty path. That and a path that does not exist end here without
    // a message.
    if (!sPath.isEmpty() && QFileInfo::exists(sPath)) {
        m_sigOpenModel.Emit(sPath);
    }
}

// ---- leaving ---------------------------------------------------------------------------------

bool PRXActionHandler::onBackToFennic()
{
    const QString sStored = Config::GetInstance()->GetDialogActiveOption(kBackToModellingDialog);
    // An empty entry, with nothing remembered yet, asks just as "Ask" does.
    if (sStored == QLatin1String("Ask") || sStored.isEmpty()) {
        std::vector<fc::DialogCheckBox> vNoBoxes;
        const QString sAnswer =
            ShowOptionsDialog(Tr("Exiting 3D print preview"),
                              Tr("The changes that have been made will be lost. Discard changes and continue?"),
                              {{QStringLiteral("Yes"), Tr("Yes")}, {QStringLiteral("No"), Tr("No")}}, vNoBoxes,
                              kBackToModellingDialog, true, Tr("Don't show me again"), m_pParentWidget);
        // Accepts the option's key as well as its translated label. Any other answer, including an
        // empty one, keeps the user in print preparation, and the leave signal is not raised.
        if (sAnswer != QLatin1String("Yes") && sAnswer != Tr("Yes")) {
            return false;
        }
    }
    m_sigLeavePreview.Emit();
    return true;
}

}  // namespace prx
