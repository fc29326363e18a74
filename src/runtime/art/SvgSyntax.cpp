/*
 * Turns SVG attribute text into numbers and matrices, and splits a matrix back into placement
 * terms. The parsers move one index through the text, and the small readers advance it past what
 * they accept. At the first thing that can't be read the whole result is nullopt, so a caller gets
 * no partial list or transform.
 */
#include "runtime/art/SvgSyntax.hpp"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace rt::svg {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

void skipSpace(std::string_view s, size_t& i) {
    while (i < s.size() && isSpace(s[i])) ++i;
}

// White space with at most one comma.
void skipSeparator(std::string_view s, size_t& i) {
    skipSpace(s, i);
    if (i < s.size() && s[i] == ',') {
        ++i;
        skipSpace(s, i);
    }
}

std::optional<double> readNumber(std::string_view s, size_t& i) {
    size_t start = i;
    if (i < s.size() && s[i] == '+') ++i;  // from_chars takes no leading plus
    if (i < s.size() && s[i] == '+') return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
    // from_chars also accepts the words inf and nan, which would spoil later matrix arithmetic, so
    // they are refused here along with overflow.
    if (ec != std::errc() || !std::isfinite(v)) {
        i = start;
        return std::nullopt;
    }
    i = static_cast<size_t>(end - s.data());
    return v;
}

Matrix rotation(double degrees) {
    double r = degrees * std::numbers::pi / 180.0, c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

}  // namespace

std::optional<std::vector<double>> parseNumberList(std::string_view text) {
    std::vector<double> out;
    size_t i = 0;
    skipSpace(text, i);
    while (i < text.size()) {
        auto v = readNumber(text, i);
        if (!v) return std::nullopt;
        out.push_back(*v);
        // The separator may be missing altogether: "10-5" gives 10 and -5. A second comma in a row
        // is left for readNumber, which then fails.
        skipSeparator(text, i);
    }
    return out;
}

std::optional<double> parseLength(std::string_view text) {
    size_t i = 0;
    skipSpace(text, i);
    auto v = readNumber(text, i);
    if (!v) return std::nullopt;
    if (text.substr(i, 2) == "px") i += 2;
    skipSpace(text, i);
    if (i != text.size()) return std::nullopt;
    return v;
}

std::optional<Matrix> parseTransform(std::string_view text) {
    Matrix m;
    size_t i = 0;
    skipSpace(text, i);
    while (i < text.size()) {
        size_t nameStart = i;
        while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
        std::string name(text.substr(nameStart, i - nameStart));
        skipSpace(text, i);
        if (i >= text.size() || text[i] != '(') return std::nullopt;
        ++i;
        std::vector<double> args;
        skipSpace(text, i);
        while (i < text.size() && text[i] != ')') {
            auto v = readNumber(text, i);
            if (!v) return std::nullopt;
            args.push_back(*v);
            skipSeparator(text, i);
        }
        if (i >= text.size()) return std::nullopt;
        ++i;  // ')'
        const size_t n = args.size();
        Matrix t;
        if (name == "matrix" && n == 6) {
            t = {args[0], args[1], args[2], args[3], args[4], args[5]};
        } else if (name == "translate" && (n == 1 || n == 2)) {
            t = Matrix::translation(args[0], n == 2 ? args[1] : 0);
        } else if (name == "scale" && (n == 1 || n == 2)) {
            t = Matrix::scaling(args[0], n == 2 ? args[1] : args[0]);
        } else if (name == "rotate" && n == 1) {
            t = rotation(args[0]);
        } else if (name == "rotate" && n == 3) {
            // Applied from the right: the centre goes to the origin, the turn is made, the centre
            // goes back. rotate(90 10 0) keeps (10, 0) and takes (11, 0) to (10, 1).
            t = Matrix::translation(args[1], args[2]) * rotation(args[0]) * Matrix::translation(-args[1], -args[2]);
        } else if (name == "skewX" && n == 1) {
            t = {1, 0, std::tan(args[0] * std::numbers::pi / 180.0), 1, 0, 0};
        } else if (name == "skewY" && n == 1) {
            t = {1, std::tan(args[0] * std::numbers::pi / 180.0), 0, 1, 0, 0};
        } else {
            return std::nullopt;
        }
        // Text order is product order, so the last function acts on a point first: "translate(10)
        // scale(2)" takes x = 3 to 6, then to 16.
        m = m * t;
        skipSeparator(text, i);
    }
    return m;
}

Decomposed decompose(const Matrix& m) {
    Decomposed d;
    d.x = m.tx;
    d.y = m.ty;
    if (m.b == 0 && m.c == 0) {
        d.scaleX = m.a;
        d.scaleY = m.d;
    } else {
        d.scaleX = std::hypot(m.a, m.b);
        double r = std::atan2(m.b, m.a);
        d.rotation = r * 180.0 / std::numbers::pi;
        // Dividing the determinant puts any mirroring into scaleY: a, b, c, d of 0, 2, 3, 0 give
        // scaleX 2, rotation 90 and scaleY -6 / 2 = -3. With a zero scaleX there is nothing to
        // divide by, so the y axis length is used.
        d.scaleY = d.scaleX > 0 ? (m.a * m.d - m.b * m.c) / d.scaleX : std::hypot(m.c, m.d);
    }
    double r = d.rotation * std::numbers::pi / 180.0, c = std::cos(r), s = std::sin(r);
    // Rebuilt from the terms alone, so a skew in m is missing here: skewX(45) comes back as the
    // identity.
    d.placement = {d.scaleX * c, d.scaleX * s, -d.scaleY * s, d.scaleY * c, d.x, d.y};
    return d;
}

}  // namespace rt::svg
