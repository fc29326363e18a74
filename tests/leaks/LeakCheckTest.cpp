// LeakSanitizer's suppressions hide the font libraries' own caches and none
// of the game's leaks: memory the game allocated, a cairo surface and a Pango
// layout it made, each left with no reference, are reported. The reference is
// only disguised, so that each is freed after the check and the process ends
// clean.
#include <cairo.h>
#include <pango/pangocairo.h>
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr uintptr_t MASK = 0xa5a5a5a5a5a5a5a5u;
uintptr_t hidden = 0;

// Stale copies of the pointer on the stack would count as references.
__attribute__((noinline)) void wipeStack() {
    volatile char area[1 << 16];
    std::memset(const_cast<char*>(area), 0, sizeof area);
}

template <class Make>
__attribute__((noinline)) void makeUnreferenced(Make make) {
    hidden = reinterpret_cast<uintptr_t>(make()) ^ MASK;
}

template <class T>
T* unhide() {
    return reinterpret_cast<T*>(hidden ^ MASK);
}

bool leakReported() {
    wipeStack();
    return __lsan_do_recoverable_leak_check() != 0;
}

TEST(LeakCheck, TheGamesOwnAllocationIsReported) {
    makeUnreferenced([] { return new int[64](); });
    EXPECT_TRUE(leakReported());
    delete[] unhide<int>();
}

TEST(LeakCheck, ACairoSurfaceTheGameMadeIsReported) {
    makeUnreferenced([] { return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64); });
    EXPECT_TRUE(leakReported());
    cairo_surface_destroy(unhide<cairo_surface_t>());
}

TEST(LeakCheck, APangoLayoutTheGameMadeIsReported) {
    // GLib reads this before main. Its slice allocator hands out objects from
    // blocks it keeps referenced, so without it a leaked GObject looks reachable.
    const char* slice = std::getenv("G_SLICE");
    if (!slice || std::string(slice) != "always-malloc") GTEST_SKIP() << "needs G_SLICE=always-malloc, as scripts/sanitized-tests sets";
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(surface);
    makeUnreferenced([cr] {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_text(layout, "Zandrel", -1);
        pango_cairo_show_layout(cr, layout);
        return layout;
    });
    EXPECT_TRUE(leakReported());
    g_object_unref(unhide<PangoLayout>());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace
