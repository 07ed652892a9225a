#pragma once
// Walking parsed web replies, shared by the lenient readers of the client and
// the strict readers of the asset-library replies. Included by those two
// source files only: it brings in the JSON library.

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace kelGA {
namespace detail {

using Json = nlohmann::json;

// The parsed text; a discarded value when it is not JSON.
Json ParseJson(const QByteArray& utf8);
// The value at a path of object keys joined by dots, or null when a step is
// missing, null or not an object.
const Json* WalkJson(const Json& root, const QString& sPath);
// Strings as they are, numbers in their shortest exact form, true and false,
// arrays as their elements' texts joined by commas; empty for null and
// objects.
QString JsonText(const Json& value);
// The text of an object's member; empty when missing or not an object.
QString JsonMemberText(const Json& element, const std::string& sKey);

}  // namespace detail
}  // namespace kelGA
