/*
 * Each test gets its own folder under the system temp directory, made before the test body and
 * deleted with its contents afterwards, and whole files pass through it byte for byte.
 */
#include "MeshIoTestUtil.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace iotest {

namespace fs = std::filesystem;

void ScratchDir::SetUp()
{
    std::string pattern = (fs::temp_directory_path() / "quillfab-io-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the buffer must be writable.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
}

void ScratchDir::TearDown()
{
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

std::string ScratchDir::path(const std::string& name) const
{
    return root + "/" + name;
}

std::string ScratchDir::put(const std::string& name, const std::string& bytes) const
{
    const std::string file = path(name);
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    return file;
}

std::string ScratchDir::slurp(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace iotest
