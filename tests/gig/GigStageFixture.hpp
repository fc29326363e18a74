#pragma once

#include "../runtime/AppFixture.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/Assets.hpp"

// A headless stage at the design size with the game's texts in English: what
// the gig's panels and widgets are built on.
class GigStageFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        auto& g = zandrel::GlobalUtil::instance();
        g.setFullScreenSize(960, 640);
        g.setScaleFactor();
        zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
        zandrel::Localization::setLanguage(zandrel::Localization::EN);
    }
};
