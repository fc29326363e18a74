#pragma once

#include <memory>
#include <vector>

#include "runtime/art/Clip.hpp"
#include "runtime/art/VectorCache.hpp"

namespace rt {

namespace detail {
class SvgDocument;
}

class SvgPart;

// A clip drawn from an SVG file: frame k is the group "fk", without its named
// children, which are display children of the clip (below any child that code
// adds) and are made anew for each frame shown.
class SvgClip : public Clip {
public:
    explicit SvgClip(std::shared_ptr<const detail::SvgDocument> document);

    Rect contentBounds() const override;
    void paintContent(Canvas& canvas) const override;
    void drawContent(RenderContext& ctx) const override;
    // The frame it shows.
    void prepare(const Matrix& toStage) override;

protected:
    void showFrame(int frame) override;
    std::optional<ChildPlacement> ownChildPlacement(const std::string& name) const override;
    DisplayObjectPtr ownNamedChild(const std::string& name) const override;

private:
    std::shared_ptr<const detail::SvgDocument> doc_;
    std::vector<std::shared_ptr<SvgPart>> topViews_;  // the current frame's named children in the frame
    std::vector<std::shared_ptr<SvgPart>> views_;     // all of them, by part index
    VectorCache cache_;
};

// A named child of an SVG frame: the element drawn on its own, placed by its
// transform. Named children inside it are its display children.
class SvgPart : public Container {
public:
    // `parentToClip`: from the parent's coordinates to the clip's.
    SvgPart(std::shared_ptr<const detail::SvgDocument> document, int frame, int part, const Matrix& parentToClip);

    Rect contentBounds() const override;
    void paintContent(Canvas& canvas) const override;
    void drawContent(RenderContext& ctx) const override;

    // This view and those of the named children inside it, stored by part index.
    void collectViews(std::vector<std::shared_ptr<SvgPart>>& byPart);

private:
    std::shared_ptr<const detail::SvgDocument> doc_;
    int frame_;
    int part_;
    Matrix toClip_;  // from this object's coordinates to the clip's
    Matrix fromClip_;
    std::vector<std::shared_ptr<SvgPart>> views_;
    VectorCache cache_;
};

}  // namespace rt
