#include "triform/CapabilitiesReader.h"

#include "triform/PrintService.h"
#include "triform/TicketProvider.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace triform {

namespace {

using xercesc::Attributes;
using xercesc::SAXParseException;

// Thrown by the handler to end the reading where it is.
struct StopReading
{
};

bool Contains(const XMLCh* text, const std::u16string& word)
{
    return text != nullptr && std::u16string_view(text).find(word) != std::u16string_view::npos;
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// The leading integer of `text` as the C runtime reads it: blanks, a sign,
// digits up to the first other character; saturated at the int range.
long long LeadingInteger(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = std::min<long long>(value * 10 + (text[i] - u'0'), (long long)INT_MAX + 1);
    }
    value = negative ? -value : value;
    return std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value));
}

// The node-by-node reading: state 0 outside the values of interest, 1 to 3
// waiting for the output area's width, depth and height, 4 inside the
// material feature, 5 on the attributes of one of its options.
class CapabilitiesHandler : public xercesc::DefaultHandler
{
public:
    explicit CapabilitiesHandler(Capabilities& result) : m_result(result) {}

    void startElement(const XMLCh*, const XMLCh* localname, const XMLCh*, const Attributes& attributes) override
    {
        EndText();
        const bool option = m_state == 4 && Contains(localname, u"Option");
        if (option) {
            m_state = 5;
        }
        for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
            Attribute(attributes.getLocalName(i), attributes.getValue(i));
        }
        if (option) {
            m_state = 4;
        }
    }

    void endElement(const XMLCh*, const XMLCh* localname, const XMLCh*) override
    {
        EndText();
        if (m_state == 4 && Contains(localname, u"Feature")) {
            m_state = 0;
        }
    }

    void characters(const XMLCh* chars, const XMLSize_t length) override
    {
        if (!m_inCData) {
            m_text.append(chars, length);
        }
    }

    void processingInstruction(const XMLCh*, const XMLCh*) override { EndText(); }
    void comment(const XMLCh*, const XMLSize_t) override { EndText(); }
    void startCDATA() override
    {
        EndText();
        m_inCData = true;
    }
    void endCDATA() override { m_inCData = false; }
    void endDocument() override { EndText(); }

    // Capability documents have no document type; one is a reader error.
    void startDTD(const XMLCh*, const XMLCh*, const XMLCh*) override { throw StopReading{}; }
    void error(const SAXParseException&) override { throw StopReading{}; }
    void fatalError(const SAXParseException&) override { throw StopReading{}; }

    // Once reading has stopped, wherever it stopped.
    void Finish()
    {
        for (const std::u16string& material : m_materials) {
            if (material.find(u"PLA") != std::u16string::npos) {
                m_result.pla = true;
            } else if (material.find(u"ABS") != std::u16string::npos) {
                m_result.abs = true;
            }
        }
    }

private:
    void Attribute(const XMLCh* localname, const XMLCh* value)
    {
        const bool isName = localname != nullptr && std::u16string_view(localname) == u"name";
        if (!m_result.printer3D && isName && Contains(value, u"Job3D")) {
            m_result.printer3D = true;
        }
        if (m_state == 5 && isName) {
            std::u16string material(value);
            const size_t colon = material.find(u':');
            m_materials.push_back(colon == std::u16string::npos ? material : material.substr(colon + 1));
        }
        if (m_state == 0) {
            if (Contains(value, u"Job3DOutputAreaWidth")) {
                m_state = 1;
            } else if (Contains(value, u"Job3DOutputAreaDepth")) {
                m_state = 2;
            } else if (Contains(value, u"Job3DOutputAreaHeight")) {
                m_state = 3;
            } else if (Contains(value, u"Job3DMaterial")) {
                m_state = 4;
            }
        }
    }

    // A text node ends where the next node starts; one of blanks only is
    // whitespace, not text.
    void EndText()
    {
        std::u16string text;
        text.swap(m_text);
        bool blank = true;
        for (char16_t c : text) {
            blank = blank && IsSpace(c);
        }
        if (blank || m_state < 1 || m_state > 3) {
            return;
        }
        // Micrometres to whole millimetres; a negative size is no size.
        const int millimetres = int(std::max<long long>(0, LeadingInteger(text) / 1000));
        (m_state == 1 ? m_result.width : m_state == 2 ? m_result.depth : m_result.height) = millimetres;
        m_state = 0;
    }

    Capabilities& m_result;
    int m_state = 0;
    bool m_inCData = false;
    std::u16string m_text;
    std::vector<std::u16string> m_materials;
};

bool InitialiseXml()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        try {
            xercesc::XMLPlatformUtils::Initialize();
            ready = true;
        } catch (...) {
            ready = false;
        }
    });
    return ready;
}

}  // namespace

Capabilities ReadCapabilities(const std::string& document)
{
    Capabilities result;
    if (!InitialiseXml()) {
        return result;
    }
    CapabilitiesHandler handler(result);
    try {
        std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, true);
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(xercesc::XMLUni::fgXercesSchema, false);
        // Outside input: nothing is fetched and entity expansion is bounded.
        reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        xercesc::SecurityManager security;
        security.setEntityExpansionLimit(1000);
        reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->setLexicalHandler(&handler);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(document.data()), document.size(),
                                          "print capabilities", false);
        reader->parse(source);
    } catch (const StopReading&) {
    } catch (const SAXParseException&) {
    } catch (const xercesc::XMLException&) {
    } catch (const xercesc::OutOfMemoryException&) {
    } catch (...) {
    }
    handler.Finish();
    return result;
}

bool ReadPrinterCapabilities(PrintService& service, const std::string& printer, Capabilities& result)
{
    result = Capabilities();
    std::string document;
    {
        std::unique_ptr<TicketProvider> provider = service.OpenTicketProvider(printer);
        if (!provider || !provider->GetPrintCapabilities(document)) {
            return false;
        }
    }
    Capabilities read = ReadCapabilities(document);
    if (!read.printer3D) {
        return false;
    }
    result = read;
    return true;
}

}  // namespace triform
