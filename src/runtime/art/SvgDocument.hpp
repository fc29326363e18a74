#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/art/ArtDocument.hpp"
#include "runtime/geom/Matrix.hpp"

typedef struct _RsvgHandle RsvgHandle;
typedef struct _cairo cairo_t;

namespace rt::detail {

// A named child of a frame: an element with an id inside the frame group.
struct SvgPartInfo {
    std::string name;     // its id in the file
    std::string layerId;  // its id in the document handed to the renderer
    Matrix placement;     // from the element's coordinates to the clip's
    int parent = -1;      // the enclosing named child, or -1 for the frame itself
    std::vector<int> children;
};

struct SvgFrameInfo {
    std::string layerId;  // "f1", "f2", ...
    std::vector<SvgPartInfo> parts;  // in document order
    std::vector<int> topParts;       // those directly in the frame
    std::map<std::string, int> byName;
};

// An SVG clip: the file's XML read once for the structure (frames, named
// children and their transforms), and one librsvg handle for drawing and for
// the bounds of what is drawn.
//
// The handle is given a rearranged copy of the document: each named child is
// moved out of its frame into a copy of its ancestor groups (the same
// transforms, styles and opacity), so that a frame draws without its named
// children and each named child draws on its own.
class SvgDocument : public ArtDocument {
public:
    static std::shared_ptr<SvgDocument> parse(const std::string& path);
    // The same from the file's bytes; path names it in errors and is the base
    // of the references it makes.
    static std::shared_ptr<SvgDocument> fromText(const std::string& bytes, const std::string& path);
    ~SvgDocument() override;

    int frameCount() const override { return static_cast<int>(frames_.size()); }
    std::shared_ptr<Clip> instantiate() const override;
    bool hasChildNamed(const std::string& name) const override;
    // Whether it draws text (whose fonts all documents share).
    bool hasText() const { return hasText_; }

    const SvgFrameInfo& frame(int k) const { return frames_.at(static_cast<size_t>(k - 1)); }
    // Ink bounds (covering strokes) in the clip's coordinates; empty when nothing is drawn.
    Rect frameInk(int k) const { return inkOf(frame(k).layerId); }
    Rect partInk(int k, int part) const { return inkOf(frame(k).parts.at(static_cast<size_t>(part)).layerId); }
    // The part's ink together with that of the named children inside it.
    Rect partTreeInk(int k, int part) const;
    // Paints one layer (a frame or a named child) on `cr`, whose transform maps
    // the clip's coordinates to the target's.
    void paintLayer(cairo_t* cr, const std::string& layerId) const;

private:
    explicit SvgDocument(std::string file) : ArtDocument(std::move(file)) {}
    Rect inkOf(const std::string& layerId) const;

    RsvgHandle* handle_ = nullptr;
    Rect viewBox_;
    std::vector<SvgFrameInfo> frames_;
    mutable std::unordered_map<std::string, Rect> ink_;
    bool hasText_ = false;
};

}  // namespace rt::detail
