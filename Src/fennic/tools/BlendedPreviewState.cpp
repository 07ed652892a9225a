/*
 * Keeps the caller's GL state on the attribute stack while previews are drawn, so each push needs
 * its own pop in the same context.
 */
#include "tools/BlendedPreviewState.h"

#include "platform/GLApi.h"

namespace fc {

void PushBlendedPreviewState()
{
    xgm::IGLApi& gl = xgm::GL();
    // The colour and depth buffer bits also cover the blend, alpha and depth functions set below.
    gl.PushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_NOTEQUAL, 0.0f);
}

void PopBlendedPreviewState() { xgm::GL().PopAttrib(); }

}  // namespace fc
