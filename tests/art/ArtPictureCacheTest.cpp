/*
 * Checks that rasterised art is made once per key, shared by those who ask for it, made again when
 * something it depends on changes, and held within a byte budget. The tests work on the one shared
 * ArtPictureCache instance, so the fixture empties it before a test and puts the scale, language,
 * budget and search folder back afterwards. One test goes through BitmapSequenceConverter with
 * fixture art; the others hand the cache a maker that counts its runs, so a hit shows as an
 * unchanged count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ArtTestSupport.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/ArtPictureCache.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"

using zandrel::ArtPictureCache;
using zandrel::BitmapSequenceConverter;
using zandrel::BitmapSequenceItem;
using zandrel::GlobalUtil;
using zandrel::Localization;

namespace {

// A 10 x 10 picture: 400 bytes.
constexpr size_t kPicture = 400;

class ArtPictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::ArtLibrary::setSearchFolder(ART_FIXTURES);
        language_ = Localization::LANGUAGE();
        scale_ = GlobalUtil::instance().scaleFactor;
        cache().clear();
    }
    void TearDown() override {
        // Set to the default rather than to a saved value; the budget test ends with room for a
        // single picture, which would starve later tests.
        cache().setBudget(ArtPictureCache::DEFAULT_BUDGET);
        cache().clear();
        GlobalUtil::instance().scaleFactor = scale_;
        Localization::setLanguage(language_);
        rt::ArtLibrary::setSearchFolder("");
    }
    static ArtPictureCache& cache() { return ArtPictureCache::instance(); }

    // Gets `key` from the cache; `made` counts the pictures it had to make.
    ArtPictureCache::Pictures get(const std::string& key) {
        return cache().get(key, [this] {
            ++made;
            auto item = std::make_shared<BitmapSequenceItem>();
            item->bitmapData = std::make_shared<rt::BitmapData>(10, 10);
            return ArtPictureCache::Pictures{item};
        });
    }

    int made = 0;
    std::string language_;
    double scale_ = 1;
};

}  // namespace

TEST_F(ArtPictureCacheTest, ArtIsRasterisedOncePerScaleAndSharedByEveryUser) {
    const auto first = BitmapSequenceConverter::artFrames("ThreeFrames", 1, 1);
    const auto again = BitmapSequenceConverter::artFrames("ThreeFrames", 1, 1);
    // As converted directly: the empty frame left out.
    ASSERT_EQ(first.size(), BitmapSequenceConverter::convertMovieClipToBitmapSequence(*rt::ArtLibrary::load("ThreeFrames")).size());
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(again.size(), 2u);
    // Compares pointers, not pixels: a second rasterisation with equal pixels would fail here.
    for (size_t k = 0; k < first.size(); ++k) EXPECT_EQ(first[k]->bitmapData, again[k]->bitmapData);
    const auto twice = BitmapSequenceConverter::artFrames("ThreeFrames", 2, 2);
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_NE(twice[0]->bitmapData, first[0]->bitmapData);
    EXPECT_NEAR(twice[0]->bitmapData->width(), 2 * first[0]->bitmapData->width(), 2);
    // The first frame alone is an entry of its own, the same pixels as the sequence's.
    const auto picture = BitmapSequenceConverter::artPicture("ThreeFrames", 1, 1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->bitmapData->width(), first[0]->bitmapData->width());
    EXPECT_EQ(picture->xOrigin, first[0]->xOrigin);
    // Three entries are counted: scale 1, scale 2 and the single picture. The second request at
    // scale 1 adds nothing, while the single picture counts in full although its pixels equal
    // those of the first frame.
    EXPECT_EQ(cache().bytes(), [&] {
        size_t sum = 0;
        for (const auto& list : {first, twice, ArtPictureCache::Pictures{picture}})
            for (const auto& p : list) sum += static_cast<size_t>(p->bitmapData->width() * p->bitmapData->height() * 4);
        return sum;
    }());
}

TEST_F(ArtPictureCacheTest, EmptiedWhenTheScaleTheLanguageOrTheArtBehindTheNamesChanges) {
    // The key stays "a" throughout, so only emptying the cache can cause a second making. The
    // language row switches to whichever of the two is not current, and the search folder row sets
    // the folder already in use, so setting it is enough.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"scale", [] { GlobalUtil::instance().scaleFactor *= 1.5; }},
        {"language", [] { Localization::setLanguage(Localization::LANGUAGE() == Localization::TH ? Localization::KR : Localization::TH); }},
        {"search folder", [] { rt::ArtLibrary::setSearchFolder(ART_FIXTURES); }},
        {"documents forgotten", [] { rt::ArtLibrary::clearCache(); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        cache().clear();
        made = 0;
        get("a");
        get("a");
        EXPECT_EQ(made, 1) << "kept while nothing changes";
        change();
        get("a");
        EXPECT_EQ(made, 2) << "made again after the change";
        // The old picture is gone, not kept beside the new one.
        EXPECT_EQ(cache().entries(), 1u);
    }
}

TEST_F(ArtPictureCacheTest, KeepsWithinItsBudgetDroppingTheLeastRecentlyUsedFirst) {
    // Room for 1200 bytes: a, b and c fill it, and d would bring it to 1600, so one entry has to
    // go.
    cache().setBudget(3 * kPicture);
    get("a");
    get("b");
    get("c");
    get("a");  // a used again: b is now the oldest
    get("d");
    EXPECT_EQ(cache().bytes(), 3 * kPicture);
    // The kept keys are asked for before b, because making b again needs room and pushes one of
    // them out.
    made = 0;
    get("a");
    get("c");
    get("d");
    EXPECT_EQ(made, 0) << "the three most recently used are kept";
    get("b");
    EXPECT_EQ(made, 1) << "the least recently used was dropped";
    // A smaller budget takes effect at once, with no get in between: 1200 bytes held shrink to at
    // most 400.
    cache().setBudget(kPicture);
    EXPECT_EQ(cache().entries(), 1u);
    EXPECT_LE(cache().bytes(), kPicture);
    // Larger than the whole budget: made for the caller, never kept.
    made = 0;
    // 20 x 20 pixels take 1600 bytes against a budget of 400. The helper always makes 10 x 10
    // pictures, hence a maker of its own.
    auto big = cache().get("big", [this] {
        ++made;
        auto item = std::make_shared<BitmapSequenceItem>();
        item->bitmapData = std::make_shared<rt::BitmapData>(20, 20);
        return ArtPictureCache::Pictures{item};
    });
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(made, 1);
    EXPECT_LE(cache().bytes(), kPicture);
}
