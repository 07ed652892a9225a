/*
 * Builds a small set of serialized images and material sets in memory, then proves that each
 * restores completely and agrees with its seed file. Seeds returns name and byte pairs; the test
 * picks the class to restore from the start of the name, so the names are part of the logic.
 * Without a configured corpus folder the test is skipped before any seed is built.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CorpusCheck.h"
#include "ImageTestUtil.h"
#include "base/BinarySerializer.h"
#include "image/Image.h"
#include "mesh/surface/MaterialSet.h"

namespace {

using xgm::BinarySerializer;
using xgm::Image;
using xgm::MaterialSet;

// The seeds of the image fuzz target: stored images (raw, older version,
// compressed) and stored material sets (with and without maps, older version).
std::vector<std::pair<std::string, std::vector<unsigned char>>> Seeds()
{
    std::vector<std::pair<std::string, std::vector<unsigned char>>> seeds;
    // Each entry holds its own byte vector, so the serializers may go out of scope at the end of
    // their blocks.
    auto Add = [&](const std::string& sName, const BinarySerializer& s) { seeds.emplace_back(sName, s.GetBuffer()); };

    // The largest sample is 60 * 1 + 20 * 2 + 3 = 103, so the values fit in a byte, and no two
    // samples are equal.
    const Image image = imgtest::MakeImage(3, 2, 4, [](uint32_t x, uint32_t y, uint32_t c) { return 60 * y + 20 * x + c; });
    {
        BinarySerializer s;
        image.Store(s, nullptr);
        Add("image_raw", s);
    }
    {
        imgtest::ReversingCompressor compressor;
        BinarySerializer s;
        image.Store(s, &compressor);
        Add("image_compressed", s);
    }
    {
        BinarySerializer s;
        // Written field by field instead of through Image::Store, to pin the layout of the older
        // version. The order and types of these writes are the format; the four bytes at the end
        // match 2 * 2 * 1.
        s.WriteString("Image 01.00");
        s.WriteUInt(2);
        s.WriteUInt(2);
        s.WriteUInt(1);
        s.WriteInt(1);
        s.WriteVector(std::vector<unsigned char>{1, 2, 3, 4});
        Add("image_version1", s);
    }
    {
        MaterialSet set;
        set.SetDefaultTextureSize(16);
        set.CreateMaterial("Wood")->SetTexturePath("wood.png");
        set.FindOrAddMaterialForImage(imgtest::MakeImage(2, 2, 4, [](uint32_t, uint32_t, uint32_t) { return 7u; }));
        set.SetActiveMaterial(set.GetMaterial(0));
        BinarySerializer s;
        set.Store(s, nullptr);
        Add("materials_with_map", s);
    }
    {
        MaterialSet set;
        set.CreateMaterial("a");
        set.CreateMaterial("b")->m_vColor2 = Wm4::Vector4f(0.5f, 0.25f, 0.125f, 1.0f);
        BinarySerializer s;
        set.Store(s, nullptr);
        Add("materials_plain", s);
    }
    {
        BinarySerializer s;
        s.WriteString("MaterialSet 01.00");
        s.WriteUInt(4);
        s.WriteUInt(512);
        s.WriteInt(1);
        s.WriteString("Material 01.00");
        s.WriteInt(3);
        s.WriteString("old");
        s.WriteString("old.png");
        // The true is followed by a complete stored image, the false below by nothing more.
        s.WriteBool(true);
        Image(1, 1, 4).Store(s, nullptr);
        s.WriteBool(false);
        Add("materials_version1", s);
    }
    return seeds;
}

// The seeds checked in beside the fuzz target are the ones generated here and
// restore as what they stand for. With FENNIC_WRITE_IMAGE_CORPUS=1 they are
// (re)written into the corpus folder.
TEST(ImageCorpusTest, SeedCorpusMatchesTheGenerator)
{
#ifdef IMAGE_CORPUS_DIR
    const std::string dir = IMAGE_CORPUS_DIR;
#else
    const std::string dir;
#endif
    if (dir.empty()) {
        GTEST_SKIP() << "no corpus folder configured";
    }
    for (const auto& seed : Seeds()) {
        ASSERT_LT(seed.second.size(), 4096u) << seed.first;
        BinarySerializer s;
        ASSERT_TRUE(s.SetBuffer(seed.second));
        // True only if the name starts with "image". A new image seed must keep that prefix, or
        // its bytes would be handed to MaterialSet::Restore.
        if (seed.first.rfind("image", 0) == 0) {
            Image image;
            imgtest::ReversingCompressor compressor;
            // The compressor is passed for the raw seeds too, so Restore must accept one even
            // where the data is not compressed.
            EXPECT_TRUE(image.Restore(s, &compressor)) << seed.first;
        } else {
            MaterialSet set;
            EXPECT_TRUE(set.Restore(s, nullptr)) << seed.first;
        }
        // A successful Restore is not enough: bytes left unread would mean that writer and reader
        // disagree about the layout.
        EXPECT_EQ(s.GetCursor(), s.GetSize()) << seed.first;

        // The assertion ends the test at the first seed that does not match, so later seeds are
        // then not looked at.
        ASSERT_TRUE(testsupport::SeedFileMatches(dir, "FENNIC_WRITE_IMAGE_CORPUS", seed));
    }
}

}  // namespace
