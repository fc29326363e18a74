#pragma once

#include <concepts>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace zandrel {

// A value for a placeholder: a text or a number.
class LValue {
public:
    LValue(const char* text) : _value(std::string(text ? text : "")) {}
    LValue(std::string text) : _value(std::move(text)) {}
    template <typename T>
        requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>)
    LValue(T number) : _value(static_cast<double>(number)) {}

    bool isText() const { return std::holds_alternative<std::string>(_value); }
    const std::string& text() const { return std::get<std::string>(_value); }
    double number() const { return std::get<double>(_value); }

private:
    std::variant<std::string, double> _value;
};

using LValues = std::map<std::string, LValue>;

// The translation of a localisation id with its named placeholders filled:
// "%(name)s" inserts a value as text, "%(name)d" its whole part, "%(name).2f"
// fixed-point with two decimals (an optional width of one or two digits
// pads on the left, with zeros when it starts with 0). A value that is
// missing leaves its placeholder empty; a "%" that starts no placeholder
// stays as it is.
std::string lprintf(const std::string& id, const LValues& values = {});

// A template (not looked up) with positional placeholders ("%d", "%s", ...)
// taking the numbers in order; placeholders past the last number stay empty.
std::string lprintf(const std::string& format, const std::vector<double>& values);

}  // namespace zandrel
