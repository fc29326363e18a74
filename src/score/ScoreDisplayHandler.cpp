#include "score/ScoreDisplayHandler.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

// The grade words: the word in its colour, a hard rim 3 units wide that
// stands off that colour (paper around the dark blue and red, ink around the
// light green, yellow and grey), and outside it a black outer glow, blur 4 by
// 4 (design units) at strength 10 in three box-blur passes, so that every word
// reads on the bright lanes and on the dark stage alike.
constexpr double RIM = 3;
constexpr double GLOW_BLUR = 4;
constexpr double GLOW_STRENGTH = 10;
constexpr int GLOW_PASSES = 3;
constexpr uint32_t PAPER = 0xF7F3E9;
constexpr uint32_t INK = 0x2B2140;

// One pass of a box blur of width `size` along rows (step 1) or columns.
void boxBlur(std::vector<float>& a, int w, int h, int size, bool rows) {
    if (size <= 1) return;
    int lead = size / 2;
    int trail = size - lead - 1;
    int lines = rows ? h : w;
    int length = rows ? w : h;
    std::vector<float> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return rows ? a[static_cast<size_t>(l * w + i)] : a[static_cast<size_t>(i * w + l)];
        };
        for (int i = 0; i < length; ++i) line[static_cast<size_t>(i)] = at(i);
        float sum = 0;
        for (int i = -trail; i <= lead; ++i)
            if (i >= 0 && i < length) sum += line[static_cast<size_t>(i)];
        for (int i = 0; i < length; ++i) {
            at(i) = sum / static_cast<float>(size);
            int in = i + lead + 1;
            int out = i - trail;
            if (in < length) sum += line[static_cast<size_t>(in)];
            if (out >= 0) sum -= line[static_cast<size_t>(out)];
        }
    }
}

// Paper behind a dark word, ink behind a light one (relative luminance).
uint32_t rimFor(uint32_t colour) {
    const double r = ((colour >> 16) & 0xFF) / 255.0, g = ((colour >> 8) & 0xFF) / 255.0, b = (colour & 0xFF) / 255.0;
    return 0.2126 * r + 0.7152 * g + 0.0722 * b < 0.4 ? PAPER : INK;
}

// The word's picture with its rim and glow, on a canvas grown by their reach.
// The registration point is the bottom centre of the rim, so that a word put
// on the screen's bottom edge stands wholly above it.
BitmapSequenceItemPtr withRimAndGlow(const BitmapSequenceItemPtr& text, uint32_t colour, double scale) {
    int rim = std::max(1, static_cast<int>(std::lround(RIM * scale)));
    int blur = std::max(1, static_cast<int>(std::lround(GLOW_BLUR * scale)));
    int glowPad = blur * GLOW_PASSES / 2 + 1;
    int pad = rim + glowPad;
    const rt::BitmapData& src = *text->bitmapData;
    int w = src.width() + 2 * pad;
    int h = src.height() + 2 * pad;
    std::vector<float> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 0.f);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            mask[static_cast<size_t>((y + pad) * w + x + pad)] =
                static_cast<float>(src.pixels()[y * src.width() + x] >> 24) / 255.f;
    // The rim: the word's shape grown by `rim` pixels, with a hard edge.
    std::vector<float> rimMask = mask;
    boxBlur(rimMask, w, h, 2 * rim + 1, true);
    boxBlur(rimMask, w, h, 2 * rim + 1, false);
    for (float& v : rimMask) v = std::min(1.f, v * 8.f);
    std::vector<float> glowMask = rimMask;
    for (int pass = 0; pass < GLOW_PASSES; ++pass) {
        boxBlur(glowMask, w, h, blur, true);
        boxBlur(glowMask, w, h, blur, false);
    }
    const uint32_t rimColour = rimFor(colour);
    const float rimRGB[3] = {static_cast<float>((rimColour >> 16) & 0xFF), static_cast<float>((rimColour >> 8) & 0xFF),
                             static_cast<float>(rimColour & 0xFF)};
    auto out = std::make_shared<rt::BitmapData>(w, h);
    uint32_t* dst = out->pixels();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y * w + x);
            float glow = std::min(1.f, glowMask[i] * static_cast<float>(GLOW_STRENGTH));
            float ra = rimMask[i];
            int sx = x - pad;
            int sy = y - pad;
            uint32_t p = (sx >= 0 && sy >= 0 && sx < src.width() && sy < src.height())
                             ? src.pixels()[sy * src.width() + sx]
                             : 0;
            float ta = static_cast<float>(p >> 24) / 255.f;
            // Premultiplied: the word over the rim over the black glow.
            float under = (1 - ta) * ra;
            float alpha = ta + (1 - ta) * (ra + (1 - ra) * glow);
            uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c) {
                float v = static_cast<float>((p >> (16 - 8 * c)) & 0xFF) + under * rimRGB[c];
                rgb |= static_cast<uint32_t>(std::min(255L, std::lround(v))) << (16 - 8 * c);
            }
            auto a = static_cast<uint32_t>(std::lround(alpha * 255.f));
            dst[i] = (a << 24) | rgb;
        }
    }
    out->markChanged();
    auto item = std::make_shared<BitmapSequenceItem>();
    item->bitmapData = out;
    item->xOrigin = text->xOrigin + pad;
    item->yOrigin = h - glowPad;
    return item;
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
    return withRimAndGlow(text, ScoreReference::getColour(grade), scale);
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
    _pool.putBack(_live, &popUp);
}

void ScoreDisplayHandler::remove() {
    for (auto& p : _live) p->remove();
    _live.clear();
    _pool.clear([](ScoreDisplay& p) { p.remove(); });
    for (auto& picture : _pictures) picture = nullptr;
}

}  // namespace zandrel
