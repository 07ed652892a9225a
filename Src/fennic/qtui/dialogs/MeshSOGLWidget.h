#pragma once
// The turning thumbnail of one print-service model in a shopping-cart row: a
// small OpenGL view of the model in its material's colour, centred, seen from
// above the front, turning about the vertical axis by one degree every 10 ms
// while it is shown.
//
// The view keeps its own copy of what it draws, taken when it is given the
// model: the triangles, moved so that their box centre lies at the origin,
// as normal and position per corner. The first frame of a GL context puts
// them into a buffer object of that context (client arrays where the GL has
// none), and every later frame draws that buffer with one call, so a turn
// costs one draw, not one call per vertex. The widget makes a new context
// whenever its window is made again (a hide and show can do it); the copy
// stays for that. Later edits of the model's scene object do not reach the
// view. UI thread.

#include <QGLWidget>
#include <QTimer>

#include <cstdint>
#include <vector>

#include "wm4/Wm4AxisAlignedBox3.h"

namespace prx {
class ServiceModel;
}

class MeshSOGLWidget : public QGLWidget
{
    Q_OBJECT
public:
    /// No model yet: it draws nothing, not even the background.
    explicit MeshSOGLWidget(QWidget* pParent);
    /// Releases the buffer object in the view's own context.
    ~MeshSOGLWidget() override;

    /// Takes the colour of the model's material (white for a model without
    /// one) and a re-centred copy of its triangles: those whose three vertex
    /// ids are valid, in increasing triangle id. Does not repaint.
    void SetServiceModel(prx::ServiceModel* pModel);

    /// Degrees turned so far (never wrapped).
    int GetAngle() const { return m_nAngle; }
    /// The turning timer runs (between a show and the next hide).
    bool IsTurning() const { return m_timer.isActive(); }
    /// Red, green, blue and alpha, 0 to 1; all 0 until a model is set.
    const float* GetColor() const { return m_vColor; }
    /// Whether a model was given.
    bool HasModel() const { return m_bHasModel; }
    /// Corners drawn per frame (three per triangle).
    int GetCornerCount() const { return m_nCorners; }
    /// The copy's box (centred at the origin once a model is set).
    const Wm4::AxisAlignedBox3f& GetBounds() const { return m_Bounds; }

public slots:
    /// One degree further, drawn at once.
    void onTick();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    void initializeGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void paintGL() override;

private:
    /// Puts the corners into a buffer object of the current context when
    /// the GL has them; otherwise they are drawn from client arrays.
    void UploadCorners();
    void ReleaseBuffer();
    /// The light and material set-up.
    void SetUpLighting();
    /// The viewport and the square box seen from above the front.
    void SetUpView(int nWidth, int nHeight);

    float m_vColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_bHasModel = false;
    Wm4::AxisAlignedBox3f m_Bounds;
    /// Normal then position of each corner, six floats a corner.
    std::vector<float> m_vCorners;
    int m_nCorners = 0;
    uint32_t m_nBuffer = 0;
    /// The corners wait to be uploaded (a new model or a new context).
    bool m_bUploadPending = false;
    QTimer m_timer;
    int m_nAngle = 0;
};
