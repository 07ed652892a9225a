/*
 * Checks how a material set loads its textures from image files and saves them back. The fixture
 * puts a fake file store behind the ImageIO, so a test fills the store, runs LoadTextures or
 * SaveTextures, and then looks at the maps, the texture paths and the logged reads and writes.
 * Loading brings each side of an image to a power of two and gives materials whose file cannot be
 * read a red 128 x 128 map. Saving derives file names from material names, which may hold
 * characters that have no place in a file name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "image/Image.h"
#include "image/ImageIO.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::Image;
using xgm::ImageIO;
using xgm::Material;
using xgm::MaterialSet;

// The tests keep pFiles, the same object the ImageIO works with, so they can add files before a
// call and read the logs after it. Each test gets a new fixture, so no file or log entry carries
// over.
struct TextureFixture : public ::testing::Test
{
    TextureFixture() : pFiles(std::make_shared<imgtest::FakeImageFiles>()), pIO(std::make_shared<ImageIO>())
    {
        pIO->SetImplementation(pFiles);
    }

    bool IsOpaqueRed128(const std::shared_ptr<Image>& pMap) const
    {
        // Size and channels are checked first because the loop below relies on them. A null map
        // gives false, which the tests use for a material that should have stayed without one.
        if (!pMap || pMap->Width() != 128 || pMap->Height() != 128 || pMap->Channels() != 4) {
            return false;
        }
        for (size_t i = 0; i < pMap->Bytes().size(); i += 4) {
            // The index steps by four bytes, so i / 4 is the pixel number. For i = 516 that is
            // pixel 129, at x = 1 and y = 1.
            if (imgtest::PixelBytes(*pMap, uint32_t(i / 4 % 128), uint32_t(i / 4 / 128)) !=
                std::vector<unsigned>{255, 0, 0, 255}) {
                return false;
            }
        }
        return true;
    }

    std::shared_ptr<imgtest::FakeImageFiles> pFiles;
    std::shared_ptr<ImageIO> pIO;
};

// One image size and the size it must have after loading. Each side goes up to the next power of
// two on its own, so 100 x 60 becomes 128 x 64. A side that already is one stays, and that
// includes 1.
struct PaddingCase
{
    uint32_t nWidth, nHeight, nChannels;
    uint32_t nPaddedWidth, nPaddedHeight;
};

TEST_F(TextureFixture, LoadedTexturesArePaddedToPowersOfTwo)
{
    const PaddingCase cases[] = {
        {100, 60, 4, 128, 64}, {64, 32, 4, 64, 32}, {1, 3, 3, 1, 4}, {5, 1, 1, 8, 1}, {17, 16, 4, 32, 16},
    };
    for (const PaddingCase& c : cases) {
        // A flat colour survives resampling unchanged.
        pFiles->m_Files["tex.png"] = imgtest::MakeImage(c.nWidth, c.nHeight, c.nChannels,
                                                        [](uint32_t, uint32_t, uint32_t ch) { return 40 + ch; });
        MaterialSet set;
        set.CreateMaterial("m")->SetTexturePath("tex.png");
        set.LoadTextures(pIO, false);
        const std::shared_ptr<Image> pMap = set.GetMaterial(0)->DiffuseMap();
        ASSERT_NE(pMap, nullptr);
        EXPECT_EQ(pMap->Width(), c.nPaddedWidth) << c.nWidth << " x " << c.nHeight;
        EXPECT_EQ(pMap->Height(), c.nPaddedHeight) << c.nWidth << " x " << c.nHeight;
        EXPECT_EQ(pMap->Channels(), c.nChannels);
        // The last pixel of the padded map is compared with the first of the source. Padding that
        // only added an empty border would fail here.
        EXPECT_EQ(imgtest::PixelBytes(*pMap, c.nPaddedWidth - 1, c.nPaddedHeight - 1),
                  imgtest::PixelBytes(pFiles->m_Files["tex.png"], 0, 0));
        EXPECT_EQ(set.GetMaterial(0)->GetTexturePath(), "tex.png");
        EXPECT_EQ(pIO->GetCount(), 0u);
    }
}

TEST_F(TextureFixture, ResamplingFollowsTheImage)
{
    // Left half dark, right half bright: the resampled map keeps the order.
    pFiles->m_Files["ramp.png"] =
        imgtest::MakeImage(6, 2, 4, [](uint32_t x, uint32_t, uint32_t) { return x < 3 ? 10u : 250u; });
    MaterialSet set;
    set.CreateMaterial("m")->SetTexturePath("ramp.png");
    set.LoadTextures(pIO, false);
    const Image& map = *set.GetMaterial(0)->DiffuseMap();
    ASSERT_EQ(map.Width(), 8u);
    // The bounds leave room for blending, as the source values are 10 and 250. They still fail for
    // a map that is mirrored or averaged to one value.
    EXPECT_LT(map.GetPixel(0, 0)[0], 40u);
    EXPECT_GT(map.GetPixel(7, 1)[0], 220u);
}

TEST_F(TextureFixture, MissingTexturesBecomeRedMaps)
{
    MaterialSet set;
    set.CreateMaterial("lost")->SetTexturePath("gone.png");
    set.CreateMaterial("bare");
    pFiles->m_Files["tex.png"] = Image(2, 2, 4);
    set.CreateMaterial("ok")->SetTexturePath("tex.png");

    struct Case
    {
        bool bMarkMissing;
        const char* pBarePath;
        bool bBareRed;
    };
    const Case cases[] = {{false, "", false}, {true, "[NO_DIFFUSE_MAP]", true}};
    for (const Case& c : cases) {
        // The bare material is reset for each row, so that neither row depends on what the other
        // left behind.
        set.FindMaterial("bare")->SetTexturePath("");
        set.FindMaterial("bare")->SetDiffuseMap(nullptr);
        // The caller learns which textures could not be read (the marked
        // material had no file to read).
        std::vector<std::shared_ptr<xgm::Material>> vUnread;
        // The second pass reads gone.png again although "lost" already has its red map. Loading
        // goes by the texture path, not by whether a map is present, so a file that turns up later
        // can still be picked up.
        set.LoadTextures(pIO, c.bMarkMissing, &vUnread);
        EXPECT_EQ(vUnread, std::vector<std::shared_ptr<xgm::Material>>{set.FindMaterial("lost")});
        EXPECT_TRUE(IsOpaqueRed128(set.FindMaterial("lost")->DiffuseMap()));
        EXPECT_EQ(set.FindMaterial("lost")->GetTexturePath(), "gone.png");
        EXPECT_EQ(set.FindMaterial("bare")->GetTexturePath(), c.pBarePath);
        EXPECT_EQ(IsOpaqueRed128(set.FindMaterial("bare")->DiffuseMap()), c.bBareRed);
        EXPECT_EQ(set.FindMaterial("ok")->DiffuseMap()->Width(), 2u);
    }
    // Each texture was read on its own.
    EXPECT_EQ(pFiles->m_vReads, (std::vector<std::string>{"gone.png", "tex.png", "gone.png", "tex.png"}));
}

// A file may name many textures that are all missing: their materials share
// one red map, so that they cost the memory of one, whatever their number.
TEST_F(TextureFixture, UnreadableTexturesShareOneRedMap)
{
    // With a map of its own for each of the 2000 materials without a readable texture, the red
    // maps would take 2000 x 65536 bytes, which is 125 MiB.
    constexpr int n = 1000;
    MaterialSet set;
    for (int i = 0; i < n; ++i) {
        set.CreateMaterial("lost" + std::to_string(i))->SetTexturePath("gone" + std::to_string(i) + ".png");
        set.CreateMaterial("bare" + std::to_string(i));
    }
    pFiles->m_Files["tex.png"] = Image(2, 2, 4);
    set.CreateMaterial("ok")->SetTexturePath("tex.png");
    std::vector<std::shared_ptr<Material>> vUnread;
    set.LoadTextures(pIO, true, &vUnread);
    EXPECT_EQ(vUnread.size(), static_cast<size_t>(n));

    // Distinct images and distinct pixel buffers among the red maps, and the
    // bytes they hold.
    std::set<const Image*> images;
    std::set<const unsigned char*> buffers;
    size_t nBytes = 0;
    for (int i = 0; i < n; ++i) {
        for (const std::string& sName : {"lost" + std::to_string(i), "bare" + std::to_string(i)}) {
            const std::shared_ptr<Image> pMap = set.FindMaterial(sName)->DiffuseMap();
            ASSERT_NE(pMap, nullptr) << sName;
            // Only an image not seen before is checked pixel by pixel and added to the total, so a
            // shared map counts once and the test stays quick.
            if (images.insert(pMap.get()).second) {
                ASSERT_TRUE(IsOpaqueRed128(pMap)) << sName;
                nBytes += pMap->Bytes().size();
            }
            buffers.insert(pMap->Bytes().data());
        }
    }
    EXPECT_EQ(images.size(), 1u);
    EXPECT_EQ(buffers.size(), 1u);
    EXPECT_EQ(nBytes, static_cast<size_t>(128 * 128 * 4));
    EXPECT_EQ(set.FindMaterial("lost7")->GetTexturePath(), "gone7.png");
    EXPECT_EQ(set.FindMaterial("bare7")->GetTexturePath(), "[NO_DIFFUSE_MAP]");

    // A texture that was read has its own map; a copy of a material still
    // owns a map of its own.
    EXPECT_EQ(set.FindMaterial("ok")->DiffuseMap()->Width(), 2u);
    // The red map is shared, so drawing into it would change every material that uses it. Clone
    // copies the map, which gives the copy pixels that can be changed alone.
    const std::shared_ptr<Material> pCopy = set.FindMaterial("lost0")->Clone();
    EXPECT_NE(pCopy->DiffuseMap(), set.FindMaterial("lost0")->DiffuseMap());
    EXPECT_TRUE(IsOpaqueRed128(pCopy->DiffuseMap()));
}

// One row of the naming table. The expected file is both the name written inside the folder and
// the texture path the material has afterwards. The flag tells whether the extension was taken
// from the old texture path, even when that path has none.
struct SaveCase
{
    std::string sName;
    const char* pTexturePath;
    const char* pExpectedFile;
    bool bKeptExtension;
};

TEST_F(TextureFixture, SavedTexturesAreNamedAfterPrefixAndMaterial)
{
    // The given extension is used only when the texture path is empty, so "maps/oak" yields a file
    // without one. In the last row the only single dot that could start an extension belongs to a
    // folder, and the last part, "q", has none. In names, each slash, backslash, tab and NUL
    // becomes one underscore while dots stay, so "../../etc/passwd" turns into ".._.._etc_passwd".
    const SaveCase cases[] = {
        {"Wood", "", "chair_Wood.png", false},
        {"Wood", "maps/oak.jpg", "chair_Wood.jpg", true},
        {"Wood", "maps\\oak.JPEG", "chair_Wood.JPEG", true},
        {"Wood", "maps/oak", "chair_Wood", true},
        {"My.Wood", "", "chair_My.Wood.png", false},
        // Names from outside files never leave the folder.
        {"../../etc/passwd", "", "chair_.._.._etc_passwd.png", false},
        {"/abs", "", "chair__abs.png", false},
        {"a\\b", "", "chair_a_b.png", false},
        {std::string("nul\0in", 6), "", "chair_nul_in.png", false},
        {"tab\there", "", "chair_tab_here.png", false},
        {"Wood", "x.p/..\\..\\q", "chair_Wood", true},
    };
    for (const SaveCase& c : cases) {
        MaterialSet set;
        std::shared_ptr<Material> pMaterial = set.CreateMaterial(c.sName);
        pMaterial->SetTexturePath(c.pTexturePath);
        pMaterial->SetDiffuseMap(std::make_shared<Image>(1, 1, 4));
        // A material without a map is passed over, so one write is expected and the call still
        // succeeds.
        set.CreateMaterial("no map");
        pFiles->m_vWrites.clear();
        xgm::DebugOutputCapture capture;
        EXPECT_TRUE(set.SaveTextures(pIO, "/out/dir", "chair_", "png")) << c.sName;
        ASSERT_EQ(pFiles->m_vWrites.size(), 1u) << c.sName;
        EXPECT_EQ(pFiles->m_vWrites[0], std::string("/out/dir/") + c.pExpectedFile) << c.sName;
        EXPECT_EQ(pMaterial->GetTexturePath(), c.pExpectedFile) << c.sName;
        // The diagnostic shows the name up to a NUL.
        const std::string sLine = std::string("Writing material ") + c.sName.c_str() + (c.bKeptExtension ? " to  " : " to ") +
                                  "generated path /out/dir/" + c.pExpectedFile + " (map path is " + c.pExpectedFile +
                                  ")\n";
        // The message has two spaces after "to" when the extension came from the path, and the
        // comparison is exact, so a change to the wording has to be made here too.
        EXPECT_EQ(capture.Text(), sLine) << c.sName;
        EXPECT_EQ(pIO->GetCount(), 0u);
    }
}

TEST_F(TextureFixture, SavedFileNamesStayUniqueAndFailuresAreReported)
{
    MaterialSet set;
    for (const char* pName : {"a/b", "a_b", ".", ""}) {
        std::shared_ptr<Material> pMaterial = set.CreateMaterial(pName);
        pMaterial->SetDiffuseMap(std::make_shared<Image>(1, 1, 4));
    }
    EXPECT_TRUE(set.SaveTextures(pIO, "", "", ""));
    // With no prefix and no extension a name is the cleaned material name plus a dot. "a/b"
    // becomes "a_b", so the real "a_b" gets the suffix "_2" and does not overwrite it. The name
    // "." gets an underscore in front and the empty name becomes a lone underscore. The empty
    // folder adds no leading slash.
    EXPECT_EQ(pFiles->m_vWrites, (std::vector<std::string>{"a_b.", "a_b_2.", "_..", "_."}));

    MaterialSet failing;
    failing.CreateMaterial("a")->SetDiffuseMap(std::make_shared<Image>(1, 1, 4));
    failing.CreateMaterial("b")->SetDiffuseMap(std::make_shared<Image>(1, 1, 4));
    pFiles->m_FailingWrites.insert("t_a.png");
    EXPECT_FALSE(failing.SaveTextures(pIO, "", "t_", "png"));
    // The failed write of "a" makes the result false but does not end the loop, so "b" is still
    // saved.
    EXPECT_EQ(pFiles->m_Files.count("t_b.png"), 1u);
}

}  // namespace
