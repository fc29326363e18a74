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

// Draws the display tree with SDL_Renderer: a GPU renderer in a window, the
// software renderer on a surface when headless. Every bitmap is a textured
// mesh; textures are made from BitmapData on first use and kept by id.
class Renderer {
public:
    // window null: headless, drawing on a surface of width x height.
    Renderer(SDL_Window* window, int width, int height);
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
    // The largest bitmap side it can draw: the texture limit, at most BitmapData's.
    int maxBitmapSide() const;

private:
    struct Frame;
    void drawNode(const DisplayObject& o, const Frame& parent, const Stage& stage);
    void setClip(const std::optional<IntRect>& clip);
    void drawRing(Point centre, double radius, const IntRect& clip, uint32_t rgb);

    // Headless only: the software renderer's own fast paths, and whether SDL
    // holds drawing commands that must land before they write.
    std::optional<SoftwareCompositor> compositor_;
    bool sdlPending_ = false;
    void flushSdl();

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
