// The shipped text table: its shape, its ids, and the rules that its texts keep in all
// eight languages. Failures name the id and the language at fault.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "instruments/InstrumentReference.hpp"

namespace {

namespace fs = std::filesystem;

// Both paths below are built on a macro that the build must define as the root of the source tree,
// so the tests read the table as it stands in the sources.
const fs::path SOURCE_DIR = ZANDREL_SOURCE_DIR;
const fs::path TABLE = SOURCE_DIR / "assets" / "text" / "localization.xml";
// The README beside the table may mention ids freely, because the scan for used ids leaves it out.
const fs::path TABLE_README = SOURCE_DIR / "assets" / "text" / "README.md";

// These are the element names in the XML, spelled exactly, in the order each record must keep.
// They are also the keys of every per-language map here, so a name added or changed in one place
// must follow in the others, or their at() calls throw.
const std::vector<std::string> LANGUAGES = {"English", "Cantonese", "Indonesian", "Khmer",
                                            "Korean",  "Malaysian", "Thai",       "Vietnamese"};

// The texts filled in by lprintf, with the values each one must take.
const std::map<std::string, std::set<std::string>> NAMED_VALUES = {
    {"vtStr035", {"item", "price"}},         {"vtStr036", {"difficulty"}},
    {"vtStr123", {"day"}},                   {"vtStr137", {"cost", "member"}},
    {"vtStr279", {"member", "level"}},       {"vtStr335", {"message", "username"}},
    {"vtStr414", {"retries"}},               {"vtStr473", {"message", "username"}},
    {"vtStr475", {"firstname", "lastname"}}, {"vtStr526", {"level"}},
    {"vtStr541", {"firstname", "lastname"}}, {"vtStr543", {"firstname", "lastname"}},
    {"vtStr557", {"earning"}},               {"vtStr558", {"item"}},
    {"vtStr559", {"interest"}},              {"vtStr561", {"item"}},
    {"vtStr568", {"fame"}},                  {"vtStr592", {"count", "item", "price"}},
    {"vtStr593", {"item", "price"}},
};

// Texts that may read the same as in English in another language.
const std::map<std::string, std::string> SAME_AS_ENGLISH = {
    {"vtStr060", "Kesh: a member's name, kept in Latin-script languages"},
    {"vtStr267", "Orrik: a member's name, kept in Latin-script languages"},
    {"vtStr357", "Quessa: a member's name, kept in Latin-script languages"},
    {"vtStr389", "Ildra: a member's name, kept in Latin-script languages"},
    {"vtStr576", "Tev: a member's name, kept in Latin-script languages"},
    {"vtStr587", "Yenna: a member's name, kept in Latin-script languages"},
    {"vtStr339", "OK: the usual button word in Indonesian and Malay"},
    {"vtStr097", "COMBO: the word Vietnamese players use"},
};

// Each language's own name, as the title screen's selector shows it.
const std::map<std::string, std::string> LANGUAGE_NAMES = {
    {"English", "English"},       {"Cantonese", "中文"},         {"Indonesian", "Bahasa Indonesia"},
    {"Khmer", "ភាសាខ្មែរ"},       {"Korean", "한국어"},           {"Malaysian", "Bahasa Melayu"},
    {"Thai", "ไทย"},              {"Vietnamese", "Tiếng Việt"},
};

using zandrel::InstrumentReference;

// The words that name each instrument type in a model's name, per language: "Maple
// Acoustic" without its guitar word reads as a tree in most of them. English names the
// guitars by "Acoustic" and "Electric" alone, as players do.
const std::map<std::string, std::map<int, std::vector<std::string>>> INSTRUMENT_WORDS = {
    {"English",
     {{InstrumentReference::ACOUSTIC_GUITAR, {"Acoustic"}}, {InstrumentReference::BASS_GUITAR, {"Bass"}},
      {InstrumentReference::TAMBOURINE, {"Tambourine"}}, {InstrumentReference::ELECTRIC_GUITAR, {"Electric"}},
      {InstrumentReference::DRUMS, {"Drums"}}, {InstrumentReference::KEYBOARD, {"Keyboard"}}}},
    {"Cantonese",
     {{InstrumentReference::ACOUSTIC_GUITAR, {"木結他"}}, {InstrumentReference::BASS_GUITAR, {"低音結他"}},
      {InstrumentReference::TAMBOURINE, {"鈴鼓"}}, {InstrumentReference::ELECTRIC_GUITAR, {"電結他"}},
      {InstrumentReference::DRUMS, {"鼓"}}, {InstrumentReference::KEYBOARD, {"電子琴"}}}},
    {"Indonesian",
     {{InstrumentReference::ACOUSTIC_GUITAR, {"Gitar Akustik"}}, {InstrumentReference::BASS_GUITAR, {"Bas"}},
      {InstrumentReference::TAMBOURINE, {"Tamborin"}}, {InstrumentReference::ELECTRIC_GUITAR, {"Gitar Listrik"}},
      {InstrumentReference::DRUMS, {"Drum"}}, {InstrumentReference::KEYBOARD, {"Keyboard"}}}},
    {"Khmer",
     {{InstrumentReference::ACOUSTIC_GUITAR, {"ហ្គីតា\u200bអាកូស្ទិក"}}, {InstrumentReference::BASS_GUITAR, {"បាស"}},
      {InstrumentReference::TAMBOURINE, {"តាំបូរីន"}}, {InstrumentReference::ELECTRIC_GUITAR, {"ហ្គីតា\u200bភ្លើង"}},
      {InstrumentReference::DRUMS, {"ស្គរ"}}, {InstrumentReference::KEYBOARD, {"ខីប៊ត"}}}},
    {"Korean",
     {{InstrumentReference::ACOUSTIC_GUITAR, {"통기타"}}, {InstrumentReference::BASS_GUITAR, {"베이스"}},
      {InstrumentReference::TAMBOURINE, {"탬버린"}}, {InstrumentReference::ELECTRIC_GUITAR, {"전기 기타"}},
      {InstrumentReference::DRUMS, {"드럼"}}, {InstrumentReference::KEYBOARD, {"키보드"}}}},
    {"Malaysian",
     {{InstrumentReference::ACOUSTIC_GUITAR, {"Gitar Akustik"}}, {InstrumentReference::BASS_GUITAR, {"Bes"}},
      {InstrumentReference::TAMBOURINE, {"Tamborin"}}, {InstrumentReference::ELECTRIC_GUITAR, {"Gitar Elektrik"}},
      {InstrumentReference::DRUMS, {"Dram"}}, {InstrumentReference::KEYBOARD, {"Kibod"}}}},
    {"Thai",
     {{InstrumentReference::ACOUSTIC_GUITAR, {"กีตาร์โปร่ง"}}, {InstrumentReference::BASS_GUITAR, {"เบส"}},
      {InstrumentReference::TAMBOURINE, {"แทมบูรีน"}}, {InstrumentReference::ELECTRIC_GUITAR, {"กีตาร์ไฟฟ้า"}},
      {InstrumentReference::DRUMS, {"กลอง"}}, {InstrumentReference::KEYBOARD, {"คีย์บอร์ด"}}}},
    {"Vietnamese",
     {{InstrumentReference::ACOUSTIC_GUITAR, {"Ghi-ta mộc"}}, {InstrumentReference::BASS_GUITAR, {"Bass"}},
      {InstrumentReference::TAMBOURINE, {"Trống lắc"}}, {InstrumentReference::ELECTRIC_GUITAR, {"Ghi-ta điện"}},
      {InstrumentReference::DRUMS, {"Trống"}}, {InstrumentReference::KEYBOARD, {"Đàn phím"}}}},
};

// The formatter's placeholder: "%", an optional name of two or more characters, an
// optional width, an optional precision and the conversion.
const std::regex PLACEHOLDER(R"(%(\(([A-Za-z0-9_]{2,})\))?(\d{1,2})?(\.\d+)?([sdf]))");

// Cuts ASCII whitespace at both ends and leaves the inside alone: "  OK\n" has first = 2 and a
// last kept position of 3, so two characters are taken. A zero-width space is not in the set and
// stays.
std::string trimmed(const std::string& s) {
  const char* ws = " \t\r\n";
  const auto first = s.find_first_not_of(ws);
  // A text with nothing but whitespace has no first position, and substr from npos would throw.
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty string, not an error.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The cast is needed because UTF-8 bytes above 0x7F are negative where char is signed, and isalpha
// is undefined for such values.
bool isAsciiLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The word stands in the text on its own: in Latin letters no letter joins it on either
// side ("Bas" is not found in "Basic"); scripts without spaces match where they stand.
bool holdsWord(const std::string& text, const std::string& word) {
  // A joined hit does not end the search: in "Basic Bas" the hit at 0 is followed by "i" and
  // rejected, then the one at 6 is accepted. The word must not be empty, since its first and last
  // characters are read.
  for (auto pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1)) {
    // Both the word's edge and its neighbour must be ASCII letters to count as joined, so a word
    // that begins and ends with non-ASCII bytes matches wherever it is found.
    const bool joinedBefore = pos > 0 && isAsciiLetter(word.front()) && isAsciiLetter(text[pos - 1]);
    const size_t end = pos + word.size();
    const bool joinedAfter = end < text.size() && isAsciiLetter(word.back()) && isAsciiLetter(text[end]);
    if (!joinedBefore && !joinedAfter) return true;
  }
  return false;
}

// The length is tested first, which keeps the reads of s[5] to s[7] in range. rfind with position
// 0 can match only at the start, so it works as a prefix test.
bool isId(const std::string& s) {
  return s.size() == 8 && s.rfind("vtStr", 0) == 0 && std::isdigit(static_cast<unsigned char>(s[5])) &&
         std::isdigit(static_cast<unsigned char>(s[6])) && std::isdigit(static_cast<unsigned char>(s[7]));
}

// Every "vtStr" and three digits in a text.
std::set<std::string> idsIn(const std::string& text) {
  std::set<std::string> ids;
  for (auto pos = text.find("vtStr"); pos != std::string::npos; pos = text.find("vtStr", pos + 1)) {
    // Near the end of the text substr returns fewer than eight characters, which isId then
    // rejects. Digits after the third are not looked at: "vtStr0601" yields "vtStr060".
    const std::string candidate = text.substr(pos, 8);
    if (isId(candidate)) ids.insert(candidate);
  }
  return ids;
}

// SetUpTestSuite fills cells for all of LANGUAGES, with an empty string where an element is
// absent, so the tests can use at() with any of those names.
struct Record {
  std::string id;
  std::map<std::string, std::string> cells;  // language -> text as read (trimmed)
};

// Parses the table once for the whole suite and shares the result through static members, which
// the tests only read. A parse error is stored and not raised here; the tests on the document's
// structure assert on result_ and report it.
class TextTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // parse_default drops the XML declaration, so the extra flag is what lets a test inspect it as
    // the first node. The encoding is fixed to UTF-8 instead of being detected from the file.
    result_ = document_.load_file(TABLE.c_str(), pugi::parse_default | pugi::parse_declaration,
                                  pugi::encoding_utf8);
    // The vector outlives one run of the suite. With --gtest_repeat the set-up runs again, and
    // without this line each record would be there twice and fail the ascending-id test.
    records_.clear();
    // Elements with another name are passed over here; the test of the record structure walks the
    // document itself and reports them. After a failed load with no root the range is empty.
    for (pugi::xml_node node : document_.document_element().children("TranslationData")) {
      Record record;
      record.id = trimmed(node.child_value("ID"));
      // child_value gives "" for an absent element, so absent and blank cells look alike from here
      // on.
      for (const auto& language : LANGUAGES) record.cells[language] = trimmed(node.child_value(language.c_str()));
      records_.push_back(record);
    }
  }

  static const std::vector<Record>& records() { return records_; }

  static pugi::xml_document document_;
  static pugi::xml_parse_result result_;
  static std::vector<Record> records_;
};

pugi::xml_document TextTable::document_;
pugi::xml_parse_result TextTable::result_;
std::vector<Record> TextTable::records_;

TEST_F(TextTable, IsWellFormedWithItsDeclarationAndRoot) {
  // An assertion, because nothing checked below would mean much for a document that did not parse.
  // The offset points to where the parser stopped.
  ASSERT_TRUE(result_) << TABLE << ": " << result_.description() << " at offset " << result_.offset;
  const pugi::xml_node declaration = document_.first_child();
  ASSERT_EQ(declaration.type(), pugi::node_declaration) << "the table must open with its XML declaration";
  EXPECT_STREQ(declaration.attribute("version").value(), "1.0");
  EXPECT_STREQ(declaration.attribute("encoding").value(), "UTF-8");
  EXPECT_STREQ(declaration.attribute("standalone").value(), "yes");
  const pugi::xml_node root = document_.document_element();
  EXPECT_STREQ(root.name(), "data-set");
  EXPECT_STREQ(root.attribute("xmlns:xsi").value(), "http://www.w3.org/2001/XMLSchema-instance");
  // The other tests loop over the records and would pass without checking anything if there were
  // none.
  EXPECT_GT(records().size(), 0u);
}

// Works on the XML nodes and not on records(), since a Record no longer shows the order of
// elements, repeated ones or ones with unknown names.
TEST_F(TextTable, EveryRecordHoldsItsIdThenTheEightLanguagesInOrder) {
  ASSERT_TRUE(result_);
  int index = 0;
  for (pugi::xml_node node : document_.document_element().children()) {
    // Only elements are judged and counted, so the index in the label is the zero-based position
    // among elements.
    if (node.type() != pugi::node_element) continue;
    const std::string label = "record " + std::to_string(index++) + " (" + trimmed(node.child_value("ID")) + ")";
    EXPECT_STREQ(node.name(), "TranslationData") << label;
    std::vector<std::string> names;
    for (pugi::xml_node child : node.children())
      if (child.type() == pugi::node_element) names.push_back(child.name());
    std::vector<std::string> expected = {"ID"};
    expected.insert(expected.end(), LANGUAGES.begin(), LANGUAGES.end());
    // Comparing whole lists catches an absent, extra, repeated or misplaced element with one
    // check.
    EXPECT_EQ(names, expected) << label;
  }
}

TEST_F(TextTable, IdsAreWellFormedUniqueAndInOrder) {
  // Starts empty, which sorts before any id, so the first record passes.
  std::string previous;
  for (const auto& record : records()) {
    EXPECT_TRUE(isId(record.id)) << "\"" << record.id << "\" is not an id (vtStr and three digits)";
    // The strict comparison rejects duplicates as well as wrong order. Comparing as strings is
    // enough because the three digits are zero-padded: "vtStr099" sorts before "vtStr100".
    EXPECT_LT(previous, record.id) << record.id << " follows " << previous << ": ids must be unique and ascending";
    previous = record.id;
  }
}

// Code and assets may name a text only if the table has it. The tree is scanned as it is,
// so this keeps holding as screens are added.
TEST_F(TextTable, HoldsEveryIdThatCodeAndAssetsReferTo) {
  std::set<std::string> present;
  for (const auto& record : records()) present.insert(record.id);
  for (const auto* folder : {"src", "assets"}) {
    const fs::path top = SOURCE_DIR / folder;
    // The directory iterator would throw on a folder that does not exist.
    if (!fs::exists(top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      if (!entry.is_regular_file()) continue;
      // equivalent compares the files themselves, not how their paths are spelled. The README is
      // tested for existence first because equivalent can throw when a path does not exist. The
      // table is skipped since its own ids say nothing about use.
      if (fs::equivalent(entry.path(), TABLE) || (fs::exists(TABLE_README) && fs::equivalent(entry.path(), TABLE_README)))
        continue;
      // Files of every kind are searched as raw bytes, binary ones too. idsIn returns a set, so an
      // id used many times in one file fails once for that file.
      for (const auto& id : idsIn(readFile(entry.path())))
        EXPECT_TRUE(present.count(id)) << id << " is used in " << fs::relative(entry.path(), SOURCE_DIR).string()
                                       << " but the table has no such record";
    }
  }
}

TEST_F(TextTable, EveryCellOfEveryLanguageHasText) {
  for (const auto& record : records()) {
    for (const auto& language : LANGUAGES) {
      const std::string& text = record.cells.at(language);
      // The cells were trimmed on reading, so one with only whitespace, or with no element at all,
      // fails here too.
      EXPECT_FALSE(text.empty()) << record.id << " [" << language << "] is empty";
      EXPECT_NE(text, "MISSING TEXT") << record.id << " [" << language << "] is not translated";
    }
  }
}

// Gathers the placeholder names of each cell and compares them with NAMED_VALUES in both
// directions. A name used twice in a text counts once.
TEST_F(TextTable, NamedValuesAreInEveryLanguageAndNoOtherTextHasPlaceholders) {
  std::set<std::string> seen;
  for (const auto& record : records()) {
    const auto wanted = NAMED_VALUES.find(record.id);
    // Remembers which entries of NAMED_VALUES met a record, so that the last loop can report those
    // whose id is not in the table.
    if (wanted != NAMED_VALUES.end()) seen.insert(record.id);
    for (const auto& language : LANGUAGES) {
      const std::string& text = record.cells.at(language);
      const std::string where = record.id + " [" + language + "] \"" + text + "\"";
      std::set<std::string> names;
      // Group 2 is the name and group 5 the conversion: "%(price)d" gives "price" and "d". A plain
      // percent sign as in "50% off" does not match, because a space follows it.
      for (auto it = std::sregex_iterator(text.begin(), text.end(), PLACEHOLDER); it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        if (wanted == NAMED_VALUES.end()) {
          ADD_FAILURE() << where << ": holds the placeholder " << match.str() << " but takes no values";
          continue;
        }
        // Without a name, as in "%d", a value can be told only by its position, and translations
        // may need the values in another order.
        if (!match[2].matched) {
          ADD_FAILURE() << where << ": positional placeholder " << match.str() << " where only named ones belong";
          continue;
        }
        // The pattern also accepts f so that such a placeholder is reported here. Its name is
        // still recorded, which avoids a second failure saying that it is lacking.
        EXPECT_TRUE(match[5] == "s" || match[5] == "d") << where << ": " << match.str() << " must convert with s or d";
        names.insert(match[2].str());
      }
      if (wanted == NAMED_VALUES.end()) continue;
      for (const auto& name : wanted->second) {
        EXPECT_TRUE(names.count(name)) << where << ": lacks the placeholder %(" << name << ")s";
      }
      for (const auto& name : names) {
        EXPECT_TRUE(wanted->second.count(name)) << where << ": %(" << name << ") is not one of its values";
      }
    }
  }
  for (const auto& [id, names] : NAMED_VALUES) EXPECT_TRUE(seen.count(id)) << id << " takes values but is not in the table";
}

TEST_F(TextTable, TranslationsAreNotLeftInEnglishExceptNames) {
  for (const auto& record : records()) {
    // An entry exempts its record in all languages, not just in those its note speaks of.
    if (SAME_AS_ENGLISH.count(record.id)) continue;
    const std::string& english = record.cells.at("English");
    for (const auto& language : LANGUAGES) {
      if (language == "English") continue;
      EXPECT_NE(record.cells.at(language), english) << record.id << " [" << language << "] is the English text";
    }
  }
}

TEST_F(TextTable, LanguageNameIsWrittenInEachLanguage) {
  ASSERT_FALSE(records().empty());
  const Record& first = records().front();
  // Stops here if another record comes first, as every comparison below would then be against the
  // wrong text.
  ASSERT_EQ(first.id, "vtStr000");
  for (const auto& [language, name] : LANGUAGE_NAMES)
    EXPECT_EQ(first.cells.at(language), name) << "vtStr000 [" << language << "]";
}

// The missing-fields message is split where its run of "_" stands.
TEST_F(TextTable, MissingFieldsMessageMarksWhereTheListGoes) {
  // The greedy "+" makes adjacent underscores one run: "Fill in ____ first" counts 1, "__ and __"
  // counts 2.
  const std::regex run("_+");
  // Without this flag a table that lacks the record would pass, since the loop would check
  // nothing.
  bool found = false;
  for (const auto& record : records()) {
    if (record.id != "vtStr260") continue;
    found = true;
    for (const auto& language : LANGUAGES) {
      const std::string& text = record.cells.at(language);
      const auto runs = std::distance(std::sregex_iterator(text.begin(), text.end(), run), std::sregex_iterator());
      EXPECT_EQ(runs, 1) << "vtStr260 [" << language << "] \"" << text << "\" needs exactly one run of \"_\"";
    }
  }
  EXPECT_TRUE(found) << "vtStr260 is not in the table";
}

// A model's name says which instrument it is in every language, with that language's
// word for the type; the model names are the ones the instrument catalogue uses.
TEST_F(TextTable, EveryInstrumentModelNameCarriesItsInstrumentWord) {
  // The pointers refer into the shared vector, which does not change while the tests run.
  std::map<std::string, const Record*> byId;
  for (const auto& record : records()) byId[record.id] = &record;
  ASSERT_EQ(INSTRUMENT_WORDS.size(), LANGUAGES.size());
  const auto& models = InstrumentReference::instance().getInstrumentList();
  // Ensures that the loop below covers the full catalogue, with every type times its number of
  // models, and not an empty or partial list.
  ASSERT_EQ(models.size(), static_cast<size_t>(InstrumentReference::TYPE_COUNT * InstrumentReference::MODELS_PER_TYPE));
  for (const auto& model : models) {
    // A model's name is a text id, not readable text, so it is looked up in the table.
    const auto found = byId.find(model.name);
    if (found == byId.end()) {
      ADD_FAILURE() << "model " << model.id << " is named " << model.name << ", which the table lacks";
      continue;
    }
    for (const auto& language : LANGUAGES) {
      const std::string& text = found->second->cells.at(language);
      const auto& words = INSTRUMENT_WORDS.at(language).at(model.instrumentID);
      // One word out of the list is enough, so a type may be given several accepted words.
      const bool named = std::any_of(words.begin(), words.end(), [&](const std::string& w) { return holdsWord(text, w); });
      std::string wanted;
      // Builds the list for the message: two words A and B become "A" or "B", each in quotes.
      for (const auto& w : words) wanted += (wanted.empty() ? "\"" : " or \"") + w + "\"";
      EXPECT_TRUE(named) << model.name << " [" << language << "] \"" << text << "\" names model " << model.id << " ("
                         << InstrumentReference::getString(model.instrumentID) << ") without " << wanted;
    }
  }
}

// Khmer has no spaces between words; without a zero-width space a long text cannot wrap.
TEST_F(TextTable, KhmerTextsCanBreakBetweenWords) {
  // The limit counts code points, not visible letters: vowel signs and other marks add to the run
  // one by one.
  constexpr size_t LONGEST_UNBROKEN_RUN = 24;
  for (const auto& record : records()) {
    const std::string& text = record.cells.at("Khmer");
    size_t run = 0;
    size_t longest = 0;
    // The loop has no step of its own because i moves by the length of each UTF-8 sequence.
    for (size_t i = 0; i < text.size();) {
      const auto lead = static_cast<unsigned char>(text[i]);
      // The length comes from the lead byte alone, so the text must be valid UTF-8 for i to stay
      // on character boundaries.
      const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      // U+1780 to U+17FF, the Khmer block, is E1 9E xx or E1 9F xx in UTF-8.
      const bool khmer = length == 3 && i + 1 < text.size() && lead == 0xE1 &&
                         (static_cast<unsigned char>(text[i + 1]) & 0xFE) == 0x9E;
      // Anything outside the Khmer block ends the run, be it a space, a digit or the zero-width
      // space. Twenty Khmer code points, a zero-width space and ten more give a longest run of 20,
      // which passes.
      run = khmer ? run + 1 : 0;
      longest = std::max(longest, run);
      i += length;
    }
    EXPECT_LE(longest, LONGEST_UNBROKEN_RUN)
        << record.id << " [Khmer] has " << longest << " Khmer letters with no place to break: \"" << text << "\"";
  }
}

}  // namespace
