#include "quill/amf_format/Parse.h"

#include "quill/amf_format/ParseError.h"

#include "quill/Error.h"
#include "quill/Format.h"

#include <minizip/unzip.h>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace quill {

ParseElement::~ParseElement() = default;

const std::string* ParseAttributes::find(const char* name) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == name) {
            return &entry.second;
        }
    }
    return nullptr;
}

bool integer_at_start(const std::string& text, int& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(begin, &end, 10);
    if (end == begin) {
        return false;
    }
    value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    return true;
}

std::optional<int> get_int_attribute(const ParseAttributes& attributes, const char* name)
{
    const std::string* text = attributes.find(name);
    if (text == nullptr) {
        return std::nullopt;
    }
    int value = 0;
    if (!integer_at_start(*text, value)) {
        throw ParseError(format_helper("Expected int for %s, got '%s'", name, text->c_str()));
    }
    return value;
}

int get_int_attribute(const ParseAttributes& attributes, const char* name, int fallback)
{
    return get_int_attribute(attributes, name).value_or(fallback);
}

std::string get_string_attribute(const ParseAttributes& attributes, const char* name, const std::string& fallback)
{
    const std::string* text = attributes.find(name);
    return text != nullptr ? *text : fallback;
}

namespace {

using namespace xercesc;

std::string transcode(const XMLCh* text, XMLSize_t length)
{
    if (text == nullptr || length == 0) {
        return std::string();
    }
    // AMF is almost all ASCII (names, numbers, keywords): those characters
    // are copied as they are; anything else goes through the transcoder.
    std::string ascii(length, '\0');
    bool plain = true;
    for (XMLSize_t i = 0; i < length && plain; ++i) {
        plain = text[i] < 0x80;
        ascii[i] = static_cast<char>(text[i]);
    }
    if (plain) {
        return ascii;
    }
    TranscodeToStr utf8(text, length, "UTF-8");
    return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}

std::string transcode(const XMLCh* text) { return text != nullptr ? transcode(text, XMLString::stringLen(text)) : ""; }

// The element that skipped elements get; never deleted.
class ParseIgnore : public ParseElement
{
public:
    ParseElement* start(const std::string&, const ParseAttributes&, ParseMessages&, ParseMessages&) override
    {
        return nullptr;
    }
    bool finish(const std::string&, ParseMessages&, ParseMessages&) override { return true; }
};
ParseIgnore ignored;

// A parse element's ParseError, on its way out of the XML parser.
struct ElementFatal
{
    std::string message;
};

class Handler : public HandlerBase
{
public:
    explicit Handler(ParseElement* root) : m_elements{root}, m_texts(1) {}
    ~Handler() override
    {
        for (size_t i = 1; i < m_elements.size(); ++i) {
            if (m_elements[i] != &ignored) {
                delete m_elements[i];
            }
        }
    }

    bool conforming() const { return m_conforming; }

    void startElement(const XMLCh* const name, AttributeList& list) override
    {
        std::string lowered = transcode(name);
        for (char& c : lowered) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        ParseAttributes attributes;
        for (XMLSize_t i = 0; i < list.getLength(); ++i) {
            attributes.add(transcode(list.getName(i)), transcode(list.getValue(i)));
        }
        try {
            ParseElement* child = m_elements.back()->start(lowered, attributes, m_errors, m_warnings);
            m_elements.push_back(child != nullptr ? child : &ignored);
            m_texts.emplace_back();
        } catch (const ParseError& error) {
            m_fatal = error.what();
        }
        report();
    }

    void characters(const XMLCh* const chars, const XMLSize_t length) override
    {
        // A skipped element's text is never looked at: it is not kept, so
        // that text padding an unknown element costs nothing.
        if (m_elements.back() == &ignored) {
            return;
        }
        m_texts.back() += transcode(chars, length);
    }

    void endElement(const XMLCh* const) override
    {
        if (m_elements.size() < 2) {
            return;  // not reached: the parser pairs every end with a start
        }
        try {
            if (!m_elements.back()->finish(m_texts.back(), m_errors, m_warnings)) {
                m_conforming = false;
            }
        } catch (const ParseError& error) {
            m_fatal = error.what();
        }
        report();
        if (m_elements.back() != &ignored) {
            delete m_elements.back();
        }
        m_elements.pop_back();
        m_texts.pop_back();
    }

    void warning(const SAXParseException& e) override
    {
        std::cerr << "parser warning: " << transcode(e.getMessage()) << std::endl;
    }
    void error(const SAXParseException& e) override
    {
        std::cerr << "parser error: " << transcode(e.getMessage()) << std::endl;
    }
    // A document that is not well-formed (cut short, broken markup) is not
    // read as far as it goes and then taken for a whole one: it fails.
    void fatalError(const SAXParseException& e) override
    {
        std::cerr << "fatal parser error: " << transcode(e.getMessage()) << std::endl;
        throw SAXParseException(e);
    }

private:
    void report()
    {
        for (const std::string& w : m_warnings) {
            std::cout << "WARNING: " << w << std::endl;
        }
        m_warnings.clear();
        for (const std::string& e : m_errors) {
            std::cout << "ERROR: " << e << std::endl;
        }
        m_errors.clear();
        if (!m_fatal.empty()) {
            m_conforming = false;
            throw ElementFatal{"FATAL ERROR: " + m_fatal};
        }
    }

    bool m_conforming = true;
    std::vector<ParseElement*> m_elements;
    std::vector<std::string> m_texts;
    ParseMessages m_errors;
    ParseMessages m_warnings;
    std::string m_fatal;
};

void initialise_xml()
{
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        try {
            XMLPlatformUtils::Initialize();
        } catch (const XMLException& e) {
            failure = transcode(e.getMessage());
        }
    });
    if (!failure.empty()) {
        throw IOError(format_helper("Error during XML subsystem initialization: %s", failure.c_str()));
    }
}

bool parse_bytes(const std::string& bytes, ParseElement* root)
{
    initialise_xml();
    SAXParser parser;
    parser.setValidationScheme(SAXParser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    // Outside input: no external DTD or entity is fetched, and entity
    // expansion is bounded.
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    SecurityManager security;
    security.setEntityExpansionLimit(10000);
    parser.setSecurityManager(&security);
    Handler handler(root);
    parser.setDocumentHandler(&handler);
    parser.setErrorHandler(&handler);
    try {
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), "amf", false);
        parser.parse(source);
    } catch (const ElementFatal& fatal) {
        throw IOError(format_helper("Error parsing XML: %s", fatal.message.c_str()));
    } catch (const SAXParseException& e) {
        throw IOError(format_helper("Error parsing XML: %s", transcode(e.getMessage()).c_str()));
    } catch (const XMLException& e) {
        throw IOError(format_helper("Generic error while parsing XML: %s", transcode(e.getMessage()).c_str()));
    } catch (const IOError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw IOError(format_helper("Runtime exception while parsing XML: %s", e.what()));
    } catch (const std::exception& e) {
        throw IOError(format_helper("Generic exception while parsing XML: %s", e.what()));
    } catch (...) {
        throw IOError("Unexpected exception while parsing XML.");
    }
    return handler.conforming();
}

std::string file_name_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// How many bytes an archive of the given size may unpack to: forty times its
// size (AMF text deflates to a fifth or a tenth of itself, a zip bomb to a
// thousandth) and 16 MB besides for small files.
uint64_t unpacked_bound(uint64_t archiveBytes)
{
    return archiveBytes * 40 + (uint64_t(16) << 20);
}

// The entry named like the archive, unpacked in memory. Its declared size
// must lie within the bound for the archive's size: a crafted archive is
// refused before anything is unpacked. What is unpacked then goes into one
// buffer of the declared size (the zip reader never gives more), so the read
// holds the declared bytes and no more; an entry that ends short of them, or
// whose check sum differs, is damaged.
std::string unzipped(const std::string& path, uint64_t archiveBytes)
{
    const uint64_t bound = unpacked_bound(archiveBytes);
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr) {
        throw IOError(format_helper("Error unzipping compressed AMF file %s", path.c_str()));
    }
    struct Closer
    {
        unzFile zip;
        ~Closer() { unzClose(zip); }
    } closer{zip};
    unz_file_info64 info{};
    if (unzLocateFile(zip, file_name_of(path).c_str(), 1) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        throw IOError(format_helper("Compressed AMF file %s does not contain AMF data with same name", path.c_str()));
    }
    const uint64_t declared = info.uncompressed_size;
    if (declared > bound) {
        throw IOError(format_helper("Compressed AMF file %s unpacks to %llu bytes, more than the %llu bytes an "
                                    "archive of %llu bytes may hold",
                                    path.c_str(), static_cast<unsigned long long>(declared),
                                    static_cast<unsigned long long>(bound),
                                    static_cast<unsigned long long>(archiveBytes)));
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        throw IOError(format_helper("Compressed AMF file %s does not contain AMF data with same name", path.c_str()));
    }
    std::string bytes(static_cast<size_t>(declared), '\0');
    uint64_t filled = 0;
    for (;;) {
        const uint64_t room = declared - filled;
        const unsigned ask = static_cast<unsigned>(std::min<uint64_t>(room != 0 ? room : 1, 1u << 20));
        char spare;
        char* target = room != 0 ? &bytes[static_cast<size_t>(filled)] : &spare;
        const int n = unzReadCurrentFile(zip, target, ask);
        if (n < 0) {
            unzCloseCurrentFile(zip);
            throw IOError(format_helper("Error unzipping compressed AMF file %s", path.c_str()));
        }
        if (n == 0) {
            break;
        }
        if (room == 0) {  // more than declared: the archive is damaged
            unzCloseCurrentFile(zip);
            throw IOError(format_helper("Compressed AMF file %s unpacks to more than the %llu bytes it declares",
                                        path.c_str(), static_cast<unsigned long long>(declared)));
        }
        filled += static_cast<uint64_t>(n);
    }
    // A short entry or a CRC mismatch: the archive is damaged.
    if (unzCloseCurrentFile(zip) != UNZ_OK || filled != declared) {
        throw IOError(format_helper("Error unzipping compressed AMF file %s", path.c_str()));
    }
    return bytes;
}

}  // namespace

bool parse(std::istream& in, ParseElement* root)
{
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse_bytes(bytes, root);
}

bool parse(const std::string& path, ParseElement* root)
{
    std::ifstream in(path, std::ios::binary);
    char head[2];
    if (!in || !in.read(head, 2)) {
        throw IOError(format_helper("AMF file %s is too short", path.c_str()));
    }
    if (head[0] != 'P' || head[1] != 'K') {
        in.seekg(0);
        return parse(in, root);
    }
    in.seekg(0, std::ios::end);
    const auto size = static_cast<uint64_t>(in.tellg());
    in.close();
    return parse_bytes(unzipped(path, size), root);
}

}  // namespace quill
