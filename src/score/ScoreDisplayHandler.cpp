#include "score/ScoreDisplayHandler.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "screens/misc/RimmedText.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

// The grade words: the word in its colour in a 3-unit rim that stands off
// that colour (paper around the dark blue and red, ink around the light
// green, yellow and grey) on a black outer glow, so that every word reads on
// the bright lanes and on the dark stage alike.
constexpr double RIM = 3;
constexpr uint32_t PAPER = 0xF7F3E9;
constexpr uint32_t INK = 0x2B2140;

// Paper behind a dark word, ink behind a light one (relative luminance).
uint32_t rimFor(uint32_t colour) {
    const double r = ((colour >> 16) & 0xFF) / 255.0, g = ((colour >> 8) & 0xFF) / 255.0, b = (colour & 0xFF) / 255.0;
    return 0.2126 * r + 0.7152 * g + 0.0722 * b < 0.4 ? PAPER : INK;
}

BitmapSequenceItemPtr gradeWord(int grade, double scale) {
    auto field = TextDisplay::getTLFTextField(ScoreDisplayHandler::FONT_SIZE, ScoreReference::getColour(grade),
                                              rt::AutoSize::Left);
    field->setText(Localization::getTranslation(ScoreReference::getWord(grade)));
    field->x = -field->width() / 2;
    field->y = -field->height() / 2;
    auto box = std::make_shared<rt::Container>();
    box->addChild(field);
    BitmapSequenceItemPtr text = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*box, scale, scale);
    if (!text) {
        text = std::make_shared<BitmapSequenceItem>();
        text->bitmapData = std::make_shared<rt::BitmapData>(1, 1);
    }
    const uint32_t colour = ScoreReference::getColour(grade);
    return RimmedText::withRimAndGlow(text, rimFor(colour), RIM, scale);
}

}  // namespace

ScoreDisplayHandler::ScoreDisplayHandler(std::shared_ptr<rt::Container> layer) : _layer(std::move(layer)) {
    double scale = GlobalUtil::instance().scaleFactor;
    for (int g = 0; g < ScoreReference::GRADE_COUNT; ++g) _pictures[static_cast<size_t>(g)] = gradeWord(g, scale);
    _live.reserve(POOL_SIZE);
    _pool.fill(POOL_SIZE, [this] { return makePopUp(); });
}

ScoreDisplayHandler::~ScoreDisplayHandler() { remove(); }

ScoreDisplayHandler::PopUpPtr ScoreDisplayHandler::makePopUp() {
    ++_made;
    return std::make_shared<ScoreDisplay>([this](ScoreDisplay& popUp) { scoreCallback(popUp); });
}

const BitmapSequenceItemPtr& ScoreDisplayHandler::picture(int grade) const {
    // Static because the method returns a reference; init takes the empty pointer as no picture.
    static const BitmapSequenceItemPtr none;
    if (grade < 0 || grade >= ScoreReference::GRADE_COUNT) return none;
    return _pictures[static_cast<size_t>(grade)];
}

void ScoreDisplayHandler::showScore(int grade, int x, int y) {
    PopUpPtr popUp = _pool.take([this] { return makePopUp(); });
    popUp->init(picture(grade), x, y);
    _live.push_back(popUp);
    if (_layer) _layer->addChild(popUp);
}

void ScoreDisplayHandler::update() {
    // Last to first: a pop-up that leaves during the walk disturbs nothing.
    for (size_t i = _live.size(); i-- > 0;) _live[i]->update();
}

void ScoreDisplayHandler::scoreCallback(ScoreDisplay& popUp) {
    // Reached from inside ScoreDisplay::update, while update() above is still walking _live.
    _pool.putBack(_live, &popUp);
}

void ScoreDisplayHandler::remove() {
    // ScoreDisplay::remove clears the callback, so a pop-up still held elsewhere cannot call into
    // a handler that is gone.
    for (auto& p : _live) p->remove();
    _live.clear();
    _pool.clear([](ScoreDisplay& p) { p.remove(); });
    for (auto& picture : _pictures) picture = nullptr;
}

}  // namespace zandrel
