/*
 * Turns a list of entries into wide-character regular expressions and searches lower-cased text
 * for them. The text of the list goes through parseList and compile, and the result is an
 * immutable list held by shared pointer, so filters built from the shipped list share one copy.
 * checkForBadWords only reads that list and stops at the first entry that matches.
 */
#include "BadWords.hpp"

#include <fstream>
#include <sstream>

#include "runtime/app/Assets.hpp"
#include "runtime/text/TextFold.hpp"

namespace zandrel {

namespace {

const char* const LIST_ASSET = "text/badwords.txt";

}  // namespace

BadWords::BadWords() : _list(shippedList()) {}

BadWords::BadWords(std::vector<std::string> entries) : _list(compile(std::move(entries))) {}

std::vector<std::string> BadWords::parseList(const std::string& text) {
    std::vector<std::string> entries;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        entries.push_back(line);
    }
    return entries;
}

std::shared_ptr<const BadWords::CompiledList> BadWords::compile(std::vector<std::string> entries) {
    auto list = std::make_shared<CompiledList>();
    list->patterns.reserve(entries.size());
    for (const std::string& entry : entries) {
        try {
            // Only the searched text is lower-cased, not the entry, so a literal capital letter in
            // an entry finds nothing.
            list->patterns.emplace_back(rt::toWide(entry), std::regex_constants::ECMAScript);
        } catch (const std::regex_error&) {
            // Not a valid pattern: it can never match, so it is left out.
        }
    }
    list->entries = std::move(entries);
    return list;
}

std::shared_ptr<const BadWords::CompiledList> BadWords::shippedList() {
    // The static is initialised once, even when several threads arrive together. An unopened file
    // leaves the text empty, which compiles to a list without patterns.
    static const std::shared_ptr<const CompiledList> list = [] {
        std::ifstream in(rt::Assets::path(LIST_ASSET), std::ios::binary);
        std::stringstream text;
        if (in) text << in.rdbuf();
        return compile(parseList(text.str()));
    }();
    return list;
}

bool BadWords::checkForBadWords(const std::string& text) const {
    std::wstring lowered = rt::lowerCaseWide(text);
    for (const std::wregex& pattern : _list->patterns) {
        try {
            if (std::regex_search(lowered, pattern)) return true;
        } catch (const std::regex_error&) {
            // The matcher gave up on this entry (too complex for this text).
        }
    }
    return false;
}

}  // namespace zandrel
