/*
 * Decodes UTF-8 through ICU, optionally lower-cases it, and then composes it into one wide
 * character per code point, so that differently typed spellings compare equal.
 */
#include "runtime/text/TextFold.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <vector>

namespace rt {

static_assert(sizeof(wchar_t) == 4, "wide strings must hold whole code points");

namespace {

std::wstring compose(icu::UnicodeString text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // If ICU cannot supply or run the normalizer, the text goes on uncomposed instead of being
    // lost.
    if (U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(text, status);
        if (U_SUCCESS(status)) text = composed;
    }
    std::wstring wide;
    wide.reserve(static_cast<size_t>(text.length()));
    for (int32_t i = 0; i < text.length();) {
        UChar32 c = text.char32At(i);
        wide.push_back(static_cast<wchar_t>(c));
        // ICU strings are UTF-16: a code point above U+FFFF takes two units and must be skipped
        // whole.
        i += U16_LENGTH(c);
    }
    return wide;
}

}  // namespace

std::wstring toWide(std::string_view utf8) {
    return compose(icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()))));
}

std::wstring lowerCaseWide(std::string_view utf8) {
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // The root locale keeps "I" becoming "i" even on a Turkish system.
    text.toLower(icu::Locale::getRoot());
    return compose(text);
}

}  // namespace rt
