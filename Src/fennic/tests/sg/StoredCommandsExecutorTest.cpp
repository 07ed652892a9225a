// The executors of stored command sets against a fake window: dispatch by
// category and its failure reports, simulated mouse input, camera and view
// commands, starting and completing tools by name and tool parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Core/ToolParameter.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolTypeIds.h"
#include "platform/DebugOutput.h"
#include "sg/StoredCommandsExecutor.h"
#include "sg/ToolCommandNames.h"

namespace fc::test {
namespace {

using SC = StoredCommands;
using Ctx = StoredCommandsContext;

// %g drops trailing zeros, so (1, 2, 3) becomes "(1,2,3)" and the expected strings stay short.
std::string V(const SC::Vector& v)
{
    char s[96];
    std::snprintf(s, sizeof(s), "(%g,%g,%g)", v.x, v.y, v.z);
    return s;
}

// Records every call as one line of text.
class FakeContext : public StoredCommandsContext
{
public:
    // The answer of FindWidgetUnderCursor; false makes a simulated mouse command fail.
    bool bWidgetUnderCursor = true;
    // Null stands for no running tool. The fake never sets it itself, not even when a tool's slot
    // is invoked. A set assigned here must outlive the execution.
    ToolParameterSet* pActiveTool = nullptr;
    // Handed out by GetCameraState, so a test fills it before executing.
    CameraState camera;
    // In the order of the calls, so that comparing the whole vector also checks their sequence.
    std::vector<std::string> calls;

    void Log(const std::string& s) { calls.push_back(s); }
    // The calls other than the event processing every command ends with.
    std::vector<std::string> Actions() const
    {
        std::vector<std::string> v;
        for (const std::string& s : calls)
            if (s != "ProcessEvents")
                v.push_back(s);
        return v;
    }
    int ProcessEventsCount() const
    {
        int n = 0;
        // Adds the comparison's result, 1 for a match and 0 otherwise.
        for (const std::string& s : calls)
            n += s == "ProcessEvents";
        return n;
    }

    bool FindWidgetUnderCursor() override
    {
        // Logged whatever the answer, so a failed mouse command still leaves this one entry.
        Log("FindWidget");
        return bWidgetUnderCursor;
    }
    void PostMouseEvent(int eType, MouseButton button, int nX, int nY, bool bAbsolute) override
    {
        // The tests expect kind 0 for a press, 1 for a move and 2 for a release. The last word
        // tells whether the point was given in screen or window coordinates.
        Log("Post " + std::to_string(eType) + " button " + std::to_string(button) + " at " + std::to_string(nX) + "," +
            std::to_string(nY) + (bAbsolute ? " screen" : " window"));
    }
    void ProcessEvents() override { Log("ProcessEvents"); }
    void StopCameraAnimation() override { Log("StopCameraAnimation"); }
    // std::to_string writes a bool as 1 or 0 and a float with six decimals, so 1.5 appears as
    // "1.500000". The expected texts of the camera tests depend on that form.
    void SetEnableSnapRotate(bool b) override { Log("SnapRotate " + std::to_string(b)); }
    void OrbitCamera(float a, float b) override { Log("Orbit " + std::to_string(a) + " " + std::to_string(b)); }
    void TurntableCamera(float a, float b) override
    {
        Log("Turntable " + std::to_string(a) + " " + std::to_string(b));
    }
    void PanCamera(float a, float b) override { Log("Pan " + std::to_string(a) + " " + std::to_string(b)); }
    void DollyCamera(float a) override { Log("Dolly " + std::to_string(a)); }
    void RecenterView(bool b) override { Log("Recenter " + std::to_string(b)); }
    void SetCameraLookAt(const SC::Vector& e, const SC::Vector& t, const SC::Vector& u) override
    {
        Log("LookAt " + V(e) + V(t) + V(u));
    }
    CameraState GetCameraState() override
    {
        Log("GetCameraState");
        return camera;
    }
    void GetPixelRay(float x, float y, SC::Vector& o, SC::Vector& d) override
    {
        Log("GetPixelRay " + std::to_string(x) + " " + std::to_string(y));
        // Puts the pixel into the ray's origin, so a test can tell from the result which pixel the
        // executor passed on.
        o = SC::Vector{x, y, 10};
        d = SC::Vector{0, 0, -1};
    }
    void SetMeshNormalMode(int n) override { Log("NormalMode " + std::to_string(n)); }
    void SetMeshColorMode(int n) override { Log("ColorMode " + std::to_string(n)); }
    void SetOrthoCamera(bool b) override { Log("Ortho " + std::to_string(b)); }
    void SetShowWireframe(bool b) override { Log("Wireframe " + std::to_string(b)); }
    void SetShowBoundaries(bool b) override { Log("Boundaries " + std::to_string(b)); }
    void SetShowGrid(bool b) override { Log("Grid " + std::to_string(b)); }
    void SetShowPrintBed(bool b) override { Log("PrintBed " + std::to_string(b)); }
    void SetTransparentRenderTarget(bool b) override { Log("Transparent " + std::to_string(b)); }
    void SetShaderByName(const std::string& s) override { Log("Shader " + s); }
    void SetObjectBrowserVisible(bool b) override { Log("ObjectBrowser " + std::to_string(b)); }
    void BringToFront() override { Log("BringToFront"); }
    // Records the slot's name and starts nothing, so a command that opens a tool and then looks
    // for it still finds pActiveTool as it was.
    void InvokeMainWindowSlot(const char* s) override { Log(std::string("Slot ") + s); }
    ToolParameterSet* GetActiveToolParameters() override { return pActiveTool; }
};

// ---- the name table ---------------------------------------------------------------

struct NameRow
{
    const char* sName;
    const char* sSlot;
    int nToolID;
    // -1 for rows without an operation. The three Boolean rows share one tool and are told apart
    // by 0, 1 and 2.
    int nOperation;
};

// Names and tools are not one to one: erase and replace share a slot, as do generateComplex and
// splitComplex, while createFaceGroup and clearFaceGroup have different slots for the same tool.
// Each row is therefore compared in full.
TEST(ToolCommandNames, EveryRowStartsTheToolOfItsName)
{
    const NameRow kExpected[] = {
        {"select", "OnBeginSelection", ToolTypeId::FaceSelection, -1},
        {"smoothBrush", "OnBeginSmoothBrush", ToolTypeId::SmoothBrush, -1},
        {"volumeBrush", "OnBeginVolBrush", ToolTypeId::VolumeBrush, -1},
        {"surfaceBrush", "OnBeginBrush", ToolTypeId::SurfaceBrush, -1},
        {"stamp", "OnBeginStamp", ToolTypeId::Stamp, -1},
        {"replace", "OnBeginReplace", ToolTypeId::Replace, -1},
        {"erase", "OnBeginReplace", ToolTypeId::Replace, -1},
        {"discard", "OnBeginDiscard", ToolTypeId::Discard, -1},
        {"reduce", "OnBeginReduce", ToolTypeId::Reduce, -1},
        {"remesh", "OnBeginRemesh", ToolTypeId::Remesh, -1},
        {"extrude", "OnBeginExtrude", ToolTypeId::Extrude, -1},
        {"extract", "OnBeginExtract", ToolTypeId::Extract, -1},
        {"offset", "OnBeginOffset", ToolTypeId::Offset, -1},
        {"handle", "OnBeginHandle", ToolTypeId::Handle, -1},
        {"bridge", "OnBeginBridge", ToolTypeId::Bridge, -1},
        {"join", "OnBeginJoinBoundary", ToolTypeId::JoinBoundary, -1},
        {"weldBoundaries", "OnBeginStitchBoundary", ToolTypeId::StitchBoundary, -1},
        {"separate", "OnBeginSeparate", ToolTypeId::Separate, -1},
        {"planeCut", "OnBeginPlaneCut", ToolTypeId::FacePlanarCut, -1},
        {"attractToTarget", "OnBeginAttractToTarget", ToolTypeId::AttractToTarget, -1},
        {"alignToTarget", "OnBeginAlignToTarget", ToolTypeId::AlignToTarget, -1},
        {"flipNormals", "OnBeginFlipNormals", ToolTypeId::FlipNormals, -1},
        {"fitPrimitive", "OnBeginFitPrimitive", ToolTypeId::FitPrimitive, -1},
        {"makePart", "OnBeginMakePart", ToolTypeId::MakePart, -1},
        {"makeSolidPart", "OnBeginMakeSolidPart", ToolTypeId::MakeSolidPart, -1},
        {"makePolygon", "OnBeginMakePolygon", ToolTypeId::MakePolygon, -1},
        {"smooth", "OnBeginSmooth", ToolTypeId::Smooth, -1},
        {"faceTransform", "OnBeginFaceTransform", ToolTypeId::FaceTransform, -1},
        {"softTransform", "OnBeginFaceVariationalMove", ToolTypeId::FaceVariationalMove, -1},
        {"warp", "OnBeginDeform", ToolTypeId::Deform, -1},
        {"createFaceGroup", "OnBeginCreateFaceGroup", ToolTypeId::CreateFaceGroup, -1},
        {"clearFaceGroup", "OnBeginClearFaceGroup", ToolTypeId::CreateFaceGroup, -1},
        {"smoothBoundary", "OnBeginSmoothBoundary", ToolTypeId::SmoothBoundary, -1},
        {"mirror", "OnBeginMirror", ToolTypeId::Mirror, -1},
        {"duplicate", "OnBeginDuplicate", ToolTypeId::Duplicate, -1},
        {"transform", "OnBeginTransform", ToolTypeId::TransformSO, -1},
        {"align", "OnBeginAlignSO", ToolTypeId::AlignSO, -1},
        {"closeCracks", "OnBeginWeldCracks", ToolTypeId::WeldCracks, -1},
        {"generateFaceGroups", "OnBeginGenerateFaceGroups", ToolTypeId::GenerateFaceGroups, -1},
        {"makeSolid", "OnBeginMakeSolid", ToolTypeId::MakeSolid, -1},
        {"hollow", "OnBeginHollow", ToolTypeId::Hollow, -1},
        {"makePattern", "OnBeginMakePattern", ToolTypeId::MakePattern, -1},
        {"makeSlices", "OnBeginMake", ToolTypeId::MakeSlices, -1},
        {"separateShells", "OnBeginSeparateShells", ToolTypeId::SeparateShells, -1},
        {"addTube", "OnBeginCurveHandle", ToolTypeId::CurveHandle, -1},
        {"createPivot", "OnBeginCreatePivot", ToolTypeId::CreatePivot, -1},
        {"unwrap", "OnBeginUnwrap", ToolTypeId::Unwrap, -1},
        {"generateComplex", "OnBeginCreateInteriorSurface", ToolTypeId::CreateInteriorSurface, -1},
        {"filterComplex", "OnBeginExtractExteriorSurface", ToolTypeId::ExtractExteriorSurface, -1},
        {"splitComplex", "OnBeginCreateInteriorSurface", ToolTypeId::CreateInteriorSurface, -1},
        {"combine", "OnBeginCombine", ToolTypeId::Combine, -1},
        {"union", "OnBeginBooleanUnion", ToolTypeId::Boolean, 0},
        {"difference", "OnBeginBooleanDifference", ToolTypeId::Boolean, 1},
        {"intersection", "OnBeginBooleanIntersection", ToolTypeId::Boolean, 2},
        {"inspector", "OnBeginInspector", ToolTypeId::Inspector, -1},
        {"units", "OnConfigureSceneUnits", ToolTypeId::Units, -1},
        {"measure", "OnBeginMeasuring", ToolTypeId::Measuring, -1},
        {"stability", "OnBeginStabilityAnalysis", ToolTypeId::Stability, -1},
        {"strength", "OnBeginStrengthAnalysis", ToolTypeId::Strength, -1},
        {"overhangs", "OnBeginOverhangAnalysis", ToolTypeId::Overhang, -1},
        {"slicing", "OnBeginSliceAnalysis", ToolTypeId::SliceAnalysis, -1},
        {"thickness", "OnBeginThicknessAnalysis", ToolTypeId::ThicknessAnalysis, -1},
        {"orientation", "OnBeginOrientationOptimization", ToolTypeId::Orientation, -1},
        {"layout", "OnBeginPrintBedLayout", ToolTypeId::PrintBedLayout, -1},
        {"deviation", "OnBeginDeviationAnalysis", ToolTypeId::DeviationAnalysis, -1},
        {"clearance", "OnBeginClearanceAnalysis", ToolTypeId::ClearanceAnalysis, -1},
        {"meshQuery", "OnBeginMeshQuery", ToolTypeId::MeshQuery, -1},
        {"exportSVG", "OnExportSVG", ToolTypeId::ExportSVG, -1},
    };
    size_t nCount = 0;
    const ToolCommandName* pTable = ToolCommandNames(nCount);
    // Equal counts, no name twice in the table, and every expected name found: together these show
    // that the table holds the expected rows and no others.
    ASSERT_EQ(nCount, sizeof(kExpected) / sizeof(kExpected[0]));
    ASSERT_EQ(nCount, 68u);

    std::set<std::string> names;
    // insert reports false in second when the name was there already; a lookup by name could never
    // give both of two such rows.
    for (size_t i = 0; i < nCount; ++i)
        EXPECT_TRUE(names.insert(pTable[i].sName).second) << "name twice: " << pTable[i].sName;

    for (const NameRow& e : kExpected) {
        SCOPED_TRACE(e.sName);
        const ToolCommandName* p = FindToolCommandName(e.sName);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->sName, e.sName);
        EXPECT_STREQ(p->sSlot, e.sSlot);
        EXPECT_EQ(p->nToolID, e.nToolID);
        EXPECT_EQ(p->nOperation, e.nOperation);
        const bool bTransform = std::string(e.sName) == "transform";
        // Two columns are special in one row each, so they are checked here instead of being
        // listed in every row: transform has the fallback tool 24, and clearFaceGroup is the one
        // that sets bClearGroupStart.
        EXPECT_EQ(p->nFallbackToolID, bTransform ? 24 : -1);
        EXPECT_EQ(p->bClearGroupStart, std::string(e.sName) == "clearFaceGroup");
    }
}

TEST(ToolCommandNames, LookupIsByExactText)
{
    // Covers a different case, the empty text, blanks at either end, a longer name and a mere
    // beginning. Accept and accept belong to completing a tool and are no tool names. A null
    // pointer is allowed and finds nothing.
    for (const char* s : {"Select", "", "Accept", "accept", "union ", " union", "UNION", "selectx", "sel"})
        EXPECT_EQ(FindToolCommandName(s), nullptr) << '"' << s << '"';
    EXPECT_EQ(FindToolCommandName(nullptr), nullptr);
}

// ---- dispatch ---------------------------------------------------------------------

const char* kFailedMouse = "lgASSERT FAILED - [Src/fennic/sg/StoredCommands:2271] - bOK\n";

// The search resumes one character after each hit. The tests use it to check that a report appears
// exactly once, not merely that it appears.
size_t Occurrences(const std::string& s, const std::string& what)
{
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

TEST(StoredCommandsExecute, FailedMouseCommandIsReportedAndTheSetGoesOn)
{
    // Categories 2, 0, 1; nobody under the cursor.
    SC set;
    // Three records: one whose category is changed to 2 below, a mouse press that will fail, and a
    // camera query that has to run in spite of the failure.
    set.AppendCameraAnimationOff();
    set.AppendMousePress(true, false, false, 10, 20, false);
    const unsigned int nCamera = set.AppendGetCameraState();
    set.At(0).eType = 2;
    // Copied after the category was changed, so the later byte comparison shows only what
    // execution wrote.
    SC::Command before2 = set.At(0);

    FakeContext ctx;
    ctx.bWidgetUnderCursor = false;
    ctx.camera.fFieldOfView = 45;
    ctx.camera.nViewportRight = 800;
    ctx.camera.nViewportTop = 600;

    // Captures the debug output of this thread only, so the counts below are not disturbed by
    // others. It has to be in place before Execute.
    xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
    StoredCommandsExecutor::Execute(set, ctx);

    EXPECT_EQ(Occurrences(capture.Text(), kFailedMouse), 1u) << capture.Text();
    // The failed press stops at the missing widget, before the line that announces it.
    EXPECT_EQ(Occurrences(capture.Text(), "Executing"), 0u);
    // No mouse event was posted, and the third command still reached the window.
    EXPECT_EQ(ctx.Actions(), (std::vector<std::string>{"FindWidget", "GetCameraState"}));
    EXPECT_EQ(std::memcmp(&set.At(0), &before2, sizeof(SC::Command)), 0) << "the skipped record was written";
    // The results are stored in the set itself, in the record that asked for them. The width is
    // right minus left, 800 - 0.
    EXPECT_EQ(set.At(nCamera).r.camera.fFieldOfView, 45.0f);
    EXPECT_EQ(set.At(nCamera).r.camera.nViewportWidth, 800);
}

TEST(StoredCommandsExecute, RecordsOfNoCategoryAreSkippedSilently)
{
    // Values that no executor takes, with a negative one and the smallest integer among them. The
    // record is otherwise a valid camera command, so its category alone decides that it is
    // skipped.
    for (int32_t eType : {2, 13, 99, -1, std::numeric_limits<int32_t>::min()}) {
        SC set;
        set.AppendCameraAnimationOff();
        set.At(0).eType = eType;
        FakeContext ctx;
        xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
        StoredCommandsExecutor::Execute(set, ctx);
        // Looks at calls and not Actions(), so not even the event processing may have run.
        EXPECT_TRUE(ctx.calls.empty()) << eType;
        EXPECT_EQ(capture.Text(), "") << eType;
    }
}

TEST(StoredCommandsExecute, EmptySetRunsNothing)
{
    SC set;
    FakeContext ctx;
    StoredCommandsExecutor::Execute(set, ctx);
    EXPECT_TRUE(ctx.calls.empty());
}

TEST(StoredCommandsExecute, ExecutorsTakeOnlyTheirCategories)
{
    // Record 0 is a tool command and record 1 a view command, so each executor is handed the
    // other's kind. The answers differ: the view executor reports success for a foreign record,
    // the tool executor reports failure.
    SC set;
    set.AppendBeginTool("union");
    set.AppendGetCameraState();
    FakeContext ctx;
    EXPECT_TRUE(StoredCommandsExecutor::ExecuteViewCommand(set, ctx, 0));  // not its category: true, nothing run
    EXPECT_FALSE(StoredCommandsExecutor::ExecuteToolCommand(set, ctx, 1));
    EXPECT_TRUE(ctx.calls.empty());
    // Index 2 is one past the last record; both executors refuse it without touching the context.
    EXPECT_FALSE(StoredCommandsExecutor::ExecuteViewCommand(set, ctx, 2));  // beyond the set
    EXPECT_FALSE(StoredCommandsExecutor::ExecuteToolCommand(set, ctx, 2));
}

// ---- simulated mouse ----------------------------------------------------------------

struct MouseCase
{
    bool bLeft, bMiddle, bRight;
    Ctx::MouseButton expected;
};

// A command carries three flags but posts a single button: left wins over the others, then right,
// then middle. Middle and right together, for example, give the right button. With no flag set the
// event is still posted, with NoButton.
TEST(StoredCommandsMouse, ButtonFlagsChooseOneButtonLeftFirst)
{
    const MouseCase kCases[] = {
        {true, true, true, Ctx::LeftButton},     {true, false, true, Ctx::LeftButton},
        {true, true, false, Ctx::LeftButton},    {false, true, true, Ctx::RightButton},
        {false, false, true, Ctx::RightButton},  {false, true, false, Ctx::MiddleButton},
        {false, false, false, Ctx::NoButton},
    };
    for (const MouseCase& c : kCases) {
        // Press and release must choose alike; they differ only in the posted kind, 0 and 2.
        for (bool bUp : {false, true}) {
            SC set;
            if (bUp)
                set.AppendMouseUp(c.bLeft, c.bMiddle, c.bRight, 5, 6, true);
            else
                set.AppendMousePress(c.bLeft, c.bMiddle, c.bRight, 5, 6, true);
            FakeContext ctx;
            EXPECT_TRUE(StoredCommandsExecutor::ExecuteViewCommand(set, ctx, 0));
            const std::string sPost = "Post " + std::to_string(bUp ? 2 : 0) + " button " +
                                      std::to_string(c.expected) + " at 5,6 screen";
            EXPECT_EQ(ctx.Actions(), (std::vector<std::string>{"FindWidget", sPost}))
                << c.bLeft << c.bMiddle << c.bRight;
        }
    }
}

struct PointCase
{
    float fX, fY;
    int nX, nY;
};

// Truncation and rounding down differ below zero: -3.7 becomes -3, not -4, and -0.5 becomes 0. NaN
// gives 0 and values beyond int give its limits. In C++ a plain cast of such values is undefined,
// so the executor has to deal with them before converting.
TEST(StoredCommandsMouse, PointsAreTruncatedTowardZeroAndTextIsWritten)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const PointCase kCases[] = {
        {10.9f, 20.2f, 10, 20}, {-3.7f, -0.5f, -3, 0},   {0, 0, 0, 0},
        {kNaN, 7, 0, 7},        {1e30f, -1e30f, 2147483647, -2147483647 - 1},
    };
    for (const PointCase& c : kCases) {
        SC set;
        set.AppendMouseMove(c.fX, c.fY, false);
        FakeContext ctx;
        xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
        EXPECT_TRUE(StoredCommandsExecutor::ExecuteViewCommand(set, ctx, 0));
        ASSERT_EQ(ctx.Actions().size(), 2u);
        // Kind 1 with button 0: a move carries no button.
        EXPECT_EQ(ctx.Actions()[1], "Post 1 button 0 at " + std::to_string(c.nX) + "," + std::to_string(c.nY) +
                                        " window");
        char sLine[128];
        // The text shows the coordinates as sent, before truncation: 10.9 is printed as 10.900000
        // although the event goes to 10.
        std::snprintf(sLine, sizeof(sLine), "Executing MouseMove at %f,%f\n", c.fX, c.fY);
        EXPECT_EQ(capture.Text(), sLine);
        EXPECT_EQ(ctx.ProcessEventsCount(), 1);
    }
}

TEST(StoredCommandsMouse, UnknownEventKindPostsNothingAndSucceeds)
{
    SC set;
    set.AppendMousePress(true, false, false, 1, 1, false);
    // This is the kind inside the mouse arguments, not the record's category, so the command still
    // reaches the mouse code.
    set.At(0).c.mouse.eType = 3;
    FakeContext ctx;
    xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
    EXPECT_TRUE(StoredCommandsExecutor::ExecuteViewCommand(set, ctx, 0));
    // The widget is looked up before the kind is examined, and the events are processed afterwards
    // even though nothing was posted.
    EXPECT_EQ(ctx.Actions(), (std::vector<std::string>{"FindWidget"}));
    EXPECT_EQ(ctx.ProcessEventsCount(), 1);
    EXPECT_EQ(capture.Text(), "");
}

// ---- camera and view ------------------------------------------------------------------

struct CameraCase
{
    // The kind of camera command within the camera category, not the record's own eType.
    int32_t eType;
    int32_t nArg1;
    // Some kinds ignore it: 12 turns the orthographic camera on and 13 turns it off whatever the
    // flag says, and 25 and 26 do the same for the object browser. Their rows use the opposite
    // flag to show this.
    bool bArg;
    std::vector<std::string> actions;
};

// Kind 0 stops the animation only when the flag is false. Kind 10 passes normal modes 1 and 2 and
// turns anything else into 0; kind 11 does so for colour mode 1 alone. Kinds outside the table,
// such as 28, 1000 and -1, run no operation.
TEST(StoredCommandsCamera, EachKindRunsItsViewOperation)
{
    const CameraCase kCases[] = {
        {0, 0, false, {"StopCameraAnimation"}},
        {0, 0, true, {}},
        {1, 0, true, {"SnapRotate 1"}},
        {2, 0, false, {"Orbit 1.500000 -2.000000"}},
        {3, 0, false, {"Turntable 1.500000 -2.000000"}},
        {4, 0, false, {"Pan 1.500000 -2.000000"}},
        {5, 0, false, {"Dolly 1.500000"}},
        {6, 0, true, {"Recenter 1"}},
        {6, 0, false, {"Recenter 0"}},
        {7, 0, false, {"LookAt (1,2,3)(4,5,6)(0,0,1)"}},
        {10, 1, false, {"NormalMode 1"}},
        {10, 2, false, {"NormalMode 2"}},
        {10, 3, false, {"NormalMode 0"}},
        {10, -1, false, {"NormalMode 0"}},
        {11, 1, false, {"ColorMode 1"}},
        {11, 2, false, {"ColorMode 0"}},
        {11, 0, false, {"ColorMode 0"}},
        {12, 0, false, {"Ortho 1"}},
        {13, 0, true, {"Ortho 0"}},
        {14, 0, true, {"Wireframe 1"}},
        {15, 0, false, {"Boundaries 0"}},
        {16, 0, true, {"Grid 1"}},
        {17, 0, false, {"PrintBed 0"}},
        {18, 0, true, {"Transparent 1"}},
        {19, 0, false, {"Shader //PHONG"}},
        {20, 0, false, {"Shader //XRAY"}},
        {21, 0, false, {"Shader //TEXTURED"}},
        {22, 0, false, {"Shader //TEXTURED_UNLIT"}},
        {23, 0, false, {"Shader //UVCHECKER"}},
        {24, 0, false, {"Shader //OVERHANG"}},
        {25, 0, false, {"ObjectBrowser 1"}},
        {26, 0, true, {"ObjectBrowser 0"}},
        {27, 0, false, {"BringToFront"}},
        {28, 0, true, {}},
        {1000, 5, true, {}},
        {-1, 0, false, {}},
    };
    for (const CameraCase& c : kCases) {
        SC set;
        // Any camera record will do, as its arguments are all overwritten. Every kind receives the
        // full set of arguments, so a row also shows which of them the kind uses.
        set.AppendCameraAnimationOff();
        SC::CameraArgs& a = set.At(0).c.camera;
        a.eType = c.eType;
        a.nArg1 = c.nArg1;
        a.bArg = c.bArg;
        a.fArg1 = 1.5f;
        a.fArg2 = -2;
        a.vEye = SC::Vector{1, 2, 3};
        a.vTarget = SC::Vector{4, 5, 6};
        a.vUp = SC::Vector{0, 0, 1};
        // Taken after the arguments are filled in, so that a difference later can come from
        // execution alone.
        const SC::Command before = set.At(0);
        FakeContext ctx;
        xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
        StoredCommandsExecutor::Execute(set, ctx);
        EXPECT_EQ(ctx.Actions(), c.actions) << "eType " << c.eType << " nArg1 " << c.nArg1;
        // Events are processed once per command, also for kinds that run nothing.
        EXPECT_EQ(ctx.ProcessEventsCount(), 1) << c.eType;
        EXPECT_EQ(capture.Text(), "") << "camera commands never fail";
        // Compares the whole record byte by byte: a camera command has no results, so no field may
        // change.
        EXPECT_EQ(std::memcmp(&set.At(0), &before, sizeof(SC::Command)), 0) << "results written by " << c.eType;
    }
}

TEST(StoredCommandsCamera, CameraStateReturnsFrameTargetFieldOfViewAndViewportSize)
{
    SC set;
    const unsigned int n = set.AppendGetCameraState();
    FakeContext ctx;
    // Origin and axes are all different, so swapped members would show in the text compared below.
    ctx.camera.frame = SC::Frame(SC::Vector{1, 2, 3}, SC::Vector{1, 0, 0}, SC::Vector{0, 1, 0}, SC::Vector{0, 0, 1});
    ctx.camera.vTarget = SC::Vector{0, 0, -5};
    ctx.camera.fFieldOfView = 30;
    // Left and bottom are not zero, so the size has to be a difference: 650 - 10 = 640 wide and
    // 500 - 20 = 480 high. Returning right and top would give 650 and 500.
    ctx.camera.nViewportLeft = 10;
    ctx.camera.nViewportRight = 650;
    ctx.camera.nViewportBottom = 20;
    ctx.camera.nViewportTop = 500;
    StoredCommandsExecutor::Execute(set, ctx);

    // Through the byte forms, as a client reads it.
    xgm::BinarySerializer s;
    set.StoreResults(s);
    // The client's set needs the same commands in the same order, since the results carry over to
    // its existing records. That is also why the index n of the executed set is valid for it.
    SC client;
    client.AppendGetCameraState();
    ASSERT_TRUE(client.RestoreResults(s)) << client.GetRestoreError();
    SC::Frame frame;
    SC::Vector vTarget;
    SC::CameraViewValues values;
    ASSERT_TRUE(client.GetCameraStateResult(n, frame, vTarget, values));
    EXPECT_EQ(V(frame.vOrigin) + V(frame.vX) + V(frame.vY) + V(frame.vZ), "(1,2,3)(1,0,0)(0,1,0)(0,0,1)");
    EXPECT_EQ(V(vTarget), "(0,0,-5)");
    EXPECT_EQ(values.fFieldOfView, 30);
    EXPECT_EQ(values.nViewportWidth, 640);
    EXPECT_EQ(values.nViewportHeight, 480);
}

// Zero and 479 are the two ends of a window 480 pixels high. A flip of the y axis would turn one
// into the other, so both together show that y is passed on unchanged.
TEST(StoredCommandsCamera, PixelRayAtTheCornerIsNotFlipped)
{
    for (int y : {0, 479}) {
        SC set;
        const unsigned int n = set.AppendGetPixelRay(0, y);
        FakeContext ctx;
        StoredCommandsExecutor::Execute(set, ctx);
        EXPECT_EQ(ctx.Actions(), (std::vector<std::string>{"GetPixelRay 0.000000 " + std::to_string(float(y))}));
        SC::Vector o, d;
        // Reads the ray from the executed set directly. Its origin repeats the pixel, as the fake
        // puts it there.
        ASSERT_TRUE(set.GetPixelRayResult(n, o, d));
        EXPECT_EQ(V(o), "(0," + std::to_string(y) + ",10)");
        EXPECT_EQ(V(d), "(0,0,-1)");
    }
}

// ---- tools -----------------------------------------------------------------------------

TEST(StoredCommandsTools, BeginToolRunsTheSlotOfTheExactName)
{
    // Besides names that have a slot, the table holds texts that start nothing: another case, the
    // empty name, and the words that complete a tool.
    struct Case
    {
        const char* sName;
        std::vector<std::string> actions;
    };
    const Case kCases[] = {
        {"union", {"Slot OnBeginBooleanUnion"}},
        {"erase", {"Slot OnBeginReplace"}},
        {"replace", {"Slot OnBeginReplace"}},
        {"splitComplex", {"Slot OnBeginCreateInteriorSurface"}},
        {"exportSVG", {"Slot OnExportSVG"}},
        {"Select", {}},
        {"", {}},
        {"Accept", {}},
        {"accept", {}},
    };
    for (const Case& c : kCases) {
        SC set;
        set.AppendBeginTool(c.sName);
        set.AppendBeginTool(c.sName);  // a second start runs the slot again
        FakeContext ctx;
        StoredCommandsExecutor::Execute(set, ctx);
        // The expected calls doubled, because the set holds the command twice. For a name without
        // a slot it stays empty.
        std::vector<std::string> twice = c.actions;
        twice.insert(twice.end(), c.actions.begin(), c.actions.end());
        EXPECT_EQ(ctx.Actions(), twice) << c.sName;
    }
    const ToolCommandName* pUnion = FindToolCommandName("union");
    ASSERT_NE(pUnion, nullptr);
    EXPECT_EQ(pUnion->nToolID, ToolTypeId::Boolean);
    EXPECT_EQ(pUnion->nOperation, 0);
}

TEST(StoredCommandsTools, ANameFilling32BytesIsReadAs31Characters)
{
    SC set;
    set.AppendBeginTool("union");
    char* p = set.At(0).c.tool.sName;
    // Fills the whole field, so the text has no end of its own. Reading it must stop at the
    // field's length, or it would run on into whatever follows in the record.
    std::memset(p, 'x', SC::NameLength);  // no NUL at all
    FakeContext ctx;
    StoredCommandsExecutor::Execute(set, ctx);
    // The 31 characters that are read match no tool, so no slot runs, and no events are processed
    // either.
    EXPECT_TRUE(ctx.calls.empty());
}

// Only the two lower-case words have a meaning here. A tool's name such as union does nothing,
// just as accept does nothing when given as a tool to begin.
TEST(StoredCommandsTools, CompleteToolAcceptsOrCancelsOnExactText)
{
    struct Case
    {
        const char* sText;
        std::vector<std::string> actions;
    };
    const Case kCases[] = {
        {"accept", {"Slot OnAccept"}}, {"cancel", {"Slot OnCancel"}}, {"Accept", {}}, {"CANCEL", {}}, {"", {}},
        {"union", {}},
    };
    for (const Case& c : kCases) {
        SC set;
        set.AppendCompleteTool(c.sText);
        FakeContext ctx;
        StoredCommandsExecutor::Execute(set, ctx);
        EXPECT_EQ(ctx.Actions(), c.actions) << c.sText;
    }
}

// An active tool's parameters held in plain values.
struct ToolValues
{
    // Starting values that differ from what the tests send, so an unchanged value is recognisable.
    float fRadius = 2.5f;
    int nIterations = 3;
    bool bPreserve = true;
    Wm4::Vector3f vAxis{0, 0, 1};
    // Nine different numbers, so a mix-up of rows and columns would be visible.
    Wm4::Matrix3f mRotation{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Its parameters hold functions that read and write the members above. It is declared last and
    // so destroyed first, while those members still exist.
    ToolParameterSet set;

    // Each lambda captures this, so the parameters refer to this very object. A copied or moved
    // ToolValues would go on reading and writing the original.
    ToolValues()
    {
        set.AddFloatParameter(ToolFloatParameter(
            "radius", [this] { return fRadius; }, [this](float f) { fRadius = f; }));
        set.AddIntParameter(ToolIntParameter(
            "iterations", [this] { return nIterations; }, [this](int n) { nIterations = n; }));
        set.AddBooleanParameter(ToolBooleanParameter(
            "preserveBoundary", [this] { return bPreserve; }, [this](bool b) { bPreserve = b; }));
        set.AddVector3fParameter(ToolVector3fParameter(
            "axis", [this] { return vAxis; }, [this](const Wm4::Vector3f& v) { vAxis = v; }));
        set.AddMatrix3fParameter(ToolMatrix3fParameter(
            "rotation", [this] { return mRotation; }, [this](const Wm4::Matrix3f& m) { mRotation = m; }));
    }
};

// Runs the set as the program does: the client's command form in, the result
// form back out to the client's set.
void RunThroughBytes(SC& client, FakeContext& ctx)
{
    // Two separate sets are used so that nothing reaches the client except through the bytes: the
    // received set is executed and holds the results, and the client sees them only after
    // RestoreResults. The assertions end this helper alone, so a caller carries on after a
    // failure.
    xgm::BinarySerializer out;
    client.Store(out);
    SC received;
    ASSERT_TRUE(received.Restore(out)) << received.GetRestoreError();
    StoredCommandsExecutor::Execute(received, ctx);
    xgm::BinarySerializer back;
    received.StoreResults(back);
    ASSERT_TRUE(client.RestoreResults(back)) << client.GetRestoreError();
}

TEST(StoredCommandsTools, ParameterSetThenGetRoundTripsEveryKind)
{
    ToolValues tool;
    FakeContext ctx;
    ctx.pActiveTool = &tool.set;
    // Each get directly follows the set of the same parameter. The commands run in order, so the
    // get reads the new value, not the starting one.
    SC client;
    client.AppendSetToolParameter("radius", 0.75f);
    const unsigned int nRadius = client.AppendGetToolParameter("radius");
    client.AppendSetToolParameter("iterations", 12);
    const unsigned int nIterations = client.AppendGetToolParameter("iterations");
    client.AppendSetToolParameter("preserveBoundary", false);
    const unsigned int nPreserve = client.AppendGetToolParameter("preserveBoundary");
    client.AppendSetToolParameter("axis", SC::Vector{1, -2, 3});
    const unsigned int nAxis = client.AppendGetToolParameter("axis");
    client.AppendSetToolParameter("rotation", 0, 1, 0, -1, 0, 0, 0, 0, 1);
    const unsigned int nRotation = client.AppendGetToolParameter("rotation");
    RunThroughBytes(client, ctx);

    EXPECT_EQ(tool.fRadius, 0.75f);
    // The value types reported are 10 for float, 11 for int, 12 for bool, 13 for a vector and 14
    // for a matrix. They are numbers in the byte form that a client reads, so they are checked as
    // such.
    EXPECT_EQ(client.At(nRadius).r.toolParam.eValueType, 10);
    float f = 0;
    ASSERT_TRUE(client.GetToolParameterFloat(nRadius, f));
    EXPECT_EQ(f, 0.75f);

    EXPECT_EQ(client.At(nIterations).r.toolParam.eValueType, 11);
    int n = 0;
    ASSERT_TRUE(client.GetToolParameterInt(nIterations, n));
    EXPECT_EQ(n, 12);

    EXPECT_EQ(client.At(nPreserve).r.toolParam.eValueType, 12);
    EXPECT_EQ(client.At(nPreserve).r.toolParam.nValue, 0);
    // Starts as true so that the false below can only come from the call.
    bool b = true;
    ASSERT_TRUE(client.GetToolParameterBool(nPreserve, b));
    EXPECT_FALSE(b);

    EXPECT_EQ(client.At(nAxis).r.toolParam.eValueType, 13);
    SC::Vector v{};
    ASSERT_TRUE(client.GetToolParameterVector(nAxis, v));
    EXPECT_EQ(V(v), "(1,-2,3)");

    EXPECT_EQ(client.At(nRotation).r.toolParam.eValueType, 14);
    std::vector<float> m;
    ASSERT_TRUE(client.GetToolParameterMatrix(nRotation, m));
    EXPECT_EQ(m, (std::vector<float>{0, 1, 0, -1, 0, 0, 0, 0, 1}));
    // The fourth of the nine values sent, -1, is in row 1 and column 0. Filled column by column,
    // that place would hold the second value, 1.
    EXPECT_EQ(tool.mRotation(1, 0), -1);  // row by row
}

// The result has to be exactly 1 or 0 in the integer field, with type 12, since a client reads the
// number itself.
TEST(StoredCommandsTools, BooleanGetGivesOneOrZero)
{
    for (bool bValue : {true, false}) {
        ToolValues tool;
        tool.bPreserve = bValue;
        FakeContext ctx;
        ctx.pActiveTool = &tool.set;
        SC set;
        const unsigned int n = set.AppendGetToolParameter("preserveBoundary");
        StoredCommandsExecutor::Execute(set, ctx);
        EXPECT_EQ(set.At(n).r.toolParam.bOK, 1);
        EXPECT_EQ(set.At(n).r.toolParam.eValueType, 12);
        EXPECT_EQ(set.At(n).r.toolParam.nValue, bValue ? 1 : 0);
    }
}

TEST(StoredCommandsTools, GetOfAMissingParameterFailsWithoutAValueType)
{
    ToolValues tool;
    FakeContext ctx;
    ctx.pActiveTool = &tool.set;
    SC set;
    // Differs from the tool's radius only in case, which is enough not to be found.
    const unsigned int n = set.AppendGetToolParameter("Radius");
    // Both fields get values that execution would not produce by chance: the flag must go from 1
    // to 0, while the 77 must still be there, as no value was read.
    set.At(n).r.toolParam.bOK = 1;
    set.At(n).r.toolParam.eValueType = 77;
    StoredCommandsExecutor::Execute(set, ctx);
    EXPECT_EQ(set.At(n).r.toolParam.bOK, 0);
    EXPECT_EQ(set.At(n).r.toolParam.eValueType, 77);
}

TEST(StoredCommandsTools, WithoutAnActiveToolEveryParameterCommandLeavesTheRecordAsSent)
{
    FakeContext ctx;
    SC set;
    set.AppendSetToolParameter("radius", 1.0f);
    set.AppendGetToolParameter("radius");
    set.AppendGetToolParameter("iterations");
    // Filled as if an earlier run had succeeded. Unlike a missing parameter, which clears bOK, a
    // missing tool leaves even this flag at 1.
    for (size_t i = 0; i < set.Count(); ++i) {
        set.At(i).r.toolParam.bOK = 1;
        set.At(i).r.toolParam.eValueType = 10;
        set.At(i).r.toolParam.fValue = 42;
    }
    // Copied after the fields are filled, so the comparison covers commands and results alike.
    const SC copy = set;
    StoredCommandsExecutor::Execute(set, ctx);
    for (size_t i = 0; i < set.Count(); ++i)
        EXPECT_EQ(std::memcmp(&set.At(i), &copy.At(i), sizeof(SC::Command)), 0) << i;
    EXPECT_TRUE(ctx.calls.empty());
}

TEST(StoredCommandsTools, KindsWithoutAMeaningChangeNothing)
{
    for (int32_t eType : {5, 6, 7, 8, 10, 19, 27, -1}) {
        ToolValues tool;
        FakeContext ctx;
        ctx.pActiveTool = &tool.set;
        SC set;
        const unsigned int n = set.AppendGetToolParameter("radius");
        // Turns a valid get into a kind without a meaning. The name still refers to an existing
        // parameter and the value is set to 9, so a kind wrongly treated as a set would change the
        // radius.
        set.At(n).c.toolParam.eType = eType;
        set.At(n).c.toolParam.fValue = 9;
        const SC copy = set;
        int nChanged = 0;
        // Counts the set's change notifications, so a write of an equal value would be noticed as
        // well as a changed one.
        tool.set.m_ValueChangedSignal.Connect([&](const std::string&) { ++nChanged; });
        StoredCommandsExecutor::Execute(set, ctx);
        EXPECT_EQ(tool.fRadius, 2.5f) << eType;
        EXPECT_EQ(nChanged, 0) << eType;
        EXPECT_EQ(std::memcmp(&set.At(n), &copy.At(n), sizeof(SC::Command)), 0) << eType;
    }
}

TEST(StoredCommandsTools, SettingAnUnknownNameChangesNothing)
{
    ToolValues tool;
    FakeContext ctx;
    ctx.pActiveTool = &tool.set;
    SC set;
    // A name with one letter too many and an empty one: neither may fall back to the nearest or
    // the first parameter.
    set.AppendSetToolParameter("radiuss", 9.0f);
    set.AppendSetToolParameter("", 9.0f);
    StoredCommandsExecutor::Execute(set, ctx);
    EXPECT_EQ(tool.fRadius, 2.5f);
}

// ---- tool utilities, brush, part and stamp without a running tool ----------------------------

TEST(StoredCommandsToolActions, WithoutAToolNothingRunsAndOtherKindsAreReportedOnce)
{
    FakeContext ctx;
    SC set;
    // Stays record 0, which the direct executor calls at the end of the test use. Its command
    // needs a running tool, and there is none.
    set.AppendToolUtilityString("generateFlattenedSVGFromGroups", "/tmp/pieces/");
    const unsigned nBrush = set.AppendBrushStrokeLine({0, 0, 0}, {1, 0, 0}, 3);
    // Replaces the valid kind by one the executor reports, as is done for the stamp below.
    set.At(nBrush).c.brush.eType = 2;
    const unsigned nStamp = set.AppendInsertPolygonStamp(0, 0, 0, 1);
    set.At(nStamp).c.stamp.eType = 1;
    // Set to 1 in advance, here and for the parts, so that the 0 expected later must have been
    // written by the execution.
    set.At(nStamp).r.stamp.bOK = 1;
    std::vector<unsigned> vParts;
    for (int32_t eType : {0, 1, 2, 3, -1}) {
        const unsigned n = set.AppendAcceptPart();
        set.At(n).c.part.eType = eType;
        set.At(n).r.part.bOK = 1;
        vParts.push_back(n);
    }
    xgm::DebugOutputCapture debug(xgm::DebugOutputCapture::Threads::CallingThread);
    StoredCommandsExecutor::Execute(set, ctx);
    // The complete output in the order of the set: one line for the brush and one for the stamp.
    // The part commands, unknown kinds included, and the tool utility fail without a line of their
    // own.
    EXPECT_EQ(debug.Text(),
              "lgASSERT FAILED - [Src/fennic/sg/StoredCommands_Tool:76] - c.c.brush.eType == Stroke3D\n"
              "lgASSERT FAILED - [Src/fennic/sg/StoredCommands_Tool:201] - c.c.stamp.eType == InsertPolygonStamp\n");
    // The slot is invoked even though the stamp's kind is then refused. The fake starts no tool,
    // so the command ends with bOK at 0.
    EXPECT_EQ(ctx.Actions(), std::vector<std::string>({"Slot OnBeginStamp"})) << "the stamp starts its tool";
    EXPECT_EQ(set.At(nStamp).r.stamp.bOK, 0);
    for (unsigned n : vParts) {
        EXPECT_EQ(set.At(n).r.part.bOK, 0) << set.At(n).c.part.eType;
        // The list of results is empty as well, so a client that reads its count finds nothing to
        // go through.
        EXPECT_EQ(set.At(n).r.part.vIntList.nCount, 0);
    }
    EXPECT_FALSE(StoredCommandsExecutor::ExecuteToolUtility(set, ctx, 0)) << "no tool runs";
    // Record 0 exists but belongs to the tool utilities, and 99 is beyond the eight records; both
    // give false.
    EXPECT_FALSE(StoredCommandsExecutor::ExecuteBrushPartStampCommand(set, ctx, 0)) << "not its category";
    EXPECT_FALSE(StoredCommandsExecutor::ExecuteBrushPartStampCommand(set, ctx, 99));
}

}  // namespace
}  // namespace fc::test
