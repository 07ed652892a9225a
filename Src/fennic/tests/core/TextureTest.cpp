// GL textures and the texture cache, drawn into the GL recorder: power-of-two
// padding with the image centred, the texture matrix, reuse and retirement of
// GL names, and the cache's binds by material id.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingGLTest.h"
#include "core/Texture.h"
#include "core/TextureCache.h"
#include "image/Image.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/DebugOutput.h"

namespace {

using TextureTest = fc::test::RecordingGLTest;

// Every byte is 128, alpha included, so a changed byte stands out. The cast makes the whole
// product a size_t calculation. Three bytes per pixel serve both for RGB images and for a buffer
// that is too short for RGBA.
std::vector<unsigned char> Pixels(uint32_t nWidth, uint32_t nHeight, uint32_t nBytes = 4)
{
    return std::vector<unsigned char>(static_cast<size_t>(nWidth) * nHeight * nBytes, 128);
}

TEST_F(TextureTest, ImagesAreCentredInPowerOfTwoTextures)
{
    // Offsets are half the padding, rounded down: for 64x33 the height grows to 64 and (64 - 33) /
    // 2 gives 15. The scale is 1 / min(GL width / width, GL height / height): for 3x5 in 4x8 the
    // ratios are 1.33 and 1.6, so it is 0.75.
    struct Case
    {
        uint32_t nWidth, nHeight;
        int nGLWidth, nGLHeight;
        double xOffset, yOffset;
        float fScale;
    };
    const Case cases[] = {
        {100, 60, 128, 64, 14, 2, 0.9375f},  // 1 / min(1.28, 1.0667)
        {1, 1, 1, 1, 0, 0, 1.0f},
        {64, 33, 64, 64, 0, 15, 1.0f},
        {3, 5, 4, 8, 0, 1, 0.75f},
    };
    for (const Case& c : cases) {
        // Calls from the previous case, including those made when its texture was destroyed, must
        // not enter the counts below.
        m_Rec.Clear();
        xgm::Texture texture;
        texture.SetImage(c.nWidth, c.nHeight, Pixels(c.nWidth, c.nHeight), GL_RGBA);
        // The padded size and scale are known as soon as the image is set, before any Bind.
        EXPECT_EQ(texture.GetGLWidth(), c.nGLWidth);
        EXPECT_EQ(texture.GetGLHeight(), c.nGLHeight);
        EXPECT_FLOAT_EQ(texture.GetTexCoordScale(), c.fScale);
        EXPECT_EQ(texture.GetBytesPerPixel(), 4);

        const uint32_t nName = texture.Bind();
        EXPECT_NE(nName, 0u);
        ASSERT_EQ(m_Rec.CountCalls("TexImage2D"), 1u);
        // Arguments are recorded in the order of the GL call. For glTexImage2D, 3 and 4 are width
        // and height; for glTexSubImage2D, 2 and 3 are the offsets, 4 and 5 the size, and 6 the
        // format.
        const std::vector<double> vImage = m_Rec.CallsNamed("TexImage2D")[0].vArgs;
        EXPECT_EQ(vImage[3], c.nGLWidth);
        EXPECT_EQ(vImage[4], c.nGLHeight);
        ASSERT_EQ(m_Rec.CountCalls("TexSubImage2D"), 1u);
        const std::vector<double> vSub = m_Rec.CallsNamed("TexSubImage2D")[0].vArgs;
        EXPECT_EQ(vSub[2], c.xOffset) << c.nWidth << "x" << c.nHeight;
        EXPECT_EQ(vSub[3], c.yOffset);
        EXPECT_EQ(vSub[4], c.nWidth);
        EXPECT_EQ(vSub[5], c.nHeight);
        // The texture matrix scales about the centre.
        ASSERT_EQ(m_Rec.CountCalls("Scalef"), 1u);
        EXPECT_FLOAT_EQ(static_cast<float>(m_Rec.CallsNamed("Scalef")[0].vArgs[0]), c.fScale);
        // Bind and Unbind belong together: the matrix state that Bind changes is put back by
        // Unbind, so the balance can only be checked after it.
        texture.Unbind();
        EXPECT_TRUE(m_Rec.IsBalanced());
    }
}

TEST_F(TextureTest, ASameSizeImageKeepsTheGLNameAndIsUploadedAgain)
{
    xgm::Texture texture;
    texture.SetImage(8, 4, Pixels(8, 4), GL_RGBA);
    const uint32_t nName = texture.Bind();
    texture.Unbind();
    texture.Bind();  // unchanged pixels are not uploaded again
    texture.Unbind();
    EXPECT_EQ(m_Rec.CountCalls("TexSubImage2D"), 1u);

    // Setting an image of the same size marks the pixels for upload even though their contents are
    // equal. The texture storage fits, so the name is kept: one GenTextures but two uploads in
    // all.
    texture.SetImage(8, 4, Pixels(8, 4), GL_RGBA);
    EXPECT_EQ(texture.Bind(), nName);
    texture.Unbind();
    EXPECT_EQ(m_Rec.CountCalls("GenTextures"), 1u);
    EXPECT_EQ(m_Rec.CountCalls("TexSubImage2D"), 2u);
    EXPECT_EQ(m_Rec.CountCalls("DeleteTextures"), 0u);
}

TEST_F(TextureTest, ANewSizeRetiresTheNameWhichTheNextBindDeletes)
{
    xgm::Texture texture;
    texture.SetImage(8, 4, Pixels(8, 4), GL_RGBA);
    const uint32_t nFirst = texture.Bind();
    texture.Unbind();

    texture.SetImage(16, 4, Pixels(16, 4), GL_RGBA);
    // The texture gives up its name at once, but the GL object lives on until the next Bind. Code
    // that changes an image must therefore not expect the old name to be freed at that moment.
    EXPECT_EQ(texture.GetGLName(), 0u);
    EXPECT_TRUE(m_Rec.IsTextureLive(nFirst));
    const uint32_t nSecond = texture.Bind();
    texture.Unbind();
    EXPECT_NE(nSecond, nFirst);
    EXPECT_FALSE(m_Rec.IsTextureLive(nFirst));
    EXPECT_EQ(m_Rec.LiveTextureCount(), 1u);
}

TEST_F(TextureTest, NamesStillHeldAtDestructionGoToTheOpenGLManager)
{
    {
        // The inner scope lets both textures be destroyed while the recorder can still be asked
        // what is left.
        xgm::Texture texture;
        texture.SetImage(2, 2, Pixels(2, 2), GL_RGBA);
        texture.Bind();
        texture.Unbind();
        texture.SetImage(4, 4, Pixels(4, 4), GL_RGBA);  // retired, not yet deleted
        xgm::Texture copy(texture);
        // A copy takes over the image but not the GL name; with a shared name, both objects would
        // end up deleting the same texture. It gets its own name at its first Bind.
        EXPECT_EQ(copy.GetGLName(), 0u);
        EXPECT_NE(copy.GetIdentity(), texture.GetIdentity());
        EXPECT_EQ(copy.GetGLWidth(), 4);
        copy.Bind();
        copy.Unbind();
        // The two live names are the retired 2x2 one, which texture has not bound again to delete,
        // and the one made by the copy.
        EXPECT_EQ(m_Rec.LiveTextureCount(), 2u);
    }
    EXPECT_EQ(m_Rec.LiveTextureCount(), 0u);
}

TEST_F(TextureTest, PixelsTooShortForTheFormatAreNotUploaded)
{
    xgm::Texture texture;
    // Three bytes per pixel make 48 bytes where 4x4 RGBA needs 64, so an upload would read past
    // the end of the buffer.
    texture.SetImage(4, 4, Pixels(4, 4, 3), GL_RGBA);
    // SetImage accepts the short buffer; the message comes from Bind, so capturing starts just
    // before it. Bind still returns a name, but no pixels are sent.
    xgm::DebugOutputCapture debug;
    EXPECT_NE(texture.Bind(), 0u);
    texture.Unbind();
    EXPECT_EQ(m_Rec.CountCalls("TexSubImage2D"), 0u);
    EXPECT_NE(debug.Text().find("too short"), std::string::npos);
}

TEST_F(TextureTest, TightlyPackedRowsAreUploadedWithUnpackAlignmentOne)
{
    xgm::Texture texture;
    // A row of three RGB pixels is 9 bytes. Under GL's default alignment of 4, rows would be
    // expected 12 bytes apart and the image would be read askew.
    texture.SetImage(3, 3, Pixels(3, 3, 3), GL_RGB);
    texture.Bind();
    texture.Unbind();
    const std::vector<xgm::GLRecorder::Call> vStores = m_Rec.CallsNamed("PixelStorei");
    ASSERT_EQ(vStores.size(), 2u);
    EXPECT_EQ(vStores[0].vArgs[1], 1.0);
    EXPECT_EQ(vStores[1].vArgs[1], 4.0);  // the alignment found before
}

TEST_F(TextureTest, BorderAlphaReachesEveryPixelOfAOneRowImage)
{
    xgm::Texture texture;
    // In a single row each pixel lies on the border, so all five alphas change. Byte 3 of a pixel
    // is its alpha, and byte 2 is checked to show that colour is left alone.
    texture.SetImage(5, 1, Pixels(5, 1), GL_RGBA);
    texture.SetBorderAlpha(7);
    for (uint32_t x = 0; x < 5; ++x) {
        EXPECT_EQ(texture.GetPixels()[x * 4 + 3], 7) << x;
        EXPECT_EQ(texture.GetPixels()[x * 4 + 2], 128) << x;
    }
    xgm::Texture square;
    square.SetImage(3, 3, Pixels(3, 3), GL_RGBA);
    square.SetBorderAlpha(0);
    // Pixel (x, y) starts at byte (y * 3 + x) * 4. The centre's alpha is byte 19 and that of the
    // middle of the last row is byte 31.
    EXPECT_EQ(square.GetPixels()[(1 * 3 + 1) * 4 + 3], 128);  // the centre keeps its alpha
    EXPECT_EQ(square.GetPixels()[(2 * 3 + 1) * 4 + 3], 0);
}

// ---- The texture cache ------------------------------------------------------------------

class TextureCacheTest : public fc::test::RecordingGLTest
{
protected:
    TextureCacheTest()
    {
        // Ids follow the order of creation: 0 has a four-channel image, 1 a three-channel one, and
        // 2 has none. The set is not given to the cache here, so each test that needs it must call
        // SetMaterialSet first.
        m_pMaterials = std::make_shared<xgm::MaterialSet>();
        for (const char* pName : {"wood", "stone", "bare"}) {
            m_pMaterials->CreateMaterial(pName);
        }
        m_pMaterials->GetMaterial(0)->SetDiffuseMap(std::make_shared<xgm::Image>(4, 2, 4));
        m_pMaterials->GetMaterial(1)->SetDiffuseMap(std::make_shared<xgm::Image>(2, 2, 3));
        m_pCache = std::make_shared<xgm::TextureCache>();
    }

    std::shared_ptr<xgm::MaterialSet> m_pMaterials;
    std::shared_ptr<xgm::TextureCache> m_pCache;
};

TEST_F(TextureCacheTest, WithoutAMaterialSetNothingBinds)
{
    EXPECT_FALSE(m_pCache->BindMaterial(0));
    EXPECT_FALSE(m_pCache->IsMaterialBound(0));
    // A refused bind must leave GL untouched, not merely return false.
    EXPECT_TRUE(m_Rec.Calls().empty());
}

TEST_F(TextureCacheTest, AMaterialImageBecomesAReplacingTextureOnFirstBind)
{
    m_pCache->SetMaterialSet(m_pMaterials);
    ASSERT_TRUE(m_pCache->BindMaterial(0));
    EXPECT_TRUE(m_pCache->IsMaterialBound(0));
    EXPECT_EQ(m_pCache->GetTextureCount(), 1u);
    const std::vector<xgm::GLRecorder::Call> vEnv = m_Rec.CallsNamed("TexEnvi");
    ASSERT_EQ(vEnv.size(), 1u);
    // Argument 2 of glTexEnvi is the mode; GL_REPLACE makes the texture colour stand in for the
    // lit colour instead of being multiplied with it.
    EXPECT_EQ(vEnv[0].vArgs[2], GL_REPLACE);
    EXPECT_EQ(m_Rec.CallsNamed("TexSubImage2D")[0].vArgs[6], GL_RGBA);

    // The bound id again: no GL call at all.
    const size_t nCalls = m_Rec.Calls().size();
    EXPECT_TRUE(m_pCache->BindMaterial(0));
    EXPECT_EQ(m_Rec.Calls().size(), nCalls);

    // Another id first unbinds; a three-channel image is uploaded as RGB.
    ASSERT_TRUE(m_pCache->BindMaterial(1));
    EXPECT_FALSE(m_pCache->IsMaterialBound(0));
    // The single PopMatrix belongs to material 0, which the cache unbound by itself before binding
    // material 1.
    EXPECT_EQ(m_Rec.CountCalls("PopMatrix"), 1u);
    EXPECT_EQ(m_Rec.CallsNamed("TexSubImage2D")[1].vArgs[6], GL_RGB);
    // Unbinding an id that is not the bound one is refused and leaves material 1 bound, as the
    // next line shows.
    EXPECT_FALSE(m_pCache->UnbindMaterial(0));
    EXPECT_TRUE(m_pCache->UnbindMaterial(1));
    EXPECT_TRUE(m_Rec.IsBalanced());

    // Cached textures are bound again without uploading.
    ASSERT_TRUE(m_pCache->BindMaterial(0));
    m_pCache->UnbindAll();
    EXPECT_EQ(m_Rec.CountCalls("GenTextures"), 2u);
    EXPECT_EQ(m_Rec.CountCalls("TexSubImage2D"), 2u);
    EXPECT_EQ(m_pCache->GetBoundID(), xgm::TextureCache::NoMaterial);
}

TEST_F(TextureCacheTest, MaterialsWithoutAnImageAreNotCachedAndAskedAgain)
{
    m_pCache->SetMaterialSet(m_pMaterials);
    // Three ways to have no image: material 2 exists without one, 17 is beyond the three
    // materials, and the last is the largest 32-bit id, which must not pass as bound although
    // nothing is.
    for (unsigned nID : {2u, 17u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(m_pCache->BindMaterial(nID)) << nID;
        EXPECT_FALSE(m_pCache->IsMaterialBound(nID));
    }
    EXPECT_EQ(m_pCache->GetTextureCount(), 0u);
    // The image arrives after a failed bind, and no release is needed for it to be found, because
    // the failure was not remembered.
    m_pMaterials->GetMaterial(2)->SetDiffuseMap(std::make_shared<xgm::Image>(1, 1, 4));
    EXPECT_TRUE(m_pCache->BindMaterial(2));
    m_pCache->UnbindAll();
}

TEST_F(TextureCacheTest, ReleasingATextureUnbindsAndReloadsTheImageNextTime)
{
    m_pCache->SetMaterialSet(m_pMaterials);
    ASSERT_TRUE(m_pCache->BindMaterial(0));
    m_pCache->ReleaseTexture(2);  // not cached: still unbinds
    EXPECT_EQ(m_pCache->GetBoundID(), xgm::TextureCache::NoMaterial);
    EXPECT_EQ(m_pCache->GetTextureCount(), 1u);

    ASSERT_TRUE(m_pCache->BindMaterial(0));
    {
        // The capture covers RefreshTexture alone, so the assertion text found must come from
        // refreshing the texture while it is bound.
        xgm::DebugOutputCapture debug;
        m_pCache->RefreshTexture(0);
        EXPECT_NE(debug.Text().find("lgASSERT FAILED"), std::string::npos);
    }
    EXPECT_EQ(m_pCache->GetTextureCount(), 0u);
    EXPECT_EQ(m_Rec.LiveTextureCount(), 0u);  // released inside the frame
    // The material still has its image, so binding makes the texture anew; this is the second of
    // the two GenTextures counted below.
    ASSERT_TRUE(m_pCache->BindMaterial(0));
    m_pCache->UnbindAll();
    EXPECT_EQ(m_Rec.CountCalls("GenTextures"), 2u);
    EXPECT_TRUE(m_Rec.IsBalanced());
}

// Materials that share one image (the red map of textures that could not be
// read) share one texture: one upload and one copy of the pixels, however many
// materials there are. Releasing one of them drops the shared texture for all,
// so that each loads the image afresh.
TEST_F(TextureCacheTest, MaterialsSharingAnImageShareItsTexture)
{
    auto pShared = std::make_shared<xgm::Image>(8, 8, 4);
    // The new materials follow the three of the fixture, so their ids run from 3 to 502.
    constexpr int n = 500;
    for (int i = 0; i < n; ++i) {
        m_pMaterials->CreateMaterial("lost" + std::to_string(i))->SetDiffuseMap(pShared);
    }
    m_pCache->SetMaterialSet(m_pMaterials);
    for (int i = 3; i < 3 + n; ++i) {
        ASSERT_TRUE(m_pCache->BindMaterial(static_cast<unsigned>(i))) << i;
        EXPECT_TRUE(m_pCache->IsMaterialBound(static_cast<unsigned>(i)));
    }
    ASSERT_TRUE(m_pCache->BindMaterial(0));
    m_pCache->UnbindAll();
    // 501 materials were bound but only two images were involved, the shared one and that of
    // material 0, so there are two names and two uploads.
    EXPECT_EQ(m_Rec.CountCalls("GenTextures"), 2u);
    EXPECT_EQ(m_Rec.CountCalls("TexSubImage2D"), 2u);
    EXPECT_EQ(m_pCache->FindTexture(3), m_pCache->FindTexture(3 + n - 1));
    EXPECT_NE(m_pCache->FindTexture(3), m_pCache->FindTexture(0));

    m_pCache->ReleaseTexture(4);
    // Material 4 was released, yet 3 has lost its texture too, while the unrelated one of material
    // 0 stays.
    EXPECT_EQ(m_pCache->FindTexture(3), nullptr);
    EXPECT_NE(m_pCache->FindTexture(0), nullptr);
    ASSERT_TRUE(m_pCache->BindMaterial(5));
    ASSERT_TRUE(m_pCache->BindMaterial(6));
    m_pCache->UnbindAll();
    // Material 5 loads the shared image again as the third texture and 6 finds it already there.
    EXPECT_EQ(m_Rec.CountCalls("GenTextures"), 3u);
    EXPECT_EQ(m_pCache->FindTexture(5), m_pCache->FindTexture(6));

    // A material given another image gets a texture of its own.
    m_pMaterials->GetMaterial(7)->SetDiffuseMap(std::make_shared<xgm::Image>(8, 8, 4));
    m_pCache->ReleaseTexture(7);
    ASSERT_TRUE(m_pCache->BindMaterial(7));
    ASSERT_TRUE(m_pCache->BindMaterial(8));
    m_pCache->UnbindAll();
    EXPECT_NE(m_pCache->FindTexture(7), m_pCache->FindTexture(8));
    EXPECT_TRUE(m_Rec.IsBalanced());
}

}  // namespace
