// What a slicer makes of the edit tools' results: each tool's edit is made
// by the operator the tool runs, on a model as users bring it (12-triangle
// boxes, one-row tubes of long thin triangles, a sphere exported in two
// halves a crack apart, a bumpy scan-like torus), its result objects are
// exported together through the program's STL export, read back by admesh
// and sliced by PrusaSlicer's command line with its default printer. One row
// per tool; the rows run where the programs are installed and skip with the
// reason where they are not.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FileCommandTestUtil.h"
#include "FennicTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/BoundaryBridge.h"
#include "Operators/BoundaryJoiner.h"
#include "Operators/BoundaryStitcher.h"
#include "Operators/MeshBoolean.h"
#include "Operators/MeshPlaneCut.h"
#include "Operators/SurfaceExtractor.h"
#include "Operators/SurfaceOffset.h"
#include "Operators/SurfaceReplacer.h"
#include "OutsideMeshTools.h"
#include "Parts/SolidPartMaker.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "UserModelMeshes.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"
#include "qtui/files/MeshExporter.h"
#include "sys/Config.h"

namespace {

using namespace fc;
using namespace fc::test;
using usermodels::V3;

using Surfaces = std::vector<std::shared_ptr<xgm::GSurface>>;

std::shared_ptr<xgm::GSurface> NewSurface(const std::function<void(xgm::VFTriangleMesh&)>& build)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    build(*pSurface->GetMesh());
    MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
    return pSurface;
}

std::shared_ptr<xgm::GSurface> Box(const V3& lo, const V3& hi)
{
    return NewSurface([&](xgm::VFTriangleMesh& m) { usermodels::AddCoarseBox(m, lo, hi); });
}

std::set<unsigned> All(const xgm::VFTriangleMesh& mesh)
{
    return mrtest::SelectWhere(mesh, [](const V3&) { return true; });
}

// The triangles of the mesh with the ids, as a surface of their own.
std::shared_ptr<xgm::GSurface> Piece(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& triangles)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    const std::vector<unsigned> vTriangles(triangles.begin(), triangles.end());
    MeshUtils::GetSubMesh(mesh, *pSurface->GetMesh(), vTriangles, nullptr, nullptr, false);
    return pSurface;
}

// Coarse boolean of two 12-triangle cubes 0-10 and 5-15, as the boolean
// tool runs it; the result replaces the first cube.
Surfaces Boolean(int nOperation)
{
    auto pA = Box(V3(0, 0, 0), V3(10, 10, 10));
    auto pB = Box(V3(5, 5, 5), V3(15, 15, 15));
    xgm::MeshBoolean op;
    op.SetOperationType(nOperation);
    op.SetSurfaceA(pA);
    op.SetSurfaceB(pB);
    op.SetFastPreview(true);
    op.SetTrackChanges(true);
    xgm::MeshChange change;
    if (!op.Validate() || !op.Validate_CompleteFastPreview() || !op.ComputeResultChange(change)) {
        return {};
    }
    change.Apply(*pA, true, true, false);
    return {pA};
}

// A region operator's edit of the selection committed onto the surface.
bool Commit(xgm::MultiComponentMeshEdit& op)
{
    xgm::SurfaceChange change;
    return op.Validate(false) && op.ComputeSurfaceChange(change);
}

// Join of the facing rims of two cups 4 apart (the two rims of one tube face
// each other through the tube, and the joiner refuses them).
Surfaces JoinCupRims()
{
    auto pSurface = NewSurface([](xgm::VFTriangleMesh& m) {
        usermodels::AddCup(m, 5.0f, 8.0f, 16, 4, 0.0f, true);
        usermodels::AddCup(m, 5.0f, 8.0f, 16, 4, 12.0f, false);
    });
    xgm::BoundaryJoiner op;
    op.Initialize(pSurface.get());
    if (!op.SetEditTriangles(mrtest::SelectWhere(*pSurface->GetMesh(),
                                                 [](const V3& c) { return c.Z() > 6.0f && c.Z() < 14.0f; })) ||
        !Commit(op)) {
        return {};
    }
    return {pSurface};
}

Surfaces BridgeStackedSheets()
{
    auto pSurface = NewSurface([](xgm::VFTriangleMesh& m) {
        usermodels::AddPatch(m, 0, 0, 0, 10, 2, true);
        usermodels::AddPatch(m, 0, 0, 5, 10, 2, false);
    });
    xgm::BoundaryBridge op;
    op.Initialize(pSurface.get());
    if (!op.SetEditTriangles(All(*pSurface->GetMesh())) || !Commit(op)) {
        return {};
    }
    return {pSurface};
}

Surfaces WeldCrack()
{
    auto pSurface = NewSurface([](xgm::VFTriangleMesh& m) { usermodels::AddCrackedSphere(m, 0.002f); });
    xgm::BoundaryStitcher op;
    op.Initialize(pSurface.get());
    if (!op.SetEditTriangles(
            mrtest::SelectWhere(*pSurface->GetMesh(), [](const V3& c) { return std::fabs(c.Z()) < 2.0f; }))) {
        return {};
    }
    op.SetTolerance(op.CrackTolerance());
    if (!Commit(op)) {
        return {};
    }
    return {pSurface};
}

// Every face of a coarse box cut at y = 5 (the face-selection plane cut).
Surfaces PlaneCut(int nCutType)
{
    auto pSurface = Box(V3(0, 0, 0), V3(10, 10, 10));
    xgm::MeshPlaneCut op;
    op.SetSurface(pSurface);
    op.SetTriangleSet(All(*pSurface->GetMesh()));
    op.SetPlane(xgm::Frame3f(Wm4::Vector3f(5, 5, 5), Wm4::Vector3f::UNIT_X, Wm4::Vector3f::UNIT_Z,
                             -Wm4::Vector3f::UNIT_Y));
    op.SetCutType(nCutType);
    op.SetFillType(xgm::MeshPlaneCut::FillRemeshed);
    op.SetFastMode(false);
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    if (!op.Validate() || !op.GetChange(pChange, nullptr, nullptr)) {
        return {};
    }
    return {pSurface};
}

// The top face of a coarse box offset by 3 (Ctrl+D's default brought onto
// the slider is larger; 3 keeps the box's proportions) with "Connected" on:
// the face is replaced by its offset copy with walls down to the box. (Off,
// the copy is a separate sheet beside the closed box, no solid to print.)
Surfaces OffsetBoxFace()
{
    auto pSurface = Box(V3(0, 0, 0), V3(10, 10, 10));
    xgm::SurfaceOffset op;
    op.Initialize(pSurface.get());
    if (!op.SetEditTriangles(mrtest::SelectWhere(*pSurface->GetMesh(), [](const V3& c) { return c.Z() > 9.99f; }))) {
        return {};
    }
    op.InitializeParameters();
    op.SetOffset(3.0f);
    op.SetConnected(true);
    if (!Commit(op)) {
        return {};
    }
    return {pSurface};
}

// Extract on the top face of a coarse box: the extracted piece becomes an
// object of its own beside the box. The piece is a copy of the face moved
// off it, a sheet with the face's border open (see SliceRow::nSheetOpenEdges).
Surfaces ExtractBoxFace()
{
    auto pSurface = Box(V3(0, 0, 0), V3(10, 10, 10));
    xgm::SurfaceExtractor op;
    op.Initialize(pSurface.get());
    if (!op.SetEditTriangles(mrtest::SelectWhere(*pSurface->GetMesh(), [](const V3& c) { return c.Z() > 9.99f; }))) {
        return {};
    }
    op.InitializeParameters();
    op.SetOffset(3.0f);
    if (!Commit(op)) {
        return {};
    }
    const std::set<unsigned>& piece = op.GetOutputTriangles();
    std::set<unsigned> box = All(*pSurface->GetMesh());
    for (unsigned tID : piece) {
        box.erase(tID);
    }
    return {Piece(*pSurface->GetMesh(), box), Piece(*pSurface->GetMesh(), piece)};
}

// Erase & Fill of a painted patch of a bumpy 50k-triangle torus (smooth fill).
Surfaces EraseAndFillTorus()
{
    auto pSurface = NewSurface([](xgm::VFTriangleMesh& m) { usermodels::AddBumpyTorus(m, 250, 100); });
    const std::vector<unsigned> vPainted = usermodels::PaintedDisc(*pSurface->GetMesh(), V3(26, 0, 0), 3.0f);
    xgm::SurfaceReplacer op;
    op.Initialize(pSurface.get());
    if (!op.SetEditTriangles(std::set<unsigned>(vPainted.begin(), vPainted.end()))) {
        return {};
    }
    op.ResetParameters();
    op.SetReplaceType(xgm::SurfaceReplacer::SmoothFillPatch);
    if (!Commit(op)) {
        return {};
    }
    return {pSurface};
}

// Convert to Solid Part on three faces of a coarse box: the stored part.
Surfaces SolidPartOfBoxFaces()
{
    auto pSurface = Box(V3(0, 0, 0), V3(10, 10, 10));
    xgm::SolidPartMaker maker;
    if (!maker.SetSurface(pSurface.get()) ||
        !maker.SetSelection(mrtest::SelectWhere(*pSurface->GetMesh(), [](const V3& c) {
            return c.X() > 9.99f || c.Y() > 9.99f || c.Z() > 9.99f;
        })) ||
        !maker.Validate() || !maker.IsClosed()) {
        return {};
    }
    auto pPart = std::make_shared<xgm::GSurface>();
    pPart->GetMesh()->Copy(*maker.GetSurface().GetMesh(), false);
    return {pPart};
}

struct SliceRow
{
    const char* pName;
    std::function<Surfaces()> make;
    // A fault of the tool that keeps its result from being a closed model a
    // slicer reads: the row says what was found and skips with it, until
    // the fault is mended.
    const char* pKnownFault = nullptr;
    // Above 0: the last result is by design an open sheet with this many
    // open edges (Extract's copy); it is exported on its own, and the other
    // results are read by admesh and sliced.
    int nSheetOpenEdges = 0;
};

const SliceRow kSliceRows[] = {
    {"boolean_union", [] { return Boolean(xgm::MeshBoolean::Union); }},
    {"boolean_difference", [] { return Boolean(xgm::MeshBoolean::Difference); }},
    {"boolean_intersection", [] { return Boolean(xgm::MeshBoolean::Intersection); }},
    {"join_cup_rims", JoinCupRims},
    {"bridge_stacked_sheets", BridgeStackedSheets},
    {"weld_boundaries_crack", WeldCrack},
    {"plane_cut_remeshed_fill", [] { return PlaneCut(xgm::MeshPlaneCut::CutDiscardHalf); }},
    {"plane_cut_keep_both", [] { return PlaneCut(xgm::MeshPlaneCut::CutKeepBoth); }},
    {"offset_box_face", OffsetBoxFace},
    {"extract_object", ExtractBoxFace, nullptr, 4},
    {"erase_and_fill_torus", EraseAndFillTorus},
    {"solid_part", SolidPartOfBoxFaces},
};

class ToolResultSlices : public ::testing::TestWithParam<SliceRow>
{
protected:
    void SetUp() override
    {
        FileTestApplication();
        Config::GetInstance()->SetUpDirection(0);
        m_sFolder = NewTestFolder();
    }

    FakeFileHost m_Host;
    ScriptedBoxes m_Boxes;
    QString m_sFolder;
};

TEST_P(ToolResultSlices, TheExportedResultIsReadByAdmeshAndSlicedByPrusaSlicer)
{
    const bool bAdmesh = !outsidetools::FindProgram("admesh").empty();
    const bool bSlicer = !outsidetools::FindProgram("prusa-slicer").empty();
    if (!bAdmesh && !bSlicer) {
        GTEST_SKIP() << "neither admesh nor prusa-slicer is installed (Debian packages admesh, prusa-slicer): "
                        "the results were not checked by a slicer";
    }
    const SliceRow& row = GetParam();
    xgm::DebugOutputCapture quiet;
    const Surfaces vResult = row.make();
    if (row.pKnownFault != nullptr && vResult.empty()) {
        std::cout << "[ SLICED   ] " << row.pName << ": no result to slice\n";
        GTEST_SKIP() << "known fault: " << row.pKnownFault;
    }
    ASSERT_FALSE(vResult.empty()) << "the tool's edit was made";
    std::vector<std::string> vFaults;

    // The result objects, closed and manifold, exported together as one
    // binary STL as Export does.
    Scene& scene = *m_Host.pContext->GetScene();
    MeshExporter::ObjectList vObjects;
    long nTriangles = 0, nShells = 0;
    for (size_t k = 0; k < vResult.size(); ++k) {
        const std::shared_ptr<xgm::GSurface>& pSurface = vResult[k];
        const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        const mrtest::MeshCounts counts = mrtest::CountEdges(mesh);
        if (row.nSheetOpenEdges > 0 && k + 1 == vResult.size()) {
            // The open sheet the tool makes by design: exactly its border
            // open, read on its own.
            if (counts.nBoundaryEdges != row.nSheetOpenEdges || counts.nNonManifoldEdges != 0) {
                vFaults.push_back("the sheet has " + std::to_string(counts.nBoundaryEdges) + " open and " +
                                  std::to_string(counts.nNonManifoldEdges) + " non-manifold edges, not " +
                                  std::to_string(row.nSheetOpenEdges) + " open");
            }
            auto pSheet = std::make_shared<MeshSO>();
            pSheet->SetSurface(pSurface);
            scene.AddSceneObject(pSheet, false);
            const QString sSheet =
                m_sFolder + QStringLiteral("/") + QString::fromLatin1(row.pName) + QStringLiteral("_sheet.stl");
            std::string sSheetError;
            ASSERT_EQ(MeshExporter(m_Host).ExportObjects(sSheet, {pSheet}, true, false, sSheetError, true),
                      MeshExporter::Written)
                << sSheetError;
            // admesh repairs solids and takes a two-facet sheet for an empty
            // file, so the sheet's binary STL is checked by its size.
            const qint64 nExpected = 84 + 50 * static_cast<qint64>(mesh.GetTriangleCount());
            if (QFileInfo(sSheet).size() != nExpected) {
                vFaults.push_back("the sheet's STL has " + std::to_string(QFileInfo(sSheet).size()) + " bytes, not " +
                                  std::to_string(nExpected));
            }
            continue;
        }
        if (counts.nBoundaryEdges != 0 || counts.nNonManifoldEdges != 0) {
            vFaults.push_back(std::to_string(counts.nBoundaryEdges) + " open and " +
                              std::to_string(counts.nNonManifoldEdges) + " non-manifold edges");
        }
        nTriangles += static_cast<long>(mesh.GetTriangleCount());
        nShells += usermodels::CountShells(mesh);
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        scene.AddSceneObject(pObject, false);
        vObjects.push_back(pObject);
    }
    const QString sPath = m_sFolder + QStringLiteral("/") + QString::fromLatin1(row.pName) + QStringLiteral(".stl");
    std::string sError;
    ASSERT_EQ(MeshExporter(m_Host).ExportObjects(sPath, vObjects, true, false, sError, true), MeshExporter::Written)
        << sError;

    if (bAdmesh) {
        const outsidetools::AdmeshReport admesh = outsidetools::RunAdmesh(sPath.toStdString());
        if (!admesh.bRead || admesh.nFacets != nTriangles || admesh.nParts != nShells) {
            vFaults.push_back("admesh read " + std::to_string(admesh.nFacets) + " facets in " +
                              std::to_string(admesh.nParts) + " parts (" + std::to_string(nTriangles) +
                              " triangles in " + std::to_string(nShells) + " shells exported):\n" +
                              admesh.run.sOutput);
        }
    } else {
        std::cout << "[ NOTE     ] admesh is not installed: " << row.pName << " was not read by it\n";
    }
    if (bSlicer) {
        const outsidetools::SliceReport slice = outsidetools::RunPrusaSlicer(
            sPath.toStdString(), (sPath + QStringLiteral(".gcode")).toStdString(),
            (m_sFolder + QStringLiteral("/prusa-slicer-settings")).toStdString());
        ASSERT_TRUE(slice.run.bStarted);
        EXPECT_FALSE(slice.run.bTimedOut);
        if (!slice.bSliced) {
            vFaults.push_back("PrusaSlicer did not slice it (exit " + std::to_string(slice.run.nExitCode) + "):\n" +
                              slice.run.sOutput);
        }
        std::cout << "[ SLICED   ] " << row.pName << ": " << (slice.bSliced ? "yes" : "no") << "\n";
    } else {
        std::cout << "[ SKIPPED  ] prusa-slicer is not installed (Debian package prusa-slicer): " << row.pName
                  << " was not sliced\n";
    }
    std::string sFaults;
    for (const std::string& sFault : vFaults) {
        sFaults += "\n  " + sFault;
    }
    if (row.pKnownFault != nullptr && !vFaults.empty()) {
        GTEST_SKIP() << "known fault: " << row.pKnownFault << sFaults;
    }
    EXPECT_TRUE(vFaults.empty()) << "the result is not a closed model the slicer reads:" << sFaults;
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolResultSlices, ::testing::ValuesIn(kSliceRows),
                         [](const ::testing::TestParamInfo<SliceRow>& info) { return std::string(info.param.pName); });

}  // namespace
