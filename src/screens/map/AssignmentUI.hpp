#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/display/Container.hpp"

namespace zandrel {

class AssignmentTab;

// The assignment board under the map's status bar: one tab per difficulty,
// easy to difficult from left to right, each showing the current assignment.
// Its origin is the middle of the board's top edge. It takes no input.
class AssignmentUI : public rt::Container {
public:
    static constexpr const char* ART_BACK = "AssignmentBack";  // frames 1 to 3: easy, moderate, difficult
    static constexpr int TAB_COUNT = 3;
    // The ink backing: its colour and opacity, its margin round the tabs and
    // its corner radius, both in tab heights; its top corners hide under the bar.
    static constexpr struct {
        uint32_t rgb;
        double alpha, pad, corner;
    } BACKING{.rgb = 0x2B2140, .alpha = 0.92, .pad = 0.05, .corner = 0.16};

    // Reads the current assignments at once.
    AssignmentUI();

    void remove();
    const std::vector<std::shared_ptr<AssignmentTab>>& tabs() const { return _tabs; }

private:
    std::vector<std::shared_ptr<AssignmentTab>> _tabs;
};

}  // namespace zandrel
