/*
 * Writes zip archives through minizip, replacing an output only after the archive has been closed
 * without error. zip_directory and zip_files each pass write_archive a function that adds entries
 * to an open ZipWriter. A ZipWriter must be opened before files are added and closed to keep its
 * archive; if an exception skips close(), its destructor discards the partial file.
 */
#include "quill/output/ZipWriter.h"

#include "quill/output/PendingFile.h"

#include "quill/Error.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

namespace quill {

namespace fs = std::filesystem;

namespace {

zipFile handle_of(void* handle) { return static_cast<zipFile>(handle); }

/// The entry information of a stored file: the local time now, no DOS date,
/// no attributes.
zip_fileinfo entry_info()
{
    zip_fileinfo info{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    // std::tm counts years from 1900, so 124 becomes 2024. The month is passed on unchanged,
    // because minizip also counts months from 0.
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    return info;
}

struct FileCloser
{
    // unique_ptr calls this for non-null pointers only, so a failed fopen never reaches fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

ZipWriter::~ZipWriter()
{
    // A handle is left here only when close() was not reached. It is closed before the file is
    // removed, which also frees minizip's state.
    if (m_handle != nullptr) {
        zipClose(handle_of(m_handle), nullptr);
        std::remove(m_archive_path.c_str());
    }
}

void ZipWriter::open(const std::string& path)
{
    // Opening again would overwrite the handle and lose the first archive without closing it.
    if (m_handle != nullptr) throw IOError("ZipWriter::open: an archive is already open at '" + m_archive_path + "'");
    m_archive_path = path;
    m_handle = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (m_handle == nullptr) throw IOError("failed to open '" + path + "' for writing");
}

bool ZipWriter::add_directory(const std::string& folder)
{
    std::error_code error;
    if (!fs::exists(folder, error) || error) return false;
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry);
    // Name order, so that an archive does not depend on how the file system
    // lists a folder.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    // The archive may lie in the folder being stored. Both paths are made absolute and normalised,
    // so that "out/./a.zip" and "out/a.zip" compare equal and the archive is not read into itself.
    const fs::path own = fs::absolute(m_archive_path).lexically_normal();
    for (const fs::directory_entry& entry : entries) {
        // A link to a folder is stored as a file (and fails as one): followed,
        // a link back up would never end.
        if (entry.is_directory() && !entry.is_symlink()) {
            add_directory(entry.path().string());
        } else if (fs::absolute(entry.path()).lexically_normal() != own) {
            add_file(entry.path().filename().string(), entry.path().string());
        }
    }
    return false;
}

void ZipWriter::add_file(const std::string& entry, const std::string& file)
{
    if (m_handle == nullptr) throw IOError("ZipWriter::add_file: no archive is open");
    const std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) throw IOError("cannot read '" + file + "' to store it in '" + m_archive_path + "'");
    std::error_code error;
    const auto size = fs::file_size(file, error);
    // Entries of 4 GiB and more need the zip64 format, which must be chosen before any data is
    // written. On an error file_size returns the largest value, hence the test of the error first.
    const int large = !error && size >= 0xffffffffu ? 1 : 0;
    const zip_fileinfo info = entry_info();
    if (zipOpenNewFileInZip64(handle_of(m_handle), entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, large) != ZIP_OK) {
        throw IOError("cannot add '" + entry + "' to '" + m_archive_path + "'");
    }
    char buffer[1024];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, in.get());
        if (n > 0 && zipWriteInFileInZip(handle_of(m_handle), buffer, static_cast<unsigned>(n)) != ZIP_OK) ok = false;
        // A short read means the end of the file or an error, told apart by ferror below. A file
        // of exactly 1024 bytes takes a second read, which returns 0.
        if (n < sizeof buffer) break;
    }
    if (std::ferror(in.get())) ok = false;
    // The entry is closed even after a failed read or write, so that minizip is not left inside an
    // entry when the exception is raised.
    if (zipCloseFileInZip(handle_of(m_handle)) != ZIP_OK) ok = false;
    if (!ok) throw IOError("cannot store '" + file + "' in '" + m_archive_path + "'");
}

int ZipWriter::close()
{
    if (m_handle == nullptr) return ZIP_PARAMERROR;
    const int result = zipClose(handle_of(m_handle), nullptr);
    // Cleared whatever the result, since zipClose has released the handle; the destructor then
    // neither closes it again nor removes the file.
    m_handle = nullptr;
    return result;
}

namespace {

void write_archive(const std::string& output, const std::function<void(ZipWriter&)>& fill)
{
    detail::PendingFile pending(output);
    {
        // The inner scope ends the writer before the commit and, when fill throws, before the
        // pending file is destroyed, so no open handle outlives it.
        ZipWriter zip;
        zip.open(pending.path());
        fill(zip);
        if (zip.close() != ZIP_OK) throw IOError("failed to write '" + output + "'");
    }
    pending.commit();
}

}  // namespace

void zip_directory(const std::string& output, const std::string& folder)
{
    write_archive(output, [&](ZipWriter& zip) { zip.add_directory(folder); });
}

void zip_files(const std::string& output, const std::vector<std::string>& files)
{
    write_archive(output, [&](ZipWriter& zip) {
        for (const std::string& file : files) zip.add_file(fs::path(file).filename().string(), file);
    });
}

}  // namespace quill
