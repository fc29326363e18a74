/*
 * Writes numbers in two independent ways: format() uses an ICU formatter built once per object for
 * its locale, while the static plain() needs no locale and arranges the shortest round-trip digits
 * itself.
 */
#include "runtime/text/NumberFormat.hpp"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace rt {

struct NumberFormat::Impl {
    std::optional<icu::number::LocalizedNumberFormatter> formatter;
};

NumberFormat::NumberFormat(const std::string& locale) : locale_(locale), impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale loc = icu::Locale::forLanguageTag(locale, status);
    // A tag ICU cannot parse falls back to the root locale instead of failing the construction.
    if (U_FAILURE(status)) loc = icu::Locale::getRoot();
    impl_->formatter = icu::number::NumberFormatter::withLocale(loc).precision(icu::number::Precision::integer());
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
NumberFormat::~NumberFormat() = default;

std::string NumberFormat::format(double number) const {
    if (!impl_->formatter) return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::number::FormattedNumber formatted = impl_->formatter->formatDouble(number, status);
    if (U_FAILURE(status)) return {};
    std::string out;
    formatted.toString(status).toUTF8String(out);
    return U_FAILURE(status) ? std::string() : out;
}

std::string NumberFormat::plain(double number) {
    if (std::isnan(number)) return "NaN";
    // Tested before the sign is taken, so negative zero loses its "-".
    if (number == 0) return "0";
    if (std::isinf(number)) return number < 0 ? "-Infinity" : "Infinity";
    std::string sign = number < 0 ? "-" : "";
    number = std::abs(number);

    // Shortest round-trip digits d1..dk and exponent n, the number being 0.d1..dk × 10^n.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    size_t e = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    int exponent = std::atoi(sci.c_str() + e + 1);
    int k = static_cast<int>(digits.size());
    // For 12500, "1.25e+04" gives digits "125", k = 3 and n = 5, so two zeros are appended. For
    // 12.5, n = 2 puts the point after "12"; 0.5 has n = 0 and gives "0.5"; 1e21 has n = 22 and
    // takes the exponent form.
    int n = exponent + 1;

    std::string out;
    if (k <= n && n <= 21) {
        out = digits + std::string(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out = digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        std::string exp = (n - 1 >= 0 ? "+" : "-") + std::to_string(std::abs(n - 1));
        out = digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : "") + "e" + exp;
    }
    return sign + out;
}

}  // namespace rt
