/*
 * Checks the text that the PPM writer produces, byte for byte, and what it leaves on disk when it
 * cannot write. Small images are built from literal bytes, written into a scratch folder and read
 * back as raw text for comparison. Failure cases look at the folder as well as the return value,
 * so that a stray file would be noticed. Reading is expected to be refused, with a message in the
 * debug output and the target image untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "image/Image.h"
#include "image/ImageIO.h"
#include "image/PPMImageReadWrite.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::Image;
using xgm::PPMImageReadWrite;

// Binary mode keeps the line ends as they are in the file, so the comparison is exact. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& sPath)
{
    std::ifstream in(std::filesystem::u8path(sPath), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// vBytes must hold width * height * channels values, as it replaces the whole buffer of the image.
Image MakeImage(uint32_t nWidth, uint32_t nHeight, uint32_t nChannels, const std::vector<unsigned char>& vBytes)
{
    Image image(nWidth, nHeight, nChannels);
    image.Bytes() = vBytes;
    return image;
}

struct TextCase
{
    const char* name;
    uint32_t nWidth;
    uint32_t nHeight;
    uint32_t nChannels;
    std::vector<unsigned char> vBytes;
    const char* pExpected;
};

TEST(PPMImageReadWriteTest, WritesTheExpectedText)
{
    // With fewer than three channels the expected colours go round the channels again: one channel
    // {17} gives 17 17 17 and two channels {1, 2} give 1 2 1.
    const TextCase cases[] = {
        {"one pixel", 1, 1, 3, {255, 0, 10}, "P3\n1 1\n255\n255 0 10\n"},
        {"left pixel first", 2, 1, 3, {1, 2, 3, 4, 5, 6}, "P3\n2 1\n255\n1 2 3\n4 5 6\n"},
        {"rows from y = 0", 1, 2, 3, {1, 2, 3, 4, 5, 6}, "P3\n1 2\n255\n1 2 3\n4 5 6\n"},
        {"alpha not written", 2, 1, 4, {9, 8, 7, 200, 6, 5, 4, 100}, "P3\n2 1\n255\n9 8 7\n6 5 4\n"},
        {"grey repeated", 2, 1, 1, {17, 250}, "P3\n2 1\n255\n17 17 17\n250 250 250\n"},
        {"two channels repeated", 1, 1, 2, {1, 2}, "P3\n1 1\n255\n1 2 1\n"},
    };
    testsupport::ScratchFolder folder("ppm");
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = MakeImage(c.nWidth, c.nHeight, c.nChannels, c.vBytes);
        // The cases share one path, so each write after the first also has to replace the file of
        // the case before it.
        const std::string sPath = folder.File("out.ppm");
        ASSERT_TRUE(xgm::WritePPMImage(image, sPath));
        EXPECT_EQ(ReadFile(sPath), c.pExpected);
    }
}

TEST(PPMImageReadWriteTest, EmptyImageWritesNoFile)
{
    testsupport::ScratchFolder folder("ppm");
    const uint32_t sizes[][2] = {{0, 5}, {5, 0}, {0, 0}};
    for (const auto& size : sizes) {
        const std::string sPath = folder.File("empty.ppm");
        EXPECT_FALSE(xgm::WritePPMImage(Image(size[0], size[1], 3), sPath));
        EXPECT_FALSE(std::filesystem::exists(sPath));
    }
}

TEST(PPMImageReadWriteTest, FailedOpenLeavesNothingAndKeepsTheOldFile)
{
    testsupport::ScratchFolder folder("ppm");
    const Image image = MakeImage(1, 1, 3, {1, 2, 3});
    // The folder does not exist.
    const std::string sMissing = folder.File("missing/out.ppm");
    EXPECT_FALSE(xgm::WritePPMImage(image, sMissing));
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
    // A folder stands at the path.
    std::filesystem::create_directory(folder.File("dir.ppm"));
    EXPECT_FALSE(xgm::WritePPMImage(image, folder.File("dir.ppm")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("dir.ppm")));
    // Nothing but the folder is left.
    size_t nEntries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        (void)entry;
        ++nEntries;
    }
    // The one entry is the directory made above; a temporary file left by either failed write
    // would raise the count.
    EXPECT_EQ(nEntries, 1u);
}

TEST(PPMImageReadWriteTest, ReplacesAnExistingFileAndTakesUTF8Paths)
{
    testsupport::ScratchFolder folder("ppm");
    // The literal is split because a hex escape takes in every hex digit that follows, and the c
    // of the next word is one.
    const std::string sPath = folder.File("b\xC3\xBC" "cher \xE2\x82\xAC.ppm");
    {
        // The old text is longer than the new, so a writer that did not cut the file off would
        // leave a tail and fail the comparison.
        std::ofstream out(std::filesystem::u8path(sPath));
        out << "old contents that are longer than the new ones";
    }
    PPMImageReadWrite writer;
    Image image = MakeImage(1, 1, 3, {0, 128, 255});
    EXPECT_TRUE(writer.WriteImage(xgm::UTF8ToWidePath(sPath), &image));
    EXPECT_EQ(ReadFile(sPath), "P3\n1 1\n255\n0 128 255\n");
    // The same through the image front end's interface.
    xgm::IImageReadWrite& files = writer;
    image.Bytes() = {7, 7, 7};
    EXPECT_TRUE(files.Write(xgm::UTF8ToWidePath(sPath), &image));
    EXPECT_EQ(ReadFile(sPath), "P3\n1 1\n255\n7 7 7\n");
}

TEST(PPMImageReadWriteTest, ReadingIsRefusedAndReported)
{
    testsupport::ScratchFolder folder("ppm");
    const std::string sPath = folder.File("in.ppm");
    ASSERT_TRUE(xgm::WritePPMImage(MakeImage(1, 1, 3, {1, 2, 3}), sPath));
    PPMImageReadWrite reader;
    Image image = MakeImage(1, 1, 3, {9, 9, 9});
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(reader.ReadImage(xgm::UTF8ToWidePath(sPath), &image));
    EXPECT_NE(capture.Text().find("- false\n"), std::string::npos) << capture.Text();
    // The file holds 1 2 3, so bytes still at 9 9 9 show that a refused read does not touch the
    // image.
    EXPECT_EQ(image.Bytes(), std::vector<unsigned char>({9, 9, 9}));
}

}  // namespace
