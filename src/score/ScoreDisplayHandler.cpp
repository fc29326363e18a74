/*
 * Draws each grade's word once, with its glow, and then shows it through recycled pop-ups. The
 * constructor renders the pictures and fills the pool; showScore takes a pop-up, gives it a
 * picture and puts it on the layer; update steps the live ones, and a faded one calls back to
 * return to the pool. Pop-ups hold a plain pointer to this handler, so it must stay at one address
 * until remove has cut their callbacks.
 */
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

// The black outer glow of the grade words: blur 4 by 4 (design units) at
// strength 10, three box-blur passes.
constexpr double GLOW_BLUR = 4;
constexpr double GLOW_STRENGTH = 10;
constexpr int GLOW_PASSES = 3;

// One pass of a box blur of width `size` along rows (step 1) or columns.
void boxBlur(std::vector<float>& a, int w, int h, int size, bool rows) {
    if (size <= 1) return;
    // The window runs from i - trail to i + lead. For size 4, lead is 2 and trail is 1, so an even
    // width reaches one pixel further ahead than behind.
    int lead = size / 2;
    int trail = size - lead - 1;
    int lines = rows ? h : w;
    int length = rows ? w : h;
    // Each line is copied first, because the sums need old values after the array has been
    // overwritten.
    std::vector<float> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return rows ? a[static_cast<size_t>(l * w + i)] : a[static_cast<size_t>(i * w + l)];
        };
        for (int i = 0; i < length; ++i) line[static_cast<size_t>(i)] = at(i);
        float sum = 0;
        // The sum for pixel 0. Pixels past the edges count as zero, yet the division is still by
        // the full size.
        for (int i = -trail; i <= lead; ++i)
            if (i >= 0 && i < length) sum += line[static_cast<size_t>(i)];
        for (int i = 0; i < length; ++i) {
            at(i) = sum / static_cast<float>(size);
            // Slide the window by one: add the pixel entering ahead and take off the one leaving
            // behind, so the cost does not grow with the width.
            int in = i + lead + 1;
            int out = i - trail;
            if (in < length) sum += line[static_cast<size_t>(in)];
            if (out >= 0) sum -= line[static_cast<size_t>(out)];
        }
    }
}

// The word's picture with a black glow around it, on a canvas grown by the
// glow's reach; the registration point stays on the same pixel of the text.
BitmapSequenceItemPtr withGlow(const BitmapSequenceItemPtr& text, double scale) {
    // At scale 1 the blur is 4 and the pad 7. Three passes carry the glow at most 3 * 2 = 6
    // pixels, so it ends inside the canvas.
    int blur = std::max(1, static_cast<int>(std::lround(GLOW_BLUR * scale)));
    int pad = blur * GLOW_PASSES / 2 + 1;
    const rt::BitmapData& src = *text->bitmapData;
    int w = src.width() + 2 * pad;
    int h = src.height() + 2 * pad;
    std::vector<float> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 0.f);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            mask[static_cast<size_t>((y + pad) * w + x + pad)] =
                static_cast<float>(src.pixels()[y * src.width() + x] >> 24) / 255.f;
    for (int pass = 0; pass < GLOW_PASSES; ++pass) {
        boxBlur(mask, w, h, blur, true);
        boxBlur(mask, w, h, blur, false);
    }
    auto out = std::make_shared<rt::BitmapData>(w, h);
    uint32_t* dst = out->pixels();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The strength saturates the glow: a blurred coverage of 0.1 or more is already full
            // black.
            float glow = std::min(1.f, mask[static_cast<size_t>(y * w + x)] * static_cast<float>(GLOW_STRENGTH));
            int sx = x - pad;
            int sy = y - pad;
            uint32_t p = (sx >= 0 && sy >= 0 && sx < src.width() && sy < src.height())
                             ? src.pixels()[sy * src.width() + sx]
                             : 0;
            float ta = static_cast<float>(p >> 24) / 255.f;
            // Premultiplied text over premultiplied black: the colour stays, the alpha adds up.
            float alpha = ta + glow * (1 - ta);
            auto a = static_cast<uint32_t>(std::lround(alpha * 255.f));
            dst[y * w + x] = (a << 24) | (p & 0xFFFFFF);
        }
    }
    out->markChanged();
    auto item = std::make_shared<BitmapSequenceItem>();
    item->bitmapData = out;
    item->xOrigin = text->xOrigin + pad;
    item->yOrigin = text->yOrigin + pad;
    return item;
}

BitmapSequenceItemPtr gradeWord(int grade, double scale) {
    auto field = TextDisplay::getTLFTextField(ScoreDisplayHandler::FONT_SIZE, ScoreReference::getColour(grade),
                                              rt::AutoSize::Left);
    field->setText(Localization::getTranslation(ScoreReference::getWord(grade)));
    // Centres the word on the box's origin, so that showScore's point falls on its middle.
    field->x = -field->width() / 2;
    field->y = -field->height() / 2;
    auto box = std::make_shared<rt::Container>();
    box->addChild(field);
    BitmapSequenceItemPtr text = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*box, scale, scale);
    if (!text) {
        // withGlow reads the bitmap without a check, so a null conversion gets a 1 by 1 picture in
        // its place.
        text = std::make_shared<BitmapSequenceItem>();
        text->bitmapData = std::make_shared<rt::BitmapData>(1, 1);
    }
    return withGlow(text, scale);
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
