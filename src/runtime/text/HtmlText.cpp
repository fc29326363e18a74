/*
 * Walks the source once from left to right, gathering visible text in a run and cutting it into
 * styled spans. Character references go through reference(), which moves the position itself; tags
 * change the bold and italic depths or add a line break. A style tag flushes the run before it
 * changes a depth, so text keeps the style it was read under. The scan goes by bytes, which works
 * because the source is first re-encoded as UTF-8 and the marks it looks for are ASCII.
 */
#include "runtime/text/HtmlText.hpp"

#include <cctype>
#include <cstdint>

#include "runtime/text/Utf8.hpp"

namespace rt {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void appendCodePoint(std::string& out, uint32_t cp) {
    // Zero, surrogates and values past U+10FFFF are not characters to show: "&#0;" and "&#xD800;"
    // both give U+FFFD.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    out += utf8::encode(static_cast<char32_t>(cp));
}

// The character a reference at `i` (on its "&") stands for; `i` moves past
// it. A "&" that starts no known reference stays as it is.
void reference(const std::string& html, std::size_t& i, std::string& out) {
    const std::size_t semi = html.find(';', i + 1);
    // The longest code point, "&#x10FFFF;", has its ";" nine bytes after the "&", so a ";" further
    // off belongs to ordinary text.
    if (semi == std::string::npos || semi - i > 10) {
        out += '&';
        ++i;
        return;
    }
    const std::string name = html.substr(i + 1, semi - i - 1);
    static const std::pair<const char*, const char*> named[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\u00A0"}};
    for (const auto& [key, value] : named) {
        if (name == key) {
            out += value;
            i = semi + 1;
            return;
        }
    }
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string digits = name.substr(hex ? 2 : 1);
        // Eight checked digits at most keep std::stoul from throwing and the value within
        // uint32_t, even for "FFFFFFFF".
        bool ok = !digits.empty() && digits.size() <= 8;
        for (char c : digits) ok = ok && (hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c)));
        if (ok) {
            appendCodePoint(out, static_cast<uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10)));
            i = semi + 1;
            return;
        }
    }
    out += '&';
    ++i;
}

}  // namespace

std::vector<TextSpan> HtmlText::parse(const std::string& source) {
    const std::string html = utf8::encode(utf8::decode(source));
    std::vector<TextSpan> spans;
    // Depths, not flags: in "<b>a<b>b</b>c</b>" the inner close leaves 1, so "c" stays bold. A
    // stray close stops at 0.
    int bold = 0, italic = 0;
    std::string run;
    auto flush = [&] {
        if (run.empty()) return;
        const bool b = bold > 0, it = italic > 0;
        if (!spans.empty() && spans.back().bold == b && spans.back().italic == it)
            spans.back().text += run;
        else
            spans.push_back({run, b, it});
        run.clear();
    };

    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '&') {
            reference(html, i, run);
            continue;
        }
        const char next = i + 1 < html.size() ? html[i + 1] : '\0';
        const bool tagStart = c == '<' && (std::isalpha(static_cast<unsigned char>(next)) || next == '/' || next == '!' || next == '?');
        if (!tagStart) {
            run += c;
            ++i;
            continue;
        }
        std::size_t end;
        if (html.compare(i, 4, "<!--") == 0) {
            // An unclosed comment hides the rest of the source, whereas an unclosed tag further
            // down is kept as text.
            end = html.find("-->", i + 4);
            end = end == std::string::npos ? html.size() : end + 3;
            i = end;
            continue;
        }
        end = html.find('>', i + 1);
        if (end == std::string::npos) {
            // An unclosed tag is text.
            run += html.substr(i);
            break;
        }
        std::string inner = html.substr(i + 1, end - i - 1);
        i = end + 1;
        const bool closing = !inner.empty() && inner[0] == '/';
        // The name stops at the first character that is no letter or digit, so "<br/>" gives "br"
        // and "<b class=x>" gives "b".
        std::size_t nameStart = closing ? 1 : 0, nameEnd = nameStart;
        while (nameEnd < inner.size() && std::isalnum(static_cast<unsigned char>(inner[nameEnd]))) ++nameEnd;
        const std::string name = lower(inner.substr(nameStart, nameEnd - nameStart));
        if (name == "br") {
            run += '\n';
        } else if (name == "b" || name == "strong") {
            flush();
            bold = closing ? std::max(0, bold - 1) : bold + 1;
        } else if (name == "i" || name == "em") {
            flush();
            italic = closing ? std::max(0, italic - 1) : italic + 1;
        }
        // Any other tag shows nothing.
    }
    flush();
    return spans;
}

}  // namespace rt
