/*
 * Parses the allowance list into entries and looks up the one that covers a given fault. Text is
 * cut into lines, then into trimmed fields at "|", and the language and size fields again at
 * commas. A malformed line throws, so a list is either loaded whole or not at all.
 */
#include "LayoutAllowances.hpp"

#include <fnmatch.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zandrel::e2e {

namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// getline yields no last part after a closing separator, so it is added by hand: "a|b|" gives "a",
// "b" and "". An empty string gives no parts, so an empty languages or sizes field matches
// nothing.
std::vector<std::string> split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(trimmed(part));
    if (!s.empty() && s.back() == separator) parts.emplace_back();
    return parts;
}

// With no flags set, "*" also runs across the "/" in a fault's paths. An empty pattern matches
// only an empty string, such as the other of an OffScreen fault.
bool matches(const std::string& pattern, const std::string& s) { return fnmatch(pattern.c_str(), s.c_str(), 0) == 0; }

bool listed(const std::vector<std::string>& list, const std::string& s) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& e) { return e == "*" || e == s; });
}

}  // namespace

LayoutAllowances LayoutAllowances::fromFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the layout allowances " + path);
    std::stringstream text;
    text << in.rdbuf();
    return fromText(text.str());
}

LayoutAllowances LayoutAllowances::fromText(const std::string& text) {
    LayoutAllowances allowances;
    std::stringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Skipped lines count too, so the number agrees with the file.
        ++number;
        const std::string t = trimmed(line);
        if (t.empty() || t[0] == '#') continue;
        const std::vector<std::string> f = split(t, '|');
        const std::string where = "layout allowance line " + std::to_string(number);
        // A "|" inside the reason makes an eighth field and is refused.
        if (f.size() != 7) throw std::runtime_error(where + ": seven fields separated by | are needed");
        if (f[6].empty()) throw std::runtime_error(where + ": the reason is missing");
        bool known = f[0] == "*";
        for (auto k : {LayoutFault::Kind::OffScreen, LayoutFault::Kind::OutsidePiece, LayoutFault::Kind::Overlap,
                       LayoutFault::Kind::Covers})
            known = known || f[0] == LayoutFault::kindName(k);
        if (!known) throw std::runtime_error(where + ": unknown kind " + f[0]);
        allowances.entries_.push_back({f[0], f[1], f[2], f[3], split(f[4], ','), split(f[5], ','), f[6], number});
    }
    return allowances;
}

const LayoutAllowances::Entry* LayoutAllowances::find(const LayoutFault& fault, const std::string& screen,
                                                      const std::string& language, const std::string& size) const {
    // The first match in file order wins. The pointer returned leads into entries_, so it must not
    // outlive this object.
    for (const Entry& e : entries_) {
        if (e.kind != "*" && e.kind != LayoutFault::kindName(fault.kind)) continue;
        if (!matches(e.screen, screen) || !matches(e.what, fault.what) || !matches(e.other, fault.other)) continue;
        if (listed(e.languages, language) && listed(e.sizes, size)) return &e;
    }
    return nullptr;
}

}  // namespace zandrel::e2e
