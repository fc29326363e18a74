// Any bytes as the server's policy text: the reader gives runs of valid
// UTF-8 text, none empty, neighbours of different styles, no larger than the
// input could spell; plain text comes out as it went in; and the runs written
// back as HTML read back as the same runs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/text/HtmlText.hpp"
#include "runtime/text/Utf8.hpp"

namespace {

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '\n') out += "<br>";
        else out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string html(reinterpret_cast<const char*>(data), size);
    const std::vector<rt::TextSpan> spans = rt::HtmlText::parse(html);
    size_t total = 0;
    std::string written;
    for (size_t i = 0; i < spans.size(); ++i) {
        const rt::TextSpan& s = spans[i];
        if (s.text.empty()) std::abort();
        if (rt::utf8::encode(rt::utf8::decode(s.text)) != s.text) std::abort();
        if (i > 0 && spans[i - 1].bold == s.bold && spans[i - 1].italic == s.italic) std::abort();
        total += s.text.size();
        written += std::string(s.bold ? "<b>" : "") + (s.italic ? "<i>" : "") + escaped(s.text) +
                   (s.italic ? "</i>" : "") + (s.bold ? "</b>" : "");
    }
    // A malformed byte becomes U+FFFD (3 bytes); nothing else grows.
    if (total > 3 * size) std::abort();
    if (html.find_first_of("<&") == std::string::npos) {
        const std::string plain = rt::utf8::encode(rt::utf8::decode(html));
        if (plain.empty() ? !spans.empty() : spans != std::vector<rt::TextSpan>{{plain, false, false}}) std::abort();
    }
    if (rt::HtmlText::parse(written) != spans) std::abort();
    return 0;
}
