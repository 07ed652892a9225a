/*
 * Routes the static getters and setters through GetInstance, so whichever call comes first creates
 * the record; the floats are read and written without a lock, and the last value set wins.
 */
#include "libgui/widgets/WidgetSizeSettings.h"

namespace fc {

WidgetSizeSettings& WidgetSizeSettings::GetInstance()
{
    static WidgetSizeSettings* s_pInstance = new WidgetSizeSettings();
    return *s_pInstance;
}

float WidgetSizeSettings::GetSceneExtent() { return GetInstance().m_fSceneExtent; }

void WidgetSizeSettings::SetSceneExtent(float fExtent) { GetInstance().m_fSceneExtent = fExtent; }

float WidgetSizeSettings::GetWidgetScale() { return GetInstance().m_fWidgetScale; }

void WidgetSizeSettings::SetWidgetScale(float fScale) { GetInstance().m_fWidgetScale = fScale; }

}  // namespace fc
