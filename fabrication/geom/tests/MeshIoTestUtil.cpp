#include "MeshIoTestUtil.h"

#include <boost/filesystem.hpp>

#include <fstream>
#include <sstream>

namespace iotest {

namespace fs = boost::filesystem;

void ScratchDir::SetUp()
{
    root = (fs::temp_directory_path() / fs::unique_path("quillfab-io-%%%%-%%%%-%%%%")).string();
    fs::create_directories(root);
}

void ScratchDir::TearDown()
{
    boost::system::error_code ignored;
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
