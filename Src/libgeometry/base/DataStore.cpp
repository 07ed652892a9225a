/*
 * Saves and loads an archive made of a record document and numbered binary blocks. On writing, the
 * version record goes into the serializer, the document is turned into text, and the block table
 * and block bytes follow. On reading, a bounded reader checks the blocks into a local map first;
 * the document is then parsed into the store, the blocks are moved in, and the version is taken
 * from the records. The file and stream forms share the same helpers for the body, so a layout
 * change must be made in WriteDataBlocks and ReadDataBlocks together.
 */
#include "base/DataStore.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "base/AtomicFileWriter.h"
#include "base/DebugAssert.h"
#include "base/RegularFile.h"

namespace xgm {

namespace {

// Archives are large and read and written in few big transfers.
const size_t kFileBufferSize = 0x20000;

const char* const kVersionRecordName = "DataStoreVersion";
const char* const kVersionKey = "Version";
const char* const kDefaultVersion = "DefaultVersion";

typedef std::map<uint32_t, DataStore::DataBlock> BlockMap;

void PutUInt(std::vector<unsigned char>& vBytes, uint32_t nValue)
{
    // Lowest byte first, whatever the byte order of the machine: 272 becomes 10 01 00 00 in hex.
    for (int i = 0; i < 4; ++i) vBytes.push_back(static_cast<unsigned char>(nValue >> (8 * i)));
}

uint32_t GetUInt(const unsigned char* pBytes)
{
    // Each byte is widened to uint32_t before its shift; a plain unsigned char would promote to
    // int, and a top byte of 0x80 or more would overflow it when shifted by 24.
    return uint32_t(pBytes[0]) | uint32_t(pBytes[1]) << 8 | uint32_t(pBytes[2]) << 16 | uint32_t(pBytes[3]) << 24;
}

void WriteUInt(std::ostream& stream, uint32_t nValue)
{
    std::vector<unsigned char> vBytes;
    PutUInt(vBytes, nValue);
    stream.write(reinterpret_cast<const char*>(vBytes.data()), 4);
}

// Reads from a stream whose remaining length is known, so that no length taken
// from the data can ask for more than the data holds.
class BoundedReader
{
public:
    // Measures what is left by seeking to the end and back to the starting position. If any step
    // fails, the reader stays invalid with nothing remaining, so every later read returns false.
    explicit BoundedReader(std::istream& stream) : m_stream(stream)
    {
        const std::istream::pos_type start = stream.tellg();
        if (start == std::istream::pos_type(-1) || !stream.seekg(0, std::ios::end)) return;
        const std::istream::pos_type end = stream.tellg();
        if (end == std::istream::pos_type(-1) || end < start || !stream.seekg(start)) return;
        m_nRemaining = static_cast<uint64_t>(end - start);
        m_bValid = true;
    }

    bool IsValid() const { return m_bValid; }

    bool ReadUInt(uint32_t& nValue)
    {
        unsigned char acBytes[4];
        if (!ReadRaw(acBytes, 4)) return false;
        nValue = GetUInt(acBytes);
        return true;
    }

    // Exactly nBytes bytes, in one read.
    template <class Container>
    bool ReadBytes(Container& bytes, uint32_t nBytes)
    {
        // The length is tested before resize, so a corrupt size cannot cause a huge allocation. A
        // zero length succeeds without touching bytes[0], which an empty vector does not have.
        if (!m_bValid || nBytes > m_nRemaining) return false;
        bytes.resize(nBytes);
        return nBytes == 0 || ReadRaw(&bytes[0], nBytes);
    }

private:
    bool ReadRaw(void* pDest, uint32_t nBytes)
    {
        if (!m_bValid || nBytes > m_nRemaining || !m_stream.good()) return false;
        m_stream.read(static_cast<char*>(pDest), nBytes);
        if (static_cast<uint64_t>(m_stream.gcount()) != nBytes) {
            // A short read spoils the reader for good, since the position in the stream no longer
            // agrees with m_nRemaining.
            m_bValid = false;
            return false;
        }
        m_nRemaining -= nBytes;
        return true;
    }

    std::istream& m_stream;
    uint64_t m_nRemaining = 0;
    bool m_bValid = false;
};

// The blocks section into a separate map. False for a table whose length
// does not match its block count, and for a block whose length differs from its
// table entry or passes the end of the data.
bool ReadDataBlocks(BoundedReader& reader, BlockMap& blocks)
{
    uint32_t nTableBytes = 0;
    std::vector<unsigned char> vTable;
    // At least 4 bytes are required because the block count is taken from the start of the table.
    if (!reader.ReadUInt(nTableBytes) || nTableBytes < 4 || !reader.ReadBytes(vTable, nTableBytes)) {
        return false;
    }
    const uint32_t nBlocks = GetUInt(vTable.data());
    // Computed in 64 bits: with 0x20000000 blocks, 8 * N would wrap to 0 in 32 bits and a 4-byte
    // table would pass, sending the loop below past its end.
    if (uint64_t(nTableBytes) != 4 + 8 * uint64_t(nBlocks)) return false;

    for (uint32_t i = 0; i < nBlocks; ++i) {
        // Entries are 8 bytes each after the 4-byte count, so entry 1 has its ID at byte 12 and
        // its size at byte 16.
        const uint32_t nID = GetUInt(&vTable[4 + 8 * size_t(i)]);
        const uint32_t nSize = GetUInt(&vTable[8 + 8 * size_t(i)]);
        uint32_t nStoredSize = 0;
        std::vector<unsigned char> vBytes;
        if (!reader.ReadUInt(nStoredSize) || nStoredSize != nSize || !reader.ReadBytes(vBytes, nSize)) {
            return false;
        }
        DataStore::DataBlock block(nID);
        block.GetSerializer().SetBuffer(std::move(vBytes));
        // If the table repeats an ID, the later block replaces the earlier one.
        blocks.insert_or_assign(nID, std::move(block));
    }
    return true;
}

// Writes the temporary file of output (made by Create) through a buffered
// stream; false when the body fails or anything written was lost.
bool WriteBlocksFile(AtomicFileWriter& output, const std::function<bool(std::ostream&)>& body)
{
    std::vector<char> vBuffer(kFileBufferSize);
    std::ofstream file;
    // The buffer is set before open, because libstdc++ ignores the call once a file is open.
    // vBuffer is declared before the stream so that it outlives it.
    file.rdbuf()->pubsetbuf(vBuffer.data(), static_cast<std::streamsize>(vBuffer.size()));
    file.open(output.TemporaryPath(), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file.is_open()) return false;
    const bool bWritten = body(file);
    // Closing flushes the last buffered bytes and sets the fail state if that does not work, so
    // the state is tested only afterwards.
    file.close();
    return bWritten && !file.fail();
}

}  // namespace

DataStore::DataStore(const std::string& sVersion) : m_sVersion(sVersion), m_nNextBlockID(1) {}

DataStore::~DataStore() = default;

void DataStore::SetVersion(const std::string& sVersion)
{
    m_sVersion = sVersion;
}

const std::string& DataStore::GetVersion() const
{
    return m_sVersion;
}

// ---- blocks ------------------------------------------------------------------------------

DataStore::DataBlock* DataStore::NewDataBlock()
{
    // A block read from an archive keeps its ID; a new one must not replace it.
    while (m_mBlocks.count(m_nNextBlockID) != 0) ++m_nNextBlockID;
    const uint32_t nID = m_nNextBlockID++;
    // Map nodes do not move, so the returned pointer stays valid while other blocks are added.
    return &m_mBlocks.emplace(nID, DataBlock(nID)).first->second;
}

DataStore::DataBlock* DataStore::GetDataBlock(uint32_t nID)
{
    auto it = m_mBlocks.find(nID);
    return it == m_mBlocks.end() ? nullptr : &it->second;
}

const DataStore::DataBlock* DataStore::GetDataBlock(uint32_t nID) const
{
    auto it = m_mBlocks.find(nID);
    return it == m_mBlocks.end() ? nullptr : &it->second;
}

// Leaves the passed map with moved-from blocks. m_nNextBlockID is not advanced here; NewDataBlock
// skips the IDs that were taken.
void DataStore::AddReadBlocks(BlockMap& blocks)
{
    for (auto& entry : blocks) {
        m_mBlocks.insert_or_assign(entry.first, std::move(entry.second));
    }
}

// ---- version record ------------------------------------------------------------------------

void DataStore::WriteVersionRecord()
{
    m_Serializer.AddRecord(kVersionRecordName, kVersionRecordName)->SetString(kVersionKey, m_sVersion);
}

void DataStore::ReadVersionRecord()
{
    // The default is assigned directly, so an overridden SetVersion runs only when a version was
    // really found in the records.
    m_sVersion = kDefaultVersion;
    const SerializerRecord* pRecord = m_Serializer.FindRecord(kVersionRecordName);
    if (pRecord == nullptr) return;
    std::string sVersion;
    if (pRecord->GetString(kVersionKey, sVersion)) {
        SetVersion(sVersion);
    } else {
        // A version record without its key is reported, but reading goes on with the default
        // version.
        lgASSERT(false);
    }
}

// ---- writing --------------------------------------------------------------------------------------

bool DataStore::WriteDataBlocks(std::ostream& stream) const
{
    // Two blocks give a table of 4 + 8 * 2 = 20 bytes. The map's ascending order fixes the order
    // of the entries, and the second loop must walk it the same way, since the reader matches
    // blocks to entries by position.
    std::vector<unsigned char> vTable;
    vTable.reserve(4 + 8 * m_mBlocks.size());
    PutUInt(vTable, static_cast<uint32_t>(m_mBlocks.size()));
    for (const auto& entry : m_mBlocks) {
        PutUInt(vTable, entry.first);
        // ReadDataBlocks compares this size with the one stored before the block's bytes and
        // refuses the archive if they differ.
        PutUInt(vTable, entry.second.GetSerializer().GetSize());
    }
    if (vTable.size() > std::numeric_limits<uint32_t>::max()) return false;
    WriteUInt(stream, static_cast<uint32_t>(vTable.size()));
    stream.write(reinterpret_cast<const char*>(vTable.data()), static_cast<std::streamsize>(vTable.size()));

    for (const auto& entry : m_mBlocks) {
        if (!stream.good()) break;
        const std::vector<unsigned char>& vBytes = entry.second.GetSerializer().GetBuffer();
        WriteUInt(stream, static_cast<uint32_t>(vBytes.size()));
        stream.write(reinterpret_cast<const char*>(vBytes.data()), static_cast<std::streamsize>(vBytes.size()));
    }
    return stream.good();
}

std::string DataStore::PrepareDocument()
{
    // Must come before the serializer is written, or the text would lack the record. The record
    // stays in the store's own serializer, so each save changes the store.
    WriteVersionRecord();
    std::ostringstream text;
    m_Serializer.Write(text);
    return text.str();
}

bool DataStore::WriteSingleFileBody(std::ostream& stream, const std::string& sDocument) const
{
    // The length field has 32 bits; a longer document is refused before a single byte goes out.
    if (sDocument.size() > std::numeric_limits<uint32_t>::max()) return false;
    WriteUInt(stream, static_cast<uint32_t>(sDocument.size()));
    stream.write(sDocument.data(), static_cast<std::streamsize>(sDocument.size()));
    return WriteDataBlocks(stream);
}

void DataStore::SetStoreFailure(const std::string& sReason)
{
    if (m_sStoreFailure.empty()) {
        m_sStoreFailure = sReason.empty() ? std::string("a part could not be stored") : sReason;
    }
}

bool DataStore::Write(const std::string& sPath)
{
    if (HasStoreFailure()) return false;
    // Both files are written beside their targets and put in place only once
    // both are complete, so a failed save keeps the old pair.
    const std::string sDocument = PrepareDocument();
    AtomicFileWriter document(sPath);
    AtomicFileWriter blocks(sPath + ".bin");
    std::FILE* pDocument = document.Open();
    // The document is written through the FILE handle from Open, while the blocks file is only
    // created here and then reopened by its temporary path in WriteBlocksFile.
    if (pDocument == nullptr || !blocks.Create()) return false;
    std::fwrite(sDocument.data(), 1, sDocument.size(), pDocument);
    // The error flag of a FILE is sticky, so one test after fwrite is enough to notice a failed
    // write.
    if (std::ferror(pDocument) != 0 || !WriteBlocksFile(blocks, [this](std::ostream& stream) {
            return WriteDataBlocks(stream);
        })) {
        return false;
    }
    if (!document.Finish() || !blocks.Finish()) return false;
    return blocks.Commit() && document.Commit();
}

bool DataStore::WriteSingleFile(const std::string& sPath)
{
    if (HasStoreFailure()) return false;
    const std::string sDocument = PrepareDocument();
    AtomicFileWriter output(sPath);
    if (!output.Create()) return false;
    // The short circuit keeps Commit from running when the body failed, so the target is not
    // replaced by a partial archive.
    return WriteBlocksFile(output, [&](std::ostream& stream) { return WriteSingleFileBody(stream, sDocument); }) &&
           output.Commit();
}

bool DataStore::WriteSingleFileStream(std::ostream& stream)
{
    if (HasStoreFailure()) return false;
    return WriteSingleFileBody(stream, PrepareDocument());
}

// ---- reading -------------------------------------------------------------------------------------

bool DataStore::Read(const std::string& sPath)
{
    BlockMap blocks;
    {
        // The inner scope closes the blocks file and frees this 128 KiB buffer before the document
        // is parsed.
        std::vector<char> vBuffer(kFileBufferSize);
        std::ifstream file;
        file.rdbuf()->pubsetbuf(vBuffer.data(), static_cast<std::streamsize>(vBuffer.size()));
        // Only regular files: a pipe or a device would block or never end.
        if (!IsRegularFile(sPath + ".bin")) return false;
        file.open(sPath + ".bin", std::ios::in | std::ios::binary);
        if (!file.is_open()) return false;
        BoundedReader reader(file);
        if (!ReadDataBlocks(reader, blocks)) return false;
    }
    // The document comes last: a failed parse adds no records, so nothing has
    // been added to the store until here.
    if (!m_Serializer.Read(sPath)) return false;
    AddReadBlocks(blocks);
    // Runs after the blocks are in place, so an overridden SetVersion can already look up both
    // records and blocks.
    ReadVersionRecord();
    return true;
}

bool DataStore::ReadSingleFile(const std::string& sPath)
{
    std::vector<char> vBuffer(kFileBufferSize);
    std::ifstream file;
    file.rdbuf()->pubsetbuf(vBuffer.data(), static_cast<std::streamsize>(vBuffer.size()));
    if (!IsRegularFile(sPath)) return false;
    file.open(sPath, std::ios::in | std::ios::binary);
    if (!file.is_open()) return false;
    return ReadSingleFileStream(file);
}

bool DataStore::ReadSingleFileStream(std::istream& stream)
{
    // Counts from the stream's current position to its end. Bytes left after the last block are
    // not looked at.
    BoundedReader reader(stream);
    uint32_t nDocumentBytes = 0;
    std::string sDocument;
    if (!reader.IsValid() || !reader.ReadUInt(nDocumentBytes) || !reader.ReadBytes(sDocument, nDocumentBytes)) {
        return false;
    }
    BlockMap blocks;
    if (!ReadDataBlocks(reader, blocks)) return false;

    // The document's bytes were read first but are parsed only now: parsing adds records to the
    // store, and a bad blocks section has to be found before that.
    std::istringstream document(sDocument);
    if (!m_Serializer.Read(document)) return false;
    AddReadBlocks(blocks);
    ReadVersionRecord();
    return true;
}

}  // namespace xgm
