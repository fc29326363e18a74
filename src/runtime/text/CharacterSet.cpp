/*
 * Turns a pattern once into code point ranges, which admits() searches one by one and filter()
 * applies to decoded text; a default-made set skips both.
 */
#include "runtime/text/CharacterSet.hpp"

#include "runtime/text/Utf8.hpp"

namespace rt {

CharacterSet::CharacterSet(const std::string& pattern) : all_(false) {
    std::u32string p = utf8::decode(pattern);
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == 0xFFFD) continue;
        // A "-" forms a range only between two characters; "z-a" is stored as a to z.
        if (i + 2 < p.size() && p[i + 1] == U'-') {
            char32_t a = p[i], b = p[i + 2];
            ranges_.push_back(a <= b ? std::pair{a, b} : std::pair{b, a});
            i += 2;
        } else {
            ranges_.push_back({p[i], p[i]});
        }
    }
}

bool CharacterSet::admits(char32_t c) const {
    if (all_) return true;
    for (const auto& [from, to] : ranges_)
        if (c >= from && c <= to) return true;
    return false;
}

std::string CharacterSet::filter(const std::string& text) const {
    if (all_) return text;
    std::u32string kept;
    for (char32_t c : utf8::decode(text))
        if (admits(c)) kept.push_back(c);
    return utf8::encode(kept);
}

}  // namespace rt
