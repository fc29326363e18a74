#pragma once

#include <string>
#include <utility>
#include <vector>

namespace rt {

// The characters a text entry admits, written as a pattern of single
// characters and ranges "a-b" (both ends included, in code point order):
// "A-z 0-9" admits A to z (with the six signs between Z and a), the space
// and the digits. A "-" at either end of the pattern stands for itself.
class CharacterSet {
public:
    // Admits everything.
    CharacterSet() = default;
    // Invalid UTF-8 in the pattern admits nothing for the bad bytes.
    explicit CharacterSet(const std::string& pattern);

    bool admitsAll() const { return all_; }
    bool admits(char32_t c) const;
    // `text` without the characters that are not admitted.
    std::string filter(const std::string& text) const;

private:
    bool all_ = true;
    std::vector<std::pair<char32_t, char32_t>> ranges_;
};

}  // namespace rt
