#pragma once
// The view camera of the 3D view: an eye with an orthonormal frame looking at a
// target, a perspective frustum and an orthographic box derived from the same
// settings, a viewport, and what navigation, picking, screen projection and
// drawing need of them.
//
// The frame: Z is the view direction, Y the up direction and X = Y x Z, which
// points to the left of the view. Angles are in radians unless a name says
// degrees.
//
// Two frames are kept. The current frame is the camera's true pose; navigation
// and pixel rays use it. With snapping to axes on, SetFrame also computes a
// displayed frame whose view direction is turned onto the nearest axis
// azimuth; drawing (ApplyModelView) and screen projection (WorldToScreen and
// the other world-to-screen operations) use that one. With snapping off both
// frames are the same.
//
// Screen coordinates: pixel rays take pixel indices counted from the top row of
// the viewport (from the bottom row when asked to flip) and pass through the
// centre of that pixel. World-to-screen positions are window coordinates with
// y up: pixel (i, j), counted from the lower left, covers [i, i + 1) x [j, j + 1).
//
// The camera issues OpenGL calls through the geometry library's GL layer
// (xgm::GL()), so it is used on the thread that owns the GL context. It takes
// no locks and records no history; the 3D view keeps its states for camera undo.

#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class ViewFrustum;

class Camera
{
public:
    /// A snapshot of the camera for camera undo: the current frame (not the
    /// displayed one), the target and the projection settings.
    struct CameraState
    {
        Wm4::Vector3f vEye;
        Wm4::Vector3f vXAxis;
        Wm4::Vector3f vYAxis;
        Wm4::Vector3f vZAxis;
        Wm4::Vector3f vTarget;
        float fFieldOfView = 0.0f;  ///< degrees
        float fAspect = 0.0f;
        float fPerspectiveNear = 0.0f;
        float fPerspectiveFar = 0.0f;
        float fFrustumShiftX = 0.0f;
        float fFrustumShiftY = 0.0f;
        float fOrthoZoom = 0.0f;
        float fOrbitAzimuth = 0.0f;
        float fOrbitElevation = 0.0f;
        float fSnappedAzimuth = 0.0f;
        float fSnappedElevation = 0.0f;
        float fElevationMin = 0.0f;
        float fElevationMax = 0.0f;
        bool bPerspective = true;
        bool bSnapToAxes = false;
    };

    /// Eye at the origin looking along +Z at the target (0, 0, 1), near 1, far 2,
    /// the frustum -0.5 .. 0.5 on both axes, perspective, an empty viewport.
    Camera();
    /// The same; the two values are kept as the construction near and far.
    Camera(float fNear, float fFar);
    Camera(const Camera&) = default;
    Camera& operator=(const Camera&) = default;
    virtual ~Camera();

    /// Loads the projection matrix: glFrustum of the frustum extents in
    /// perspective, glOrtho of the orthographic extents otherwise.
    virtual void ApplyProjection();
    /// glViewport of the stored viewport.
    virtual void ApplyViewport();
    /// Loads the model-view matrix: gluLookAt(eye, eye + Z, Y) of the displayed
    /// frame when snapping is on, of the current frame otherwise.
    virtual void ApplyModelView();

    /// Re-applies the last perspective settings, then the viewport and the model view.
    void ApplyGL();

    // ---- Projection ---------------------------------------------------------------

    /// Symmetric frustum of a vertical field of view (degrees) and an aspect
    /// (width / height), less the frustum shift; the orthographic base follows
    /// the new frustum. Applies the projection.
    void SetPerspective(float fFieldOfView, float fAspect, float fNear, float fFar);
    /// Frustum of explicit extents at the near plane, less the frustum shift;
    /// the field of view and the aspect are derived from them. Applies the projection.
    void SetFrustum(float fNear, float fFar, float fLeft, float fRight, float fTop, float fBottom);
    /// Moves the near plane, keeping the frustum extents (the field of view
    /// follows). Applies the projection.
    void SetNear(float fNear);
    /// Moves the far plane until the next SetPerspective or ApplyGL. Applies the projection.
    void SetFar(float fFar);
    /// An off-centre shift subtracted from the frustum's sides; rebuilds the frustum.
    void SetFrustumShift(float fShiftX, float fShiftY);
    /// Replaces the orthographic base extents and recomputes the orthographic ones.
    void SetOrthographicBase(float fLeft, float fRight, float fTop, float fBottom);
    /// Switching to orthographic freezes the frustum as the orthographic base
    /// and sets the orthographic zoom so that the target's depth keeps its
    /// apparent size. Switching back only changes the mode.
    void SetPerspectiveEnabled(bool bPerspective);
    bool IsPerspective() const { return m_bPerspective; }
    /// The active near, far and extents: the frustum's in perspective, the
    /// orthographic ones otherwise.
    void GetProjection(float& fNear, float& fFar, float& fLeft, float& fRight, float& fTop, float& fBottom) const;
    /// Vertical field of view in degrees.
    float GetFieldOfView() const { return m_fFieldOfView; }

    /// Orthographic zoom -= tan(half the field of view) * distance.
    void ZoomOrthographic(float fDistance);
    /// Orthographic zoom = distance from eye to target * tan(half the field of view).
    void UpdateOrthoExtents();

    // ---- Viewport -----------------------------------------------------------------

    /// Stores the viewport in pixels and applies it.
    void SetViewport(int x, int y, int nWidth, int nHeight);
    void GetViewport(int& x, int& y, int& nWidth, int& nHeight) const;

    // ---- Frame --------------------------------------------------------------------

    /// Looks from the eye at the target with the given X and Y axes (Z becomes
    /// the unit direction to the target). Without snapping the displayed frame
    /// follows and the model view is applied; with snapping the displayed frame
    /// is the current one turned onto the nearest axis azimuth, and nothing is applied.
    void SetFrame(const Wm4::Vector3f& vEye, const Wm4::Vector3f& vXAxis, const Wm4::Vector3f& vYAxis,
                  const Wm4::Vector3f& vTarget);
    /// Sets both frames to the given one and applies the model view.
    void SetFrameImmediate(const Wm4::Vector3f& vEye, const Wm4::Vector3f& vXAxis, const Wm4::Vector3f& vYAxis,
                           const Wm4::Vector3f& vZAxis);
    /// Sets the current and the displayed frame; applies nothing.
    void SetFrames(const Wm4::Vector3f& vEye, const Wm4::Vector3f& vXAxis, const Wm4::Vector3f& vYAxis,
                   const Wm4::Vector3f& vZAxis, const Wm4::Vector3f& vDisplayedEye,
                   const Wm4::Vector3f& vDisplayedXAxis, const Wm4::Vector3f& vDisplayedYAxis,
                   const Wm4::Vector3f& vDisplayedZAxis);

    /// Direct setters of the current frame, kept for old callers: each reports
    /// the assertion "false", stores what it is given and applies the model
    /// view. SetEye also points Z at the target. Nothing checks the axes.
    void SetEye(const Wm4::Vector3f& vEye);
    void SetAxes(const Wm4::Vector3f& vXAxis, const Wm4::Vector3f& vYAxis, const Wm4::Vector3f& vZAxis);
    /// The matrix's columns are X, Y and Z.
    void SetAxesFromMatrix(const Wm4::Matrix3f& mAxes);
    void SetEyeAndAxes(const Wm4::Vector3f& vEye, const Wm4::Matrix3f& mAxes);

    const Wm4::Vector3f& GetEye() const { return m_vEye; }
    const Wm4::Vector3f& GetTarget() const { return m_vTarget; }
    const Wm4::Vector3f& GetXAxis() const { return m_vXAxis; }
    const Wm4::Vector3f& GetYAxis() const { return m_vYAxis; }
    const Wm4::Vector3f& GetZAxis() const { return m_vZAxis; }

    /// The frame drawing uses: the displayed frame when snapping is on, else
    /// the current one.
    void GetDrawnFrame(Wm4::Vector3f& vEye, Wm4::Vector3f& vXAxis, Wm4::Vector3f& vYAxis,
                       Wm4::Vector3f& vZAxis) const;

    /// When on, SetFrame also computes the axis-snapped displayed frame.
    void SetSnapToAxes(bool bSnap) { m_bSnapToAxes = bSnap; }
    bool GetSnapToAxes() const { return m_bSnapToAxes; }

    // ---- Navigation ---------------------------------------------------------------

    /// Move eye and target together along Z, X or Y by the distance.
    void TranslateForward(float fDistance);
    void PanRight(float fDistance);
    void PanUp(float fDistance);
    /// Moves the eye along Z by the distance (towards the target when
    /// positive); in orthographic mode the orthographic zoom shrinks to match.
    /// A move that would bring the eye within 0.0001 of the target's depth, or
    /// past it, is ignored; so is, in orthographic mode, one that would leave
    /// the orthographic box without height or width.
    void Zoom(float fDistance);
    /// Turn the eye about the target, about the up (Y) or the right (X) axis.
    void RotateAboutUp(float fAngle);
    void RotateAboutRight(float fAngle);
    /// Turn the target about the eye, about Y or X.
    void LookAroundUp(float fAngle);
    void LookAroundRight(float fAngle);
    /// Roll about the view axis.
    void RotateAboutViewAxis(float fAngle);
    /// Turntable navigation about the target with world Y up: the azimuth
    /// wraps into [0, 2 pi], the elevation is clamped to the elevation limits.
    /// With snapping, angles within 0.1 * pi/2 of a multiple of pi/2 are built
    /// as that multiple.
    void Orbit(float fDeltaAzimuth, float fDeltaElevation, bool bSnap);
    /// Azimuth and elevation back to 0 and the orbit frame rebuilt.
    void ResetOrbitAngles();
    /// Limits of the orbit elevation, within [-pi/2, pi/2] so that an orbit
    /// never passes over a pole.
    void SetElevationLimits(float fMinimum, float fMaximum);

    /// Back to the constructor's values, except the construction near and far,
    /// the snap flag and the displayed frame. Applies nothing.
    void Reset();

    // ---- State --------------------------------------------------------------------

    CameraState GetState() const;
    /// Restores a state taken by GetState, including its projection mode and
    /// orthographic zoom.
    void SetState(const CameraState& state);

    // ---- Pixel rays ---------------------------------------------------------------

    /// The world ray through the centre of pixel (x, y) of the viewport (x and
    /// y truncated to integers), counted from the top row, or from the bottom
    /// row when bFlipY is set. Origin at the eye and unit direction in
    /// perspective; origin on the near plane and direction Z in orthographic
    /// mode. Uses the current frame. The ray is always written; the result is
    /// false for an orthographic ray outside the viewport.
    bool GetPixelRay(float x, float y, Wm4::Vector3f& vOrigin, Wm4::Vector3f& vDirection, bool bFlipY) const;
    bool GetPixelRayFlipped(float x, float y, Wm4::Vector3f& vOrigin, Wm4::Vector3f& vDirection) const;
    /// As GetPixelRay in a viewport of the given size.
    bool GetPixelRayInViewport(float x, float y, int nWidth, int nHeight, Wm4::Vector3f& vOrigin,
                               Wm4::Vector3f& vDirection, bool bFlipY) const;
    /// The perspective ray of pixel (x, y), counted from the top row; hands
    /// over to the orthographic ray in orthographic mode. Never false itself.
    bool GetPerspectivePixelRay(int x, int y, int nWidth, int nHeight, Wm4::Vector3f& vOrigin,
                                Wm4::Vector3f& vDirection) const;
    /// The orthographic ray of pixel (x, y), counted from the top row; false
    /// (with the ray still written) when the pixel lies outside the given size.
    bool GetOrthographicPixelRay(int x, int y, int nWidth, int nHeight, Wm4::Vector3f& vOrigin,
                                 Wm4::Vector3f& vDirection) const;

    // ---- World to screen ----------------------------------------------------------

    /// Fills the view description of the displayed frame and the active
    /// extents (its planes computed). Reports axes that do not make a proper
    /// view and goes on.
    void GetWorldToScreenTransform(ViewFrustum& frustum) const;
    ViewFrustum ComputeWorldToScreen() const;
    /// Window coordinates (y up) of a world point.
    void WorldToScreen(const Wm4::Vector3f& vPoint, Wm4::Vector2f& vScreen) const;
    /// Whether the point's screen position lies in the viewport shrunk by the
    /// margin (pixels) on every side.
    bool IsPointOnScreen(const Wm4::Vector3f& vPoint, float fMargin) const;
    bool IsScreenPointInside(const Wm4::Vector2f& vScreen, float fMargin) const;
    /// Clamps a screen point into the viewport; with bFlipY, y becomes height - y afterwards.
    void ClampToViewport(Wm4::Vector2f& vScreen, bool bFlipY) const;
    /// The world length that a horizontal offset of nPixels pixels covers at the
    /// point's depth along the view axis (0 at the eye's own depth in
    /// perspective).
    float PixelsToWorldLength(const Wm4::Vector3f& vPoint, float nPixels, bool bFlipY) const;
    /// The four near-plane corners of the world-to-screen view, then the same
    /// four moved by half the far distance along the view direction.
    void GetFrustumCorners(Wm4::Vector3f vCorners[8]) const;

private:
    void RecomputeOrthoExtents();
    float HalfFieldOfViewTangent() const;
    void BuildOrbitFrame(bool bSnap);
    // Both pixel rays without the viewport test: u, v are the offsets along X
    // and Y at the near plane of the pixel centre.
    void PixelOffsets(int x, int y, int nWidth, int nHeight, float fLeft, float fRight, float fTop, float fBottom,
                      float& u, float& v) const;

    Wm4::Vector3f m_vTarget{0.0f, 0.0f, 1.0f};

    int m_nViewportX = 0;
    int m_nViewportY = 0;
    int m_nViewportWidth = 0;
    int m_nViewportHeight = 0;

    float m_fFieldOfView = 0.0f;
    float m_fAspect = 0.0f;
    float m_fPerspectiveNear = 0.0f;
    float m_fPerspectiveFar = 0.0f;
    float m_fFrustumShiftX = 0.0f;
    float m_fFrustumShiftY = 0.0f;
    // Stored as given to the constructor; no camera operation reads them.
    float m_fConstructionNear = 0.0f;
    float m_fConstructionFar = 0.0f;
    float m_fNear = 1.0f;
    float m_fFar = 2.0f;

    float m_fFrustumLeft = -0.5f;
    float m_fFrustumRight = 0.5f;
    float m_fFrustumTop = 0.5f;
    float m_fFrustumBottom = -0.5f;

    float m_fOrthoBaseLeft = -0.5f;
    float m_fOrthoBaseRight = 0.5f;
    float m_fOrthoBaseTop = 0.5f;
    float m_fOrthoBaseBottom = -0.5f;
    float m_fOrthoZoom = 0.0f;
    float m_fOrthoLeft = 0.0f;
    float m_fOrthoRight = 0.0f;
    float m_fOrthoTop = 0.5f;
    float m_fOrthoBottom = -0.5f;

    Wm4::Vector3f m_vEye{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vXAxis{1.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vYAxis{0.0f, 1.0f, 0.0f};
    Wm4::Vector3f m_vZAxis{0.0f, 0.0f, 1.0f};

    float m_fOrbitAzimuth = 0.0f;
    float m_fOrbitElevation = 0.0f;
    float m_fSnappedAzimuth = 0.0f;
    float m_fSnappedElevation = 0.0f;
    float m_fElevationMin = -Wm4::Math<float>::HALF_PI;
    float m_fElevationMax = Wm4::Math<float>::HALF_PI;

    bool m_bPerspective = true;
    bool m_bSnapToAxes = false;

    Wm4::Vector3f m_vDisplayedEye{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vDisplayedXAxis{1.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vDisplayedYAxis{0.0f, 1.0f, 0.0f};
    Wm4::Vector3f m_vDisplayedZAxis{0.0f, 0.0f, 1.0f};
};

}  // namespace xgm
