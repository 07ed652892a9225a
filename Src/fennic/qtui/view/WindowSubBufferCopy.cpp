/*
 * Presents chosen rectangles of the back buffer without a swap. Both public functions go through
 * one lookup, which takes the GLX display and context current at the call and remembers the
 * extension's function for the last display seen. The cache has no lock, so calls must stay on one
 * thread.
 */
#include "qtui/view/WindowSubBufferCopy.h"

#include <GL/glx.h>

#include <cstring>

namespace fc {
namespace {

typedef void (*CopySubBufferFunction)(Display*, GLXDrawable, int, int, int, int);

struct SubBufferSupport
{
    Display* pDisplay = nullptr;
    CopySubBufferFunction pCopy = nullptr;
};

// Whether the extension string names the extension as a whole word.
bool NamesExtension(const char* pList, const char* pName)
{
    if (pList == nullptr) {
        return false;
    }
    const size_t nLength = std::strlen(pName);
    // Each search resumes one character after the last hit, so a longer name sharing the prefix
    // does not hide a later exact one: looking for "AB" in "ABC AB" rejects the first hit on its
    // 'C' and accepts the second.
    for (const char* p = std::strstr(pList, pName); p != nullptr; p = std::strstr(p + 1, pName)) {
        const bool bStart = p == pList || p[-1] == ' ';
        const bool bEnd = p[nLength] == '\0' || p[nLength] == ' ';
        if (bStart && bEnd) {
            return true;
        }
    }
    return false;
}

// The copy function of the current context's display; null without one.
CopySubBufferFunction CurrentCopyFunction()
{
    static SubBufferSupport support;
    Display* pDisplay = glXGetCurrentDisplay();
    GLXContext context = glXGetCurrentContext();
    if (pDisplay == nullptr || context == nullptr) {
        return nullptr;
    }
    // The answer, null included, is kept until another display becomes current.
    if (pDisplay != support.pDisplay) {
        support.pDisplay = pDisplay;
        support.pCopy = nullptr;
        int nScreen = 0;
        // The extension string is checked first because glXGetProcAddressARB may return a non-null
        // pointer for a function the driver lacks.
        if (glXQueryContext(pDisplay, context, GLX_SCREEN, &nScreen) == Success &&
            NamesExtension(glXQueryExtensionsString(pDisplay, nScreen), "GLX_MESA_copy_sub_buffer")) {
            support.pCopy = reinterpret_cast<CopySubBufferFunction>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
        }
    }
    return support.pCopy;
}

}  // namespace

bool CanCopyWindowSubBuffer() { return CurrentCopyFunction() != nullptr; }

bool CopyWindowSubBuffer(const std::vector<WindowPixelRect>& vRects)
{
    const CopySubBufferFunction pCopy = CurrentCopyFunction();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (pCopy == nullptr || drawable == 0) {
        return false;
    }
    for (const WindowPixelRect& rect : vRects) {
        // Empty rectangles are skipped, and the result is still true.
        if (rect.nWidth > 0 && rect.nHeight > 0) {
            pCopy(glXGetCurrentDisplay(), drawable, rect.x, rect.y, rect.nWidth, rect.nHeight);
        }
    }
    return true;
}

}  // namespace fc
