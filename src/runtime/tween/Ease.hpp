#pragma once

namespace rt {

enum class Ease {
    Linear,
    QuadIn,
    QuadOut,  // the default
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    BackIn,
    BackOut,
    BackInOut,
};

// The eased progress for a linear progress t in [0, 1].
double ease(Ease e, double t);

}  // namespace rt
