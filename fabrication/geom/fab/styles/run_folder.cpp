#include "fab/styles/run_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include <filesystem>

namespace quillfab {

namespace fs = std::filesystem;

namespace {

bool ends_with(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The series a file of a run belongs to: its name with every run of digits
// (a page number) as '#' and a page file's extension (eps, pdf, dxf, ps) as
// one; the pages of one kind from two runs share their series.
std::string series_of(const std::string& name)
{
    std::string series;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] >= '0' && name[i] <= '9') {
            if (series.empty() || series.back() != '#') series += '#';
        } else {
            series += name[i];
        }
    }
    for (const char* ext : {".eps", ".pdf", ".dxf", ".ps"})
        if (ends_with(series, ext)) return series.substr(0, series.size() - std::string(ext).size()) + ".page";
    return series;
}

}  // namespace

run_folder_t::run_folder_t(const std::string& output_folder, const std::string& stem)
    : m_output(output_folder), m_stem(stem)
{
    std::string pattern = (fs::path(output_folder) / ".fabstyle-run-XXXXXX").string();
    if (!::mkdtemp(&pattern[0]))
        throw std::runtime_error("cannot make a folder for the run's files in '" + output_folder + "'");
    m_path = pattern;
}

run_folder_t::~run_folder_t()
{
    std::error_code ignored;
    if (!m_path.empty()) fs::remove_all(m_path, ignored);
}

std::vector<std::string> run_folder_t::files() const
{
    std::vector<std::string> names;
    for (fs::directory_iterator it(m_path), end; it != end; ++it) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void run_folder_t::commit()
{
    const std::vector<std::string> names = files();
    for (const std::string& name : names) {
        std::error_code error;
        fs::rename(fs::path(m_path) / name, fs::path(m_output) / name, error);
        if (error)
            throw std::runtime_error("cannot move '" + name + "' into '" + m_output + "': " + error.message());
    }
    const std::set<std::string> now(names.begin(), names.end());
    std::set<std::string> series;
    // The series are taken after the stem, whose own digits are no page number.
    const auto series_after_stem = [&](const std::string& name) { return series_of(name.substr(m_stem.size())); };
    for (const std::string& name : names)
        if (name.compare(0, m_stem.size(), m_stem) == 0) series.insert(series_after_stem(name));
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(m_output), end; it != end; ++it) {
        const std::string name = it->path().filename().string();
        std::error_code error;
        if (!now.count(name) && name.compare(0, m_stem.size(), m_stem) == 0 && series.count(series_after_stem(name)) &&
            fs::is_regular_file(it->symlink_status(error)))
            stale.push_back(it->path());
    }
    for (const fs::path& file : stale) {
        std::error_code ignored;
        fs::remove(file, ignored);
    }
}

}  // namespace quillfab
