/*
 * Hands the context's scene renderer to the standard renderer registration; a context that holds
 * no scene renderer is left as it is.
 */
#include "libgui/SceneUIContextRegistrations.h"

#include "libgui/SceneRenderer.h"
#include "libgui/SceneUIContext.h"

namespace fc {

void RunSceneUIContextRegistrations(SceneUIContext& context)
{
    if (std::shared_ptr<SceneRenderer> pSceneRenderer = context.GetSceneRenderer()) {
        RegisterStandardSORenderers(*pSceneRenderer);
    }
}

}  // namespace fc
