#pragma once
// What the geometry and tool layers ask of whoever can take a picture of the
// 3D view: a region of the view's frame buffer as an image, as a Qt image or
// written to a PNG file.
//
// A region is an axis-aligned box in window pixels with the origin at the
// bottom left, as OpenGL counts them (Min is the lower-left corner, Max the
// upper-right one). A box whose larger side is 0 stands for the whole view.
// Held by shared pointers; UI thread only.

#include <QtGlobal>

#include <memory>

#include "wm4/Wm4AxisAlignedBox2.h"

QT_BEGIN_NAMESPACE
class QImage;
class QString;
QT_END_NAMESPACE

namespace xgm {

class Image;

class IFrameBufferManager : public std::enable_shared_from_this<IFrameBufferManager>
{
public:
    virtual ~IFrameBufferManager() = default;

    /// The region as a new four-channel image (red, green, blue, alpha; top
    /// row first), scaled down so that its larger side is at most nMaxSize
    /// when nMaxSize is above 0. Never null; empty when nothing could be
    /// grabbed.
    virtual std::shared_ptr<Image> GrabImage(const Wm4::AxisAlignedBox2f& region, int nMaxSize, bool bAlpha) = 0;
    /// The region grown by 20 pixels on every side, taken from a fresh frame
    /// and scaled down as GrabImage does, written as a PNG file. False, with
    /// the reason in the log, when nothing could be grabbed or the file could
    /// not be written; an existing file is replaced only by a complete write.
    virtual bool GrabToFile(const QString& sFileName, const Wm4::AxisAlignedBox2f& region, int nMaxSize,
                            bool bAlpha) = 0;
    /// The region as it is in the frame buffer (no scaling, no conversion);
    /// a null image when nothing could be grabbed.
    virtual QImage GrabQImage(const Wm4::AxisAlignedBox2f& region, bool bAlpha) = 0;

protected:
    IFrameBufferManager() = default;
};

}  // namespace xgm
