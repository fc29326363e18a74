/*
 * Fills printf-like placeholders in translated texts and plain templates without handing the text
 * to printf as a format. A text is first scanned into a list of placeholders, then rebuilt by
 * copying the stretches between them and converting one value for each. The two public functions
 * differ in where the text comes from and in how a placeholder finds its value, by name or by
 * position.
 */
#include "lprintf.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "quorvengine/Localization.hpp"
#include "runtime/text/NumberFormat.hpp"

namespace zandrel {

namespace {

struct Placeholder {
    size_t begin = 0, end = 0;  // the placeholder's text is [begin, end)
    std::string name;           // empty: positional
    int width = 0;
    bool zeroPad = false;
    int precision = -1;
    char conversion = 's';
};

// The cast is needed because isalnum is undefined for negative char values, which bytes outside
// ASCII can be.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The placeholder that starts at text[at] == '%', if the text there is one.
std::optional<Placeholder> parseAt(const std::string& text, size_t at) {
    Placeholder p;
    p.begin = at;
    size_t i = at + 1;
    if (i < text.size() && text[i] == '(') {
        size_t close = i + 1;
        while (close < text.size() && isNameChar(text[close])) ++close;
        // A name needs at least two characters and a closing bracket, so "%(n)s" stays in the text
        // as written.
        if (close >= text.size() || text[close] != ')' || close - (i + 1) < 2) return std::nullopt;
        p.name = text.substr(i + 1, close - (i + 1));
        i = close + 1;
    }
    // At most two digits are read as the width. "%05d" gives width 5 with zero padding, while in
    // "%123d" the 3 is left over and the whole is no placeholder.
    size_t digits = i;
    while (i < text.size() && isDigit(text[i]) && i - digits < 2) ++i;
    if (i > digits) {
        p.zeroPad = text[digits] == '0';
        p.width = std::stoi(text.substr(digits, i - digits));
    }
    if (i < text.size() && text[i] == '.') {
        size_t start = ++i;
        while (i < text.size() && isDigit(text[i]) && i - start < 2) ++i;
        // A point without digits means precision 0, as in printf.
        p.precision = i > start ? std::stoi(text.substr(start, i - start)) : 0;
    }
    if (i >= text.size() || (text[i] != 's' && text[i] != 'd' && text[i] != 'f')) return std::nullopt;
    p.conversion = text[i];
    p.end = i + 1;
    return p;
}

std::vector<Placeholder> placeholdersOf(const std::string& text) {
    std::vector<Placeholder> found;
    for (size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i)) {
        if (auto p = parseAt(text, i)) {
            found.push_back(*p);
            i = p->end;
        } else {
            // Step over this "%" only, so the next one gets its own try: "%%d" keeps the first "%"
            // and treats "%d" as a placeholder.
            ++i;
        }
    }
    return found;
}

// A text value read as a number; NaN when it is none.
double numberOf(const LValue& v) {
    if (!v.isText()) return v.number();
    const std::string& s = v.text();
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::nan("");
    double out = 0;
    auto res = std::from_chars(s.data() + b, s.data() + s.size(), out);
    // Apart from blanks around it, the whole text must be a number: " 12 " reads as 12, but "12px"
    // gives NaN, which convert() turns into 0.
    if (res.ec != std::errc() || s.find_first_not_of(" \t", static_cast<size_t>(res.ptr - s.data())) != std::string::npos)
        return std::nan("");
    return out;
}

std::string convert(const Placeholder& p, const LValue& v) {
    std::string out;
    switch (p.conversion) {
        case 'd': {
            double n = numberOf(v);
            // Whole part, toward zero; what is not a finite number counts as 0.
            n = std::isfinite(n) ? std::trunc(n) : 0;
            // The largest finite double has 309 digits before the point, so sign and terminator
            // fit too.
            char buf[400];
            // trunc turns -0.4 into -0.0, which would print as "-0"; the test replaces it with
            // plain zero.
            std::snprintf(buf, sizeof buf, "%.0f", n == 0 ? 0.0 : n);
            out = buf;
            break;
        }
        case 'f': {
            double n = numberOf(v);
            if (!std::isfinite(n)) n = 0;
            char buf[400];
            std::snprintf(buf, sizeof buf, "%.*f", p.precision < 0 ? 6 : p.precision, n);
            out = buf;
            break;
        }
        default: out = v.isText() ? v.text() : rt::NumberFormat::plain(v.number());
    }
    if (static_cast<int>(out.size()) < p.width) {
        size_t pad = static_cast<size_t>(p.width) - out.size();
        if (p.zeroPad && p.conversion != 's') {
            // Zeros go after the minus sign: -42 at width 5 becomes "-0042", not "00-42".
            size_t sign = (!out.empty() && out[0] == '-') ? 1 : 0;
            out.insert(sign, pad, '0');
        } else {
            out.insert(0, pad, ' ');
        }
    }
    return out;
}

template <typename Lookup>
std::string fill(const std::string& text, const std::vector<Placeholder>& placeholders, Lookup valueFor) {
    std::string out;
    size_t last = 0;
    for (size_t i = 0; i < placeholders.size(); ++i) {
        const Placeholder& p = placeholders[i];
        out.append(text, last, p.begin - last);
        // Without a value nothing is added, not even the padding of the width.
        if (const LValue* v = valueFor(p, i)) out += convert(p, *v);
        last = p.end;
    }
    out.append(text, last, std::string::npos);
    return out;
}

}  // namespace

std::string lprintf(const std::string& id, const LValues& values) {
    std::string text = Localization::getTranslation(id);
    // Placeholders are found before any value goes in, so a "%" inside an inserted value is never
    // expanded.
    std::vector<Placeholder> placeholders = placeholdersOf(text);
    if (placeholders.empty()) return text;
    // Named values fill named placeholders only; there are no positional values here.
    return fill(text, placeholders, [&](const Placeholder& p, size_t) -> const LValue* {
        if (p.name.empty()) return nullptr;
        auto it = values.find(p.name);
        return it == values.end() ? nullptr : &it->second;
    });
}

std::string lprintf(const std::string& format, const std::vector<double>& values) {
    std::vector<Placeholder> placeholders = placeholdersOf(format);
    if (placeholders.empty()) return format;
    std::vector<LValue> boxed(values.begin(), values.end());
    // One named placeholder is enough to leave all of them empty. Otherwise the index counts
    // placeholders from the left: "%d of %d" with the single value 3 gives "3 of ".
    bool named = std::any_of(placeholders.begin(), placeholders.end(), [](const Placeholder& p) { return !p.name.empty(); });
    return fill(format, placeholders, [&](const Placeholder&, size_t i) -> const LValue* {
        // A template with named placeholders takes its values by name, and numbers have none.
        if (named || i >= boxed.size()) return nullptr;
        return &boxed[i];
    });
}

}  // namespace zandrel
