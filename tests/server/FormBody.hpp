#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zandrel::testserver {

// A request body in the standard form encoding (name=value pairs joined by
// "&", "+" for spaces, percent escapes), read strictly.
class FormBody {
public:
    using Form = std::multimap<std::string, std::string>;

    // The variables of `body`; none when an escape is not "%" and two hex
    // digits. Empty pairs ("a=1&&b=2") are skipped; a name without "=" has
    // the empty value.
    static std::optional<Form> decode(std::string_view body);

    // Well-formed UTF-8: no stray or missing continuation bytes, no overlong
    // forms, no surrogates, nothing past U+10FFFF.
    static bool isUtf8(std::string_view text);
};

}  // namespace zandrel::testserver
