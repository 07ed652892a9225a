// Reading values out of the web APIs' JSON replies. The text is parsed as
// data only; anything that does not parse reads as a value without keys.

#include "qtui/dialogs/QMarketplaceManager.h"

#include "qtui/dialogs/detail/MarketplaceJson.h"

#include <charconv>
#include <cmath>

namespace kelGA {

namespace detail {

Json ParseJson(const QByteArray& utf8)
{
    // The final false turns exceptions off: malformed text gives a discarded value, which is not
    // an object, so WalkJson finds nothing in it.
    return Json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
}

// Follows a dotted path through nested objects: "ASSET.MEDIA_TYPE" looks up ASSET, then MEDIA_TYPE
// inside it. Arrays cannot be stepped into but may be the final value. A null counts as missing.
// The result points into root, which must outlive it.
const Json* WalkJson(const Json& root, const QString& sPath)
{
    const Json* pValue = &root;
    for (const QString& sKey : sPath.split(QLatin1Char('.'))) {
        if (!pValue->is_object()) {
            return nullptr;
        }
        const auto it = pValue->find(sKey.toStdString());
        if (it == pValue->end() || it->is_null()) {
            return nullptr;
        }
        pValue = &*it;
    }
    return pValue;
}

namespace {

// A number in the shortest form that reads back as the same number.
QString NumberText(const Json& value)
{
    // Integers are written digit for digit; going through double would alter large ones, beyond 2
    // to the power of 53.
    if (value.is_number_integer()) {
        return QString::fromStdString(value.dump());
    }
    // std::to_chars and std::from_chars are printf's %.*g and strtod in the
    // C locale, whatever locale the program runs under.
    const double d = value.get<double>();
    char sText[40];
    std::size_t nLength = 0;
    // Tries more digits until the text reads back equal: 2.5 fails with one digit and stops at
    // two. Seventeen are enough for any double. The digits are what is kept low, so 100.0 becomes
    // "1e+02".
    for (int nDigits = 1; nDigits <= 17; ++nDigits) {
        nLength = static_cast<std::size_t>(
            std::to_chars(sText, sText + sizeof(sText), d, std::chars_format::general, nDigits).ptr - sText);
        double dRead = 0.0;
        std::from_chars(sText, sText + nLength, dRead);
        if (dRead == d) {
            break;
        }
    }
    return QString::fromLatin1(sText, static_cast<int>(nLength));
}

}  // namespace

QString JsonText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string: return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return NumberText(value);
    // Elements are joined by commas, and a nested array leaves an empty place: [1,[2],true,null]
    // gives "1,,true,".
    case Json::value_t::array: {
        QStringList vTexts;
        for (const Json& element : value) {
            vTexts.append(element.is_array() ? QString() : JsonText(element));
        }
        return vTexts.join(QLatin1Char(','));
    }
    default: return QString();  // null, objects
    }
}

// A missing member, a null and an object all read as empty text, so callers cannot tell them
// apart.
QString JsonMemberText(const Json& element, const std::string& sKey)
{
    if (!element.is_object()) {
        return QString();
    }
    const auto it = element.find(sKey);
    return it != element.end() ? JsonText(*it) : QString();
}

}  // namespace detail

using detail::Json;

namespace {

Json Parse(const QString& sJson)
{
    return detail::ParseJson(sJson.toUtf8());
}

}  // namespace

QString QMarketplaceManager::GetJsonValue(const QString& sJson, const QString& sPath)
{
    // The parsed tree has to stay in a local, since pValue points into it.
    const Json root = Parse(sJson);
    const Json* pValue = detail::WalkJson(root, sPath);
    return pValue != nullptr ? detail::JsonText(*pValue) : QString();
}

QStringList QMarketplaceManager::GetJsonArrayValues(const QString& sJson, const QString& sPath, const QString& sKey)
{
    const Json root = Parse(sJson);
    const Json* pValue = detail::WalkJson(root, sPath);
    QStringList vValues;
    if (pValue == nullptr || !pValue->is_array()) {
        return vValues;
    }
    const std::string sMember = sKey.toStdString();
    for (const Json& element : *pValue) {
        // An element without the member still adds an empty text, so positions in the list match
        // those in the array.
        vValues.append(detail::JsonMemberText(element, sMember));
    }
    return vValues;
}

QString QMarketplaceManager::FindJsonArrayValue(const QString& sJson, const QString& sPath, const QString& sMatchKey,
                                                const QString& sNeedle, const QString& sResultKey)
{
    const Json root = Parse(sJson);
    const Json* pValue = detail::WalkJson(root, sPath);
    QString sFound;
    if (pValue == nullptr || !pValue->is_array()) {
        return sFound;
    }
    const std::string sMatch = sMatchKey.toStdString();
    const std::string sResult = sResultKey.toStdString();
    for (const Json& element : *pValue) {
        // This is a substring test and the loop does not stop at a match: with the IDs "119" and
        // "197", the needle "19" matches both and the second one's result is kept. A later match
        // lacking the result member resets the result to empty.
        if (detail::JsonMemberText(element, sMatch).contains(sNeedle)) {
            sFound = detail::JsonMemberText(element, sResult);
        }
    }
    return sFound;
}

}  // namespace kelGA
