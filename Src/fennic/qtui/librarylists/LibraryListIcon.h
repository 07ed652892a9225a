#pragma once
// The pixmaps of the library lists' rows, made once per row from the icon
// image a library keeps.

#include <QPixmap>

#include <cstdint>
#include <memory>

namespace xgm {
class Image;
}

namespace fc {

// A copy of the image with bytes 0 and 2 of every pixel exchanged, shown as
// RGB888 (three channels) or ARGB32 (four). An image with another channel
// count is widened to four channels first, so that no pixel is read past
// its bytes. A missing or empty image gives a null pixmap.
QPixmap MakeLibraryListIcon(const std::shared_ptr<xgm::Image>& pImage);

// The icon with the part badge painted 5 pixels from its bottom-right
// corner: ":/solidoverlay.png" for a part type other than 0,
// ":/partoverlay.png" for type 0.
QPixmap AddPartOverlay(const QPixmap& icon, uint32_t nPartType);

}  // namespace fc
