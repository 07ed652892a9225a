#pragma once
// Support of the main-window tests: one application object for the program,
// a window made fresh per test on a fresh settings file, and the slots an
// object's signal is connected to (read from Qt's own connection dump), and
// the 3D view's frame read back.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FennicTestUtil.h"
#include "libgui/toolui/ToolErrorBoxes.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sys/ModalBoxes.h"

class QAction;
class QPushButton;
namespace xgm {
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

class MeshSO;
class QThreadedProgressMonitor;

namespace test {

inline bool HasDisplay()
{
    const char* pDisplay = std::getenv("DISPLAY");
    return pDisplay != nullptr && *pDisplay != '\0';
}

// The program's application object (made on first use, kept to the end).
QApplication& Application();

// The analysis palette's row with the text, the palette made first; null when
// it has none.
QPushButton* AnalysisPaletteRow(const QString& sText);

// Stops the auto-save writer and drops the scenes still queued for it, so
// that nothing a case queued is written during a later case.
void DropQueuedAutoSaves();

// Closing the main window quits the application; with no event loop of the
// application running, that leaves every later local or modal loop returning
// at once. Runs the application's loop once, which clears it.
void ClearPendingQuit();

// Puts back what a case may have changed in the process beyond its window,
// so that the next case finds the process as a new start on a fresh settings
// file has it: the configuration read anew (tool settings sections and
// remembered presets gone), the shared brush settings, the signed-in user's
// record, the keyring, usage capture stopped, the auto-save queue emptied,
// the printer database and its list file and the print tool's carry-over
// dropped, the user's entries that the case put into the current part and
// polygon libraries taken out with their files, the user printers it wrote
// removed, the clipboard, the visual scheme, the 3D widgets' handle sizes,
// and dialogs left shown. Answers the fresh settings file's path.
// WindowTest's SetUp (which also makes the folder tree an installed
// program's start-up leaves) and TearDown call it; a fixture of another kind
// may too.
QString ResetProcessWideState();

// Keeps a window test from hanging in a modal dialog that nobody answers:
// every quarter second it looks at the modal dialogs shown (not the progress
// windows, which end with their jobs), and one that has had no key or mouse
// input for the limit is reported (by default as a failure of the running
// test naming its title and text) and closed as Escape closes it, so that
// the loop that runs it returns. WindowTest keeps one for each case.
class UnansweredDialogGuard : public QObject
{
public:
    using Report = std::function<void(const QString& sTitle, const QString& sText)>;
    explicit UnansweredDialogGuard(std::chrono::milliseconds limit = std::chrono::seconds(60),
                                   Report report = Report());
    ~UnansweredDialogGuard() override;
    UnansweredDialogGuard(const UnansweredDialogGuard&) = delete;
    UnansweredDialogGuard& operator=(const UnansweredDialogGuard&) = delete;

    /// How many dialogs it has closed.
    int Closed() const { return m_nClosed; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    void Look();

    std::chrono::milliseconds m_Limit;
    Report m_Report;
    QTimer m_Timer;
    // The modal dialogs shown and when each last had input.
    std::map<QWidget*, std::pair<QPointer<QWidget>, std::chrono::steady_clock::time_point>> m_Shown;
    int m_nClosed = 0;
};

// "Class::slot()" for every receiver of the object's triggered signal, in
// connection order.
std::vector<std::string> TriggeredSlots(QObject* pObject);

// Keeps the boxes a tool would show ("title / text"), in place of the modal
// ones (ToolManagerInputHandler::SetErrorBoxes); a choice is answered as a
// closed box.
class RecordingErrorBoxes : public IToolErrorBoxes
{
public:
    void ShowMessage(const QString& sTitle, const QString& sText, int, const QString&) override
    {
        vShown.push_back((sTitle + " / " + sText).toStdString());
    }
    int ShowChoice(const QString&, const QString&, const QStringList&, int, int) override { return -1; }

    std::vector<std::string> vShown;
};

// Keeps the message and choice boxes the program would run ("heading /
// text", the headings alone and the captions joined by "|"), in place of the
// modal dialogs, while it lives; each is answered with the next of vAnswers,
// or as closed once they are used up.
class RecordingModalBoxes : public IModalBoxPresenter
{
public:
    RecordingModalBoxes() : m_pPrevious(SetModalBoxPresenter(this)) {}
    ~RecordingModalBoxes() override { SetModalBoxPresenter(m_pPrevious); }
    RecordingModalBoxes(const RecordingModalBoxes&) = delete;
    RecordingModalBoxes& operator=(const RecordingModalBoxes&) = delete;
    int Run(const ModalBoxRequest& request) override
    {
        vShown.push_back((request.sHeading + " / " + request.sText).toStdString());
        vHeadings.push_back(request.sHeading.toStdString());
        vCaptions.push_back(request.vCaptions.join(QLatin1Char('|')).toStdString());
        if (vAnswers.empty()) {
            return -1;
        }
        const int nAnswer = vAnswers.front();
        vAnswers.pop_front();
        return nAnswer;
    }

    std::deque<int> vAnswers;
    std::vector<std::string> vShown;
    std::vector<std::string> vHeadings;
    std::vector<std::string> vCaptions;

private:
    IModalBoxPresenter* m_pPrevious;
};

// A main window made for one test on a fresh settings file, deleted after.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the window (once); the settings and environment are as the test set them.
    MainWindow* Window();
    // Shows the window and makes it the active one, so that shortcuts reach it.
    void ShowAndActivate();
    // Shows the window as start-up leaves it for editing a model: the UI
    // manager's action bar (with bActionBar), the full menu bar, and the
    // standard tool panels following the active tool.
    void ShowForEditing(bool bActionBar);
    // The 3D drawing alone (the items laid over the view hidden while it is
    // drawn), read back from the back buffer: RGBA, rows from the bottom.
    // With bInvalidate the view first drops its cached frame, else it draws
    // as it would for any repaint.
    std::vector<unsigned char> ReadViewFrame(bool bInvalidate = true);
    // One wheel notch of nDelta over the middle of the 3D view.
    void WheelOverView(int nDelta, Qt::KeyboardModifiers modifiers);
    // A left-button drag in the 3D view: the press, four moves with the
    // button held, the release (view pixels, origin top left).
    void DragInView(const QPoint& from, const QPoint& to);
    // The Edit palette's button with the text (the palette is built when
    // needed); null when it has none.
    QPushButton* EditPaletteButton(const QString& sText);
    // The item of the menu bar's menu, both named by their texts (mnemonics
    // ignored); null when the menu bar has none.
    QAction* MenuBarItem(const QString& sMenu, const QString& sItem);
    // The window's widgets and those of the panels and bars laid over its
    // view: these live in the view's graphics scene, not under the window,
    // so the window's findChildren never sees them.
    QList<QWidget*> WindowAndViewWidgets();
    // A shown button of WindowAndViewWidgets with the text or object name;
    // null when there is none.
    QAbstractButton* ShownButton(const QString& sTextOrName);
    // A shown widget of WindowAndViewWidgets with the object name (a panel's
    // toggle boxes, sliders and lists are named by their labels); null when
    // there is none.
    QWidget* ShownWidget(const QString& sName);
    // Those of WindowAndViewWidgets that are a T.
    template <class T>
    QList<T*> WindowAndViewWidgetsOf()
    {
        QList<T*> lFound;
        for (QWidget* pWidget : WindowAndViewWidgets()) {
            if (T* pOf = dynamic_cast<T*>(pWidget)) {
                lFound.append(pOf);
            }
        }
        return lFound;
    }
    /// A pointer move in the 3D view with the left button held, as the
    /// window system delivers it (no frame is drawn for it).
    void MoveHeldInView(const QPoint& to);
    /// Puts the mesh into the window's scene as a new mesh object (which
    /// takes it), selects it alone and closes the history step before it.
    std::shared_ptr<MeshSO> AddSelectedMesh(xgm::VFTriangleMesh* pMesh);
    /// Pixels of the frame (as ReadViewFrame gives it) that show the model:
    /// those that differ from the empty scene's frame and lie at least
    /// nInset pixels inside the region so found.
    static std::vector<bool> SilhouetteInterior(const std::vector<unsigned char>& vFrame,
                                                const std::vector<unsigned char>& vEmpty, int nWidth, int nHeight,
                                                int nInset);

    QString m_sSettingsFile;
    MainWindow* m_pWindow = nullptr;
    std::unique_ptr<UnansweredDialogGuard> m_pDialogGuard;
};

// The set-up of the tests that build panels on the window: the window
// test's, then a skip without a display, else the window made. A subclass
// that sets up more does so after this one unless the test was skipped
// (IsSkipped()).
class PanelWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (!HasDisplay()) {
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        }
        Window();
    }
};

// The progress windows' runs, followed through the run watcher the window
// tests install (what the monitor itself reports: a run's start, its window
// shown, its end, and the job's reports from its worker), so that a test
// neither waits on a timer racing the job nor misses a short one.
//
// A listener looks at the runs on the UI thread (Look) whenever one of them
// changes: a run starts, its window shows, it ends, the job reports; and may
// hold the job at its reports until it has looked (HoldsJob, any thread).
class ProgressRunListener
{
public:
    ProgressRunListener();
    virtual ~ProgressRunListener();
    ProgressRunListener(const ProgressRunListener&) = delete;
    ProgressRunListener& operator=(const ProgressRunListener&) = delete;

    /// UI thread: look at the runs now.
    virtual void Look() = 0;
    /// Any thread, the monitor's job reporting (bTextChanged: its status
    /// text changed; bFirst: the run's first report): 0 lets it go on, 1
    /// holds it until Look has run once after the report, 2 holds it until
    /// this answers otherwise (asked again with both flags false).
    virtual int HoldsJob(const QThreadedProgressMonitor& monitor, bool bTextChanged, bool bFirst) const = 0;

protected:
    /// Called by a listener whose HoldsJob answer may have changed.
    static void Reconsider();
    /// Looks and holds from now on (a listener's constructor calls it last).
    void StartListening();
    /// No more looks or holds (a listener's destructor calls it first).
    void StopListening();

private:
    bool m_bListening = false;
};

/// The innermost progress window whose run has not ended; null when none runs.
QThreadedProgressMonitor* RunningProgressWindow();

// Presses the Cancel button of the progress window as a user would: part way
// through the job, once its window has shown. fShare says where, as the bar
// shows it: at the first report of a run that offers Cancel at which the step
// the job reported has reached that share of the step count it reported (0:
// its first report; 1: the report of its last step). The job is held at that
// report until the press, so that a job too short to show its window on a
// fast machine is still cancelled there and a long one does not run past it
// meanwhile. A job that never reports is not held (with share 0 it is still
// pressed once its window shows); one that never reports a step count is
// pressed with share 0 only. The status text and the progress shown at the
// press are kept.
class ProgressWindowCanceller : public ProgressRunListener
{
public:
    explicit ProgressWindowCanceller(double fShare);
    ~ProgressWindowCanceller() override;
    bool Pressed() const { return m_bPressed; }
    const QString& StatusAtPress() const { return m_sStatus; }
    /// The step and the step count the job had reported at the press.
    unsigned StepAtPress() const { return m_nStep; }
    unsigned StepCountAtPress() const { return m_nStepCount; }
    /// Whether Cancel was pressed part way: after the job's first step and
    /// before its last.
    bool PressedPartWay() const { return m_bPressed && m_nStep > 0 && m_nStep < m_nStepCount; }
    /// The runs whose job reported while this listened (before the press and
    /// after it).
    int RunsReported() const { return m_nRunsReported; }
    /// Whether a progress window is shown and running now.
    static bool ProgressWindowShown();

    void Look() override;
    int HoldsJob(const QThreadedProgressMonitor& monitor, bool bTextChanged, bool bFirst) const override;

private:
    /// Whether the job has come as far as the share (any thread).
    bool ReachedShare(const QThreadedProgressMonitor& monitor) const;

    class Watcher;
    std::unique_ptr<Watcher> m_pWatcher;
    const double m_fShare;
    std::atomic<bool> m_bPressed{false};
    QString m_sStatus;
    unsigned m_nStep = 0;
    unsigned m_nStepCount = 0;
    mutable std::atomic<int> m_nRunsReported{0};
};

// Looks into a long job that a command runs behind a progress window: the
// first time bInside answers true, look runs once, on the UI thread. bInside
// is asked whenever a run starts, shows its window or ends, at every turn of
// the event loop, and at the job's first report and each report that changes
// its status text, the job held until it has been asked.
class LookInsideTheRun : public ProgressRunListener
{
public:
    LookInsideTheRun(std::function<bool()> bInside, std::function<void()> look);
    ~LookInsideTheRun() override;
    bool Seen() const { return m_bSeen; }

    void Look() override;
    int HoldsJob(const QThreadedProgressMonitor& monitor, bool bTextChanged, bool bFirst) const override;

private:
    class Watcher;
    std::unique_ptr<Watcher> m_pWatcher;
    std::function<bool()> m_bInside;
    std::function<void()> m_look;
    std::atomic<bool> m_bSeen{false};
    bool m_bLooking = false;
};

}  // namespace test
}  // namespace fc

#define REQUIRE_DISPLAY()                                       \
    if (!fc::test::HasDisplay()) {                              \
        GTEST_SKIP() << "needs a display (run under xvfb-run)"; \
    }
