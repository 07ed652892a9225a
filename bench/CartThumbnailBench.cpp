// One turn step of a shopping cart's thumbnails: five 100 x 100 views, each
// of a 200k-triangle ball, drawn once each per step as their 10 ms timer
// does. The views of the cart draw their copy from a buffer object filled on
// the first frame; the reference draws the same copy vertex by vertex in
// immediate mode every frame, as a straight reading of the thumbnail's
// drawing would. Each step ends when every view has finished (glFinish);
// both report triangles per second ("tri/s") and the step in milliseconds.
//
// Needs a display: run it under xvfb-run on Mesa, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/cart_thumbnail_bench
// FENNIC_CART_BENCH_TRIANGLES (default 200000) sets each ball's size.

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGLWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchEnv.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/GLApi.h"
#include "prx/services/IMaterial.h"
#include "prx/services/ServiceModel.h"
#include "qtui/dialogs/MeshSOGLWidget.h"
#include "sys/Config.h"

namespace {

constexpr int kRows = 5;
constexpr int kSide = 100;

// A private folder for the settings the views read their background from.
void UsePrivateSettings()
{
    static const bool s_bDone = [] {
        char szTemplate[] = "/tmp/fennic_cart_bench_XXXXXX";
        const char* szDir = mkdtemp(szTemplate);
        const std::string sDir = szDir != nullptr ? szDir : "/tmp";
        setenv("XDG_CONFIG_HOME", sDir.c_str(), 1);
        setenv("HOME", sDir.c_str(), 1);
        unsetenv("_HLVD_ROOT");
        return true;
    }();
    (void)s_bDone;
}

QApplication* Application()
{
    static int s_nArgs = 1;
    static char s_Name[] = "cart_thumbnail_bench";
    static char* s_Args[] = {s_Name, nullptr};
    static QApplication* s_pApplication = new QApplication(s_nArgs, s_Args);
    return s_pApplication;
}

bool HasDisplay()
{
    const char* szDisplay = std::getenv("DISPLAY");
    return szDisplay != nullptr && *szDisplay != '\0';
}

// The five models: balls of about n triangles each, in a red material.
struct CartModels
{
    CartModels()
    {
        const size_t nTriangles = benchenv::EnvSize("FENNIC_CART_BENCH_TRIANGLES", 200000);
        // A ball of s stacks and 2s slices has about 4 s^2 triangles.
        const int nStacks = static_cast<int>(std::sqrt(static_cast<double>(nTriangles) / 4.0)) + 1;
        material.m_sName = QStringLiteral("Red");
        material.UpdateColorFromName();
        for (int i = 0; i < kRows; ++i) {
            auto pSurface = std::make_shared<xgm::GSurface>();
            xgm::SphereGenerator sphere;
            sphere.m_fRadius = 20.0f + 2.0f * static_cast<float>(i);
            sphere.m_nStacks = nStacks;
            sphere.m_nSlices = 2 * nStacks;
            sphere.Generate(*pSurface->GetMesh());
            auto pObject = std::make_shared<fc::MeshSO>();
            pObject->SetSurface(pSurface);
            vModels.push_back(std::make_unique<prx::ServiceModel>(pObject));
            vModels.back()->SetMaterial(&material);
            nTrianglesPerRow = pSurface->GetMesh()->GetTriangleCount();
        }
    }
    prx::IMaterial material;
    std::vector<std::unique_ptr<prx::ServiceModel>> vModels;
    size_t nTrianglesPerRow = 0;
};

CartModels& Models()
{
    static CartModels s_Models;
    return s_Models;
}

// The reference: the same look, every triangle sent corner by corner in one
// GL_TRIANGLES batch each frame.
class ImmediateThumbnail : public QGLWidget
{
public:
    ImmediateThumbnail(QWidget* pParent, prx::ServiceModel* pModel)
        : QGLWidget(pParent), m_surface(*pModel->GetMeshSO()->GetSurface())
    {
        m_surface.Compact(nullptr, nullptr);
        const Wm4::AxisAlignedBox3f box = m_surface.GetMesh()->GetBounds();
        const Wm4::Vector3f vCenter = xgm::BoxCenter(box);
        xgm::VFTriangleMesh& mesh = *m_surface.GetMesh();
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            if (mesh.IsVertex(vID)) {
                Wm4::Vector3f vPosition;
                mesh.GetVertex(vID, vPosition);
                mesh.SetVertex(vID, vPosition - vCenter);
            }
        }
        m_fSize = 1.1f * xgm::BoxMaxDimension(box);
        const QColor color = pModel->m_pMaterial->m_color;
        m_vColor[0] = static_cast<float>(color.redF());
        m_vColor[1] = static_cast<float>(color.greenF());
        m_vColor[2] = static_cast<float>(color.blueF());
    }

    int m_nAngle = 0;

protected:
    void initializeGL() override
    {
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        const GLfloat vPosition[4] = {10.0f, 10.0f, 10.0f, 0.0f};
        const GLfloat vDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        glLightfv(GL_LIGHT5, GL_POSITION, vPosition);
        glLightfv(GL_LIGHT5, GL_DIFFUSE, vDiffuse);
        glEnable(GL_LIGHT5);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
    }
    void paintGL() override
    {
        const float s = m_fSize;
        glViewport(0, 0, width(), height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-s / 2, s / 2, -s / 2, s / 2, 1e-6, 6.0 * s + 1e-6);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        xgm::RealGLApi().LookAt(0.0, s / 2.0, 1.1 * s, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
        glClearColor(68.0f / 255.0f, 66.0f / 255.0f, 64.0f / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glRotatef(static_cast<GLfloat>(m_nAngle), 0.0f, 1.0f, 0.0f);
        glColor4f(m_vColor[0], m_vColor[1], m_vColor[2], 1.0f);
        const xgm::VFTriangleMesh& mesh = *m_surface.GetMesh();
        glBegin(GL_TRIANGLES);
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); it++) {
            unsigned nVertices[3];
            mesh.GetTriangle(*it, nVertices);
            if (!mesh.IsVertex(nVertices[0]) || !mesh.IsVertex(nVertices[1]) || !mesh.IsVertex(nVertices[2])) {
                continue;
            }
            Wm4::Vector3f vPositions[3], vNormals[3];
            mesh.GetTriVertices(*it, vPositions, vNormals);
            for (int j = 0; j < 3; ++j) {
                glNormal3fv(&vNormals[j][0]);
                glVertex3fv(&vPositions[j][0]);
            }
        }
        glEnd();
    }

private:
    xgm::GSurface m_surface;
    float m_fSize = 1.0f;
    float m_vColor[3] = {1.0f, 1.0f, 1.0f};
};

// Five views stacked in one window, as the cart's rows stand.
template <class View, class Make>
void RunTurnSteps(benchmark::State& state, Make make, void (*step)(View&))
{
    if (!HasDisplay()) {
        state.SkipWithError("needs a display (xvfb-run)");
        return;
    }
    UsePrivateSettings();
    Application();
    Config::GetInstance();
    QWidget window;
    auto* pLayout = new QVBoxLayout(&window);
    std::vector<View*> vViews;
    for (const auto& pModel : Models().vModels) {
        View* pView = make(&window, pModel.get());
        pView->setFixedSize(kSide, kSide);
        pLayout->addWidget(pView);
        vViews.push_back(pView);
    }
    window.show();
    QCoreApplication::processEvents();
    for (View* pView : vViews) {
        step(*pView);
    }
    for (auto _ : state) {
        for (View* pView : vViews) {
            step(*pView);
        }
        for (View* pView : vViews) {
            pView->makeCurrent();
            glFinish();
        }
    }
    const double nTriangles = static_cast<double>(Models().nTrianglesPerRow * kRows);
    state.counters["tri/s"] = benchmark::Counter(nTriangles * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
    state.counters["triangles"] = nTriangles;
}

void BM_Cart_ThumbnailsFromBuffer(benchmark::State& state)
{
    RunTurnSteps<MeshSOGLWidget>(
        state,
        [](QWidget* pParent, prx::ServiceModel* pModel) {
            auto* pView = new MeshSOGLWidget(pParent);
            pView->SetServiceModel(pModel);
            return pView;
        },
        [](MeshSOGLWidget& view) { view.onTick(); });
}
BENCHMARK(BM_Cart_ThumbnailsFromBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cart_ThumbnailsImmediate(benchmark::State& state)
{
    RunTurnSteps<ImmediateThumbnail>(
        state, [](QWidget* pParent, prx::ServiceModel* pModel) { return new ImmediateThumbnail(pParent, pModel); },
        [](ImmediateThumbnail& view) {
            ++view.m_nAngle;
            view.updateGL();
        });
}
BENCHMARK(BM_Cart_ThumbnailsImmediate)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
