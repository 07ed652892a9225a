#include "qtui/dialogs/MeshSOGLWidget.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "prx/services/IMaterial.h"
#include "prx/services/ServiceModel.h"
#include "sys/Config.h"

namespace {

// Normal, then position: six floats a corner.
constexpr int kThumbnailCornerFloats = 6;
constexpr GLsizei kThumbnailStride = kThumbnailCornerFloats * sizeof(float);
// Every attribute group, saved around the frame.
constexpr GLbitfield kThumbnailAttributes = 0xFFFFF;

}  // namespace

MeshSOGLWidget::MeshSOGLWidget(QWidget* pParent) : QGLWidget(pParent)
{
    connect(&m_timer, SIGNAL(timeout()), this, SLOT(onTick()));
}

MeshSOGLWidget::~MeshSOGLWidget()
{
    if (m_nBuffer != 0 && context() != nullptr && context()->isValid()) {
        // The buffer's name is only known to this view's context.
        makeCurrent();
        ReleaseBuffer();
        doneCurrent();
    }
}

void MeshSOGLWidget::SetServiceModel(prx::ServiceModel* pModel)
{
    // A model without a material yet is drawn in the colour a material gets
    // when its name has no colour word.
    const QColor color = pModel != nullptr && pModel->m_pMaterial != nullptr ? pModel->m_pMaterial->m_color
                                                                            : QColor(Qt::white);
    m_vColor[0] = static_cast<float>(color.red()) / 255.0f;
    m_vColor[1] = static_cast<float>(color.green()) / 255.0f;
    m_vColor[2] = static_cast<float>(color.blue()) / 255.0f;
    m_vColor[3] = 1.0f;

    m_vCorners.clear();
    m_nCorners = 0;
    m_bHasModel = false;
    const std::shared_ptr<fc::MeshSO> pObject = pModel != nullptr ? pModel->GetMeshSO() : nullptr;
    const std::shared_ptr<xgm::GSurface> pSurface = pObject != nullptr ? pObject->GetSurface() : nullptr;
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr) {
        m_bUploadPending = true;
        return;
    }
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
    const Wm4::Vector3f vCenter = xgm::BoxCenter(box);
    m_Bounds = Wm4::AxisAlignedBox3f(box.Min[0] - vCenter[0], box.Max[0] - vCenter[0], box.Min[1] - vCenter[1],
                                     box.Max[1] - vCenter[1], box.Min[2] - vCenter[2], box.Max[2] - vCenter[2]);
    m_vCorners.resize(static_cast<size_t>(mesh.GetTriangleCount()) * 3 * kThumbnailCornerFloats);
    float* pOut = m_vCorners.data();
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); it++) {
        unsigned nVertices[3];
        mesh.GetTriangle(*it, nVertices);
        if (!mesh.IsVertex(nVertices[0]) || !mesh.IsVertex(nVertices[1]) || !mesh.IsVertex(nVertices[2])) {
            continue;
        }
        Wm4::Vector3f vPositions[3], vNormals[3];
        mesh.GetTriVertices(*it, vPositions, vNormals);
        for (int j = 0; j < 3; ++j) {
            *pOut++ = vNormals[j][0];
            *pOut++ = vNormals[j][1];
            *pOut++ = vNormals[j][2];
            *pOut++ = vPositions[j][0] - vCenter[0];
            *pOut++ = vPositions[j][1] - vCenter[1];
            *pOut++ = vPositions[j][2] - vCenter[2];
        }
    }
    m_vCorners.resize(static_cast<size_t>(pOut - m_vCorners.data()));
    m_nCorners = static_cast<int>(m_vCorners.size() / kThumbnailCornerFloats);
    m_bHasModel = true;
    m_bUploadPending = true;
}

void MeshSOGLWidget::onTick()
{
    ++m_nAngle;
    updateGL();
}

void MeshSOGLWidget::showEvent(QShowEvent* pEvent)
{
    QGLWidget::showEvent(pEvent);
    m_timer.start(10);
}

void MeshSOGLWidget::hideEvent(QHideEvent* pEvent)
{
    m_timer.stop();
    QGLWidget::hideEvent(pEvent);
}

void MeshSOGLWidget::initializeGL()
{
    // A new context: the widget makes one each time its window is made again
    // (a hide and show can do it), and the earlier one took its buffer along.
    m_nBuffer = 0;
    m_bUploadPending = true;
    SetUpLighting();
}

void MeshSOGLWidget::resizeGL(int nWidth, int nHeight)
{
    if (!m_bHasModel) {
        return;
    }
    SetUpView(nWidth, nHeight);
}

void MeshSOGLWidget::paintGL()
{
    if (!m_bHasModel) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    if (m_bUploadPending) {
        UploadCorners();
    }
    gl.PushAttrib(kThumbnailAttributes);
    // The context's state does not always last from one frame to the next
    // (the view and the light were seen reset between a resize and the
    // following frame): each frame sets what it draws with. The viewport
    // covers the window's device pixels, which a scaled screen has more of
    // than the widget has pixels (each side rounded, as Qt sizes a window).
    const QSize device = size() * devicePixelRatioF();
    SetUpView(device.width(), device.height());
    SetUpLighting();
    gl.PushMatrix();
    const QColor background = Config::GetInstance()->GetBackgroundColorTop();
    gl.ClearColor(static_cast<GLfloat>(background.red()) / 255.0f, static_cast<GLfloat>(background.green()) / 255.0f,
                  static_cast<GLfloat>(background.blue()) / 255.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The copy is centred at the origin: it spins about its own upright axis.
    gl.Rotatef(static_cast<GLfloat>(m_nAngle), 0.0f, 1.0f, 0.0f);
    gl.Materialfv(GL_BACK, GL_DIFFUSE, m_vColor);
    gl.Color4fv(m_vColor);

    if (m_nCorners > 0) {
        gl.PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        gl.EnableClientState(GL_NORMAL_ARRAY);
        gl.EnableClientState(GL_VERTEX_ARRAY);
        // In the buffer object the pointers are offsets.
        uintptr_t nBase = 0;
        if (m_nBuffer != 0) {
            gl.BindBuffer(GL_ARRAY_BUFFER, m_nBuffer);
        } else {
            nBase = reinterpret_cast<uintptr_t>(m_vCorners.data());
        }
        gl.NormalPointer(GL_FLOAT, kThumbnailStride, reinterpret_cast<const void*>(nBase));
        gl.VertexPointer(3, GL_FLOAT, kThumbnailStride, reinterpret_cast<const void*>(nBase + 3 * sizeof(float)));
        gl.DrawArrays(GL_TRIANGLES, 0, m_nCorners);
        if (m_nBuffer != 0) {
            gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        }
        gl.PopClientAttrib();
    }

    gl.PopMatrix();
    gl.PopAttrib();
}

void MeshSOGLWidget::SetUpLighting()
{
    xgm::IGLApi& gl = xgm::GL();
    gl.Enable(GL_COLOR_MATERIAL);
    gl.ColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // One directional light from the upper right front, the only one.
    const GLfloat vPosition[4] = {10.0f, 10.0f, 10.0f, 0.0f};
    const GLfloat vAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat vDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat vSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    gl.Lightfv(GL_LIGHT5, GL_POSITION, vPosition);
    gl.Lightfv(GL_LIGHT5, GL_AMBIENT, vAmbient);
    gl.Lightfv(GL_LIGHT5, GL_DIFFUSE, vDiffuse);
    gl.Lightfv(GL_LIGHT5, GL_SPECULAR, vSpecular);
    gl.Enable(GL_LIGHT5);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_LIGHTING);
    gl.ShadeModel(GL_SMOOTH);
}

void MeshSOGLWidget::SetUpView(int nWidth, int nHeight)
{
    xgm::IGLApi& gl = xgm::GL();
    gl.Viewport(0, 0, nWidth, nHeight);
    const Wm4::Vector3f vCenter = xgm::BoxCenter(m_Bounds);
    const float s = 1.1f * xgm::BoxMaxDimension(m_Bounds);
    // A square box whatever the view's shape.
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(-s / 2.0f, s / 2.0f, -s / 2.0f, s / 2.0f, 1e-6, 6.0 * s + 1e-6);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.LookAt(0.0, s / 2.0f, 1.1 * s, vCenter[0], vCenter[1], vCenter[2], 0.0, 1.0, 0.0);
}

void MeshSOGLWidget::UploadCorners()
{
    m_bUploadPending = false;
    ReleaseBuffer();
    xgm::IGLApi& gl = xgm::GL();
    const size_t nBytes = m_vCorners.size() * sizeof(float);
    if (nBytes == 0 || nBytes > static_cast<size_t>(std::numeric_limits<GLsizeiptr>::max()) ||
        !gl.HasBufferObjects()) {
        return;
    }
    // Errors left by earlier calls must not read as this upload's.
    for (int i = 0; i < 8 && gl.GetError() != GL_NO_ERROR; ++i) {
    }
    GLuint nBuffer = 0;
    gl.GenBuffers(1, &nBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, nBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(nBytes), m_vCorners.data(), GL_STATIC_DRAW);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    if (nBuffer == 0 || gl.GetError() != GL_NO_ERROR) {
        // Out of buffer memory: client arrays instead.
        if (nBuffer != 0) {
            gl.DeleteBuffers(1, &nBuffer);
        }
        return;
    }
    m_nBuffer = nBuffer;
}

void MeshSOGLWidget::ReleaseBuffer()
{
    if (m_nBuffer != 0) {
        const GLuint nBuffer = m_nBuffer;
        xgm::GL().DeleteBuffers(1, &nBuffer);
        m_nBuffer = 0;
    }
}
