#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "runtime/geom/Matrix.hpp"

namespace rt::svg {

// The numbers of an attribute such as viewBox, separated by white space
// and/or one comma. Empty when the text holds anything else.
std::optional<std::vector<double>> parseNumberList(std::string_view text);

// A length in user units: a number, optionally followed by "px". Empty for
// other units and for malformed text.
std::optional<double> parseLength(std::string_view text);

// The transform attribute: a list of matrix(), translate(), scale(),
// rotate(), skewX() and skewY(). Empty when malformed.
std::optional<Matrix> parseTransform(std::string_view text);

// A matrix split into placement terms: translate · rotate · scale, with the
// rest (a skew) left over. Axis-aligned matrices keep negative scales as
// they are, so a mirrored element reports scaleX −1 rather than a half turn.
struct Decomposed {
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;  // rotation in degrees
    Matrix placement;  // the matrix of these terms
};
Decomposed decompose(const Matrix& m);

}  // namespace rt::svg
