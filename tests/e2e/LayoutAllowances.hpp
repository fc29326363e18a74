#pragma once

#include <string>
#include <vector>

#include "LayoutCheck.hpp"

namespace zandrel::e2e {

// The layout faults that are kept on purpose, each with its reason, read
// from a file of lines
//   kind | screen | what | other | languages | sizes | reason
// where kind is a fault's kind name, screen the screen's class, what and
// other shell patterns over the fault's texts and pieces, languages and
// sizes lists separated by commas ("960x640"); "*" matches anything. Blank
// lines and lines starting with # are skipped.
class LayoutAllowances {
public:
    struct Entry {
        std::string kind, screen, what, other;
        std::vector<std::string> languages, sizes;
        std::string reason;
        int line = 0;
    };

    // Throws std::runtime_error naming the line of a malformed entry.
    static LayoutAllowances fromFile(const std::string& path);
    static LayoutAllowances fromText(const std::string& text);

    // The entry that allows the fault, or null.
    const Entry* find(const LayoutFault& fault, const std::string& screen, const std::string& language,
                      const std::string& size) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace zandrel::e2e
