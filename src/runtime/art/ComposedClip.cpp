/*
 * Plays a clip built from other clips according to a shared, read-only document. The constructor
 * makes one child clip for each part, and parts_, present_ and the document's part list then stay
 * in step by index. Showing a frame, and restoring one after prepare, both go through apply, which
 * sets each part's visibility, placement and timeline. Frame actions and lookups by name find
 * their part through partIndex, but the lookups answer just for parts present on the current
 * frame.
 */
#include "runtime/art/ComposedClip.hpp"

#include <algorithm>
#include <set>

#include "runtime/art/ComposedDocument.hpp"

namespace rt {

ComposedClip::ComposedClip(std::shared_ptr<const detail::ComposedDocument> document)
    : Clip(document->frameCount(), document->file()), doc_(std::move(document)) {
    for (const detail::ComposedPart& p : doc_->parts()) {
        auto clip = p.art->instantiate();
        clip->name = p.name;
        addChild(clip);
        parts_.push_back(clip);
    }
    present_.assign(parts_.size(), false);
    apply(1, true);
}

void ComposedClip::showFrame(int frame) { apply(frame, false); }

// Borrows the live parts to try out each picture, which disturbs their placement and still frames,
// so the closing apply must put them back. present_ is left untouched, and that keeps the closing
// apply from restarting nested clips.
void ComposedClip::prepare(const Matrix& toStage) {
    const auto& specs = doc_->parts();
    for (size_t i = 0; i < parts_.size(); ++i) {
        const detail::ComposedPart& spec = specs[i];
        Clip& clip = *parts_[i];
        std::set<int> shown;
        for (int frame = spec.from; frame <= std::min(spec.to, totalFrames()); ++frame) {
            const detail::PartState s = spec.stateAt(frame);
            // A still part counts once per art frame, a nested clip once in all: with show 1, 1,
            // 2, 1 on frames 3 to 6, a still part is prepared on frames 3 and 5.
            if (!shown.insert(spec.nested ? 0 : s.show).second) continue;
            clip.x = s.x;
            clip.y = s.y;
            clip.scaleX = s.scaleX;
            clip.scaleY = s.scaleY;
            clip.rotation = s.rotation;
            if (!spec.nested) clip.gotoAndStop(s.show);
            clip.prepare(toStage * clip.localMatrix());
        }
    }
    // The parts as the current frame places them; nested clips keep their frame.
    apply(currentFrame(), false);
}

void ComposedClip::apply(int frame, bool first) {
    const auto& specs = doc_->parts();
    for (size_t i = 0; i < parts_.size(); ++i) {
        const detail::ComposedPart& spec = specs[i];
        Clip& clip = *parts_[i];
        bool present = frame >= spec.from && frame <= spec.to;
        clip.visible = present;
        if (present) {
            detail::PartState s = spec.stateAt(frame);
            clip.x = s.x;
            clip.y = s.y;
            clip.scaleX = s.scaleX;
            clip.scaleY = s.scaleY;
            clip.rotation = s.rotation;
            clip.alpha = s.alpha;
            if (!spec.nested) {
                clip.gotoAndStop(s.show);
            } else if (first || !present_[i]) {
                // A nested clip starts again each time it appears.
                if (spec.play)
                    clip.gotoAndPlay(1);
                else
                    clip.gotoAndStop(1);
            }
        }
        // Written last, since the test above needs the value from the frame shown before: a nested
        // clip on frames 5 to 10 restarts on arrival at 5 from 4, but not on a jump from 6 to 9.
        present_[i] = present;
    }
}

void ComposedClip::frameActions(int frame) {
    const auto* actions = doc_->actionsAt(frame);
    if (!actions) return;
    for (const detail::FrameAction& a : *actions) {
        std::shared_ptr<Clip> target;
        if (a.target.empty()) {
            target = std::static_pointer_cast<Clip>(shared_from_this());
        } else {
            // The first step is found also while it is hidden; deeper ones through their clips.
            size_t dot = a.target.find('.');
            // For "kesh.cymbal1" the dot is at 4, giving the part "kesh" and the rest "cymbal1";
            // without a dot, substr takes the whole name.
            int i = partIndex(a.target.substr(0, dot));
            if (i >= 0) target = parts_[static_cast<size_t>(i)];
            if (target && dot != std::string::npos) target = target->namedClip(a.target.substr(dot + 1));
        }
        if (!target) continue;
        switch (a.kind) {
            case detail::FrameAction::Kind::Stop: target->stop(); break;
            case detail::FrameAction::Kind::Play: target->play(); break;
            case detail::FrameAction::Kind::GotoAndStop: target->gotoAndStop(a.frame); break;
            case detail::FrameAction::Kind::GotoAndPlay: target->gotoAndPlay(a.frame); break;
        }
    }
}

// Unnamed parts hold an empty name, so an empty name gives -1 instead of matching the first of
// them.
int ComposedClip::partIndex(const std::string& name) const {
    const auto& specs = doc_->parts();
    for (size_t i = 0; i < specs.size(); ++i)
        if (!name.empty() && specs[i].name == name) return static_cast<int>(i);
    return -1;
}

std::optional<ChildPlacement> ComposedClip::ownChildPlacement(const std::string& name) const {
    int i = partIndex(name);
    if (i < 0 || !present_[static_cast<size_t>(i)]) return std::nullopt;
    const Clip& c = *parts_[static_cast<size_t>(i)];
    Matrix m = c.localMatrix();
    return ChildPlacement{c.x, c.y, c.scaleX, c.scaleY, c.rotation, m.apply(c.getBounds(&c)), m};
}

DisplayObjectPtr ComposedClip::ownNamedChild(const std::string& name) const {
    int i = partIndex(name);
    if (i < 0 || !present_[static_cast<size_t>(i)]) return nullptr;
    return parts_[static_cast<size_t>(i)];
}

}  // namespace rt
