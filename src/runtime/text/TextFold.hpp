#pragma once

#include <string>
#include <string_view>

namespace rt {

// UTF-8 text as wide characters (one Unicode code point each), composed
// (NFC) so that a letter typed with separate accent marks equals the
// precomposed one. Malformed UTF-8 becomes U+FFFD.
std::wstring toWide(std::string_view utf8);

// The same, lower-cased by the language-neutral Unicode rules (Latin,
// Vietnamese, Greek, Cyrillic...; scripts without case are unchanged).
std::wstring lowerCaseWide(std::string_view utf8);

}  // namespace rt
