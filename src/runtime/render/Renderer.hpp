#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "runtime/display/BitmapData.hpp"
#include "runtime/geom/Matrix.hpp"
#include "runtime/render/SoftwareCompositor.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace rt {

class DisplayObject;
class Stage;
struct Projection;

struct RenderVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

// Draws the display tree. With an accelerated renderer in a window, every
// bitmap is a textured mesh through SDL_Renderer, its texture made from
// BitmapData on first use and kept by id. Without acceleration (headless, or
// a window that has no accelerated renderer) the frame is composited in
// memory, where SDL's software renderer draws only what the compositor
// cannot, and a window presents it as its surface.
class Renderer {
public:
    // window null: headless, drawing on a surface of width x height.
    // compositeUnaccelerated false: a window without acceleration draws
    // through SDL's software renderer too (benchmarks compare the two).
    Renderer(SDL_Window* window, int width, int height, bool compositeUnaccelerated = true);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A bitmap went away: drop its texture.
    static void forgetTexture(uint64_t bitmapId);

    void drawStage(const Stage& stage);
    void present();
    // The pixels drawn last, into a new bitmap of the renderer's size.
    BitmapDataPtr readPixels();

    void drawTextured(const BitmapData& data, const std::vector<RenderVertex>& vertices, bool smoothing);
    void drawColoured(const std::vector<RenderVertex>& vertices);
    int width() const { return width_; }
    int height() const { return height_; }
    const char* name() const;
    // Whether the frame is composited in memory rather than drawn by SDL_Renderer.
    bool composited() const { return compositor_.has_value(); }
    // The largest bitmap side it can draw: the texture limit, at most BitmapData's.
    int maxBitmapSide() const;

private:
    struct Frame;
    void drawNode(const DisplayObject& o, const Frame& parent, const Stage& stage);
    void setClip(const std::optional<IntRect>& clip);
    void drawRing(Point centre, double radius, const IntRect& clip, uint32_t rgb);

    // Without acceleration: the compositor, and whether SDL holds drawing
    // commands that must land before it writes.
    std::optional<SoftwareCompositor> compositor_;
    bool sdlPending_ = false;
    void flushSdl();
    void openSurface(SDL_Window* window);
    // A composited window: its pixels (surface_ itself, unless their format
    // differs) are shown by SDL_UpdateWindowSurface.
    SDL_Window* window_ = nullptr;
    SDL_Surface* windowSurface_ = nullptr;

    static Renderer* current_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    int width_;
    int height_;
    std::optional<IntRect> clip_;
    struct Texture {
        SDL_Texture* texture;
        uint64_t version;
        bool opaque;  // every pixel fully opaque: drawn without blending when the object is too
    };
    Texture* textureFor(const BitmapData& data);
    std::unordered_map<uint64_t, Texture> textures_;
    std::vector<uint32_t> upload_;
};

}  // namespace rt
