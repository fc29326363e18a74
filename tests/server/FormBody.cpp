/*
 * Turns a form body into its variables and checks text for well-formed UTF-8. The two are
 * separate: decode() passes on whatever bytes the escapes give, and callers check the texts they
 * need.
 */
#include "FormBody.hpp"

namespace zandrel::testserver {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must be there: "%4" at the end is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // "%C3" gives 12 * 16 + 3 = 195, a single byte.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::optional<FormBody::Form> FormBody::decode(std::string_view body) {
    Form form;
    std::size_t start = 0;
    // The last pair sets start to size + 1, which ends the loop; start == size is the empty pair
    // after a closing "&".
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            // Split before unescaping, so that "%26" and "%3D" can stand inside a name or value.
            // Only the first "=" divides: "a=b=c" gives "b=c".
            auto name = unescape(pair.substr(0, eq));
            auto value = unescape(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
            if (!name || !value) return std::nullopt;
            // Repeated names are all kept.
            form.emplace(std::move(*name), std::move(*value));
        }
        start = end + 1;
    }
    return form;
}

bool FormBody::isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0, least = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2, code = lead & 0x1f, least = 0x80;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3, code = lead & 0x0f, least = 0x800;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = code << 6 | (next & 0x3f);
        }
        // e2 82 ac gives 0x20ac and passes; e0 80 80 gives 0, below 0x800, and is refused.
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        i += length;
    }
    return true;
}

}  // namespace zandrel::testserver
