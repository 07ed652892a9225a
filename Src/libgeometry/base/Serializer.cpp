/*
 * Keeps an ordered list of records and moves it to and from XML, reading one record per top-level
 * element. Both the AddRecord overloads and Read fill the owning list and a map from id to plain
 * pointers into it. Read extends what is already held instead of replacing it. ProcessRecords
 * offers the listed records to the registered handlers, and Write builds a document from the same
 * list.
 */
#include "base/Serializer.h"

#include <cstdio>
#include <istream>
#include <ostream>

#include <pugixml.hpp>

#include "base/AtomicFileWriter.h"
#include "base/RegularFile.h"
#include "base/UTF8Codec.h"

namespace xgm {

namespace {

// pugixml's indented form: one element per line, a tab per level, the
// declaration, no byte-order mark.
const char* const kIndent = "\t";
const unsigned int kFormat = pugi::format_indent;

// Wide paths hold UTF-32 here; files are opened by their UTF-8 name. Code points
// that are not Unicode scalar values become U+FFFD.
std::string ToUtf8(const std::wstring& sWide)
{
    return EncodeUTF8(sWide, UTFErrorMode::Replace);
}

}  // namespace

Serializer::Serializer() = default;

Serializer::~Serializer() = default;

// ---- building ----------------------------------------------------------------------------

SerializerRecord* Serializer::AddRecord(const std::string& sName, const std::string& sType)
{
    SerializerRecord* pRecord = AddRecord(sType);
    pRecord->SetName(sName);
    return pRecord;
}

SerializerRecord* Serializer::AddRecord(const std::string& sType)
{
    return AddRecord(SerializerRecord::NextRecordID(), sType);
}

// The list owns the record on the heap, so the returned pointer stays valid while the list grows.
// With an id used twice, both records stay in the list but GetRecord finds the later one.
SerializerRecord* Serializer::AddRecord(int nID, const std::string& sType)
{
    m_vRecords.emplace_back(new SerializerRecord(nID, sType));
    SerializerRecord* pRecord = m_vRecords.back().get();
    m_mRecordsByID[nID] = pRecord;
    return pRecord;
}

// The new record is reachable only through its parent: it enters neither the list nor the id map,
// so FindRecord, GetRecord and ProcessRecords do not see it.
SerializerRecord* Serializer::AddSubRecord(SerializerRecord* pParent, const std::string& sType)
{
    if (pParent == nullptr) return nullptr;
    SerializerRecord* pRecord = new SerializerRecord(sType);
    pRecord->SetName(sType);
    pParent->AppendSubRecord(pRecord);
    return pRecord;
}

// ---- finding -------------------------------------------------------------------------------

uint32_t Serializer::FindRecords(const std::string& sName, std::vector<SerializerRecord*>& vRecords) const
{
    const std::string sElement = SerializerRecord::MakeName(sName);
    for (const auto& pRecord : m_vRecords) {
        if (pRecord->GetName() == sElement) vRecords.push_back(pRecord.get());
    }
    // Matches are appended without clearing, so earlier entries count too: a vector holding 2 that
    // gains 3 gives 5.
    return static_cast<uint32_t>(vRecords.size());
}

SerializerRecord* Serializer::FindRecord(const std::string& sName, bool* pSeveral) const
{
    if (pSeveral != nullptr) *pSeveral = false;
    const std::string sElement = SerializerRecord::MakeName(sName);
    SerializerRecord* pFirst = nullptr;
    for (const auto& pRecord : m_vRecords) {
        if (pRecord->GetName() != sElement) continue;
        if (pFirst == nullptr) {
            pFirst = pRecord.get();
            // Without pSeveral the first match settles the answer; with it the scan runs on to a
            // second match.
            if (pSeveral == nullptr) break;
        } else {
            *pSeveral = true;
            break;
        }
    }
    return pFirst;
}

SerializerRecord* Serializer::GetRecord(int nID) const
{
    auto it = m_mRecordsByID.find(nID);
    return it == m_mRecordsByID.end() ? nullptr : it->second;
}

// The pointer is stored untyped and its lifetime stays with the caller. A later call with the same
// id replaces it.
void Serializer::SetRecordObject(uint32_t nID, void* pObject)
{
    m_mRecordObjects[nID] = pObject;
}

void* Serializer::GetRecordObject(uint32_t nID) const
{
    auto it = m_mRecordObjects.find(nID);
    return it == m_mRecordObjects.end() ? nullptr : it->second;
}

void Serializer::AddRecordHandler(SerializerRecordHandler* pHandler)
{
    if (pHandler != nullptr) m_vHandlers.push_back(pHandler);
}

void Serializer::ProcessRecords()
{
    // Handlers receive this object and may add records. An index with the size read anew on each
    // turn survives that growth, and the added records are processed in the same run.
    for (size_t i = 0; i < m_vRecords.size(); ++i) {
        SerializerRecord& record = *m_vRecords[i];
        for (SerializerRecordHandler* pHandler : m_vHandlers) {
            // The first handler to return true ends the search for this record, so the order of
            // AddRecordHandler calls sets the priority.
            if (pHandler->HandleRecord(*this, record)) break;
        }
    }
}

// ---- reading ------------------------------------------------------------------------------------

bool Serializer::ReadDocument(const pugi::xml_document& document)
{
    // Built apart first, so that a document refused half-way adds nothing.
    std::vector<std::unique_ptr<SerializerRecord>> vRead;
    for (pugi::xml_node node : document.children()) {
        if (node.type() != pugi::node_element) continue;
        vRead.emplace_back(new SerializerRecord(0, "Unknown"));
        if (!vRead.back()->ReadXML(node)) return false;
    }
    for (std::unique_ptr<SerializerRecord>& pRecord : vRead) {
        // The map entry has to come before the move, which leaves pRecord null. An id already
        // present now leads to the record just read.
        m_mRecordsByID[pRecord->GetID()] = pRecord.get();
        m_vRecords.push_back(std::move(pRecord));
    }
    return true;
}

bool Serializer::Read(std::istream& stream)
{
    // Default options: no document type processing, so no external entities.
    pugi::xml_document document;
    if (document.load(stream).status != pugi::status_ok) return false;
    return ReadDocument(document);
}

bool Serializer::Read(const std::string& sPath)
{
    // Only a regular file: a pipe or a device would block or never end.
    std::string sText;
    if (!ReadRegularFile(sPath, sText)) return false;
    pugi::xml_document document;
    if (document.load_buffer(sText.data(), sText.size()).status != pugi::status_ok) return false;
    return ReadDocument(document);
}

bool Serializer::Read(const std::wstring& sPath)
{
    return Read(ToUtf8(sPath));
}

// ---- writing ---------------------------------------------------------------------------------------

void Serializer::BuildDocument(pugi::xml_document& document) const
{
    for (const auto& pRecord : m_vRecords) {
        pRecord->WriteXML(document, document);
    }
}

bool Serializer::Write(std::ostream& stream) const
{
    pugi::xml_document document;
    BuildDocument(document);
    document.save(stream, kIndent, kFormat);
    return true;
}

bool Serializer::Write(const std::string& sPath) const
{
    pugi::xml_document document;
    BuildDocument(document);
    // Beside the target first: a failed write keeps the old document.
    AtomicFileWriter output(sPath);
    std::FILE* pFile = output.Open();
    if (pFile == nullptr) return false;
    pugi::xml_writer_file writer(pFile);
    document.save(writer, kIndent, kFormat);
    // The pugixml file writer does not report failed writes, so the stream's error flag is tested
    // here. Commit is skipped when it is set.
    return std::ferror(pFile) == 0 && output.Commit();
}

bool Serializer::Write(const std::wstring& sPath) const
{
    return Write(ToUtf8(sPath));
}

}  // namespace xgm
