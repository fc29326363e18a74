#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/art/ArtDocument.hpp"

namespace rt::detail {

enum class KeyEase { Linear, Hold, In, Out, InOut };

// A part's placement at one frame.
struct PartState {
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    int show = 1;  // the frame of the part's art that is shown (still parts)
};

struct PartKey {
    int at = 1;
    PartState state;
    KeyEase ease = KeyEase::Linear;  // of the stretch from this key to the next
};

struct ComposedPart {
    std::string name;   // empty for a part that no code reads
    std::string label;  // how messages name the part
    ArtDocumentPtr art;
    bool nested = false;  // a clip with its own timeline, not a still picture
    bool play = true;     // a nested clip plays from its frame 1 when it appears
    int from = 1, to = 1;
    std::vector<PartKey> keys;
    PartState base;  // before any key

    PartState stateAt(int frame) const;
};

struct FrameAction {
    enum class Kind { Stop, Play, GotoAndStop, GotoAndPlay } kind = Kind::Stop;
    std::string target;  // empty: the clip itself; else a dotted path of nested clips
    int frame = 1;
};

// A composed clip (<Name>.clip.json): a frame count, parts drawn in order (the
// first at the back) with key-framed placements, and actions on frames.
class ComposedDocument : public ArtDocument {
public:
    static std::shared_ptr<ComposedDocument> parse(const std::string& path);
    // The same from the file's text; path names it in errors, and the art it
    // names is looked for beside it first.
    static std::shared_ptr<ComposedDocument> fromText(const std::string& bytes, const std::string& path);

    int frameCount() const override { return frames_; }
    std::shared_ptr<Clip> instantiate() const override;
    bool hasChildNamed(const std::string& name) const override;
    std::shared_ptr<const ArtDocument> childDocument(const std::string& name) const override;

    const std::vector<ComposedPart>& parts() const { return parts_; }
    const std::vector<FrameAction>* actionsAt(int frame) const;

private:
    explicit ComposedDocument(std::string file) : ArtDocument(std::move(file)) {}

    int frames_ = 1;
    std::vector<ComposedPart> parts_;
    std::map<int, std::vector<FrameAction>> actions_;
};

}  // namespace rt::detail
