/*
 * Keeps one process-wide scene extent, stored as given; the atomic lets one thread read it while
 * another sets it.
 */
#include "libgui/WidgetSizeSettings.h"

#include <atomic>

namespace fc {
namespace {

std::atomic<float> g_fSceneExtent{1.0f};

}  // namespace

void WidgetSizeSettings::SetSceneExtent(float fExtent)
{
    g_fSceneExtent = fExtent;
}

float WidgetSizeSettings::GetSceneExtent()
{
    return g_fSceneExtent;
}

}  // namespace fc
