// The transform tool renderer against the GL recorder: the model-view matrix
// each object renderer draws under, the second pass of fixed-size objects, and
// the surface shader's "world_up" during and after the pass.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "EditTools/TransformSOTool.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/PivotSO.h"
#include "SceneTestUtil.h"
#include "StateRecordingRenderer.h"
#include "libgui/renderers/SORenderer.h"
#include "libgui/renderers/transform/TransformSOToolRenderer.h"

namespace fc {
namespace {

using Wm4::Matrix3f;
using Wm4::Vector3f;
// Sixteen values in OpenGL's column-major order: row r of column c is at index 4·c + r, so the
// translation is in elements 12 to 14.
typedef std::array<double, 16> GLMatrix;

/// Records the model-view matrix and the shader's "world_up" at each draw.
class RecordingSORenderer : public SORenderer
{
public:
    // Takes a callback instead of drawing. It runs inside Render, at the point where a real
    // renderer would issue its draw, and so sees the matrix and shader values in force for this
    // object.
    RecordingSORenderer(const std::shared_ptr<SceneObject>& pObject, bool bFixedSize,
                        std::function<void()> onRender)
        : SORenderer(pObject), m_bFixedSize(bFixedSize), m_OnRender(std::move(onRender))
    {
    }
    // These renderers are handed to the tool renderer directly, so no clone is offered.
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>&) override { return nullptr; }
    void Render(Renderer*, const SORenderFlags*) override { m_OnRender(); }
    // Decides how the tool renderer treats the object: true sends it to the pass that leaves out
    // the scale.
    bool IsFixedSize() override { return m_bFixedSize; }

private:
    bool m_bFixedSize;
    std::function<void()> m_OnRender;
};

// Applies the matrix to a point with w = 1. The bottom row is not read, so this holds for affine
// matrices and does no perspective division.
Vector3f Apply(const GLMatrix& m, const Vector3f& p)
{
    Vector3f q;
    for (int r = 0; r < 3; ++r) {
        q[r] = static_cast<float>(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
    }
    return q;
}

void ExpectNear(const Vector3f& a, const Vector3f& b, float fTol = 1e-4f)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], b[i], fTol) << "component " << i;
    }
}

// A quarter turn about Z, given row by row: X goes to Y, and Y goes to -X.
const Matrix3f kQuarterZ(0, -1, 0, 1, 0, 0, 0, 0, 1);

// Prepares a surface shader with a known up vector and an active tool over a box and a pivot. Each
// test sets the tool's transform, calls Render on a renderer from MakeRenderer, and reads the
// logs.
class TransformSOToolRendererTest : public test::RecordingGLTest
{
protected:
    void SetUp() override
    {
        // The base class sets up the GL recorder first, as the tests read their matrices from it.
        test::RecordingGLTest::SetUp();
        m_pSurfaceShader = std::make_shared<Shader>("surface");
        m_pSurfaceShader->AddParameter("world_up", ShaderParameter::Vec3Type);
        const float vUp[3] = {0.0f, 1.0f, 0.0f};
        m_pSurfaceShader->SetFloatVectorParameter("world_up", vUp);
        // Makes the shader known to this renderer's manager. The last test uses a second renderer
        // without this step to get the case with no surface shader.
        m_Renderer.GetShaderManager()->RegisterDefaultShader(m_pSurfaceShader, 6);

        // The one mesh object's frame is where the tool starts: the box's centre.
        m_pBox->SetFrame(xgm::Frame3f(Vector3f(1.0f, 1.0f, 1.0f)), false);
        m_pTool->SetObjects({m_pBox}, {m_pPivot});
        m_pTool->Activate();
    }

    // Reads the value stored in the shader now, so the same helper serves during a draw and after
    // the pass.
    Vector3f WorldUp() const
    {
        const float* f = m_pSurfaceShader->GetParameters().at("world_up").fValues;
        return Vector3f(f[0], f[1], f[2]);
    }

    /// A renderer over the box (drawn first) and the pivot (fixed size).
    std::shared_ptr<TransformSOToolRenderer> MakeRenderer()
    {
        // Builds a callback for one object. The matrix goes to that object's own log, while the up
        // vector goes to a log shared by both. The callbacks keep pointers into the fixture, which
        // outlives the renderers made here.
        auto record = [this](std::vector<GLMatrix>* pLog) {
            return [this, pLog] {
                pLog->push_back(m_Rec.CurrentMatrix(GL_MODELVIEW));
                m_vUps.push_back(WorldUp());
            };
        };
        std::vector<std::shared_ptr<SORenderer>> v = {
            std::make_shared<RecordingSORenderer>(m_pPivot, true, record(&m_vPivotDraws)),
            std::make_shared<RecordingSORenderer>(m_pBox, false, record(&m_vBoxDraws)),
        };
        return std::make_shared<TransformSOToolRenderer>(m_pTool, v);
    }

    test::StateRecordingRenderer m_Renderer{std::make_shared<xgm::Camera>()};
    std::shared_ptr<Shader> m_pSurfaceShader;
    // Spans 0 to 2 on each axis, so its centre is (1, 1, 1), the point the tests scale and turn
    // about.
    std::shared_ptr<MeshSO> m_pBox = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    std::shared_ptr<PivotSO> m_pPivot = [] {
        auto p = std::make_shared<PivotSO>();
        p->SetFrame(xgm::Frame3f(Vector3f(1.5f, 1.0f, 1.0f)));  // inside the box: centre (1, 1, 1)
        return p;
    }();
    std::shared_ptr<TransformSOTool> m_pTool = std::make_shared<TransformSOTool>();
    std::vector<GLMatrix> m_vBoxDraws;
    std::vector<GLMatrix> m_vPivotDraws;
    std::vector<Vector3f> m_vUps;
};

// Without a transform the pass may not disturb anything: both matrices are the identity, and stack
// and shader are left as they were.
TEST_F(TransformSOToolRendererTest, TheIdentityDrawsTheObjectsAsTheyAre)
{
    MakeRenderer()->Render(&m_Renderer);
    ASSERT_EQ(m_vBoxDraws.size(), 1u);
    ASSERT_EQ(m_vPivotDraws.size(), 1u);
    for (const GLMatrix& m : {m_vBoxDraws[0], m_vPivotDraws[0]}) {
        for (int k = 0; k < 16; ++k) {
            // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, and these are the
            // multiples of 5.
            EXPECT_NEAR(m[k], k % 5 == 0 ? 1.0 : 0.0, 1e-12) << k;
        }
    }
    // Every matrix push of the pass has been matched by a pop.
    EXPECT_TRUE(m_Rec.IsBalanced());
    EXPECT_EQ(WorldUp(), Vector3f(0.0f, 1.0f, 0.0f));
}

// Compares the recorded matrix with the transform written out by hand, in world mode and in local
// mode.
TEST_F(TransformSOToolRendererTest, TheModelViewIsTheToolsTransformAboutTheCentre)
{
    struct Case
    {
        const char* pName;
        int nFrameMode;
    };
    for (const Case& c : {Case{"world", 0}, Case{"local", 1}}) {
        SCOPED_TRACE(c.pName);
        // The log belongs to the fixture and would still hold the first case's draw.
        m_vBoxDraws.clear();
        xgm::Frame3f base(Vector3f(1.0f, 1.0f, 1.0f));
        // The turned frame is what separates the two modes. With an unturned one, scaling along
        // its axes and along the world's would be the same.
        base.Rotate(Matrix3f(Vector3f(1, 1, 0) / std::sqrt(2.0f), 0.4f), false);
        m_pTool->ITransformable_SetBaseFrame(base);
        m_pTool->ITransformable_SetFrameMode(c.nFrameMode);
        // The axis has unit length (0.36 + 0.64 = 1), as a rotation built from an axis and an
        // angle needs.
        const Matrix3f R(Vector3f(0.0f, 0.6f, 0.8f), 1.2f);
        const Vector3f s(2.0f, 0.5f, 1.5f), t(3.0f, -1.0f, 0.5f);
        m_pTool->ITransformable_SetRotation(R);
        m_pTool->ITransformable_SetScale(s);
        m_pTool->ITransformable_SetTranslation(t);
        MakeRenderer()->Render(&m_Renderer);
        ASSERT_EQ(m_vBoxDraws.size(), 1u);
        // Local mode scales along the base frame's axes, and world mode along the world's, where F
        // drops out of the formula.
        const Matrix3f F = c.nFrameMode == 1 ? base.GetRotation() : Matrix3f::IDENTITY;
        const Vector3f vCentre(1.0f, 1.0f, 1.0f);
        for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(2, 0, 1), Vector3f(-1, 3, 0.5f)}) {
            // Read from right to left: move the centre to the origin, go into the frame's axes,
            // scale, go back, turn, then undo the move and add the translation. The centre itself
            // would land at (1, 1, 1) + t = (4, 0, 1.5). Scaling after the turn would give other
            // points, since the scale is not uniform.
            ExpectNear(Apply(m_vBoxDraws[0], p),
                       R * F * Matrix3f(s[0], s[1], s[2]) * F.Transpose() * (p - vCentre) + vCentre + t);
        }
        EXPECT_TRUE(m_Rec.IsBalanced());
    }
}

TEST_F(TransformSOToolRendererTest, ALocalScaleStretchesAlongTheTurnedFrameAxis)
{
    xgm::Frame3f base(Vector3f(1.0f, 1.0f, 1.0f));
    base.Rotate(kQuarterZ, false);  // the frame's X axis is the world Y axis
    m_pTool->ITransformable_SetBaseFrame(base);
    m_pTool->ITransformable_SetFrameMode(1);
    m_pTool->ITransformable_SetScale(Vector3f(2.0f, 1.0f, 1.0f));
    MakeRenderer()->Render(&m_Renderer);
    // One unit from the centre along world Y, which is the frame's X axis, so the distance doubles
    // from 1 to 2.
    ExpectNear(Apply(m_vBoxDraws[0], Vector3f(1.0f, 2.0f, 1.0f)), Vector3f(1.0f, 3.0f, 1.0f));
    // One unit along world X, which lies on the frame's Y axis, where the scale is 1, so the point
    // stays put.
    ExpectNear(Apply(m_vBoxDraws[0], Vector3f(2.0f, 1.0f, 1.0f)), Vector3f(2.0f, 1.0f, 1.0f));
}

// A fixed-size object takes its new place from the group's full transform but gets just the
// rotation for its own shape.
TEST_F(TransformSOToolRendererTest, PivotsMoveWithTheGroupButKeepTheirSize)
{
    m_pTool->ITransformable_SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    m_pTool->ITransformable_SetRotation(kQuarterZ);
    MakeRenderer()->Render(&m_Renderer);
    ASSERT_EQ(m_vBoxDraws.size(), 1u);
    ASSERT_EQ(m_vPivotDraws.size(), 1u);
    const GLMatrix& mBox = m_vBoxDraws[0];
    const GLMatrix& mPivot = m_vPivotDraws[0];
    // The box doubles about the centre (1, 1, 1); the pivot's centre goes where the box's point goes.
    const Vector3f b(1.5f, 1.0f, 1.0f);
    // The offset from the centre is (0.5, 0, 0). Doubled it is (1, 0, 0), the quarter turn makes
    // it (0, 1, 0), and adding the centre gives (1, 2, 1).
    ExpectNear(Apply(mBox, b), Vector3f(1.0f, 2.0f, 1.0f));
    ExpectNear(Apply(mPivot, b), Apply(mBox, b));
    // About its centre the pivot is only turned.
    for (const Vector3f& d : {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)}) {
        // Unit offsets from the pivot's centre come out turned but still of length 1; with the
        // group's scale they would be 2 long.
        ExpectNear(Apply(mPivot, b + d) - Apply(mPivot, b), kQuarterZ * d);
    }
    // The box is drawn first, the fixed-size pivot in the second pass.
    EXPECT_TRUE(m_Rec.IsBalanced());
}

// The shader's up vector has to be turned back by the tool's rotation, as the objects are drawn
// under a turned model-view matrix.
TEST_F(TransformSOToolRendererTest, WorldUpIsTheUpOfTheUntransformedObjectsAndIsRestoredAfterwards)
{
    m_pTool->ITransformable_SetRotation(kQuarterZ);
    MakeRenderer()->Render(&m_Renderer);
    ASSERT_EQ(m_vUps.size(), 2u);
    // The tool turns X into Y, so the direction that ends up as world Y is (1, 0, 0) before the
    // turn. Both objects are drawn with that value.
    ExpectNear(m_vUps[0], Vector3f(1.0f, 0.0f, 0.0f), 1e-6f);
    ExpectNear(m_vUps[1], Vector3f(1.0f, 0.0f, 0.0f), 1e-6f);
    // Compared exactly: the old value has to be put back, and turning the vector forward again
    // could leave rounding errors.
    EXPECT_EQ(WorldUp(), Vector3f(0.0f, 1.0f, 0.0f));

    // Without the surface shader the objects are drawn all the same.
    test::StateRecordingRenderer plain{std::make_shared<xgm::Camera>()};
    // Removes the draw of the first pass, so the count below belongs to the renderer without the
    // shader.
    m_vBoxDraws.clear();
    MakeRenderer()->Render(&plain);
    EXPECT_EQ(m_vBoxDraws.size(), 1u);
}

}  // namespace
}  // namespace fc
