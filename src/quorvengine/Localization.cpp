/*
 * Loads the XML text table and answers lookups from static state: the table, the current language,
 * the number formatters and the store in use. A load fills a fresh table, puts it in place, falls
 * back to English and then takes over a valid stored choice. Lookups read the current language at
 * the moment of the call, so strings already handed out do not change with setLanguage and their
 * owners must fetch them again. fixAlignment stands apart from this and fits a label to its
 * container's width.
 */
#include "quorvengine/Localization.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/app/Assets.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "runtime/text/NumberFormat.hpp"

namespace zandrel {

// Keyed by record id, then by language name.
std::map<std::string, std::map<std::string, std::string>> Localization::_table;
std::string Localization::_language = Localization::EN;
// Holds an entry just for a language with its own number style; numberFormat writes the plain form
// for the rest.
std::map<std::string, std::shared_ptr<rt::NumberFormat>> Localization::_formatters;
// Not owned: a store given to setStore must stay alive until another one, or null, takes its
// place.
rt::KeyValueStore* Localization::_store = nullptr;

namespace {

struct LanguageInfo {
    const char* name;
    const char* font;
    const char* tag;
};

// The table's element names, the families of the embedded fonts and the
// language tags that pick the right glyph forms (Cantonese: Hong Kong).
const LanguageInfo kLanguages[] = {
    {Localization::EN, "Ackbar CFF", "en"},
    {Localization::CN, "Noto Sans CJK", "zh-hk"},
    {Localization::ID, "DokChampa", "id"},
    {Localization::KH, "Noto Sans Khmer Merged", "km"},
    {Localization::KR, "Gothic KR", "ko"},
    {Localization::MY, "Tahoma", "ms"},
    {Localization::TH, "DokChampa", "th"},
    {Localization::VN, "Tahoma", "vi"},
};

const LanguageInfo* infoOf(const std::string& language) {
    for (const LanguageInfo& info : kLanguages)
        if (language == info.name) return &info;
    return nullptr;
}

// XML white space only: zero-width spaces and other marks are part of the text.
std::string trimmed(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    // Cannot fail here, since a character other than white space was found above. For " ab " b is
    // 1 and e is 2, which gives a length of 2.
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// All character data of an element (text and CDATA sections), trimmed.
std::string cellText(const pugi::xml_node& element) {
    std::string text;
    for (const pugi::xml_node& child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return trimmed(text);
}

int lineAt(const std::string& text, ptrdiff_t offset) {
    offset = std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

}  // namespace

// Follows the order of kLanguages, so moving a row there also changes the order in which the
// selector steps.
const std::vector<std::string>& Localization::languages() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        for (const LanguageInfo& info : kLanguages) v.emplace_back(info.name);
        return v;
    }();
    return list;
}

bool Localization::isLanguage(const std::string& language) { return infoOf(language) != nullptr; }

void Localization::loadLocalizations() { loadFromFile(rt::Assets::path("text/localization.xml")); }

void Localization::loadFromFile(const std::string& path) {
    std::error_code ec;
    // The error code overload does not throw, so a failed look at the path is reported as a
    // missing table, and so is a directory.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        throw LocalizationError("the text table " + (path.empty() ? std::string("text/localization.xml") : path) +
                                " is missing");
    // Binary mode hands the parser the bytes as they are in the file, with no line ending
    // conversion.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LocalizationError("the text table " + path + " cannot be opened");
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) throw LocalizationError("the text table " + path + " could not be read");
    loadFromString(content.str(), path);
}

void Localization::loadFromString(const std::string& xml, const std::string& sourceName) {
    pugi::xml_document doc;
    pugi::xml_parse_result result =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
    // Thrown before any static member changes, so a failed load leaves the earlier table and
    // language in use.
    if (!result) {
        throw LocalizationError("the text table " + sourceName + " is not well-formed XML: line " +
                                std::to_string(lineAt(xml, result.offset)) + ": " + result.description());
    }
    pugi::xml_node root = doc.document_element();
    std::map<std::string, std::map<std::string, std::string>> table;
    for (const pugi::xml_node& record : root.children()) {
        if (record.type() != pugi::node_element) continue;
        pugi::xml_node idNode = record.child("ID");
        std::string id = idNode ? cellText(idNode) : std::string();
        // A record without an id cannot be looked up; it is left out.
        if (id.empty()) continue;
        std::map<std::string, std::string>& cells = table[id];
        cells.clear();  // an id given twice: the later record wins
        // Each record gets a cell for every language; an absent element leaves an empty one, which
        // is then shown as empty text and not in brackets.
        for (const LanguageInfo& info : kLanguages) cells[info.name] = cellText(record.child(info.name));
    }
    _table = std::move(table);
    // English has to be set before the stored choice is read, because readStoredLanguage changes
    // the language only when it finds a valid one.
    _language = EN;
    readStoredLanguage();
    _formatters.clear();
    _formatters[VN] = std::make_shared<rt::NumberFormat>("vi-VN");
}

void Localization::readStoredLanguage() {
    try {
        std::optional<std::string> stored = store().get(USER_LANG, USER_LANG_KEY);
        // A value that is none of the eight languages would leave every text
        // empty; the game then starts in English instead.
        if (stored && isLanguage(*stored)) _language = *stored;
    } catch (const std::exception&) {
        // No readable store: the game starts in English.
    }
}

rt::KeyValueStore& Localization::store() { return _store ? *_store : rt::KeyValueStore::instance(); }

void Localization::setStore(rt::KeyValueStore* s) { _store = s; }

void Localization::reset() {
    _table.clear();
    _formatters.clear();
    _language = EN;
}

bool Localization::hasId(const std::string& key) { return _table.count(key) != 0; }

std::vector<std::string> Localization::ids() {
    std::vector<std::string> list;
    list.reserve(_table.size());
    for (const auto& record : _table) list.push_back(record.first);
    return list;
}

std::string Localization::getTranslation(const std::string& key) {
    auto record = _table.find(key);
    // Names, numbers and line feeds rely on this: they are no ids, so they pass through unchanged.
    if (record == _table.end()) return key;
    const std::map<std::string, std::string>& cells = record->second;
    auto cell = cells.find(_language);
    // Loading fills a cell for each known language, so this is reached when the current language
    // is outside the list.
    if (cell == cells.end()) return {};
    if (cell->second != MISSING_TEXT) return cell->second;
    auto english = cells.find(EN);
    // An English text of "Play" gives "<Play>", which makes the untranslated cell easy to spot on
    // screen.
    return "<" + (english == cells.end() ? std::string() : english->second) + ">";
}

std::string Localization::getTranslation(const DisplayableText& text) {
    std::string out;
    // A piece that happens to equal an id is translated, unless the text is literal.
    for (const std::string& piece : text.pieces()) out += text.isLiteral() ? piece : getTranslation(piece);
    return out;
}

const std::string& Localization::LANGUAGE() { return _language; }

void Localization::setLanguage(const std::string& language) {
    // Set before the store is tried, so the choice counts even when it cannot be kept. The name is
    // not checked here; callers pass one from languages().
    _language = language;
    try {
        store().set(USER_LANG, USER_LANG_KEY, language);
    } catch (const std::exception&) {
        // The choice holds for this run; it cannot be kept for the next.
    }
}

std::string Localization::getFont() { return getFont(_language); }

std::string Localization::getFont(const std::string& language) {
    const LanguageInfo* info = infoOf(language);
    return info ? info->font : "No appropriate font";
}

std::string Localization::languageTag() { return languageTag(_language); }

std::string Localization::languageTag(const std::string& language) {
    const LanguageInfo* info = infoOf(language);
    return info ? info->tag : "";
}

std::string Localization::numberFormat(double number) {
    auto formatter = _formatters.find(_language);
    if (formatter != _formatters.end()) return formatter->second->format(number);
    return rt::NumberFormat::plain(number);
}

void Localization::fixAlignment(rt::DisplayObject& object, rt::DisplayObject& container, double margin, bool centred) {
    double cx = container.x, cy = container.y;
    container.x = 0;
    container.y = 0;
    // Both extents are measured in the container's own coordinates, so they can be compared
    // directly.
    rt::Rect b = object.getBounds(&container);
    // The container's extent without the label itself, when it is already inside.
    bool wasVisible = object.visible;
    object.visible = false;
    rt::Rect r = container.getBounds(&container);
    // Visibility and position are put back before the first return, so a call that finds nothing
    // to fit leaves no trace.
    object.visible = wasVisible;
    container.x = cx;
    container.y = cy;
    // Nothing drawn, or nothing to fit it into: nothing changes.
    if (!(b.width > 0) || !(r.width > 0)) return;

    // Only the horizontal extent counts: labels are fitted to the width.
    double left = r.x + margin, right = r.x + r.width - margin;
    if (b.x >= left && b.right() <= right) return;
    // The overlap of label and container. With limits 0 to 200, a label from -20 to 80 has il = 0
    // and ir = 80, so 80 of its 100 units are inside.
    double il = std::max(b.x, left), ir = std::min(b.right(), right);
    double inside = std::max(0.0, ir - il);
    double factor;
    if (inside <= 0) {
        factor = 0;  // entirely outside: nothing of it can be shown
    } else if (!centred) {
        factor = inside / b.width;
        // Shrinking about a middle origin pulls both edges inwards, so the origin moves by half
        // the lost width towards the side that was inside. In the example above the factor is 0.8
        // and d is 10: the middle goes from 30 to 40, and the label then spans 0 to 80.
        double d = (b.width - inside) / 2;
        object.x += (b.x != il) ? d : -d;
    } else {
        // The origin stays put here, so the larger overhang must come off both sides. The same
        // label has l = 20 and rr = 0, which gives (100 - 40) / 100 = 0.6 and a span of 0 to 60
        // about its middle at 30.
        double l = il - b.x, rr = b.right() - ir;
        factor = std::max(0.0, b.width - 2 * std::max(l, rr)) / b.width;
    }
    // Multiplied into the present scale and applied to both axes, so the label keeps its
    // proportions. A later call starts from the shrunken size and does not enlarge it again.
    object.scaleX *= factor;
    object.scaleY *= factor;
}

}  // namespace zandrel
