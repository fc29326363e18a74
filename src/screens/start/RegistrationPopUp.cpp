/*
 * Builds, shows and sends the sign-up form. build() lays out the panel from one table of places
 * and leaves it without input, and show() fills in the policy, empties the texts, withdraws the
 * agreement and lets the panel grow before input is turned on. Ticking the agreement activates the
 * send button; onSend() turns input off, gathers the texts through request() and waits for
 * onReply(), which either closes the form or gives it back for another try. The policy scrolls by
 * moving its text behind a mask, with all movement going through showPolicyFrom(). After remove()
 * the form cannot be shown again.
 */
#include "screens/start/RegistrationPopUp.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/text/HtmlText.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/text/Utf8.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "server/ServerReply.hpp"

namespace zandrel {

// Indexed by the same field numbers as FIELDS and _fields, so a change of order has to be made in
// all of them together.
const std::array<const char*, RegistrationPopUp::FIELD_COUNT> RegistrationPopUp::FIELD_NAMES = {
    "firstName", "lastName", "email", "month", "day", "year", "parentFirstName", "parentLastName", "parentEmail"};

namespace {

// Where everything stands, in design units from the panel's centre: the
// player's details in the left column, the parent's, the policy and the
// agreement in the right one.
struct FieldPlace {
    const char* art;
    int maxChars;
    bool nameCharacters;  // "A-z 0-9" in English; the date fields "0-9"
    bool number;          // digits only in English, numeric keyboard
    const char* label;
    double x, y;
};
using R = RegistrationPopUp;
// One row for each field number. build() walks the rows upwards and treats those from PARENT_FIRST
// on as the right column, so the parent's rows have to stay last.
constexpr FieldPlace FIELDS[R::FIELD_COUNT] = {
    {R::ART.input, 20, true, false, R::TEXT.first, -175, -215},
    {R::ART.input, 20, true, false, R::TEXT.last, -175, -150},
    {R::ART.input, 40, false, false, R::TEXT.email, -175, -85},
    {R::ART.monthDay, 2, false, true, R::TEXT.month, -240, 150},
    {R::ART.monthDay, 2, false, true, R::TEXT.day, -155, 150},
    {R::ART.year, 4, false, true, R::TEXT.year, -70, 150},
    {R::ART.input, 20, true, false, R::TEXT.pfirst, 290, -180},
    {R::ART.input, 20, true, false, R::TEXT.plast, 290, -120},
    {R::ART.input, 40, false, false, R::TEXT.pemail, 290, -60},
};
constexpr double LABEL_SIZE = 18;
constexpr double CAPTION_SIZE = 18;
constexpr double LABEL_GAP = 10;       // between a label and its field
constexpr double CAPTION_ABOVE = 42;   // a date caption's centre above its field's
constexpr double MARGIN = 10;          // labels stay this far inside the panel art
constexpr uint32_t INK = 0x2B2140;
constexpr double GENDER_HEADING_Y = -25;
constexpr double GENDER_Y = 30;
constexpr double MALE_X = -310, FEMALE_X = -130;
// Midway between the two toggles: (-310 + -130) / 2 = -220. Move it when either of them moves.
constexpr double GENDER_CENTRE_X = -220;
constexpr double NOTE_X = 220, NOTE_Y = -240;
constexpr double TERMS_X = 212, TERMS_Y = 80;
constexpr double POLICY_SIZE = 20;
constexpr double AGREE_X = -100, AGREE_Y = 235;
constexpr double SEND_X = 300, SEND_Y = 240;
constexpr double CLOSE_X = 432, CLOSE_Y = -282;  // the panel's top-right corner

double sf() { return GlobalUtil::instance().scaleFactor; }

// Callers index the result directly, so a field's art needs at least one frame and a toggle's at
// least two.
std::vector<BitmapSequenceItemPtr> frames(const char* art) {
    auto clip = rt::ArtLibrary::load(art);
    return BitmapSequenceConverter::convertMovieClipToBitmapSequence(*clip, sf(), sf());
}

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would never end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Where the text was taken out, or npos when it was not there.
std::size_t eraseFirst(std::string& text, const std::string& what, std::size_t from = 0) {
    const std::size_t at = text.find(what, from);
    if (at != std::string::npos) text.erase(at, what.size());
    return at;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads exactly `digits` hex digits. Too little text or a wrong character gives nullopt, which
// lets unescape() keep the percent sign as plain text.
std::optional<uint32_t> hexAt(const std::string& text, std::size_t at, int digits) {
    if (at + digits > text.size()) return std::nullopt;
    uint32_t v = 0;
    for (int k = 0; k < digits; ++k) {
        int h = hexValue(text[at + k]);
        if (h < 0) return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(h);
    }
    return v;
}

// The script rule of unescape: each %XX and %uXXXX stands for that UTF-16
// code unit (so %E9 is "é"); a pair of surrogates makes one character, and a
// surrogate alone shows as the replacement character.
std::string unescape(const std::string& text) {
    // Escapes and plain characters are gathered in one list first, because the two halves of a
    // surrogate pair come from two separate escapes and can only be joined afterwards.
    std::u32string units;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '%') {
            // "u" is no hex digit, so this form and the two-digit one can never both match. The
            // step of 6 covers "%u" and its four digits.
            if (auto u = text.size() > i + 1 && text[i + 1] == 'u' ? hexAt(text, i + 2, 4) : std::nullopt) {
                units.push_back(*u);
                i += 6;
                continue;
            }
            if (auto x = hexAt(text, i + 1, 2)) {
                units.push_back(*x);
                i += 3;
                continue;
            }
        }
        // Everything else passes as it is, byte for byte (UTF-8 included).
        std::size_t next = i + 1;
        while (next < text.size() && text[next] != '%') ++next;
        // The run is cut only in front of a "%", which is never part of a longer UTF-8 sequence,
        // so no character is split. A "%" that starts no escape is the run's first byte and is
        // kept: "100% sure" comes through unchanged.
        for (char32_t c : rt::utf8::decode(text.substr(i, next - i))) units.push_back(c);
        i = next;
    }
    std::u32string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // For example %uD83D%uDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one
            // character from two units; the extra step skips the second half.
            out.push_back(0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(c);
        }
    }
    return rt::utf8::encode(out);
}

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Runs one past the end so that the last part is closed too. Empty text gives one empty part,
    // and "a,b," gives "a", "b" and an empty one.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == at) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// A field name the form knows, as its localisation id; the item itself otherwise.
std::string fieldItem(const std::string& item) {
    const std::vector<std::string> words = split(item, ' ');
    const std::string first = words.empty() ? std::string() : words[0];
    const std::string second = words.size() > 1 ? words[1] : std::string();
    if (first == "First") return RegistrationPopUp::TEXT.first;
    // Here the word ends at an underscore, not at a space: "Last_Name" matches, while an item
    // without an underscore has to be exactly "Last".
    if (item.substr(0, item.find('_')) == "Last") return RegistrationPopUp::TEXT.last;
    if (first == "Email") return RegistrationPopUp::TEXT.email;
    // The parts of the date are told apart by the second word, whatever the first one is.
    if (second == "Month") return RegistrationPopUp::TEXT.month;
    if (second == "Day") return RegistrationPopUp::TEXT.day;
    if (second == "Year") return RegistrationPopUp::TEXT.year;
    return item;
}

}  // namespace

// --- Texts and the request ---

std::string RegistrationPopUp::cleanPolicy(const std::string& policy) {
    // The plus signs have to become spaces before the escapes are read: a "%2B" then turns into a
    // real plus that stays. The tags below are looked for only after this, since they may arrive
    // escaped.
    std::string text = unescape(replaceAll(policy, "+", " "));
    eraseFirst(text, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    eraseFirst(text, "<privacy_policy>");
    // The section's end goes with its opener; it would otherwise show as text.
    if (const std::size_t opener = eraseFirst(text, "<![CDATA["); opener != std::string::npos)
        eraseFirst(text, "]]>", opener);
    // Raw line ends go without a space in their place; the breaks that show come from the tags
    // alone.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // Both ends of a paragraph become a break, so "<p>A</p>" turns into "<br />A<br />". Only the
    // bare tag matches, not one with attributes.
    text = replaceAll(text, "<p>", "<br />");
    return replaceAll(text, "</p>", "<br />");
}

std::string RegistrationPopUp::missingFieldsMessage(const std::string& msg) {
    // Decoded first because REFUSAL_LEAD counts characters, not bytes; cutting the UTF-8 text
    // itself could split a character. A message no longer than the lead leaves the list empty, and
    // only the template's text is shown.
    const std::u32string all = rt::utf8::decode(msg);
    std::vector<std::string> items;
    if (all.size() > static_cast<std::size_t>(REFUSAL_LEAD))
        items = split(rt::utf8::encode(all.substr(REFUSAL_LEAD)), ',');
    const std::string tpl = Localization::getTranslation(TEXT.required);
    // The template's parts between runs of "_".
    std::vector<std::string> parts{""};
    // A run of underscores counts as one gap, so "Fill in ___ first" gives "Fill in " and "
    // first". Only the first two parts are used below.
    for (std::size_t i = 0; i < tpl.size(); ++i) {
        if (tpl[i] != '_') {
            parts.back() += tpl[i];
        } else if (i == 0 || tpl[i - 1] != '_') {
            parts.emplace_back();
        }
    }
    // A template without an underscore is all head, and the items simply follow it.
    std::string head = parts.size() >= 2 ? parts[0] : tpl;
    std::string tail = parts.size() >= 2 ? parts[1] : std::string();
    std::string message = head;
    // Stops before the last part, which is whatever follows the final comma: "First,Email," splits
    // into three and adds two names, each followed by " -".
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        message += " " + Localization::getTranslation(fieldItem(items[i])) + " -";
    return message + tail;
}

// Zero stands for anything that is not a whole number: "", "-" and "1a" all give 0, while "07"
// gives 7.
int RegistrationPopUp::wholeNumber(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        // Capped at every digit, so the product stays far inside long long however long the text
        // is, and the final cast to int always fits.
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
    }
    return static_cast<int>(negative ? -value : value);
}

ServerInterface::RegistrationForm RegistrationPopUp::request(const std::array<std::string, FIELD_COUNT>& texts,
                                                             const std::string& gender, int agreement) {
    ServerInterface::RegistrationForm form;
    form.firstName = texts[FIRST];
    form.lastName = texts[LAST];
    form.email = texts[EMAIL];
    form.parentEmail = texts[PARENT_EMAIL];
    // The parent's name goes out both joined and, further down, in its two parts. With both fields
    // empty the joined form is a single space.
    form.parentName = texts[PARENT_FIRST] + " " + texts[PARENT_LAST];
    form.gender = gender;
    form.month = wholeNumber(texts[MONTH]);
    form.day = wholeNumber(texts[DAY]);
    form.year = wholeNumber(texts[YEAR]);
    form.parentFirstName = texts[PARENT_FIRST];
    form.parentLastName = texts[PARENT_LAST];
    form.tnc = agreement;
    return form;
}

// --- Building ---

RegistrationPopUp::RegistrationPopUp() { build(); }

// The order matters: the background has to exist before the first label is aligned to it, and the
// e-mail and month fields before the labels measured against them.
void RegistrationPopUp::build() {
    const double s = sf();
    _panel = std::make_shared<rt::Container>();
    _panel->name = NAME.panel;
    _panel->pointerChildren = false;
    _background = ScreenLayout::picture(ART.background, s, false);
    _panel->addChild(_background);

    for (int f = 0; f < FIELD_COUNT; ++f) {
        const FieldPlace& place = FIELDS[f];
        // Stays empty for the two e-mail fields, which are neither names nor numbers and so get no
        // set of allowed characters.
        std::optional<std::string> only;
        if (place.nameCharacters) only = InputText::DEFAULT_RESTRICT;
        if (place.number) only = "0-9";
        auto field = std::make_shared<InputText>(frames(place.art)[0], false, place.maxChars, only,
                                                 place.number ? "number" : "default");
        field->name = FIELD_NAMES[f];
        field->x = place.x * s;
        field->y = place.y * s;
        field->activate();
        _panel->addChild(field);
        _fields[f] = field;
        // A field's x is its centre, so half the width leads to its left edge. The right column's
        // room is measured from the e-mail field's right edge, less a gap at each end.
        const double left = field->x - field->width() / 2;
        // A label of the right column stays clear of the left column's fields.
        const double room = f >= PARENT_FIRST ? left - _fields[EMAIL]->x - _fields[EMAIL]->width() / 2 - 2 * LABEL_GAP * s
                                              : 0;
        // Date fields stand too close together for labels at their left, so theirs go above: 150 -
        // 42 puts the captions at 108.
        if (place.number)
            addLabel(place.label, place.x, place.y - CAPTION_ABOVE, false);
        else
            addLabel(place.label, 0, place.y, true, left, false, room);
    }
    // The birth date's label stands left of the month.
    addLabel(TEXT.birthdate, 0, FIELDS[MONTH].y, true, _fields[MONTH]->x - _fields[MONTH]->width() / 2);
    addLabel(TEXT.gender, GENDER_CENTRE_X, GENDER_HEADING_Y, false, 0, true);
    addLabel(TEXT.mandatory, NOTE_X, NOTE_Y, false, 0, true);

    const auto gender = frames(ART.gender);
    auto onGender = [this](ToggleObject& t) { this->onGender(t); };
    const DisplayableText genders[] = {TEXT.male, TEXT.female};
    const double genderSize = ToggleObject::sharedLabelSize(genders, gender[0]);
    // The tags 0 and 1 are what onGender() reads to tell the two apart. Both toggles get the same
    // label size.
    _male = std::make_shared<ToggleObject>(gender[0], gender[1], onGender, TEXT.male, 0, genderSize);
    _female = std::make_shared<ToggleObject>(gender[0], gender[1], onGender, TEXT.female, 1, genderSize);
    _male->name = NAME.male;
    _female->name = NAME.female;
    _male->x = MALE_X * s;
    _female->x = FEMALE_X * s;
    _male->y = _female->y = GENDER_Y * s;
    for (const auto& t : {_male, _female}) {
        t->activate();
        _panel->addChild(t);
    }
    // Male starts as the chosen one. Both toggles exist by now, as onGender() needs the one that
    // was not chosen.
    _male->toggle();

    // The policy: a clipped, wrapped text on its sheet that a drag scrolls.
    _policyBox = ScreenLayout::picture(ART.terms, s, false);
    _policyBox->name = NAME.policy;
    _policyBox->x = TERMS_X * s;
    _policyBox->y = TERMS_Y * s;
    // Measured in the box's own space, since the text and its clip are children of the box and
    // move with it.
    const rt::Rect sheet = _policyBox->getBounds(_policyBox.get());
    const double width = sheet.width * 0.85, height = sheet.height * 0.85;
    _policy = TextDisplay::getTLFTextField(POLICY_SIZE * s, INK, rt::AutoSize::None, true, width, height,
                                           rt::TextAlign::Left);
    _policy->x = sheet.x + sheet.width * 0.05;
    // The text's resting place. The scroll offset is never stored: it is always _policyTop -
    // _policy->y.
    _policyTop = _policy->y = sheet.y + sheet.height * 0.05;
    _policyHeight = height;
    _policyClip = std::make_shared<rt::Shape>();
    _policyBox->addChild(_policyClip);
    _policyBox->addChild(_policy);
    _policy->setMask(_policyClip);
    // Draws the clip for the first time, so it has to follow the setting of the top, the height
    // and the clip itself.
    showPolicyFrom(0);
    _panel->addChild(_policyBox);
    // The drag follows the pointer over the whole stage until it is released.
    _connections.push_back(_policyBox->addEventListener(rt::EventType::PointerDown, [this](rt::Event& e) {
        _dragY = e.stageY;
        rt::Stage& stage = GlobalUtil::gameStage();
        // Listeners left from an earlier press are dropped first, or each movement would scroll
        // the text twice.
        _drag.clear();
        _drag.push_back(stage.addEventListener(rt::EventType::PointerMove, [this](rt::Event& move) {
            // Each move hands on only the distance since the last one, which is why _dragY is
            // brought up to date right after.
            scrollPolicy(move.stageY - _dragY);
            _dragY = move.stageY;
        }));
        _drag.push_back(stage.addEventListener(rt::EventType::PointerUp, [this](rt::Event&) {
            settlePolicy();
            endDrag();
        }));
    }));

    const auto agree = frames(ART.agree);
    _agree = std::make_shared<ToggleSwitchObject>(agree[0], agree[1], [this](ToggleObject&) { onAgree(); }, TEXT.read);
    _agree->name = NAME.agree;
    _agree->x = AGREE_X * s;
    _agree->y = AGREE_Y * s;
    _agree->activate();
    _panel->addChild(_agree);

    _register = std::make_shared<PopUpButton>(ART.send, SharedText::REGISTER, s, [this](Button&) { onSend(); });
    _register->name = NAME.registerId;
    _register->x = SEND_X * s;
    _register->y = SEND_Y * s;
    _panel->addChild(_register);

    _close = std::make_shared<ClickableObject>(frames(ART.exit)[0], [this](ClickableObject&) { close(); });
    _close->name = NAME.close;
    _close->x = CLOSE_X * s;
    _close->y = CLOSE_Y * s;
    _close->activate();
    _panel->addChild(_close);
}

// With leftOfField the label ends LABEL_GAP before fieldLeft, which is already scaled, and x is
// ignored. Otherwise x is the label's centre in design units. A room of 0 means no limit.
void RegistrationPopUp::addLabel(const char* id, double x, double y, bool leftOfField, double fieldLeft, bool centred,
                                 double room) {
    const double s = sf();
    auto label = std::make_shared<TextDisplay>(id, leftOfField ? LABEL_SIZE : CAPTION_SIZE, INK, s, 0.7, false);
    label->name = id;
    // A label 120 wide in a room of 90 shrinks to 0.75. This comes before x is set, because x
    // depends on the label's width.
    if (room > 0 && label->width() > room) label->scaleX = label->scaleY = room / label->width();
    label->y = y * s;
    label->x = leftOfField ? fieldLeft - LABEL_GAP * s - label->width() / 2 : x * s;
    _panel->addChild(label);
    // Date captions stand over their own small fields and are left as they are.
    if (leftOfField || centred) Localization::fixAlignment(*label, *_background, MARGIN * s, centred);
}

// Dragging up gives a negative dy and so a larger offset: from 40, a dy of -15 leads to 55. The
// limits are kept by showPolicyFrom().
void RegistrationPopUp::scrollPolicy(double dy) { showPolicyFrom(_policyTop - _policy->y - dy); }

// The furthest the text may scroll: the first line top from which all the rest fits. With ten
// lines of 20 and a height of 90, the end is 200 and the first top at or past 110 is 120.
double RegistrationPopUp::lastPolicyOffset() const {
    const int n = _policy->numLines();
    if (n == 0) return 0;
    const double end = _policy->lineRect(n - 1).bottom();
    for (int i = 0; i < n; ++i)
        if (end - _policy->lineRect(i).y <= _policyHeight) return _policy->lineRect(i).y;
    return _policy->lineRect(n - 1).y;  // one line taller than the sheet
}

void RegistrationPopUp::showPolicyFrom(double offset) {
    // std::clamp needs an upper limit not below the lower one, so lastPolicyOffset() must not
    // return a negative number.
    offset = std::clamp(offset, 0.0, lastPolicyOffset());
    _policy->y = _policyTop - offset;
    double bottom = _policyHeight;
    if (_policy->numLines() > 0) {
        bottom = 0;
        // Finds the bottom of the last line that fits whole, so that no line shows cut in half.
        // With lines of 20, a height of 90 and no offset, the clip ends at 80. Lines scrolled off
        // the top end at or below zero and do not count.
        for (int i = 0; i < _policy->numLines(); ++i) {
            const double end = _policy->lineRect(i).bottom() - offset;
            if (end > _policyHeight) break;
            bottom = std::max(bottom, end);
        }
        // A line taller than the sheet shows as much as fits.
        if (bottom <= 0) bottom = _policyHeight;
    }
    // The clip is drawn anew each time and keeps its top at _policyTop; only the text behind it
    // moves.
    _policyClip->clear();
    _policyClip->beginFill(0x000000);
    _policyClip->drawRect(_policy->x, _policyTop, _policy->fieldWidth(), bottom);
    _policyClip->endFill();
}

// Brings the text to rest with a line's top at the sheet's edge. At an offset of 27 with lines of
// 20, the tops 0, 20 and 40 are 27, 7 and 13 away, so it settles at 20. On a tie the earlier line
// wins.
void RegistrationPopUp::settlePolicy() {
    const double offset = _policyTop - _policy->y, last = lastPolicyOffset();
    double nearest = 0;
    for (int i = 0; i < _policy->numLines(); ++i) {
        const double top = _policy->lineRect(i).y;
        if (top > last) break;
        if (std::abs(top - offset) < std::abs(nearest - offset)) nearest = top;
    }
    showPolicyFrom(nearest);
}

// --- Showing and closing ---

void RegistrationPopUp::show(rt::Container& parent, std::function<void()> closeCallback, const std::string& policy) {
    if (_removed) return;
    // Only the address is kept, so the parent has to outlive the form's use of it, up to remove().
    _parent = &parent;
    _closeCallback = std::move(closeCallback);
    // Shown as text only: line breaks, bold and italic; nothing is loaded.
    _policy->setStyledText(rt::HtmlText::parse(policy));
    // Has to follow the new text, because the limit and the clip are worked out from its lines.
    showPolicyFrom(0);
    // The agreement is given anew at each showing, and the send button stays off until then. The
    // gender keeps its last choice.
    _agreement = 0;
    _agree->untoggle();
    for (const auto& f : _fields) f->setText("");
    _register->deactivate();

    const GlobalUtil& g = GlobalUtil::instance();
    _panel->x = g.fullScreenWidth / 2.0;
    _panel->y = g.fullScreenHeight / 2.0;
    _panel->scaleX = _panel->scaleY = 0;
    // Off while the panel grows; enableAll() turns it on when the tween is done.
    _panel->pointerChildren = false;
    parent.addChild(_panel);
    _shown = true;
    rt::Tween::to(_panel, GROW_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}},
                  {.ease = rt::Ease::BackOut, .onComplete = [this] { enableAll(); }});
}

void RegistrationPopUp::enableAll() { _panel->pointerChildren = true; }

void RegistrationPopUp::disableAll() {
    _panel->pointerChildren = false;
    // The drag listens on the stage, not on the panel, so turning off the panel's children would
    // not stop it.
    endDrag();
}

// Also called from inside the release's own listener, which the event list allows.
void RegistrationPopUp::endDrag() { _drag.clear(); }

bool RegistrationPopUp::inputOn() const { return _panel && _panel->pointerChildren; }

void RegistrationPopUp::close() {
    if (!_shown) return;
    disableAll();
    rt::Tween::to(_panel, GROW_SECONDS, {{rt::Prop::ScaleX, 0}, {rt::Prop::ScaleY, 0}},
                  {.ease = rt::Ease::BackIn, .onComplete = [this] {
                       _panel->removeFromParent();
                       _shown = false;
                       // The callback is taken out and the member emptied before the call, so a
                       // callback that shows the form again can set a new one without losing it.
                       auto callback = std::move(_closeCallback);
                       _closeCallback = nullptr;
                       if (callback) callback();
                   }});
}

// --- Choices and sending ---

void RegistrationPopUp::onGender(ToggleObject& chosen) {
    ToggleObject& other = &chosen == _male.get() ? *_female : *_male;
    other.untoggle();
    _gender = chosen.tag == 0 ? MALE : FEMALE;
}

void RegistrationPopUp::onAgree() {
    // Kept as 1 or 0 because this number is sent with the form as `tnc`.
    _agreement = _agree->state() ? 1 : 0;
    if (_agreement)
        _register->activate();
    else
        _register->deactivate();
}

void RegistrationPopUp::onSend() {
    if (!_parent || !_agreement) return;
    // Input goes off before the request leaves, so the form cannot be sent twice while the answer
    // is awaited.
    disableAll();
    PopUpHandler::instance().showMessageDisplay(*_parent, TEXT.regsend);
    std::array<std::string, FIELD_COUNT> texts;
    for (int f = 0; f < FIELD_COUNT; ++f) texts[f] = _fields[f]->text();
    // The answer may come after the form is destroyed. lock() tests whether the flag still exists,
    // not its value; a form that was removed but still exists is stopped by the _parent test in
    // onReply().
    std::weak_ptr<bool> alive = _alive;
    ServerInterface::instance().sendRegistration(request(texts, _gender, _agreement),
                                                 [this, alive](unsigned status, const std::optional<std::string>& text) {
                                                     if (alive.lock()) onReply(status, text);
                                                 });
}

void RegistrationPopUp::onReply(unsigned status, const std::optional<std::string>& text) {
    if (!_parent) return;
    const RegistrationReply reply = ServerReply::readRegistration(status, text);
    // Runs when the notice is dismissed. The texts are still in their fields, so the player can
    // correct them and send again.
    auto again = [this] { enableAll(); };
    PopUpHandler& popUp = PopUpHandler::instance();
    switch (reply.outcome) {
        case ReplyOutcome::ACCEPTED:
            // The server's own words, shown as it wrote them.
            popUp.showNotification(*_parent, DisplayableText::literal(reply.msg), [this] { close(); });
            return;
        case ReplyOutcome::REFUSED:
        case ReplyOutcome::OTHER:
            // Only this exact message has a text of its own; any other refusal is read as a list
            // of fields. The result is passed as a literal because it is already translated.
            if (reply.msg == DUPLICATE_MSG)
                popUp.showNotification(*_parent, TEXT.duplicate, again);
            else
                popUp.showNotification(*_parent, DisplayableText::literal(missingFieldsMessage(reply.msg)), again);
            return;
        case ReplyOutcome::UNREADABLE:
        case ReplyOutcome::NO_ANSWER:
        case ReplyOutcome::TOO_LARGE:
        case ReplyOutcome::SERVER_ERROR:
            popUp.showNotification(*_parent, SharedText::noReply(reply.outcome), again);
            return;
    }
}

void RegistrationPopUp::remove() {
    // Makes a second call harmless to the steps below, which take the controls down once.
    if (_removed) return;
    _removed = true;
    *_alive = false;
    _connections.clear();
    _drag.clear();
    for (const auto& f : _fields) f->remove();
    for (const auto& t : {_male, _female}) t->remove();
    _agree->remove();
    _register->remove();
    _close->remove();
    rt::Tween::teardown(*_panel);
    // Dropped without being called: the callback belongs to close(), not to a removal.
    _closeCallback = nullptr;
    _parent = nullptr;
    _shown = false;
}

}  // namespace zandrel
