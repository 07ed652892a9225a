// The operator conformance table: each row names an operator, a fixture
// surface, a selection and the parameter set-up. Every row runs the calling
// order of a tool (Initialize, SetEditTriangles, parameters, Validate(false),
// ComputeSurfaceChange) and then checks the surface (sound mesh, no new open
// or non-manifold edges unless the row's operator makes them, live output
// triangles, consistent UV layers), that undo restores the stored surface byte
// for byte and that redo gives the committed surface again, byte for byte.
// Operators added later add rows here.

#include <gtest/gtest.h>

#include "ChangeTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/AttractToTarget.h"
#include "Operators/BoundaryBridge.h"
#include "Operators/FitPrimitive.h"
#include "Operators/MeshFacesTransform.h"
#include "Operators/EdgeLoopSmoother.h"
#include "Operators/MeshFacesVariationalMove.h"
#include "Operators/PythonMultiComponentMeshEdit.h"
#include "Operators/BoundaryJoiner.h"
#include "Operators/BoundaryStitcher.h"
#include "Operators/RegionHandle.h"
#include "Operators/SurfaceExtractor.h"
#include "Operators/SurfaceOffset.h"
#include "Operators/SurfaceReducer.h"
#include "Operators/SurfaceRemesher.h"
#include "Operators/SurfaceUVGenerator.h"
#include "Operators/SurfaceReplacer.h"

namespace {

using namespace mrtest;

struct ConformanceRow
{
    const char* pName;
    std::function<std::unique_ptr<xgm::MultiComponentMeshEdit>()> MakeOperator;
    std::function<void(xgm::GSurface&)> BuildFixture;
    std::function<std::set<unsigned>(const xgm::VFTriangleMesh&)> Select;
    std::function<void(xgm::MultiComponentMeshEdit&)> SetParameters;
    size_t nRegions;
    bool bMayOpenEdges;  // the operator's result may add open edges
};

std::unique_ptr<xgm::MultiComponentMeshEdit> NormalOffset()
{
    return std::make_unique<xgm::PythonMultiComponentMeshEdit>();
}

void OffsetParameters(xgm::MultiComponentMeshEdit& op)
{
    static_cast<xgm::PythonMultiComponentMeshEdit&>(op).InitializeParameters();
}

std::unique_ptr<xgm::MultiComponentMeshEdit> Extractor()
{
    return std::make_unique<xgm::SurfaceExtractor>();
}

// The tool's defaults, then the given direction and end modes.
std::function<void(xgm::MultiComponentMeshEdit&)> ExtractParameters(float fOffset, int nDirection, int nEnd)
{
    return [=](xgm::MultiComponentMeshEdit& op) {
        auto& extractor = static_cast<xgm::SurfaceExtractor&>(op);
        extractor.InitializeParameters();
        extractor.SetOffset(fOffset);
        extractor.SetDirectionMode(nDirection, Wm4::Vector3f(0.2f, 0.1f, 1.0f));
        extractor.SetEndMode(nEnd, xgm::Frame3f());
    };
}

std::unique_ptr<xgm::MultiComponentMeshEdit> Offsetter()
{
    return std::make_unique<xgm::SurfaceOffset>();
}

// The tool's defaults, then the offset and the falloff width.
std::function<void(xgm::MultiComponentMeshEdit&)> OffsetSurfaceParameters(float fOffset, float fSoften,
                                                                           bool bConnected = false)
{
    return [=](xgm::MultiComponentMeshEdit& op) {
        auto& offset = static_cast<xgm::SurfaceOffset&>(op);
        offset.InitializeParameters();
        offset.SetOffset(fOffset);
        offset.SetSoften(fSoften);
        offset.SetConnected(bConnected);
    };
}

std::unique_ptr<xgm::MultiComponentMeshEdit> Reducer()
{
    return std::make_unique<xgm::SurfaceReducer>();
}

// The tool's defaults, then goal, percentage, metric and border option.
std::function<void(xgm::MultiComponentMeshEdit&)> ReduceParameters(int nGoal, float fPercentage, int nMetric = 1,
                                                                    bool bPreserveBoundary = true)
{
    return [=](xgm::MultiComponentMeshEdit& op) {
        auto& reducer = static_cast<xgm::SurfaceReducer&>(op);
        reducer.ResetParameters();
        reducer.SetGoalType(nGoal);
        reducer.SetPercentage(fPercentage);
        reducer.SetTriangleCount(20);
        reducer.SetReduceMetric(nMetric);
        reducer.SetPreserveBoundary(bPreserveBoundary);
    };
}

std::unique_ptr<xgm::MultiComponentMeshEdit> Remesher()
{
    return std::make_unique<xgm::SurfaceRemesher>();
}

// The tool's defaults, then goal, density and transition width.
std::function<void(xgm::MultiComponentMeshEdit&)> RemeshParameters(int nGoal, float fDensity, float fBand = 0.0f)
{
    return [=](xgm::MultiComponentMeshEdit& op) {
        auto& remesher = static_cast<xgm::SurfaceRemesher&>(op);
        remesher.ResetParameters();
        remesher.SetGoalType(nGoal);
        remesher.SetDensity(fDensity);
        remesher.SetIterations(4);
        remesher.SetTransitionWidth(fBand);
    };
}

std::unique_ptr<xgm::MultiComponentMeshEdit> UVGenerator()
{
    return std::make_unique<xgm::SurfaceUVGenerator>();
}

std::function<void(xgm::MultiComponentMeshEdit&)> UVParameters(unsigned nMapType)
{
    return [=](xgm::MultiComponentMeshEdit& op) {
        auto& generator = static_cast<xgm::SurfaceUVGenerator&>(op);
        generator.InitializeParameters();
        generator.SetMapType(nMapType);
    };
}

std::unique_ptr<xgm::MultiComponentMeshEdit> Replacer()
{
    return std::make_unique<xgm::SurfaceReplacer>();
}

// The tool's defaults, then the replace type.
std::function<void(xgm::MultiComponentMeshEdit&)> ReplaceParameters(int nType)
{
    return [=](xgm::MultiComponentMeshEdit& op) {
        auto& replacer = static_cast<xgm::SurfaceReplacer&>(op);
        replacer.ResetParameters();
        replacer.SetReplaceType(nType);
    };
}

std::unique_ptr<xgm::MultiComponentMeshEdit> Bridge()
{
    return std::make_unique<xgm::BoundaryBridge>();
}

std::unique_ptr<xgm::MultiComponentMeshEdit> Handle()
{
    return std::make_unique<xgm::RegionHandle>();
}

// The tool's defaults, then refine and flip.
std::function<void(xgm::MultiComponentMeshEdit&)> JoinParameters(float fRefine, bool bFlip)
{
    return [=](xgm::MultiComponentMeshEdit& op) {
        auto& join = static_cast<xgm::TwoRegionMeshEdit&>(op);
        join.ResetParameters();
        join.SetRefine(fRefine);
        join.SetFlip(bFlip);
    };
}

std::unique_ptr<xgm::MultiComponentMeshEdit> Joiner()
{
    return std::make_unique<xgm::BoundaryJoiner>();
}
std::unique_ptr<xgm::MultiComponentMeshEdit> Stitcher()
{
    return std::make_unique<xgm::BoundaryStitcher>();
}
std::function<void(xgm::GSurface&)> FacingCups(float fGap, unsigned nSlices)
{
    return [fGap, nSlices](xgm::GSurface& s) {
        AddFacingCups(*s.GetMesh(), fGap, nSlices);
        AddRoom(*s.GetMesh());
    };
}
// The facing cups with UV layer 0 and two textured materials.
std::function<void(xgm::GSurface&)> TexturedFacingCups(float fGap)
{
    return [fGap](xgm::GSurface& s) {
        AddFacingCups(*s.GetMesh(), fGap);
        AddTexture(s);
        AddRoom(*s.GetMesh());
    };
}
std::function<std::set<unsigned>(const xgm::VFTriangleMesh&)> CupRims(float fGap)
{
    return [fGap](const xgm::VFTriangleMesh& mesh) { return CupRimRows(mesh, fGap); };
}
// Cup 1's rim row and a middle row of cup 2, which reaches no open edge.
std::set<unsigned> RimAndMiddleRow(const xgm::VFTriangleMesh& mesh)
{
    return SelectWhere(mesh, [](const Wm4::Vector3f& c) {
        return (c.Y() > 1.0f - 1.0f / 6.0f && c.Y() < 1.0f) || (c.Y() > 1.8f && c.Y() < 1.8f + 1.0f / 6.0f);
    });
}
std::function<void(xgm::MultiComponentMeshEdit&)> StitchTolerance(float fTolerance)
{
    return [fTolerance](xgm::MultiComponentMeshEdit& op) {
        static_cast<xgm::BoundaryStitcher&>(op).SetTolerance(fTolerance);
    };
}

std::unique_ptr<xgm::MultiComponentMeshEdit> PrimitiveFitter()
{
    return std::make_unique<xgm::FitPrimitive>();
}

// The given primitive type, single or one per region, and a user move,
// scale and turn of primitive 0.
std::function<void(xgm::MultiComponentMeshEdit&)> FitParameters(int nType, bool bSingle,
                                                                Wm4::Vector3f vTranslation = Wm4::Vector3f(0, 0, 0),
                                                                Wm4::Vector3f vScale = Wm4::Vector3f(1, 1, 1),
                                                                float fDegrees = 0.0f)
{
    return [=](xgm::MultiComponentMeshEdit& op) {
        auto& fit = static_cast<xgm::FitPrimitive&>(op);
        fit.InitializeParameters();
        fit.SetPrimitiveType(nType);
        fit.SetSinglePrimitive(bSingle);
        fit.Validate(false);
        fit.SetPrimitiveTranslation(0, vTranslation);
        fit.SetPrimitiveScale(0, vScale);
        fit.SetPrimitiveRotation(0, Wm4::Matrix3f(Wm4::Vector3f(1.0f, 0.0f, 0.0f), fDegrees * 3.14159265f / 180.0f));
    };
}

std::unique_ptr<xgm::MultiComponentMeshEdit> FacesTransform()
{
    return std::make_unique<xgm::MeshFacesTransform>();
}

// The tool's defaults, then the given shared-frame choice, harden, boundary
// fix and the translation, scale and rotation (angle about the given axis)
// of every region.
std::function<void(xgm::MultiComponentMeshEdit&)> TransformParameters(Wm4::Vector3f vTranslation, Wm4::Vector3f vScale,
                                                                      Wm4::Vector3f vAxis, float fDegrees,
                                                                      bool bShared = true, float fHarden = 0.0f,
                                                                      bool bFixBoundary = false)
{
    return [=](xgm::MultiComponentMeshEdit& op) {
        auto& transform = static_cast<xgm::MeshFacesTransform&>(op);
        transform.InitializeParameters();
        transform.SetSharedFrame(bShared);
        transform.SetUseSharedOrigin(bShared);
        transform.SetHarden(fHarden);
        transform.SetFixBoundary(bFixBoundary);
        transform.SetTranslation(vTranslation);
        transform.SetScale(vScale);
        transform.SetRotation(Wm4::Matrix3f(vAxis, fDegrees * 3.14159265f / 180.0f));
    };
}

const Wm4::Vector3f kNoMove(0.0f, 0.0f, 0.0f);
const Wm4::Vector3f kUnitScale(1.0f, 1.0f, 1.0f);
const Wm4::Vector3f kZAxis(0.0f, 0.0f, 1.0f);
// The smoother with the given band width (the band decides which regions
// are disjoint, so it is set before the regions are made).
std::function<std::unique_ptr<xgm::MultiComponentMeshEdit>()> Smoother(int nExpandLoops)
{
    return [=]() {
        auto pSmoother = std::make_unique<xgm::EdgeLoopSmoother>();
        pSmoother->SetExpandLoops(nExpandLoops);
        return pSmoother;
    };
}

// The open-boundary option and the iterations; the rest as constructed.
std::function<void(xgm::MultiComponentMeshEdit&)> SmoothParameters(bool bPreserveBoundary, int nIterations)
{
    return [=](xgm::MultiComponentMeshEdit& op) {
        auto& smoother = static_cast<xgm::EdgeLoopSmoother&>(op);
        smoother.SetPreserveBoundary(bPreserveBoundary);
        smoother.SetIterations(nIterations);
    };
}

std::unique_ptr<xgm::MultiComponentMeshEdit> Attract()
{
    return std::make_unique<xgm::AttractToTarget>();
}

// The tool's defaults, a sphere about (0, 0, -10) as the target, then the
// refinement mode and the sharp-edge pass.
std::function<void(xgm::MultiComponentMeshEdit&)> AttractParameters(float fRadius, int nMode, bool bSharpEdges = false)
{
    return [=](xgm::MultiComponentMeshEdit& op) {
        auto& attract = static_cast<xgm::AttractToTarget&>(op);
        attract.InitializeParameters();
        attract.SetTarget(std::make_shared<SphereTarget>(Wm4::Vector3f(0.0f, 0.0f, -10.0f), fRadius));
        attract.SetRefinementMode(nMode);
        attract.SetFindSharpEdges(bSharpEdges);
    };
}

std::unique_ptr<xgm::MultiComponentMeshEdit> VariationalMove()
{
    return std::make_unique<xgm::MeshFacesVariationalMove>();
}

struct MoveSettings
{
    int nType = 0;
    Wm4::Vector3f vTranslation = Wm4::Vector3f(0.0f, 0.0f, 0.5f);
    float fFalloff = 1.5f;
    Wm4::Vector3f vAxis = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
    float fDegrees = 0.0f;
    bool bShared = true;
    int nContinuity = 0;
    bool bRefine = false;
    bool bHold = false;
};

// The tool's defaults, then the settings.
std::function<void(xgm::MultiComponentMeshEdit&)> MoveParameters(std::function<void(MoveSettings&)> set)
{
    MoveSettings m;
    set(m);
    return [m](xgm::MultiComponentMeshEdit& op) {
        auto& move = static_cast<xgm::MeshFacesVariationalMove&>(op);
        move.InitializeParameters();
        move.SetFalloffDistance(m.fFalloff);
        move.SetTransitionType(m.nType);
        move.SetSharedFrame(m.bShared);
        move.SetBoundaryContinuity(m.nContinuity);
        move.SetRefineMesh(m.bRefine);
        move.SetHoldBoundary(m.bHold);
        move.SetTranslation(m.vTranslation);
        move.SetRotation(Wm4::Matrix3f(m.vAxis, m.fDegrees * 3.14159265f / 180.0f));
    };
}

std::function<std::unique_ptr<xgm::MultiComponentMeshEdit>()> Test(TestOptions options)
{
    return [options]() { return std::make_unique<TestEdit>(options); };
}

void NoParameters(xgm::MultiComponentMeshEdit&) {}

void WavyGrid(xgm::GSurface& s) { AddGrid(*s.GetMesh(), 8, 0.3f); }
void WavyGridWithRoom(xgm::GSurface& s)
{
    AddGrid(*s.GetMesh(), 8, 0.3f);
    AddRoom(*s.GetMesh());
}
void SmallGridWithRoom(xgm::GSurface& s)
{
    AddGrid(*s.GetMesh(), 3, 0.3f);
    AddRoom(*s.GetMesh());
}
void SphereWithRoom(xgm::GSurface& s)
{
    AddSphere(*s.GetMesh());
    AddRoom(*s.GetMesh());
}
void FinnedGridWithRoom(xgm::GSurface& s)
{
    AddFinnedGrid(*s.GetMesh());
    AddRoom(*s.GetMesh());
}
// The wavy grid with the cell (4, 4) cut out: a hole of four edges.
void HoledGridWithRoom(xgm::GSurface& s)
{
    AddGrid(*s.GetMesh(), 8, 0.3f);
    s.GetMesh()->RemoveTriangle(2 * (4 * 8 + 4));
    s.GetMesh()->RemoveTriangle(2 * (4 * 8 + 4) + 1);
    AddRoom(*s.GetMesh());
}
std::set<unsigned> RingAroundHole(const xgm::VFTriangleMesh&)
{
    std::set<unsigned> sel = Block(8, 3, 5, 3, 5);
    sel.erase(2 * (4 * 8 + 4));
    sel.erase(2 * (4 * 8 + 4) + 1);
    return sel;
}
// The cells around the 2 x 2 island of cells (3, 3) .. (4, 4).
std::set<unsigned> RingAroundIsland(const xgm::VFTriangleMesh&)
{
    std::set<unsigned> sel = Block(8, 2, 5, 2, 5);
    for (unsigned t : Block(8, 3, 4, 3, 4)) {
        sel.erase(t);
    }
    return sel;
}
void Sphere(xgm::GSurface& s) { AddSphere(*s.GetMesh()); }
void FacingSheetsWithRoom(xgm::GSurface& s)
{
    AddFacingSheets(*s.GetMesh());
    AddRoom(*s.GetMesh());
}
void TorusWithRoom(xgm::GSurface& s)
{
    AddTorus(*s.GetMesh());
    AddRoom(*s.GetMesh());
}
// The textured facing sheets, with free id slots in the mesh and UV layer 0.
void TexturedFacingSheetsWithRoom(xgm::GSurface& s)
{
    AddFacingSheets(*s.GetMesh());
    AddTexture(s);
    AddRoom(*s.GetMesh());
    xgm::UVLayerMesh* pLayer = s.GetUVLayer(0, false);
    std::vector<unsigned> vSpare;
    for (int k = 0; k < 300; ++k) {
        vSpare.push_back(pLayer->AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f)));
    }
    for (unsigned u : vSpare) {
        pLayer->RemoveVertex(u);
    }
}
// Row 3 of sheet 1 and row 0 of sheet 2: each reaches the facing edge once.
std::set<unsigned> FacingRows(const xgm::VFTriangleMesh&)
{
    return Union(SheetBlock(0, 1, 2, 3, 3), SheetBlock(1, 1, 2, 0, 0));
}
// Region 0 runs twice along the open boundary: along the facing top edge
// (cells 1, 2 of row 3) and down the right side (cell 3 of row 2).
std::set<unsigned> TwoStretches(const xgm::VFTriangleMesh&)
{
    return Union(Union(SheetBlock(0, 1, 2, 3, 3), SheetBlock(0, 2, 3, 2, 2)), SheetBlock(1, 1, 2, 0, 0));
}

void FinnedGrid(xgm::GSurface& s) { AddFinnedGrid(*s.GetMesh()); }
void WavyGrid14(xgm::GSurface& s) { AddGrid(*s.GetMesh(), 14, 0.3f); }
// A 16 x 16 grid of 0.1 cells on the sphere of radius 10 about (0, 0, -10),
// with two bumps, and free id slots.
void BumpyCapWithRoom(xgm::GSurface& s)
{
    AddCapGrid(*s.GetMesh(), 16, 0.1f, 10.0f, {{-0.4f, 0.0f}, {0.4f, 0.1f}});
    AddRoom(*s.GetMesh());
}
void TexturedBumpyCapWithRoom(xgm::GSurface& s)
{
    AddCapGrid(*s.GetMesh(), 16, 0.1f, 10.0f, {{-0.4f, 0.0f}, {0.4f, 0.1f}});
    AddTexture(s);
    AddRoom(*s.GetMesh());
    xgm::UVLayerMesh* pLayer = s.GetUVLayer(0, false);
    std::vector<unsigned> vSpare;
    for (int k = 0; k < 300; ++k) {
        vSpare.push_back(pLayer->AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f)));
    }
    for (unsigned u : vSpare) {
        pLayer->RemoveVertex(u);
    }
}
// The cells around the two bumps of BumpyCapWithRoom.
std::set<unsigned> CapBumps(const xgm::VFTriangleMesh&)
{
    return Union(Block(16, 2, 6, 5, 10), Block(16, 10, 14, 6, 11));
}

// The textured grid with free id slots in the mesh and in UV layer 0, for
// edits that add UV vertices.
void TexturedGridWithRoom(xgm::GSurface& s)
{
    AddGrid(*s.GetMesh(), 8, 0.3f);
    AddTexture(s);
    AddRoom(*s.GetMesh());
    xgm::UVLayerMesh* pLayer = s.GetUVLayer(0, false);
    std::vector<unsigned> vSpare;
    for (int k = 0; k < 300; ++k) {
        vSpare.push_back(pLayer->AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f)));
    }
    for (unsigned u : vSpare) {
        pLayer->RemoveVertex(u);
    }
}
void TexturedGrid(xgm::GSurface& s)
{
    AddGrid(*s.GetMesh(), 8, 0.3f);
    AddTexture(s);
}

std::function<std::set<unsigned>(const xgm::VFTriangleMesh&)> Cells(std::set<unsigned> sel)
{
    return [sel](const xgm::VFTriangleMesh&) { return sel; };
}

// Three caps of the sphere: top, bottom and one side.
std::set<unsigned> SphereCaps(const xgm::VFTriangleMesh& mesh)
{
    return SelectWhere(mesh, [](const Wm4::Vector3f& c) {
        return c.Z() > 1.2f || c.Z() < -1.2f || (c.X() > 1.4f && std::fabs(c.Z()) < 0.6f);
    });
}

// Three smaller caps, whose one-rings stay apart.
std::set<unsigned> SphereCapsApart(const xgm::VFTriangleMesh& mesh)
{
    return SelectWhere(mesh, [](const Wm4::Vector3f& c) {
        return c.Z() > 1.7f || c.Z() < -1.7f || (c.X() > 1.4f && std::fabs(c.Z()) < 0.55f);
    });
}

// The top and bottom caps, far enough apart that their one-rings stay apart.
std::set<unsigned> SpherePoles(const xgm::VFTriangleMesh& mesh)
{
    return SelectWhere(mesh, [](const Wm4::Vector3f& c) { return std::fabs(c.Z()) > 1.2f; });
}

// Below the fin (its loop runs along the non-manifold edges), and two more.
const std::set<unsigned> kFinRegions = Union(Union(Block(8, 2, 5, 2, 3), Block(8, 5, 6, 5, 6)), Block(8, 1, 2, 5, 6));

TestOptions Options(std::function<void(TestOptions&)> set)
{
    TestOptions options;
    set(options);
    return options;
}

const ConformanceRow kRows[] = {
    {"offset_one_region", NormalOffset, WavyGrid, Cells(Block(8, 2, 4, 2, 4)), OffsetParameters, 1, false},
    {"offset_two_regions", NormalOffset, WavyGrid, Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 4, 6, 4, 6))),
     OffsetParameters, 2, false},
    {"offset_three_caps_of_sphere", NormalOffset, Sphere, SphereCaps, OffsetParameters, 3, false},
    {"offset_beside_nonmanifold_edges", NormalOffset, FinnedGrid, Cells(kFinRegions), OffsetParameters, 3, false},
    {"offset_reaching_open_boundary", NormalOffset, WavyGrid, Cells(Union(Block(8, 0, 2, 0, 2), Block(8, 4, 5, 4, 5))),
     OffsetParameters, 2, false},
    {"offset_textured", NormalOffset, TexturedGrid, Cells(Block(8, 2, 5, 2, 5)), OffsetParameters, 1, false},
    // The extracted copy is a separate sheet: its border is open.
    {"extract_two_regions_own_normals", Extractor, WavyGridWithRoom,
     Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 4, 6, 4, 6))), ExtractParameters(0.5f, 1, 0), 2, true},
    {"extract_caps_flat_on_region_plane", Extractor, SphereWithRoom, SphereCaps, ExtractParameters(0.3f, 2, 1), 3, true},
    {"extract_reversed_along_x", Extractor, WavyGridWithRoom, Cells(Union(Block(8, 0, 2, 0, 2), Block(8, 4, 5, 4, 5))),
     ExtractParameters(-0.5f, 4, 0), 2, true},
    {"extract_beside_nonmanifold_edges", Extractor, FinnedGridWithRoom, Cells(kFinRegions), ExtractParameters(0.4f, 3, 1), 3,
     true},
    // The separate offset copy is an open sheet; the soft offset moves the
    // region in place.
    {"offset_surface_two_regions_copy", Offsetter, WavyGridWithRoom,
     Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6))), OffsetSurfaceParameters(0.5f, 0.0f), 2, true},
    {"offset_surface_reversed_poles", Offsetter, SphereWithRoom, SpherePoles, OffsetSurfaceParameters(-0.3f, 0.0f), 2,
     true},
    {"offset_surface_soft_in_place", Offsetter, WavyGridWithRoom, Cells(Block(8, 2, 5, 2, 5)),
     OffsetSurfaceParameters(0.5f, 1.0f), 1, false},
    // Replacement with side walls keeps the surface closed where it was.
    {"offset_surface_replaced_with_walls", Offsetter, WavyGridWithRoom,
     Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6))), OffsetSurfaceParameters(0.6f, 0.0f, true), 2, false},
    {"offset_surface_poles_sunk_with_walls", Offsetter, SphereWithRoom, SpherePoles,
     OffsetSurfaceParameters(-0.3f, 0.0f, true), 2, false},
    // A whole sheet becomes a closed shell (its open edges close).
    {"offset_surface_sheet_to_shell", Offsetter, SmallGridWithRoom, Cells(Block(3, 0, 2, 0, 2)),
     OffsetSurfaceParameters(0.4f, 0.0f, true), 1, true},
    {"reduce_half_two_regions", Reducer, WavyGridWithRoom, Cells(Union(Block(8, 1, 3, 1, 3), Block(8, 5, 7, 4, 7))),
     ReduceParameters(0, 0.5f), 2, false},
    {"reduce_budget_uniform_three_caps", Reducer, SphereWithRoom, SphereCaps, ReduceParameters(1, 0.5f, 0), 3, false},
    {"reduce_max_deviation_uniform_metric", Reducer, WavyGridWithRoom, Cells(Block(8, 1, 6, 1, 6)),
     ReduceParameters(2, 0.5f, 0), 1, false},
    {"reduce_beside_nonmanifold_edges", Reducer, FinnedGridWithRoom, Cells(kFinRegions), ReduceParameters(0, 0.7f), 3,
     false},
    {"reduce_reaching_open_boundary", Reducer, WavyGridWithRoom, Cells(Block(8, 0, 3, 0, 3)),
     ReduceParameters(0, 0.6f), 1, false},
    {"remesh_two_regions_coarser", Remesher, WavyGridWithRoom, Cells(Union(Block(8, 1, 3, 1, 3), Block(8, 5, 7, 4, 7))),
     RemeshParameters(0, 0.3f), 2, false},
    {"remesh_sphere_caps_finer", Remesher, SphereWithRoom, SpherePoles, RemeshParameters(0, 0.4f), 2, false},
    {"remesh_target_length_with_band", Remesher, WavyGridWithRoom, Cells(Block(8, 1, 6, 1, 6)),
     RemeshParameters(2, 0.5f, 1.0f), 1, false},
    {"remesh_beside_nonmanifold_edges", Remesher, FinnedGridWithRoom, Cells(kFinRegions), RemeshParameters(1, 0.6f), 3,
     false},
    {"remesh_coarser_textured", Remesher, TexturedGrid, Cells(Block(8, 2, 5, 2, 5)), RemeshParameters(0, 0.2f), 1, false},
    {"remesh_linear_subdivision", Remesher, WavyGridWithRoom, Cells(Block(8, 3, 4, 3, 4)), RemeshParameters(3, 0.8f), 1,
     false},
    {"uv_free_boundary_two_regions_textured", UVGenerator, TexturedGridWithRoom,
     Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 4, 6))), UVParameters(0), 2, false},
    {"uv_rigid_beside_seam_textured", UVGenerator, TexturedGridWithRoom, Cells(Block(8, 3, 4, 2, 5)), UVParameters(1), 1, false},
    {"reduce_textured", Reducer, TexturedGrid, Cells(Block(8, 1, 6, 1, 6)), ReduceParameters(0, 0.5f), 1, false},
    // Replacement patches across each region's loop; the hole-filling types
    // keep the region and close the hole it surrounds.
    {"replace_base_fill", Replacer, WavyGridWithRoom, Cells(Block(8, 2, 5, 2, 5)), ReplaceParameters(0), 1, false},
    {"replace_refined_fill_two_regions", Replacer, WavyGridWithRoom,
     Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 4, 6, 4, 6))), ReplaceParameters(1), 2, false},
    {"replace_projected_fill", Replacer, WavyGridWithRoom, Cells(Block(8, 2, 5, 2, 5)), ReplaceParameters(2), 1, false},
    {"replace_smooth_poles", Replacer, SphereWithRoom, SpherePoles, ReplaceParameters(3), 2, false},
    {"replace_smooth_grid", Replacer, WavyGridWithRoom, Cells(Block(8, 2, 5, 2, 5)), ReplaceParameters(3), 1, false},
    {"replace_flat_minimal_without_hole", Replacer, WavyGridWithRoom, Cells(Block(8, 2, 5, 2, 5)), ReplaceParameters(4), 1,
     false},
    // Filling the hole removes its open edges.
    {"replace_flat_minimal_fills_hole", Replacer, HoledGridWithRoom, RingAroundHole, ReplaceParameters(4), 1, true},
    {"replace_flat_remeshed_fills_hole", Replacer, HoledGridWithRoom, RingAroundHole, ReplaceParameters(5), 1, true},
    {"replace_smooth_textured", Replacer, TexturedGrid, Cells(Block(8, 2, 5, 2, 5)), ReplaceParameters(3), 1, false},
    // The band closes the two facing stretches and opens the two gap edges.
    {"bridge_facing_sheets", Bridge, FacingSheetsWithRoom, FacingRows, JoinParameters(0.5f, false), 2, true},
    {"bridge_facing_sheets_unrefined", Bridge, FacingSheetsWithRoom, FacingRows, JoinParameters(0.0f, false), 2, true},
    {"bridge_two_spans_closest_wins", Bridge, FacingSheetsWithRoom, TwoStretches, JoinParameters(1.0f, true), 2, true},
    // A whole sheet: every loop edge open; the side facing the other
    // region's stretch is bridged.
    {"bridge_whole_sheet_along_its_facing_side", Bridge, FacingSheetsWithRoom,
     Cells(Union(SheetBlock(0, 0, 3, 0, 3), SheetBlock(1, 1, 2, 0, 0))), JoinParameters(0.5f, false), 2, true},
    {"handle_torus_inner_disks", Handle, TorusWithRoom, Cells(TorusInnerDisks()), JoinParameters(0.5f, false), 2, false},
    {"handle_torus_unrefined_flipped", Handle, TorusWithRoom, Cells(TorusInnerDisks()), JoinParameters(0.0f, true), 2, false},
    {"handle_sphere_poles", Handle, SphereWithRoom, SpherePoles, JoinParameters(1.0f, false), 2, false},
    // UV layer 0 carried: the regions keep their UV triangles, the new faces
    // have none.
    {"bridge_textured_sheets", Bridge, TexturedFacingSheetsWithRoom, FacingRows, JoinParameters(0.5f, false), 2, true},
    {"handle_textured_grid", Handle, TexturedGridWithRoom, Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6))),
     JoinParameters(0.5f, false), 2, false},
    // Two cups joined or welded at their rims into one closed shell (the
    // rims' open edges close).
    {"join_facing_cups", Joiner, FacingCups(0.3f, 16), CupRims(0.3f), NoParameters, 2, true},
    {"join_facing_cups_of_other_density", Joiner, FacingCups(0.3f, 12), CupRims(0.3f), NoParameters, 2, true},
    // The bands' UV triangles leave every layer with them; the result has none.
    {"join_textured_cups", Joiner, TexturedFacingCups(0.3f), CupRims(0.3f), NoParameters, 2, true},
    {"stitch_textured_cups", Stitcher, TexturedFacingCups(0.0f), CupRims(0.0f), NoParameters, 2, true},
    {"stitch_coincident_cups", Stitcher, FacingCups(0.0f, 16), CupRims(0.0f), NoParameters, 2, true},
    {"stitch_cups_within_tolerance", Stitcher, FacingCups(0.001f, 16), CupRims(0.001f), StitchTolerance(0.002f), 2,
     true},
    // Moved faces joined back by strips: the surface stays closed where it
    // was, except where a loop runs on the open boundary without the fix.
    {"transform_translate_one_region", FacesTransform, WavyGridWithRoom, Cells(Block(8, 2, 4, 2, 4)),
     TransformParameters(Wm4::Vector3f(0.0f, 0.0f, 1.0f), kUnitScale, kZAxis, 0.0f), 1, false},
    {"transform_rotate_two_regions_own_frames", FacesTransform, WavyGridWithRoom,
     Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 4, 6))),
     TransformParameters(kNoMove, kUnitScale, kZAxis, 25.0f, false, 0.5f), 2, false},
    {"transform_scale_three_caps_hardened", FacesTransform, SphereWithRoom, SphereCapsApart,
     TransformParameters(kNoMove, Wm4::Vector3f(1.3f, 1.3f, 0.6f), kZAxis, 0.0f, true, 0.8f), 3, false},
    {"transform_rotate_three_caps_own_frames", FacesTransform, SphereWithRoom, SphereCapsApart,
     TransformParameters(Wm4::Vector3f(0.0f, 0.0f, 0.4f), kUnitScale, Wm4::Vector3f(1.0f, 0.0f, 0.0f), 15.0f, false), 3,
     false},
    {"transform_translate_two_regions_textured", FacesTransform, TexturedGridWithRoom,
     Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6))),
     TransformParameters(Wm4::Vector3f(0.2f, 0.1f, 0.9f), kUnitScale, kZAxis, 0.0f), 2, false},
    {"transform_scale_one_region_textured", FacesTransform, TexturedGridWithRoom, Cells(Block(8, 2, 5, 2, 5)),
     TransformParameters(kNoMove, Wm4::Vector3f(0.5f, 0.5f, 1.0f), kZAxis, 10.0f, true, 0.3f), 1, false},
    // A ring around an unselected island: two loops, two strips.
    {"transform_ring_around_island", FacesTransform, WavyGridWithRoom, RingAroundIsland,
     TransformParameters(Wm4::Vector3f(0.1f, 0.0f, 0.7f), kUnitScale, kZAxis, 5.0f, true, 0.2f), 1, false},
    {"transform_open_boundary_strips", FacesTransform, WavyGridWithRoom, Cells(Block(8, 0, 1, 3, 4)),
     TransformParameters(Wm4::Vector3f(0.0f, 0.0f, 1.0f), kUnitScale, kZAxis, 0.0f), 1, true},
    {"transform_open_boundary_fixed", FacesTransform, WavyGridWithRoom, Cells(Block(8, 0, 1, 3, 4)),
     TransformParameters(Wm4::Vector3f(0.0f, 0.0f, 1.0f), kUnitScale, kZAxis, 0.0f, true, 0.0f, true), 1, false},
    // Fitted primitives added as shells beside their regions: the flat ones
    // bring open edges, the closed ones none.
    {"fit_squares_two_regions", PrimitiveFitter, WavyGridWithRoom,
     Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 4, 6))),
     FitParameters(0, false, Wm4::Vector3f(0.0f, 0.0f, 0.5f), Wm4::Vector3f(1.5f, 1.0f, 1.0f), 10.0f), 2, true},
    {"fit_spheres_three_caps", PrimitiveFitter, SphereWithRoom, SphereCapsApart, FitParameters(4, false), 3, false},
    {"fit_one_hull_three_caps", PrimitiveFitter, SphereWithRoom, SphereCapsApart,
     FitParameters(7, true, Wm4::Vector3f(0.0f, 0.3f, 0.0f)), 3, false},
    {"fit_disc_textured", PrimitiveFitter, TexturedGridWithRoom, Cells(Block(8, 2, 5, 2, 5)),
     FitParameters(5, false, kNoMove, kUnitScale, 30.0f), 1, true},
    {"fit_cylinders_turned_three_caps", PrimitiveFitter, SphereWithRoom, SphereCapsApart,
     FitParameters(2, false, kNoMove, kUnitScale, 30.0f), 3, false},
    {"fit_one_sweep_three_caps", PrimitiveFitter, SphereWithRoom, SphereCapsApart, FitParameters(6, true), 3, false},
    // Loop smoothing moves vertices and regroups the selections.
    {"smooth_two_regions", Smoother(2), WavyGrid14, Cells(Union(Block(14, 1, 3, 1, 2), Block(14, 10, 12, 10, 12))),
     SmoothParameters(false, 10), 2, false},
    {"smooth_reaching_open_boundary", Smoother(2), WavyGrid14,
     Cells(Union(Block(14, 0, 3, 3, 6), Block(14, 10, 13, 10, 13))), SmoothParameters(true, 10), 2, false},
    {"smooth_sphere_poles", Smoother(1), Sphere, SpherePoles, SmoothParameters(false, 5), 2, false},
    {"attract_remeshed_two_regions", Attract, BumpyCapWithRoom, CapBumps, AttractParameters(10.0f, 1), 2, false},
    {"attract_vertices_only", Attract, BumpyCapWithRoom, CapBumps, AttractParameters(10.0f, 0), 2, false},
    {"attract_remeshed_sharp_edges_offset_target", Attract, BumpyCapWithRoom, CapBumps,
     AttractParameters(10.05f, 1, true), 2, false},
    {"attract_remeshed_textured", Attract, TexturedBumpyCapWithRoom, CapBumps, AttractParameters(10.0f, 1), 2, false},
    // Variational moves: the regions and their zones move in place, or the
    // zones are remeshed and the regions replaced.
    {"variational_laplacian_two_regions", VariationalMove, WavyGrid,
     Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6))),
     MoveParameters([](MoveSettings& m) { m.vTranslation = Wm4::Vector3f(0.1f, 0.2f, 0.6f); }), 2, false},
    {"variational_arap_two_regions_own_frames", VariationalMove, WavyGrid,
     Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6))), MoveParameters([](MoveSettings& m) {
         m.nType = 1;
         m.vAxis = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
         m.fDegrees = 15.0f;
         m.bShared = false;
     }),
     2, false},
    {"variational_smooth_continuity_three_caps", VariationalMove, Sphere, SphereCapsApart,
     MoveParameters([](MoveSettings& m) {
         m.nType = 2;
         m.fFalloff = 0.0f;
         m.nContinuity = 1;
         m.vTranslation = Wm4::Vector3f(0.0f, 0.1f, 0.3f);
     }),
     3, false},
    {"variational_open_boundary_two_regions", VariationalMove, WavyGrid,
     Cells(Union(Block(8, 0, 1, 3, 4), Block(8, 6, 7, 3, 4))), MoveParameters([](MoveSettings& m) { m.nType = 0; }), 2,
     false},
    {"variational_open_boundary_held_smooth", VariationalMove, WavyGrid,
     Cells(Union(Block(8, 0, 1, 3, 4), Block(8, 6, 7, 3, 4))), MoveParameters([](MoveSettings& m) {
         m.nType = 2;
         m.bHold = true;
     }),
     2, false},
    {"variational_relaxed_refined_two_regions", VariationalMove, WavyGridWithRoom,
     Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6))), MoveParameters([](MoveSettings& m) {
         m.nType = 3;
         m.bRefine = true;
         m.vTranslation = Wm4::Vector3f(0.0f, 0.0f, 1.2f);
     }),
     2, false},
    {"variational_laplacian_refined_textured", VariationalMove, TexturedGridWithRoom,
     Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6))), MoveParameters([](MoveSettings& m) {
         m.bRefine = true;
         m.vTranslation = Wm4::Vector3f(0.0f, 0.0f, 1.2f);
     }),
     2, false},
    {"identity_uvs_carried_two_regions", Test(Options([](TestOptions& o) { o.bPreserveUVs = true; })), TexturedGrid,
     Cells(Union(Block(8, 2, 5, 2, 3), Block(8, 1, 2, 5, 6))), NoParameters, 2, false},
    {"identity_uvs_with_placed_images", Test(Options([](TestOptions& o) {
         o.bPreserveUVs = true;
         o.nBakeSize = 8;
     })),
     TexturedGrid, Cells(Union(Block(8, 2, 5, 2, 3), Block(8, 1, 2, 5, 6))), NoParameters, 2, false},
    {"identity_watchers_beside_nonmanifold_edges", Test(Options([](TestOptions& o) {
         o.bWatchers = true;
         o.bAllowBoundary = true;
     })),
     FinnedGrid, Cells(kFinRegions), NoParameters, 3, false},
    {"lift_watchers_three_caps", Test(Options([](TestOptions& o) {
         o.bWatchers = true;
         o.eEdit = EditKind::Lift;
     })),
     Sphere, SphereCaps, NoParameters, 3, false},
    {"keep_triangles_renumbered_spikes", Test(Options([](TestOptions& o) {
         o.bKeepROITriangles = true;
         o.eEdit = EditKind::Spikes;
     })),
     WavyGridWithRoom, Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 4, 6, 4, 6))), NoParameters, 2, true},
    {"move_vertices_with_follow_up", Test(Options([](TestOptions& o) {
         o.nChangeType = xgm::MultiComponentMeshEdit::MoveVertices;
         o.eEdit = EditKind::Lift;
         o.bFollowUp = true;
     })),
     WavyGrid, Cells(Union(Block(8, 1, 2, 1, 2), Block(8, 4, 6, 4, 6))), NoParameters, 2, false},
};

class OperatorConformance : public ::testing::TestWithParam<ConformanceRow>
{
};

TEST_P(OperatorConformance, CommitsASoundChangeThatUndoesAndRedoesExactly)
{
    const ConformanceRow& row = GetParam();
    xgm::GSurface surface;
    row.BuildFixture(surface);
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const MeshCounts countsBefore = CountEdges(mesh);
    const std::vector<unsigned char> before = StoredBytes(surface);
    const changetest::Snapshot snapBefore = changetest::TakeSnapshot(surface);

    std::unique_ptr<xgm::MultiComponentMeshEdit> pOp = row.MakeOperator();
    pOp->Initialize(&surface);
    ASSERT_TRUE(pOp->SetEditTriangles(row.Select(mesh)));
    ASSERT_EQ(pOp->GetROIs().size(), row.nRegions);
    for (const auto& roi : pOp->GetROIs()) {
        EXPECT_TRUE(roi.bValid);
    }
    row.SetParameters(*pOp);
    EXPECT_TRUE(pOp->Validate(false));

    xgm::SurfaceChange change;
    ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
    EXPECT_TRUE(MeshIsSound(mesh));
    EXPECT_TRUE(changetest::SurfaceIsConsistent(surface));
    const MeshCounts countsAfter = CountEdges(mesh);
    EXPECT_LE(countsAfter.nNonManifoldEdges, countsBefore.nNonManifoldEdges);
    if (!row.bMayOpenEdges) {
        EXPECT_EQ(countsAfter.nBoundaryEdges, countsBefore.nBoundaryEdges);
    }
    for (unsigned tID : pOp->GetOutputTriangles()) {
        EXPECT_TRUE(mesh.IsTriangle(tID)) << tID;
    }
    const std::vector<unsigned char> after = StoredBytes(surface);
    EXPECT_NE(after, before);

    change.Apply(surface, false, true);
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == snapBefore);
    EXPECT_EQ(StoredBytes(surface), before);
    change.Apply(surface, true, true);
    EXPECT_EQ(StoredBytes(surface), after);
    change.Apply(surface, false, true);
    EXPECT_EQ(StoredBytes(surface), before);
}

// Rows whose selection holds an invalid region or one the operator cannot
// join: the edit is not committed, the surface stays byte for byte as it was
// and no change is recorded.
struct RefusedRow
{
    const char* pName;
    std::function<std::unique_ptr<xgm::MultiComponentMeshEdit>()> MakeOperator;
    std::function<void(xgm::GSurface&)> BuildFixture;
    std::function<std::set<unsigned>(const xgm::VFTriangleMesh&)> Select;
    std::function<void(xgm::MultiComponentMeshEdit&)> SetParameters;
};

// Two disks on the torus's inner equator one cell apart: their one-rings overlap.
std::set<unsigned> TorusOverlappingRings(const xgm::VFTriangleMesh&)
{
    return Union(TorusCells(0, 1, 5, 6), TorusCells(3, 4, 5, 6));
}

const RefusedRow kRefusedRows[] = {
    // Region 1's band overlaps region 0's: region 1 is never edited.
    {"join_band_overlap", Joiner, FacingCups(0.3f, 16), NearbyRimStretches, NoParameters},
    // Region 1 has no open loop: nothing is joined, nothing committed.
    {"join_region_off_the_boundary", Joiner, FacingCups(0.3f, 16), RimAndMiddleRow, NoParameters},
    {"stitch_band_overlap", Stitcher, FacingCups(0.3f, 16), NearbyRimStretches, NoParameters},
    {"handle_band_overlap", Handle, TorusWithRoom, TorusOverlappingRings, JoinParameters(0.5f, false)},
    // Region 0's loop runs on the grid's open boundary.
    {"handle_loop_on_open_boundary", Handle, WavyGridWithRoom, Cells(Union(Block(8, 0, 1, 3, 4), Block(8, 5, 6, 3, 4))),
     JoinParameters(0.5f, false)},
    {"handle_second_loop_on_open_boundary", Handle, WavyGridWithRoom,
     Cells(Union(Block(8, 2, 3, 3, 4), Block(8, 6, 7, 3, 4))), JoinParameters(0.5f, false)},
};

class RefusedConformance : public ::testing::TestWithParam<RefusedRow>
{
};

TEST_P(RefusedConformance, LeavesTheSurfaceAndReportsFailure)
{
    const RefusedRow& row = GetParam();
    xgm::GSurface surface;
    row.BuildFixture(surface);
    const std::vector<unsigned char> before = StoredBytes(surface);
    std::unique_ptr<xgm::MultiComponentMeshEdit> pOp = row.MakeOperator();
    pOp->Initialize(&surface);
    ASSERT_TRUE(pOp->SetEditTriangles(row.Select(*surface.GetMesh())));
    ASSERT_EQ(pOp->GetROIs().size(), 2u);
    row.SetParameters(*pOp);
    pOp->Validate(false);
    xgm::SurfaceChange change;
    EXPECT_FALSE(pOp->ComputeSurfaceChange(change));
    EXPECT_TRUE(change.GetChanges().empty());
    EXPECT_TRUE(pOp->GetOutputTriangles().empty());
    EXPECT_EQ(StoredBytes(surface), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedConformance, ::testing::ValuesIn(kRefusedRows),
                         [](const ::testing::TestParamInfo<RefusedRow>& info) { return info.param.pName; });

INSTANTIATE_TEST_SUITE_P(Rows, OperatorConformance, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ConformanceRow>& info) { return info.param.pName; });

}  // namespace
