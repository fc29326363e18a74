/*
 * Turns the frames of a shared SVG document into display objects. Showing a frame drops the old
 * SvgPart views and builds a tree of new ones, while the clip itself paints what is left of the
 * frame's drawing. Layers come out in the clip's coordinates, so each SvgPart keeps the matrices
 * between those and its own. Lookups by name go through part indices, which hold for one frame
 * only.
 */
#include "runtime/art/SvgClip.hpp"

#include "runtime/art/SvgDocument.hpp"
#include "runtime/art/SvgSyntax.hpp"
#include "runtime/render/Canvas.hpp"

namespace rt {

// doc_ must stay declared before cache_, whose initialiser reads the serial through it; the
// parameter has been moved from by then.
SvgClip::SvgClip(std::shared_ptr<const detail::SvgDocument> document)
    : Clip(document->frameCount(), document->file()), doc_(std::move(document)), cache_(doc_->serial(), -1) {
    showFrame(1);
}

Rect SvgClip::contentBounds() const { return doc_->frameInk(currentFrame()); }

void SvgClip::paintContent(Canvas& canvas) const { doc_->paintLayer(canvas.cairo(), doc_->frame(currentFrame()).layerId); }

void SvgClip::drawContent(RenderContext& ctx) const { cache_.draw(ctx, *this, contentBounds(), currentFrame()); }

void SvgClip::prepare(const Matrix& toStage) { cache_.prepare(*this, contentBounds(), currentFrame(), toStage); }

void SvgClip::showFrame(int frame) {
    // Children moved elsewhere by their users stay where they are.
    for (const auto& v : topViews_)
        if (v->parent() == this) removeChild(v.get());
    topViews_.clear();
    views_.clear();
    const detail::SvgFrameInfo& info = doc_->frame(frame);
    views_.resize(info.parts.size());
    // Counting up from 0 keeps the new views in file order, beneath the children that code has
    // added.
    int index = 0;
    for (int p : info.topParts) {
        auto view = std::make_shared<SvgPart>(doc_, frame, p, Matrix{});
        view->collectViews(views_);
        addChildAt(view, index++);
        topViews_.push_back(view);
    }
}

std::optional<ChildPlacement> SvgClip::ownChildPlacement(const std::string& name) const {
    const detail::SvgFrameInfo& info = doc_->frame(currentFrame());
    auto it = info.byName.find(name);
    if (it == info.byName.end()) return std::nullopt;
    // Read from the document, so moving the view by code does not change the answer.
    const Matrix& m = info.parts[static_cast<size_t>(it->second)].placement;
    svg::Decomposed d = svg::decompose(m);
    return ChildPlacement{d.x, d.y, d.scaleX, d.scaleY, d.rotation, doc_->partTreeInk(currentFrame(), it->second), m};
}

DisplayObjectPtr SvgClip::ownNamedChild(const std::string& name) const {
    const detail::SvgFrameInfo& info = doc_->frame(currentFrame());
    auto it = info.byName.find(name);
    if (it == info.byName.end()) return nullptr;
    return views_[static_cast<size_t>(it->second)];
}

SvgPart::SvgPart(std::shared_ptr<const detail::SvgDocument> document, int frame, int part, const Matrix& parentToClip)
    : doc_(std::move(document)), frame_(frame), part_(part), cache_(doc_->serial(), part) {
    const detail::SvgPartInfo& info = doc_->frame(frame).parts.at(static_cast<size_t>(part));
    name = info.name;
    // The display tree has no skew: what the placement holds beyond translate,
    // rotate and scale stays in the drawing.
    svg::Decomposed d = svg::decompose(parentToClip.inverted() * info.placement);
    x = d.x;
    y = d.y;
    scaleX = d.scaleX;
    scaleY = d.scaleY;
    rotation = d.rotation;
    // Nested views are placed relative to this matrix, so it must agree with the position, scale
    // and rotation set above.
    toClip_ = parentToClip * d.placement;
    fromClip_ = toClip_.inverted();
    for (int c : info.children) {
        auto view = std::make_shared<SvgPart>(doc_, frame, c, toClip_);
        addChild(view);
        views_.push_back(view);
    }
}

// Needs a shared_ptr that owns this view, so it is called after make_shared and not from the
// constructor. at() throws if byPart is shorter than the frame's part list.
void SvgPart::collectViews(std::vector<std::shared_ptr<SvgPart>>& byPart) {
    byPart.at(static_cast<size_t>(part_)) = std::static_pointer_cast<SvgPart>(shared_from_this());
    for (const auto& v : views_) v->collectViews(byPart);
}

Rect SvgPart::contentBounds() const {
    Rect ink = doc_->partInk(frame_, part_);
    return ink.isEmpty() ? Rect{} : fromClip_.apply(ink);
}

void SvgPart::paintContent(Canvas& canvas) const {
    canvas.save();
    // The layer paints with its ancestors' transforms, in clip coordinates; fromClip_ takes out
    // the placement that the display tree applies already.
    canvas.setMatrix(canvas.matrix() * fromClip_);
    doc_->paintLayer(canvas.cairo(), doc_->frame(frame_).parts.at(static_cast<size_t>(part_)).layerId);
    canvas.restore();
}

void SvgPart::drawContent(RenderContext& ctx) const { cache_.draw(ctx, *this, contentBounds(), frame_); }

}  // namespace rt
