#pragma once
// quill::AMFColor: an RGBA colour of four AMF expressions, each a plain number
// or a formula of the point; 0..1 maps onto an 8-bit channel.

#include "quill/OVec.h"
#include "quill/Vector.h"
#include "quill/amf_format/Expression.h"

namespace quill {

class AMFTextures;

class AMFColor
{
public:
    /// All four channels the constant 0.
    AMFColor() = default;
    /// Channel i the constant c[i] / 255.
    explicit AMFColor(const OVec<unsigned char, 4>& c);

    /// (r, g, b, a) at the point, with u, v and w 0.
    Vector<double, 4> evaluate(const Vector<double, 3>& point, const AMFTextures& textures) const;
    Vector<double, 4> evaluate(double x, double y, double z, double u, double v, double w,
                               const AMFTextures& textures) const;

    /// `over` composited over `under` ("over" compositing of the alphas).
    static Vector<double, 4> blend(const Vector<double, 4>& under, const Vector<double, 4>& over);
    /// 8-bit channels times the double nearest to 1/255.
    static Vector<double, 4> from_color(const OVec<unsigned char, 4>& c);
    /// Each channel times 255, truncated toward zero, its low 8 bits kept: no
    /// clamping, no rounding (0.999 gives 254). A NaN channel gives 0.
    static OVec<unsigned char, 4> to_color(const Vector<double, 4>& c);

    AMFExpression r, g, b, a;
};

}  // namespace quill
