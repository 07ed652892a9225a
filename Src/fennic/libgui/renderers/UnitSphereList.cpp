#include "libgui/renderers/UnitSphereList.h"

#include <QOpenGLContext>

#include <map>

#include "geometry/GLDraw.h"
#include "platform/GLApi.h"

namespace fc {

namespace {

// Display lists belong to a context, so each context keeps its own (draws
// without a Qt context, such as the GL recorder's, share one key).
std::map<const void*, GLuint>& SphereLists()
{
    static std::map<const void*, GLuint> lists;
    return lists;
}

const void* CurrentContextKey() { return QOpenGLContext::currentContext(); }

}  // namespace

void DrawUnitSphereList()
{
    xgm::IGLApi& gl = xgm::GL();
    GLuint& nList = SphereLists()[CurrentContextKey()];
    if (nList == 0) {
        nList = gl.GenLists(1);
        if (nList == 0) {
            xgm::DrawSphere(1.0f, 32, 32);
            return;
        }
        gl.NewList(nList, GL_COMPILE);
        xgm::DrawSphere(1.0f, 32, 32);
        gl.EndList();
    }
    gl.CallList(nList);
}

unsigned int GetUnitSphereList()
{
    const auto it = SphereLists().find(CurrentContextKey());
    return it != SphereLists().end() ? it->second : 0u;
}

}  // namespace fc
