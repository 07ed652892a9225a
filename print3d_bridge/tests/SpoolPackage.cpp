/*
 * Reads and writes whole zip packages through minizip, as a map from entry name to content held in
 * memory. Reading stops at the first entry that fails and keeps those before it; writing reports
 * one result for the whole package.
 */
#include "SpoolPackage.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <vector>

namespace triform_test {

std::map<std::string, std::string> ReadPackage(const std::string& path)
{
    std::map<std::string, std::string> entries;
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr) {
        return entries;
    }
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[512];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK) {
            break;
        }
        std::string content(size_t(info.uncompressed_size), '\0');
        // An empty entry has nothing to read and counts as complete with 0 bytes.
        const int read = content.empty() ? 0 : unzReadCurrentFile(zip, content.data(), unsigned(content.size()));
        unzCloseCurrentFile(zip);
        // Catches both a short read and minizip's negative error codes.
        if (read != int(content.size())) {
            break;
        }
        entries[name] = std::move(content);
    }
    unzClose(zip);
    return entries;
}

bool WritePackage(const std::string& path, const std::map<std::string, std::string>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool ok = true;
    for (const auto& [name, content] : entries) {
        zip_fileinfo info = {};
        // After the first failure the remaining steps are skipped. Method 0 stores the data
        // uncompressed.
        ok = ok && zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, content.data(), unsigned(content.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose comes first in the expression, so the archive is closed even after a failure.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace triform_test
