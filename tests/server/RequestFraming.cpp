#include "RequestFraming.hpp"

#include <cctype>

namespace zandrel::testserver {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

}  // namespace

Framing RequestFraming::ofHead(std::string_view head) {
    Framing framing;
    int lengths = 0;
    bool coded = false;
    std::size_t start = head.find("\r\n");
    while (start != std::string_view::npos && start + 2 < head.size()) {
        start += 2;
        const std::size_t end = head.find("\r\n", start);
        const std::string_view line = head.substr(start, end - start);
        start = end;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (sameName(name, "transfer-encoding")) coded = true;
        if (!sameName(name, "content-length")) continue;
        // 18 digits are far past any body taken and far from overflow.
        if (++lengths > 1 || value.empty() || value.size() > 18) return {400, 0};
        for (char c : value) {
            if (c < '0' || c > '9') return {400, 0};
            framing.bodyBytes = framing.bodyBytes * 10 + static_cast<std::size_t>(c - '0');
        }
    }
    if (coded) return {lengths ? 400 : 411, 0};
    return framing;
}

}  // namespace zandrel::testserver
