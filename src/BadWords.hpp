#pragma once

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace zandrel {

// Refuses song and album titles that hold a listed word. Every entry of the
// list is an ECMAScript regular expression searched anywhere in the
// lower-cased title (no anchors, no word boundaries unless the entry spells
// them out). An entry that is not a valid pattern never matches.
class BadWords {
public:
    // The shipped list, assets/text/badwords.txt; compiled once per run and
    // shared by every filter built from it. A missing list refuses nothing.
    BadWords();
    // A filter over the given entries (kept in order, compiled now).
    explicit BadWords(std::vector<std::string> entries);

    bool checkForBadWords(const std::string& text) const;

    // One entry a line, UTF-8; empty lines and lines starting with "#" are
    // not entries. A carriage return before the line feed is dropped.
    static std::vector<std::string> parseList(const std::string& text);

private:
    struct CompiledList {
        std::vector<std::string> entries;
        std::vector<std::wregex> patterns;  // the valid entries, in list order
    };
    static std::shared_ptr<const CompiledList> compile(std::vector<std::string> entries);
    static std::shared_ptr<const CompiledList> shippedList();

    std::shared_ptr<const CompiledList> _list;
};

}  // namespace zandrel
