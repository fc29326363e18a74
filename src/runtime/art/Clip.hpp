#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/Container.hpp"
#include "runtime/display/EventDispatcher.hpp"

namespace rt {

class Stage;

// Where a named child of a clip's current frame lies, in the clip's coordinates.
struct ChildPlacement {
    double x = 0;  // the child's registration point (its own origin)
    double y = 0;
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;  // degrees
    Rect bounds;          // what the child draws; empty for a bare marker
    Matrix matrix;        // from the child's coordinates to the clip's
};

// Art with numbered frames (from 1). The current frame's drawing is the
// clip's content; its named children are display children of the clip, found
// by name. A playing clip moves on one frame per stage frame while it is on
// the stage, wrapping from the last frame to the first. Clips come from
// ArtLibrary::load.
class Clip : public Container {
public:
    ~Clip() override;

    int currentFrame() const { return currentFrame_; }
    int totalFrames() const { return totalFrames_; }
    bool isPlaying() const { return playing_; }

    // Frames outside 1..totalFrames() are clamped to it.
    void gotoAndStop(int frame);
    void gotoAndPlay(int frame);
    void play();
    void stop();
    // Stops this clip and every clip inside it, at any depth.
    void stopAll();

    // A script runs each time the playhead arrives on its frame (by playing or
    // by a goto), after the frame is shown. One script per frame; null removes it.
    void addFrameScript(int frame, std::function<void()> script);

    // A named child of the current frame. A dotted path ("kesh.cymbal1") reaches
    // into nested clips. Empty or null when the current frame has no such child.
    virtual std::optional<ChildPlacement> childPlacement(const std::string& name) const;
    virtual DisplayObjectPtr namedChild(const std::string& name) const;
    std::shared_ptr<Clip> namedClip(const std::string& name) const;

    // The file the clip was made from.
    const std::string& artFile() const { return artFile_; }

    // Rasterises ahead what the clip will draw placed by `toStage` (from its
    // coordinates to the stage's), so that art first shown late in a story
    // costs none of its frames. The clip shows what it showed before.
    virtual void prepare(const Matrix& toStage) { (void)toStage; }

protected:
    Clip(int totalFrames, std::string artFile);

    // Shows frame k (1-based, in range): the drawing and the named children.
    virtual void showFrame(int frame) = 0;
    // Runs on arrival on a frame before the frame scripts (the file's own actions).
    virtual void frameActions(int) {}
    // The named children of the current frame, one level down (no dotted paths).
    virtual std::optional<ChildPlacement> ownChildPlacement(const std::string& name) const = 0;
    virtual DisplayObjectPtr ownNamedChild(const std::string& name) const = 0;

private:
    void arrive(int frame);
    void advance();
    void markMoved();
    void listen(bool on);

    int totalFrames_;
    int currentFrame_ = 1;
    bool playing_ = false;
    std::string artFile_;
    std::map<int, std::function<void()>> scripts_;
    Connection enterFrame_;
    uint64_t movedOnFrame_ = 0;
};

using ClipPtr = std::shared_ptr<Clip>;

}  // namespace rt
