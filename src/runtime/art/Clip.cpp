/*
 * Moves a clip through its frames and finds children by dotted names. Playing clips subscribe to
 * the stage's EnterFrame event, whose listener calls advance(); both that and the goto calls end
 * in arrive(), which shows the frame, then runs frameActions() and the frame's script. Lookups
 * such as "a.b" descend one clip per name part.
 */
#include "runtime/art/Clip.hpp"

#include <algorithm>

#include "runtime/app/App.hpp"
#include "runtime/art/SvgSyntax.hpp"

namespace rt {

Clip::Clip(int totalFrames, std::string artFile) : totalFrames_(std::max(1, totalFrames)), artFile_(std::move(artFile)) {}

Clip::~Clip() { listen(false); }

void Clip::gotoAndStop(int frame) {
    // Set before arriving, so a script on the target frame that calls play() has the last word.
    stop();
    markMoved();
    arrive(frame);
}

void Clip::gotoAndPlay(int frame) {
    play();
    markMoved();
    arrive(frame);
}

// A clip sent to a frame shows that frame for the rest of the app's frame,
// even when its turn to advance comes later in the same frame.
void Clip::markMoved() {
    if (App::exists()) movedOnFrame_ = App::current().frameCount();
}

void Clip::play() {
    playing_ = true;
    listen(true);
}

void Clip::stop() {
    playing_ = false;
    listen(false);
}

namespace {

void stopClipsIn(const Container& c) {
    for (const auto& child : c.children()) {
        if (auto* clip = dynamic_cast<Clip*>(child.get())) clip->stop();
        if (const Container* inner = child->asContainer()) stopClipsIn(*inner);
    }
}

}  // namespace

void Clip::stopAll() {
    stop();
    stopClipsIn(*this);
}

void Clip::addFrameScript(int frame, std::function<void()> script) {
    if (script)
        scripts_[frame] = std::move(script);
    else
        scripts_.erase(frame);
}

void Clip::arrive(int frame) {
    frame = std::clamp(frame, 1, totalFrames_);
    // Going to the frame already shown does nothing, so its script does not run again.
    if (frame == currentFrame_) return;
    currentFrame_ = frame;
    showFrame(frame);
    frameActions(frame);
    auto it = scripts_.find(frame);
    // If frameActions() has sent the clip elsewhere, the script of the frame already left is
    // skipped.
    if (it != scripts_.end() && currentFrame_ == frame) {
        auto script = it->second;  // the script may replace itself
        script();
    }
}

void Clip::advance() {
    if (!playing_ || totalFrames_ < 2 || !stage()) return;
    if (App::exists() && App::current().frameCount() == movedOnFrame_) return;
    // After the last frame comes the first: three frames run 1, 2, 3, 1.
    arrive(currentFrame_ == totalFrames_ ? 1 : currentFrame_ + 1);
}

// A playing clip listens to the stage's frames; a stopped one does not, so
// thousands of still clips cost nothing per frame.
void Clip::listen(bool on) {
    if (!on) {
        enterFrame_.disconnect();
        return;
    }
    if (enterFrame_.connected() || !App::exists()) return;
    // The listener holds a weak pointer so that it does not keep the clip alive. The pointer is
    // empty while no shared_ptr owns the clip, as during construction, and then nothing is
    // subscribed.
    std::weak_ptr<DisplayObject> self = weak_from_this();
    if (self.expired()) return;
    const auto& s = App::current().stagePtr();
    enterFrame_ = s->addEventListener(EventType::EnterFrame, [self](Event&) {
        if (auto me = self.lock()) static_cast<Clip&>(*me).advance();
    });
}

namespace {

// Splits at the first dot: "a.b.c" gives "a" and "b.c", and a name without one gives an empty
// rest.
std::pair<std::string, std::string> splitPath(const std::string& name) {
    size_t dot = name.find('.');
    if (dot == std::string::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

std::optional<ChildPlacement> Clip::childPlacement(const std::string& name) const {
    auto [first, rest] = splitPath(name);
    if (rest.empty()) return ownChildPlacement(first);
    auto outer = ownChildPlacement(first);
    auto inner = namedClip(first);
    if (!outer || !inner) return std::nullopt;
    auto p = inner->childPlacement(rest);
    if (!p) return std::nullopt;
    // The placement found so far is relative to the inner clip; combining it with the outer matrix
    // brings it into this clip's coordinates, as is done for the bounds below.
    Matrix m = outer->matrix * p->matrix;
    svg::Decomposed d = svg::decompose(m);
    return ChildPlacement{d.x, d.y, d.scaleX, d.scaleY, d.rotation, outer->matrix.apply(p->bounds), m};
}

DisplayObjectPtr Clip::namedChild(const std::string& name) const {
    auto [first, rest] = splitPath(name);
    if (rest.empty()) return ownNamedChild(first);
    auto inner = namedClip(first);
    return inner ? inner->namedChild(rest) : nullptr;
}

std::shared_ptr<Clip> Clip::namedClip(const std::string& name) const {
    return std::dynamic_pointer_cast<Clip>(namedChild(name));
}

}  // namespace rt
