#pragma once

#include <memory>
#include <vector>

#include "runtime/art/Clip.hpp"

namespace rt {

namespace detail {
class ComposedDocument;
}

// A clip composed from other art (<Name>.clip.json): each part is a display
// child, placed per frame from its key frames and hidden outside its frames.
// Still parts show the frame their keys name; nested clips keep their own
// timeline and state (a frame chosen by code stays chosen in every frame).
class ComposedClip : public Clip {
public:
    explicit ComposedClip(std::shared_ptr<const detail::ComposedDocument> document);

    // Every frame of a still part where it is placed when it first shows it,
    // and each nested clip as it first appears.
    void prepare(const Matrix& toStage) override;

protected:
    void showFrame(int frame) override;
    void frameActions(int frame) override;
    std::optional<ChildPlacement> ownChildPlacement(const std::string& name) const override;
    DisplayObjectPtr ownNamedChild(const std::string& name) const override;

private:
    void apply(int frame, bool first);
    int partIndex(const std::string& name) const;

    std::shared_ptr<const detail::ComposedDocument> doc_;
    std::vector<std::shared_ptr<Clip>> parts_;
    std::vector<bool> present_;
};

}  // namespace rt
