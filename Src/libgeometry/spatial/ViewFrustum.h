#pragma once
// What the 3D view sees, as a plain value: pixel projection of world points,
// culling of boxes against the view, and the screen size of a box; plus an
// accumulator of the screen rectangle touched by an edit.
//
// The view rectangle lies on the view plane at the near distance in front of
// the eye. Its corners follow the camera's convention:
//   corner k = m_vCenter - sx * m_vHorizontal + sy * m_vVertical,
// sx the left extent for corners 0 and 2 and the right extent for 1 and 3, sy
// the bottom extent for corners 0 and 1 and the top extent for 2 and 3. Pixel x
// grows along -m_vHorizontal and pixel y along m_vVertical, so corner 0 is pixel
// (0, 0), corner 1 (width, 0), corner 2 (0, height), corner 3 (width, height).
// With m_vHorizontal x m_vVertical = m_vViewDir (the camera's frame) the planes
// built from the corners face out of the viewing volume.
//
// Box corners are addressed by a 3-bit index: bit 0 takes the maximum x, bit 1
// the maximum y, bit 2 the maximum z; a clear bit takes the minimum.

#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

// A plane normal . p = fD with a unit normal; p is outside when normal . p - fD > 0.
struct FrustumPlane
{
    Wm4::Vector3f vNormal;
    float fD = 0.0f;
};

// The corner of an axis-aligned box picked by a 3-bit index (see above).
Wm4::Vector3f GetBoxCorner(const Wm4::AxisAlignedBox3f& box, int nIndex);

// The box corner farthest along the plane's normal, and its opposite (index ^ 7).
void GetPlaneBoxCornerIndices(const FrustumPlane& plane, int& nFarIndex, int& nNearIndex);
// -1 when the whole box lies outside the plane, 1 when it crosses it, 0 when it
// lies entirely inside.
int ClassifyBoxAgainstPlane(const FrustumPlane& plane, const Wm4::AxisAlignedBox3f& box, int nFarIndex,
                            int nNearIndex);
// Meets the line o + s * dir with the plane: writes the point and returns its
// signed parameter s along dir.
float IntersectRayWithPlane(const FrustumPlane& plane, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                            Wm4::Vector3f& vPoint);

class ViewFrustum
{
public:
    // Only clears the orthographic flag meaningfully; the filler sets the rest.
    ViewFrustum();

    // Planes 0 to 3 through the edges 0-2, 1-3, 0-1 and 2-3 of the view
    // rectangle and the eye (or, orthographic, parallel to the view direction),
    // plane 4 the view plane facing back at the eye. Computed in double
    // precision from the eye, the axes, the centre and the corners.
    void BuildPlanes();

    // Pixel coordinates of a point: the point is carried onto the view plane
    // along its line from the eye (or along the view direction), then measured
    // from corner 0. Points behind the eye in perspective come out mirrored.
    void ProjectToViewRect(const Wm4::Vector3f& vPoint, float vPixel[2]) const;

    // The frustum of the pixel rectangle (x0, y0) - (x1, y1): new corners and
    // centre, same eye, axes and pixel sizes, planes rebuilt.
    void SetSubRect(float x0, float y0, float x1, float y1, ViewFrustum& out) const;

    // Fills the frustum from half-angles: the view rectangle reaches tan(fAngleX)
    // * near to either side along vHorizontal and tan(fAngleY) * near along
    // vVertical, laid out by the corner convention above (corner 0 on the
    // +vHorizontal, -vVertical side), so pixel coordinates run from (0, 0) to
    // (nWidth, nHeight) across the view.
    void SetFromAngles(const Wm4::Vector3f& vEye, const Wm4::Vector3f& vViewDir, const Wm4::Vector3f& vHorizontal,
                       const Wm4::Vector3f& vVertical, float fNear, float fAngleX, float fAngleY, int nWidth,
                       int nHeight, bool bOrthographic);

    // Inside (or on) all five planes. There is no far plane.
    bool ContainsPoint(const Wm4::Vector3f& vPoint) const;

    // Per plane i, the box-corner index farthest along its normal (entry i) and
    // its opposite (entry i + 5). Depends only on the planes.
    void GetPlaneBoxCorners(int nCorners[10]) const;
    // -1 outside, 1 crossing, 0 inside, with the corner table of GetPlaneBoxCorners.
    int ClassifyBox(const Wm4::AxisAlignedBox3f& box, const int nCorners[10]) const;

    // How large the box's bounding sphere looks: the centre and the centre moved
    // by half the diagonal along m_vHorizontal, both carried onto the view plane;
    // the distance between them in world units on the view plane (not pixels).
    float GetProjectedBoxRadius(const Wm4::AxisAlignedBox3f& box, Wm4::Vector3f& vProjectedCenter,
                                float& fRadius) const;

    // The viewing ray through a point: from the eye (perspective), or from the
    // point of the eye's plane in line with it along the view direction.
    void GetViewRay(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vOrigin, Wm4::Vector3f& vDirection) const;

    Wm4::Vector3f m_vEye;
    Wm4::Vector3f m_vViewDir;
    Wm4::Vector3f m_vVertical;
    Wm4::Vector3f m_vHorizontal;
    double m_dPixelWidth;
    double m_dPixelHeight;
    Wm4::Vector3f m_vCenter;
    Wm4::Vector3f m_vCorners[4];
    FrustumPlane m_Planes[5];
    bool m_bOrthographic;

private:
    // Step 1 of ProjectToViewRect: the point carried onto the view plane.
    Wm4::Vector3f ToViewPlane(const Wm4::Vector3f& vPoint) const;
};

// A view plus the running pixel rectangle and world box of everything added.
// Tools add the points and boxes they change; the renderer then redraws only
// the returned rectangle, grown by the margin.
class ScreenBoundsAccumulator : public ViewFrustum
{
public:
    // Empty, margin 5 pixels.
    ScreenBoundsAccumulator();

    // Copies the view into this accumulator, then Reset.
    void SetView(const ViewFrustum& view);
    // Empties the rectangle (min x := FLT_MAX) and the world box; the margin stays.
    void Reset();

    void AddPoint(const Wm4::Vector3f& vPoint);
    // Adds the box's eight corners.
    void AddBox(const Wm4::AxisAlignedBox3f& box);
    // Adds the other accumulator's world box; an accumulator to which nothing
    // was added has no box and adds nothing.
    void AddBounds(const ScreenBoundsAccumulator& other);

    // Something was added since the last Reset.
    bool IsValid() const;
    // The rectangle (min x, min y, max x, max y), grown by the margin on every
    // side unless bExact is set or the margin is 0. Check IsValid first.
    Wm4::AxisAlignedBox2f GetScreenRect(bool bExact);
    const Wm4::AxisAlignedBox3f& Get3DBounds() const { return m_Bounds3D; }
    void SetMargin(float fMargin) { m_fMargin = fMargin; }
    float GetMargin() const { return m_fMargin; }

    float m_fMargin;
    Wm4::AxisAlignedBox2f m_ScreenRect;
    Wm4::AxisAlignedBox3f m_Bounds3D;
    Wm4::AxisAlignedBox2f m_GrownRect;
};

}  // namespace xgm
