/*
 * Keeps an image in memory and shows it through an OpenGL texture whose sides are powers of two.
 * SetImage only stores pixels; the GL work waits for Bind, which creates the texture if there is
 * no name, uploads if m_bUploaded is false, and leaves a texture matrix pushed for Unbind to pop.
 * A name no longer in use moves to m_nRetiredGLName, to be deleted at the next creation or through
 * the OpenGLManager. Bind and Unbind need a current GL context.
 */
#include "core/Texture.h"

#include <algorithm>

#include "base/DebugAssert.h"
#include "core/OpenGLManager.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"

#ifndef GL_CLAMP
#define GL_CLAMP 0x2900
#endif
#ifndef GL_BGR
#define GL_BGR 0x80E0
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_RG
#define GL_RG 0x8227
#endif

namespace xgm {

namespace {

// A plain int without a lock, so textures must not be constructed on two threads at once.
int s_nTextureCounter = 0;

// Smallest power of two >= n (1 for 0 and 1).
int PowerOfTwoAtLeast(uint32_t n)
{
    // For n = 5 the size runs 1, 2, 4, 8 and stops at 8; 64 stays 64.
    int nSize = 1;
    while (static_cast<uint32_t>(nSize) < n) {
        nSize *= 2;
    }
    return nSize;
}

// Bytes GL reads per pixel for an external format of unsigned bytes.
size_t BytesReadPerPixel(uint32_t eFormat)
{
    switch (eFormat) {
    case GL_RGB:
    case GL_BGR:
        return 3;
    case GL_LUMINANCE_ALPHA:
    case GL_RG:
        return 2;
    case GL_LUMINANCE:
    case GL_ALPHA:
    case GL_RED:
    case GL_INTENSITY:
        return 1;
    // Formats not listed, GL_RGBA and GL_BGRA among them, count as four bytes.
    default:
        return 4;
    }
}

}  // namespace

// An identity of -1 asks for the next number; another value is taken as given and does not advance
// the counter.
Texture::Texture(int nIdentity)
    : m_nIdentity(nIdentity == -1 ? TakeNextIdentity() : nIdentity),
      m_eTarget(GL_TEXTURE_2D),
      m_eEnvironmentMode(GL_MODULATE),
      m_eFilter(GL_LINEAR),
      m_eWrapS(GL_CLAMP),
      m_eWrapT(GL_CLAMP)
{
}

// The GL names and the uploaded flag are not copied, so two objects do not share, and later both
// delete, one GL texture.
Texture::Texture(const Texture& other)
    : m_nIdentity(TakeNextIdentity()),
      m_nWidth(other.m_nWidth),
      m_nHeight(other.m_nHeight),
      m_nBytesPerPixel(other.m_nBytesPerPixel),
      m_vPixels(other.m_vPixels),
      m_nGLWidth(other.m_nGLWidth),
      m_nGLHeight(other.m_nGLHeight),
      m_fTexCoordScale(other.m_fTexCoordScale),
      m_fSecondScale(other.m_fSecondScale),
      m_ePixelFormat(other.m_ePixelFormat),
      m_eTarget(other.m_eTarget),
      m_eEnvironmentMode(other.m_eEnvironmentMode),
      m_eFilter(other.m_eFilter),
      m_eWrapS(other.m_eWrapS),
      m_eWrapT(other.m_eWrapT)
{
}

// ReleaseImage moves the live name into m_nRetiredGLName, so the test after it covers both names.
Texture::~Texture()
{
    ReleaseImage();
    if (m_nRetiredGLName != 0) {
        OpenGLManager::Get()->DeleteTexture(m_nRetiredGLName);
    }
}

int Texture::TakeNextIdentity()
{
    return s_nTextureCounter++;
}

void Texture::SetImage(uint32_t nWidth, uint32_t nHeight, const std::vector<unsigned char>& vPixels,
                       uint32_t eFormat)
{
    // With size and format unchanged the GL texture still fits, so only the pixels are replaced
    // and the next Bind uploads them. m_nGLWidth is non-zero once an image has been set.
    if (nWidth == m_nWidth && nHeight == m_nHeight && eFormat == m_ePixelFormat && m_nGLWidth != 0) {
        m_vPixels = vPixels;
        m_bUploaded = false;
        return;
    }
    if (m_nGLName != 0) {
        m_nRetiredGLName = m_nGLName;
    }
    m_nGLName = 0;
    m_bUploaded = false;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_vPixels = vPixels;
    m_nGLWidth = PowerOfTwoAtLeast(nWidth);
    m_nGLHeight = PowerOfTwoAtLeast(nHeight);
    if (nWidth == 0 || nHeight == 0) {
        m_fTexCoordScale = 1.0f;
        m_nBytesPerPixel = 0;
    } else {
        const float fRatioX = static_cast<float>(m_nGLWidth) / static_cast<float>(nWidth);
        const float fRatioY = static_cast<float>(m_nGLHeight) / static_cast<float>(nHeight);
        // A 100 x 50 image lies in a 128 x 64 texture: both ratios are 1.28 and the scale is
        // 0.78125. For 100 x 64 the ratios are 1.28 and 1, and the smaller one gives a scale of 1.
        m_fTexCoordScale = 1.0f / std::min(fRatioX, fRatioY);
        m_nBytesPerPixel = static_cast<int>(vPixels.size() / (static_cast<size_t>(nWidth) * nHeight));
    }
    m_ePixelFormat = eFormat;
}

// An answer of 0 means that no texture matrix was pushed, so Unbind belongs only after a non-zero
// answer.
uint32_t Texture::Bind()
{
    if (m_ePixelFormat == 0) {
        // No image was ever given: there is nothing to make a texture of.
        return 0;
    }
    if (m_nGLName == 0) {
        CreateGLTexture();
    }
    if (m_nGLName == 0) {
        return 0;
    }
    IGLApi& gl = GL();
    gl.Enable(m_eTarget);
    gl.BindTexture(m_eTarget, m_nGLName);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(m_eEnvironmentMode));
    if (!m_bUploaded) {
        Upload();
    }
    // The attribute push and pop restore the matrix mode but leave the new matrix in place. It
    // scales about the centre: with 0.78125, coordinate 0 becomes 0.109375 and 1 becomes 0.890625,
    // the edges of a centred 100-pixel image in 128.
    gl.PushAttrib(GL_TRANSFORM_BIT);
    gl.MatrixMode(GL_TEXTURE);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Translatef(0.5f, 0.5f, 0.0f);
    gl.Scalef(m_fTexCoordScale, m_fTexCoordScale, 0.0f);
    gl.Translatef(-0.5f, -0.5f, 0.0f);
    gl.PopAttrib();
    return m_nGLName;
}

void Texture::CreateGLTexture()
{
    IGLApi& gl = GL();
    if (m_nRetiredGLName != 0) {
        const GLuint nRetired = m_nRetiredGLName;
        gl.DeleteTextures(1, &nRetired);
        m_nRetiredGLName = 0;
        m_bUploaded = false;
    }
    GLuint nName = 0;
    gl.GenTextures(1, &nName);
    m_nGLName = nName;
    gl.Enable(m_eTarget);
    gl.BindTexture(m_eTarget, m_nGLName);
    gl.TexParameteri(m_eTarget, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(m_eFilter));
    gl.TexParameteri(m_eTarget, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(m_eFilter));
    gl.TexParameteri(m_eTarget, GL_TEXTURE_WRAP_S, static_cast<GLint>(m_eWrapS));
    gl.TexParameteri(m_eTarget, GL_TEXTURE_WRAP_T, static_cast<GLint>(m_eWrapT));
    // Null pixels reserve the full power-of-two storage; Upload later fills the image's rectangle
    // within it.
    gl.TexImage2D(m_eTarget, 0, static_cast<GLint>(m_ePixelFormat), m_nGLWidth, m_nGLHeight, 0, m_ePixelFormat,
                  GL_UNSIGNED_BYTE, nullptr);
    m_bUploaded = false;
    gl.BindTexture(m_eTarget, 0);
    gl.Disable(m_eTarget);
}

// The image goes to the centre of the power-of-two texture. Rows are tightly
// packed, so the unpack alignment is 1 for the upload; pixels shorter than
// the format needs are not uploaded at all (GL would read past them).
void Texture::Upload()
{
    const size_t nNeeded = static_cast<size_t>(m_nWidth) * m_nHeight * BytesReadPerPixel(m_ePixelFormat);
    if (m_vPixels.size() < nNeeded) {
        DebugPrintf("[Texture::Bind] %u x %u image of %zu bytes is too short for its pixel format; not uploaded\n",
                    m_nWidth, m_nHeight, m_vPixels.size());
        lgASSERT(m_vPixels.size() >= nNeeded);
        // Marked as done so that the same short image is not tried and logged again at each Bind;
        // SetImage clears the mark.
        m_bUploaded = true;
        return;
    }
    IGLApi& gl = GL();
    GLint nAlignment = 4;
    gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &nAlignment);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An image 100 wide in a texture 128 wide starts at column 14.
    const GLint nX = (m_nGLWidth - static_cast<int>(m_nWidth)) / 2;
    const GLint nY = (m_nGLHeight - static_cast<int>(m_nHeight)) / 2;
    gl.TexSubImage2D(m_eTarget, 0, nX, nY, static_cast<GLsizei>(m_nWidth), static_cast<GLsizei>(m_nHeight),
                     m_ePixelFormat, GL_UNSIGNED_BYTE, m_vPixels.empty() ? nullptr : m_vPixels.data());
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, nAlignment);
    m_bUploaded = true;
}

void Texture::Unbind()
{
    IGLApi& gl = GL();
    gl.BindTexture(m_eTarget, 0);
    gl.Disable(m_eTarget);
    gl.PushAttrib(GL_TRANSFORM_BIT);
    gl.MatrixMode(GL_TEXTURE);
    gl.PopMatrix();
    gl.PopAttrib();
}

void Texture::SetBorderAlpha(unsigned char nAlpha)
{
    if (m_nBytesPerPixel <= 0 || m_nWidth == 0 || m_nHeight == 0) {
        return;
    }
    const size_t nBytes = static_cast<size_t>(m_nBytesPerPixel);
    auto setAlpha = [&](uint32_t x, uint32_t y) {
        // The last byte of a pixel is taken as its alpha. In an image 4 wide with 4 bytes per
        // pixel, pixel (2, 1) has it at (1 * 4 + 2) * 4 + 3 = 27.
        m_vPixels[(static_cast<size_t>(y) * m_nWidth + x) * nBytes + nBytes - 1] = nAlpha;
    };
    for (uint32_t x = 0; x < m_nWidth; ++x) {
        setAlpha(x, 0);
        setAlpha(x, m_nHeight - 1);
    }
    for (uint32_t y = 0; y < m_nHeight; ++y) {
        setAlpha(0, y);
        setAlpha(m_nWidth - 1, y);
    }
    m_bUploaded = false;
}

// The modes reach GL when the texture is created, so set them before the first Bind.
void Texture::SetWrap(bool bRepeatS, bool bRepeatT)
{
    m_eWrapS = bRepeatS ? GL_REPEAT : GL_CLAMP;
    m_eWrapT = bRepeatT ? GL_REPEAT : GL_CLAMP;
}

void Texture::ReleaseImage()
{
    if (m_nGLName != 0) {
        if (m_nRetiredGLName != 0) {
            // Only one retired name is kept: the older one goes now.
            OpenGLManager::Get()->DeleteTexture(m_nRetiredGLName);
        }
        m_nRetiredGLName = m_nGLName;
    }
    m_nGLName = 0;
    m_bUploaded = false;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<unsigned char>().swap(m_vPixels);
}

}  // namespace xgm
