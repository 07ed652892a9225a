#pragma once
// The print actions: what the print context's controls ask of the print
// tool. The transform fields (the selection's size, the gizmo's position and
// its turn as X-Y-Z Euler angles, in display units), hollowing and
// thickening, leaving print preparation, saving the prepared objects, and
// sending them to a printer by the first route that works: a 3D printer of
// the operating system's print pipeline, an OctoPrint printer (sliced
// first), the printer maker's own program, or a file. Outside programs (the
// slicer, the makers' programs) are started with argument lists, never
// through a shell. UI thread only.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QString>

#include <functional>
#include <memory>

#include "base/Signal.h"

class QWidget;

namespace xgm {
class ProgressMonitor;
}

namespace prx {

class PRXTool;
struct PrintJob;
struct PrinterSoftwareInfo;

/// The active printer of the back end prints by extrusion.
bool IsActivePrinterExtrusion();

class PRXActionHandler : public QObject
{
    Q_OBJECT
public:
    /// Makes the printer software table when it is still empty and follows
    /// the printer database's printers.
    explicit PRXActionHandler(std::shared_ptr<PRXTool> pTool, QObject* pParent = nullptr);
    ~PRXActionHandler() override;

    const std::shared_ptr<PRXTool>& GetTool() const { return m_pTool; }
    /// Where the save dialog and the boxes that need a parent appear.
    void SetParentWidget(QWidget* pParent) { m_pParentWidget = pParent; }

    /// Emits the nine transform signals from the tool.
    void RefreshTransformFields();
    /// The tool's pending transform changed: the fields follow (unless the
    /// handler made the change itself) and the analyses are dropped.
    void OnToolTransformChanged();
    void InvalidateAnalyses();
    /// The selection's hollow (thicken) amount in millimetres.
    double GetHollowAmountMM() const;
    double GetThickenAmountMM() const;

    /// The whole base name of the path is no device name, does not start
    /// with a dot and holds no control character nor any of \ ? * : ; | /.
    static bool IsValidFileName(const QString& sPath);
    /// The active printer takes a print directly: a 3D printer of the
    /// operating system's pipeline, or one the OctoPrint client lists.
    static bool CanPrintDirectly();
    /// An enabled maker's program serves the active printer.
    static bool HasPrinterSoftware();
    /// The send can go somewhere: there is something to print.
    bool CanSendToPrinter() const;

    /// The first route of the send: the combined object to the pipeline's
    /// printer. True when the send is over (printed, or the user stopped
    /// it); false when the printer refused the job.
    bool DirectPrint();

    /// The second route: the objects sliced by the slicer with the active
    /// printer's profile, the g-code handed to the OctoPrint client.
    void SliceAndSend();
    /// Whether to go on, and whether the slicer makes supports.
    bool AskAboutSupports(bool& bSupports);
    /// The third route: the objects handed to the maker's program of the row.
    void SendToPrinterSoftware(const PrinterSoftwareInfo& info);

    /// The clock that names the hand-off files (tests set a fixed one; an
    /// empty function restores the system's).
    static void SetClock(std::function<QDateTime()> clock);

    /// Who runs the back end's work of a hollow or thicken run and gives the
    /// results to the objects: the main window's progress window, the run's
    /// progress also shown in the bar it is given (null: no bar). Without
    /// one the work runs on the calling thread.
    using JobRunner = std::function<void(PrintJob&, QProgressBar*)>;
    void SetJobRunner(JobRunner runner) { m_JobRunner = std::move(runner); }
    /// The side panel's wall-thickness bar that shows the progress of the
    /// hollow and thicken runs (the panel's bars go with their page, so a
    /// bar deleted since is none).
    void SetHollowThickenProgressBar(QProgressBar* pBar) { m_pHollowThickenProgressBar = pBar; }
    QProgressBar* GetHollowThickenProgressBar() const { return m_pHollowThickenProgressBar.data(); }
    /// Who runs a long computation of the print tool (the strength
    /// analysis, the overhang tool's supports) behind the main window's
    /// progress window, answering the work's answer (false: cancelled).
    /// Without one the work runs on the calling thread.
    using WorkRunner = std::function<bool(const std::function<bool(xgm::ProgressMonitor*)>&)>;
    void SetWorkRunner(WorkRunner runner) { m_WorkRunner = std::move(runner); }

    /// Raised when the user asked to leave print preparation and agreed.
    xgm::Signal<> m_sigLeavePreview;
    /// Raised after a repair or support run: the 3D view repaints and drops
    /// what it keeps of the objects' drawing.
    xgm::Signal<> m_sigRepaintView;
    /// Raised by the transform toggle: the print tool's UI hides its
    /// transform widget when shown, or shows it.
    xgm::Signal<> m_sigToggleTransformWidget;
    /// Raised when the stability analysis starts: the print tool's UI adds
    /// its mass-properties widget.
    xgm::Signal<> m_sigShowMassProperties;
    /// Raised with an existing file the user chose to open: the main window
    /// opens it and starts print preparation again.
    xgm::Signal<QString> m_sigOpenModel;

    /// Whether the renderer shows the strength analysis; off also drops a
    /// shown strength result.
    void SetStrengthDisplay(bool bOn);
    bool IsStrengthDisplayOn() const { return m_bStrengthDisplay; }
    /// Removes the supports of the selection (true) or of every object.
    void ClearSupports(bool bSelection);
    bool SelectionHasSupports() const;
    /// With two or more objects selected, only the first stays selected.
    void SelectSingleObjectForSupports();
    /// Before the overhang tool takes over from the print tool: the supports
    /// go into the objects (where the overhang tool finds them and the next
    /// print tool takes them out again), and the statuses, bed placement and
    /// kept surfaces into the snapshot the next print tool starts from.
    void MergeSupportsIntoObjects();
    void SaveStateSnapshot();

signals:
    void Tool_onScaleChangedX(double);
    void Tool_onScaleChangedY(double);
    void Tool_onScaleChangedZ(double);
    void Tool_onOffsetChangedX(double);
    void Tool_onOffsetChangedY(double);
    void Tool_onOffsetChangedZ(double);
    void Tool_onRotateChangedX(double);
    void Tool_onRotateChangedY(double);
    void Tool_onRotateChangedZ(double);
    void OnAnalysisInvalidated();

public slots:
    void onActivePrinterParametersUpdated();
    void onNewPrinterAdded(const QString& sName);
    void PrinterDeleted(const QString& sName);
    /// The OctoPrint client's outcome of an upload.
    void typeAPrintProcessed(bool bSuccess, const QString& sErrorMessage);
    /// Asks before leaving (unless "Yes" is remembered for the question);
    /// false when the user stays.
    bool onBackToFennic();
    void onSendToPrinter();
    void onSave();
    void onUpdateHollowThicken(bool bHollow, bool bThicken, double dHollow, double dThicken);
    void onSelectPrinter(const QString& sName);
    /// Repairs the selected objects not repaired yet (their supports go).
    void onRepairSelection();
    /// Supports for the selection: the overhang tool's on an extrusion
    /// printer (the first selected object, repaired first when none is),
    /// else the back end's.
    void onSupportStructure();
    /// Removes the selection's supports.
    void onRemoveSupports() { ClearSupports(true); }
    void onSeparateShells();
    void onFitToBuildVolume();
    void onMoveToPrintPlatform();
    /// Bakes in the pending transform and toggles the transform widget.
    void onTransformToggle();
    /// The scene's unit code (1 cm, 2 in, 3 mm).
    void onUnitsChanged(int nUnits);
    void onStrengthAnalysis();
    void onStabilityAnalysis();
    void onSlicingAnalysis();
    /// The material for the selection, or for every object.
    int onSelectMaterial(const QString& sMaterial, bool bApplyToSelection);
    int onSelectMaterial(const QString& sMaterial) { return onSelectMaterial(sMaterial, true); }
    /// Asks for a model to open from the models folder.
    void onOpen();
    void onUniformScaleToggle(bool bUniform) { m_bUniformScale = bUniform; }
    void onScaleChangedX(double dValue) { ApplyScaleChange(dValue, 0); }
    void onScaleChangedY(double dValue) { ApplyScaleChange(dValue, 1); }
    void onScaleChangedZ(double dValue) { ApplyScaleChange(dValue, 2); }
    void onOffsetChangedX(double dValue) { SetOffset(dValue, 0); }
    void onOffsetChangedY(double dValue) { SetOffset(dValue, 1); }
    void onOffsetChangedZ(double dValue) { SetOffset(dValue, 2); }
    void onRotateChangedX(double dDegrees) { SetRotationAngle(dDegrees, 0); }
    void onRotateChangedY(double dDegrees) { SetRotationAngle(dDegrees, 1); }
    void onRotateChangedZ(double dDegrees) { SetRotationAngle(dDegrees, 2); }

private:
    void ApplyScaleChange(double dValue, int nAxis);
    void SetOffset(double dValue, int nAxis);
    void SetRotationAngle(double dDegrees, int nAxis);
    void Announce();
    /// A repair, hollow, thicken or back-end support run: the job runner's
    /// (showing its progress in the bar when there is one), else here.
    void RunJob(PrintJob& job, QProgressBar* pBar = nullptr);
    /// A computation of the print tool (the strength analysis, the overhang
    /// tool's posts): the work runner's, else here. Its answer.
    bool RunWork(const std::function<bool(xgm::ProgressMonitor*)>& work);

    void OfferSaveToFile();
    /// The clock's time.
    static QDateTime Now();

    std::shared_ptr<PRXTool> m_pTool;
    QWidget* m_pParentWidget = nullptr;
    bool m_bUniformScale = true;
    bool m_bUpdatingTransform = false;
    bool m_bStrengthDisplay = false;
    JobRunner m_JobRunner;
    QPointer<QProgressBar> m_pHollowThickenProgressBar;
    WorkRunner m_WorkRunner;
    xgm::ScopedSignalConnection m_ToolChanged;
};

}  // namespace prx
