// The print actions over the fake flat API: the transform fields (sizes
// with and without uniform scaling, tiny sizes ignored, the turn as X-Y-Z
// Euler angles), hollowing and thickening with the current values, leaving
// with a remembered answer; the printer makers' programs (the table's
// lookup, version texts, argument lists, a missing program, two objects
// handed over as one file to a stand-in program that records its
// arguments); the slicer hand-off to a stand-in slicer (the g-code's name,
// paths with spaces and a quote in the start code passed intact, the
// position, an empty g-code, the private folder gone afterwards); file
// names and the save dialog's start folder. The strength analysis on the
// work runner, shown when done, its cancel keeping the colours.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <deque>
#include <future>
#include <functional>
#include <string>
#include <vector>

#include "PrintToolScene.h"
#include "ProgramFolder.h"
#include "base/ProgressMonitor.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PrinterSoftware.h"
#include "prx/model/PrintersData.h"
#include "prx/services/OctoprintAPI.h"
#include "prx/services/SlicerSettings.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"
#include "sys/OptionsDialog.h"
#include "sys/SettingsLock.h"

namespace prx {
namespace {

// Answers boxes from a queue (-1 when empty) and keeps what they showed;
// options dialogs are counted and closed.
class AnsweringBoxes : public fc::IModalBoxPresenter, public fc::IOptionsDialogPresenter
{
public:
    // Each setter hands back the presenter it replaces, and the pair is kept for the destructor.
    // While an object of this class lives, boxes and options dialogs go to its two Run methods
    // instead of to a user.
    AnsweringBoxes()
        : m_pPreviousBoxes(fc::SetModalBoxPresenter(this)), m_pPreviousOptions(fc::SetOptionsDialogPresenter(this))
    {
    }
    ~AnsweringBoxes() override
    {
        // Put back here so that a box shown after the test's scope ends does not reach a destroyed
        // object. Nested presenters must therefore end in reverse order of creation, as locals do.
        fc::SetModalBoxPresenter(m_pPreviousBoxes);
        fc::SetOptionsDialogPresenter(m_pPreviousOptions);
    }
    int Run(const fc::ModalBoxRequest& request) override
    {
        // Recorded before the queue is looked at, so a box without a queued answer is still seen
        // by the test. Heading and text become one string, "3D Print / You need ...", which tests
        // compare in a single step.
        vShown.push_back((request.sHeading + " / " + request.sText).toStdString());
        vCaptions.push_back(request.vCaptions);
        if (qAnswers.empty()) {
            return -1;
        }
        // Answers are used up in order, one for each box; a test that expects two boxes and queues
        // one answer gets -1 for the second.
        const int n = qAnswers.front();
        qAnswers.pop_front();
        return n;
    }
    int Run(fc::OptionsDialogRequest&, bool&) override
    {
        // Neither the request nor the flag is touched, so the caller sees a dialog that was closed
        // without a choice.
        ++nOptionDialogs;
        return -1;
    }

    std::vector<std::string> vShown;
    // Run appends to this list and to vShown together, so the same index means the same box as
    // long as a test does not clear just one of them.
    std::vector<QStringList> vCaptions;
    std::deque<int> qAnswers;
    int nOptionDialogs = 0;

private:
    // Not owned, only held to be put back.
    fc::IModalBoxPresenter* m_pPreviousBoxes;
    fc::IOptionsDialogPresenter* m_pPreviousOptions;
};

// The installed programs' records a test gives.
class StandInRegistry : public VendorRegistry
{
public:
    QString Value(const QString& sKey, const QString& sName) const override
    {
        // Tests fill the map under the same joined form, key, then '|', then value name. A record
        // that was not given reads as a null string, as if the program were not installed.
        const auto found = values.find(sKey + QLatin1Char('|') + sName);
        return found != values.end() ? found->second : QString();
    }
    // The key is ignored: whichever key is asked for, the same folder names come back.
    QStringList ValueNames(const QString&) const override { return folders; }

    std::map<QString, QString> values;
    QStringList folders;
};

// A shell script at NAME in the programs' folder that writes its arguments,
// each ended by a NUL, to the record file, then runs the tail. Its path;
// empty (the reason in the folder's error) when it cannot be started.
QString WriteStandIn(testsupport::ProgramFolder& programs, const QString& sName, const QString& sRecord,
                     const QString& sTail = QString())
{
    // The arguments go to a ".part" file first and are renamed at the very end. A reader that
    // waits for the record's name to exist therefore never sees a half-written one, and knows that
    // the tail has run too.
    const std::string sPart = testsupport::ShellQuoted((sRecord + ".part").toStdString());
    // printf repeats its format for each argument, so "a b" and "c" are written as "a b", NUL,
    // "c", NUL. An argument cannot contain a NUL, which makes it the one separator that keeps
    // spaces, quotes and line breaks intact. A failing tail does not stop the script, so the
    // record still gets its final name.
    return QString::fromStdString(programs.WriteProgram(
        sName.toStdString(), "#!/bin/sh\nprintf '%s\\0' \"$@\" > " + sPart + "\n" + sTail.toStdString() + "\nmv " +
                                 sPart + " " + testsupport::ShellQuoted(sRecord.toStdString()) + "\n"));
}

// The recorded arguments; waits (bounded) for a program not waited for.
QStringList RecordedArguments(const QString& sRecord)
{
    QElapsedTimer clock;
    clock.start();
    // Pending Qt events are handled while waiting, so work queued on this thread goes on. After 20
    // seconds the loop gives up; the open below then fails and the caller gets an empty list.
    while (!QFileInfo::exists(sRecord) && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QFile file(sRecord);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray sAll = file.readAll();
    // The size is passed because the data holds NULs, at which a plain C string would end. As the
    // last argument is ended by a NUL too, the split yields one empty piece too many: "-v", "-p"
    // and "" for two arguments. The next line drops it.
    QStringList v = QString::fromUtf8(sAll.constData(), sAll.size()).split(QChar(0));
    v.removeLast();
    return v;
}

// Fixture with a fixed clock, a discarded software table and at most one handler, whose field
// signals are mirrored into arrays the tests can read.
class PRXActionHandlerTest : public test::PrintToolScene
{
protected:
    void SetUp() override
    {
        test::PrintToolScene::SetUp();
        // The table is shared by the whole process. Discarding it before and after each test keeps
        // the rows built from one test's registry out of the next test.
        DiscardPrinterSoftwareTable();
        // Generated file names carry this time: 24 March 2016, 14:25:01 shows up as
        // "240316_142501" in one name and "24Mar16_142501" in another.
        PRXActionHandler::SetClock([] { return QDateTime(QDate(2016, 3, 24), QTime(14, 25, 1)); });
    }
    void TearDown() override
    {
        // The handler goes first, while the scene that its tool works on still exists; the base
        // class takes that scene down last.
        m_pHandler.reset();
        PRXActionHandler::SetClock({});
        DiscardPrinterSoftwareTable();
        test::PrintToolScene::TearDown();
    }

    // Replaces the handler of an earlier call, so a reference returned before is no longer valid
    // afterwards. The lambdas capture the fixture; their connections end with the handler, which
    // the fixture owns and resets in TearDown.
    PRXActionHandler& Handler(const std::shared_ptr<PRXTool>& pTool)
    {
        m_pHandler = std::make_unique<PRXActionHandler>(pTool);
        QObject::connect(m_pHandler.get(), &PRXActionHandler::Tool_onScaleChangedX, [this](double d) { m_vSize[0] = d; });
        QObject::connect(m_pHandler.get(), &PRXActionHandler::Tool_onScaleChangedY, [this](double d) { m_vSize[1] = d; });
        QObject::connect(m_pHandler.get(), &PRXActionHandler::Tool_onScaleChangedZ, [this](double d) { m_vSize[2] = d; });
        QObject::connect(m_pHandler.get(), &PRXActionHandler::Tool_onRotateChangedX, [this](double d) { m_vTurn[0] = d; });
        QObject::connect(m_pHandler.get(), &PRXActionHandler::Tool_onRotateChangedY, [this](double d) { m_vTurn[1] = d; });
        QObject::connect(m_pHandler.get(), &PRXActionHandler::Tool_onRotateChangedZ, [this](double d) { m_vTurn[2] = d; });
        return *m_pHandler;
    }
    // The active printer: one of the fake's, made the database's too.
    void UsePrinter(const std::string& sName, double dWidth = 200, double dDepth = 150, double dHeight = 100)
    {
        Fake().AddPrinter(sName, dWidth, dDepth, dHeight);
        Fake().sActivePrinter = sName;
        // Discarded after the printer was added to the fake, so that the Instance() call that
        // follows starts from a new database in which the name can be found. The bed is set up
        // last, once the active printer is known.
        PrintersData::DiscardInstance();
        PrintersData::Instance()->SetActivePrinter(QString::fromStdString(sName), false);
        InitializePrinterBed();
    }

    std::unique_ptr<PRXActionHandler> m_pHandler;
    // The last value each size field was told to show, in the order X, Y, Z; m_vTurn does the same
    // for the angles in degrees. Both keep old values until a signal arrives, so tests overwrite
    // them first when they must prove a refresh.
    double m_vSize[3] = {0, 0, 0};
    double m_vTurn[3] = {0, 0, 0};
};

// ---- transform fields --------------------------------------------------------------------

TEST_F(PRXActionHandlerTest, ASizeFieldScalesTheSelectionUniformlyOrOneAxisAndTinySizesChangeNothing)
{
    // Starting from 10 x 20 x 30, Y = 40 is a factor of 2: uniform scaling gives 20 x 40 x 60,
    // otherwise Y alone changes. The last two rows are too small to be taken as sizes and must
    // leave the selection as it was.
    const struct
    {
        bool bUniform;
        double dY;
        double vExpected[3];
    } cases[] = {
        {true, 40.0, {20, 40, 60}},
        {false, 40.0, {10, 40, 30}},
        {true, 0.0005, {10, 20, 30}},
        {true, 0.0, {10, 20, 30}},
    };
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 20, 30));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    PRXActionHandler& handler = Handler(pTool);
    for (const auto& c : cases) {
        // Reset for every row, since the scaling of the row before would otherwise carry over into
        // the factor.
        pTool->SetSelectionSize(Wm4::Vector3f(10, 20, 30));
        handler.onUniformScaleToggle(c.bUniform);
        // No size can be -1, so the check below fails for any field that is not told its value
        // again. This covers refused input as well: after 0.0005 the Y field must go back to 20.
        m_vSize[0] = m_vSize[1] = m_vSize[2] = -1;
        handler.onScaleChangedY(c.dY);
        const Wm4::Vector3f vSize = pTool->GetSelectionSize();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(vSize[k], c.vExpected[k], 1e-4) << "Y " << c.dY << " uniform " << c.bUniform << " axis " << k;
            EXPECT_NEAR(m_vSize[k], c.vExpected[k], 1e-4) << "shown, axis " << k;
        }
    }
}

TEST_F(PRXActionHandlerTest, TheTurnShowsAsXYZEulerAnglesAndSettingXKeepsY)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 20, 30));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    PRXActionHandler& handler = Handler(pTool);
    // A quarter turn about Y is the singular case for X-Y-Z angles: many pairs of X and Z describe
    // the same turn. The expected answer is the one that leaves Z at 0.
    pTool->SetRotation(Wm4::Matrix3f(Wm4::Vector3f(0, 1, 0), float(3.14159265358979 / 2)));
    // The turn was set on the tool and not through a field, so the handler is told to read it and
    // send out the angles.
    handler.RefreshTransformFields();
    EXPECT_NEAR(m_vTurn[0], 0.0, 1e-3);
    EXPECT_NEAR(m_vTurn[1], 90.0, 1e-3);
    EXPECT_NEAR(m_vTurn[2], 0.0, 1e-3);

    handler.onRotateChangedX(30.0);
    handler.RefreshTransformFields();
    EXPECT_NEAR(m_vTurn[1], 90.0, 1e-2);
    EXPECT_NEAR(m_vTurn[2], 0.0, 1e-2);
    // At Y = 90 degrees X and Z turn about one axis: the angle shows on X.
    EXPECT_NEAR(m_vTurn[0], 30.0, 1e-2);
}

TEST_F(PRXActionHandlerTest, HollowAndThickenWithTheCurrentValuesOnlyAnnounce)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 20, 30));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    PRXActionHandler& handler = Handler(pTool);
    int nAnnounced = 0;
    const xgm::ScopedSignalConnection announced = pTool->m_sigBrackwaterStateModified.Connect([&] { ++nAnnounced; });
    int nEvents = 0;
    const xgm::ScopedSignalConnection events =
        kelGA::CommandWithParamsSignal().Connect([&](std::string, kelGA::CMD_PARAMS) { ++nEvents; });
    // Emptied after the tool has started, so that the log holds only what the next call asks of
    // the flat API.
    Fake().vLog.clear();
    // Passing back the handler's own amounts with both switches off changes nothing. Listeners
    // must still hear of it once, but no event is sent and no geometry work is started.
    handler.onUpdateHollowThicken(false, false, handler.GetHollowAmountMM(), handler.GetThickenAmountMM());
    EXPECT_EQ(nAnnounced, 1);
    EXPECT_EQ(nEvents, 0);
    // The message after an assertion is evaluated only when it fails, so front() is reached only
    // with an entry in the log.
    EXPECT_TRUE(Fake().vLog.empty()) << Fake().vLog.front();

    // Now there is a real change, hollowing with 2.0 mm. The count of 1 after it also shows that
    // the earlier call sent no event.
    handler.onUpdateHollowThicken(true, false, 2.0, handler.GetThickenAmountMM());
    EXPECT_EQ(nEvents, 1);
    EXPECT_TRUE(pTool->IsHollowed(pTool->GetPrintObjects().front()));
}

TEST_F(PRXActionHandlerTest, LeavingWithARememberedYesAsksNothing)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 20, 30));
    PRXActionHandler& handler = Handler(Start());
    int nLeft = 0;
    const xgm::ScopedSignalConnection left = handler.m_sigLeavePreview.Connect([&] { ++nLeft; });
    AnsweringBoxes boxes;
    Config::GetInstance()->SetDialogActiveOption(2, QStringLiteral("Ask"));
    EXPECT_FALSE(handler.onBackToFennic()) << "closed: stays";
    EXPECT_EQ(boxes.nOptionDialogs, 1);
    Config::GetInstance()->SetDialogActiveOption(2, QStringLiteral("Yes"));
    EXPECT_TRUE(handler.onBackToFennic());
    EXPECT_EQ(boxes.nOptionDialogs, 1);
    EXPECT_EQ(nLeft, 1);
}

// ---- the panel's other actions -----------------------------------------------------------

// Slots that reach one placement or UI step of the tool: what each leaves behind.
TEST_F(PRXActionHandlerTest, PlacementAndViewSlotsReachTheirToolOperation)
{
    // Each row pairs a slot with a check on the state it leaves behind; the check also receives
    // how often the widget's toggle signal fired.
    const struct
    {
        const char* pName;
        void (PRXActionHandler::*slot)();
        std::function<bool(PRXTool&, int nToggles)> done;
    } cases[] = {
        {"fit to build volume", &PRXActionHandler::onFitToBuildVolume,
         [](PRXTool& tool, int) {
             // The box is added 30 high along this axis. A height above 31 can only come from
             // scaling, with enough margin to rule out rounding.
             const Wm4::AxisAlignedBox3f box = test::BoundsOf(tool.GetPrintObjects());
             return box.Max[2] - box.Min[2] > 31.0f;
         }},
        {"move to platform", &PRXActionHandler::onMoveToPrintPlatform,
         [](PRXTool& tool, int) { return tool.GetSavedPlacementState() == 1; }},
        {"transform toggle", &PRXActionHandler::onTransformToggle,
         [](PRXTool& tool, int nToggles) { return nToggles == 1 && !tool.HasPendingTransform(); }},
    };
    for (const auto& c : cases) {
        // Every row starts from an empty scene. The tool is ended before the objects it works on
        // are removed, and nothing from the previous row can satisfy this row's check.
        Manager()->CancelAllTools(false);
        for (const std::shared_ptr<fc::SceneObject>& pObject : Scene().GetObjects()) {
            Scene().RemoveSceneObject(pObject);
        }
        Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 20, 30));
        const std::shared_ptr<PRXTool> pTool = Start();
        ASSERT_NE(pTool, nullptr) << c.pName;
        PRXActionHandler& handler = Handler(pTool);
        // Moves the selection by one unit first, so that each slot starts from a placement changed
        // since the tool opened. The toggle row then expects that no transform is left pending.
        pTool->SetPosition(pTool->GetPosition() + Wm4::Vector3f(1, 0, 0));
        int nToggles = 0;
        const xgm::ScopedSignalConnection toggled = handler.m_sigToggleTransformWidget.Connect([&] { ++nToggles; });
        (handler.*c.slot)();
        EXPECT_TRUE(c.done(*pTool, nToggles)) << c.pName;
    }
}

TEST_F(PRXActionHandlerTest, RepairSupportsAnalysesAndUnitsRunTheToolsOperations)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 20, 30));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    PRXActionHandler& handler = Handler(pTool);
    AnsweringBoxes boxes;
    int nRepaints = 0;
    const xgm::ScopedSignalConnection repainted = handler.m_sigRepaintView.Connect([&] { ++nRepaints; });
    // Connected before the repair, so the size of 1 checked after the support step also shows that
    // repairing sent no event on this signal.
    std::vector<std::string> vEvents;
    const xgm::ScopedSignalConnection events =
        kelGA::CommandSignal().Connect([&](std::string sEvent) { vEvents.push_back(sEvent); });

    handler.onRepairSelection();
    EXPECT_EQ(nRepaints, 1);
    EXPECT_EQ(pTool->GetSelectionRepairState(), 1);

    // The fake's printer prints by extrusion: the overhang tool looks at the
    // box, finds nothing to support and says so.
    handler.onSupportStructure();
    ASSERT_EQ(vEvents.size(), 1u);
    EXPECT_EQ(vEvents[0], "Fennic.PRX.FCAutoSupports");
    ASSERT_EQ(boxes.vShown.size(), 1u);
    EXPECT_EQ(boxes.vShown[0], "No Overhangs! / This mesh has no overhangs that need to be supported");
    // The expected box is taken out here because the loop at the end reports everything still in
    // the list as a failure.
    boxes.vShown.clear();
    handler.onRemoveSupports();
    EXPECT_FALSE(handler.SelectionHasSupports());

    handler.onStrengthAnalysis();
    EXPECT_TRUE(handler.IsStrengthDisplayOn());
    EXPECT_TRUE(pTool->IsStrengthValid());
    // Fitting changes the model's size, so a strength result worked out before no longer applies:
    // the display must switch off and the result must become invalid.
    handler.onFitToBuildVolume();
    EXPECT_FALSE(handler.IsStrengthDisplayOn());
    EXPECT_FALSE(pTool->IsStrengthValid());

    int nMassWidgets = 0;
    const xgm::ScopedSignalConnection mass = handler.m_sigShowMassProperties.Connect([&] { ++nMassWidgets; });
    handler.onStabilityAnalysis();
    EXPECT_EQ(nMassWidgets, 1);
    EXPECT_TRUE(pTool->IsStabilityAnalysisOn());
    handler.onSlicingAnalysis();
    EXPECT_TRUE(pTool->IsSlicingAnalysisOn());

    // Centimetres: the fields show the same sizes again, the tool keeps its objects.
    m_vSize[0] = m_vSize[1] = m_vSize[2] = -1;
    handler.onUnitsChanged(1);
    EXPECT_GT(m_vSize[2], 0.0);
    EXPECT_EQ(pTool->GetPrintObjects().size(), 1u);
    // None of the steps since the list was cleared may show a box; each one that did is reported
    // with its text.
    for (const std::string& sShown : boxes.vShown) {
        ADD_FAILURE() << sShown;
    }
}

// Cancels itself once the work reports its first step past the start.
class CancellingMonitor : public xgm::ProgressMonitor
{
public:
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned nStep) override
    {
        // Step 0 is let through, so the cancel comes when the work is already under way and not
        // before it has begun.
        if (nStep > 0) {
            Cancel();
        }
    }
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
};

// The colours of all vertices as one flat list, four floats each, in the order of their IDs. Two
// lists are equal only when the vertex count and every float match exactly, so a single recoloured
// vertex shows up.
std::vector<float> VertexColors(const fc::MeshSO& object)
{
    std::vector<float> vColors;
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    Wm4::Vector4f c;
    // The maximum is an upper bound and not a count: IDs can have gaps, which IsVertex skips.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            mesh.GetVertexColor(v, c);
            vColors.insert(vColors.end(), {c[0], c[1], c[2], c[3]});
        }
    }
    return vColors;
}

TEST_F(PRXActionHandlerTest, TheStrengthAnalysisRunsOnTheWorkRunnerAndItsCancelKeepsColoursAndDisplay)
{
    const auto pBox = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 20, 30));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    PRXActionHandler& handler = Handler(pTool);
    int nRepaints = 0;
    const xgm::ScopedSignalConnection repainted = handler.m_sigRepaintView.Connect([&] { ++nRepaints; });
    // The main window's runner: the work on a thread of its own while the caller waits.
    bool bCancel = false;
    int nRuns = 0;
    // get() blocks until the work is done and passes on its result, or its exception. That is also
    // why the lambdas may capture locals by reference: none of them goes out of scope while the
    // other thread runs.
    handler.SetWorkRunner([&](const std::function<bool(xgm::ProgressMonitor*)>& work) {
        ++nRuns;
        return std::async(std::launch::async, [&] {
                   // The monitor lives on the worker's stack for just this run. Without a cancel
                   // the work receives a null monitor and must run to its end without one.
                   CancellingMonitor cancelling;
                   return work(bCancel ? &cancelling : nullptr);
               }).get();
    });
    // Taken before any analysis, as the colours that both the cancelled run and the end of the
    // display must give back exactly.
    const std::vector<float> vPlain = VertexColors(*pBox);
    const uint32_t nHistory = History()->GetSize();

    // The cancelled run comes first, while the box still wears its own colours; the full run
    // afterwards shows that a cancel leaves nothing behind that would block the next analysis.
    bCancel = true;
    handler.onStrengthAnalysis();
    EXPECT_EQ(nRuns, 1);
    EXPECT_FALSE(handler.IsStrengthDisplayOn());
    EXPECT_FALSE(pTool->IsStrengthValid());
    EXPECT_EQ(VertexColors(*pBox), vPlain);
    // The view is repainted once after a cancelled run too, just as after a finished one.
    EXPECT_EQ(nRepaints, 1);

    bCancel = false;
    handler.onStrengthAnalysis();
    EXPECT_EQ(nRuns, 2);
    EXPECT_TRUE(handler.IsStrengthDisplayOn());
    EXPECT_TRUE(pTool->IsStrengthValid());
    EXPECT_NE(VertexColors(*pBox), vPlain) << "the box shows its strength colours";
    EXPECT_EQ(nRepaints, 2);
    EXPECT_EQ(History()->GetSize(), nHistory) << "an analysis is no undo step";

    // Leaving the display puts the box's own colours back.
    handler.onFitToBuildVolume();
    EXPECT_EQ(VertexColors(*pBox), vPlain);
}

TEST_F(PRXActionHandlerTest, AnOctoPrintOutcomeShowsItsBox)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 20, 30));
    // The returned handler is not used. It only has to exist, so that it is there when the
    // upload's outcome is announced.
    Handler(Start());
    AnsweringBoxes boxes;
    QTemporaryDir folder;
    // The folder is new and nothing was written to it, so the upload fails on the missing file.
    // The box is checked without running the event loop, so the outcome has to arrive within this
    // call.
    OctoprintAPI::Instance()->UploadGCodeFile(QStringLiteral("Bench"), folder.filePath(QStringLiteral("gone.gcode")));
    ASSERT_EQ(boxes.vShown.size(), 1u);
    EXPECT_NE(boxes.vShown[0].find("Gcode file does not exist"), std::string::npos) << boxes.vShown[0];
}

// The open dialog's caption, folder and filter; a chosen file reaches the main window.
class RecordingOpenDialog : public fc::IFileDialogPresenter
{
public:
    RecordingOpenDialog() : m_pPrevious(fc::SetFileDialogPresenter(this)) {}
    ~RecordingOpenDialog() override { fc::SetFileDialogPresenter(m_pPrevious); }
    QString GetOpenFileName(QWidget*, const QString& sTitle, const QString& sFolder, const QString& sFilter) override
    {
        // Title and filter are joined by '|' so that one comparison covers both. The folder is
        // kept apart because it depends on the machine and is only checked for being a directory.
        sShown = sTitle + QLatin1Char('|') + sFilter;
        sStartFolder = sFolder;
        return sAnswer;
    }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }

    QString sShown;
    QString sStartFolder;
    QString sAnswer;

private:
    fc::IFileDialogPresenter* m_pPrevious;
};

TEST_F(PRXActionHandlerTest, OpeningAsksForAModelAndHandsOnOnlyAnExistingFile)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 20, 30));
    PRXActionHandler& handler = Handler(Start());
    std::vector<QString> vOpened;
    const xgm::ScopedSignalConnection opened = handler.m_sigOpenModel.Connect([&](QString s) { vOpened.push_back(s); });
    QTemporaryDir folder;
    const QString sModel = folder.filePath(QStringLiteral("part one.stl"));
    QFile file(sModel);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Closed without content: an empty file is enough here, because the handler is expected to
    // check that the file exists and to leave reading it to the receiver of the signal.
    file.close();
    RecordingOpenDialog dialog;
    // In turn: a dialog closed without a choice, a path with no file behind it, and an existing
    // file with a space in its name. Only the last may reach the signal, hence exactly one entry
    // below.
    for (const QString& sAnswer : {QString(), folder.filePath(QStringLiteral("gone.stl")), sModel}) {
        dialog.sAnswer = sAnswer;
        handler.onOpen();
    }
    EXPECT_EQ(dialog.sShown, QStringLiteral("Open model|All Files (*.fnx *.obj *.ply *.stl *.amf)"));
    EXPECT_TRUE(QFileInfo(dialog.sStartFolder).isDir()) << dialog.sStartFolder.toStdString();
    ASSERT_EQ(vOpened.size(), 1u);
    EXPECT_EQ(vOpened[0], sModel);
}

// ---- printer makers' programs ----------------------------------------------------------------

TEST(PrinterSoftwareTest, APrinterNameFindsTheFirstRowWhoseBrandItHolds)
{
    DiscardPrinterSoftwareTable();
    BuildPrinterSoftwareTable(StandInRegistry());
    // The brand may stand anywhere in the printer's name, and upper or lower case does not matter,
    // as the first row shows. The fifth row finds a brand and still returns false, unlike the
    // last, where no brand is found at all.
    const struct
    {
        const char* pPrinter;
        bool bFound;
        const char* pBrand;
    } cases[] = {
        {"MakerBot Replicator 2", true, "Makerbot"}, {"Stratasys uPrint SE", true, "uPrint"},
        {"Dimension Elite", true, "Dimension"},     {"Dremel Makerbot Hybrid", true, "Makerbot"},
        {"Objet Eden 260", false, "Objet"},         {"Desk Printer", false, ""},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so that a brand left by the previous lookup cannot pass for this
        // one's.
        PrinterSoftwareInfo info;
        EXPECT_EQ(FindPrinterSoftware(QLatin1String(c.pPrinter), info), c.bFound) << c.pPrinter;
        EXPECT_EQ(info.m_sBrand.toStdString(), c.pBrand) << c.pPrinter;
    }
    PrinterSoftwareInfo uprint;
    PrinterSoftwareInfo dimension;
    FindPrinterSoftware(QStringLiteral("Stratasys uPrint SE"), uprint);
    FindPrinterSoftware(QStringLiteral("Dimension Elite"), dimension);
    // Two brands may lead to the same application; each has its own row.
    EXPECT_EQ(uprint.m_sApplication, dimension.m_sApplication);
    DiscardPrinterSoftwareTable();
}

TEST(PrinterSoftwareTest, VersionTextsComparePieceByPiece)
{
    // The result is 1 when the second version is newer, -1 when the first is and 0 when they are
    // equal. Missing pieces count as 0, so "2.4" equals "2.4.0", and an empty text is older than
    // any real version. "10.0" against "9.9" gives -1 because pieces compare as numbers; as text,
    // "10" would sort before "9".
    const struct
    {
        const char* a;
        const char* b;
        int n;
    } cases[] = {{"2.4.1.61", "2.4.1.62", 1}, {"2.5", "2.4.1.62", -1}, {"2.4.1.62.0", "2.4.1.62", 0},
                 {"", "2.4.1.62", 1},         {"2.4", "2.4.0", 0},        {"10.0", "9.9", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CompareVersions(QLatin1String(c.a), QLatin1String(c.b)), c.n) << c.a << " vs " << c.b;
    }
}

TEST(PrinterSoftwareTest, InsightGetsItsOptionBeforeTheFileAndFoldersAreFoundByTheirTail)
{
    StandInRegistry registry;
    // Both folders contain the text searched for, but the first one listed goes on into a
    // subfolder. The search must pass over it and return the second, so being listed first is not
    // enough.
    registry.folders = QStringList{QStringLiteral("C:\\Program Files\\Dimension\\CatalystEX 4.4\\Client\\"),
                        QStringLiteral("C:\\Program Files\\Dimension\\CatalystEX 4.4\\")};
    const QString sKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders");
    EXPECT_EQ(FindInstallerFolder(registry, sKey, QStringLiteral("Program Files\\Dimension\\CatalystEX"), 5),
              registry.folders[1]);
    DiscardPrinterSoftwareTable();
    BuildPrinterSoftwareTable(registry);
    PrinterSoftwareInfo fortus;
    ASSERT_TRUE(FindPrinterSoftware(QStringLiteral("Stratasys Fortus 250mc"), fortus));
    // The command line is one string, so the path with its space needs quotes. In the argument
    // list the path is an element of its own and must carry none, or the program would look for a
    // file with quotes in its name.
    EXPECT_EQ(PrinterSoftwareCommandLine(fortus, QStringLiteral("/tmp/a b.stl")), QStringLiteral(" -STLmm  \"/tmp/a b.stl\""));
    EXPECT_EQ(PrinterSoftwareArguments(fortus, QStringLiteral("/tmp/a b.stl")),
              (QStringList{QStringLiteral("-STLmm"), QStringLiteral("/tmp/a b.stl")}));
    PrinterSoftwareInfo dimension;
    ASSERT_TRUE(FindPrinterSoftware(QStringLiteral("Dimension Elite"), dimension));
    // The folder found by its tail comes back with forward slashes, followed by the program's
    // place inside it.
    EXPECT_EQ(dimension.m_sProgramPath, QStringLiteral("C:/Program Files/Dimension/CatalystEX 4.4/nt/CatalystEX.exe"));
    DiscardPrinterSoftwareTable();
}

TEST_F(PRXActionHandlerTest, WithoutTheMakersProgramTheSendOffersItsPageOrAFile)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    PRXActionHandler& handler = Handler(Start());
    AnsweringBoxes boxes;
    // An index into the captions checked below: 2 is "Cancel", so the test neither opens a page
    // nor writes a file.
    boxes.qAnswers = {2};
    handler.onSendToPrinter();
    ASSERT_EQ(boxes.vShown.size(), 1u);
    EXPECT_EQ(boxes.vShown[0], "3D Print / You need VozivEzir to 3D print from this computer.");
    EXPECT_EQ(boxes.vCaptions[0], (QStringList{QStringLiteral("Get"), QStringLiteral("Save to file"),
                                               QStringLiteral("Cancel")}));
}

TEST_F(PRXActionHandlerTest, TwoObjectsReachTheMakersProgramAsOneCombinedThingFile)
{
    QTemporaryDir folder;
    const QString sRecord = folder.filePath(QStringLiteral("arguments"));
    testsupport::ProgramFolder programs("MakersProgram");
    // The space in "Make Bot" is deliberate: the program must start even though its path would
    // fall apart if split at spaces.
    ASSERT_FALSE(WriteStandIn(programs, QStringLiteral("Make Bot/Vozivezir/VozivEzir.exe"), sRecord).isEmpty())
        << programs.Error();
    StandInRegistry registry;
    registry.values[QStringLiteral("SOFTWARE\\Wow6432Node\\Makerbot|InstallPath")] =
        QString::fromStdString(programs.File("Make Bot"));
    // Has to come before the send, which looks the program up in this table, and after SetUp,
    // which discards it.
    BuildPrinterSoftwareTable(registry);
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    Add(Wm4::Vector3f(20, 0, 0), Wm4::Vector3f(30, 10, 10));
    PRXActionHandler& handler = Handler(Start());
    AnsweringBoxes boxes;
    handler.onSendToPrinter();
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    // The send does not wait for the program to finish, so the record is waited for here.
    const QStringList vArguments = RecordedArguments(sRecord);
    // Two objects in the scene, yet a single argument: they must have been combined into one file.
    ASSERT_EQ(vArguments.size(), 1);
    EXPECT_TRUE(vArguments[0].endsWith(QStringLiteral("/Fennic-3DPrint240316_142501_combined.thing")))
        << vArguments[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(vArguments[0])) << "kept for the program";
    // Neither the group nor others may read the folder that holds the model.
    EXPECT_EQ(QFileInfo(QFileInfo(vArguments[0]).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0)
        << "a folder of this user's";
}

// ---- the slicer hand-off -----------------------------------------------------------------------

class SlicerHandOffTest : public PRXActionHandlerTest
{
protected:
    void SetUp() override
    {
        PRXActionHandlerTest::SetUp();
        // The space tests that paths are not split. The dot sits in the folder's name, where code
        // that looks for a file suffix in the whole path would find the wrong one.
        m_sTemp = m_Folder.filePath(QStringLiteral("temp dir.with dot"));
        QDir().mkpath(m_sTemp);
        m_sOldTemp = qgetenv("TMPDIR");
        // Qt takes its temporary folder from TMPDIR on Unix. Pointing it to a folder of this test
        // lets the tests see exactly what the hand-off creates and leaves there.
        qputenv("TMPDIR", m_sTemp.toUtf8());
        m_sSlicerFolder = QString::fromStdString(m_Programs.File("slicer folder"));
        qputenv("_CuraEngine", m_sSlicerFolder.toUtf8());
        m_sRecord = m_Folder.filePath(QStringLiteral("arguments"));
        // The profile of printers of unknown make, at (100000, 100000) and
        // with a quote in its start code.
        QFile source(QString::fromUtf8(FENNIC_SOURCE_ROOT) + QStringLiteral("/Src/fennic/resources/prx/printers/standard.ini"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray sText = source.readAll();
        // A replacement that finds nothing leaves the text as it is, so these lines depend on how
        // the source profile is spelled. The position check in the first slicer test counts on
        // 100000.
        sText.replace("posx = 50000", "posx = 100000").replace("posy = 50000", "posy = 100000");
        sText.replace("startCode = ", "startCode = M117 \"Fennic\" start \\\n");
        const QString sProfile = QString::fromStdString(SlicerSettings::GetProfilePath("Desk Printer"));
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(sProfile).path());
        QFile profile(sProfile);
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope at the end of SetUp, so the whole profile
        // is on disk before a test slices.
        profile.write(sText);
    }
    void TearDown() override
    {
        qputenv("TMPDIR", m_sOldTemp);
        qunsetenv("_CuraEngine");
        PRXActionHandlerTest::TearDown();
    }
    // The slicer writes g-code at the "-o" path (or nothing).
    void WriteSlicer(bool bWrites)
    {
        // The loop remembers the previous argument; when that was "-o", the current one is the
        // output path and receives one line of g-code. Without the tail, no g-code file is made at
        // all. A failed ASSERT only leaves this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_FALSE(WriteStandIn(m_Programs, QStringLiteral("slicer folder/CuraEngine"), m_sRecord,
                                  bWrites ? QStringLiteral("prev=\nfor a in \"$@\"; do [ \"$prev\" = -o ] && "
                                                           "printf 'G1 X0\\n' > \"$a\"; prev=$a; done")
                                          : QString())
                         .isEmpty())
            << m_Programs.Error();
    }
    QString Argument(const QStringList& v, const QString& sBefore)
    {
        // Gives the argument that follows the first match, or a null string when there is no match
        // or nothing follows it.
        const int i = v.indexOf(sBefore);
        return i >= 0 && i + 1 < v.size() ? v[i + 1] : QString();
    }

    // Removed with everything in it when the fixture is destroyed, which is after TearDown has
    // run.
    QTemporaryDir m_Folder;
    testsupport::ProgramFolder m_Programs{"SlicerHandOff"};
    QString m_sTemp, m_sSlicerFolder, m_sRecord;
    QByteArray m_sOldTemp;
};

TEST_F(SlicerHandOffTest, TheSlicerGetsEveryPathAndCodeIntactAndTheFilesGoAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(WriteSlicer(true));
    UsePrinter("Desk Printer");
    Add(Wm4::Vector3f(-1, 0, -3), Wm4::Vector3f(4, 5, -1));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    PRXActionHandler& handler = Handler(pTool);
    AnsweringBoxes boxes;
    boxes.qAnswers = {2};  // let the printer decide
    handler.SliceAndSend();
    const QStringList v = RecordedArguments(m_sRecord);
    ASSERT_FALSE(v.isEmpty());
    EXPECT_EQ(v.mid(0, 2), (QStringList{QStringLiteral("-v"), QStringLiteral("-p")}));
    const QString sGCode = Argument(v, QStringLiteral("-o"));
    EXPECT_EQ(QFileInfo(sGCode).fileName(), QStringLiteral("Fennic-3DPrint_24Mar16_142501.gcode"));
    // Shows that the output lies below this test's temporary folder, with the space and the dot in
    // its path unharmed.
    EXPECT_TRUE(sGCode.startsWith(m_sTemp + QLatin1Char('/'))) << sGCode.toStdString();
    EXPECT_EQ(QFileInfo(v.last()).fileName(), QStringLiteral("Fennic-3DPrint.stl"));
    // The pattern is tied to the start of an argument. One match means that the code came through
    // as a single argument with its quotes, not cut at a space or a quote.
    const QStringList vStart = v.filter(QRegularExpression(QStringLiteral("^startCode=M117 \"Fennic\" start")));
    EXPECT_EQ(vStart.size(), 1) << v.join('|').toStdString();
    // Follows from the queued answer 2; in the next test the answer 1 gives supportEverywhere=0.
    EXPECT_TRUE(v.contains(QStringLiteral("supportEverywhere=1")));
    // The position takes the objects' centre times 10000, in scene units.
    const Wm4::AxisAlignedBox3f box = test::BoundsOf(pTool->GetPrintObjects());
    // For bounds of -1 to 4 in X and -3 to -1 in Z, the centre is 1.5 and -2. That gives posx =
    // 15000 + 100000 = 115000 and posy = 100000 + 20000 = 120000; scene Z counts against the bed's
    // Y, hence the minus.
    const float cx = (box.Min[0] + box.Max[0]) / 2, cz = (box.Min[2] + box.Max[2]) / 2;
    EXPECT_TRUE(v.contains(QStringLiteral("posx=%1").arg(int(cx * 10000.0f + 100000.0f))));
    EXPECT_TRUE(v.contains(QStringLiteral("posy=%1").arg(int(100000.0f - cz * 10000.0f))));
    // The private folder is gone; the upload to a printer the client does
    // not list fails through the client's outcome, which shows its box.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(sGCode).path()));
    // The first box is the question about supports, the second the failed upload.
    ASSERT_EQ(boxes.vShown.size(), 2u);
    EXPECT_NE(boxes.vShown[1].find("Cannot print..."), std::string::npos) << boxes.vShown[1];
}

TEST_F(SlicerHandOffTest, AnEmptyGCodeIsASlicingError)
{
    ASSERT_NO_FATAL_FAILURE(WriteSlicer(false));
    UsePrinter("Desk Printer");
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    PRXActionHandler& handler = Handler(Start());
    AnsweringBoxes boxes;
    boxes.qAnswers = {1};  // no supports
    handler.SliceAndSend();
    ASSERT_EQ(boxes.vShown.size(), 2u);
    // The slicer ran and ended normally, so the missing g-code alone must lead to this message. It
    // comes second, after the question about supports.
    EXPECT_EQ(boxes.vShown[1], "3D Print / Unable to send the model to Desk Printer due to a slicing error. Please "
                               "fix the model and try again");
    EXPECT_TRUE(RecordedArguments(m_sRecord).contains(QStringLiteral("supportEverywhere=0")));
    // The private folder must go on the failure path too: nothing at all may be left in the
    // temporary folder.
    EXPECT_TRUE(QDir(m_sTemp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// ---- saving ------------------------------------------------------------------------------------------

TEST(PRXActionHandlerFileNames, DeviceNamesDotNamesAndPathCharactersAreNoFileNames)
{
    // Device names are matched with their case: "COM1" is refused, also behind a folder, while
    // "com1" passes. A dot may stand inside a name but not begin it, and a colon or semicolon
    // rules a name out.
    const struct
    {
        const char* pPath;
        bool bValid;
    } cases[] = {{"CON.stl", false},     {"com1.stl", true}, {".hidden.stl", false}, {"a:b.stl", false},
                 {"/tmp/COM1.stl", false}, {"part.v2.stl", true}, {"a;b.stl", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(PRXActionHandler::IsValidFileName(QLatin1String(c.pPath)), c.bValid) << c.pPath;
    }
}

// Takes the place of the file dialog for as long as it lives. It keeps what a save request asked
// for and answers with sAnswer; left unset, that is a null string, like a dialog closed without a
// choice. Open requests always get the null answer.
class RecordingSaveDialog : public fc::IFileDialogPresenter
{
public:
    RecordingSaveDialog() : m_pPrevious(fc::SetFileDialogPresenter(this)) {}
    ~RecordingSaveDialog() override { fc::SetFileDialogPresenter(m_pPrevious); }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(QWidget*, const QString& sTitle, const QString& sFolder, const QString& sFilter) override
    {
        sAskedTitle = sTitle;
        sAskedFolder = sFolder;
        sAskedFilter = sFilter;
        return sAnswer;
    }
    QString sAnswer, sAskedTitle, sAskedFolder, sAskedFilter;

private:
    fc::IFileDialogPresenter* m_pPrevious;
};

TEST_F(PRXActionHandlerTest, SavingStartsInTheMainWindowsSaveFolderAndWritesTheObjects)
{
    QTemporaryDir folder;
    // Written before the save, which must offer this stored folder as the dialog's starting point.
    fc::OpenApplicationSettings()->setValue(QStringLiteral("MainWindow/SaveFilePath"), folder.path());
    UsePrinter("Desk Printer");
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    PRXActionHandler& handler = Handler(Start());
    RecordingSaveDialog dialog;
    dialog.sAnswer = folder.filePath(QStringLiteral("part.stl"));
    handler.onSave();
    EXPECT_EQ(dialog.sAskedFolder, folder.path());
    EXPECT_EQ(dialog.sAskedTitle, QStringLiteral("Export Mesh as STL (*.stl)"));
    // Only the file's existence is checked, not its content; the folder was new, so the file can
    // only come from this save.
    EXPECT_TRUE(QFileInfo::exists(dialog.sAnswer));
}

}  // namespace
}  // namespace prx
