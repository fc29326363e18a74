#pragma once

#include <memory>
#include <string>

namespace rt {

// Numbers written the way a locale writes them: whole numbers with the
// locale's digit grouping, no fraction digits (halves round to even).
class NumberFormat {
public:
    // A BCP 47 locale tag, for example "vi-VN". An unknown tag gives the
    // root locale's form.
    explicit NumberFormat(const std::string& locale);
    ~NumberFormat();
    NumberFormat(const NumberFormat&) = delete;
    NumberFormat& operator=(const NumberFormat&) = delete;

    // UTF-8 text; an empty string when the formatter could not be made.
    std::string format(double number) const;
    const std::string& locale() const { return locale_; }

    // The shortest decimal text that reads back as the same number, in the
    // form of the ECMAScript Number-to-String conversion: "12500", "-3",
    // "0.5", "1e+21", "NaN", "Infinity"; negative zero gives "0".
    static std::string plain(double number);

private:
    struct Impl;
    std::string locale_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt
