// The style driver runs the voxel puzzle on a small OBJ file into a folder of
// EPS sheets that Ghostscript renders.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "PrintTestUtil.h"
#include "fab/styles/style_driver.h"

namespace {

// A coarse box from 0.1 to 3.9 as an OBJ export writes it: 8 corners, 12
// triangles, faces out.
const char* const kBoxObj =
    "v 0.1 0.1 0.1\nv 3.9 0.1 0.1\nv 3.9 3.9 0.1\nv 0.1 3.9 0.1\n"
    "v 0.1 0.1 3.9\nv 3.9 0.1 3.9\nv 3.9 3.9 3.9\nv 0.1 3.9 3.9\n"
    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
    "f 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\nf 4 1 5\nf 4 5 8\n";

class TetrisStyleRunTest : public printtest::TempFolderTest
{
};

TEST_F(TetrisStyleRunTest, TheDriverWritesSheetsGhostscriptRenders)
{
    printtest::write_file(path("box.obj"), kBoxObj);
    ASSERT_EQ(printtest::program_exit_code({"mkdir", path("out")}), 0);
    std::ostringstream errors;
    testing::internal::CaptureStdout();
    const int status = quillfab::run_style_driver({"puzzle", path("box.obj"), path("out"), "count=0"}, errors);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << errors.str() << out;
    EXPECT_NE(out.find("\nregion size = 125\noriginal parts = 9\ntransformed parts = 73\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("pages = 1\n"), std::string::npos) << out;
    EXPECT_EQ(printtest::folder_entries(path("out")), std::vector<std::string>({"box-parts-0.eps"}));

    // At 72 points per inch the 48 x 24 sheet with half an inch of margin is
    // a 3528 x 1800 point page.
    const std::string eps = printtest::read_file(path("out/box-parts-0.eps"));
    EXPECT_NE(eps.find("%%BoundingBox: 0 0 3528 1800"), std::string::npos) << eps.substr(0, 300);

    if (printtest::program_exit_code({"gs", "--version"}) != 0) GTEST_SKIP() << "Ghostscript is not installed";
    const std::string report = printtest::program_output(
        {"timeout", "120", "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path("out/box-parts-0.eps"),
         "-c", "systemdict /showpage get exec"},
        2);
    EXPECT_EQ(report.find("Error"), std::string::npos) << report;
    const size_t at = report.find("%%HiResBoundingBox:");
    ASSERT_NE(at, std::string::npos) << report;
    std::istringstream drawn(report.substr(at + 19));
    drawn.imbue(std::locale::classic());
    double x0, y0, x1, y1;
    ASSERT_TRUE(drawn >> x0 >> y0 >> x1 >> y1) << report;
    // (An EPS page's own showpage is held back by Ghostscript; the one from
    // systemdict ends the page for the bbox device.)
    // The magenta frame runs a quarter inch outside the sheet: from 18 to
    // 3510 points across and 18 to 1782 up.
    EXPECT_NEAR(x0, 18, 1.5);
    EXPECT_NEAR(y0, 18, 1.5);
    EXPECT_NEAR(x1, 3510, 1.5);
    EXPECT_NEAR(y1, 1782, 1.5);
}

TEST_F(TetrisStyleRunTest, StockTooSmallFailsWithItsReason)
{
    printtest::write_file(path("box.obj"), kBoxObj);
    ASSERT_EQ(printtest::program_exit_code({"mkdir", path("out")}), 0);
    std::ostringstream errors;
    testing::internal::CaptureStdout();
    const int status =
        quillfab::run_style_driver({"puzzle", path("box.obj"), path("out"), "count=0", "stock_height=3"}, errors);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("error: part size [4.008,4.008] doesn't fit within stock size [47.094,2.004]"),
              std::string::npos)
        << out;
    EXPECT_NE(errors.str().find("the puzzle style failed"), std::string::npos) << errors.str();
    EXPECT_TRUE(printtest::folder_entries(path("out")).empty());
}

}  // namespace
