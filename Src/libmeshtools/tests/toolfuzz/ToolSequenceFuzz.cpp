// The tool-sequence fuzzer: random sequences of the tools a user runs
// without a pointer, the way an afternoon of editing goes, over awkward
// meshes, with undo and redo between them.
//
// Every sequence starts from a seed (mt19937) on a fresh scene holding one
// to three of the input meshes: closed, open, several shells, non-manifold,
// a coarse 12-triangle box, one with degenerate and long thin triangles,
// a dense 20k-triangle sphere (in the cases that name it, and on request)
// and, now and then, a 200k-triangle torus; the random run also draws a
// coarse 64-triangle cylinder of long thin triangles. The
// models lie 0.6 apart along x, so that they overlap and booleans, combines
// and joins of two of them really meet. Each step is one of: start a
// registered tool on a random object (or two) with a random face selection,
// set random values of its parameters (near their current values, as a panel
// would), update it, then accept or cancel it, or undo one step while it is
// open; undo or redo one step with no tool open; save the scene and reopen
// it through the program's archive (its current version). The tools include
// duplicate, combine and separate. In the random run every tool meets closed
// objects as well as open and broken ones: every other start of a tool on
// one object takes a closed manifold one, and a fresh closed model (a coarse
// box or cylinder, the sphere, now and then the dense sphere) comes in when
// the scene has none; make solid and hollow are drawn too, on coarse objects.
//
// After every step: each mesh passes the topology check, keeps its vertex
// reference counts, has finite coordinates and no two triangles on the same
// three vertices, and after an accept or a cancel no tool is left open. A
// closed manifold object stays closed and manifold through a cancel, and
// through an accept of a tool that keeps closed inputs closed (the list
// below; a boolean or combine of closed objects, a plane cut that fills its
// openings, an offset with "connected" set ...); objects a one-shot tool
// makes from closed ones are closed too. Whatever the input, closed or not,
// the accept of a tool that keeps the topology (remesh, reduce, smooth ...)
// gives no target more boundary loops, edges on three triangles, vertices of
// two fans, or (on a model wound one way) edges whose triangles run the same
// way, so that a lost or turned-over triangle shows on an open model too; and
// make solid makes closed objects wound one way; offset and extrude turn no
// triangle over. An accept counts only when it changed the scene: one that
// changed nothing (hollow without room for its wall) is a refusal, checked
// as the cancel that closes the tool, and a one-shot tool on a face
// selection that applied itself is an accept. After an undo or a redo with no tool
// open, what each object offers the palettes (which tools can start on it,
// alone) equals what it offered the last time the history stood there. At
// the end of a sequence (and before each reopen) the history is undone to the
// start, which must give every object's stored record of the start back byte
// for byte (vertex normals included), and redone to the end, which must give
// those of the end. A step whose tool work (the fuzzer's own record building
// and checks left out) takes more than 60 seconds, both on the wall clock and
// in the process's processor time, counts as a hang (so does one undo or redo
// of the undo check over 30 seconds). When the
// scene holds more than 6 objects or 400k triangles, the history is checked
// to the start and back, then cleared, and the oldest objects are removed;
// every 50 steps without a reopen the history is checked and cleared too,
// and a stored scene over 32 MB (textures count) is trimmed the same way, so
// that a long sequence keeps its memory.
//
// The run is steered by the environment:
//   FENNIC_TOOL_FUZZ_SEED      first seed (default 1)
//   FENNIC_TOOL_FUZZ_SEEDS     number of sequences (default: as many as fit)
//   FENNIC_TOOL_FUZZ_STEPS     steps per sequence (default 30)
//   FENNIC_TOOL_FUZZ_SECONDS   time budget of the run (default 20)
//   FENNIC_TOOL_FUZZ_LARGE     1: the 200k-triangle torus may be drawn (default 0)
//   FENNIC_TOOL_FUZZ_DENSE     1: the 20k-triangle sphere may be drawn (default 0)
//   FENNIC_TOOL_FUZZ_MODELS    comma-separated model names to draw from (closed,
//                              open, multishell, nonmanifold, coarsebox,
//                              degenerate, large, dense, coarsecylinder,
//                              thickbox; default: all but large and dense)
//   FENNIC_TOOL_FUZZ_TOOLS     comma-separated tool type ids to draw from
//                              (default: the lists below, without the tools
//                              with open faults)
//   FENNIC_TOOL_FUZZ_ALL       1: the tools with open faults too
//   FENNIC_TOOL_FUZZ_HEAVY     1: make solid and hollow act on any object (the
//                              random run draws them on coarse objects only)
//   FENNIC_TOOL_FUZZ_EVERY     1: the undo-to-start check after every step with
//                              no tool open (finds the step that broke it)
//   FENNIC_TOOL_FUZZ_DUMP      a folder: the stored scenes a failed check
//                              compared are written there, and an object
//                              that lost its closedness as OBJ files of its
//                              mesh before and after the step
//   FENNIC_TOOL_FUZZ_VERBOSE   1: print every step, its time as the hang check
//                              counts it, whether an accept changed nothing,
//                              and the time of each part
//                              of a save and reopen (store, write, read, restore
//                              and the fuzzer's own content checks)
//   FENNIC_TOOL_FUZZ_THREADS   worker threads of the tools' job manager (default:
//                              as the program chooses for the machine; 0 or 1:
//                              none)
//   FENNIC_TOOL_FUZZ_PLANT     1: the boolean drops the last triangle of every
//                              result (a planted fault the run must find)
//   FENNIC_TOOL_FUZZ_PLANT_TOOL  a tool type id: its every applied result has
//                              its newest triangle turned over, or dropped
//                              with FENNIC_TOOL_FUZZ_PLANT_FAULT=drop (to try
//                              by hand whether the run finds such a fault)
//   FENNIC_TOOL_FUZZ_RECORDS   1: print, per sequence, a hash of the steps drawn
//                              and of every stored scene the undo checks took,
//                              to compare runs (thread counts) of the same seeds
//
// Long tool functions run as in the program: through its progress window's
// worker thread (the progress and cancel path a user has), with the tools'
// block jobs on a threaded job manager and the context's mutex installed.
// A failure prints the seed, the step and the steps that led to it; running
// the same seed again repeats it exactly.

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolErrorHandler.h"
#include "Core/ToolInitializer.h"
#include "Core/ToolManager.h"
#include "Core/StandardToolInitializers.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeIds.h"
#include "Core/ToolTypeTable.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "EditTools/BooleanTool.h"
#include "EditTools/IOffset.h"
#include "EditTools/ISurfaceCut.h"
#include "Operators/MeshBoolean.h"
#include "mesh/changes/FlipNormalsChange.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneArchive.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "base/DataStore.h"
#include "base/SerializerRecord.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "libgui/toolui/ProgressTrackingExecutor.h"
#include "mesh_processing/MeshDebug.h"
#include "wm4/Wm4ApprFits3.h"
#include "platform/DebugOutput.h"
#include "sys/AbstractUI.h"
#include "sys/ToolFactoryTable.h"
#include "sys/startup/fcSetup.h"

namespace fc {
namespace {

using Clock = std::chrono::steady_clock;
using Wm4::Vector3f;

// A step or an undo that does not end is a hang. An undo takes well under a
// second; the longest steps that do end are booleans joined again level after
// level (a coarse box after smoothing and a bridge, eleven joins: 13-23 s in
// the sanitizer tree alone, over 30 s beside the whole test suite), so a step
// is given twice an undo's time before it counts as a hang.
const double kHangSeconds = 30.0;
const double kStepHangSeconds = 2.0 * kHangSeconds;

// A moment on the wall clock and in the process's processor time (all its
// threads). Work is timed by the less of the two spans: on a loaded machine a
// step waits for a core, which takes wall time but no processor time, and a
// step whose workers run side by side takes more processor time than wall
// time; a step long on both counts is slow whatever else the machine runs.
struct Moment
{
    Clock::time_point wall;
    double dProcessor;

    static Moment Now()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return {Clock::now(), static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec)};
    }
    // The wall and processor seconds from this moment to now, each less the
    // matching seconds given (the fuzzer's own work in between).
    double WorkSince(double dOwnWall = 0.0, double dOwnProcessor = 0.0) const
    {
        const Moment now = Now();
        const double dWall = std::chrono::duration<double>(now.wall - wall).count() - dOwnWall;
        return std::min(dWall, now.dProcessor - dProcessor - dOwnProcessor);
    }
};

// The tools drawn from: those that work on an object or a face selection
// without a pointer in the view. The area tools start the way the window
// starts them, from the face-selection tool holding a selection.
const unsigned int kAreaTools[] = {
    ToolTypeId::SmoothBoundary,  ToolTypeId::Bridge,
    ToolTypeId::FacePlanarCut,   ToolTypeId::Discard,
    ToolTypeId::Replace,         ToolTypeId::Reduce,
    ToolTypeId::Remesh,          ToolTypeId::Extrude,
    ToolTypeId::Extract,         ToolTypeId::StitchBoundary,
    ToolTypeId::JoinBoundary,    ToolTypeId::Offset,
    ToolTypeId::FlipNormals,     ToolTypeId::Smooth,
    ToolTypeId::FaceTransform,   ToolTypeId::FaceVariationalMove,
    ToolTypeId::AttractToTarget, ToolTypeId::CreateFaceGroup,
    ToolTypeId::SetUV,
};
const unsigned int kObjectTools[] = {
    ToolTypeId::Mirror,
    ToolTypeId::Boolean,
    ToolTypeId::Combine,
    ToolTypeId::Separate,
    ToolTypeId::Duplicate,
    ToolTypeId::TransformSO,
    ToolTypeId::SimpleCutSO,
    ToolTypeId::SeparateShells,
    ToolTypeId::GenerateFaceGroups,
    ToolTypeId::FitPrimitive,
    ToolTypeId::CreateInteriorSurface,
    ToolTypeId::ExtractExteriorSurface,
    ToolTypeId::SplitNonManifoldSurface,
    ToolTypeId::MakePattern,
};
// Tools drawn in cases of their own (the each-tool draw and its planted
// rows) but not yet in the random run, which draws them with
// FENNIC_TOOL_FUZZ_ALL=1. None at present: Make Pattern came into the draw
// (at the end of the object tools) once Extrude no longer turned triangles
// over on the combined object that seed 24 then reached (a kept case).
const std::vector<unsigned int> kToolsDrawnAlone = {};
// Tools whose one step takes minutes in the sanitized test build on a fine
// model (level sets over the whole object): drawn on coarse boxes by a case
// of their own, and in the random draw only with FENNIC_TOOL_FUZZ_HEAVY=1.
const unsigned int kHeavyTools[] = {
    ToolTypeId::MakeSolid,
    ToolTypeId::Hollow,
};

// Tools whose accept leaves a closed manifold input closed and manifold:
// they move, smooth, refine or reduce a region in place, replace a region by
// a patch on its rim, join closed solids, copy or split whole shells, or
// only set groups and UVs. The others may open a mesh by what they are for
// (discard, extract, separate, a face-plane cut, extrude and offset of an
// open sheet, flip of a region, boundary tools) or give a non-manifold one
// on purpose (split and interior tools). Offset and the plane cuts
// keep it closed only with some settings (see KeepsClosed).
const unsigned int kKeepsClosedTools[] = {
    ToolTypeId::Bridge,  // a tube between two patches of one surface
    ToolTypeId::SmoothBoundary,  // moves the loops' and their band's vertices only
    ToolTypeId::Replace,  // fills every opening it makes
    ToolTypeId::Reduce,
    ToolTypeId::Remesh,
    ToolTypeId::Smooth,
    ToolTypeId::FaceTransform,
    ToolTypeId::FaceVariationalMove,
    ToolTypeId::AttractToTarget,
    ToolTypeId::CreateFaceGroup,
    ToolTypeId::SetUV,
    ToolTypeId::Mirror,
    ToolTypeId::Boolean,
    ToolTypeId::Combine,
    ToolTypeId::Duplicate,
    ToolTypeId::TransformSO,
    ToolTypeId::SeparateShells,
    ToolTypeId::GenerateFaceGroups,
    ToolTypeId::MakeSolid,
    ToolTypeId::Hollow,
};

// Tools that keep the topology of what they edit, closed or not: they move,
// smooth, refine or reduce a region in place, or only set groups and UVs.
// Their accept may not give a target more boundary loops, edges on three
// triangles or more or vertices with more than one fan than it had, nor a
// target wound one way edges whose two triangles run the same way: a
// triangle lost or turned over inside an open model shows there too.
const unsigned int kKeepsTopologyTools[] = {
    ToolTypeId::SmoothBoundary,
    ToolTypeId::Reduce,          ToolTypeId::Remesh,          ToolTypeId::Smooth,
    ToolTypeId::FaceTransform,   ToolTypeId::FaceVariationalMove, ToolTypeId::AttractToTarget,
    ToolTypeId::CreateFaceGroup, ToolTypeId::SetUV,           ToolTypeId::TransformSO,
    ToolTypeId::GenerateFaceGroups,
};

// Tools that may open a mesh or add boundaries by what they are for, but
// never turn a triangle over: their accept may not give a target wound one
// way an edge whose two triangles run the same way.
const unsigned int kKeepsWindingTools[] = {
    ToolTypeId::Offset,
    ToolTypeId::Extrude,
    ToolTypeId::Replace,        // its fill runs as the rim it fills
    ToolTypeId::FacePlanarCut,  // its caps run as the cut's rims
};

// The largest object make solid and hollow act on in the random run (a
// coarse box or cylinder, or what a few edits made of one).
const size_t kCoarseTriangles = 200;

// The smallest side of an object's box that leaves room for hollow's wall
// on both sides and a cavity between them (the thick block's; every other
// model is thinner than two walls).
const float kThickSide = 5.0f;

// Where the models lie along x, one after the other: overlapping, so that
// booleans, combines and joins of two of them meet. The kept cases of the
// first runs laid them 3 apart, where no two met.
const float kOverlappingSpacing = 0.6f;
const float kSpacingOfTheFirstRuns = 3.0f;

// The scene cap of a sequence: beyond it the oldest objects are removed.
// And at least every kCheckpointSteps steps the history is checked to the
// start and back and cleared, so that its records do not pile up.
// A stored scene over kMaxStoredBytes (textures count too) is trimmed the
// same way at the checkpoint.
const size_t kMaxSceneObjects = 6;
const size_t kMaxSceneTriangles = 400000;
const size_t kMaxStoredBytes = 32u << 20;
const int kCheckpointSteps = 50;

// Tools with open faults the fuzzer found (each reproduces in a fresh
// program with FENNIC_TOOL_FUZZ_TOOLS=<id>, FENNIC_TOOL_FUZZ_SEEDS=12,
// FENNIC_TOOL_FUZZ_STEPS=20 at the seeds given): they are left out of the
// default draw so that the short run guards what holds, and drawn with
// FENNIC_TOOL_FUZZ_ALL=1. The faults found and mended so far are kept as
// cases below. None is open at present.
const std::vector<unsigned int> kOpenFaultTools = {};

// Tools whose faults are being mended by their owners now: the checks that
// fail on them stay, but the tools are left out of the default draw until
// the fix lands (FENNIC_TOOL_FUZZ_ALL=1 draws them). None at present.
const std::vector<unsigned int> kToolsBeingMended = {};
// Of those, the tools whose case of their own below fails now.
const std::vector<unsigned int> kCasesLeftOutWhileMended = {};

// The default draw when the kept cases were found.
const std::vector<unsigned int> kDrawOfTheFirstLongRun = {ToolTypeId::SmoothBoundary,
                                                          ToolTypeId::Bridge,
                                                          ToolTypeId::FacePlanarCut,
                                                          ToolTypeId::Extrude,
                                                          ToolTypeId::Extract,
                                                          ToolTypeId::StitchBoundary,
                                                          ToolTypeId::JoinBoundary,
                                                          ToolTypeId::Offset,
                                                          ToolTypeId::FlipNormals,
                                                          ToolTypeId::Smooth,
                                                          ToolTypeId::FaceTransform,
                                                          ToolTypeId::FaceVariationalMove,
                                                          ToolTypeId::AttractToTarget,
                                                          ToolTypeId::CreateFaceGroup,
                                                          ToolTypeId::Mirror,
                                                          ToolTypeId::Boolean,
                                                          ToolTypeId::Separate,
                                                          ToolTypeId::SimpleCutSO,
                                                          ToolTypeId::FitPrimitive,
                                                          ToolTypeId::ExtractExteriorSurface,
                                                          ToolTypeId::SplitNonManifoldSurface};

// Tools of the object list that act on a face selection of one object:
// the window starts them from the face-selection tool, as the area tools.
const unsigned int kObjectToolsOfASelection[] = {
    ToolTypeId::Separate,
    ToolTypeId::FitPrimitive,
};

// The values a tool's panel offers for an integer setting, by the tool's
// type name and the setting's key: the items of its list (vItems), or the
// whole numbers of its slider's track from nLow to nHigh. The random draws
// set an integer setting to these only, as a user does in the panel.
struct OfferedIntegers
{
    const char* pTool;
    const char* pKey;
    std::vector<int> vItems;
    int nLow;
    int nHigh;
};

// The high end of the reduce tool's triangle budget: one short of its
// target's triangles, or 100000 for a target of 4 triangles or fewer (the
// panel's track without a target).
const int kOneShortOfTheTargetsTriangles = -1;
const int kBudgetWithoutATargetTrack = 100000;

const OfferedIntegers kOfferedIntegers[] = {
    // The plane cut's lists (both tools share the panel); the lists offer no
    // cut types 2 and 3 and no fill type 1.
    {"FacePlanarCut", "cutType", {0, 1, 4}, 0, 0},
    {"FacePlanarCut", "fillType", {0, 2, 3, 4}, 0, 0},
    {"SimpleCutSO", "cutType", {0, 1, 4}, 0, 0},
    {"SimpleCutSO", "fillType", {0, 2, 3, 4}, 0, 0},
    // Union, Difference and Intersection: the boolean's three commands set
    // it on the tool they have started (after its activation), as here.
    {"Boolean", "operationType", {0, 1, 2}, 0, 0},
    {"Boolean", "solutionType", {0, 1, 2}, 0, 0},
    {"Boolean", "maxRefineDepth", {}, 0, 10},
    {"Extract", "directionType", {0, 1, 2, 3, 4}, 0, 0},
    {"Extract", "endType", {0, 1}, 0, 0},
    {"Extrude", "directionType", {0, 1, 2, 3, 4}, 0, 0},
    {"Extrude", "endType", {0, 1}, 0, 0},
    // The face transforms' frame: the World and Local buttons of their
    // gizmo in the view (their panels have no frame list).
    {"FaceTransform", "pivotFrameMode", {0, 1}, 0, 0},
    {"FaceVariationalMove", "pivotFrameMode", {0, 1}, 0, 0},
    {"FaceVariationalMove", "transitionType", {0, 1, 2, 3}, 0, 0},
    {"FaceVariationalMove", "boundaryContinuity", {0, 1}, 0, 0},
    {"TransformSO", "pivotFrameMode", {0, 1}, 0, 0},
    {"FitPrimitive", "primitiveType", {0, 1, 2, 3, 4, 5, 6, 7}, 0, 0},
    {"GenerateComplex", "refineIters", {}, 0, 100},
    {"GenerateFaceGroups", "mode", {0, 1}, 0, 0},
    {"GenerateFaceGroups", "smallGroupThreshold", {}, 0, 50},
    {"Hollow", "holesPerComponent", {}, 1, 4},
    {"Hollow", "solidResolution", {}, 8, 512},
    {"Hollow", "meshResolution", {}, 8, 512},
    {"MakeSolid", "solidType", {0, 1, 2, 3}, 0, 0},
    // Material-to-vertex (3) is listed only for a target with materials.
    {"MakeSolid", "colorTransferMode", {0, 1, 2}, 0, 0},
    {"MakeSolid", "solidResolution", {}, 8, 512},
    {"MakeSolid", "meshResolution", {}, 8, 512},
    {"MakePattern", "pattern", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0},
    {"MakePattern", "tiling", {0, 1}, 0, 0},
    {"MakePattern", "compositionMode", {0, 1}, 0, 0},
    {"MakePattern", "smoothingIters", {}, 0, 10},
    {"MakePattern", "dimensionGradient", {0, 1, 2}, 0, 0},
    {"Reduce", "goalType", {0, 1, 2}, 0, 0},
    {"Reduce", "reduceMetric", {0, 1}, 0, 0},
    {"Reduce", "triangleCount", {}, 3, kOneShortOfTheTargetsTriangles},
    {"Remesh", "goalType", {0, 1, 2, 3}, 0, 0},
    {"Remesh", "boundaryMode", {0, 1, 2}, 0, 0},
    {"Remesh", "iterations", {}, 1, 30},
    {"Replace", "replaceType", {0, 1, 2}, 0, 0},
    {"Selection", "brushType", {0, 1, 2}, 0, 0},
    {"Selection", "expandMode", {0, 1, 2}, 0, 0},
    {"SetUV", "mapType", {0, 1}, 0, 0},
    {"Smooth", "smoothType", {0, 1, 2}, 0, 0},
    {"Smooth", "constraintRings", {}, 1, 10},
    {"SmoothBoundary", "iterations", {}, 0, 100},
    {"SmoothBoundary", "expandLoops", {}, 0, 10},
};

using ToolSetting = std::pair<const char*, const char*>;

// Integer and boolean settings no panel offers, which the draws leave as
// they are: the boolean's developer rows, the interior surface tool's mode
// (its view sets it), hollow's kind, the bridge's flip, the plane cut's
// hard edge, whose writes do nothing, and reduce's "adaptive", which its
// priority list sets as "reduceMetric".
const ToolSetting kSettingsNotOffered[] = {
    {"Boolean", "previewIterations"}, {"Boolean", "mergeRings"},   {"Boolean", "useIntersectionCurves"},
    {"Boolean", "robustMode"},        {"GenerateComplex", "mode"}, {"Hollow", "hollowType"},
    {"Bridge", "flip"},               {"FacePlanarCut", "hardEdge"}, {"Reduce", "adaptive"},
};

// Settings a panel offers only while the scene has a projection target
// (without one the toggle is greyed out).
const ToolSetting kSettingsOfferedWithATarget[] = {
    {"SmoothBoundary", "projectToTarget"},
};

const OfferedIntegers* FindOfferedIntegers(const std::string& sTool, const std::string& sKey)
{
    for (const OfferedIntegers& o : kOfferedIntegers) {
        if (sTool == o.pTool && sKey == o.pKey) {
            return &o;
        }
    }
    return nullptr;
}

template <size_t N>
bool IsListed(const ToolSetting (&settings)[N], const std::string& sTool, const std::string& sKey)
{
    return std::any_of(std::begin(settings), std::end(settings), [&](const ToolSetting& setting) {
        return sTool == setting.first && sKey == setting.second;
    });
}

bool IsAreaTool(unsigned int nType)
{
    return std::find(std::begin(kAreaTools), std::end(kAreaTools), nType) != std::end(kAreaTools);
}

bool IsObjectToolOfASelection(unsigned int nType)
{
    return std::find(std::begin(kObjectToolsOfASelection), std::end(kObjectToolsOfASelection), nType) !=
           std::end(kObjectToolsOfASelection);
}

bool IsHeavyTool(unsigned int nType)
{
    return std::find(std::begin(kHeavyTools), std::end(kHeavyTools), nType) != std::end(kHeavyTools);
}

bool KeepsTopology(unsigned int nType)
{
    return std::find(std::begin(kKeepsTopologyTools), std::end(kKeepsTopologyTools), nType) !=
           std::end(kKeepsTopologyTools);
}

// Tools that change exactly the face selection they start with: discard
// and separate take its triangles out (separate into a new object), flip
// normals turns them over, extract copies it into a new object and leaves
// its source every triangle; nothing else of the target changes.
bool ChangesExactlyItsSelection(unsigned int nType)
{
    return nType == ToolTypeId::Discard || nType == ToolTypeId::FlipNormals || nType == ToolTypeId::Separate ||
           nType == ToolTypeId::Extract;
}

bool KeepsWinding(unsigned int nType)
{
    return std::find(std::begin(kKeepsWindingTools), std::end(kKeepsWindingTools), nType) !=
           std::end(kKeepsWindingTools);
}

// ---- settings from the environment ------------------------------------------------------------

const uint64_t kFnvBasis = 14695981039346656037ull;

uint64_t Fnv1a(const void* pData, size_t nBytes, uint64_t nHash)
{
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    for (size_t i = 0; i < nBytes; ++i) {
        nHash = (nHash ^ p[i]) * 1099511628211ull;
    }
    return nHash;
}

long EnvNumber(const char* pName, long nDefault);

// The hash of stored records with every object's UUID (drawn at random as
// the object is made) left out, so that runs of the same seed compare.
uint64_t HashWithoutUUIDs(const std::vector<unsigned char>& vBytes, uint64_t nHash)
{
    static const char kOpen[] = "<SceneObjectUUID>";
    static const char kClose[] = "</SceneObjectUUID>";
    const char* pBegin = reinterpret_cast<const char*>(vBytes.data());
    const char* pEnd = pBegin + vBytes.size();
    const char* p = pBegin;
    while (p < pEnd) {
        const char* pOpen = std::search(p, pEnd, kOpen, kOpen + sizeof(kOpen) - 1);
        const char* pStop = pOpen == pEnd ? pEnd : pOpen + sizeof(kOpen) - 1;
        nHash = Fnv1a(p, static_cast<size_t>(pStop - p), nHash);
        if (pStop == pEnd) {
            break;
        }
        p = std::search(pStop, pEnd, kClose, kClose + sizeof(kClose) - 1);
    }
    return nHash;
}

// The program's choice for its modelling context (MainWindow.cpp): none
// below two hardware threads, two with exactly two, else one fewer than
// there are; FENNIC_TOOL_FUZZ_THREADS overrides it.
unsigned ToolThreadCount()
{
    static const unsigned s_nThreads = [] {
        const int nIdeal = QThread::idealThreadCount();
        const long nChosen = nIdeal < 2 ? 0 : (nIdeal == 2 ? 2 : nIdeal - 1);
        return static_cast<unsigned>(std::max(0L, EnvNumber("FENNIC_TOOL_FUZZ_THREADS", nChosen)));
    }();
    return s_nThreads;
}

long EnvNumber(const char* pName, long nDefault)
{
    const char* p = std::getenv(pName);
    return p != nullptr && *p != '\0' ? std::strtol(p, nullptr, 10) : nDefault;
}

bool IsLeftOut(unsigned int nType)
{
    return std::find(kOpenFaultTools.begin(), kOpenFaultTools.end(), nType) != kOpenFaultTools.end() ||
           std::find(kToolsBeingMended.begin(), kToolsBeingMended.end(), nType) != kToolsBeingMended.end();
}

// The area and object tools, without those left out (unless bAll: then with
// those drawn alone too), and with make solid and hollow when bHeavy.
std::vector<unsigned int> DefaultDraw(bool bAll, bool bHeavy)
{
    std::vector<unsigned int> v;
    for (const unsigned int* pList : {std::begin(kAreaTools), std::begin(kObjectTools)}) {
        const unsigned int* pEnd = pList == std::begin(kAreaTools) ? std::end(kAreaTools) : std::end(kObjectTools);
        for (const unsigned int* pType = pList; pType != pEnd; ++pType) {
            if (bAll || !IsLeftOut(*pType)) {
                v.push_back(*pType);
            }
        }
    }
    if (bHeavy) {
        v.insert(v.end(), std::begin(kHeavyTools), std::end(kHeavyTools));
    }
    if (bAll) {
        v.insert(v.end(), std::begin(kToolsDrawnAlone), std::end(kToolsDrawnAlone));
    }
    return v;
}

// The tools of the cases of one tool at a time (the each-tool draw and the
// planted rows): the default draw and the tools drawn alone.
std::vector<unsigned int> ToolsOfTheCases()
{
    std::vector<unsigned int> v = DefaultDraw(false, true);
    for (unsigned int nType : kToolsDrawnAlone) {
        if (!IsLeftOut(nType)) {
            v.push_back(nType);
        }
    }
    return v;
}

std::vector<unsigned int> EnvTools()
{
    std::vector<unsigned int> v;
    const char* p = std::getenv("FENNIC_TOOL_FUZZ_TOOLS");
    if (p == nullptr || *p == '\0') {
        return DefaultDraw(EnvNumber("FENNIC_TOOL_FUZZ_ALL", 0) != 0, true);
    }
    std::stringstream s(p);
    std::string sItem;
    while (std::getline(s, sItem, ',')) {
        if (!sItem.empty()) {
            v.push_back(static_cast<unsigned int>(std::strtoul(sItem.c_str(), nullptr, 10)));
        }
    }
    return v;
}

enum class ModelKind;
std::vector<ModelKind> EnvModels();

// ---- the input meshes -----------------------------------------------------------------------------

void AddBox(xgm::VFTriangleMesh& mesh, const Vector3f& a, const Vector3f& b)
{
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(Vector3f((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]));
    }
    const unsigned q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : q) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

// A UV sphere of nRings x nSegments; with bOpen the cap above z = 0.6 r is left out.
void AddSphere(xgm::VFTriangleMesh& mesh, const Vector3f& c, float r, int nRings, int nSegments, bool bOpen)
{
    std::vector<unsigned> v;
    const unsigned nTop = mesh.AppendVertex(c + Vector3f(0, 0, r));
    for (int i = 1; i < nRings; ++i) {
        const double t = M_PI * i / nRings;
        for (int j = 0; j < nSegments; ++j) {
            const double p = 2 * M_PI * j / nSegments;
            v.push_back(mesh.AppendVertex(c + Vector3f(static_cast<float>(r * std::sin(t) * std::cos(p)),
                                                       static_cast<float>(r * std::sin(t) * std::sin(p)),
                                                       static_cast<float>(r * std::cos(t)))));
        }
    }
    const unsigned nBottom = mesh.AppendVertex(c + Vector3f(0, 0, -r));
    auto at = [&](int i, int j) { return v[static_cast<size_t>((i - 1) * nSegments + (j % nSegments))]; };
    const int nOpenRings = bOpen ? 2 : 0;
    for (int j = 0; j < nSegments && !bOpen; ++j) {
        mesh.AppendTriangle(nTop, at(1, j), at(1, j + 1));
    }
    for (int i = 1 + nOpenRings; i + 1 < nRings; ++i) {
        for (int j = 0; j < nSegments; ++j) {
            mesh.AppendTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AppendTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    for (int j = 0; j < nSegments; ++j) {
        mesh.AppendTriangle(nBottom, at(nRings - 1, j + 1), at(nRings - 1, j));
    }
}

// A bumpy torus of 2 n m triangles.
void AddTorus(xgm::VFTriangleMesh& mesh, int n, int m)
{
    std::vector<unsigned> v(static_cast<size_t>(n) * m);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            const double a = 2 * M_PI * i / n, b = 2 * M_PI * j / m;
            const double r = 0.35 + 0.02 * std::sin(7 * a) * std::cos(5 * b);
            v[static_cast<size_t>(i * m + j)] = mesh.AppendVertex(
                Vector3f(static_cast<float>((1 + r * std::cos(b)) * std::cos(a)),
                         static_cast<float>((1 + r * std::cos(b)) * std::sin(a)), static_cast<float>(r * std::sin(b))));
        }
    }
    auto at = [&](int i, int j) { return v[static_cast<size_t>((i % n) * m + (j % m))]; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            mesh.AppendTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AppendTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
}

// The kinds the first runs drew from come first, in their order (the kept
// cases draw by index); the coarse cylinder came later. The kinds after the
// thick block give the boundary and interior surface tools what they work
// on; only the draws that name them bring them.
enum class ModelKind
{
    // clang-format off
    Closed, Open, MultiShell, NonManifold, CoarseBox, Degenerate, Large, Dense, CoarseCylinder, ThickBox,
    CrackedBox, SplitCylinder, GroupedBox, WalledBox, Count
    // clang-format on
};

const char* ModelName(ModelKind e)
{
    static const char* const kNames[] = {"closed",     "open",          "multishell", "nonmanifold",    "coarsebox",
                                         "degenerate", "large",         "dense",      "coarsecylinder", "thickbox",
                                         "crackedbox", "splitcylinder", "groupedbox", "walledbox"};
    return kNames[static_cast<int>(e)];
}

// Drawn only where a draw names them.
bool IsNamedOnly(ModelKind e)
{
    return e == ModelKind::CrackedBox || e == ModelKind::SplitCylinder || e == ModelKind::GroupedBox ||
           e == ModelKind::WalledBox;
}

// A coarse CAD cylinder: 16 segments, each side a pair of long thin
// triangles, each cap a fan from its centre (64 triangles, closed).
void AddCylinder(xgm::VFTriangleMesh& mesh, const Vector3f& c, float r, float h)
{
    const int n = 16;
    std::vector<unsigned> vBottom, vTop;
    for (int j = 0; j < n; ++j) {
        const double p = 2 * M_PI * j / n;
        const Vector3f d(static_cast<float>(r * std::cos(p)), static_cast<float>(r * std::sin(p)), 0.0f);
        vBottom.push_back(mesh.AppendVertex(c + d + Vector3f(0, 0, -0.5f * h)));
        vTop.push_back(mesh.AppendVertex(c + d + Vector3f(0, 0, 0.5f * h)));
    }
    const unsigned nBottom = mesh.AppendVertex(c + Vector3f(0, 0, -0.5f * h));
    const unsigned nTop = mesh.AppendVertex(c + Vector3f(0, 0, 0.5f * h));
    for (int j = 0; j < n; ++j) {
        const int k = (j + 1) % n;
        mesh.AppendTriangle(vBottom[j], vBottom[k], vTop[k]);
        mesh.AppendTriangle(vBottom[j], vTop[k], vTop[j]);
        mesh.AppendTriangle(nBottom, vBottom[k], vBottom[j]);
        mesh.AppendTriangle(nTop, vTop[j], vTop[k]);
    }
}

// A coarse CAD cylinder cut across its middle into two cups, their open
// rims facing each other across a gap of 0.2 (96 triangles, two shells,
// two boundary loops of 16 edges): what the join tool closes.
void AddSplitCylinder(xgm::VFTriangleMesh& mesh, const Vector3f& c, float r, float h)
{
    const int n = 16;
    const float fGap = 0.2f;
    for (int nCup = 0; nCup < 2; ++nCup) {
        // The cup's capped end and its rim, along z.
        const float zCap = nCup == 0 ? -0.5f * h : 0.5f * h;
        const float zRim = nCup == 0 ? -0.5f * fGap : 0.5f * fGap;
        std::vector<unsigned> vCap, vRim;
        for (int j = 0; j < n; ++j) {
            const double p = 2 * M_PI * j / n;
            const Vector3f d(static_cast<float>(r * std::cos(p)), static_cast<float>(r * std::sin(p)), 0.0f);
            vCap.push_back(mesh.AppendVertex(c + d + Vector3f(0, 0, zCap)));
            vRim.push_back(mesh.AppendVertex(c + d + Vector3f(0, 0, zRim)));
        }
        const unsigned nCentre = mesh.AppendVertex(c + Vector3f(0, 0, zCap));
        for (int j = 0; j < n; ++j) {
            const int k = (j + 1) % n;
            // Wound outwards: the lower cup as the cylinder's lower half, the
            // upper cup as its upper half.
            if (nCup == 0) {
                mesh.AppendTriangle(vCap[j], vCap[k], vRim[k]);
                mesh.AppendTriangle(vCap[j], vRim[k], vRim[j]);
                mesh.AppendTriangle(nCentre, vCap[k], vCap[j]);
            } else {
                mesh.AppendTriangle(vRim[j], vRim[k], vCap[k]);
                mesh.AppendTriangle(vRim[j], vCap[k], vCap[j]);
                mesh.AppendTriangle(nCentre, vCap[j], vCap[k]);
            }
        }
    }
}

// The coarse box of a CAD export with its top face a shell of its own: the
// lid's corners lie on the box's rim, vertex for vertex, but are vertices of
// their own (12 triangles, two shells, two boundary loops of four edges on
// each other): a crack the stitch tool welds shut.
void AddCrackedBox(xgm::VFTriangleMesh& mesh, const Vector3f& a, const Vector3f& b)
{
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(Vector3f((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]));
    }
    unsigned vLid[8];
    for (int i = 4; i < 8; ++i) {
        vLid[i] = mesh.AppendVertex(mesh.GetVertexRef(v[i]));
    }
    const unsigned q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        const unsigned* w = f == 1 ? vLid : v;
        mesh.AppendTriangle(w[q[f][0]], w[q[f][1]], w[q[f][2]]);
        mesh.AppendTriangle(w[q[f][0]], w[q[f][2]], w[q[f][3]]);
    }
}

// A coarse box whose lower half (its bottom and the lower halves of its
// sides) is face group 1 and whose upper half is face group 2, as a part
// with its two halves marked: the border between the groups runs round its
// middle, where the interior surface tool fills it (20 triangles, closed).
// With bWall the border is filled already, as that tool leaves it: a wall
// of two triangles across the middle, facing up, group 1 in front and 2
// behind, so that each half closes with it (a non-manifold object of 22
// triangles: two interior ones, and four edges on three triangles).
void AddGroupedBox(xgm::VFTriangleMesh& mesh, const Vector3f& a, const Vector3f& b, bool bWall = false)
{
    unsigned v[3][4];
    const float z[3] = {a[2], 0.5f * (a[2] + b[2]), b[2]};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 4; ++i) {
            v[k][i] = mesh.AppendVertex(Vector3f((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], z[k]));
        }
    }
    auto quad = [&mesh](unsigned p0, unsigned p1, unsigned p2, unsigned p3, unsigned nGroup) {
        mesh.AppendTriangleInGroup(p0, p1, p2, nGroup, xgm::IMesh::InvalidID);
        mesh.AppendTriangleInGroup(p0, p2, p3, nGroup, xgm::IMesh::InvalidID);
    };
    quad(v[0][0], v[0][2], v[0][3], v[0][1], 1);
    quad(v[2][0], v[2][1], v[2][3], v[2][2], 2);
    for (int k = 0; k < 2; ++k) {
        const unsigned nGroup = k == 0 ? 1 : 2;
        quad(v[k][0], v[k][1], v[k + 1][1], v[k + 1][0], nGroup);
        quad(v[k][2], v[k + 1][2], v[k + 1][3], v[k][3], nGroup);
        quad(v[k][0], v[k + 1][0], v[k + 1][2], v[k][2], nGroup);
        quad(v[k][1], v[k][3], v[k + 1][3], v[k + 1][1], nGroup);
    }
    if (bWall) {
        mesh.AppendTriangleInGroup(v[1][0], v[1][1], v[1][3], 1, 2);
        mesh.AppendTriangleInGroup(v[1][0], v[1][3], v[1][2], 1, 2);
    }
}

std::shared_ptr<xgm::GSurface> MakeModel(ModelKind eKind, float fShift)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const Vector3f o(fShift, 0, 0);
    switch (eKind) {
    case ModelKind::Closed:
        AddSphere(mesh, o, 1.0f, 12, 16, false);
        break;
    case ModelKind::Open:
        AddSphere(mesh, o, 1.0f, 12, 16, true);
        break;
    case ModelKind::MultiShell:
        // Two overlapping boxes and a sphere apart: three shells in one mesh.
        AddBox(mesh, o + Vector3f(0, 0, 0), o + Vector3f(1, 1, 1));
        AddBox(mesh, o + Vector3f(0.5f, 0.5f, 0.5f), o + Vector3f(1.5f, 1.5f, 1.5f));
        AddSphere(mesh, o + Vector3f(3, 0, 0), 0.5f, 8, 10, false);
        break;
    case ModelKind::NonManifold: {
        // Two boxes meeting at one corner: a vertex two shells share.
        AddBox(mesh, o, o + Vector3f(1, 1, 1));
        const unsigned nCorner = 7;  // (1, 1, 1)
        unsigned v[8];
        for (int i = 0; i < 8; ++i) {
            v[i] = i == 0 ? nCorner
                          : mesh.AppendVertex(o + Vector3f((i & 1) ? 2.0f : 1.0f, (i & 2) ? 2.0f : 1.0f,
                                                           (i & 4) ? 2.0f : 1.0f));
        }
        const unsigned q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& f : q) {
            mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
            mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
        }
        break;
    }
    case ModelKind::CoarseBox:
        AddBox(mesh, o, o + Vector3f(2.0f, 1.0f, 0.5f));
        break;
    case ModelKind::Degenerate: {
        // A long thin strip with a zero-area sliver and a collapsed corner.
        const int n = 40;
        std::vector<unsigned> top, bottom;
        for (int i = 0; i <= n; ++i) {
            top.push_back(mesh.AppendVertex(o + Vector3f(0.1f * i, 0.002f, 0)));
            bottom.push_back(mesh.AppendVertex(o + Vector3f(0.1f * i, 0, 0)));
        }
        for (int i = 0; i < n; ++i) {
            mesh.AppendTriangle(bottom[i], bottom[i + 1], top[i + 1]);
            mesh.AppendTriangle(bottom[i], top[i + 1], top[i]);
        }
        // A sliver: three collinear vertices, and a triangle with two
        // vertices at one place.
        const unsigned a = mesh.AppendVertex(o + Vector3f(0, 1, 0));
        const unsigned b = mesh.AppendVertex(o + Vector3f(0.5f, 1, 0));
        const unsigned c = mesh.AppendVertex(o + Vector3f(1, 1, 0));
        const unsigned d = mesh.AppendVertex(o + Vector3f(0.5f, 1.5f, 0));
        const unsigned e = mesh.AppendVertex(o + Vector3f(0.5f, 1.5f, 0));
        mesh.AppendTriangle(a, b, c);
        mesh.AppendTriangle(a, c, d);
        mesh.AppendTriangle(c, e, d);
        break;
    }
    case ModelKind::Large:
        AddTorus(mesh, 500, 200);  // 200,000 triangles
        break;
    case ModelKind::Dense:
        AddSphere(mesh, o, 1.0f, 100, 100, false);  // 19,800 triangles
        break;
    case ModelKind::CoarseCylinder:
        AddCylinder(mesh, o, 0.5f, 2.0f);
        break;
    case ModelKind::ThickBox:
        // A coarse CAD block thick enough for hollow's 2 mm wall to leave
        // a cavity (the other models are thinner than two walls).
        AddBox(mesh, o, o + Vector3f(8.0f, 6.0f, 5.0f));
        break;
    case ModelKind::CrackedBox:
        AddCrackedBox(mesh, o, o + Vector3f(2.0f, 1.0f, 0.5f));
        break;
    case ModelKind::SplitCylinder:
        AddSplitCylinder(mesh, o, 0.5f, 2.0f);
        break;
    case ModelKind::GroupedBox:
    case ModelKind::WalledBox:
        AddGroupedBox(mesh, o, o + Vector3f(2.0f, 1.0f, 0.5f), eKind == ModelKind::WalledBox);
        break;
    default:
        break;
    }
    return pSurface;
}

// The model kinds FENNIC_TOOL_FUZZ_MODELS names (empty: the default draw).
std::vector<ModelKind> EnvModels()
{
    std::vector<ModelKind> v;
    const char* p = std::getenv("FENNIC_TOOL_FUZZ_MODELS");
    std::stringstream s(p != nullptr ? p : "");
    std::string sItem;
    while (std::getline(s, sItem, ',')) {
        for (int k = 0; k < static_cast<int>(ModelKind::Count); ++k) {
            if (sItem == ModelName(static_cast<ModelKind>(k))) {
                v.push_back(static_cast<ModelKind>(k));
            }
        }
    }
    return v;
}

// ---- the rig ------------------------------------------------------------------------------------------

// Counts what tools report; the fuzzer judges the meshes, not the reports.
class CountingErrorHandler : public ToolErrorHandler
{
public:
    void ReportFatalError(const std::shared_ptr<Tool>&, unsigned int) override { ++nFatal; }
    bool AskAbortOrContinue(const std::shared_ptr<Tool>&, unsigned int) override { return false; }
    void ReportWarning(const std::shared_ptr<Tool>&, unsigned int) override {}
    void ReportToolException(const std::shared_ptr<Tool>& pTool, const char* pWhat) override
    {
        vExceptions.push_back((pTool ? pTool->GetTypeName() : std::string("(no tool)")) + ": " +
                              (pWhat != nullptr ? pWhat : ""));
        ReportFatalError(pTool, ToolExceptionErrorCode);
    }
    int nFatal = 0;
    std::vector<std::string> vExceptions;
};

// Hands a face selection to a tool that edits one, as the selection tool does.
class SelectionInitializer : public ToolInitializer
{
public:
    int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override
    {
        if (auto pArea = std::dynamic_pointer_cast<ISelectedAreaManipulationTool>(pTool)) {
            pArea->SetSelectedTriangles(sTriangles);
        }
        return Continue;
    }
    std::set<int> sTriangles;
};

struct Finding
{
    uint32_t nSeed;
    int nStep;
    std::string sWhat;
    std::string sSteps;
};

struct RunTotals
{
    uint64_t nSteps = 0;
    uint64_t nSequences = 0;
    uint64_t nAccepted = 0;
    uint64_t nCancelled = 0;
    uint64_t nRefused = 0;
    uint64_t nUndoChecks = 0;
    uint64_t nReopens = 0;
    double dSlowest = 0.0;
    std::string sSlowest;
    std::map<std::string, uint64_t> mapStarts;
    // Accepts that changed the scene (a one-shot tool's start that did too),
    // by tool; of those, the ones whose result a check of its own looked at
    // (closedness, or the faults a tool that keeps the topology or the
    // winding added); and accepts that changed nothing (refused, as hollow
    // without room for a cavity, or a no-op), which count as cancels.
    std::map<std::string, uint64_t> mapAccepts;
    std::map<std::string, uint64_t> mapCheckedAccepts;
    std::map<std::string, uint64_t> mapRefusedAccepts;
    uint64_t nRefusedAccepts = 0;
    // Closedness checks after a cancel or an accept, by tool.
    std::map<std::string, uint64_t> mapClosedChecks;
    // Objects checked after an accept for faults the tool added (whatever
    // the input), by tool.
    std::map<std::string, uint64_t> mapTopologyChecks;
    // The kinds of result a check of its own looked at, by tool (the fit
    // primitive tool's primitive kinds).
    std::map<std::string, std::set<int>> mapCheckedKinds;
    // Checked accepts of a tool that had work where its check could fail
    // (PendingTool::bWork).
    std::map<std::string, uint64_t> mapCheckedWithWork;
    uint64_t nCaps = 0;
    // Faults planted (see SequenceOptions::pPlant).
    uint64_t nPlanted = 0;
    std::vector<std::string> vExceptions;
    std::vector<Finding> vFindings;
};

std::string WithoutRecordNumbers(std::string s);

// An object's name as the browser shows it (the stored name is encoded).
std::string ShownName(const SceneObject& object)
{
    return QString::fromStdWString(object.GetName()).toStdString();
}

// One object's scene-file record with its data blocks, as written alone.
std::string StoredObject(const std::shared_ptr<SceneObject>& pObject)
{
    auto pStore = std::make_shared<xgm::DataStore>("fuzz");
    xgm::SerializerRecord* pRecord =
        pStore->GetSerializer().AddRecord(pObject->GetTypeAndIDString(), pObject->GetTypeName());
    pObject->Store(pStore, *pRecord);
    std::ostringstream out;
    pStore->WriteSingleFileStream(out);
    return WithoutRecordNumbers(std::move(out).str());
}

// What a reopened object must hold again: its record's values (name, frame,
// visibility ...) and its mesh's live vertices and triangles by id, with
// every bit of the coordinates. A stored mesh keeps its free ids, but a
// restore ends the id range at the highest live id, by design, so the reopen
// check compares content, not bytes.
template <typename T>
void AppendBytes(std::string& s, const T& value)
{
    s.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

std::string ObjectContent(const std::shared_ptr<SceneObject>& pObject)
{
    auto pStore = std::make_shared<xgm::DataStore>("fuzz");
    xgm::SerializerRecord* pRecord =
        pStore->GetSerializer().AddRecord(pObject->GetTypeAndIDString(), pObject->GetTypeName());
    pObject->Store(pStore, *pRecord);
    std::ostringstream out;
    pStore->GetSerializer().Write(out);
    std::string s = WithoutRecordNumbers(std::move(out).str());
    if (auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
        const xgm::VFTriangleMesh& mesh = *pMesh->GetSurface()->GetMesh();
        s.reserve(s.size() + 16 * static_cast<size_t>(mesh.GetVertexCount()) +
                  20 * static_cast<size_t>(mesh.GetTriangleCount()) + 16);
        s += "vertices\n";
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            Vector3f p;
            mesh.GetVertex(*it, p);
            AppendBytes(s, static_cast<uint32_t>(*it));
            AppendBytes(s, p);
        }
        s += "triangles\n";
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            unsigned t[3];
            mesh.GetTriangle(*it, t);
            AppendBytes(s, static_cast<uint32_t>(*it));
            AppendBytes(s, t);
            AppendBytes(s, static_cast<int32_t>(mesh.GetTriangleGroup(*it)));
        }
    }
    return s;
}

// The records one after the other, each under its key, as bytes. The scene's
// records run to megabytes and are compared after every step: they are
// appended to the bytes in place, each in one piece (an element-wise copy
// from char is a byte loop in the unoptimised test build).
std::vector<unsigned char> JoinedRecords(const std::map<std::string, std::string>& mapRecords)
{
    size_t nSize = 0;
    for (const auto& entry : mapRecords) {
        nSize += entry.first.size() + entry.second.size() + 5;
    }
    std::vector<unsigned char> v;
    v.reserve(nSize);
    auto append = [&v](const std::string& s) {
        const auto* pBytes = reinterpret_cast<const unsigned char*>(s.data());
        v.insert(v.end(), pBytes, pBytes + s.size());
    };
    for (const auto& entry : mapRecords) {
        append("== ");
        append(entry.first);
        append("\n");
        append(entry.second);
        append("\n");
    }
    return v;
}

// The content of every object a scene file keeps: a mesh object left
// without triangles is not written, by design.
std::vector<unsigned char> SceneContent(Scene& scene)
{
    std::map<std::string, std::string> mapRecords;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        if (pMesh != nullptr && pMesh->IsEmpty()) {
            continue;
        }
        mapRecords[pObject->GetTypeAndIDString()] = ObjectContent(pObject);
    }
    return JoinedRecords(mapRecords);
}

// The records' serial numbers count every record the program has made; they
// are no part of what an object holds.
std::string WithoutRecordNumbers(std::string s)
{
    // One pass that copies around the digits: replacing them in place would
    // move the whole rest of the text (a texture's pixels) once per record.
    const std::string sTag = "<RecordID>";
    size_t n = s.find(sTag);
    if (n != std::string::npos) {
        std::string sOut;
        sOut.reserve(s.size());
        size_t nCopied = 0;
        for (; n != std::string::npos; n = s.find(sTag, n + 1)) {
            const size_t nFirst = n + sTag.size();
            size_t nEnd = nFirst;
            while (nEnd < s.size() && s[nEnd] >= '0' && s[nEnd] <= '9') {
                ++nEnd;
            }
            sOut.append(s, nCopied, nFirst - nCopied);
            sOut += '#';
            nCopied = nEnd;
            n = nEnd - 1;
        }
        sOut.append(s, nCopied, std::string::npos);
        s = std::move(sOut);
    }
    // The length word before each record document counts those digits too.
    const std::string sDocument = "<?xml";
    for (size_t n = s.find(sDocument); n != std::string::npos; n = s.find(sDocument, n + 1)) {
        if (n >= 4) {
            std::fill(s.begin() + static_cast<std::ptrdiff_t>(n - 4), s.begin() + static_cast<std::ptrdiff_t>(n), '#');
        }
    }
    return s;
}

// Every object's stored record, by the object's key (type and ID): what undo
// to the start must give back byte for byte. The order of the scene's list is
// not part of it.
std::vector<unsigned char> StoredScene(Scene& scene)
{
    std::map<std::string, std::string> mapRecords;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        mapRecords[pObject->GetTypeAndIDString()] = StoredObject(pObject);
    }
    return JoinedRecords(mapRecords);
}

std::string ToolName(unsigned int nType);

// Per vertex (by id), the other two corners of each of its triangles, in the
// triangle's order.
using VertexLinks = std::vector<std::vector<std::pair<unsigned, unsigned>>>;

VertexLinks LinksOfVertices(const xgm::VFTriangleMesh& mesh)
{
    VertexLinks vLinks(mesh.GetMaxVertexID());
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        unsigned c[3];
        mesh.GetTriangle(*it, c);
        for (int k = 0; k < 3; ++k) {
            vLinks[c[k]].emplace_back(c[(k + 1) % 3], c[(k + 2) % 3]);
        }
    }
    return vLinks;
}

// What keeps the mesh from being a closed, consistently wound two-manifold
// (every edge on exactly two triangles that run along it in opposite
// directions, one fan of triangles around every vertex): empty when it is
// one. An empty mesh is not one.
std::string ClosedManifoldFaults(const xgm::VFTriangleMesh& mesh)
{
    if (mesh.GetTriangleCount() == 0) {
        return "no triangles";
    }
    size_t nOpen = 0, nShared = 0, nSameWay = 0, nFans = 0;
    std::vector<unsigned> vTris;
    // The first edge on three triangles or more, named for the report: its
    // ends and its triangles with their corners and face groups.
    std::string sFirstShared;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        mesh.GetEdgeTriangles(*it, vTris);
        vTris.erase(std::remove(vTris.begin(), vTris.end(), xgm::IMesh::InvalidID), vTris.end());
        if (vTris.size() > 2 && sFirstShared.empty()) {
            unsigned nEnds[2];
            mesh.GetEdgeV(*it, nEnds);
            std::ostringstream s;
            s << "; the first, " << nEnds[0] << "-" << nEnds[1] << " at (" << mesh.GetVertexRef(nEnds[0]).X() << " "
              << mesh.GetVertexRef(nEnds[0]).Y() << " " << mesh.GetVertexRef(nEnds[0]).Z() << "), on";
            for (unsigned t : vTris) {
                unsigned c[3];
                mesh.GetTriangle(t, c);
                s << " " << t << " (" << c[0] << " " << c[1] << " " << c[2] << ", group " << mesh.GetTriangleGroup(t)
                  << ")";
            }
            sFirstShared = s.str();
        }
        if (vTris.size() != 2) {
            ++(vTris.size() < 2 ? nOpen : nShared);
            continue;
        }
        unsigned nEnds[2];
        mesh.GetEdgeV(*it, nEnds);
        int nForward = 0;
        for (unsigned t : vTris) {
            unsigned c[3];
            mesh.GetTriangle(t, c);
            for (int k = 0; k < 3; ++k) {
                if (c[k] == nEnds[0] && c[(k + 1) % 3] == nEnds[1]) {
                    ++nForward;
                }
            }
        }
        if (nForward != 1) {
            ++nSameWay;
        }
    }
    // One fan per vertex: the triangles' far sides at the vertex link its
    // neighbours into one cycle.
    const VertexLinks vVertexLinks = LinksOfVertices(mesh);
    for (const auto& vLinks : vVertexLinks) {
        if (vLinks.empty()) {
            continue;
        }
        std::set<unsigned> sReached{vLinks[0].first};
        for (bool bGrew = true; bGrew;) {
            bGrew = false;
            for (const auto& link : vLinks) {
                const bool bA = sReached.count(link.first) != 0, bB = sReached.count(link.second) != 0;
                if (bA != bB) {
                    sReached.insert(bA ? link.second : link.first);
                    bGrew = true;
                }
            }
        }
        if (sReached.size() != vLinks.size()) {
            ++nFans;
        }
    }
    if (nOpen + nShared + nSameWay + nFans == 0) {
        return std::string();
    }
    return std::to_string(nOpen) + " open edges, " + std::to_string(nShared) + " edges on three triangles or more, " +
           std::to_string(nSameWay) + " edges whose two triangles run the same way, " + std::to_string(nFans) +
           " vertices with more than one fan (" + std::to_string(mesh.GetTriangleCount()) + " triangles)" +
           sFirstShared;
}

bool IsClosedManifold(const xgm::VFTriangleMesh& mesh)
{
    return ClosedManifoldFaults(mesh).empty();
}

bool IsThick(const xgm::VFTriangleMesh& mesh)
{
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    for (int k = 0; k < 3; ++k) {
        if (box.Max[k] - box.Min[k] < kThickSide) {
            return false;
        }
    }
    return true;
}

// A triangle's corners turned to start at the lowest id, so that two
// triangles on the same corners compare equal when they run the same way.
std::array<unsigned, 3> TurnedCorners(std::array<unsigned, 3> c)
{
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    return c;
}

// The triangles edge-connected to triangle t: through any triangle, or,
// given a set, through its triangles only (which are taken out of it).
std::set<unsigned> EdgeConnectedPart(const xgm::VFTriangleMesh& mesh, unsigned t, std::set<unsigned>* pLeft)
{
    std::set<unsigned> s{t};
    std::vector<unsigned> vFront{t}, vNext;
    while (!vFront.empty()) {
        const unsigned u = vFront.back();
        vFront.pop_back();
        // The query appends to what the vector holds.
        vNext.clear();
        mesh.GetTriNeighbourTris(u, vNext);
        for (unsigned n : vNext) {
            const bool bOpen = pLeft != nullptr ? pLeft->erase(n) != 0 : mesh.IsTriangle(n);
            if (bOpen && s.insert(n).second) {
                vFront.push_back(n);
            }
        }
    }
    return s;
}

// The triangles of the shell (edge-connected) that holds triangle t.
std::set<unsigned> ShellOf(const xgm::VFTriangleMesh& mesh, unsigned t)
{
    return EdgeConnectedPart(mesh, t, nullptr);
}

// The edge-connected parts of the given triangles of the mesh (across
// edges between two of them only).
std::vector<std::set<unsigned>> EdgeConnectedParts(const xgm::VFTriangleMesh& mesh, std::set<unsigned> sLeft)
{
    std::vector<std::set<unsigned>> vParts;
    while (!sLeft.empty()) {
        const unsigned t = *sLeft.begin();
        sLeft.erase(sLeft.begin());
        vParts.push_back(EdgeConnectedPart(mesh, t, &sLeft));
    }
    return vParts;
}

// Every triangle of the mesh by id, corners turned (TurnedCorners).
std::map<unsigned, std::array<unsigned, 3>> TrianglesByID(const xgm::VFTriangleMesh& mesh)
{
    std::map<unsigned, std::array<unsigned, 3>> map;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        std::array<unsigned, 3> c{};
        mesh.GetTriangle(*it, c.data());
        map[*it] = TurnedCorners(c);
    }
    return map;
}

// A triangle's corner positions, turned to start at its lowest corner.
std::array<float, 9> PlacedTriangle(const xgm::VFTriangleMesh& mesh, unsigned t)
{
    unsigned c[3];
    mesh.GetTriangle(t, c);
    std::array<std::array<float, 3>, 3> p{};
    for (int k = 0; k < 3; ++k) {
        const Vector3f& q = mesh.GetVertexRef(c[k]);
        p[k] = {q.X(), q.Y(), q.Z()};
    }
    std::rotate(p.begin(), std::min_element(p.begin(), p.end()), p.end());
    std::array<float, 9> a{};
    for (int k = 0; k < 9; ++k) {
        a[k] = p[k / 3][k % 3];
    }
    return a;
}

// The triangles' corner positions, each triangle turned to start at its
// lowest corner and the whole sorted: two meshes give the same list when
// they hold the same triangles at the same places, running the same ways.
std::vector<std::array<float, 9>> PlacedTriangles(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>* pOnly)
{
    std::vector<std::array<float, 9>> v;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (pOnly == nullptr || pOnly->count(*it) != 0) {
            v.push_back(PlacedTriangle(mesh, *it));
        }
    }
    std::sort(v.begin(), v.end());
    return v;
}

// A planted fault for the fuzzer's own test: a boolean that drops the last
// triangle of every result from its change, so that the result is open but
// undo and redo still agree with it exactly.
class TriangleDroppingBoolean : public xgm::MeshBoolean
{
public:
    bool ComputeResultChange(xgm::MeshChange& change, xgm::ProgressMonitor* pMonitor) override
    {
        if (!xgm::MeshBoolean::ComputeResultChange(change, pMonitor)) {
            return false;
        }
        auto& vAdded = const_cast<std::vector<unsigned>&>(change.GetAddedSubMesh().m_vTriangleIDs);
        for (auto it = vAdded.rbegin(); it != vAdded.rend(); ++it) {
            if (*it != xgm::IMesh::InvalidID) {
                *it = xgm::IMesh::InvalidID;
                break;
            }
        }
        return true;
    }
};

class TriangleDroppingBooleanBuilder : public BooleanToolBuilder
{
protected:
    std::shared_ptr<Tool> MakeTool() override
    {
        return std::make_shared<BooleanTool>(std::make_unique<TriangleDroppingBoolean>());
    }
};

// The open edges' cycles, each open edge in one. At a vertex the open
// edges are paired by its fans (its triangles joined across its edges of two
// triangles): the two open edges at the ends of one fan belong to one cycle.
// So a vertex where two loops touch (two fans, as at a bow-tie's middle)
// joins nothing, and counts as it would split in two. vVertexLinks holds per
// vertex its triangles' other two corners; an open edge that ends no fan
// (of no triangle, or beside an edge of three) ends its chain there.
size_t CountBoundaryCycles(const xgm::VFTriangleMesh& mesh, const VertexLinks& vVertexLinks,
                           const std::vector<unsigned>& vOpenEdges)
{
    auto root = [](std::vector<unsigned>& vParent, unsigned i) {
        while (vParent[i] != i) {
            vParent[i] = vParent[vParent[i]];
            i = vParent[i];
        }
        return i;
    };
    std::vector<unsigned> vCycle(vOpenEdges.size());
    std::map<unsigned, std::vector<unsigned>> mapOpenAt;
    for (unsigned i = 0; i < vOpenEdges.size(); ++i) {
        vCycle[i] = i;
        unsigned nEnds[2];
        mesh.GetEdgeV(vOpenEdges[i], nEnds);
        mapOpenAt[nEnds[0]].push_back(i);
        mapOpenAt[nEnds[1]].push_back(i);
    }
    std::vector<unsigned> vTris;
    for (const auto& entry : mapOpenAt) {
        const unsigned v = entry.first;
        const auto& vLinks = vVertexLinks[v];
        // The links (triangles) at v by the neighbour they reach.
        std::map<unsigned, std::vector<unsigned>> mapByNeighbour;
        for (unsigned i = 0; i < vLinks.size(); ++i) {
            mapByNeighbour[vLinks[i].first].push_back(i);
            mapByNeighbour[vLinks[i].second].push_back(i);
        }
        std::vector<unsigned> vFan(vLinks.size());
        for (unsigned i = 0; i < vFan.size(); ++i) {
            vFan[i] = i;
        }
        for (const auto& byNeighbour : mapByNeighbour) {
            const unsigned e = mesh.FindEdge(v, byNeighbour.first);
            if (byNeighbour.second.size() != 2 || e == xgm::IMesh::InvalidID) {
                continue;
            }
            mesh.GetEdgeTriangles(e, vTris);
            vTris.erase(std::remove(vTris.begin(), vTris.end(), xgm::IMesh::InvalidID), vTris.end());
            if (vTris.size() == 2) {
                vFan[root(vFan, byNeighbour.second[0])] = root(vFan, byNeighbour.second[1]);
            }
        }
        // Each fan's open edges at v, joined into one cycle.
        std::map<unsigned, unsigned> mapFanEdge;
        for (unsigned i : entry.second) {
            unsigned nEnds[2];
            mesh.GetEdgeV(vOpenEdges[i], nEnds);
            const auto it = mapByNeighbour.find(nEnds[0] == v ? nEnds[1] : nEnds[0]);
            if (it == mapByNeighbour.end() || it->second.size() != 1) {
                continue;
            }
            const unsigned nFan = root(vFan, it->second[0]);
            const auto inserted = mapFanEdge.emplace(nFan, i);
            if (!inserted.second) {
                vCycle[root(vCycle, i)] = root(vCycle, inserted.first->second);
            }
        }
    }
    size_t nCycles = 0;
    for (unsigned i = 0; i < vCycle.size(); ++i) {
        nCycles += root(vCycle, i) == i ? 1 : 0;
    }
    return nCycles;
}

// What keeps a mesh, closed or open, from being a consistently wound
// manifold, counted: its boundary loops (cycles of open edges, each open edge
// in one), edges on three triangles or more, edges whose two triangles run
// the same way, and vertices with more than one fan.
struct MeshFaultCounts
{
    size_t nBoundaryLoops = 0;
    size_t nShared = 0;
    size_t nSameWay = 0;
    size_t nFans = 0;
};

MeshFaultCounts CountMeshFaults(const xgm::VFTriangleMesh& mesh)
{
    MeshFaultCounts counts;
    const VertexLinks vVertexLinks = LinksOfVertices(mesh);
    std::vector<char> vOnBoundary(vVertexLinks.size(), 0);
    // The open edges (fewer than two triangles), numbered in the order met.
    std::vector<unsigned> vOpenEdges;
    std::vector<unsigned> vTris;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        mesh.GetEdgeTriangles(*it, vTris);
        vTris.erase(std::remove(vTris.begin(), vTris.end(), xgm::IMesh::InvalidID), vTris.end());
        unsigned nEnds[2];
        mesh.GetEdgeV(*it, nEnds);
        if (vTris.size() < 2) {
            vOnBoundary[nEnds[0]] = vOnBoundary[nEnds[1]] = 1;
            vOpenEdges.push_back(*it);
            continue;
        }
        if (vTris.size() > 2) {
            ++counts.nShared;
            continue;
        }
        int nForward = 0;
        for (unsigned t : vTris) {
            unsigned c[3];
            mesh.GetTriangle(t, c);
            for (int k = 0; k < 3; ++k) {
                if (c[k] == nEnds[0] && c[(k + 1) % 3] == nEnds[1]) {
                    ++nForward;
                }
            }
        }
        if (nForward != 1) {
            ++counts.nSameWay;
        }
    }
    counts.nBoundaryLoops = CountBoundaryCycles(mesh, vVertexLinks, vOpenEdges);
    for (size_t v = 0; v < vVertexLinks.size(); ++v) {
        const auto& vLinks = vVertexLinks[v];
        if (vLinks.empty()) {
            continue;
        }
        std::set<unsigned> sReached{vLinks[0].first};
        for (bool bGrew = true; bGrew;) {
            bGrew = false;
            for (const auto& link : vLinks) {
                const bool bA = sReached.count(link.first) != 0, bB = sReached.count(link.second) != 0;
                if (bA != bB) {
                    sReached.insert(bA ? link.second : link.first);
                    bGrew = true;
                }
            }
        }
        // The one fan of a vertex on the boundary is a chain, not a cycle:
        // it reaches one neighbour more than it has triangles.
        if (sReached.size() != vLinks.size() + (vOnBoundary[v] != 0 ? 1 : 0)) {
            ++counts.nFans;
        }
    }
    return counts;
}

// What a tool's accept gave a target beyond the faults it had: empty when
// it added none.
std::string AddedFaults(const MeshFaultCounts& before, const MeshFaultCounts& after)
{
    std::string s;
    auto add = [&s](size_t nBefore, size_t nAfter, const char* pWhat) {
        if (nAfter > nBefore) {
            s += (s.empty() ? "" : ", ") + std::to_string(nAfter - nBefore) + " more " + pWhat + " (" +
                 std::to_string(nBefore) + " before)";
        }
    };
    add(before.nBoundaryLoops, after.nBoundaryLoops, "boundary loops");
    add(before.nShared, after.nShared, "edges on three triangles or more");
    // A tool may wind what it makes as one side of a model wound both ways
    // is: turned-over triangles count only on a model wound one way before.
    if (before.nSameWay == 0) {
        add(before.nSameWay, after.nSameWay, "edges whose two triangles run the same way");
    }
    add(before.nFans, after.nFans, "vertices with more than one fan");
    return s;
}

// The mesh's highest triangle id in use (one the last edit most likely
// added), or InvalidID.
unsigned LastTriangle(const xgm::VFTriangleMesh& mesh)
{
    unsigned nLast = xgm::IMesh::InvalidID;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (nLast == xgm::IMesh::InvalidID || *it > nLast) {
            nLast = *it;
        }
    }
    return nLast;
}

// What a planted fault may look at besides the result it corrupts: the
// first target as the tool found it (a copy, taken only when a fault is
// planted) and as it is now, the objects the accept made, in the scene's
// order, and the tool's settings at its accept.
struct PlantSite
{
    const xgm::VFTriangleMesh* pBefore = nullptr;
    const MeshSO* pSource = nullptr;
    std::vector<std::shared_ptr<MeshSO>> vMade;
    const std::map<std::string, double>* pSettings = nullptr;
};

// Planted faults for the fuzzer's own test: a result that lost a triangle,
// and one with a triangle turned over, each a recorded change of the object.
void PlantDroppedTriangle(MeshSO& object, const PlantSite&)
{
    const std::shared_ptr<xgm::GSurface> pSurface = object.GetSurface();
    const unsigned t = LastTriangle(*pSurface->GetMesh());
    if (t == xgm::IMesh::InvalidID) {
        return;
    }
    auto pChange = std::make_shared<xgm::MeshChange>();
    pChange->SetRemovedTriangles(*pSurface->GetMesh(), std::vector<unsigned>{t}, pSurface->GetPolygons());
    object.ApplyMeshChange(pChange);
}

void PlantFlippedTriangle(MeshSO& object, const PlantSite&)
{
    const std::shared_ptr<xgm::GSurface> pSurface = object.GetSurface();
    const unsigned t = LastTriangle(*pSurface->GetMesh());
    if (t == xgm::IMesh::InvalidID) {
        return;
    }
    auto pFlip = std::make_shared<xgm::FlipNormalsChange>();
    pFlip->SetTriangles(*pSurface->GetMesh(), std::vector<unsigned>{t});
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    pChange->AddChange(std::shared_ptr<xgm::ISurfaceChangeRecord>(pFlip));
    object.ApplySurfaceChange(pChange);
}

// ---- the results of the tools that weld, join, fit or take apart ---------------------------------

// The mesh's edges with one triangle.
size_t CountOpenEdges(const xgm::VFTriangleMesh& mesh)
{
    size_t n = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        n += mesh.IsBoundaryEdge(*it) ? 1 : 0;
    }
    return n;
}

// A target as it stood when its tool started, for the checks of the tools
// whose result is checked against what they were given (see
// Sequence::CheckToolResult).
struct ResultRecord
{
    MeshFaultCounts faults;
    size_t nOpenEdges = 0;
    size_t nTriangles = 0;
    size_t nVertices = 0;
    // Its triangles at their places, running their ways (PlacedTriangles).
    std::vector<std::array<float, 9>> vPlaced;
    std::set<std::array<float, 3>> sPositions;
    bool bVisible = true;
    // It was the scene's one selected object (a tool that hides its source
    // toggles the selection's visibility).
    bool bSelectedAlone = false;
};

// The record; its counts and vertex places only with bCounts (what the
// boundary tools' checks compare), the rest always.
ResultRecord RecordForResultCheck(const MeshSO& object, bool bCounts)
{
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    ResultRecord r;
    r.nTriangles = mesh.GetTriangleCount();
    r.nVertices = mesh.GetVertexCount();
    r.vPlaced = PlacedTriangles(mesh, nullptr);
    r.bVisible = object.IsVisible();
    if (bCounts) {
        r.faults = CountMeshFaults(mesh);
        r.nOpenEdges = CountOpenEdges(mesh);
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            const Vector3f& p = mesh.GetVertexRef(*it);
            r.sPositions.insert({p.X(), p.Y(), p.Z()});
        }
    }
    return r;
}

// The tools whose accept has a result check of its own (CheckToolResult):
// what the documented result is, compared with what the tool was given.
bool HasResultCheckOfItsOwn(unsigned int nType)
{
    return nType == ToolTypeId::StitchBoundary || nType == ToolTypeId::JoinBoundary ||
           nType == ToolTypeId::FitPrimitive || nType == ToolTypeId::CreateInteriorSurface ||
           nType == ToolTypeId::ExtractExteriorSurface || nType == ToolTypeId::SplitNonManifoldSurface ||
           nType == ToolTypeId::MakePattern;
}

// The placed triangles (PlacedTriangles) of the mesh that have a back face
// group (bBack), or that have none.
std::vector<std::array<float, 9>> PlacedWithBackGroup(const xgm::VFTriangleMesh& mesh, bool bBack)
{
    std::set<unsigned> sOnly;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if ((mesh.GetTriangleSecondaryGroup(*it) != xgm::IMesh::InvalidID) == bBack) {
            sOnly.insert(*it);
        }
    }
    return PlacedTriangles(mesh, &sOnly);
}

// A placed triangle turned over (its second and third corners swapped),
// placed again.
std::array<float, 9> Reversed(const std::array<float, 9>& a)
{
    std::array<std::array<float, 3>, 3> p{};
    for (int k = 0; k < 3; ++k) {
        p[k] = {a[3 * k], a[3 * k + 1], a[3 * k + 2]};
    }
    std::swap(p[1], p[2]);
    std::rotate(p.begin(), std::min_element(p.begin(), p.end()), p.end());
    std::array<float, 9> r{};
    for (int k = 0; k < 9; ++k) {
        r[k] = p[k / 3][k % 3];
    }
    return r;
}

// ---- fitted primitives --------------------------------------------------------------------------

using Wm4::Vector3d;

Vector3d AsDouble(const Vector3f& v)
{
    return Vector3d(v.X(), v.Y(), v.Z());
}

// What fit primitive fits a primitive to: the vertices of a region of its
// selection and its triangles' centres, and the region's triangles' unit
// normals summed.
struct FitSamples
{
    std::vector<Vector3d> vVertices;
    std::vector<Vector3d> vCentroids;
    Vector3d vNormalSum = Vector3d::ZERO;
    size_t nTriangles = 0;
};

// The samples of each region (edge-connected patch) of the selection, and
// of the whole selection last (one primitive for all of it).
std::vector<FitSamples> FitSampleSets(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& sSelected)
{
    std::set<unsigned> sLive;
    for (unsigned t : sSelected) {
        if (mesh.IsTriangle(t)) {
            sLive.insert(t);
        }
    }
    std::vector<std::set<unsigned>> vRegions = EdgeConnectedParts(mesh, sLive);
    std::set<unsigned> sAll;
    for (const auto& r : vRegions) {
        sAll.insert(r.begin(), r.end());
    }
    if (vRegions.size() > 1) {
        vRegions.push_back(sAll);
    }
    std::vector<FitSamples> vSets;
    for (const auto& sRegion : vRegions) {
        FitSamples f;
        std::set<unsigned> sVertices;
        for (unsigned t : sRegion) {
            unsigned c[3];
            mesh.GetTriangle(t, c);
            const Vector3d p0 = AsDouble(mesh.GetVertexRef(c[0])), p1 = AsDouble(mesh.GetVertexRef(c[1])),
                           p2 = AsDouble(mesh.GetVertexRef(c[2]));
            f.vCentroids.push_back((p0 + p1 + p2) * (1.0 / 3.0));
            Vector3d n = (p1 - p0).Cross(p2 - p0);
            if (n.Length() > 1e-20) {
                f.vNormalSum += n * (1.0 / n.Length());
            }
            sVertices.insert(c, c + 3);
        }
        for (unsigned v : sVertices) {
            f.vVertices.push_back(AsDouble(mesh.GetVertexRef(v)));
        }
        f.nTriangles = sRegion.size();
        vSets.push_back(std::move(f));
    }
    return vSets;
}

// The whole selection's vertices lie on one plane (its convex hull is flat).
bool FitSamplesAreFlat(const std::vector<FitSamples>& vSets)
{
    if (vSets.empty() || vSets.back().vVertices.size() < 4) {
        return true;
    }
    const std::vector<Vector3d>& v = vSets.back().vVertices;
    Vector3d vMin = v[0], vMax = v[0];
    for (const Vector3d& p : v) {
        for (int k = 0; k < 3; ++k) {
            vMin[k] = std::min(vMin[k], p[k]);
            vMax[k] = std::max(vMax[k], p[k]);
        }
    }
    const double dEps = 1e-4 * (vMax - vMin).Length();
    // A plane through three of the points far apart, and the distances of
    // the rest from it.
    const Vector3d a = v[0];
    size_t nB = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        nB = (v[i] - a).Length() > (v[nB] - a).Length() ? i : nB;
    }
    const Vector3d b = v[nB];
    Vector3d n = Vector3d::ZERO;
    for (const Vector3d& p : v) {
        const Vector3d m = (b - a).Cross(p - a);
        n = m.Length() > n.Length() ? m : n;
    }
    if (n.Length() < 1e-20) {
        return true;
    }
    n.Normalize();
    for (const Vector3d& p : v) {
        if (std::abs((p - a).Dot(n)) > dEps) {
            return false;
        }
    }
    return true;
}

// A mesh of the given triangles of another, with their face groups, on
// vertices of their own.
std::unique_ptr<xgm::VFTriangleMesh> SubMesh(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& sTriangles)
{
    auto pMesh = std::make_unique<xgm::VFTriangleMesh>();
    std::map<unsigned, unsigned> mapVertices;
    for (unsigned t : sTriangles) {
        unsigned c[3];
        mesh.GetTriangle(t, c);
        for (unsigned& v : c) {
            auto it = mapVertices.find(v);
            if (it == mapVertices.end()) {
                it = mapVertices.emplace(v, pMesh->AppendVertex(mesh.GetVertexRef(v))).first;
            }
            v = it->second;
        }
        pMesh->AppendTriangleInGroup(c[0], c[1], c[2], mesh.GetTriangleGroup(t), mesh.GetTriangleSecondaryGroup(t));
    }
    return pMesh;
}

// The shells (edge-connected parts) of the given triangles of the mesh,
// each a mesh of its own.
std::vector<std::unique_ptr<xgm::VFTriangleMesh>> ShellsOf(const xgm::VFTriangleMesh& mesh,
                                                           const std::set<unsigned>& sTriangles)
{
    std::vector<std::unique_ptr<xgm::VFTriangleMesh>> vShells;
    for (const std::set<unsigned>& sShell : EdgeConnectedParts(mesh, sTriangles)) {
        vShells.push_back(SubMesh(mesh, sShell));
    }
    return vShells;
}

// The triangles of the mesh that the placed triangles given (a record of
// it before an edit) do not hold, each of those matched once.
std::set<unsigned> TrianglesNotIn(const xgm::VFTriangleMesh& mesh, const std::vector<std::array<float, 9>>& vBefore,
                                  size_t* pUnmatched)
{
    std::multiset<std::array<float, 9>> sBefore(vBefore.begin(), vBefore.end());
    std::set<unsigned> sAdded;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const auto found = sBefore.find(PlacedTriangle(mesh, *it));
        if (found != sBefore.end()) {
            sBefore.erase(found);
        } else {
            sAdded.insert(*it);
        }
    }
    if (pUnmatched != nullptr) {
        *pUnmatched = sBefore.size();
    }
    return sAdded;
}

// The mesh's vertices, as doubles.
std::vector<Vector3d> VertexPoints(const xgm::VFTriangleMesh& mesh)
{
    std::vector<Vector3d> v;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        v.push_back(AsDouble(mesh.GetVertexRef(*it)));
    }
    return v;
}

Vector3d MeanPoint(const std::vector<Vector3d>& v)
{
    Vector3d m = Vector3d::ZERO;
    for (const Vector3d& p : v) {
        m += p;
    }
    return v.empty() ? m : m * (1.0 / static_cast<double>(v.size()));
}

// The mesh's open edges in loops, each its vertices in order.
std::vector<std::vector<unsigned>> BoundaryLoops(const xgm::VFTriangleMesh& mesh)
{
    std::map<unsigned, unsigned> mapNext;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        unsigned c[3];
        mesh.GetTriangle(*it, c);
        for (int k = 0; k < 3; ++k) {
            if (mesh.IsBoundaryEdge(c[k], c[(k + 1) % 3])) {
                mapNext[c[k]] = c[(k + 1) % 3];
            }
        }
    }
    std::vector<std::vector<unsigned>> vLoops;
    std::set<unsigned> sDone;
    for (const auto& entry : mapNext) {
        if (sDone.count(entry.first) != 0) {
            continue;
        }
        std::vector<unsigned> vLoop;
        for (unsigned v = entry.first; sDone.insert(v).second && mapNext.count(v) != 0; v = mapNext[v]) {
            vLoop.push_back(v);
        }
        vLoops.push_back(std::move(vLoop));
    }
    return vLoops;
}

// An edge by the places of its two ends, the lesser first.
using EdgePlace = std::array<float, 6>;

EdgePlace PlaceOfEdge(const xgm::VFTriangleMesh& mesh, unsigned a, unsigned b)
{
    const Vector3f& p = mesh.GetVertexRef(a);
    const Vector3f& q = mesh.GetVertexRef(b);
    std::array<float, 3> u{p.X(), p.Y(), p.Z()}, w{q.X(), q.Y(), q.Z()};
    if (w < u) {
        std::swap(u, w);
    }
    return {u[0], u[1], u[2], w[0], w[1], w[2]};
}

// The places of the open edges of the given triangles (all of the mesh's
// when none are given).
std::multiset<EdgePlace> OpenEdgePlaces(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>* pTriangles)
{
    std::multiset<EdgePlace> s;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (pTriangles != nullptr && pTriangles->count(*it) == 0) {
            continue;
        }
        unsigned c[3];
        mesh.GetTriangle(*it, c);
        for (int k = 0; k < 3; ++k) {
            if (mesh.IsBoundaryEdge(c[k], c[(k + 1) % 3])) {
                s.insert(PlaceOfEdge(mesh, c[k], c[(k + 1) % 3]));
            }
        }
    }
    return s;
}

// The crack a stitch of the selection has to close, when there is no doubt
// about it: the selection is two whole shells, sharing no vertex, whose open
// edges lie on each other's vertex for vertex (each open edge of one on
// exactly one of the other, no two of a shell's boundary vertices at one
// place). Then every open edge of one region finds its match in the other
// at no distance, whatever the tolerance, and the stitch welds them all.
// The places of those open edges; empty for any other selection.
std::set<EdgePlace> CrackOfWholeShells(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& sSelected)
{
    std::set<unsigned> sLive, sAll;
    for (unsigned t : sSelected) {
        if (mesh.IsTriangle(t)) {
            sLive.insert(t);
        }
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        sAll.insert(*it);
    }
    const std::vector<std::set<unsigned>> vRegions = EdgeConnectedParts(mesh, sLive);
    if (vRegions.size() != 2) {
        return {};
    }
    const std::vector<std::set<unsigned>> vShells = EdgeConnectedParts(mesh, sAll);
    std::set<unsigned> sVertices[2];
    std::multiset<EdgePlace> sOpen[2];
    for (int r = 0; r < 2; ++r) {
        if (std::find(vShells.begin(), vShells.end(), vRegions[r]) == vShells.end()) {
            return {};
        }
        std::map<std::array<float, 3>, unsigned> mapBoundaryPlaces;
        for (unsigned t : vRegions[r]) {
            unsigned c[3];
            mesh.GetTriangle(t, c);
            for (int k = 0; k < 3; ++k) {
                sVertices[r].insert(c[k]);
                if (!mesh.IsBoundaryEdge(c[k], c[(k + 1) % 3])) {
                    continue;
                }
                for (unsigned v : {c[k], c[(k + 1) % 3]}) {
                    const Vector3f& p = mesh.GetVertexRef(v);
                    const auto placed = mapBoundaryPlaces.emplace(std::array<float, 3>{p.X(), p.Y(), p.Z()}, v);
                    if (placed.first->second != v) {
                        return {};
                    }
                }
            }
        }
        sOpen[r] = OpenEdgePlaces(mesh, &vRegions[r]);
    }
    for (unsigned v : sVertices[0]) {
        if (sVertices[1].count(v) != 0) {
            return {};
        }
    }
    const std::set<EdgePlace> sCrack(sOpen[0].begin(), sOpen[0].end());
    if (sOpen[0].empty() || sOpen[0] != sOpen[1] || sCrack.size() != sOpen[0].size()) {
        return {};
    }
    return sCrack;
}

// The volume the mesh's triangles enclose, positive when they face out.
double SignedVolume(const xgm::VFTriangleMesh& mesh)
{
    double d = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        unsigned c[3];
        mesh.GetTriangle(*it, c);
        const Vector3d p0 = AsDouble(mesh.GetVertexRef(c[0])), p1 = AsDouble(mesh.GetVertexRef(c[1])),
                       p2 = AsDouble(mesh.GetVertexRef(c[2]));
        d += p0.Dot(p1.Cross(p2)) / 6.0;
    }
    return d;
}

// The largest signed distance of a point outside the closed mesh's faces
// (it is inside or on a convex one when this is at most zero): for every
// triangle, the farthest of the points in front of its plane.
double MostOutside(const xgm::VFTriangleMesh& mesh, const std::vector<Vector3d>& vPoints)
{
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    const double dSize = Vector3d(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]).Length();
    double dMost = -1e300;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        unsigned c[3];
        mesh.GetTriangle(*it, c);
        const Vector3d p0 = AsDouble(mesh.GetVertexRef(c[0])), p1 = AsDouble(mesh.GetVertexRef(c[1])),
                       p2 = AsDouble(mesh.GetVertexRef(c[2]));
        Vector3d n = (p1 - p0).Cross(p2 - p0);
        // A sliver's plane is its rounding's: its height over its longest
        // side decides.
        const double dLongest = std::max({(p1 - p0).Length(), (p2 - p1).Length(), (p0 - p2).Length()});
        if (dLongest <= 0.0 || n.Length() / dLongest < 1e-4 * dSize) {
            continue;
        }
        n.Normalize();
        for (const Vector3d& p : vPoints) {
            dMost = std::max(dMost, (p - p0).Dot(n));
        }
    }
    return dMost;
}

// A linear sweep is a prism: a ring of vertices, its copy moved along the
// axis, the side quads between them and a cap at each end (a fan from a
// centre on the fitted cylinder's axis, which need not run inside the
// ring, or from a ring vertex).
// Fitted, its ring is the convex hull of the samples seen along the axis,
// and it reaches along the axis exactly as far as they do either way.
std::string SweepFaults(const xgm::VFTriangleMesh& mesh, const std::vector<Vector3d>& vSamples, double dEps)
{
    // The axis step: the edge vector the most edges share (within the
    // tolerance), one per ring vertex.
    std::vector<std::pair<Vector3d, std::pair<unsigned, unsigned>>> vEdges;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned e[2];
        mesh.GetEdgeV(*it, e);
        const Vector3d d = AsDouble(mesh.GetVertexRef(e[1])) - AsDouble(mesh.GetVertexRef(e[0]));
        vEdges.push_back({d, {e[0], e[1]}});
    }
    std::vector<std::pair<unsigned, unsigned>> vBest;
    for (size_t i = 0; i < vEdges.size() && i < 400; ++i) {
        // The edges along this one's vector either way, each from its end
        // nearer the vector's start.
        std::vector<std::pair<unsigned, unsigned>> vAlong;
        for (const auto& e : vEdges) {
            if ((e.first - vEdges[i].first).Length() <= dEps) {
                vAlong.push_back(e.second);
            } else if ((e.first + vEdges[i].first).Length() <= dEps) {
                vAlong.emplace_back(e.second.second, e.second.first);
            }
        }
        if (vAlong.size() > vBest.size()) {
            vBest = vAlong;
        }
    }
    // (A side quad's diagonal runs along the step too where two ring
    // vertices nearly meet: the rings are the edges' distinct ends.)
    std::set<unsigned> sRing0, sRing1;
    for (const auto& e : vBest) {
        sRing0.insert(e.first);
        sRing1.insert(e.second);
    }
    const size_t nRing = std::min(sRing0.size(), sRing1.size());
    if (nRing < 3 || (mesh.GetVertexCount() != 2 * nRing && mesh.GetVertexCount() != 2 * nRing + 2)) {
        return "not a prism: " + std::to_string(mesh.GetVertexCount()) + " vertices, " + std::to_string(nRing) +
               " along its most common edge";
    }
    const Vector3d vStep = AsDouble(mesh.GetVertexRef(vBest[0].second)) - AsDouble(mesh.GetVertexRef(vBest[0].first));
    Vector3d vAxis = vStep;
    vAxis.Normalize();
    std::vector<Vector3d> vCentres;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        if (sRing0.count(*it) == 0 && sRing1.count(*it) == 0) {
            vCentres.push_back(AsDouble(mesh.GetVertexRef(*it)));
        }
    }
    if (sRing0.size() != nRing || sRing1.size() != nRing ||
        (vCentres.size() == 2 && std::abs(std::abs((vCentres[1] - vCentres[0]).Dot(vAxis)) - vStep.Length()) > dEps)) {
        return "not a prism with a cap at each end";
    }
    // Its ends' places along the axis, and the ring seen along it.
    const Vector3d vOrigin = AsDouble(mesh.GetVertexRef(*sRing0.begin()));
    const double t0 = 0.0, t1 = vStep.Length();
    Vector3d vB1 = vAxis.Cross(std::abs(vAxis[0]) < 0.9 ? Vector3d::UNIT_X : Vector3d::UNIT_Y);
    vB1.Normalize();
    const Vector3d vB2 = vAxis.Cross(vB1);
    auto seen = [&](const Vector3d& p) {
        const Vector3d d = p - vOrigin;
        return std::array<double, 2>{d.Dot(vB1), d.Dot(vB2)};
    };
    std::vector<std::array<double, 2>> vRing;
    for (unsigned v : sRing0) {
        const Vector3d p = AsDouble(mesh.GetVertexRef(v));
        if (std::abs((p - vOrigin).Dot(vAxis) - t0) > dEps) {
            return "its first ring is not flat across its axis";
        }
        vRing.push_back(seen(p));
    }
    // The ring in order round its middle.
    std::array<double, 2> vMiddle{0.0, 0.0};
    for (const auto& q : vRing) {
        vMiddle[0] += q[0] / static_cast<double>(vRing.size());
        vMiddle[1] += q[1] / static_cast<double>(vRing.size());
    }
    std::sort(vRing.begin(), vRing.end(), [&vMiddle](const auto& a, const auto& b) {
        return std::atan2(a[1] - vMiddle[1], a[0] - vMiddle[0]) < std::atan2(b[1] - vMiddle[1], b[0] - vMiddle[0]);
    });
    // Convex, and holding every sample seen along the axis: every sample
    // on the inner side of every ring edge, between the two ends.
    double tMin = 1e300, tMax = -1e300;
    for (const Vector3d& p : vSamples) {
        const double t = (p - vOrigin).Dot(vAxis);
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
    }
    if (std::abs(tMin - t0) > dEps || std::abs(tMax - t1) > dEps) {
        return "it reaches from " + std::to_string(t0) + " to " + std::to_string(t1) +
               " along its axis, its samples from " + std::to_string(tMin) + " to " + std::to_string(tMax);
    }
    std::vector<std::array<double, 2>> vSeen;
    for (const Vector3d& p : vSamples) {
        vSeen.push_back(seen(p));
    }
    for (size_t i = 0; i < vRing.size(); ++i) {
        const auto& a = vRing[i];
        const auto& b = vRing[(i + 1) % vRing.size()];
        const double dx = b[0] - a[0], dy = b[1] - a[1];
        const double dLength = std::sqrt(dx * dx + dy * dy);
        if (dLength <= 0.0) {
            continue;
        }
        for (const auto& q : vRing) {
            if ((dx * (q[1] - a[1]) - dy * (q[0] - a[0])) / dLength < -dEps) {
                return "its ring is not convex";
            }
        }
        for (const auto& q : vSeen) {
            if ((dx * (q[1] - a[1]) - dy * (q[0] - a[0])) / dLength < -dEps) {
                return "a sample lies outside its ring";
            }
        }
    }
    // Every ring vertex is a sample's place seen along the axis.
    for (const auto& r : vRing) {
        double dNearest = 1e300;
        for (const auto& q : vSeen) {
            dNearest = std::min(dNearest, std::hypot(q[0] - r[0], q[1] - r[1]));
        }
        if (dNearest > dEps) {
            return "a ring vertex " + std::to_string(dNearest) + " from every sample seen along its axis";
        }
    }
    return std::string();
}

// The shape faults of one fitted primitive of the kind given (the fit
// primitive tool's "primitiveType"), against the samples of the region
// it was fitted to (any of the sets, the whole selection's among them):
// every kind is one manifold shell wound one way; a square, rectangle or
// disc is flat, with one boundary loop, facing the way its region faces;
// a cylinder, sphere, sweep or hull is closed. Then each kind's shape and
// bounds, as the fit makes them:
//   square, rectangle: a rectangle (square) centred on its middle, whose
//     half sides are the farthest any sample reaches along its sides from
//     that middle, one way;
//   cylinder: a capped tube round the line through its caps' centres, the
//     samples reaching exactly from one cap's plane to the other's, its
//     radius a least-squares one: between the samples' mean and root mean
//     square distance from its axis (the least sums of squared differences
//     of distances and of squared distances);
//   sphere from plane: a sphere centred on the samples' mean (the best
//     plane runs through it), its radius half the diagonal of a box round
//     the samples (their smallest box, or the box along their principal
//     axes where that one strays): at least half their spread, at most
//     half the larger of those two boxes' diagonals;
//   sphere best-fit: a sphere whose radius is the samples' mean distance
//     from its centre (where the least sum of squared distances from the
//     sphere has it, wherever the centre settled);
//   disc: a circle centred on the samples' mean, its radius the farthest
//     any sample lies from that centre in its plane;
//   linear sweep: a convex prism holding every sample;
//   convex hull: a convex solid on vertices of the selection, holding
//     every one of them.
std::string FitPrimitiveShapeFaults(const xgm::VFTriangleMesh& mesh, int nKind, const std::vector<FitSamples>& vSets)
{
    const MeshFaultCounts faults = CountMeshFaults(mesh);
    if (faults.nShared + faults.nSameWay + faults.nFans != 0) {
        return "not one manifold shell wound one way: " + ClosedManifoldFaults(mesh);
    }
    const std::vector<Vector3d> vPoints = VertexPoints(mesh);
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    const double dSize = Vector3d(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]).Length();
    const double dEps = 1e-3 * std::max(dSize, 1e-6);
    const bool bFlat = nKind == 0 || nKind == 1 || nKind == 5;
    const size_t nLoopsWanted = bFlat ? 1 : 0;
    if (faults.nBoundaryLoops != nLoopsWanted) {
        return std::to_string(faults.nBoundaryLoops) + " boundary loops, not " + std::to_string(nLoopsWanted);
    }
    // Each sample set in turn: the first that fits the shape's bounds
    // passes; the fault with the first set is reported otherwise.
    std::string sFirst;
    auto within = [dEps](double a, double b) { return std::abs(a - b) <= dEps; };
    auto fits = [&](const FitSamples& f) -> std::string {
        std::vector<Vector3d> vSamples = f.vVertices;
        vSamples.insert(vSamples.end(), f.vCentroids.begin(), f.vCentroids.end());
        const Vector3d vMean = MeanPoint(vSamples);
        if (bFlat) {
            Vector3d n = Vector3d::ZERO;
            for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
                unsigned c[3];
                mesh.GetTriangle(*it, c);
                const Vector3d p0 = AsDouble(mesh.GetVertexRef(c[0]));
                n += (AsDouble(mesh.GetVertexRef(c[1])) - p0).Cross(AsDouble(mesh.GetVertexRef(c[2])) - p0);
            }
            n.Normalize();
            const Vector3d vMiddle = MeanPoint(vPoints);
            for (const Vector3d& p : vPoints) {
                if (std::abs((p - vMiddle).Dot(n)) > dEps) {
                    return "not flat";
                }
            }
            if (f.vNormalSum.Length() > 0.5 * static_cast<double>(f.nTriangles) && n.Dot(f.vNormalSum) < 0.0) {
                return "facing away from its region";
            }
            const std::vector<unsigned> vLoop = BoundaryLoops(mesh).front();
            if (nKind == 5) {
                // The disc's centre is its one inner vertex's place.
                Vector3d vCentre = vMiddle;
                const std::set<unsigned> sRim(vLoop.begin(), vLoop.end());
                for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
                    if (sRim.count(*it) == 0) {
                        vCentre = AsDouble(mesh.GetVertexRef(*it));
                    }
                }
                const double dRadius = (AsDouble(mesh.GetVertexRef(vLoop[0])) - vCentre).Length();
                for (unsigned v : vLoop) {
                    if (!within((AsDouble(mesh.GetVertexRef(v)) - vCentre).Length(), dRadius)) {
                        return "its rim is no circle round its centre";
                    }
                }
                if ((vCentre - vMean).Length() > dEps) {
                    return "centred " + std::to_string((vCentre - vMean).Length()) + " away from its samples' mean";
                }
                double dFarthest = 0.0;
                for (const Vector3d& p : vSamples) {
                    const Vector3d d = p - vCentre;
                    dFarthest = std::max(dFarthest, std::sqrt(std::max(0.0, d.Dot(d) - d.Dot(n) * d.Dot(n))));
                }
                if (!within(dRadius, dFarthest)) {
                    return "radius " + std::to_string(dRadius) + ", but the farthest sample lies " +
                           std::to_string(dFarthest) + " from its centre in its plane";
                }
                return std::string();
            }
            // The rectangle's corners: where its rim turns.
            std::vector<Vector3d> vCorners;
            for (size_t i = 0; i < vLoop.size(); ++i) {
                const Vector3d a = AsDouble(mesh.GetVertexRef(vLoop[(i + vLoop.size() - 1) % vLoop.size()]));
                const Vector3d b = AsDouble(mesh.GetVertexRef(vLoop[i]));
                const Vector3d c = AsDouble(mesh.GetVertexRef(vLoop[(i + 1) % vLoop.size()]));
                Vector3d u = b - a, w = c - b;
                u.Normalize();
                w.Normalize();
                if (u.Dot(w) < 0.7) {
                    vCorners.push_back(b);
                }
            }
            if (vCorners.size() != 4) {
                return "its rim turns at " + std::to_string(vCorners.size()) + " corners, not 4";
            }
            Vector3d u = vCorners[1] - vCorners[0], w = vCorners[2] - vCorners[1];
            const double dA = 0.5 * u.Length(), dB = 0.5 * w.Length();
            u.Normalize();
            w.Normalize();
            if (std::abs(u.Dot(w)) > 1e-3 ||
                !within((vCorners[2] - vCorners[0]).Length(), (vCorners[3] - vCorners[1]).Length())) {
                return "not a rectangle";
            }
            if (nKind == 0 && !within(dA, dB)) {
                return "a rectangle of sides " + std::to_string(2 * dA) + " and " + std::to_string(2 * dB) +
                       ", not a square";
            }
            const Vector3d vCentre = MeanPoint(vCorners);
            // The farthest any sample reaches from the centre along each
            // side's two ways.
            double dReach[2][2] = {{-1e300, -1e300}, {-1e300, -1e300}};
            for (const Vector3d& p : vSamples) {
                const Vector3d d = p - vCentre;
                dReach[0][0] = std::max(dReach[0][0], d.Dot(u));
                dReach[0][1] = std::max(dReach[0][1], -d.Dot(u));
                dReach[1][0] = std::max(dReach[1][0], d.Dot(w));
                dReach[1][1] = std::max(dReach[1][1], -d.Dot(w));
            }
            for (int a = 0; a < 2; ++a) {
                for (int b = 0; b < 2; ++b) {
                    const double dX = std::max(0.0, dReach[0][a]), dY = std::max(0.0, dReach[1][b]);
                    if (nKind == 0 ? within(dA, std::max(dX, dY)) : (within(dA, dX) && within(dB, dY))) {
                        return std::string();
                    }
                }
            }
            return "half sides " + std::to_string(dA) + " and " + std::to_string(dB) + ", but its samples reach " +
                   std::to_string(dReach[0][0]) + " / " + std::to_string(dReach[0][1]) + " and " +
                   std::to_string(dReach[1][0]) + " / " + std::to_string(dReach[1][1]) +
                   " from its centre along its sides";
        }
        if (nKind == 3 || nKind == 4) {
            const Vector3d vCentre = MeanPoint(vPoints);
            double dRadius = 0.0;
            for (const Vector3d& p : vPoints) {
                dRadius += (p - vCentre).Length() / static_cast<double>(vPoints.size());
            }
            for (const Vector3d& p : vPoints) {
                if (!within((p - vCentre).Length(), dRadius)) {
                    return "not a sphere";
                }
            }
            if (nKind == 3) {
                if ((vCentre - vMean).Length() > dEps) {
                    return "centred " + std::to_string((vCentre - vMean).Length()) + " away from its samples' mean";
                }
                // Half the spread: the farthest sample from the one farthest
                // from the mean, halved, is at most half the samples' diameter.
                size_t nFar = 0;
                for (size_t i = 0; i < vSamples.size(); ++i) {
                    nFar = (vSamples[i] - vMean).Length() > (vSamples[nFar] - vMean).Length() ? i : nFar;
                }
                double dSpread = 0.0;
                for (const Vector3d& p : vSamples) {
                    dSpread = std::max(dSpread, (p - vSamples[nFar]).Length());
                }
                if (dRadius < 0.5 * dSpread - dEps) {
                    return "radius " + std::to_string(dRadius) + ", less than half its samples' spread " +
                           std::to_string(dSpread);
                }
                const int n = static_cast<int>(vSamples.size());
                const Wm4::Box3d boxes[] = {Wm4::ContMinBox(n, vSamples.data(), 1e-4),
                                            Wm4::ContOrientedBox(n, vSamples.data())};
                double dLargest = 0.0;
                for (const Wm4::Box3d& box : boxes) {
                    dLargest = std::max(dLargest, Vector3d(box.Extent[0], box.Extent[1], box.Extent[2]).Length());
                }
                if (dRadius > 1.01 * dLargest + dEps) {
                    return "radius " + std::to_string(dRadius) + ", more than half the diagonal " +
                           std::to_string(dLargest) + " of the larger box round its samples";
                }
            } else {
                double dMean = 0.0;
                for (const Vector3d& p : vSamples) {
                    dMean += (p - vCentre).Length() / static_cast<double>(vSamples.size());
                }
                if (std::abs(dRadius - dMean) > std::max(dEps, 0.01 * dMean)) {
                    return "radius " + std::to_string(dRadius) + ", but its samples lie " + std::to_string(dMean) +
                           " from its centre on average";
                }
            }
            return std::string();
        }
        if (nKind == 2) {
            // The caps' centres: the two vertices of the most triangles.
            std::vector<std::pair<size_t, unsigned>> vValence;
            std::vector<unsigned> vTris;
            for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
                vTris.clear();
                mesh.GetVertexTriangles(*it, vTris, false);
                vValence.emplace_back(vTris.size(), *it);
            }
            std::sort(vValence.rbegin(), vValence.rend());
            if (vValence.size() < 4) {
                return "too few vertices for a capped tube";
            }
            const Vector3d c0 = AsDouble(mesh.GetVertexRef(vValence[0].second));
            const Vector3d c1 = AsDouble(mesh.GetVertexRef(vValence[1].second));
            Vector3d vAxis = c1 - c0;
            const double dHeight = vAxis.Length();
            vAxis.Normalize();
            const Vector3d vCentre = (c0 + c1) * 0.5;
            double dRadius = -1.0;
            for (size_t i = 2; i < vValence.size(); ++i) {
                const Vector3d p = AsDouble(mesh.GetVertexRef(vValence[i].second));
                const double t = (p - vCentre).Dot(vAxis);
                const double r = (p - vCentre - vAxis * t).Length();
                dRadius = dRadius < 0.0 ? r : dRadius;
                if (!within(std::abs(t), 0.5 * dHeight) || !within(r, dRadius)) {
                    return "not a capped tube round the line through its caps' centres";
                }
            }
            double tMin = 1e300, tMax = -1e300;
            for (const Vector3d& p : vSamples) {
                tMin = std::min(tMin, (p - vCentre).Dot(vAxis));
                tMax = std::max(tMax, (p - vCentre).Dot(vAxis));
            }
            if (!within(tMin, -0.5 * dHeight) || !within(tMax, 0.5 * dHeight)) {
                return "its caps lie " + std::to_string(0.5 * dHeight) +
                       " either side of its middle, but its samples reach from " + std::to_string(tMin) + " to " +
                       std::to_string(tMax);
            }
            double dMean = 0.0, dSquares = 0.0, dFourths = 0.0;
            for (const Vector3d& p : vSamples) {
                const Vector3d d = p - vCentre;
                const double r = (d - vAxis * d.Dot(vAxis)).Length();
                dMean += r;
                dSquares += r * r;
                dFourths += r * r * r * r;
            }
            dMean /= static_cast<double>(vSamples.size());
            const double dWeighted = dSquares > 0.0 ? std::sqrt(dFourths / dSquares) : 0.0;
            if (dRadius < 0.99 * dMean - dEps || dRadius > 1.01 * dWeighted + dEps) {
                return "radius " + std::to_string(dRadius) + ", but its samples lie " + std::to_string(dMean) +
                       " from its axis on average (" + std::to_string(dWeighted) + " weighted by their squares)";
            }
            return std::string();
        }
        if (nKind == 6) {
            return SweepFaults(mesh, vSamples, dEps);
        }
        if (nKind == 7) {
            const double dConvex = MostOutside(mesh, vPoints);
            if (dConvex > dEps) {
                return "not convex (a vertex " + std::to_string(dConvex) + " in front of a face)";
            }
            const double dOutside = MostOutside(mesh, f.vVertices);
            if (dOutside > dEps) {
                return "a vertex of its region lies " + std::to_string(dOutside) + " outside it";
            }
            for (const Vector3d& p : vPoints) {
                double dNearest = 1e300;
                for (const Vector3d& q : f.vVertices) {
                    dNearest = std::min(dNearest, (p - q).Length());
                }
                if (dNearest > dEps) {
                    return "a vertex " + std::to_string(dNearest) + " from every vertex of its region";
                }
            }
            return std::string();
        }
        return std::string();
    };
    for (const FitSamples& f : vSets) {
        const std::string s = fits(f);
        if (s.empty()) {
            return s;
        }
        if (sFirst.empty()) {
            sFirst = s;
        }
    }
    return sFirst;
}

// ---- planted faults of the tools that weld, fit, build or take apart ---------------------------

// Replaces the object's listed triangles by the part's (on vertices of their
// own, with their face groups) as one recorded change, so that undo and redo
// agree with it.
void ReplaceTriangles(MeshSO& object, const std::vector<unsigned>& vRemoved, const xgm::VFTriangleMesh& part)
{
    const std::shared_ptr<xgm::GSurface> pSurface = object.GetSurface();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    object.BeginExternalChange();
    auto pChange = std::make_shared<xgm::MeshChange>();
    pChange->SetRemovedTriangles(mesh, vRemoved, pSurface->GetPolygons());
    pChange->Apply(*pSurface, true, false, pSurface->GetPolygons() != nullptr);
    // The part's face groups, front and back, kept as they are.
    const auto keptGroups = [] {
        xgm::IDMap map(xgm::IDMap::Shift);
        map.SetShift(0);
        return map;
    };
    xgm::IDMap groupMap = keptGroups(), group2Map = keptGroups();
    xgm::IDMap vertexMap(xgm::IDMap::Dense), triangleMap(xgm::IDMap::Dense);
    mesh.InsertMeshAtIDs(part, vertexMap, &triangleMap, nullptr, &groupMap, &group2Map, false);
    pChange->SetAddedPart(part, mesh, vertexMap, triangleMap);
    object.EndExternalMeshChange(pChange, false, false);
}

std::vector<unsigned> AllTriangles(const xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> v;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        v.push_back(*it);
    }
    return v;
}

// A stitch that welds nothing: its target as it was before, every triangle
// anew (as a stitch whose weld left the region's loop out replaces both
// bands by themselves): the crack stays open.
void PlantUnweldedStitch(MeshSO& object, const PlantSite& site)
{
    if (site.pBefore != nullptr) {
        ReplaceTriangles(object, AllTriangles(*object.GetSurface()->GetMesh()), *site.pBefore);
    }
}

// A fitted primitive 5 % too large: the shell of the result's newest
// triangle (the primitive added) grown about its middle; a cylinder only
// across its axis (the line through its caps' centres, the two vertices of
// the most triangles), so that its caps stay where the fit put them.
void PlantOversizePrimitive(MeshSO& object, const PlantSite& site)
{
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    const unsigned nLast = LastTriangle(mesh);
    if (nLast == xgm::IMesh::InvalidID) {
        return;
    }
    const std::vector<unsigned> vAll = AllTriangles(mesh);
    std::set<unsigned> sShell;
    for (const std::set<unsigned>& sPart : EdgeConnectedParts(mesh, std::set<unsigned>(vAll.begin(), vAll.end()))) {
        if (sPart.count(nLast) != 0) {
            sShell = sPart;
        }
    }
    std::unique_ptr<xgm::VFTriangleMesh> pPart = SubMesh(mesh, sShell);
    bool bCylinder = false;
    if (site.pSettings != nullptr) {
        const auto it = site.pSettings->find("primitiveType");
        bCylinder = it != site.pSettings->end() && it->second == 2.0;
    }
    Vector3d vMiddle = Vector3d::ZERO, vAxis = Vector3d::ZERO;
    std::vector<std::pair<size_t, unsigned>> vValence;
    std::vector<unsigned> vTris;
    size_t nVertices = 0;
    for (auto v = pPart->VerticesBegin(); v != pPart->VerticesEnd(); ++v) {
        vMiddle += Vector3d(pPart->GetVertexRef(*v).X(), pPart->GetVertexRef(*v).Y(), pPart->GetVertexRef(*v).Z());
        ++nVertices;
        vTris.clear();
        pPart->GetVertexTriangles(*v, vTris, false);
        vValence.emplace_back(vTris.size(), *v);
    }
    if (nVertices == 0) {
        return;
    }
    vMiddle = vMiddle * (1.0 / static_cast<double>(nVertices));
    if (bCylinder && vValence.size() >= 2) {
        std::sort(vValence.rbegin(), vValence.rend());
        const Vector3f a = pPart->GetVertexRef(vValence[0].second), b = pPart->GetVertexRef(vValence[1].second);
        vAxis = Vector3d(b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z());
        vAxis.Normalize();
    }
    std::vector<unsigned> vVertices;
    for (auto v = pPart->VerticesBegin(); v != pPart->VerticesEnd(); ++v) {
        vVertices.push_back(*v);
    }
    for (unsigned v : vVertices) {
        const Vector3f& p = pPart->GetVertexRef(v);
        const Vector3d d = Vector3d(p.X(), p.Y(), p.Z()) - vMiddle;
        const Vector3d vAlong = vAxis * d.Dot(vAxis);
        const Vector3d q = vMiddle + vAlong + (d - vAlong) * 1.05;
        pPart->SetVertex(v, Vector3f(static_cast<float>(q.X()), static_cast<float>(q.Y()), static_cast<float>(q.Z())));
    }
    ReplaceTriangles(object, std::vector<unsigned>(sShell.begin(), sShell.end()), *pPart);
}

// An exterior surface that keeps an interior triangle: the first triangle
// of the source with a back group, added to the result at its place.
void PlantKeptInteriorTriangle(MeshSO& object, const PlantSite& site)
{
    if (site.pSource == nullptr) {
        return;
    }
    const xgm::VFTriangleMesh& source = *site.pSource->GetSurface()->GetMesh();
    for (auto it = source.TrianglesBegin(); it != source.TrianglesEnd(); ++it) {
        if (source.GetTriangleSecondaryGroup(*it) != xgm::IMesh::InvalidID) {
            ReplaceTriangles(object, {}, *SubMesh(source, {*it}));
            return;
        }
    }
}

// A split that leaves the source's non-manifold edges in one piece: its
// first two pieces not cut apart (the first the whole source as it is, the
// second emptied).
void PlantUncutPieces(MeshSO& object, const PlantSite& site)
{
    if (site.pSource == nullptr || site.vMade.size() < 2 || site.vMade[0].get() != &object) {
        return;
    }
    const xgm::VFTriangleMesh& source = *site.pSource->GetSurface()->GetMesh();
    const std::vector<unsigned> vSource = AllTriangles(source);
    ReplaceTriangles(object, AllTriangles(*object.GetSurface()->GetMesh()),
                     *SubMesh(source, std::set<unsigned>(vSource.begin(), vSource.end())));
    ReplaceTriangles(*site.vMade[1], AllTriangles(*site.vMade[1]->GetSurface()->GetMesh()), xgm::VFTriangleMesh());
}

// How a sequence lays out its models and what it draws.
struct SequenceOptions
{
    // Distance between the models along x.
    float fSpacing = kOverlappingSpacing;
    // The 200k torus may be drawn.
    bool bLarge = false;
    // The dense sphere may be drawn (the cases that need it name it; the
    // random run draws it with FENNIC_TOOL_FUZZ_DENSE=1).
    bool bDense = false;
    // When not empty, the models are drawn from these only.
    std::vector<ModelKind> vModels;
    // Beyond kMaxSceneObjects or kMaxSceneTriangles the oldest objects go.
    bool bCapScene = true;
    // Values a tool's parameters take when it starts, before any random
    // change, by tool type (as a user sets the panel first): boolean or
    // integer parameters by name.
    std::map<unsigned int, std::vector<std::pair<std::string, int>>> mapStartValues;
    // Integer parameters a user picks from a list as the tool starts, by
    // tool type, with the list's length: each start of the tool in the run
    // takes the next item, round and round (so that a short run meets them
    // all).
    std::map<unsigned int, std::vector<std::pair<std::string, int>>> mapStartCycles;
    // The interior surface tool fills every border between face groups as
    // it starts, as its panel's "Auto-Generate" does.
    bool bAutoGenerateInteriorSurfaces = false;
    // Now and then an object becomes the projection target (or it is cleared).
    bool bTargets = true;
    // A boolean or a combine is always started on two objects (when there
    // are two), and a bridge on two patches.
    bool bPairTwoObjectTools = true;
    bool bTwoPatchBridges = true;
    // Stitch and join start on two patches, the second grown in another
    // shell than the first where there is one: a patch on each side of the
    // crack or the gap they close.
    bool bTwoPatchBoundaryTools = false;
    // A tool on objects starts with them selected, as the window starts it
    // on the selection (the tools that hide their source hide the
    // selection).
    bool bSelectTargets = false;
    // The tools that take non-manifold objects apart start on one of those
    // where there is one, as a user picks the complex to take apart, and
    // the interior surface tool on a plain object where there is one.
    bool bComplexesForTheirTools = false;
    // The undo-to-start check after every step with no tool open, to find
    // the step that broke it (FENNIC_TOOL_FUZZ_EVERY=1).
    bool bUndoCheckEveryStep = false;
    // A step over kStepHangSeconds is a finding (the planted-fault test looks
    // for another one only).
    bool bHangCheck = true;
    // The boolean of the planted fault replaces the program's.
    bool bPlantDroppingBoolean = false;
    // The random run's draw: the models come from every kind (the coarse
    // cylinder and the dense sphere too), every other start of a tool on one
    // object takes a closed manifold one (a fresh closed model comes in when
    // the scene has none), and make solid and hollow, when drawn, act on
    // coarse objects only (unless bHeavyOnAnyObject), so that every tool
    // meets closed objects as well as open and broken ones.
    // The random run also starts separate and fit primitive from a face
    // selection, as the window does (the kept cases' draws, which started
    // them on objects, where they are refused, stay as they were found).
    bool bToolsMeetClosedObjects = false;
    bool bHeavyOnAnyObject = false;
    // A planted fault for the fuzzer's own test: after every accept of the
    // tool of type nPlantTool that changed a mesh, pPlant corrupts the result
    // (the first target still in the scene, else the first object the accept
    // made) through a recorded change, so that undo and redo agree with it.
    unsigned int nPlantTool = 0;
    void (*pPlant)(MeshSO& result, const PlantSite& site) = nullptr;
    // A tool drawn for one start in three (the rest as the draw goes), so
    // that a planted fault's tool is applied within a short run however
    // rarely the draw reaches it or its accept changes anything.
    unsigned int nFavouredTool = 0;
    // Hollow acts only on objects thick enough for its wall (the smallest
    // side of the box at least kThickSide; a fresh thick block when there is
    // none), and the boolean leaves the objects hollow made alone: a boolean
    // of a hollowed block, part of it flipped, took about a minute.
    bool bHollowOnThickObjects = false;
    // The parameter draws of the sequences found before 2027-01-02, which
    // changed float settings only (the draws matched kinds the parameter set
    // never lists, so integer and boolean settings kept their values): the
    // kept cases found then replay their sequences with them.
    bool bFloatDrawsOnly = false;
    bool bVerbose = false;
};

// The random run's options (before the environment's): every tool meets
// closed objects as well as open and broken ones (see
// SequenceOptions::bToolsMeetClosedObjects).
SequenceOptions RandomRunOptions()
{
    SequenceOptions options;
    options.bToolsMeetClosedObjects = true;
    return options;
}

// The options of the kept cases of the first runs: the models 3 apart, no
// dense sphere, no cap.
SequenceOptions OptionsOfTheFirstRuns(bool bLarge)
{
    SequenceOptions options;
    options.fSpacing = kSpacingOfTheFirstRuns;
    options.bLarge = bLarge;
    options.bDense = false;
    options.bCapScene = false;
    options.bTargets = false;
    options.bPairTwoObjectTools = false;
    options.bTwoPatchBridges = false;
    return options;
}

class Sequence
{
public:
    Sequence(uint32_t nSeed, const std::vector<unsigned int>& vTools, const SequenceOptions& options,
             RunTotals& totals)
        : m_nSeed(nSeed), m_Random(nSeed), m_vTools(vTools), m_Options(options), m_bVerbose(options.bVerbose),
          m_Totals(totals)
    {
        m_pContext->Initialize();
        m_pScene = m_pContext->GetScene();
        m_pManager = m_pContext->GetToolManager();
        m_pHistory = m_pContext->GetActionHistory();
        m_pManager->SetCamera(std::make_shared<xgm::Camera>());
        m_pManager->SetErrorHandler(m_pErrors);
        // As the main window sets up its modelling context.
        m_pContext->SetMutex(std::make_shared<xgm::AbstractMutex>());
        if (ToolThreadCount() > 1) {
            m_pManager->SetThreadCount(ToolThreadCount());
        }
        m_pManager->SetProgressTrackingExecutor(&ProgressTrackingExecutor::GetShared());
        RegisterToolBuilders(*m_pManager->GetToolRegistry(), GetStandardToolFactories());
        if (m_Options.bPlantDroppingBoolean) {
            m_pManager->GetToolRegistry()->RegisterBuilder(BooleanTool::TypeID,
                                                           std::make_shared<TriangleDroppingBooleanBuilder>());
        }
    }

    ~Sequence()
    {
        m_pManager->CancelAllTools(false);
        m_pScene->RemoveAll();
    }

    // Runs nSteps steps; false once a finding ended the sequence.
    bool Run(int nSteps)
    {
        const int nModels = 1 + Draw(3);
        for (int i = 0; i < nModels; ++i) {
            AddModel(i);
        }
        // As after opening a file: the history starts at a guard that is never undone.
        m_pHistory->Clear();
        m_pHistory->PushInteractionGuard();
        m_vStart = StoredScene(*m_pScene);
        m_mapOffers.clear();
        m_nLowestPosition = m_pHistory->GetPosition();
        m_nAcceptedAtCheckpoint = m_Totals.nAccepted;
        for (m_nStep = 0; m_nStep < nSteps; ++m_nStep) {
            const Moment t0 = Moment::Now();
            m_dCheckSeconds = 0.0;
            m_dCheckProcessorSeconds = 0.0;
            m_eLastStep = StepKind::Other;
            m_nLowestPosition = std::min(m_nLowestPosition, m_pHistory->GetPosition());
            const bool bOK = Step();
            // The fuzzer's own record building and checks inside the step
            // (the undo-to-start check of a reopen is timed undo by undo) are
            // not the tool's time.
            const double dSeconds = t0.WorkSince(m_dCheckSeconds, m_dCheckProcessorSeconds);
            if (m_bVerbose) {
                std::printf("[seed %u step %d] %.2f s: %s\n", m_nSeed, m_nStep, dSeconds, m_sLastStep.c_str());
                std::fflush(stdout);
            }
            ++m_Totals.nSteps;
            if (dSeconds > m_Totals.dSlowest) {
                m_Totals.dSlowest = dSeconds;
                m_Totals.sSlowest = m_sLastStep + " (seed " + std::to_string(m_nSeed) + ")";
            }
            if (dSeconds > kStepHangSeconds && m_Options.bHangCheck) {
                return Fail("step took " + std::to_string(dSeconds) + " s");
            }
            if (!bOK || !CheckMeshes() || !CheckClosedObjects() || !CheckPaletteOffers()) {
                return false;
            }
            if (m_Options.bCapScene && !CapScene()) {
                return false;
            }
            if (m_Options.bUndoCheckEveryStep && !m_pManager->HasActiveTool() && !CheckUndoToStartAndBack()) {
                return false;
            }
        }
        m_pManager->CancelAllTools(true);
        if (!CheckUndoToStartAndBack()) {
            return false;
        }
        for (const std::string& s : m_pErrors->vExceptions) {
            m_Totals.vExceptions.push_back("seed " + std::to_string(m_nSeed) + ": " + s);
        }
        if (EnvNumber("FENNIC_TOOL_FUZZ_RECORDS", 0) != 0) {
            std::printf("records seed %u: steps %016llx, stored scenes %016llx (%d checks)\n", m_nSeed,
                        static_cast<unsigned long long>(Fnv1a(m_sSteps.data(), m_sSteps.size(), kFnvBasis)),
                        static_cast<unsigned long long>(m_nRecordsHash), m_nRecordChecks);
            std::fflush(stdout);
        }
        return true;
    }

    // For the fuzzer's own tests: a scene of a model of each kind, those
    // marked in vHidden hidden; the tool of type nType started on all of
    // them (the window's start on the selection, hidden objects in it), then
    // accepted, each checked as a step of a run is. False once a finding
    // ended it.
    bool StartOnAllAndAccept(const std::vector<ModelKind>& vKinds, const std::vector<bool>& vHidden, unsigned int nType)
    {
        ToolManager::ObjectList vObjects;
        for (size_t i = 0; i < vKinds.size(); ++i) {
            vObjects.push_back(AddModelOfKind(vKinds[i], static_cast<int>(i), i == 0));
            if (i < vHidden.size() && vHidden[i]) {
                vObjects.back()->SetVisible(false);
            }
        }
        m_pHistory->Clear();
        m_pHistory->PushInteractionGuard();
        m_nStep = 0;
        m_eLastStep = StepKind::Other;
        if (!StartOn(nType, ToolName(nType), vObjects, {}) || !CheckMeshes() || !CheckClosedObjects()) {
            return false;
        }
        const std::shared_ptr<Tool> pTool = m_pManager->GetActiveTool();
        if (pTool == nullptr) {
            return Fail("the tool did not start");
        }
        m_nStep = 1;
        m_eLastStep = StepKind::Other;
        return Accept(*pTool) && CheckMeshes() && CheckClosedObjects();
    }

private:
    // The i-th model of the scene, drawn from the options' kinds and placed
    // at i times the spacing.
    void AddModel(int i)
    {
        // The kinds drawn from, in the order the first runs drew them; the
        // random run's draw takes the coarse cylinder too (the dense sphere
        // comes in as a fresh closed model, see ObjectsToActOn).
        std::vector<ModelKind> vKinds = m_Options.vModels;
        if (vKinds.empty()) {
            const bool bEvery = m_Options.bToolsMeetClosedObjects;
            for (int k = 0; k < static_cast<int>(ModelKind::Count); ++k) {
                const ModelKind e = static_cast<ModelKind>(k);
                if ((e != ModelKind::Large || m_Options.bLarge) && (e != ModelKind::Dense || m_Options.bDense) &&
                    ((e != ModelKind::CoarseCylinder && e != ModelKind::ThickBox) || bEvery) && !IsNamedOnly(e)) {
                    vKinds.push_back(e);
                }
            }
        }
        int nKind = static_cast<int>(vKinds[static_cast<size_t>(Draw(static_cast<int>(vKinds.size())))]);
        if (nKind == static_cast<int>(ModelKind::Large) && m_Options.vModels.empty() && Draw(4) != 0) {
            nKind = static_cast<int>(ModelKind::Closed);  // the large torus now and then only
        }
        AddModelOfKind(static_cast<ModelKind>(nKind), i, i == 0);
    }

    // A model of the kind, made in scene coordinates at i times the spacing.
    std::shared_ptr<MeshSO> AddModelOfKind(ModelKind eKind, int i, bool bSelect)
    {
        const int nKind = static_cast<int>(eKind);
        // The walled box is a non-manifold object, as the interior surface
        // tool makes it.
        std::shared_ptr<MeshSO> pObject =
            eKind == ModelKind::WalledBox ? std::make_shared<NonManifoldMeshSO>() : std::make_shared<MeshSO>();
        pObject->SetSurface(MakeModel(static_cast<ModelKind>(nKind), m_Options.fSpacing * static_cast<float>(i)));
        // As an imported object: its frame at the centre of its box.
        Wm4::AxisAlignedBox3f box;
        pObject->GetSurface()->GetMesh()->GetBounds(box);
        xgm::Frame3f frame = pObject->GetFrame();
        frame.SetOrigin(Vector3f((box.Min[0] + box.Max[0]) * 0.5f, (box.Min[1] + box.Max[1]) * 0.5f,
                                 (box.Min[2] + box.Max[2]) * 0.5f));
        pObject->SetFrame(frame, false);
        m_pScene->AddSceneObject(pObject, bSelect);
        Log(std::string("model ") + ModelName(static_cast<ModelKind>(nKind)));
        return pObject;
    }

    int Draw(int n) { return n <= 1 ? 0 : static_cast<int>(m_Random() % static_cast<uint32_t>(n)); }
    float Uniform(float a, float b)
    {
        return a + (b - a) * static_cast<float>(m_Random() % 1000000u) / 1000000.0f;
    }

    void Log(const std::string& s)
    {
        m_sLastStep = s;
        m_sSteps += "  " + std::to_string(m_nStep) + ": " + s + "\n";
        if (m_bVerbose) {
            std::printf("[seed %u step %d] %s\n", m_nSeed, m_nStep, s.c_str());
            std::fflush(stdout);
        }
    }

    // With FENNIC_TOOL_FUZZ_DUMP set to a folder, the stored scenes a check
    // compared are written there as <seed>_<name>.fnx, for a closer look.
    void Dump(const char* pName, const std::vector<unsigned char>& vBytes) const
    {
        const char* pFolder = std::getenv("FENNIC_TOOL_FUZZ_DUMP");
        if (pFolder == nullptr || *pFolder == '\0') {
            return;
        }
        const std::string sPath = std::string(pFolder) + "/" + std::to_string(m_nSeed) + "_" + pName + ".fnx";
        if (FILE* pFile = std::fopen(sPath.c_str(), "wb")) {
            std::fwrite(vBytes.data(), 1, vBytes.size(), pFile);
            std::fclose(pFile);
        }
    }

    // With FENNIC_TOOL_FUZZ_DUMP set, an object that lost its closedness is
    // written as <seed>_after.obj, and as <seed>_before.obj once its last
    // step is undone (its frame left out: the mesh's own coordinates).
    void DumpBeforeAndAfter(const MeshSO& object)
    {
        const char* pFolder = std::getenv("FENNIC_TOOL_FUZZ_DUMP");
        if (pFolder == nullptr || *pFolder == '\0') {
            return;
        }
        for (const char* pName : {"after", "before"}) {
            std::ofstream out(std::string(pFolder) + "/" + std::to_string(m_nSeed) + "_" + pName + ".obj");
            std::string sError;
            object.GetSurface()->GetMesh()->WriteOBJ(out, sError);
            if (std::string(pName) == "after") {
                m_pHistory->Undo(false);
            }
        }
        m_pHistory->Redo(false);
    }

    bool Fail(const std::string& sWhat)
    {
        m_Totals.vFindings.push_back({m_nSeed, m_nStep, sWhat, m_sSteps});
        return false;
    }

    std::vector<std::shared_ptr<MeshSO>> MeshObjects() const
    {
        std::vector<std::shared_ptr<MeshSO>> v;
        for (const auto& pObject : m_pScene->GetObjects()) {
            if (auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
                v.push_back(pMesh);
            }
        }
        return v;
    }

    bool Step()
    {
        if (m_pManager->HasActiveTool()) {
            return ToolStep();
        }
        const int r = Draw(100);
        if (r < 70) {
            return StartTool();
        }
        if (r < 82) {
            Log("undo");
            m_pHistory->Undo(false);
            m_eLastStep = StepKind::Undo;
            return true;
        }
        if (r < 94) {
            Log("redo");
            m_pHistory->Redo(false);
            m_eLastStep = StepKind::Redo;
            return true;
        }
        if (m_Options.bTargets && r < 97) {
            return SetOrClearTarget();
        }
        return SaveAndReopen();
    }

    // As the browser's "Set as Target" and "Clear Target": a random object
    // becomes the projection target that Attract To Target pulls onto, or
    // the target is cleared (both recorded).
    bool SetOrClearTarget()
    {
        const std::vector<std::shared_ptr<MeshSO>> vObjects = MeshObjects();
        if (vObjects.size() < 2 || (m_pScene->GetTargetSO() != nullptr && Draw(3) == 0)) {
            Log("clear target");
            m_pScene->ClearProjectionTarget();
            return true;
        }
        const std::shared_ptr<MeshSO> pTarget = vObjects[static_cast<size_t>(Draw(static_cast<int>(vObjects.size())))];
        Log("set target " + ShownName(*pTarget));
        m_pScene->SetProjectionTarget(pTarget);
        return true;
    }

    // The two meshes' boxes overlap (the models are made in scene
    // coordinates; their frames are pivots at their centres).
    static bool BoxesMeet(const MeshSO& a, const MeshSO& b)
    {
        Wm4::AxisAlignedBox3f boxA, boxB;
        a.GetSurface()->GetMesh()->GetBounds(boxA);
        b.GetSurface()->GetMesh()->GetBounds(boxB);
        for (int k = 0; k < 3; ++k) {
            if (boxA.Max[k] < boxB.Min[k] || boxB.Max[k] < boxA.Min[k]) {
                return false;
            }
        }
        return true;
    }

    static bool SameBox(const MeshSO& a, const MeshSO& b)
    {
        Wm4::AxisAlignedBox3f boxA, boxB;
        a.GetSurface()->GetMesh()->GetBounds(boxA);
        b.GetSurface()->GetMesh()->GetBounds(boxB);
        for (int k = 0; k < 3; ++k) {
            if (std::abs(boxA.Min[k] - boxB.Min[k]) > 1e-4f || std::abs(boxA.Max[k] - boxB.Max[k]) > 1e-4f) {
                return false;
            }
        }
        return true;
    }

    // A random face patch of the object: grown from a random triangle, or the
    // whole mesh. Given a patch to keep away from, the patch grows from a
    // triangle of another shell than that patch's where there is one.
    std::set<int> RandomPatch(const MeshSO& object, size_t nMaxSize = 400, const std::set<int>* pAwayFrom = nullptr)
    {
        std::set<int> s;
        const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
        std::vector<unsigned> vTris;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            vTris.push_back(*it);
        }
        if (pAwayFrom != nullptr && !pAwayFrom->empty()) {
            const std::set<unsigned> sShell = ShellOf(mesh, static_cast<unsigned>(*pAwayFrom->begin()));
            std::vector<unsigned> vOther;
            for (unsigned t : vTris) {
                if (sShell.count(t) == 0) {
                    vOther.push_back(t);
                }
            }
            if (!vOther.empty()) {
                vTris = vOther;
            }
        }
        if (vTris.empty()) {
            return s;
        }
        if (nMaxSize >= 400 && Draw(8) == 0) {
            s.insert(vTris.begin(), vTris.end());
            return s;
        }
        const size_t nWanted =
            1 + static_cast<size_t>(Draw(static_cast<int>(std::min<size_t>(nMaxSize, vTris.size()))));
        std::vector<unsigned> vFront{vTris[static_cast<size_t>(Draw(static_cast<int>(vTris.size())))]};
        s.insert(static_cast<int>(vFront[0]));
        std::vector<unsigned> vNext;
        while (!vFront.empty() && s.size() < nWanted) {
            const unsigned t = vFront.back();
            vFront.pop_back();
            mesh.GetTriNeighbourTris(t, vNext);
            for (unsigned n : vNext) {
                if (mesh.IsTriangle(n) && s.insert(static_cast<int>(n)).second) {
                    vFront.insert(vFront.begin(), n);
                }
            }
        }
        return s;
    }

    bool StartTool()
    {
        std::vector<std::shared_ptr<MeshSO>> vObjects = MeshObjects();
        if (vObjects.empty()) {
            Log("no object left: undo");
            m_pHistory->Undo(false);
            return true;
        }
        unsigned int nType = m_vTools[static_cast<size_t>(Draw(static_cast<int>(m_vTools.size())))];
        if (m_Options.bPairTwoObjectTools && vObjects.size() > 1) {
            // With two objects or more, one start in three joins two of them:
            // a boolean (three times as often) or a combine, when drawn
            // from, as editing overlapping parts goes.
            std::vector<unsigned int> vPairTools;
            for (unsigned int n : m_vTools) {
                if (n == 39) {
                    vPairTools.insert(vPairTools.end(), {n, n, n});
                } else if (n == 40) {
                    vPairTools.push_back(n);
                }
            }
            if (!vPairTools.empty() && Draw(3) == 0) {
                nType = vPairTools[static_cast<size_t>(Draw(static_cast<int>(vPairTools.size())))];
            }
        }
        if (m_Options.nFavouredTool != 0 && Draw(3) == 0) {
            nType = m_Options.nFavouredTool;
        }
        if (m_Options.bHollowOnThickObjects && nType == ToolTypeId::Boolean) {
            // The boolean leaves hollowed objects alone (see SequenceOptions).
            vObjects.erase(std::remove_if(vObjects.begin(), vObjects.end(),
                                          [this](const std::shared_ptr<MeshSO>& p) {
                                              return m_sHollowed.count(p->GetTypeAndIDString()) != 0;
                                          }),
                           vObjects.end());
            if (vObjects.empty()) {
                Log("boolean drawn, but every object is hollowed");
                ++m_Totals.nRefused;
                return true;
            }
        }
        ToolManager::ObjectList vTargets;
        // A boolean or a combine takes two objects as a user gives it them,
        // solids mostly: two of the closed manifold objects when there are
        // two. The first runs gave other tools a second one now and then too.
        const bool bTwoObjectTool =
            m_Options.bPairTwoObjectTools && (nType == ToolTypeId::Boolean || nType == ToolTypeId::Combine);
        if (bTwoObjectTool) {
            std::vector<std::shared_ptr<MeshSO>> vClosed;
            {
                const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
                for (const auto& pObject : vObjects) {
                    if (IsClosedManifold(*pObject->GetSurface()->GetMesh())) {
                        vClosed.push_back(pObject);
                    }
                }
            }
            if (vClosed.size() > 1) {
                vObjects = vClosed;
            }
        } else if (m_Options.bToolsMeetClosedObjects) {
            vObjects = ObjectsToActOn(nType, vObjects);
        }
        if (m_Options.bComplexesForTheirTools &&
            (nType == ToolTypeId::ExtractExteriorSurface || nType == ToolTypeId::SplitNonManifoldSurface)) {
            std::vector<std::shared_ptr<MeshSO>> vComplexes;
            for (const auto& pObject : vObjects) {
                if (std::dynamic_pointer_cast<NonManifoldMeshSO>(pObject) != nullptr) {
                    vComplexes.push_back(pObject);
                }
            }
            if (!vComplexes.empty()) {
                vObjects = vComplexes;
            }
        }
        if (m_Options.bComplexesForTheirTools && nType == ToolTypeId::CreateInteriorSurface) {
            // And the interior surface tool a plain part, as a user builds a
            // complex from one.
            std::vector<std::shared_ptr<MeshSO>> vParts;
            for (const auto& pObject : vObjects) {
                if (std::dynamic_pointer_cast<NonManifoldMeshSO>(pObject) == nullptr) {
                    vParts.push_back(pObject);
                }
            }
            if (!vParts.empty()) {
                vObjects = vParts;
            }
        }
        const std::shared_ptr<MeshSO> pFirst = vObjects[static_cast<size_t>(Draw(static_cast<int>(vObjects.size())))];
        vTargets.push_back(pFirst);
        if (vObjects.size() > 1 && (bTwoObjectTool || Draw(3) == 0)) {
            // The second is the first other object; for a boolean or a
            // combine, the first other one whose box meets the first's
            // without being the same box (a copy in place), else one that
            // meets it at all.
            std::shared_ptr<MeshSO> pSecond, pMeeting;
            for (const auto& pOther : vObjects) {
                if (pOther == pFirst) {
                    continue;
                }
                if (pSecond == nullptr) {
                    pSecond = pOther;
                }
                if (bTwoObjectTool && BoxesMeet(*pFirst, *pOther)) {
                    if (!SameBox(*pFirst, *pOther)) {
                        pMeeting = pOther;
                        break;
                    }
                    if (pMeeting == nullptr) {
                        pMeeting = pOther;
                    }
                }
            }
            if (pMeeting != nullptr) {
                pSecond = pMeeting;
            }
            vTargets.push_back(pSecond);
        }
        std::set<int> sPatch = RandomPatch(*pFirst);
        if (nType == ToolTypeId::Bridge && m_Options.bTwoPatchBridges &&
            sPatch.size() < pFirst->GetSurface()->GetMesh()->GetTriangleCount()) {
            // Bridge joins two patches: a second one, grown elsewhere.
            const std::set<int> sSecond = RandomPatch(*pFirst, 40);
            sPatch.insert(sSecond.begin(), sSecond.end());
        }
        if ((nType == ToolTypeId::StitchBoundary || nType == ToolTypeId::JoinBoundary) &&
            m_Options.bTwoPatchBoundaryTools && sPatch.size() < pFirst->GetSurface()->GetMesh()->GetTriangleCount()) {
            const std::set<int> sSecond = RandomPatch(*pFirst, 40, &sPatch);
            sPatch.insert(sSecond.begin(), sSecond.end());
        }
        const ToolTypeInfo* pInfo = FindToolType(nType);
        const std::string sName = pInfo != nullptr && pInfo->pTypeName != nullptr ? pInfo->pTypeName
                                                                                   : std::to_string(nType);
        if (IsAreaTool(nType) || (m_Options.bToolsMeetClosedObjects && IsObjectToolOfASelection(nType))) {
            return StartAreaTool(nType, sName, pFirst, sPatch);
        }
        return StartOn(nType, sName, vTargets, sPatch);
    }

    // Starts the tool on the objects, as the window starts it on them (with
    // the patch as the face selection it is given).
    bool StartOn(unsigned int nType, const std::string& sName, const ToolManager::ObjectList& vTargets,
                 const std::set<int>& sPatch)
    {
        Log("start " + sName + " on " + std::to_string(vTargets.size()) + " object(s)");
        if (m_Options.bSelectTargets) {
            m_pScene->ClearSelection();
            for (const auto& pTarget : vTargets) {
                m_pScene->SelectObject(pTarget, false, false);
            }
        }
        if (!m_pManager->CanActivateTool(nType, &vTargets)) {
            ++m_Totals.nRefused;
            return true;
        }
        ++m_Totals.mapStarts[sName];
        SelectionInitializer initializer;
        initializer.sTriangles = sPatch;
        NotePendingTool(nType, vTargets);
        const std::shared_ptr<Tool> pTool = m_pManager->ActivateTool(nType, vTargets, &initializer, nullptr, false);
        if (pTool == nullptr && m_pManager->HasActiveTool()) {
            // Refused, failed, or a one-shot tool that has applied itself.
            return Fail("no tool came back from the start, but one is open");
        }
        if (!m_pManager->HasActiveTool()) {
            // A one-shot tool has applied itself (an accept) or refused
            // (as a cancel).
            m_Pending.bKeepsClosed = KeepsClosed(nType, nullptr);
            NoteAccept(nType);
        } else {
            SetStartValues(*m_pManager->GetActiveTool());
        }
        return true;
    }

    // The random run's draw of the objects a tool on one object acts on:
    // every other start the closed manifold ones, a fresh closed model
    // (a coarse box or cylinder, the sphere or, now and then, the dense
    // sphere) when there is none; make solid and hollow only coarse ones (a
    // fresh coarse box or cylinder when there is none).
    std::vector<std::shared_ptr<MeshSO>> ObjectsToActOn(unsigned int nType,
                                                        const std::vector<std::shared_ptr<MeshSO>>& vObjects)
    {
        const bool bCoarseOnly = IsHeavyTool(nType) && !m_Options.bHeavyOnAnyObject;
        const bool bThickOnly = nType == ToolTypeId::Hollow && m_Options.bHollowOnThickObjects;
        const bool bClosed = Draw(2) == 0;
        std::vector<std::shared_ptr<MeshSO>> vFit;
        {
            const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
            for (const auto& pObject : vObjects) {
                const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
                if ((!bCoarseOnly || mesh.GetTriangleCount() <= kCoarseTriangles) &&
                    (!bClosed || IsClosedManifold(mesh)) && (!bThickOnly || IsThick(mesh))) {
                    vFit.push_back(pObject);
                }
            }
        }
        if (!vFit.empty()) {
            return vFit;
        }
        if (bThickOnly) {
            Log("import a fresh thickbox");
            return {AddModelOfKind(ModelKind::ThickBox, static_cast<int>(vObjects.size() % 3), false)};
        }
        // The dense sphere one time in eight: its steps take many times a
        // coarse model's.
        std::vector<ModelKind> vKinds{ModelKind::CoarseBox, ModelKind::CoarseCylinder};
        if (bCoarseOnly) {
            // Hollow needs room for its wall.
            vKinds.push_back(ModelKind::ThickBox);
        } else {
            vKinds.insert(vKinds.end(), {ModelKind::Closed, ModelKind::CoarseBox, ModelKind::CoarseCylinder,
                                         ModelKind::Closed, ModelKind::Closed, ModelKind::Dense});
        }
        const ModelKind eKind = vKinds[static_cast<size_t>(Draw(static_cast<int>(vKinds.size())))];
        Log(std::string("import a fresh ") + ModelName(eKind));
        return {AddModelOfKind(eKind, static_cast<int>(vObjects.size() % 3), false)};
    }

    // After an accept of the planted tool that changed a mesh: its result
    // corrupted (see SequenceOptions::pPlant).
    void PlantAfterAccept(unsigned int nType)
    {
        if (m_Options.pPlant == nullptr || nType != m_Options.nPlantTool || !m_Pending.bSet ||
            m_Pending.nType != nType) {
            return;
        }
        std::shared_ptr<MeshSO> pResult;
        std::set<std::string> sInScene;
        for (const auto& pObject : MeshObjects()) {
            sInScene.insert(pObject->GetTypeAndIDString());
        }
        for (size_t i = 0; i < m_Pending.vTargets.size() && pResult == nullptr; ++i) {
            const std::shared_ptr<MeshSO> pTarget = m_Pending.vTargets[i].lock();
            if (pTarget != nullptr && sInScene.count(pTarget->GetTypeAndIDString()) != 0 && !pTarget->IsEmpty() &&
                MeshSignature(*pTarget) != m_Pending.vSignatures[i]) {
                pResult = pTarget;
            }
        }
        for (const auto& pObject : MeshObjects()) {
            if (pResult == nullptr && m_Pending.sObjectsBefore.count(pObject->GetTypeAndIDString()) == 0 &&
                !pObject->IsEmpty()) {
                pResult = pObject;
            }
        }
        // A tool that moves vertices, turns triangles over or sets groups
        // changes a target's record, not its triangle ids.
        for (size_t i = 0; i < m_Pending.vTargets.size() && i < m_Pending.vRecordsBefore.size() && pResult == nullptr;
             ++i) {
            const std::shared_ptr<MeshSO> pTarget = m_Pending.vTargets[i].lock();
            if (pTarget != nullptr && sInScene.count(pTarget->GetTypeAndIDString()) != 0 && !pTarget->IsEmpty() &&
                StoredObject(pTarget) != m_Pending.vRecordsBefore[i]) {
                pResult = pTarget;
            }
        }
        if (pResult != nullptr) {
            Log("plant a fault in " + ShownName(*pResult));
            PlantSite site;
            site.pBefore = m_Pending.pMeshBefore.get();
            const std::shared_ptr<MeshSO> pSource = m_Pending.vTargets.empty() ? nullptr : m_Pending.vTargets[0].lock();
            site.pSource = pSource.get();
            site.pSettings = &m_Pending.mapSettings;
            for (const auto& pObject : MeshObjects()) {
                if (m_Pending.sObjectsBefore.count(pObject->GetTypeAndIDString()) == 0) {
                    site.vMade.push_back(pObject);
                }
            }
            m_Options.pPlant(*pResult, site);
            ++m_Totals.nPlanted;
        }
    }

    // What tells whether an edit changed a mesh's triangles.
    static std::array<size_t, 3> MeshSignature(const MeshSO& object)
    {
        const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
        return {mesh.GetTriangleCount(), mesh.GetMaxTriangleID(), static_cast<size_t>(LastTriangle(mesh))};
    }

    // As the window starts an area tool: the object selected, the
    // face-selection tool started on it and given the selection, then the
    // tool started from it, which takes the selection over.
    bool StartAreaTool(unsigned int nType, const std::string& sName, const std::shared_ptr<MeshSO>& pObject,
                       const std::set<int>& sPatch)
    {
        Log("select " + std::to_string(sPatch.size()) + " triangles, start " + sName);
        m_pScene->SelectObject(pObject, false, true);
        const ToolManager::ObjectList vTargets{pObject};
        const auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(
            m_pManager->ActivateTool(ToolTypeId::FaceSelection, vTargets, nullptr, nullptr, false));
        if (pSelection == nullptr) {
            ++m_Totals.nRefused;
            m_pManager->CancelAllTools(true);
            return true;
        }
        std::set<unsigned> sTriangles;
        for (int t : sPatch) {
            sTriangles.insert(static_cast<unsigned>(t));
        }
        pSelection->SetSelection(sTriangles, true, FaceSelectionTool::ReplaceSelection);
        if (!m_pManager->CanActivateTool(nType, nullptr)) {
            ++m_Totals.nRefused;
            m_pManager->CancelAllTools(true);
            return true;
        }
        ++m_Totals.mapStarts[sName];
        FromFaceSelectionTool_Initializer initializer(pSelection);
        NotePendingTool(nType, ToolManager::ObjectList(vTargets.begin(), vTargets.end()));
        if (ChangesExactlyItsSelection(nType)) {
            const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
            const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
            m_Pending.bSelectionRecorded = true;
            for (unsigned t : pSelection->GetSelectedTriangles()) {
                if (mesh.IsTriangle(t)) {
                    m_Pending.sSelection.insert(t);
                }
            }
            m_Pending.mapTrianglesBefore = TrianglesByID(mesh);
            m_Pending.vSelectionPlaced = PlacedTriangles(mesh, &m_Pending.sSelection);
        }
        if (nType == ToolTypeId::FitPrimitive) {
            const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
            m_Pending.vFitSamples =
                FitSampleSets(*pObject->GetSurface()->GetMesh(), pSelection->GetSelectedTriangles());
        }
        if (nType == ToolTypeId::StitchBoundary) {
            const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
            m_Pending.sCrack =
                CrackOfWholeShells(*pObject->GetSurface()->GetMesh(), pSelection->GetSelectedTriangles());
            m_Pending.bWork = !m_Pending.sCrack.empty();
        }
        m_pManager->ActivateTool(nType, m_pScene->GetSelection(), &initializer, nullptr, false);
        if (m_pManager->HasActiveTool() && m_pManager->GetActiveTool()->GetType() == static_cast<int>(nType)) {
            SetStartValues(*m_pManager->GetActiveTool());
        } else if (AcceptChangedTheScene()) {
            // A one-shot tool (discard, flip, a new face group) has applied
            // itself to the selection: as an accept, whose result is checked.
            m_Pending.bKeepsClosed = KeepsClosed(nType, nullptr);
            NoteAccept(nType);
        } else {
            // Refused: the face selection stays, as the window leaves it.
            m_sSteps += "     (the tool did not start)\n";
            ++m_Totals.nRefused;
            m_Pending = PendingTool();
        }
        return true;
    }

    // What the closedness check needs of a tool that starts: its targets,
    // whether all of them were closed and manifold, and the objects there were.
    // The targets are those the tool manager builds the tool on, of the ones
    // it is given (it leaves hidden objects out): a result is judged against
    // the object the tool had.
    void NotePendingTool(unsigned int nType, const ToolManager::ObjectList& vGivenTargets)
    {
        const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
        const ToolManager::ObjectList vTargets = m_pManager->KeptTargets(vGivenTargets, false);
        m_Pending = PendingTool();
        m_Pending.bSet = true;
        m_Pending.nType = nType;
        m_Pending.bTargetsClosed = !vTargets.empty();
        for (const auto& pTarget : vTargets) {
            const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pTarget);
            m_Pending.vTargets.push_back(pMesh);
            if (pMesh == nullptr || !IsClosedManifold(*pMesh->GetSurface()->GetMesh())) {
                m_Pending.bTargetsClosed = false;
            }
            m_Pending.vSignatures.push_back(pMesh != nullptr ? MeshSignature(*pMesh) : std::array<size_t, 3>{});
            m_Pending.vRecordsBefore.push_back(pMesh != nullptr ? StoredObject(pMesh) : std::string());
            if (KeepsTopology(nType) || KeepsWinding(nType)) {
                m_Pending.bWindingOnly = !KeepsTopology(nType);
                m_Pending.vFaultsBefore.push_back(pMesh != nullptr ? CountMeshFaults(*pMesh->GetSurface()->GetMesh())
                                                                   : MeshFaultCounts());
            }
            if (HasResultCheckOfItsOwn(nType)) {
                const bool bCounts = nType == ToolTypeId::StitchBoundary || nType == ToolTypeId::JoinBoundary;
                m_Pending.vResultRecords.push_back(pMesh != nullptr ? RecordForResultCheck(*pMesh, bCounts)
                                                                    : ResultRecord());
                const auto& vSelected = m_pScene->GetSelection();
                m_Pending.vResultRecords.back().bSelectedAlone = vSelected.size() == 1 && vSelected[0] == pTarget;
            }
        }
        for (const auto& pObject : m_pScene->GetObjects()) {
            m_Pending.sObjectsBefore.insert(pObject->GetTypeAndIDString());
        }
        const std::shared_ptr<MeshSO> pFirst = m_Pending.vTargets.empty() ? nullptr : m_Pending.vTargets[0].lock();
        if (pFirst != nullptr && nType == ToolTypeId::ExtractExteriorSurface) {
            m_Pending.bWork = !PlacedWithBackGroup(*pFirst->GetSurface()->GetMesh(), true).empty();
        } else if (pFirst != nullptr && nType == ToolTypeId::SplitNonManifoldSurface) {
            m_Pending.bWork = CountMeshFaults(*pFirst->GetSurface()->GetMesh()).nShared != 0;
        }
        if (pFirst != nullptr && m_Options.pPlant != nullptr && nType == m_Options.nPlantTool) {
            m_Pending.pMeshBefore = std::make_shared<xgm::VFTriangleMesh>(*pFirst->GetSurface()->GetMesh());
        }
    }

    // Whether the tool's accept, with its settings as they stand, keeps a
    // closed manifold input closed and manifold.
    static bool KeepsClosed(unsigned int nType, Tool* pTool)
    {
        if (std::find(std::begin(kKeepsClosedTools), std::end(kKeepsClosedTools), nType) !=
            std::end(kKeepsClosedTools)) {
            return true;
        }
        ToolParameterSet* pSet = pTool != nullptr ? pTool->GetParameterSet() : nullptr;
        if (pSet == nullptr) {
            return false;
        }
        if (nType == ToolTypeId::Offset) {
            // Offset with "connected": the offset region joined to the rest.
            bool bConnected = false;
            return pSet->GetBooleanValue(IOffset::kConnected, bConnected) && bConnected;
        }
        if (nType == ToolTypeId::SimpleCutSO || nType == ToolTypeId::FacePlanarCut) {
            // The object plane cut discarding a half or keeping both, with
            // its openings filled; so too the cut of a face selection, which
            // refuses a filled cut whose opening would run along the
            // selection's border.
            int nCut = -1, nFill = 0;
            return pSet->GetIntValue(ISurfaceCut::kCutType, nCut) && pSet->GetIntValue(ISurfaceCut::kFillType, nFill) &&
                   (nCut == 0 || nCut == 1) && nFill >= 1 && nFill <= 4;
        }
        return false;
    }

    // The values a user sets first, as the options give them for the tool.
    void SetStartValues(Tool& tool)
    {
        if (m_Options.bAutoGenerateInteriorSurfaces) {
            if (auto* pInterior = dynamic_cast<CreateInteriorSurfaceTool*>(&tool)) {
                Log("auto-generate the interior surfaces");
                pInterior->AutoGenerate();
            }
        }
        std::vector<std::pair<std::string, int>> vValues;
        const auto it = m_Options.mapStartValues.find(static_cast<unsigned int>(tool.GetType()));
        if (it != m_Options.mapStartValues.end()) {
            vValues = it->second;
        }
        const auto itCycle = m_Options.mapStartCycles.find(static_cast<unsigned int>(tool.GetType()));
        if (itCycle != m_Options.mapStartCycles.end()) {
            const uint64_t nStarts = m_Totals.mapStarts[ToolName(static_cast<unsigned int>(tool.GetType()))];
            for (const auto& cycle : itCycle->second) {
                vValues.emplace_back(cycle.first, static_cast<int>((nStarts + cycle.second - 1) % cycle.second));
            }
        }
        if (vValues.empty()) {
            return;
        }
        ToolParameterSet* pSet = tool.GetParameterSet();
        for (const auto& value : vValues) {
            tool.BeginParameterEdit();
            bool b = false;
            if (pSet->GetBooleanValue(value.first, b)) {
                pSet->SetBooleanValue(value.first, value.second != 0);
            } else {
                pSet->SetIntValue(value.first, value.second);
            }
            Log("set " + value.first + " = " + std::to_string(value.second));
        }
        tool.FlushAsyncParameterChange(true);
        tool.Update();
    }

    // The tool's parameters, by key, with their kinds as the parameter set
    // lists them ("float", "integer", "boolean", "vector3f" ...).
    static std::vector<std::pair<std::string, std::string>> ListedParameters(Tool& tool)
    {
        std::string sList;
        tool.GetParameterSet()->ListParameters(sList);
        std::stringstream lines(sList);
        std::string sLine;
        std::vector<std::pair<std::string, std::string>> vParams;
        while (std::getline(lines, sLine)) {
            const size_t a = sLine.find('"');
            const size_t b = sLine.find('"', a + 1);
            const size_t c = sLine.find(':', b);
            if (a == std::string::npos || b == std::string::npos || c == std::string::npos) {
                continue;
            }
            std::string sKind = sLine.substr(c + 1);
            sKind.erase(0, sKind.find_first_not_of(' '));
            sKind.erase(sKind.find_last_not_of(' ') + 1);
            vParams.emplace_back(sLine.substr(a + 1, b - a - 1), sKind);
        }
        return vParams;
    }

    // The values of the tool's float, int and bool parameters, by key.
    static std::map<std::string, double> Settings(Tool& tool)
    {
        ToolParameterSet* pSet = tool.GetParameterSet();
        std::map<std::string, double> map;
        for (const auto& p : ListedParameters(tool)) {
            float f = 0.0f;
            int n = 0;
            bool b = false;
            if (p.second == "float" && pSet->GetFloatValue(p.first, f)) {
                map[p.first] = f;
            } else if (p.second == "integer" && pSet->GetIntValue(p.first, n)) {
                map[p.first] = n;
            } else if (p.second == "boolean" && pSet->GetBooleanValue(p.first, b)) {
                map[p.first] = b ? 1.0 : 0.0;
            }
        }
        return map;
    }

    // Random values near the current ones, as a panel's slider, box or list
    // sets them: a float scaled by up to twice, an integer to another item
    // of its list or a whole number of its slider near the current one (as
    // floats are drawn), a boolean turned over. False after a finding.
    bool SetRandomParameters(Tool& tool)
    {
        ToolParameterSet* pSet = tool.GetParameterSet();
        const std::vector<std::pair<std::string, std::string>> vParams = ListedParameters(tool);
        if (vParams.empty()) {
            return true;
        }
        const bool bGentle = m_Options.bToolsMeetClosedObjects && !m_Options.bHeavyOnAnyObject &&
                             IsHeavyTool(static_cast<unsigned int>(tool.GetType()));
        // Make solid and hollow on coarse objects in the random run go at
        // most halfway down a step (a cell size or thickness near zero makes
        // a solid of millions of triangles).
        const float fLow = bGentle ? 0.5f : 0.0f;
        const std::string sTool = tool.GetTypeName();
        const int nChanges = 1 + Draw(3);
        for (int i = 0; i < nChanges; ++i) {
            const auto& p = vParams[static_cast<size_t>(Draw(static_cast<int>(vParams.size())))];
            tool.BeginParameterEdit();
            const bool bIntegerOrBoolean = p.second == "integer" || p.second == "boolean";
            if (bIntegerOrBoolean && (m_Options.bFloatDrawsOnly || !IsOfferedNow(sTool, p.first))) {
                continue;
            }
            if (p.second == "float") {
                float f = 0.0f;
                pSet->GetFloatValue(p.first, f);
                const float fNew = std::abs(f) > 1e-6f ? f * Uniform(fLow, 2.0f) : Uniform(0.0f, 1.0f);
                pSet->SetFloatValue(p.first, fNew);
                Log("set " + p.first + " = " + std::to_string(fNew));
            } else if (p.second == "integer") {
                const OfferedIntegers* pOffered = FindOfferedIntegers(sTool, p.first);
                if (pOffered == nullptr) {
                    return Fail("no panel values are known for the integer setting \"" + p.first + "\" of " +
                                sTool + " (kOfferedIntegers, or kSettingsNotOffered)");
                }
                int n = 0;
                pSet->GetIntValue(p.first, n);
                const int nNew = DrawOffered(*pOffered, OfferedHigh(*pOffered, tool), n, fLow);
                pSet->SetIntValue(p.first, nNew);
                Log("set " + p.first + " = " + std::to_string(nNew));
            } else if (p.second == "boolean") {
                bool b = false;
                pSet->GetBooleanValue(p.first, b);
                pSet->SetBooleanValue(p.first, !b);
                Log("set " + p.first + " = " + (b ? "false" : "true"));
            }
        }
        return true;
    }

    // Whether the tool's panel offers the integer or boolean setting now.
    bool IsOfferedNow(const std::string& sTool, const std::string& sKey) const
    {
        if (IsListed(kSettingsNotOffered, sTool, sKey)) {
            return false;
        }
        return !IsListed(kSettingsOfferedWithATarget, sTool, sKey) || m_pManager->GetProjectionTarget() != nullptr;
    }

    // The high end of the slider's track.
    static int OfferedHigh(const OfferedIntegers& offered, Tool& tool)
    {
        if (offered.nHigh != kOneShortOfTheTargetsTriangles) {
            return offered.nHigh;
        }
        auto* pArea = dynamic_cast<ISelectedAreaManipulationTool*>(&tool);
        const std::shared_ptr<MeshSO> pTarget = pArea != nullptr ? pArea->GetTargetSO() : nullptr;
        const size_t nTriangles = pTarget != nullptr && pTarget->GetSurface() != nullptr
                                      ? pTarget->GetSurface()->GetMesh()->GetTriangleCount()
                                      : 0;
        return nTriangles > 4 ? static_cast<int>(nTriangles - 1) : kBudgetWithoutATargetTrack;
    }

    // Another item of the list, or a whole number of the slider near n
    // (n scaled by fLow to 2, 0 to 2 from 0), from its low end to nHigh.
    int DrawOffered(const OfferedIntegers& offered, int nHigh, int n, float fLow)
    {
        if (!offered.vItems.empty()) {
            std::vector<int> vOthers;
            for (int nItem : offered.vItems) {
                if (nItem != n) {
                    vOthers.push_back(nItem);
                }
            }
            return vOthers.empty() ? n : vOthers[static_cast<size_t>(Draw(static_cast<int>(vOthers.size())))];
        }
        const double dNew = n != 0 ? std::round(static_cast<double>(n) * static_cast<double>(Uniform(fLow, 2.0f)))
                                   : static_cast<double>(Draw(3));
        return static_cast<int>(std::min(static_cast<double>(nHigh),
                                         std::max(static_cast<double>(offered.nLow), dNew)));
    }

    bool ToolStep()
    {
        const std::shared_ptr<Tool> pTool = m_pManager->GetActiveTool();
        const int r = Draw(100);
        if (r < 35) {
            if (!SetRandomParameters(*pTool)) {
                return false;
            }
            Log("update " + pTool->GetTypeName());
            pTool->FlushAsyncParameterChange(true);
            pTool->Update();
            return true;
        }
        if (r < 75) {
            return Accept(*pTool);
        }
        if (r < 92) {
            Log("cancel " + pTool->GetTypeName());
            m_pManager->CancelActiveTool();
            ++m_Totals.nCancelled;
            m_eLastStep = StepKind::Cancelled;
            return CloseAll(0);
        }
        Log("undo inside " + pTool->GetTypeName());
        m_pHistory->Undo(false);
        m_Pending = PendingTool();
        return true;
    }

    // The accept of the active tool, as its panel's Accept does it.
    bool Accept(Tool& tool)
    {
        Log("accept " + tool.GetTypeName());
        tool.Update();
        if (m_Pending.bSet && tool.GetType() == static_cast<int>(m_Pending.nType)) {
            m_Pending.bKeepsClosed = KeepsClosed(m_Pending.nType, &tool);
            if (HasResultCheckOfItsOwn(m_Pending.nType)) {
                m_Pending.mapSettings = Settings(tool);
            }
        }
        m_pManager->AcceptActiveTool();
        return CloseAll(static_cast<unsigned int>(tool.GetType()));
    }

    // After an accept (of the tool type nAccepted) or a cancel (0): tools
    // whose accept or cancel keeps them open are closed the way the user
    // closes them, by starting another, which cancels them all.
    bool CloseAll(unsigned int nAccepted)
    {
        if (m_pManager->HasActiveTool()) {
            Log("close all");
            m_pManager->CancelAllTools(true);
            if (m_pManager->HasActiveTool()) {
                return Fail("a tool is still open after closing all tools");
            }
        }
        if (nAccepted != 0) {
            NoteAccept(nAccepted);
        }
        return true;
    }

    // An accept (or a one-shot tool's start) is one when it changed the
    // scene: the checks of an accept then look at its result. One that
    // changed nothing (refused, as hollow without room for a cavity, or a
    // no-op) counts as a refusal, and is checked as the cancel that closed
    // the tool.
    void NoteAccept(unsigned int nType)
    {
        const std::string sName = ToolName(nType);
        if (m_Pending.bSet && m_Pending.nType == nType && !AcceptChangedTheScene()) {
            m_sSteps += "     (the accept changed nothing)\n";
            if (m_bVerbose) {
                std::printf("[seed %u step %d] the accept changed nothing\n", m_nSeed, m_nStep);
                std::fflush(stdout);
            }
            ++m_Totals.nRefusedAccepts;
            ++m_Totals.mapRefusedAccepts[sName];
            m_eLastStep = StepKind::Cancelled;
            return;
        }
        ++m_Totals.nAccepted;
        ++m_Totals.mapAccepts[sName];
        m_Pending.bApplied = true;
        m_eLastStep = StepKind::Accepted;
        if (nType == ToolTypeId::Hollow && m_Options.bHollowOnThickObjects) {
            for (const auto& pWeak : m_Pending.vTargets) {
                if (const std::shared_ptr<MeshSO> pTarget = pWeak.lock()) {
                    m_sHollowed.insert(pTarget->GetTypeAndIDString());
                }
            }
            for (const auto& pObject : m_pScene->GetObjects()) {
                if (m_Pending.sObjectsBefore.count(pObject->GetTypeAndIDString()) == 0) {
                    m_sHollowed.insert(pObject->GetTypeAndIDString());
                }
            }
        }
        PlantAfterAccept(nType);
    }

    // Whether the scene differs from the tool's start: objects came or
    // went, or a target's stored record changed.
    bool AcceptChangedTheScene()
    {
        const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
        std::set<std::string> sNow;
        for (const auto& pObject : m_pScene->GetObjects()) {
            sNow.insert(pObject->GetTypeAndIDString());
        }
        if (sNow != m_Pending.sObjectsBefore) {
            return true;
        }
        for (size_t i = 0; i < m_Pending.vTargets.size() && i < m_Pending.vRecordsBefore.size(); ++i) {
            const std::shared_ptr<MeshSO> pTarget = m_Pending.vTargets[i].lock();
            if (pTarget == nullptr || StoredObject(pTarget) != m_Pending.vRecordsBefore[i]) {
                return true;
            }
        }
        return false;
    }

    bool SaveAndReopen()
    {
        Log("save and reopen");
        if (!CheckUndoToStartAndBack()) {
            return false;
        }
        Clock::time_point tPhase = Clock::now();
        std::string sPhases;
        auto phase = [&](const char* pName) {
            const Clock::time_point t = Clock::now();
            sPhases += std::string(" ") + pName + " " + std::to_string(std::chrono::duration<double>(t - tPhase).count());
            tPhase = t;
        };
        // The program's own archive, which reads back what its version
        // holds (the file transforms among it).
        auto pStore = std::make_shared<SceneArchive>();
        m_pScene->Store(pStore);
        phase("store");
        std::stringstream file;
        if (!pStore->WriteSingleFileStream(file)) {
            return Fail("the scene could not be written");
        }
        phase("write");
        std::vector<unsigned char> vSaved;
        {
            const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
            vSaved = SceneContent(*m_pScene);
        }
        phase("content");
        m_pScene->RemoveAll();
        m_pHistory->Clear();
        auto pRead = std::make_shared<SceneArchive>();
        if (!pRead->ReadSingleFileStream(file)) {
            return Fail("the written scene does not read");
        }
        phase("clear+read");
        // What the restore reports goes with the dumps of a failed check.
        xgm::DebugOutputCapture restoreReports;
        if (!vSaved.empty() && !m_pScene->Restore(pRead) && !MeshObjects().empty()) {
            return Fail("the written scene does not restore");
        }
        phase("restore");
        std::vector<unsigned char> vReopened;
        {
            const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
            vReopened = SceneContent(*m_pScene);
        }
        phase("content");
        if (vReopened != vSaved) {
            Dump("saved", vSaved);
            Dump("reopened", vReopened);
            const std::string sReports = restoreReports.Text();
            Dump("reopen_reports", std::vector<unsigned char>(sReports.begin(), sReports.end()));
            return Fail("reopening the saved scene does not give back every object's record");
        }
        m_pHistory->Clear();
        m_pHistory->PushInteractionGuard();
        ++m_Totals.nReopens;
        {
            const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
            m_vStart = StoredScene(*m_pScene);
        }
        m_mapOffers.clear();
        m_nLowestPosition = m_pHistory->GetPosition();
        m_eLastStep = StepKind::Reopened;
        m_nCheckpointStep = m_nStep;
        phase("stored");
        if (m_bVerbose) {
            std::printf("[seed %u step %d] save and reopen, %zu bytes:%s\n", m_nSeed, m_nStep, static_cast<size_t>(file.tellp()), sPhases.c_str());
        }
        return true;
    }

    bool CheckMeshes()
    {
        for (const auto& pObject : MeshObjects()) {
            const std::shared_ptr<xgm::GSurface> pSurface = pObject->GetSurface();
            if (pSurface == nullptr) {
                return Fail("object " + ShownName(*pObject) + " has no surface");
            }
            const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
            if (!MeshDebug::CheckMeshTopology(mesh, false)) {
                return Fail("object " + ShownName(*pObject) + " fails the topology check");
            }
            if (!MeshDebug::CheckVertexRefCounts(mesh, false)) {
                return Fail("object " + ShownName(*pObject) +
                            " has a vertex whose reference count is not its triangle count plus one");
            }
            // Two triangles on the same three vertices: the mesh's record
            // refuses them, so the scene could not be saved.
            if (mesh.HasTwinTriangles()) {
                return Fail("object " + ShownName(*pObject) +
                            " has two triangles on the same three vertices (it could not be saved)");
            }
            for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
                Vector3f p;
                mesh.GetVertex(*it, p);
                if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
                    return Fail("object " + ShownName(*pObject) + " has a vertex that is not finite");
                }
            }
            // A UV layer names only triangles of the mesh: a saved scene with
            // one that names another does not read again.
            for (unsigned k = 0; k < pSurface->GetUVLayerCount(); ++k) {
                const xgm::UVLayerMesh* pLayer = pSurface->GetUVLayer(k, false);
                if (pLayer == nullptr) {
                    continue;
                }
                for (auto it = pLayer->TrianglesBegin(); it != pLayer->TrianglesEnd(); ++it) {
                    if (!mesh.IsTriangle(*it)) {
                        return Fail("object " + ShownName(*pObject) + ": UV layer " + std::to_string(k) +
                                    " has triangle " + std::to_string(*it) + ", which the mesh does not have");
                    }
                }
            }
        }
        return true;
    }

    // After a cancel of any tool, or an accept of one that keeps closed
    // inputs closed, the targets that were closed and manifold still are, and
    // so is every object the accept made from them.
    bool CheckClosedObjects()
    {
        // Until the tool closes (a one-shot area tool leaves the face
        // selection open: its result is checked at once).
        if (!m_Pending.bSet || (m_pManager->HasActiveTool() && m_eLastStep != StepKind::Accepted)) {
            return true;
        }
        if (m_eLastStep == StepKind::Accepted && !CheckAcceptKeptTopology()) {
            m_Pending = PendingTool();
            return false;
        }
        const PendingTool pending = m_Pending;
        m_Pending = PendingTool();
        const bool bCancelled = m_eLastStep == StepKind::Cancelled;
        const bool bAccepted = m_eLastStep == StepKind::Accepted && pending.bKeepsClosed;
        const bool bApplied = m_eLastStep == StepKind::Accepted && pending.bApplied;
        if (!pending.bTargetsClosed || (!bCancelled && !bAccepted)) {
            if (bApplied && pending.bResultChecked) {
                ++m_Totals.mapCheckedAccepts[ToolName(pending.nType)];
            }
            return true;
        }
        const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
        const std::string sTool = ToolName(pending.nType);
        ++m_Totals.mapClosedChecks[sTool];
        const std::string sHow = (bCancelled ? "cancel of " : "accept of ") + sTool;
        std::set<std::string> sInScene;
        for (const auto& pObject : MeshObjects()) {
            sInScene.insert(pObject->GetTypeAndIDString());
        }
        for (const auto& pWeak : pending.vTargets) {
            const std::shared_ptr<MeshSO> pTarget = pWeak.lock();
            if (pTarget == nullptr || sInScene.count(pTarget->GetTypeAndIDString()) == 0 || pTarget->IsEmpty()) {
                continue;
            }
            const std::string sFaults = ClosedManifoldFaults(*pTarget->GetSurface()->GetMesh());
            if (!sFaults.empty()) {
                DumpBeforeAndAfter(*pTarget);
                return Fail("object " + ShownName(*pTarget) + " was closed and manifold, and is not after the " + sHow +
                            ": " + sFaults);
            }
        }
        if (bAccepted) {
            for (const auto& pObject : MeshObjects()) {
                if (pending.sObjectsBefore.count(pObject->GetTypeAndIDString()) != 0 || pObject->IsEmpty()) {
                    continue;
                }
                const std::string sFaults = ClosedManifoldFaults(*pObject->GetSurface()->GetMesh());
                if (!sFaults.empty()) {
                    return Fail("object " + ShownName(*pObject) + ", made by the " + sHow +
                                " from closed manifold objects, is not closed and manifold: " + sFaults);
                }
            }
        }
        if (bApplied) {
            ++m_Totals.mapCheckedAccepts[sTool];
        }
        return true;
    }

    // After an accept, whatever the targets were: a tool that keeps the
    // topology gave no target a fault it did not have (a lost or turned-over
    // triangle inside an open model shows as a boundary loop or as edges
    // whose triangles run the same way), and make solid made closed objects
    // wound one way from any input.
    bool CheckAcceptKeptTopology()
    {
        const auto& pending = m_Pending;
        const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
        const std::string sTool = ToolName(pending.nType);
        std::set<std::string> sInScene;
        for (const auto& pObject : MeshObjects()) {
            sInScene.insert(pObject->GetTypeAndIDString());
        }
        for (size_t i = 0; i < pending.vFaultsBefore.size() && i < pending.vTargets.size(); ++i) {
            const std::shared_ptr<MeshSO> pTarget = pending.vTargets[i].lock();
            if (pTarget == nullptr || sInScene.count(pTarget->GetTypeAndIDString()) == 0 || pTarget->IsEmpty()) {
                continue;
            }
            ++m_Totals.mapTopologyChecks[sTool];
            m_Pending.bResultChecked = true;
            MeshFaultCounts before = pending.vFaultsBefore[i];
            const MeshFaultCounts after = CountMeshFaults(*pTarget->GetSurface()->GetMesh());
            if (pending.bWindingOnly) {
                // Only triangles turned over count.
                before.nBoundaryLoops = after.nBoundaryLoops;
                before.nShared = after.nShared;
                before.nFans = after.nFans;
            }
            const std::string sAdded = AddedFaults(before, after);
            if (!sAdded.empty()) {
                DumpBeforeAndAfter(*pTarget);
                return Fail("object " + ShownName(*pTarget) + " has faults after the accept of " + sTool +
                            " that it did not have before: " + sAdded);
            }
        }
        if (pending.bSelectionRecorded && !CheckSelectionChangedExactly()) {
            return false;
        }
        if (HasResultCheckOfItsOwn(pending.nType) && !CheckToolResult()) {
            return false;
        }
        if (pending.nType == ToolTypeId::MakeSolid) {
            for (const auto& pObject : MeshObjects()) {
                if (pending.sObjectsBefore.count(pObject->GetTypeAndIDString()) != 0 || pObject->IsEmpty()) {
                    continue;
                }
                ++m_Totals.mapTopologyChecks[sTool];
                m_Pending.bResultChecked = true;
                // Closed and wound one way. Of an open input the polygonizer
                // may leave vertices where two sheets of the solid touch (a
                // vertex of two fans, seed 460775 of the kept cases): those
                // are left to the closedness check of closed inputs.
                const MeshFaultCounts counts = CountMeshFaults(*pObject->GetSurface()->GetMesh());
                if (counts.nBoundaryLoops + counts.nShared + counts.nSameWay != 0) {
                    return Fail("object " + ShownName(*pObject) + ", made by the accept of " + sTool +
                                ", is not closed and wound one way: " +
                                ClosedManifoldFaults(*pObject->GetSurface()->GetMesh()));
                }
            }
        }
        return true;
    }

    // Discard, flip normals, separate and extract do exactly what they say
    // to the face selection they start with, and nothing else: discard and
    // separate leave the target the triangles outside it, each on the same
    // corners running the same way (separate's new object holds the
    // selected triangles at their places, running their ways), flip normals
    // turns over exactly the selected ones, and extract leaves its source
    // every triangle (those outside the selection on their corners). So a
    // triangle lost or turned over beside the selection shows, open model or
    // not.
    bool CheckSelectionChangedExactly()
    {
        const PendingTool& pending = m_Pending;
        const std::string sTool = ToolName(pending.nType);
        const std::shared_ptr<MeshSO> pTarget = pending.vTargets.empty() ? nullptr : pending.vTargets[0].lock();
        std::set<std::string> sInScene;
        for (const auto& pObject : MeshObjects()) {
            sInScene.insert(pObject->GetTypeAndIDString());
        }
        if (pTarget == nullptr || sInScene.count(pTarget->GetTypeAndIDString()) == 0 || pTarget->IsEmpty() ||
            pending.sSelection.empty()) {
            return true;
        }
        ++m_Totals.mapTopologyChecks[sTool];
        m_Pending.bResultChecked = true;
        const bool bFlip = pending.nType == ToolTypeId::FlipNormals;
        const bool bKeep = pending.nType == ToolTypeId::Extract;
        std::map<unsigned, std::array<unsigned, 3>> mapExpected;
        for (const auto& entry : pending.mapTrianglesBefore) {
            const bool bSelected = pending.sSelection.count(entry.first) != 0;
            if (!bSelected || bKeep) {
                mapExpected[entry.first] = entry.second;
            } else if (bFlip) {
                mapExpected[entry.first] = TurnedCorners({entry.second[0], entry.second[2], entry.second[1]});
            }
        }
        std::map<unsigned, std::array<unsigned, 3>> mapAfter = TrianglesByID(*pTarget->GetSurface()->GetMesh());
        if (bKeep) {
            // Extract keeps the selected triangles, but the accept may leave
            // them on other corners (seeds 18, 21 and 24 of the random run):
            // only the triangles outside the selection are held to their
            // corners.
            for (unsigned t : pending.sSelection) {
                const auto it = mapAfter.find(t);
                if (it != mapAfter.end()) {
                    it->second = mapExpected[t];
                }
            }
        }
        if (mapAfter != mapExpected) {
            size_t nLost = 0, nAdded = 0, nOther = 0;
            for (const auto& entry : mapExpected) {
                const auto it = mapAfter.find(entry.first);
                nLost += it == mapAfter.end() ? 1 : 0;
                nOther += it != mapAfter.end() && it->second != entry.second ? 1 : 0;
            }
            for (const auto& entry : mapAfter) {
                nAdded += mapExpected.count(entry.first) == 0 ? 1 : 0;
            }
            DumpBeforeAndAfter(*pTarget);
            return Fail("object " + ShownName(*pTarget) + " after the accept of " + sTool + " on " +
                        std::to_string(pending.sSelection.size()) + " selected triangles: " + std::to_string(nLost) +
                        " triangles it should keep are gone, " + std::to_string(nOther) +
                        " run the other way or lie on other corners than they should, " + std::to_string(nAdded) +
                        " are new");
        }
        if (pending.nType == ToolTypeId::Separate) {
            for (const auto& pObject : MeshObjects()) {
                if (pending.sObjectsBefore.count(pObject->GetTypeAndIDString()) != 0) {
                    continue;
                }
                if (PlacedTriangles(*pObject->GetSurface()->GetMesh(), nullptr) != pending.vSelectionPlaced) {
                    return Fail("object " + ShownName(*pObject) + ", made by the accept of " + sTool + " from " +
                                std::to_string(pending.sSelection.size()) +
                                " selected triangles, does not hold them at their places running their ways (" +
                                std::to_string(pObject->GetSurface()->GetMesh()->GetTriangleCount()) + " triangles)");
                }
            }
        }
        return true;
    }

    // The accept of a tool whose result has a check of its own, checked
    // against what the tool was given (its targets when it started and its
    // settings at the accept); see the functions it calls.
    bool CheckToolResult()
    {
        PendingTool& pending = m_Pending;
        const std::string sTool = ToolName(pending.nType);
        std::set<std::string> sInScene;
        for (const auto& pObject : MeshObjects()) {
            sInScene.insert(pObject->GetTypeAndIDString());
        }
        const std::shared_ptr<MeshSO> pTarget = pending.vTargets.empty() ? nullptr : pending.vTargets[0].lock();
        if (pTarget == nullptr || pending.vResultRecords.empty() ||
            sInScene.count(pTarget->GetTypeAndIDString()) == 0) {
            return true;
        }
        const ResultRecord& before = pending.vResultRecords[0];
        std::string sFault;
        switch (pending.nType) {
        case ToolTypeId::StitchBoundary:
            sFault = StitchFaults(*pTarget, before, pending.sCrack);
            break;
        case ToolTypeId::JoinBoundary:
            sFault = JoinFaults(*pTarget, before);
            break;
        case ToolTypeId::FitPrimitive:
            sFault = FitPrimitiveFaults(*pTarget, before);
            break;
        case ToolTypeId::CreateInteriorSurface:
        case ToolTypeId::ExtractExteriorSurface:
        case ToolTypeId::SplitNonManifoldSurface:
        case ToolTypeId::MakePattern:
            sFault = DerivedObjectFaults(*pTarget, before);
            break;
        default:
            return true;
        }
        ++m_Totals.mapTopologyChecks[sTool];
        pending.bResultChecked = true;
        if (pending.bWork) {
            ++m_Totals.mapCheckedWithWork[sTool];
        }
        if (!sFault.empty()) {
            DumpBeforeAndAfter(*pTarget);
            return Fail("object " + ShownName(*pTarget) + " after the accept of " + sTool + ": " + sFault);
        }
        return true;
    }

    // Stitch welds boundary edges of one region onto those of the other that
    // lie within its tolerance, by merging their ends: it makes no triangle
    // and takes none away, moves no vertex (a merged vertex goes, the one it
    // is merged into stays where it was), and each weld turns two open edges
    // into one edge of two triangles, so that where it merged vertices the
    // target has fewer open edges (none where it closed the crack); the
    // regions' triangles keep their ways, so a model wound one way stays
    // so, with no edge on three triangles and no vertex of two fans it did
    // not have. A crack it was given without doubt (two whole shells whose
    // open edges lie on each other's, see CrackOfWholeShells) it closes: none
    // of those edges is open after it.
    static std::string StitchFaults(const MeshSO& target, const ResultRecord& before, const std::set<EdgePlace>& sCrack)
    {
        const ResultRecord after = RecordForResultCheck(target, true);
        std::string s;
        if (after.nTriangles != before.nTriangles) {
            s += std::to_string(before.nTriangles) + " triangles before, " + std::to_string(after.nTriangles) +
                 " after; ";
        }
        size_t nMoved = 0;
        for (const auto& p : after.sPositions) {
            nMoved += before.sPositions.count(p) == 0 ? 1 : 0;
        }
        if (nMoved != 0) {
            s += std::to_string(nMoved) + " vertices where no vertex was before; ";
        }
        if (after.nOpenEdges > before.nOpenEdges ||
            (after.nVertices < before.nVertices && after.nOpenEdges == before.nOpenEdges)) {
            s += std::to_string(before.nVertices - after.nVertices) + " vertices merged, " +
                 std::to_string(before.nOpenEdges) + " open edges before and " + std::to_string(after.nOpenEdges) +
                 " after; ";
        }
        MeshFaultCounts counted = before.faults;
        counted.nBoundaryLoops = after.faults.nBoundaryLoops;
        const std::string sAdded = AddedFaults(counted, after.faults);
        if (!sAdded.empty()) {
            s += sAdded + "; ";
        }
        if (!sCrack.empty()) {
            size_t nOpen = 0;
            for (const EdgePlace& e : OpenEdgePlaces(*target.GetSurface()->GetMesh(), nullptr)) {
                nOpen += sCrack.count(e);
            }
            if (nOpen != 0) {
                s += "the crack it was given (two whole shells selected, " + std::to_string(sCrack.size()) +
                     " open edges of each on the other's) is not closed: " + std::to_string(nOpen) +
                     " open edges lie on it; ";
            }
        }
        return s;
    }

    // Join closes the gap between the open boundary loops of its two
    // regions: the two loops it joins into a seam are gone (an accept that
    // cannot join them changes nothing), and what it builds runs as the
    // regions do: a model wound one way stays so, with no edge on three
    // triangles and no vertex of two fans it did not have. Two cups facing
    // each other across a gap so become one closed cylinder.
    static std::string JoinFaults(const MeshSO& target, const ResultRecord& before)
    {
        const ResultRecord after = RecordForResultCheck(target, true);
        std::string s;
        if (after.faults.nBoundaryLoops + 2 > before.faults.nBoundaryLoops) {
            s += std::to_string(before.faults.nBoundaryLoops) + " boundary loops before, " +
                 std::to_string(after.faults.nBoundaryLoops) + " after (two fewer where it joins); ";
        }
        MeshFaultCounts counted = before.faults;
        counted.nBoundaryLoops = after.faults.nBoundaryLoops;
        const std::string sAdded = AddedFaults(counted, after.faults);
        if (!sAdded.empty()) {
            s += sAdded + "; ";
        }
        return s;
    }

    // The interior surface, exterior surface and split tools make new
    // objects from their source and hide it, leaving its mesh as it was:
    //   the interior surface tool one non-manifold object, the source's
    //     triangles and the surfaces it fills the borders between face
    //     groups with: each of those has two groups, front and back, its
    //     triangles run one way, and its rim lies on the source's borders
    //     between those two groups;
    //   the exterior surface tool one object of exactly the source's
    //     triangles that have no back group, at their places, running
    //     their ways;
    //   the split tool one object per piece: every triangle of the source
    //     in exactly one piece, at its place running its way, and, in the
    //     piece of its back group, a triangle with a back group turned
    //     over besides; a piece without an open edge (a closed group) is
    //     wound one way, and is cut apart from the rest where the source's
    //     groups meet: it puts no more triangles on an edge than one face
    //     group of the source does there (its triangles with that front or
    //     back group), so the source's non-manifold edges are left in none
    //     of the closed pieces.
    std::string DerivedObjectFaults(const MeshSO& source, const ResultRecord& before)
    {
        const PendingTool& pending = m_Pending;
        const xgm::VFTriangleMesh& mesh = *source.GetSurface()->GetMesh();
        std::string s;
        if (PlacedTriangles(mesh, nullptr) != before.vPlaced) {
            s += "the source's triangles changed; ";
        }
        if (before.bSelectedAlone && before.bVisible && source.IsVisible()) {
            s += "the source, the one object selected, is still shown; ";
        }
        std::vector<std::shared_ptr<MeshSO>> vMade;
        for (const auto& pObject : MeshObjects()) {
            if (pending.sObjectsBefore.count(pObject->GetTypeAndIDString()) == 0) {
                vMade.push_back(pObject);
            }
        }
        if (pending.nType != ToolTypeId::SplitNonManifoldSurface && vMade.size() != 1) {
            return s + std::to_string(vMade.size()) + " objects made, not one";
        }
        if (pending.nType == ToolTypeId::MakePattern) {
            return s + PatternFaults(mesh, *vMade[0]->GetSurface()->GetMesh());
        }
        const std::vector<std::array<float, 9>> vFront = PlacedWithBackGroup(mesh, false);
        if (pending.nType == ToolTypeId::ExtractExteriorSurface) {
            const xgm::VFTriangleMesh& made = *vMade[0]->GetSurface()->GetMesh();
            if (PlacedTriangles(made, nullptr) != vFront) {
                s += "the new object's " + std::to_string(made.GetTriangleCount()) + " triangles are not the " +
                     std::to_string(vFront.size()) +
                     " of the source without a back group, at their places running their ways; ";
            }
            return s;
        }
        if (pending.nType == ToolTypeId::CreateInteriorSurface) {
            if (std::dynamic_pointer_cast<NonManifoldMeshSO>(vMade[0]) == nullptr) {
                s += "the new object is no non-manifold object; ";
            }
            const xgm::VFTriangleMesh& made = *vMade[0]->GetSurface()->GetMesh();
            size_t nGone = 0;
            const std::set<unsigned> sAdded = TrianglesNotIn(made, before.vPlaced, &nGone);
            if (nGone != 0) {
                s += std::to_string(nGone) + " of the source's triangles are not in the new object; ";
            }
            return s + InteriorSurfaceFaults(mesh, made, sAdded);
        }
        // The split: each source triangle once, as it was, in one piece;
        // the rest turned over copies of those with a back group.
        std::multiset<std::array<float, 9>> sAll(before.vPlaced.begin(), before.vPlaced.end());
        const std::vector<std::array<float, 9>> vBack = PlacedWithBackGroup(mesh, true);
        const std::multiset<std::array<float, 9>> sBackTurned = [&vBack] {
            std::multiset<std::array<float, 9>> sTurned;
            for (const auto& a : vBack) {
                sTurned.insert(Reversed(a));
            }
            return sTurned;
        }();
        // The most triangles one face group of the source puts on each edge.
        std::map<EdgePlace, std::map<unsigned, size_t>> mapGroupsOnEdge;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            unsigned c[3];
            mesh.GetTriangle(*it, c);
            const unsigned nFront = mesh.GetTriangleGroup(*it), nBack = mesh.GetTriangleSecondaryGroup(*it);
            for (int k = 0; k < 3; ++k) {
                auto& mapGroups = mapGroupsOnEdge[PlaceOfEdge(mesh, c[k], c[(k + 1) % 3])];
                ++mapGroups[nFront];
                if (nBack != xgm::IMesh::InvalidID && nBack != nFront) {
                    ++mapGroups[nBack];
                }
            }
        }
        size_t nStray = 0, nOpenWrongWay = 0, nUncut = 0;
        for (const auto& pPiece : vMade) {
            const xgm::VFTriangleMesh& piece = *pPiece->GetSurface()->GetMesh();
            for (const auto& a : PlacedTriangles(piece, nullptr)) {
                const auto it = sAll.find(a);
                if (it != sAll.end()) {
                    sAll.erase(it);
                } else if (sBackTurned.count(a) == 0) {
                    ++nStray;
                }
            }
            const MeshFaultCounts counts = CountMeshFaults(piece);
            if (counts.nBoundaryLoops == 0 && counts.nSameWay != 0) {
                ++nOpenWrongWay;
            }
            std::vector<unsigned> vTris;
            for (auto it = piece.EdgesBegin(); counts.nBoundaryLoops == 0 && it != piece.EdgesEnd(); ++it) {
                piece.GetEdgeTriangles(*it, vTris);
                vTris.erase(std::remove(vTris.begin(), vTris.end(), xgm::IMesh::InvalidID), vTris.end());
                if (vTris.size() <= 2) {
                    continue;
                }
                unsigned e[2];
                piece.GetEdgeV(*it, e);
                size_t nMost = 0;
                for (const auto& entry : mapGroupsOnEdge[PlaceOfEdge(piece, e[0], e[1])]) {
                    nMost = std::max(nMost, entry.second);
                }
                nUncut += vTris.size() > nMost ? 1 : 0;
            }
        }
        if (!sAll.empty()) {
            s += std::to_string(sAll.size()) + " of the source's triangles are in no piece as they were; ";
        }
        if (nStray != 0) {
            s += std::to_string(nStray) +
                 " triangles of the pieces are neither the source's nor one of its triangles with a back group "
                 "turned over; ";
        }
        if (nOpenWrongWay != 0) {
            s += std::to_string(nOpenWrongWay) + " closed pieces not wound one way; ";
        }
        if (nUncut != 0) {
            s += "closed pieces hold " + std::to_string(nUncut) +
                 " edges on more triangles than any one face group of the source puts there (its non-manifold "
                 "edges not cut apart); ";
        }
        return s;
    }

    // Make pattern's solid: the zero set of a distance field of struts or
    // balls laid over the source in tiles of its spacing, meshed, its open
    // edges repaired (what the repair leaves stays) and its triangles turned
    // to face out; so it is closed (the zero set of a field that is positive
    // all round its grid's margin), wound one way, its faces facing out (a
    // positive volume), within the source's box grown by a tile
    // and the largest element (the dimension, times the larger gradient end
    // where a gradient scales it) with its grid's margin.
    std::string PatternFaults(const xgm::VFTriangleMesh& source, const xgm::VFTriangleMesh& made) const
    {
        const PendingTool& pending = m_Pending;
        const auto setting = [&pending](const char* pKey, double dDefault) {
            const auto it = pending.mapSettings.find(pKey);
            return it != pending.mapSettings.end() ? it->second : dDefault;
        };
        if (made.GetTriangleCount() == 0) {
            return "the pattern has no triangles";
        }
        std::string s;
        const MeshFaultCounts counts = CountMeshFaults(made);
        if (counts.nBoundaryLoops != 0) {
            s += "not closed: " + std::to_string(counts.nBoundaryLoops) + " boundary loops (" +
                 std::to_string(CountOpenEdges(made)) + " open edges); ";
        }
        if (counts.nSameWay != 0) {
            s += "not wound one way: " + ClosedManifoldFaults(made) + "; ";
        }
        const double dVolume = SignedVolume(made);
        if (counts.nBoundaryLoops + counts.nShared + counts.nSameWay + counts.nFans == 0 && !(dVolume > 0.0)) {
            s += "closed, but its faces do not face out (volume " + std::to_string(dVolume) + ", " +
                 std::to_string(made.GetTriangleCount()) + " triangles); ";
        }
        double dElement = setting("dimension1", 0.0);
        if (setting("dimensionGradient", 0.0) != 0.0) {
            dElement *=
                std::max({1.0, std::abs(setting("gradientValue0", 1.0)), std::abs(setting("gradientValue1", 1.0))});
        }
        Wm4::AxisAlignedBox3f boxSource, boxMade;
        source.GetBounds(boxSource);
        made.GetBounds(boxMade);
        const double dGrow = std::abs(setting("spacing1", 0.0)) + 1.5 * dElement;
        for (int k = 0; k < 3; ++k) {
            if (boxMade.Min[k] < boxSource.Min[k] - dGrow || boxMade.Max[k] > boxSource.Max[k] + dGrow) {
                s += "it reaches from " + std::to_string(boxMade.Min[k]) + " to " + std::to_string(boxMade.Max[k]) +
                     " along axis " + std::to_string(k) + ", beyond the source's " + std::to_string(boxSource.Min[k]) +
                     " to " + std::to_string(boxSource.Max[k]) + " grown by " + std::to_string(dGrow) + "; ";
                break;
            }
        }
        return s;
    }

    // The surfaces the interior surface tool added (sAdded, triangles of
    // the new object made) to the source's mesh.
    static std::string InteriorSurfaceFaults(const xgm::VFTriangleMesh& source, const xgm::VFTriangleMesh& made,
                                             const std::set<unsigned>& sAdded)
    {
        if (sAdded.empty()) {
            return std::string();
        }
        std::string s;
        size_t nOneGroup = 0;
        for (unsigned t : sAdded) {
            const unsigned a = made.GetTriangleGroup(t), b = made.GetTriangleSecondaryGroup(t);
            nOneGroup += b == xgm::IMesh::InvalidID || a == b ? 1 : 0;
        }
        if (nOneGroup != 0) {
            s += std::to_string(nOneGroup) + " of its " + std::to_string(sAdded.size()) +
                 " interior triangles lack two groups; ";
        }
        for (const auto& pShell : ShellsOf(made, sAdded)) {
            const MeshFaultCounts counts = CountMeshFaults(*pShell);
            if (counts.nSameWay != 0 || counts.nShared != 0) {
                s += "an interior surface of " + std::to_string(pShell->GetTriangleCount()) +
                     " triangles is not wound one way: " + ClosedManifoldFaults(*pShell) + "; ";
            }
        }
        // The rim: every edge of an interior triangle that no other interior
        // triangle has lies where two of the source's groups meet.
        using Place = std::array<float, 3>;
        std::map<std::pair<Place, Place>, std::set<unsigned>> mapSourceEdges;
        auto at = [](const xgm::VFTriangleMesh& m, unsigned v) {
            const Vector3f& p = m.GetVertexRef(v);
            return Place{p.X(), p.Y(), p.Z()};
        };
        auto edge = [&at](const xgm::VFTriangleMesh& m, unsigned a, unsigned b) {
            const Place pa = at(m, a), pb = at(m, b);
            return pa < pb ? std::make_pair(pa, pb) : std::make_pair(pb, pa);
        };
        for (auto it = source.TrianglesBegin(); it != source.TrianglesEnd(); ++it) {
            unsigned c[3];
            source.GetTriangle(*it, c);
            for (int k = 0; k < 3; ++k) {
                mapSourceEdges[edge(source, c[k], c[(k + 1) % 3])].insert(source.GetTriangleGroup(*it));
            }
        }
        size_t nOffRim = 0;
        for (unsigned t : sAdded) {
            unsigned c[3];
            made.GetTriangle(t, c);
            for (int k = 0; k < 3; ++k) {
                std::vector<unsigned> vTris;
                const unsigned e = made.FindEdge(c[k], c[(k + 1) % 3]);
                if (e != xgm::IMesh::InvalidID) {
                    made.GetEdgeTriangles(e, vTris);
                }
                size_t nInterior = 0;
                for (unsigned u : vTris) {
                    nInterior += u != xgm::IMesh::InvalidID && sAdded.count(u) != 0 ? 1 : 0;
                }
                if (nInterior > 1) {
                    continue;
                }
                const auto found = mapSourceEdges.find(edge(made, c[k], c[(k + 1) % 3]));
                const std::set<unsigned> sWanted{made.GetTriangleGroup(t), made.GetTriangleSecondaryGroup(t)};
                if (found == mapSourceEdges.end() || found->second != sWanted) {
                    ++nOffRim;
                }
            }
        }
        if (nOffRim != 0) {
            s += std::to_string(nOffRim) + " rim edges of its interior surfaces off the border of their two groups; ";
        }
        return s;
    }

    // Fit primitive adds a primitive of the kind its settings name, fitted
    // to each region of its selection (or one to all of them): into the
    // target as a shell of its own beside the triangles it had, all of
    // which it keeps, or, with "create new objects", as new objects beside
    // the target, which it leaves as it was (see FitPrimitiveShapeFaults).
    std::string FitPrimitiveFaults(const MeshSO& target, const ResultRecord& before)
    {
        const PendingTool& pending = m_Pending;
        const auto setting = [&pending](const char* pKey) {
            const auto it = pending.mapSettings.find(pKey);
            return it != pending.mapSettings.end() ? it->second : 0.0;
        };
        const int nKind = static_cast<int>(setting("primitiveType"));
        const bool bNewObjects = setting("createNewObjects") != 0.0;
        const xgm::VFTriangleMesh& mesh = *target.GetSurface()->GetMesh();
        std::vector<std::unique_ptr<xgm::VFTriangleMesh>> vPrimitives;
        size_t nGone = 0;
        const std::set<unsigned> sAdded = TrianglesNotIn(mesh, before.vPlaced, &nGone);
        if (nGone != 0) {
            return std::to_string(nGone) + " of the triangles it had are gone or moved";
        }
        if (bNewObjects) {
            if (!sAdded.empty()) {
                return std::to_string(sAdded.size()) +
                       " triangles added to it, though the primitives were to be new objects";
            }
            for (const auto& pObject : MeshObjects()) {
                if (pending.sObjectsBefore.count(pObject->GetTypeAndIDString()) == 0) {
                    const xgm::VFTriangleMesh& made = *pObject->GetSurface()->GetMesh();
                    std::set<unsigned> sAll;
                    for (auto it = made.TrianglesBegin(); it != made.TrianglesEnd(); ++it) {
                        sAll.insert(*it);
                    }
                    vPrimitives.push_back(SubMesh(made, sAll));
                }
            }
        } else if (!sAdded.empty()) {
            // The primitives are the mesh's shells that are not ones it had,
            // taken whole: a convex hull shares the faces it was fitted to,
            // and matching triangle by triangle would take its faces lying on
            // the selected ones for those faces and leave open pieces. A
            // shell all of whose triangles have places the mesh had before
            // is one of its own (of two alike, either one).
            std::set<unsigned> sAll;
            for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
                sAll.insert(*it);
            }
            std::multiset<std::array<float, 9>> sBefore(before.vPlaced.begin(), before.vPlaced.end());
            for (const std::set<unsigned>& sShell : EdgeConnectedParts(mesh, sAll)) {
                std::vector<std::array<float, 9>> vTaken;
                for (unsigned t : sShell) {
                    const auto found = sBefore.find(PlacedTriangle(mesh, t));
                    if (found == sBefore.end()) {
                        break;
                    }
                    vTaken.push_back(*found);
                    sBefore.erase(found);
                }
                if (vTaken.size() != sShell.size()) {
                    sBefore.insert(vTaken.begin(), vTaken.end());
                    vPrimitives.push_back(SubMesh(mesh, sShell));
                }
            }
        }
        m_Totals.mapCheckedKinds[ToolName(pending.nType)].insert(nKind);
        std::string s;
        for (size_t i = 0; i < vPrimitives.size(); ++i) {
            const std::string sShape = FitPrimitiveShapeFaults(*vPrimitives[i], nKind, pending.vFitSamples);
            if (!sShape.empty()) {
                s += "primitive " + std::to_string(i + 1) + " of " + std::to_string(vPrimitives.size()) + " (kind " +
                     std::to_string(nKind) + (bNewObjects ? ", a new object" : ", added to the target") + ", " +
                     std::to_string(vPrimitives[i]->GetTriangleCount()) + " triangles): " + sShape + "; ";
            }
        }
        // A kind outside the eight fits nothing, and a cylinder, best-fit
        // sphere, sweep or hull of flat samples may come out empty.
        if (vPrimitives.empty() && nKind >= 0 && nKind <= 7 &&
            !((nKind == 2 || nKind == 4 || nKind == 6 || nKind == 7) && FitSamplesAreFlat(pending.vFitSamples))) {
            s += "no primitive was added (kind " + std::to_string(nKind) + ")";
        }
        return s;
    }

    // What the palettes offer on each object alone: for every object by its
    // key, whether it is shown and which of the tools can start on it.
    std::string PaletteOffers()
    {
        std::set<unsigned int> sTypes{ToolTypeId::FaceSelection};
        sTypes.insert(std::begin(kObjectTools), std::end(kObjectTools));
        sTypes.insert(std::begin(kHeavyTools), std::end(kHeavyTools));
        std::map<std::string, std::string> mapOffers;
        for (const auto& pObject : m_pScene->GetObjects()) {
            std::string& sOffer = mapOffers[pObject->GetTypeAndIDString() + " " + ShownName(*pObject)];
            sOffer = pObject->IsVisible() ? "shown:" : "hidden:";
            const ToolManager::ObjectList vAlone{pObject};
            for (unsigned int nType : sTypes) {
                if (m_pManager->CanActivateTool(nType, &vAlone)) {
                    sOffer += " " + std::to_string(nType);
                }
            }
        }
        std::string s;
        for (const auto& entry : mapOffers) {
            s += "  " + entry.first + " " + entry.second + "\n";
        }
        return s;
    }

    // After an undo or a redo with no tool open, the palettes offer what they
    // offered the last time the history stood at the same place.
    bool CheckPaletteOffers()
    {
        if (m_pManager->HasActiveTool()) {
            return true;
        }
        const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
        const uint32_t nPosition = m_pHistory->GetPosition();
        const std::string sOffers = PaletteOffers();
        if (m_eLastStep == StepKind::Undo || m_eLastStep == StepKind::Redo) {
            const auto it = m_mapOffers.find(nPosition);
            if (it != m_mapOffers.end() && it->second != sOffers) {
                return Fail(std::string("after the ") + (m_eLastStep == StepKind::Undo ? "undo" : "redo") +
                            " the palettes offer other tools than when the history last stood there:\nthen\n" +
                            it->second + "now\n" + sOffers);
            }
        } else {
            // A new step cuts off the steps that lay beyond where the history
            // stood lowest since the last look.
            m_mapOffers.erase(m_mapOffers.upper_bound(m_nLowestPosition), m_mapOffers.end());
        }
        m_mapOffers[nPosition] = sOffers;
        m_nLowestPosition = nPosition;
        return true;
    }

    // Keeps a long sequence's scene small: beyond the cap the history is
    // checked to the start and back and cleared, and the oldest objects are
    // removed (a fresh model comes in when none is left).
    bool CapScene()
    {
        auto countTriangles = [this] {
            size_t n = 0;
            for (const auto& pObject : MeshObjects()) {
                n += pObject->GetSurface()->GetMesh()->GetTriangleCount();
            }
            return n;
        };
        // The start stored at the last checkpoint or reopen tells whether the
        // scene's records (textures among them) have outgrown the cap.
        const bool bOver = m_pScene->GetObjects().size() > kMaxSceneObjects || countTriangles() > kMaxSceneTriangles ||
                           m_vStart.size() > kMaxStoredBytes;
        if (m_pManager->HasActiveTool()) {
            if (!bOver) {
                return true;
            }
            // Tools started one after another can stay open for many steps
            // while duplicates of a textured object pile up: a scene over
            // the cap ends them, as closing all of them would.
            Log("close all for the cap");
            m_pManager->CancelAllTools(true);
            if (m_pManager->HasActiveTool()) {
                return Fail("a tool is still open after closing all tools");
            }
            if (!CheckMeshes()) {
                return false;
            }
        }
        if (!bOver && m_nStep - m_nCheckpointStep < kCheckpointSteps) {
            return true;
        }
        Log(bOver ? "cap the scene" : "check the history and clear it");
        if (!CheckUndoToStartAndBack()) {
            return false;
        }
        m_nCheckpointStep = m_nStep;
        m_pHistory->Clear();
        while (!m_pScene->GetObjects().empty() &&
               (m_pScene->GetObjects().size() > kMaxSceneObjects / 2 || countTriangles() > kMaxSceneTriangles / 2)) {
            const std::shared_ptr<SceneObject> pOldest = m_pScene->GetObjects().front();
            Log("remove " + ShownName(*pOldest));
            m_pScene->RemoveSceneObject(pOldest);
        }
        if (MeshObjects().empty()) {
            AddModel(0);
        } else if (m_Totals.nAccepted == m_nAcceptedAtCheckpoint) {
            // Nothing was accepted since the last look: the objects left are
            // ones the tools refuse (a sliver, an empty shell); a fresh model
            // comes in beside them.
            AddModel(static_cast<int>(m_pScene->GetObjects().size()) % 3);
        }
        m_nAcceptedAtCheckpoint = m_Totals.nAccepted;
        m_pHistory->Clear();
        m_pHistory->PushInteractionGuard();
        {
            const OwnWork own(m_dCheckSeconds, m_dCheckProcessorSeconds);
            m_vStart = StoredScene(*m_pScene);
            // A large stored scene (a big texture, say) loses its oldest
            // objects too, down to a fresh model when one alone is too large.
            while (m_vStart.size() > kMaxStoredBytes && !m_pScene->GetObjects().empty()) {
                const std::shared_ptr<SceneObject> pOldest = m_pScene->GetObjects().front();
                Log("remove " + ShownName(*pOldest) + " (stored scene of " + std::to_string(m_vStart.size()) +
                    " bytes)");
                m_pScene->RemoveSceneObject(pOldest);
                if (MeshObjects().empty()) {
                    AddModel(0);
                }
                // Removing and adding objects is recorded: the start is here.
                m_pHistory->Clear();
                m_pHistory->PushInteractionGuard();
                m_vStart = StoredScene(*m_pScene);
            }
        }
        m_mapOffers.clear();
        m_nLowestPosition = m_pHistory->GetPosition();
        if (bOver) {
            ++m_Totals.nCaps;
        }
        return true;
    }

    bool CheckUndoToStartAndBack()
    {
        if (m_pManager->HasActiveTool()) {
            m_pManager->CancelAllTools(true);
        }
        const Moment tCheck = Moment::Now();
        const std::vector<unsigned char> vEnd = StoredScene(*m_pScene);
        // The hash is printed only with FENNIC_TOOL_FUZZ_RECORDS; hashing
        // every stored scene byte by byte in this unoptimised code was a few
        // per cent of the regular run.
        if (EnvNumber("FENNIC_TOOL_FUZZ_RECORDS", 0) != 0) {
            m_nRecordsHash = HashWithoutUUIDs(vEnd, m_nRecordsHash);
            Dump(("end" + std::to_string(m_nRecordChecks)).c_str(), vEnd);
        }
        ++m_nRecordChecks;
        // Redo comes back to here, not past it: entries after the position
        // were undone within the sequence and stay undone.
        const uint32_t nEndPosition = m_pHistory->GetPosition();
        int nGuard = 0;
        double dSlowest = 0.0;
        auto timed = [&](bool bUndo) {
            const Moment t0 = Moment::Now();
            if (bUndo) {
                m_pHistory->Undo(false);
            } else {
                m_pHistory->Redo(false);
            }
            dSlowest = std::max(dSlowest, t0.WorkSince());
        };
        const OwnWork checkTime(m_dCheckSeconds, m_dCheckProcessorSeconds, tCheck);
        while (m_pHistory->CanUndo() && ++nGuard < 100000) {
            timed(true);
        }
        ++m_Totals.nUndoChecks;
        if (m_pManager->HasActiveTool()) {
            return Fail("undoing to the start leaves a tool open");
        }
        const std::vector<unsigned char> vUndone = StoredScene(*m_pScene);
        if (vUndone != m_vStart) {
            Dump("start", m_vStart);
            Dump("undone", vUndone);
            return Fail("undoing to the start does not give the stored scene of the start");
        }
        if (!CheckMeshes()) {
            return false;
        }
        nGuard = 0;
        while (m_pHistory->GetPosition() < nEndPosition && m_pHistory->CanRedo() && ++nGuard < 100000) {
            timed(false);
        }
        if (dSlowest > kHangSeconds) {
            return Fail("one undo or redo took " + std::to_string(dSlowest) + " s");
        }
        if (m_pHistory->GetPosition() != nEndPosition) {
            // The end lay inside an interaction that redo takes whole; its
            // entries from the position on are undone again one by one.
            while (m_pHistory->GetPosition() > nEndPosition) {
                m_pHistory->StepBackward();
            }
        }
        if (m_pManager->HasActiveTool()) {
            m_pManager->CancelAllTools(false);
        }
        const std::vector<unsigned char> vRedone = StoredScene(*m_pScene);
        if (vRedone != vEnd) {
            Dump("end", vEnd);
            Dump("redone", vRedone);
            return Fail("redoing to the end does not give the stored scene of the end");
        }
        return CheckMeshes();
    }

    // Time spent in the fuzzer's own work while it lives (from t0, added to
    // the totals of wall and processor seconds).
    struct OwnWork
    {
        OwnWork(double& dWall, double& dProcessor, const Moment& start = Moment::Now())
            : dWallTotal(dWall), dProcessorTotal(dProcessor), t0(start)
        {
        }
        ~OwnWork()
        {
            const Moment now = Moment::Now();
            dWallTotal += std::chrono::duration<double>(now.wall - t0.wall).count();
            dProcessorTotal += now.dProcessor - t0.dProcessor;
        }
        OwnWork(const OwnWork&) = delete;
        OwnWork& operator=(const OwnWork&) = delete;
        double& dWallTotal;
        double& dProcessorTotal;
        Moment t0;
    };

    enum class StepKind
    {
        Other, Undo, Redo, Accepted, Cancelled, Reopened
    };

    // The tool started last, until it closes.
    struct PendingTool
    {
        bool bSet = false;
        unsigned int nType = 0;
        std::vector<std::weak_ptr<MeshSO>> vTargets;
        bool bTargetsClosed = false;
        // Its accept keeps closed inputs closed (decided with its settings).
        bool bKeepsClosed = false;
        std::set<std::string> sObjectsBefore;
        // Per target: what tells whether the accept changed it (for the
        // planted fault), and its faults before, for a tool that keeps the
        // topology.
        std::vector<std::array<size_t, 3>> vSignatures;
        std::vector<MeshFaultCounts> vFaultsBefore;
        // The tool keeps the winding only (vFaultsBefore then checks only
        // edges whose triangles run the same way).
        bool bWindingOnly = false;
        // Per target, its stored record when the tool started: an accept
        // that leaves every target's record and the scene's objects as they
        // were changed nothing.
        std::vector<std::string> vRecordsBefore;
        // The accept changed the scene, and a check of its result ran.
        bool bApplied = false;
        bool bResultChecked = false;
        // For a tool that changes exactly its face selection (see
        // ChangesExactlyItsSelection): the selection it started with, the
        // target's triangles then, and the selected ones' places.
        bool bSelectionRecorded = false;
        std::set<unsigned> sSelection;
        std::map<unsigned, std::array<unsigned, 3>> mapTrianglesBefore;
        std::vector<std::array<float, 9>> vSelectionPlaced;
        // For a tool with a result check of its own: per target, the target
        // when the tool started, and the tool's settings at its accept.
        std::vector<ResultRecord> vResultRecords;
        std::map<std::string, double> mapSettings;
        // For fit primitive: the samples of each region of its selection,
        // and of the whole selection last.
        std::vector<FitSamples> vFitSamples;
        // For stitch: the crack it was given (CrackOfWholeShells).
        std::set<EdgePlace> sCrack;
        // The tool had work where its result check could fail: stitch a
        // crack to close, the exterior surface tool interior triangles to
        // leave out, the split non-manifold edges to cut apart.
        bool bWork = true;
        // For a planted fault (SequenceOptions::pPlant): the first target's
        // mesh when the tool started.
        std::shared_ptr<xgm::VFTriangleMesh> pMeshBefore;
    };

    uint32_t m_nSeed;
    std::mt19937 m_Random;
    const std::vector<unsigned int> m_vTools;
    const SequenceOptions m_Options;
    bool m_bVerbose;
    RunTotals& m_Totals;
    int m_nStep = -1;
    double m_dCheckSeconds = 0.0;
    double m_dCheckProcessorSeconds = 0.0;
    std::string m_sSteps;
    std::string m_sLastStep;
    std::vector<unsigned char> m_vStart;
    uint64_t m_nRecordsHash = kFnvBasis;
    int m_nRecordChecks = 0;
    StepKind m_eLastStep = StepKind::Other;
    PendingTool m_Pending;
    // What the palettes offered, by history position (see CheckPaletteOffers).
    std::map<uint32_t, std::string> m_mapOffers;
    uint32_t m_nLowestPosition = 0;
    // The objects a hollow's accept gave (see SequenceOptions::bHollowOnThickObjects).
    std::set<std::string> m_sHollowed;
    // The step of the last reopen or history check, and the run's accepts
    // then (see CapScene).
    int m_nCheckpointStep = 0;
    uint64_t m_nAcceptedAtCheckpoint = 0;
    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<ActionHistory> m_pHistory;
    std::shared_ptr<CountingErrorHandler> m_pErrors = std::make_shared<CountingErrorHandler>();
};

// Some tools use Qt (images, text); the program runs without a display.
void MakeApplication()
{
    static int s_nArgs = 1;
    static char s_sName[] = "fc_tool_sequence_fuzz";
    static char* s_vArgs[] = {s_sName, nullptr};
    static QApplication* s_pApp = QCoreApplication::instance() == nullptr ? new QApplication(s_nArgs, s_vArgs) : nullptr;
    (void)s_pApp;
}

// Sequences the fuzzer found faults in, kept as they ran (a fresh program):
// each ends without a finding since its fix. A case without tools runs with
// the draw of the first long run.
struct FoundCase
{
    const char* pName;
    uint32_t nSeed;
    int nSteps;
    std::vector<unsigned int> vTools;
    // Drawn with the 200k torus among the models (FENNIC_TOOL_FUZZ_LARGE=1).
    bool bLarge = false;
    // Laid out as the first runs laid the models (3 apart, no dense sphere,
    // no targets, no cap); otherwise as the random run lays them now.
    bool bFirstRuns = true;
    // The models drawn from, as FENNIC_TOOL_FUZZ_MODELS names them (empty:
    // the default draw).
    std::vector<ModelKind> vModels = {};
    // The dense sphere may be drawn (FENNIC_TOOL_FUZZ_DENSE=1).
    bool bDense = false;
    // With the random run's options (RandomRunOptions), when not laid out as
    // the first runs.
    bool bRandomRun = false;
    // Drawn as the sequences found before 2027-01-02 were, changing float
    // settings only (SequenceOptions::bFloatDrawsOnly): each seed then
    // replays the sequence that found its fault.
    bool bFloatDrawsOnly = true;
};

// Every tool the default draw holds, as FENNIC_TOOL_FUZZ_ALL=1 draws them.
std::vector<unsigned int> AllTools()
{
    std::vector<unsigned int> v(std::begin(kAreaTools), std::end(kAreaTools));
    v.insert(v.end(), std::begin(kObjectTools), std::end(kObjectTools));
    return v;
}

// The same with make solid and hollow, as FENNIC_TOOL_FUZZ_HEAVY=1 adds them.
std::vector<unsigned int> AllToolsAndHeavy()
{
    std::vector<unsigned int> v = AllTools();
    v.insert(v.end(), std::begin(kHeavyTools), std::end(kHeavyTools));
    return v;
}

// The models the bridge's own case draws from.
const std::vector<ModelKind> kBridgeModels{ModelKind::CoarseBox, ModelKind::Dense, ModelKind::Closed};

TEST(ToolSequenceFuzzCases, SequencesThatFoundFaultsRunClean)
{
    MakeApplication();
    const std::vector<unsigned int> vReplace{ToolTypeId::Replace}, vReduce{ToolTypeId::Reduce},
        vRemesh{ToolTypeId::Remesh}, vCombine{ToolTypeId::Combine}, vTransform{ToolTypeId::TransformSO},
        vShells{ToolTypeId::SeparateShells}, vInterior{ToolTypeId::CreateInteriorSurface},
        vUVCombine{ToolTypeId::SetUV, ToolTypeId::Duplicate, ToolTypeId::Combine},
        vMirrorRemesh{ToolTypeId::Mirror, ToolTypeId::Duplicate, ToolTypeId::TransformSO, ToolTypeId::Remesh,
                      ToolTypeId::Reduce};
    const std::vector<ModelKind> vMirrorModels{ModelKind::CoarseBox, ModelKind::Closed, ModelKind::MultiShell};
    const FoundCase cases[] = {
        // Two boxes sharing a corner, their boundaries smoothed twice, then a
        // face transform: the transform's result held coordinates that were
        // not finite, and the edit was accepted.
        {"face transform after smoothing a non-manifold pair", 4044, 13, {}},
        // A region reduced, replaced or remeshed down to two triangles back to
        // back on the same three vertices: the edit was accepted, though a
        // saved scene holding it does not read again (the object was lost on
        // reopening), redo refused the second one, and undo refused a
        // triangle of the start while a triangle on the same three vertices,
        // taken away later in the same step, still stood.
        {"replace leaving a two-triangle pillow", 6, 20, vReplace},
        {"replace undone over a pillow", 12, 20, vReplace},
        {"reduce down to a pillow", 7, 20, vReduce},
        {"reduce of a coarse box down to two pillows", 11, 20, vReduce},
        {"remesh down to a pillow", 8, 15, vRemesh},
        // Combined meshes: undo left the target's id range grown by the
        // appended part.
        {"combine undone", 1, 20, vCombine},
        {"combine of three objects undone", 3, 20, vCombine},
        // A whole-object transform: undo mapped the float coordinates back
        // through the inverse and left them off in the last bits.
        {"transform undone exactly", 1, 20, vTransform},
        {"transform undone exactly, several objects", 10, 20, vTransform},
        // Separated shells kept their frame at the origin, outside their
        // bounds, where reopening the saved scene moved it.
        {"separate shells reopened", 3, 20, vShells},
        {"separate shells of a multi-shell mesh reopened", 6, 20, vShells},
        {"interior surface reopened", 1, 20, vInterior},
        {"replace then an interior surface, reopened", 22, 9, AllTools()},
        // Interior surfaces and separated parts likewise kept their frames at
        // the origin.
        {"an interior surface of a remeshed strip, reopened", 13088, 12, AllTools()},
        {"replaced, remeshed and split shells, reopened", 45, 21, AllTools()},
        // A boolean started on an object without materials made it an empty
        // material set that no undo took away.
        {"boolean started on an object without materials", 12018, 30, AllTools()},
        // A plane cut of a region with UVs where the part kept has none: the
        // UV layer kept the triangles cut away, and the saved scene did not
        // read again.
        {"plane cut of a textured region", 11010, 12, AllTools()},
        // Flip Normals recomputed the normals of its triangles' vertices on
        // undo: they came back other than the file's normals.
        {"flip normals undone to the file's normals", 15, 10, AllTools()},
        // A boolean whose level edge followed a sliver of overlap refined the
        // crossing faces without end: the step never finished. It now fails
        // and says so, and the sequence goes on.
        {"boolean of a degenerate and a multi-shell object", 54, 4, AllTools()},
        {"boolean after a face transform and redo", 29, 14, AllTools()},
        {"boolean refining without end", 13023, 11, AllTools()},
        // An object plane cut left two triangles on the same three vertices:
        // the saved scene did not read the object again.
        {"object plane cut leaving twin triangles", 112, 23, AllTools()},
        // A boolean of a box and its own duplicate, every face on the
        // other's, refined whole surfaces level after level (18 s and more a
        // step): coinciding objects are now decided at once.
        {"boolean of a box and its own duplicate", 31125, 7, AllTools()},
        // Mirror of an open sphere through its centre: a band triangle whose
        // three corners all lay on the seam came back as its own twin, and
        // the saved scene reopened without the object.
        {"mirror of an open model leaving twin triangles", 46012, 23, AllTools(), true},
        // A boolean on an open model: the remesher marked rim vertices as
        // boundary vertices as its region grew onto them, before it reported
        // them, so the change saved them marked and undo left the marks.
        {"boolean refining up to the rim of an open model", 217, 7, AllTools()},
        // Combine of an object and its duplicate, both with UVs: undo left
        // the target's UV layer with the id range the appended triangles had
        // grown it to (also seed 62052 with the 200k torus).
        {"combine of two objects with UVs undone", 205, 7, vUVCombine},
        // Make solid of an open model after a discard: the polygonizer closed
        // a fin of two triangles on the same three vertices over a face the
        // surface crossed four times, and the scene could not be saved.
        {"make solid leaving a fin of twin triangles", 460775, 10, AllToolsAndHeavy()},
        // A boolean of two shells of a non-manifold model, reduced and
        // remeshed to a few triangles: the result held a pillow of two
        // triangles back to back, and the scene could not be saved.
        {"boolean leaving a pillow of twin triangles", 600131, 10, AllToolsAndHeavy(), true},
        // A boolean of a hollowed object with a UV layer: the boolean's
        // change did not know the layer's id range from before, so undo left
        // it grown by the refined triangles' UV records.
        {"boolean of an object with a UV layer undone", 780203, 20, AllToolsAndHeavy(), true},
        // Bridge of two patches of a closed model: the zip between their
        // borders ran round one border before it turned and folded into two
        // fans on one edge (seeds 3 and 5 of the bridge's own case below,
        // which draws them again).
        {"bridge of two patches after a boolean and smoothing", 3002, 30, AllTools(), false, false},
        // The object plane cut with its openings filled, of a coarse box
        // holding its own offset as a second shell around it: the cap of the
        // outer shell had the inner one's section as a hole, wound the same
        // way as the inner shell.
        {"plane cut of a box inside its offset", 4144, 30, AllTools(), false, false},
        // The same of closed models passing through themselves: their cut
        // loops cross, the cap left them open.
        {"plane cut of a sphere passing through itself", 1126, 30, AllTools(), false, false},
        {"plane cut through a combined, extruded sphere", 4040, 30, AllTools(), false, false},
        // Mirror of a hollowed, replaced coarse box that touches the plane at
        // one vertex only: the part and its image hung together by it (a
        // vertex of two fans).
        {"mirror of a box touching the plane at a vertex", 3123, 21, AllToolsAndHeavy(), true, false},
        // Remesh of a region of a box mirrored about its face (20 triangles):
        // the remesh made an edge between two border vertices that the box
        // had beside the region already (an edge on four triangles).
        {"remesh of a region of a mirrored box", 133, 30, vMirrorRemesh, false, false, vMirrorModels},
        {"remesh of a region of a mirrored, moved duplicate", 317, 30, vMirrorRemesh, false, false, vMirrorModels},
        // A boolean on the result of an earlier one, undone: the boolean
        // worked on a copy of the target whose vertex flag words were clear,
        // so its change saved the vertices it touched without the boundary
        // bits the earlier result had left on its seam, and undo cleared
        // them; redoing to the same place gave them back.
        {"boolean of an earlier boolean's result undone", 9028, 13, AllTools(), false, false, {}, true},
        {"booleans in sequence, then an undo inside Generate Complex", 12015, 18, AllTools(), false, false},
        // A face selection started on the projection target, which the scene
        // does not select, so that another object stayed the selected one:
        // Separate was built on that one and took the triangles of the
        // selected ids out of it, leaving the selected faces where they were.
        // A start on another object than the faces' is refused now.
        {"separate of faces of another object than the selected one", 103, 186, DefaultDraw(false, true), false,
         false, {}, false, true},
        // Extrude of a coarse box of a combined object, selected whole, that
        // meets another box at a corner: the box counted as an open sheet
        // and was thickened, which turned it and the other box's triangles
        // round the corner over (six edges whose triangles ran the same way,
        // step 22), with Make Pattern come into the draw.
        {"extrude of a box meeting another at a corner", 24, 30, AllToolsAndHeavy(), false, false, {}, false, true},
        // Reduce of three triangles of the thin strip, Preserve Boundaries
        // off and goal Max Deviation: the reduction took a border vertex an
        // unselected triangle uses, and the patch went back without it (the
        // strip pinched at a vertex). Drawn with integer and boolean settings.
        {"reduce of a strip's faces with Preserve Boundaries off", 65, 4, DefaultDraw(false, true), false, false, {},
         false, true, false},
        // Fit Primitive's convex hull of eleven faces of a pattern solid,
        // added to it with Single Primitive: the hull is closed, but four of
        // its faces lie on selected faces, and the check, matching triangle
        // by triangle, took those for the faces and saw three open pieces.
        {"convex hull laid on the faces it was fitted to",
         108,
         7,
         {ToolTypeId::FitPrimitive, ToolTypeId::MakePattern},
         false,
         false,
         {ModelKind::CoarseBox, ModelKind::Closed, ModelKind::CoarseCylinder, ModelKind::ThickBox, ModelKind::Open,
          ModelKind::Degenerate},
         false,
         true,
         false},
        // The accept of a boolean of open spheres whose rims all lie in one
        // plane (Post Reduce off, Target Length Scale 0.117): every join was
        // refused for a triangle of no area where the join folds triangles
        // onto each other in that plane, and the joins again ran their whole
        // order, five full refinements and joins of up to 0.7 million
        // triangles, for five minutes under the sanitizers (the step bound
        // found it), to change nothing. The computation's bounds on what its
        // refinements make and its crease steps try end it after one join.
        {"boolean of open spheres whose rims lie in one plane, joined again at every level", 201, 85,
         DefaultDraw(false, true), false, false, {}, false, true, false},
        // The interior surface tool started on two objects, the first a
        // hidden complex: the tool manager left that one out and built the
        // tool on the second, and the result check judged the new object
        // against the hidden one (128 of its triangles not in the new
        // object, step 206). A false finding of the fuzzer's: the check takes
        // the targets the manager kept.
        {"interior surface given a hidden object first", 231, 207, DefaultDraw(false, true), false, false, {}, false,
         true, false},
    };
    xgm::DebugOutputCapture quiet;
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.pName);
        RunTotals totals;
        SequenceOptions options = OptionsOfTheFirstRuns(c.bLarge);
        if (!c.bFirstRuns) {
            options = c.bRandomRun ? RandomRunOptions() : SequenceOptions();
            options.bLarge = c.bLarge;
            options.vModels = c.vModels;
            options.bDense = c.bDense;
        }
        options.bFloatDrawsOnly = c.bFloatDrawsOnly;
        {
            Sequence sequence(c.nSeed, c.vTools.empty() ? kDrawOfTheFirstLongRun : c.vTools, options, totals);
            sequence.Run(c.nSteps);
        }
        for (const Finding& f : totals.vFindings) {
            ADD_FAILURE() << "seed " << f.nSeed << ", step " << f.nStep << ": " << f.sWhat << "\nsteps:\n" << f.sSteps;
        }
        quiet.Clear();
    }
}

std::string ToolName(unsigned int nType)
{
    const ToolTypeInfo* pInfo = FindToolType(nType);
    return pInfo != nullptr && pInfo->pTypeName != nullptr ? pInfo->pTypeName : std::to_string(nType);
}

// Per tool: the accepts applied, of those the ones whose result a check of
// its own looked at, and the accepts that changed nothing.
void PrintAccepts(const RunTotals& totals)
{
    std::set<std::string> sTools;
    for (const auto* pMap : {&totals.mapAccepts, &totals.mapRefusedAccepts}) {
        for (const auto& entry : *pMap) {
            sTools.insert(entry.first);
        }
    }
    std::printf("tool accepts (applied / result checked / changing nothing):");
    for (const std::string& sTool : sTools) {
        const auto count = [&sTool](const std::map<std::string, uint64_t>& map) {
            const auto it = map.find(sTool);
            return static_cast<unsigned long long>(it != map.end() ? it->second : 0);
        };
        std::printf(" %s %llu/%llu/%llu", sTool.c_str(), count(totals.mapAccepts), count(totals.mapCheckedAccepts),
                    count(totals.mapRefusedAccepts));
    }
    std::printf("\n");
}

std::string FindingsText(const RunTotals& totals)
{
    std::string s;
    for (const Finding& f : totals.vFindings) {
        s += "seed " + std::to_string(f.nSeed) + ", step " + std::to_string(f.nStep) + ": " + f.sWhat + "\nsteps:\n" +
             f.sSteps;
    }
    return s;
}

// The fuzzer itself: a boolean planted to drop the last triangle of every
// result from its change (so that undo and redo agree with it exactly) is
// found within the regular run's seeds and steps (1-24, 30 steps) by the
// closedness check, drawn with a tool the fault once hid behind: the
// boolean with duplicate.
TEST(ToolSequenceFuzzSelf, ABooleanThatDropsATriangleIsFoundWithinTheRegularRun)
{
    MakeApplication();
    const struct
    {
        const char* pName;
        std::vector<unsigned int> vTools;
    } draws[] = {
        {"boolean and duplicate", {ToolTypeId::Boolean, ToolTypeId::Duplicate}},
    };
    for (const auto& draw : draws) {
        SCOPED_TRACE(draw.pName);
        xgm::DebugOutputCapture quiet;
        SequenceOptions options;
        options.bPlantDroppingBoolean = true;
        options.bHangCheck = false;
        RunTotals totals;
        for (uint32_t nSeed = 1; nSeed <= 24 && totals.vFindings.empty(); ++nSeed) {
            {
                Sequence sequence(nSeed, draw.vTools, options, totals);
                sequence.Run(30);
            }
            quiet.Clear();
        }
        ASSERT_FALSE(totals.vFindings.empty()) << "the planted boolean went unseen over seeds 1-24";
        EXPECT_NE(totals.vFindings.front().sWhat.find("closed and manifold, and is not after the accept of " +
                                                      ToolName(ToolTypeId::Boolean)),
                  std::string::npos)
            << FindingsText(totals);
    }
}

// The random run at its regular budget (seeds 1-24, 30 steps, its default
// draw) finds a fault planted in one tool's result: after every accept of
// the tool that changed a mesh, the result loses its newest triangle, or has
// it turned over, through a recorded change (so that undo and redo agree
// with it). Each tool in turn, each fault in turn; the run stops at its first
// finding, which must name the tool's accept. The tools that weld, fit or
// take apart have faults of their own kind planted too (kToolPlants).
enum class PlantedFault
{
    Drop,
    Flip,
    NoWeld,
    Oversize,
    KeptInterior,
    Uncut
};

struct PlantCase
{
    unsigned int nTool;
    PlantedFault eFault;
    // For fit primitive: the kind of primitive the row fits (-1: each in turn).
    int nKind = -1;
};

// The faults of their own kind planted in the tools' results: a stitch that
// closes no crack, a sphere, best-fit sphere and cylinder 5 % too large, an
// exterior surface keeping an interior triangle, a split leaving the source's
// non-manifold edges uncut (a pattern missing a triangle is the drop row).
const PlantCase kToolPlants[] = {
    {ToolTypeId::StitchBoundary, PlantedFault::NoWeld},
    {ToolTypeId::FitPrimitive, PlantedFault::Oversize, 3},
    {ToolTypeId::FitPrimitive, PlantedFault::Oversize, 4},
    {ToolTypeId::FitPrimitive, PlantedFault::Oversize, 2},
    {ToolTypeId::ExtractExteriorSurface, PlantedFault::KeptInterior},
    {ToolTypeId::SplitNonManifoldSurface, PlantedFault::Uncut},
};

// The rows of the draw whose planted fault the random run does not see, and
// why; every other tool of the draw has both rows below, and must find them.
struct UnseenPlant
{
    unsigned int nTool;
    PlantedFault eFault;
    const char* pWhy;
};

const UnseenPlant kUnseenPlants[] = {
    {ToolTypeId::Bridge, PlantedFault::Drop,
     "applies only where its two regions reach an open boundary (2 accepts in seeds 1-24, drawn one start in "
     "three), so no closedness check sees its result, and its band changes the boundary loops by design"},
    {ToolTypeId::Bridge, PlantedFault::Flip,
     "applied twice in seeds 1-24, on open models; no winding check of its band (its \"flip\" setting turns "
     "the band's way)"},
    {ToolTypeId::Extrude, PlantedFault::Drop,
     "an extrude of a region that reaches an open boundary adds boundary by what it is for, so only its "
     "winding is checked (46 accepts in seeds 1-24, none found)"},
    {ToolTypeId::Offset, PlantedFault::Drop,
     "an offset without \"connected\" may open its model, so only its winding is checked"},
};

// The tools whose planted rows run in their own draw (OptionsToApply and
// EachToolDraw: the models they work on, 6 sequences of 10 steps), not in
// the random run, which applies them never or a few times in seeds 1-24:
// stitch and join need a crack or a gap between two open boundaries, the
// interior surface tool a box of two face groups to fill (and the exterior
// surface and split tools the non-manifold objects it makes), fit primitive
// each kind of primitive in turn, make pattern a solid to clip its pattern
// by, attract to target a target set beside its object (the random run
// reached none of its accepts once make pattern joined its draw).
const unsigned int kPlantedInTheirOwnDraw[] = {
    ToolTypeId::StitchBoundary,        ToolTypeId::JoinBoundary,           ToolTypeId::FitPrimitive,
    ToolTypeId::CreateInteriorSurface, ToolTypeId::ExtractExteriorSurface, ToolTypeId::SplitNonManifoldSurface,
    ToolTypeId::MakePattern,           ToolTypeId::AttractToTarget,
};

bool PlantedInItsOwnDraw(unsigned int nType)
{
    return std::find(std::begin(kPlantedInTheirOwnDraw), std::end(kPlantedInTheirOwnDraw), nType) !=
           std::end(kPlantedInTheirOwnDraw);
}

const UnseenPlant* FindUnseenPlant(unsigned int nTool, PlantedFault eFault)
{
    for (const UnseenPlant& u : kUnseenPlants) {
        if (u.nTool == nTool && u.eFault == eFault) {
            return &u;
        }
    }
    return nullptr;
}

std::vector<PlantCase> PlantCases()
{
    std::vector<PlantCase> v;
    for (unsigned int nType : ToolsOfTheCases()) {
        for (PlantedFault eFault : {PlantedFault::Drop, PlantedFault::Flip}) {
            if (FindUnseenPlant(nType, eFault) == nullptr) {
                v.push_back({nType, eFault});
            }
        }
        for (const PlantCase& c : kToolPlants) {
            if (c.nTool == nType) {
                v.push_back(c);
            }
        }
    }
    return v;
}

// The planted fault's function.
void (*PlantOf(PlantedFault eFault))(MeshSO&, const PlantSite&)
{
    switch (eFault) {
    case PlantedFault::Drop:
        return PlantDroppedTriangle;
    case PlantedFault::Flip:
        return PlantFlippedTriangle;
    case PlantedFault::NoWeld:
        return PlantUnweldedStitch;
    case PlantedFault::Oversize:
        return PlantOversizePrimitive;
    case PlantedFault::KeptInterior:
        return PlantKeptInteriorTriangle;
    case PlantedFault::Uncut:
        return PlantUncutPieces;
    }
    return nullptr;
}

// The tool's type name in words run together ("SMOOTH_BOUNDARY_TOOL":
// SmoothBoundary), then the fault.
std::string PlantCaseName(const PlantCase& c)
{
    std::string sName = ToolName(c.nTool);
    if (c.nTool == ToolTypeId::SetUV) {
        sName = "SET_UV";
    }
    for (const char* pEnd : {"_SOTOOL", "_TOOL"}) {
        const size_t nEnd = sName.rfind(pEnd);
        if (nEnd != std::string::npos && nEnd + std::strlen(pEnd) == sName.size()) {
            sName.erase(nEnd);
            break;
        }
    }
    std::string s;
    bool bWordStart = true;
    for (char ch : sName) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            bWordStart = true;
            continue;
        }
        s += bWordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch)))
                        : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        bWordStart = false;
    }
    switch (c.eFault) {
    case PlantedFault::Drop:
        return s + "DropsATriangle";
    case PlantedFault::Flip:
        return s + "FlipsATriangle";
    case PlantedFault::NoWeld:
        return s + "ClosesNoCrack";
    case PlantedFault::Oversize:
        return s + "MakesKind" + std::to_string(c.nKind) + "FivePercentTooLarge";
    case PlantedFault::KeptInterior:
        return s + "KeepsAnInteriorTriangle";
    case PlantedFault::Uncut:
        return s + "LeavesANonManifoldEdge";
    }
    return s;
}

class ToolSequenceFuzzPlanted : public ::testing::TestWithParam<PlantCase>
{};

SequenceOptions OptionsToApply(unsigned int nType);
std::vector<unsigned int> EachToolDraw(unsigned int nType);

TEST_P(ToolSequenceFuzzPlanted, TheRandomRunFindsAFaultPlantedInTheToolsResult)
{
    MakeApplication();
    xgm::DebugOutputCapture quiet;
    const PlantCase& c = GetParam();
    const bool bOwnDraw = PlantedInItsOwnDraw(c.nTool);
    SequenceOptions options = bOwnDraw ? OptionsToApply(c.nTool) : RandomRunOptions();
    options.nPlantTool = c.nTool;
    options.pPlant = PlantOf(c.eFault);
    options.bHangCheck = false;
    if (c.nKind >= 0) {
        // The row's kind of primitive at every start.
        options.mapStartCycles[c.nTool] = {{"createNewObjects", 3}};
        options.mapStartValues[c.nTool] = {{"primitiveType", c.nKind}};
    }
    if (!bOwnDraw) {
        options.nFavouredTool = c.nTool;
    }
    options.bHollowOnThickObjects = c.nTool == ToolTypeId::Hollow;
    const std::vector<unsigned int> vDefault = DefaultDraw(false, true);
    const std::vector<unsigned int> vCases = ToolsOfTheCases();
    ASSERT_NE(std::find(vCases.begin(), vCases.end(), c.nTool), vCases.end());
    ASSERT_TRUE(bOwnDraw || std::find(vDefault.begin(), vDefault.end(), c.nTool) != vDefault.end());
    const std::vector<unsigned int> vTools = bOwnDraw ? EachToolDraw(c.nTool) : vDefault;
    const uint32_t nLastSeed = bOwnDraw ? 6 : 24;
    const int nSteps = bOwnDraw ? 10 : 30;
    RunTotals totals;
    uint32_t nSeed = 1;
    for (; nSeed <= nLastSeed && totals.vFindings.empty(); ++nSeed) {
        {
            Sequence sequence(nSeed, vTools, options, totals);
            sequence.Run(nSteps);
        }
        quiet.Clear();
    }
    const std::string sTool = ToolName(c.nTool);
    ASSERT_FALSE(totals.vFindings.empty())
        << "the planted fault went unseen over seeds 1-" << nLastSeed << " (" << totals.mapAccepts[sTool]
        << " accepts applied, " << totals.nPlanted << " faults planted)";
    std::printf("%s: found at seed %u, step %d (%llu faults planted): %s\n", PlantCaseName(c).c_str(),
                totals.vFindings.front().nSeed, totals.vFindings.front().nStep,
                static_cast<unsigned long long>(totals.nPlanted), totals.vFindings.front().sWhat.c_str());
    EXPECT_NE(totals.vFindings.front().sWhat.find("accept of " + sTool), std::string::npos) << FindingsText(totals);
}

INSTANTIATE_TEST_SUITE_P(Faults, ToolSequenceFuzzPlanted, ::testing::ValuesIn(PlantCases()),
                         [](const ::testing::TestParamInfo<PlantCase>& info) { return PlantCaseName(info.param); });

// Tools the random run draws too rarely on the models their faults showed
// on, drawn alone there: each case must accept its tool at least once and
// find nothing.
struct ToolDrawCase
{
    const char* pName;
    unsigned int nType;
    std::vector<ModelKind> vModels;
    std::vector<std::pair<std::string, int>> vStartValues;
    uint32_t nFirstSeed;
    int nSeeds;
    int nSteps;
};

void RunToolDrawCase(const ToolDrawCase& c)
{
    SCOPED_TRACE(c.pName);
    xgm::DebugOutputCapture quiet;
    SequenceOptions options;
    options.vModels = c.vModels;
    if (!c.vStartValues.empty()) {
        options.mapStartValues[c.nType] = c.vStartValues;
    }
    RunTotals totals;
    for (uint32_t nSeed = c.nFirstSeed; nSeed < c.nFirstSeed + static_cast<uint32_t>(c.nSeeds); ++nSeed) {
        {
            Sequence sequence(nSeed, {c.nType}, options, totals);
            sequence.Run(c.nSteps);
        }
        quiet.Clear();
    }
    const std::string sTool = ToolName(c.nType);
    std::printf("%s: %llu starts, %llu accepts applied (%llu with their result checked), %llu refused or changing "
                "nothing, %llu steps\n",
                c.pName, static_cast<unsigned long long>(totals.mapStarts[sTool]),
                static_cast<unsigned long long>(totals.mapAccepts[sTool]),
                static_cast<unsigned long long>(totals.mapCheckedAccepts[sTool]),
                static_cast<unsigned long long>(totals.mapRefusedAccepts[sTool]),
                static_cast<unsigned long long>(totals.nSteps));
    EXPECT_GE(totals.mapAccepts[sTool], 1u) << "never applied";
    EXPECT_GE(totals.mapCheckedAccepts[sTool], 1u) << "no applied result was checked";
    EXPECT_TRUE(totals.vFindings.empty()) << FindingsText(totals);
}

// Make solid and hollow, minutes a step on a fine model in this build, on
// coarse boxes (alone, overlapping, and a box with two shells); hollow on
// coarse blocks thick enough for its wall (on the thinner boxes every
// accept is refused for want of room for a cavity).
TEST(ToolSequenceFuzzCases, MakeSolidAndHollowOnCoarseModels)
{
    MakeApplication();
    const std::vector<ModelKind> vCoarse{ModelKind::CoarseBox, ModelKind::MultiShell};
    const std::vector<ModelKind> vThick{ModelKind::ThickBox};
    const ToolDrawCase cases[] = {
        {"make solid", ToolTypeId::MakeSolid, vCoarse, {}, 1, 3, 6},
        {"hollow", ToolTypeId::Hollow, vThick, {}, 1, 3, 6},
    };
    for (const ToolDrawCase& c : cases) {
        RunToolDrawCase(c);
    }
}

// Attract To Target, Bridge, the object plane cut keeping both sides and
// Offset with "connected", on overlapping coarse boxes, a closed sphere and
// the dense sphere. Bridge's seeds 3 and 5 found its tube folding into two
// fans on one edge.
TEST(ToolSequenceFuzzCases, EditToolsOnOverlappingCoarseAndDenseModels)
{
    MakeApplication();
    const std::vector<ModelKind>& vModels = kBridgeModels;
    const ToolDrawCase cases[] = {
        {"attract to target", ToolTypeId::AttractToTarget, vModels, {}, 1, 6, 12},
        {"bridge", ToolTypeId::Bridge, vModels, {}, 1, 6, 12},
        {"plane cut keeping both sides", ToolTypeId::SimpleCutSO, vModels, {{ISurfaceCut::kCutType, 1}}, 1, 6, 12},
        {"offset, connected", ToolTypeId::Offset, vModels, {{IOffset::kConnected, 1}}, 1, 6, 12},
    };
    for (const ToolDrawCase& c : cases) {
        if (std::find(kCasesLeftOutWhileMended.begin(), kCasesLeftOutWhileMended.end(), c.nType) !=
            kCasesLeftOutWhileMended.end()) {
            std::printf("%s: left out while its tool is mended\n", c.pName);
            continue;
        }
        RunToolDrawCase(c);
    }
}

// Every tool of the random draw, drawn alone on models it can work on
// (coarse boxes and cylinders, a closed sphere, a block thick enough for
// hollow's wall), every other start on a closed one: within a few short
// sequences an accept of it changes the scene, and for a tool whose result
// has a check of its own (closedness, or the faults a tool that keeps the
// topology or the winding may not add) that check looks at an applied
// result; nothing is found.
class ToolSequenceFuzzEachTool : public ::testing::TestWithParam<unsigned int>
{};

// The models a tool can work on: shells for the shell tools, a
// non-manifold model for those that take one apart, open models for the
// boundary tools, else coarse and closed ones (which every other start of
// the draw takes).
SequenceOptions OptionsToApply(unsigned int nType)
{
    SequenceOptions options;
    switch (nType) {
    case ToolTypeId::SeparateShells:
        options.vModels = {ModelKind::MultiShell, ModelKind::CoarseBox};
        break;
    case ToolTypeId::CreateInteriorSurface:
    case ToolTypeId::ExtractExteriorSurface:
    case ToolTypeId::SplitNonManifoldSurface:
        // The interior surface tool fills the border of a box of two face
        // groups (its panel's auto-generate), or copies shells without
        // borders; the other two take the non-manifold objects it makes
        // (drawn with it, see EachToolDraw) and a box walled across its
        // middle as it leaves one, whose wall they leave out or cut apart.
        options.vModels = {ModelKind::GroupedBox, ModelKind::MultiShell};
        if (nType != ToolTypeId::CreateInteriorSurface) {
            options.vModels.push_back(ModelKind::WalledBox);
        }
        options.bAutoGenerateInteriorSurfaces = true;
        options.bSelectTargets = true;
        options.bComplexesForTheirTools = true;
        break;
    case ToolTypeId::MakePattern:
        options = RandomRunOptions();
        options.vModels = {ModelKind::CoarseBox, ModelKind::Closed, ModelKind::CoarseCylinder, ModelKind::ThickBox};
        options.bSelectTargets = true;
        break;
    case ToolTypeId::FitPrimitive:
        // Every kind of primitive, one after the other as the tool starts
        // (a user picking each from the panel's list), added to the target
        // or, one start in three, made new objects.
        options = RandomRunOptions();
        options.vModels = {ModelKind::CoarseBox, ModelKind::Closed, ModelKind::CoarseCylinder, ModelKind::ThickBox};
        options.mapStartCycles[nType] = {{"primitiveType", 8}, {"createNewObjects", 3}};
        break;
    case ToolTypeId::StitchBoundary:
        options.vModels = {ModelKind::CrackedBox};
        options.bTwoPatchBoundaryTools = true;
        break;
    case ToolTypeId::JoinBoundary:
        options.vModels = {ModelKind::SplitCylinder};
        options.bTwoPatchBoundaryTools = true;
        break;
    case ToolTypeId::SmoothBoundary:
        options.vModels = {ModelKind::Open, ModelKind::Degenerate};
        break;
    case ToolTypeId::AttractToTarget:
        // As its own case draws it: overlapping coarse boxes, a closed sphere
        // and the dense sphere, one of them set as the target now and then.
        options.vModels = kBridgeModels;
        break;
    default:
        options = RandomRunOptions();
        options.vModels = {ModelKind::CoarseBox, ModelKind::Closed, ModelKind::CoarseCylinder, ModelKind::ThickBox};
        break;
    }
    return options;
}

// The tools with cases of their own above (they need a projection target,
// or two patches on models the draw here does not bring).
const unsigned int kToolsWithCasesOfTheirOwn[] = {ToolTypeId::AttractToTarget, ToolTypeId::Bridge};

std::vector<unsigned int> ToolsOfTheEachToolDraw()
{
    std::vector<unsigned int> v;
    for (unsigned int nType : ToolsOfTheCases()) {
        if (std::find(std::begin(kToolsWithCasesOfTheirOwn), std::end(kToolsWithCasesOfTheirOwn), nType) ==
            std::end(kToolsWithCasesOfTheirOwn)) {
            v.push_back(nType);
        }
    }
    return v;
}

// The tools drawn for the tool: it alone, or with the tool that makes what
// it works on.
std::vector<unsigned int> EachToolDraw(unsigned int nType)
{
    if (nType == ToolTypeId::ExtractExteriorSurface || nType == ToolTypeId::SplitNonManifoldSurface) {
        return {ToolTypeId::CreateInteriorSurface, nType};
    }
    return {nType};
}

// The kinds of result a tool's case must see checked (the fit primitive
// tool's eight primitives), and the sequences it may take for them.
int KindsToCheck(unsigned int nType)
{
    return nType == ToolTypeId::FitPrimitive ? 8 : 0;
}

// The tools whose case must check an accept that had work where the check
// could fail (PendingTool::bWork): a stitch of a crack between two whole
// shells, an exterior surface of a source with interior triangles, a split
// of one with non-manifold edges.
bool MustMeetWork(unsigned int nType)
{
    return nType == ToolTypeId::StitchBoundary || nType == ToolTypeId::ExtractExteriorSurface ||
           nType == ToolTypeId::SplitNonManifoldSurface;
}

TEST_P(ToolSequenceFuzzEachTool, AnAcceptOfTheToolIsAppliedAndItsResultChecked)
{
    MakeApplication();
    const unsigned int nType = GetParam();
    const std::string sTool = ToolName(nType);
    xgm::DebugOutputCapture quiet;
    SequenceOptions options = OptionsToApply(nType);
    options.bVerbose = EnvNumber("FENNIC_TOOL_FUZZ_VERBOSE", 0) != 0;
    const int nKinds = KindsToCheck(nType);
    RunTotals totals;
    const uint32_t nLastSeed = nKinds > 0 ? 24 : 6;
    const bool bWork = MustMeetWork(nType);
    auto done = [&] {
        return totals.mapAccepts[sTool] > 0 && totals.mapCheckedAccepts[sTool] > 0 &&
               static_cast<int>(totals.mapCheckedKinds[sTool].size()) >= nKinds &&
               (!bWork || totals.mapCheckedWithWork[sTool] > 0);
    };
    uint32_t nSeed = 1;
    for (; nSeed <= nLastSeed && totals.vFindings.empty(); ++nSeed) {
        {
            Sequence sequence(nSeed, EachToolDraw(nType), options, totals);
            sequence.Run(10);
        }
        if (options.bVerbose) {
            std::printf("%s", quiet.Text().c_str());
        }
        quiet.Clear();
        if (done()) {
            break;
        }
    }
    std::string sKinds;
    for (int nKind : totals.mapCheckedKinds[sTool]) {
        sKinds += (sKinds.empty() ? "" : " ") + std::to_string(nKind);
    }
    std::printf(
        "%s: seeds 1-%u, %llu starts, %llu accepts applied (%llu with their result checked%s%s), %llu refused "
        "or changing nothing\n",
        sTool.c_str(), std::min(nSeed, nLastSeed), static_cast<unsigned long long>(totals.mapStarts[sTool]),
        static_cast<unsigned long long>(totals.mapAccepts[sTool]),
        static_cast<unsigned long long>(totals.mapCheckedAccepts[sTool]),
        nKinds > 0 ? (", kinds " + sKinds).c_str() : "",
        bWork ? (", " + std::to_string(totals.mapCheckedWithWork[sTool]) + " with work for the check").c_str() : "",
        static_cast<unsigned long long>(totals.mapRefusedAccepts[sTool]));
    EXPECT_TRUE(totals.vFindings.empty()) << FindingsText(totals);
    EXPECT_GE(totals.mapAccepts[sTool], 1u) << "no accept was applied";
    // An applied accept that no check looked at proves nothing.
    EXPECT_GE(totals.mapCheckedAccepts[sTool], 1u)
        << totals.mapAccepts[sTool] << " accepts applied, but no applied result was checked";
    EXPECT_GE(static_cast<int>(totals.mapCheckedKinds[sTool].size()), nKinds) << "kinds checked: " << sKinds;
    // A check of a result the tool had nothing to do for could not fail.
    if (bWork) {
        EXPECT_GE(totals.mapCheckedWithWork[sTool], 1u) << "no checked accept had work where its check could fail";
    }
}

INSTANTIATE_TEST_SUITE_P(Draw, ToolSequenceFuzzEachTool, ::testing::ValuesIn(ToolsOfTheEachToolDraw()),
                         [](const ::testing::TestParamInfo<unsigned int>& info) {
                             std::string sName = ToolName(info.param);
                             for (char& c : sName) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return sName;
                         });

TEST(ToolSequenceFuzz, RandomToolSequencesKeepMeshesSoundAndUndoExact)
{
    const uint32_t nFirstSeed = static_cast<uint32_t>(EnvNumber("FENNIC_TOOL_FUZZ_SEED", 1));
    const long nSeeds = EnvNumber("FENNIC_TOOL_FUZZ_SEEDS", -1);
    const int nSteps = static_cast<int>(EnvNumber("FENNIC_TOOL_FUZZ_STEPS", 30));
    const double dBudget = static_cast<double>(EnvNumber("FENNIC_TOOL_FUZZ_SECONDS", 20));
    SequenceOptions options = RandomRunOptions();
    options.bHeavyOnAnyObject = EnvNumber("FENNIC_TOOL_FUZZ_HEAVY", 0) != 0;
    options.bLarge = EnvNumber("FENNIC_TOOL_FUZZ_LARGE", 0) != 0;
    options.bVerbose = EnvNumber("FENNIC_TOOL_FUZZ_VERBOSE", 0) != 0;
    options.vModels = EnvModels();
    options.bPlantDroppingBoolean = EnvNumber("FENNIC_TOOL_FUZZ_PLANT", 0) != 0;
    options.bDense = EnvNumber("FENNIC_TOOL_FUZZ_DENSE", 0) != 0;
    options.bUndoCheckEveryStep = EnvNumber("FENNIC_TOOL_FUZZ_EVERY", 0) != 0;
    // A fault planted by hand in one tool's result, to see whether the run
    // finds it: the newest triangle turned over, or dropped.
    options.nPlantTool = static_cast<unsigned int>(EnvNumber("FENNIC_TOOL_FUZZ_PLANT_TOOL", 0));
    if (options.nPlantTool != 0) {
        const char* pFault = std::getenv("FENNIC_TOOL_FUZZ_PLANT_FAULT");
        options.pPlant =
            pFault != nullptr && std::string(pFault) == "drop" ? PlantDroppedTriangle : PlantFlippedTriangle;
        options.bHangCheck = false;
    }
    const std::vector<unsigned int> vTools = EnvTools();
    ASSERT_FALSE(vTools.empty());
    MakeApplication();

    // The tools write diagnostics as they go; they are not the subject here,
    // unless FENNIC_DEBUG_OUTPUT asks for them on stderr, as in the program.
    std::optional<xgm::DebugOutputCapture> quiet;
    if (std::getenv("FENNIC_DEBUG_OUTPUT") == nullptr) {
        quiet.emplace();
    }
    RunTotals totals;
    const Clock::time_point tStart = Clock::now();
    uint32_t nSeed = nFirstSeed;
    for (;; ++nSeed) {
        if (nSeeds >= 0 && static_cast<long>(nSeed - nFirstSeed) >= nSeeds) {
            break;
        }
        if (nSeeds < 0 && std::chrono::duration<double>(Clock::now() - tStart).count() > dBudget) {
            break;
        }
        {
            Sequence sequence(nSeed, vTools, options, totals);
            sequence.Run(nSteps);
        }
        ++totals.nSequences;
        if (quiet) {
            quiet->Clear();
        }
    }
    const double dElapsed = std::chrono::duration<double>(Clock::now() - tStart).count();
    std::printf("tool-sequence fuzz: seeds %u..%u, %llu sequences, %llu steps in %.1f s; %llu accepts applied, "
                "%llu refused or changing nothing, %llu cancelled, %llu refused starts; %llu undo-to-start checks, "
                "%llu reopens, %llu scene caps; slowest step %.2f s (%s); %zu findings\n",
                nFirstSeed, nSeed - 1, static_cast<unsigned long long>(totals.nSequences),
                static_cast<unsigned long long>(totals.nSteps), dElapsed,
                static_cast<unsigned long long>(totals.nAccepted),
                static_cast<unsigned long long>(totals.nRefusedAccepts),
                static_cast<unsigned long long>(totals.nCancelled),
                static_cast<unsigned long long>(totals.nRefused), static_cast<unsigned long long>(totals.nUndoChecks),
                static_cast<unsigned long long>(totals.nReopens), static_cast<unsigned long long>(totals.nCaps),
                totals.dSlowest, totals.sSlowest.c_str(),
                totals.vFindings.size());
    std::printf("tool starts:");
    for (const auto& entry : totals.mapStarts) {
        std::printf(" %s %llu", entry.first.c_str(), static_cast<unsigned long long>(entry.second));
    }
    std::printf("\n");
    PrintAccepts(totals);
    std::printf("\nclosed objects checked after:");
    for (const auto& entry : totals.mapClosedChecks) {
        std::printf(" %s %llu", entry.first.c_str(), static_cast<unsigned long long>(entry.second));
    }
    std::printf("\nobjects checked for added faults after:");
    for (const auto& entry : totals.mapTopologyChecks) {
        std::printf(" %s %llu", entry.first.c_str(), static_cast<unsigned long long>(entry.second));
    }
    std::printf("\n");
    for (const std::string& s : totals.vExceptions) {
        std::printf("tool exception (reported as a fatal tool error): %s\n", s.c_str());
    }
    for (const Finding& f : totals.vFindings) {
        ADD_FAILURE() << "seed " << f.nSeed << ", step " << f.nStep << ": " << f.sWhat << "\nsteps:\n" << f.sSteps;
    }
}

// Every tool of the draw has a check of its accept's result (its own, or
// one of the lists: keeping closed inputs closed, with its settings where
// they decide; keeping the topology or the winding; changing exactly its
// selection), so that its case in the each-tool draw can check an applied
// result.
// Boundary loops are counted as cycles of open edges: two quads touching at
// one corner (a bow-tie) have two, as they have with that corner split in
// two, so that a tool that splits it adds none.
TEST(ToolSequenceFuzzChecks, BoundaryLoopsAreCyclesOfOpenEdges)
{
    // Quads of corners (x, y) in the plane z = 0; a corner named twice is
    // one vertex unless bSplit.
    const struct
    {
        const char* pName;
        std::vector<std::array<std::array<float, 2>, 4>> vQuads;
        bool bSplit;
        size_t nLoops;
    } cases[] = {
        {"one quad", {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}, false, 1},
        {"two quads apart", {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {{{2, 2}, {3, 2}, {3, 3}, {2, 3}}}}, false, 2},
        {"two quads touching at a corner", {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}}},
         false, 2},
        {"the same with that corner split", {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}}},
         true, 2},
        {"two quads sharing an edge", {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {{{1, 0}, {2, 0}, {2, 1}, {1, 1}}}}, false,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        xgm::VFTriangleMesh mesh;
        std::map<std::array<float, 2>, unsigned> mapVertices;
        for (const auto& quad : c.vQuads) {
            unsigned v[4];
            for (int k = 0; k < 4; ++k) {
                const auto it = mapVertices.find(quad[k]);
                if (it != mapVertices.end() && !c.bSplit) {
                    v[k] = it->second;
                } else {
                    v[k] = mesh.AppendVertex(Vector3f(quad[k][0], quad[k][1], 0.0f));
                    mapVertices.emplace(quad[k], v[k]);
                }
            }
            mesh.AppendTriangle(v[0], v[1], v[2]);
            mesh.AppendTriangle(v[0], v[2], v[3]);
        }
        const MeshFaultCounts counts = CountMeshFaults(mesh);
        EXPECT_EQ(counts.nBoundaryLoops, c.nLoops);
        EXPECT_EQ(counts.nShared + counts.nSameWay, 0u);
    }
    xgm::VFTriangleMesh box;
    AddBox(box, Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_EQ(CountMeshFaults(box).nBoundaryLoops, 0u) << "a closed box";
}

// A tool's result is judged against the objects the tool manager built it
// on. Given a hidden object first (a non-manifold object whose source a tool
// hid, still selected) and a box of two face groups, the manager leaves the
// hidden one out and the interior surface tool fills the box; the check
// looks at the box's result, not at the hidden object.
TEST(ToolSequenceFuzzChecks, AResultIsJudgedAgainstTheTargetsTheToolManagerKept)
{
    MakeApplication();
    xgm::DebugOutputCapture quiet;
    const unsigned int nType = ToolTypeId::CreateInteriorSurface;
    RunTotals totals;
    {
        Sequence sequence(1, {nType}, OptionsToApply(nType), totals);
        EXPECT_TRUE(
            sequence.StartOnAllAndAccept({ModelKind::WalledBox, ModelKind::GroupedBox}, {true, false}, nType));
    }
    for (const Finding& finding : totals.vFindings) {
        ADD_FAILURE() << finding.sWhat << "\n" << finding.sSteps;
    }
    EXPECT_EQ(totals.mapAccepts[ToolName(nType)], 1u);
    EXPECT_EQ(totals.mapTopologyChecks[ToolName(nType)], 1u) << "its result was checked";
}

TEST(ToolSequenceFuzzPlantedRows, EveryToolOfTheDrawHasAResultCheck)
{
    for (unsigned int nType : DefaultDraw(true, true)) {
        const bool bKeepsClosed =
            std::find(std::begin(kKeepsClosedTools), std::end(kKeepsClosedTools), nType) != std::end(kKeepsClosedTools);
        const bool bClosedWithSettings =
            nType == ToolTypeId::Offset || nType == ToolTypeId::SimpleCutSO || nType == ToolTypeId::FacePlanarCut;
        EXPECT_TRUE(bKeepsClosed || bClosedWithSettings || KeepsTopology(nType) || KeepsWinding(nType) ||
                    ChangesExactlyItsSelection(nType) || HasResultCheckOfItsOwn(nType) ||
                    nType == ToolTypeId::MakeSolid)
            << ToolName(nType);
    }
}

// The unseen planted rows name tools of the draw, and each at most once
// (after the random run's case, so that the shards' split of the cases
// leaves the random run and the planted boolean's case apart).
TEST(ToolSequenceFuzzPlantedRows, TheUnseenOnesAreRowsOfTheDraw)
{
    const std::vector<unsigned int> vTools = ToolsOfTheCases();
    for (const UnseenPlant& u : kUnseenPlants) {
        EXPECT_NE(std::find(vTools.begin(), vTools.end(), u.nTool), vTools.end()) << ToolName(u.nTool);
        EXPECT_EQ(FindUnseenPlant(u.nTool, u.eFault), &u) << ToolName(u.nTool);
    }
}

}  // namespace
}  // namespace fc

