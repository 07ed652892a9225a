#pragma once
// The top-level records of one XML record document, with lookups by ID and by
// element name, and the document's reading and writing.
//
// Document form: the declaration line, then one element per root record,
// tab-indented, one element per line, line-feed line ends:
//
//   <?xml version="1.0"?>
//   <DataStoreVersion>
//   	<RecordID>100</RecordID>
//   	<RecordType>DataStoreVersion</RecordType>
//   	<Values>
//   		<Version>DefaultVersion</Version>
//   	</Values>
//   	<SubRecords />
//   </DataStoreVersion>
//
// Reading never resolves external entities or document type declarations, and
// refuses documents whose sub-records nest deeper than
// SerializerRecord::MaxReadDepth. A read that fails adds nothing.
//
// Paths are UTF-8 (std::string) or wide (std::wstring, converted to UTF-8).

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/SerializerRecord.h"

namespace xgm {

class Serializer;

// Something that rebuilds objects from records; see Serializer::ProcessRecords.
class SerializerRecordHandler
{
public:
    virtual ~SerializerRecordHandler() = default;
    // True when the handler has dealt with the record.
    virtual bool HandleRecord(Serializer& serializer, SerializerRecord& record) = 0;
};

class Serializer
{
public:
    Serializer();
    virtual ~Serializer();

    Serializer(const Serializer&) = delete;
    Serializer& operator=(const Serializer&) = delete;

    // ---- building --------------------------------------------------------------

    // A root record of that type with an ID from the counter, named sName
    // (through SerializerRecord::MakeName), registered under its ID.
    SerializerRecord* AddRecord(const std::string& sName, const std::string& sType);
    // The same, left with the name "Record" and not named.
    SerializerRecord* AddRecord(const std::string& sType);
    // The same with the given ID (the counter does not move).
    SerializerRecord* AddRecord(int nID, const std::string& sType);
    // A sub-record of pParent of that type, named after the type, with an ID
    // from the counter. Sub-records are not registered by ID.
    SerializerRecord* AddSubRecord(SerializerRecord* pParent, const std::string& sType);

    // ---- finding -------------------------------------------------------------------

    // Appends every root record with that element name, in order, and returns
    // the list's length afterwards.
    uint32_t FindRecords(const std::string& sName, std::vector<SerializerRecord*>& vRecords) const;
    // The first root record with that element name, or null. With pSeveral, it is
    // set to whether a second one exists.
    SerializerRecord* FindRecord(const std::string& sName, bool* pSeveral = nullptr) const;
    // The root record registered under the ID (the latest one added or read with
    // it), or null.
    SerializerRecord* GetRecord(int nID) const;

    size_t GetRecordCount() const { return m_vRecords.size(); }
    SerializerRecord* GetRecordAt(size_t nIndex) const { return m_vRecords[nIndex].get(); }

    // Objects rebuilt from records, by record ID; not owned.
    void SetRecordObject(uint32_t nID, void* pObject);
    void* GetRecordObject(uint32_t nID) const;

    // Handlers are not owned and must outlive their use here.
    void AddRecordHandler(SerializerRecordHandler* pHandler);
    // Offers each root record, in order, to the handlers in order; the first
    // that returns true takes it. Records that no handler takes are passed over.
    void ProcessRecords();

    // ---- reading and writing ----------------------------------------------------------

    // Parses a document and appends its records (registered by their IDs).
    bool Read(std::istream& stream);
    bool Read(const std::string& sPath);
    bool Read(const std::wstring& sPath);

    // Writes all root records as one document. The stream form does not check
    // the stream; the path forms return false when the file cannot be written,
    // and replace an existing file only after a complete, flushed write (a
    // failed write keeps the old one). Reading by path reads regular files
    // only.
    bool Write(std::ostream& stream) const;
    bool Write(const std::string& sPath) const;
    bool Write(const std::wstring& sPath) const;

private:
    // Checks the parsed document and appends its records; false adds nothing.
    bool ReadDocument(const pugi::xml_document& document);
    void BuildDocument(pugi::xml_document& document) const;

    std::vector<std::unique_ptr<SerializerRecord>> m_vRecords;
    std::map<int, SerializerRecord*> m_mRecordsByID;
    std::vector<SerializerRecordHandler*> m_vHandlers;
    std::map<uint32_t, void*> m_mRecordObjects;
};

}  // namespace xgm
