#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quorvengine/DisplayableText.hpp"
#include "quorvengine/LocalizationError.hpp"

namespace rt {
class DisplayObject;
class KeyValueStore;
class NumberFormat;
}  // namespace rt

namespace zandrel {

// The text table in eight languages, the current language and the player's
// stored choice of it, the font family of each language and the numbers of
// each language. Static operations only.
class Localization {
public:
    Localization() = delete;

    static constexpr const char* EN = "English";
    static constexpr const char* CN = "Cantonese";
    static constexpr const char* ID = "Indonesian";
    static constexpr const char* KH = "Khmer";
    static constexpr const char* KR = "Korean";
    static constexpr const char* MY = "Malaysian";
    static constexpr const char* TH = "Thai";
    static constexpr const char* VN = "Vietnamese";
    // The store of the chosen language; its key is "current".
    static constexpr const char* USER_LANG = "userLanguage";
    static constexpr const char* USER_LANG_KEY = "current";
    // A cell not yet translated.
    static constexpr const char* MISSING_TEXT = "MISSING TEXT";

    // The eight languages in the selector's order.
    static const std::vector<std::string>& languages();
    static bool isLanguage(const std::string& language);

    // Reads text/localization.xml and the stored choice of language. Throws
    // LocalizationError when the table is missing or not well-formed.
    static void loadLocalizations();
    // Reads the table from a file, then the stored choice.
    static void loadFromFile(const std::string& path);
    // Reads a table from memory (sourceName names it in errors), then the
    // stored choice.
    static void loadFromString(const std::string& xml, const std::string& sourceName);

    // The text of a localisation id in the current language: an untranslated
    // cell gives the English text in angle brackets, a missing cell the empty
    // text, and a key that is no id of the table comes back unchanged.
    static std::string getTranslation(const std::string& key);
    static std::string getTranslation(const char* key) { return getTranslation(std::string(key ? key : "")); }
    // The translations of the pieces, joined.
    static std::string getTranslation(const DisplayableText& text);
    // Whether the key is an id of the table.
    static bool hasId(const std::string& key);
    // Every id of the table, in order.
    static std::vector<std::string> ids();

    static const std::string& LANGUAGE();
    // Makes the language current and stores the choice at once.
    static void setLanguage(const std::string& language);

    // The font family of the current language; "No appropriate font" for a
    // language outside the eight.
    static std::string getFont();
    static std::string getFont(const std::string& language);
    // The BCP 47 tag of the current language's texts, for shaping and glyph forms.
    static std::string languageTag();
    static std::string languageTag(const std::string& language);

    // The number as the current language writes it: Vietnamese groups the
    // digits of the whole number; the others write the plain decimal form.
    static std::string numberFormat(double number);

    // Shrinks a label that sticks out of its container at the left or the
    // right (narrowed by margin on each side); centred shrinks it about its
    // own origin, otherwise its part inside the container keeps its place.
    static void fixAlignment(rt::DisplayObject& object, rt::DisplayObject& container, double margin = 0,
                             bool centred = false);

    // The store the choice of language is kept in; null (the default) means
    // rt::KeyValueStore::instance(). Tests give their own.
    static void setStore(rt::KeyValueStore* store);

    // Forgets the table and the language (tests).
    static void reset();

private:
    static void readStoredLanguage();
    static rt::KeyValueStore& store();

    static std::map<std::string, std::map<std::string, std::string>> _table;
    static std::string _language;
    static std::map<std::string, std::shared_ptr<rt::NumberFormat>> _formatters;
    static rt::KeyValueStore* _store;
};

}  // namespace zandrel
