#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "screens/production/AlbumCover.hpp"

namespace zandrel {

class TabHandler;

// The album wizard's first page: the cover as it will look, on the left, and
// the tabs that choose its picture, border, title and title colours.
class CoverLayer : public rt::Container {
public:
    // The defaults: palette entries of the title and of its shadow.
    static constexpr int DEFAULT_TEXT_COLOR = 1, DEFAULT_SHADOW_COLOR = 7;

    // The pictures are the screen's, shared; they must outlive the page.
    CoverLayer(const std::vector<BitmapSequenceItemPtr>& coverBitSeq,
               const std::vector<BitmapSequenceItemPtr>& borderBitSeq);
    ~CoverLayer() override;

    // The defaults, the first tab in front, the title field empty.
    void reset();
    void remove();

    int coverIndex = 0;
    int borderIndex = 0;
    std::string titleText;
    uint32_t textColor = 0;
    uint32_t shadowColor = 0;

    const AlbumCoverPtr& preview() const { return _preview; }
    const std::shared_ptr<TabHandler>& tabs() const { return _tabs; }

private:
    void onTabCallback(const std::any& value);
    void showChoices();

    const std::vector<BitmapSequenceItemPtr>& _coverBitSeq;
    const std::vector<BitmapSequenceItemPtr>& _borderBitSeq;
    AlbumCoverPtr _preview;
    std::shared_ptr<TabHandler> _tabs;
};

}  // namespace zandrel
