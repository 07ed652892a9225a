// The smoothing brush headless: strokes driven by rays under a fixed camera
// on small grids, the frozen cases (strength 0, held boundary), boundary
// vertices moving along the boundary only, the wheel, key and right-drag
// limits, one undo step per stroke, the reset, the brush settings record
// through the settings file and the area weights of a degenerate strip.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

#include "BrushTools/SmoothBrushTool_InternalBrushOp.h"
#include "SceneGraph/MeshSO.h"
#include "SingleMeshToolRig.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"
#include "libgui/toolui/brushes/SmoothBrushTool.h"

namespace {

using fc::SmoothBrushTool;
using Wm4::Vector3f;

constexpr unsigned kSmoothBrush = 33;


Vector3f Position(const fc::MeshSO& object, unsigned vID)
{
    Vector3f p;
    object.GetSurface()->GetMesh()->GetVertex(vID, p);
    return p;
}

// An n x n grid of cells of size h in the plane z = 0 from the origin, each
// vertex lifted by height(i, j).
template <typename Height>
std::shared_ptr<fc::MeshSO> GridObject(unsigned n, float h, Height height)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            mesh.AppendVertex(Vector3f(static_cast<float>(i) * h, static_cast<float>(j) * h, height(i, j)));
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            const unsigned v = j * (n + 1) + i;
            mesh.AppendTriangle(v, v + 1, v + n + 2);
            mesh.AppendTriangle(v, v + n + 2, v + n + 1);
        }
    }
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// A unit square of 20 x 20 cells with a fixed pattern of bumps.
std::shared_ptr<fc::MeshSO> NoisyPlane()
{
    return GridObject(20, 0.05f, [](unsigned i, unsigned j) {
        return 0.01f * static_cast<float>(static_cast<int>((i * 7 + j * 13) % 5) - 2);
    });
}

class SmoothBrushRig : public fc::test::SingleMeshToolRig<SmoothBrushTool, kSmoothBrush>
{
protected:
    void SetUp() override
    {
        SingleMeshToolRig::SetUp();
        LookAt(0.5f, 0.5f);
    }

    static fc::MouseEvent LeftAt(float x, float y)
    {
        fc::MouseEvent event(0.0f, 0.0f);
        event.bLeft = true;
        event.bRayValid = true;
        event.vRayOrigin = Vector3f(x, y, 5.0f);
        event.vRayDirection = Vector3f(0.0f, 0.0f, -1.0f);
        return event;
    }

    // Press at (x, y), the given number of frames, release.
    void Stroke(float x, float y, int nFrames = 3)
    {
        ASSERT_EQ(m_pTool->OnMouseDown(LeftAt(x, y)).nCode, fc::InteractionResult::Capture);
        for (int k = 0; k < nFrames; ++k) {
            m_pTool->PreRenderUpdate();
        }
        m_pTool->OnMouseUp(LeftAt(x, y));
    }

};

double RMSHeight(const fc::MeshSO& object)
{
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    double dSum = 0.0;
    int n = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p;
        mesh.GetVertex(*it, p);
        dSum += static_cast<double>(p.Z()) * p.Z();
        ++n;
    }
    return std::sqrt(dSum / n);
}

TEST_F(SmoothBrushRig, AStrokeFlattensTheBumpsUnderTheBrushAsOneUndoStep)
{
    ASSERT_NE(Start(NoisyPlane()), nullptr);
    EXPECT_EQ(m_pTool->GetStrength(), 0.5f);
    EXPECT_TRUE(m_pTool->GetHoldBoundary());
    const std::vector<unsigned char> vBefore = Record();
    const double dBefore = RMSHeight(*m_pObject);
    Stroke(0.5f, 0.5f);
    EXPECT_FALSE(m_pTool->IsStrokeActive());
    EXPECT_LT(RMSHeight(*m_pObject), dBefore);
    const std::vector<unsigned char> vFirst = Record();

    // A second stroke elsewhere is a step of its own.
    Stroke(0.3f, 0.6f);
    ASSERT_NE(Record(), vFirst);
    m_pHistory->Undo(false);
    EXPECT_EQ(Record(), vFirst);
    m_pHistory->Undo(false);
    EXPECT_EQ(Record(), vBefore);
}

TEST_F(SmoothBrushRig, StrengthZeroFreezesEveryVertexAndRecordsNothing)
{
    ASSERT_NE(Start(NoisyPlane()), nullptr);
    m_pTool->SetStrength(0.0f);
    ASSERT_EQ(m_pTool->GetStrength(), 0.0f);
    m_pHistory->PushInteractionGuard();
    const std::vector<unsigned char> vBefore = Record();
    Stroke(0.5f, 0.5f);
    EXPECT_EQ(Record(), vBefore);
    EXPECT_TRUE(m_pTool->GetModifiedVertices().empty());
}

TEST_F(SmoothBrushRig, BoundaryVerticesStayWhenHeldAndOtherwiseFollowOnlyTheBoundary)
{
    // The edge y = 0 is bumpy in z, the rest flat: an average over all
    // neighbours would pull a boundary vertex inwards (y > 0).
    struct Row
    {
        bool bHold;
        bool bBoundaryMoves;
    };
    for (const Row& row : {Row{true, false}, Row{false, true}}) {
        SCOPED_TRACE(row.bHold ? "held" : "free");
        SetUp();
        ASSERT_NE(Start(GridObject(20, 0.05f,
                                   [](unsigned i, unsigned j) { return j == 0 ? 0.02f * (i % 2 == 0 ? 1.f : -1.f) : 0.f; })),
                  nullptr);
        m_pTool->SetStrength(1.0f);
        m_pTool->SetHoldBoundary(row.bHold);
        std::vector<Vector3f> vBefore;
        for (unsigned i = 0; i <= 20; ++i) {
            vBefore.push_back(Position(*m_pObject, i));
        }
        Stroke(0.5f, 0.02f);
        bool bMoved = false;
        for (unsigned i = 4; i <= 16; ++i) {
            const Vector3f p = Position(*m_pObject, i);
            EXPECT_EQ(p.Y(), 0.0f) << "vertex " << i << " stays on the boundary line";
            bMoved = bMoved || p != vBefore[i];
        }
        EXPECT_EQ(bMoved, row.bBoundaryMoves);
        TearDown();
    }
}

TEST_F(SmoothBrushRig, TheWheelAndTheKeysStopAtTheLimits)
{
    ASSERT_NE(Start(NoisyPlane()), nullptr);
    struct Row
    {
        float fStart;
        float fAmount;
        float fExpected;
    };
    for (const Row& row : {Row{0.99f, 1.0f, 1.0f}, Row{0.01f, -1.0f, 0.0f}, Row{0.5f, 1.0f, 0.52f}}) {
        m_pTool->SetStrength(row.fStart);
        fc::SlideEvent wheel(row.fAmount);
        wheel.bCtrl = true;
        EXPECT_EQ(m_pTool->OnMouseWheel(wheel).nCode, fc::InteractionResult::Handled);
        EXPECT_FLOAT_EQ(m_pTool->GetStrength(), row.fExpected) << row.fStart;
    }

    m_pTool->SetSize(100.0f);
    EXPECT_FLOAT_EQ(m_pTool->GetSize(), 3.2f);
    m_pTool->OnMouseWheel(fc::SlideEvent(1.0f));
    EXPECT_FLOAT_EQ(m_pTool->GetSize(), 3.2f);
    EXPECT_EQ(m_pTool->OnKeyEvent(fc::KeyEvent(']')).nCode, fc::InteractionResult::Handled);
    EXPECT_FLOAT_EQ(m_pTool->GetSize(), 3.2f);
    m_pTool->SetSize(0.0f);
    EXPECT_FLOAT_EQ(m_pTool->GetSize(), 0.00016f);
    m_pTool->OnMouseWheel(fc::SlideEvent(-1.0f));
    EXPECT_FLOAT_EQ(m_pTool->GetSize(), 0.00016f);
    m_pTool->OnKeyEvent(fc::KeyEvent('['));
    EXPECT_FLOAT_EQ(m_pTool->GetSize(), 0.00016f);
    EXPECT_EQ(m_pTool->OnKeyEvent(fc::KeyEvent('x')).nCode, fc::InteractionResult::NotHandled);
}

TEST_F(SmoothBrushRig, ARightDragChangesTheStrengthLiveWithinItsRange)
{
    ASSERT_NE(Start(NoisyPlane()), nullptr);
    auto right = [](float x, float y) {
        fc::MouseEvent event(x, y);
        event.bRight = true;
        return event;
    };
    ASSERT_EQ(m_pTool->OnMouseDown(right(100.0f, 100.0f)).nCode, fc::InteractionResult::Capture);
    m_pTool->OnMouseDrag(right(150.0f, 100.0f));
    m_pTool->OnMouseDrag(right(200.0f, 100.0f));
    EXPECT_NEAR(m_pTool->GetStrength(), 0.7f, 1e-5f);
    m_pTool->OnMouseDrag(right(-2000.0f, 100.0f));
    EXPECT_FLOAT_EQ(m_pTool->GetStrength(), 0.0001f);
    EXPECT_EQ(m_pTool->OnMouseUp(right(-2000.0f, 100.0f)).nCode, fc::InteractionResult::Handled);
}

TEST_F(SmoothBrushRig, ResetRestoresTheStrengthAndKeepsTheSize)
{
    ASSERT_NE(Start(NoisyPlane()), nullptr);
    m_pTool->SetStrength(0.9f);
    m_pTool->SetSize(0.4f);
    m_pTool->ResetToDefaults();
    EXPECT_EQ(m_pTool->GetStrength(), 0.5f);
    EXPECT_FLOAT_EQ(m_pTool->GetSize(), 0.4f);
    m_pTool->SetHoldBoundary(false);
    m_pTool->SetWeightMode(1);
    m_pTool->ResetSmoothBrushDefaults();
    EXPECT_TRUE(m_pTool->GetHoldBoundary());
    EXPECT_EQ(m_pTool->GetWeightMode(), 0);
}

TEST_F(SmoothBrushRig, StrengthAndHoldBoundaryGoThroughTheSettingsFileTheWeightModeDoesNot)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sFile = folder.filePath("settings.ini");
    // The program's own brush settings, which know the smoothing brush's record.
    const std::shared_ptr<fc::PersistentBrushSettingsManager> pProgram =
        fc::PersistentBrushSettingsManager::GetSharedInstance();
    m_pSettings = pProgram;
    m_pManager->SetBrushSettingsManager(pProgram);
    ASSERT_NE(Start(NoisyPlane()), nullptr);
    m_pTool->SetStrength(0.25f);
    m_pTool->SetHoldBoundary(false);
    m_pTool->SetWeightMode(1);
    {
        QSettings settings(sFile, QSettings::IniFormat);
        pProgram->SaveSettings(settings);
    }
    {
        QSettings settings(sFile, QSettings::IniFormat);
        EXPECT_FLOAT_EQ(settings.value("BrushSettings/FC_InternalSmoothBrushOp/fStrength").toFloat(), 0.25f);
        EXPECT_FALSE(settings.value("BrushSettings/FC_InternalSmoothBrushOp/bHoldBoundary", true).toBool());
        settings.beginGroup("BrushSettings/FC_InternalSmoothBrushOp");
        for (const QString& sKey : settings.childKeys()) {
            EXPECT_FALSE(sKey.contains("eight", Qt::CaseInsensitive)) << sKey.toStdString();
        }
    }

    // A fresh record, then the file read back, as the next start does.
    const auto pOperation = std::make_shared<fc::SmoothBrushTool_InternalBrushOp>();
    xgm::BrushSettings defaults;
    pOperation->GetDefaultSettings(defaults);
    pProgram->SetSettings(pOperation, defaults);
    {
        QSettings settings(sFile, QSettings::IniFormat);
        pProgram->RestoreSettings(settings);
    }
    SmoothBrushTool next;
    next.SetToolManager(m_pManager);
    EXPECT_FLOAT_EQ(next.GetStrength(), 0.25f);
    EXPECT_FALSE(next.GetHoldBoundary());
    EXPECT_EQ(next.GetWeightMode(), 0);
    pProgram->SetSettings(pOperation, defaults);
}

TEST_F(SmoothBrushRig, AreaWeightsOfAStripWithoutAreaActAsFactorOne)
{
    // The brush is placed and its region mapped on the grid; then every
    // vertex is laid onto the x axis, unevenly spaced: every triangle has its
    // corners on one line and no vertex has a mixed Voronoi area. The weights
    // fall back to factor 1 and the brush still moves the vertices, to
    // finite places on the line.
    ASSERT_NE(Start(GridObject(20, 0.05f, [](unsigned, unsigned) { return 0.0f; })), nullptr);
    m_pTool->SetWeightMode(1);
    m_pTool->SetStrength(1.0f);
    m_pTool->SetHoldBoundary(false);
    ASSERT_EQ(m_pTool->OnMouseMove(LeftAt(0.5f, 0.5f)).nCode, fc::InteractionResult::Handled);
    m_pTool->PreRenderUpdate();
    ASSERT_TRUE(m_pTool->IsRegionMapped());
    xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p;
        mesh.GetVertex(*it, p);
        mesh.SetVertex(*it, Vector3f(p.X() + 0.01f * static_cast<float>(*it % 3), 0.0f, 0.0f));
    }
    const std::vector<unsigned char> vBefore = Record();
    ASSERT_TRUE(m_pTool->ApplyBrush());
    EXPECT_FALSE(m_pTool->GetModifiedVertices().empty());
    EXPECT_NE(Record(), vBefore);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p;
        mesh.GetVertex(*it, p);
        EXPECT_TRUE(std::isfinite(p.X()) && p.Y() == 0.0f && p.Z() == 0.0f) << *it;
    }
}

}  // namespace
