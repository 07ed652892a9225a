#pragma once
// A 2-D OpenGL texture over an image held in memory.
//
// The GL texture is made lazily by Bind, with each side rounded up to a power
// of two; the image is uploaded centred in it (the padding is never written)
// and Bind loads a texture matrix that maps texture coordinates 0..1 onto the
// image along the side with the smaller size ratio. A new image of another
// size or format retires the GL name; the next Bind deletes the retired name
// and makes a new one. Names still held when the texture is destroyed go to
// the OpenGL manager, which deletes them in the render loop.
//
// Bind and Unbind need the view's GL context current (UI thread). Every Bind
// that returned a name is followed by one Unbind.

#include <cstdint>
#include <vector>

namespace xgm {

class Texture
{
public:
    /// nIdentity -1 takes the next number of the process-wide texture counter.
    explicit Texture(int nIdentity = -1);
    /// Copies the image and the GL settings, takes a new identity; the copy
    /// has no GL texture yet.
    Texture(const Texture& other);
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    /// The next number of the process-wide texture counter (from 0).
    static int TakeNextIdentity();

    /// Takes the image: nWidth x nHeight pixels, rows without padding, in the
    /// GL pixel format eFormat (GL_RGBA for material images). Same size and
    /// format as now: only the pixels change and the GL texture is reused.
    void SetImage(uint32_t nWidth, uint32_t nHeight, const std::vector<unsigned char>& vPixels, uint32_t eFormat);
    /// Makes the GL texture when needed, binds and enables it, uploads
    /// changed pixels and pushes the texture matrix. The GL name; 0 before the
    /// first SetImage or when no name could be made (then nothing was bound).
    uint32_t Bind();
    /// Unbinds, disables the target and pops the texture matrix.
    void Unbind();
    /// Writes nAlpha into the last byte of every pixel on the image's border.
    void SetBorderAlpha(unsigned char nAlpha);
    /// GL_REPEAT or GL_CLAMP per axis, for the next GL texture made.
    void SetWrap(bool bRepeatS, bool bRepeatT);
    /// Retires the GL name and frees the pixels.
    void ReleaseImage();

    int GetIdentity() const { return m_nIdentity; }
    uint32_t GetGLName() const { return m_nGLName; }
    uint32_t GetWidth() const { return m_nWidth; }
    uint32_t GetHeight() const { return m_nHeight; }
    int GetGLWidth() const { return m_nGLWidth; }
    int GetGLHeight() const { return m_nGLHeight; }
    int GetBytesPerPixel() const { return m_nBytesPerPixel; }
    float GetTexCoordScale() const { return m_fTexCoordScale; }
    const std::vector<unsigned char>& GetPixels() const { return m_vPixels; }
    uint32_t GetEnvironmentMode() const { return m_eEnvironmentMode; }
    void SetEnvironmentMode(uint32_t eMode) { m_eEnvironmentMode = eMode; }
    void SetFilter(uint32_t eFilter) { m_eFilter = eFilter; }

private:
    void CreateGLTexture();
    void Upload();

    int m_nIdentity;
    uint32_t m_nGLName = 0;
    bool m_bUploaded = false;
    uint32_t m_nRetiredGLName = 0;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    int m_nBytesPerPixel = 0;
    std::vector<unsigned char> m_vPixels;
    int m_nGLWidth = 0;
    int m_nGLHeight = 0;
    float m_fTexCoordScale = 1.0f;
    float m_fSecondScale = 1.0f;
    uint32_t m_ePixelFormat = 0;
    uint32_t m_eTarget;
    uint32_t m_eEnvironmentMode;
    uint32_t m_eFilter;
    uint32_t m_eWrapS;
    uint32_t m_eWrapT;
};

}  // namespace xgm
