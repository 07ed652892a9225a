#pragma once
// Zip archives of print jobs (through minizip): quill::ZipWriter stores files
// under bare entry names, deflated; quill::zip_directory and quill::zip_files
// make an output archive of a folder's files or of listed files. The output
// is written under a temporary name beside it and renamed over the old file
// only once complete, so a failure raises and leaves the old file as it was.

#include <string>
#include <vector>

namespace quill {

class ZipWriter
{
public:
    ZipWriter() = default;
    /// An archive still open is closed and its file removed: only close()
    /// completes an archive.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    /// Creates a new archive at `path`, replacing what was there;
    /// quill::IOError when it cannot be created.
    void open(const std::string& path);
    /// Stores every file of the folder and its subfolders at the archive's
    /// root under its bare file name, in name order; folders get no entry. A
    /// missing folder adds nothing. Returns false (the result says nothing
    /// about the files; failures raise quill::IOError).
    bool add_directory(const std::string& folder);
    /// Stores the file under the entry name; quill::IOError when the file
    /// cannot be read or the entry not written.
    void add_file(const std::string& entry, const std::string& file);
    /// Closes the archive and returns minizip's result code (0 on success).
    int close();

private:
    std::string m_archive_path;
    void* m_handle = nullptr;
};

/// Makes `output` (UTF-8) a zip archive of the folder's files (bare names at
/// the root). quill::IOError when a file cannot be read or the archive not
/// written; the old output then stays.
void zip_directory(const std::string& output, const std::string& folder);

/// The same for the listed files, each stored under its bare file name.
void zip_files(const std::string& output, const std::vector<std::string>& files);

}  // namespace quill
