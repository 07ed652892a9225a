#pragma once
// Base64 (RFC 4648, standard alphabet, '=' padding) of byte strings.

#include <string>

namespace quill {

/// The Base64 text of the bytes: one line, padded with '=' to a multiple of
/// four characters.
std::string base64_encode(const std::string& bytes);

/// The bytes of Base64 text. Spaces, tabs and line ends anywhere are skipped,
/// so text laid out over lines or indented reads back. Throws quill::ValueError
/// for anything else outside the alphabet, for text whose length (without the
/// skipped characters) is not a multiple of four, for misplaced '=' and for
/// unused bits that are not zero.
std::string base64_decode(const std::string& text);

}  // namespace quill
