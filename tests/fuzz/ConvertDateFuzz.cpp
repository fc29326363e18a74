// Any bytes as the download date the server sends, read at a UTC offset the
// first byte picks (whole quarter hours, -14 h to +14 h): a date shown is the
// first "YYYY-MM-DD hh:mm:ss" of the text, a real date and time, moved by the
// offset; the plain form of a real date of this era (1970-2099) is always
// shown.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "screens/map/MapMenuPopUp.hpp"

namespace {

struct Fields {
    long year, month, day, hour, minute, second;
};

bool digits(const std::string& t, size_t at, size_t n, long& out) {
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        out = out * 10 + (t[i] - '0');
    }
    return true;
}

std::optional<Fields> firstPattern(const std::string& t) {
    for (size_t at = 0; at + 19 <= t.size(); ++at) {
        Fields f{};
        if (digits(t, at, 4, f.year) && t[at + 4] == '-' && digits(t, at + 5, 2, f.month) && t[at + 7] == '-' &&
            digits(t, at + 8, 2, f.day) && t[at + 10] == ' ' && digits(t, at + 11, 2, f.hour) && t[at + 13] == ':' &&
            digits(t, at + 14, 2, f.minute) && t[at + 16] == ':' && digits(t, at + 17, 2, f.second))
            return f;
    }
    return std::nullopt;
}

bool real(const Fields& f) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (f.month < 1 || f.month > 12 || f.hour > 23 || f.minute > 59 || f.second > 59 || f.day < 1) return false;
    const bool leap = (f.year % 4 == 0 && f.year % 100 != 0) || f.year % 400 == 0;
    return f.day <= days[f.month - 1] + (f.month == 2 && leap ? 1 : 0);
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
long daysFromCivil(long y, long m, long d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

std::string shown(const Fields& f, long offset) {
    const long utc = daysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
    const std::time_t local = static_cast<std::time_t>(utc + offset);
    std::tm t{};
    gmtime_r(&local, &t);
    return std::to_string(t.tm_year + 1900) + "/" + std::to_string(t.tm_mon + 1) + "/" + std::to_string(t.tm_mday) +
           " " + std::to_string(t.tm_hour) + ":" + std::to_string(t.tm_min) + ":" + std::to_string(t.tm_sec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const long offset = (static_cast<long>(data[0] % 113) - 56) * 900;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto date = zandrel::MapMenuPopUp::convertDate(text, [offset](std::time_t) { return offset; });
    const auto fields = firstPattern(text);
    if (date) {
        if (!fields || !real(*fields) || *date != shown(*fields, offset)) std::abort();
    } else if (text.size() == 19 && fields && real(*fields) && fields->year >= 1970 && fields->year <= 2099) {
        std::abort();
    }
    return 0;
}
