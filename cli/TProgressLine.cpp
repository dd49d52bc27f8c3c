/*
 * Draws a progress bar over itself on one line: Show redraws a hidden bar at once, but a visible
 * one no sooner than 100 ms after its last drawing.
 */
#include "cli/TProgressLine.h"

#include <string>

namespace quorvin {

namespace {

constexpr int kBarWidth = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

} // namespace

void TProgressLine::Reset(std::int32_t Max, std::string Unit) {
    FMax = Max;
    FUnit = std::move(Unit);
    FPosition = 0;
    if (FEnabled) {
        Redraw();
    }
}

void TProgressLine::Show(std::int32_t Index) {
    FPosition = Index;
    if (FEnabled && (!FVisible || std::chrono::steady_clock::now() - FDrawnAt >= kRedrawInterval)) {
        Redraw();
    }
}

void TProgressLine::Hide() {
    if (FVisible) {
        std::fputs("\r\033[K", FStream);
        FVisible = false;
    }
}

void TProgressLine::Redraw() {
    if (!FEnabled) {
        return;
    }
    const double Share = FMax > 0 ? static_cast<double>(FPosition) / FMax : 0.0;
    // Position 5 of 8 fills 25 of 40 places and shows 62%, both rounded down. FPosition has to
    // stay within 0 to FMax, or one of the two string lengths can turn negative.
    const int Filled = static_cast<int>(Share * kBarWidth);
    const std::string Bar = std::string(Filled, '#') + std::string(kBarWidth - Filled, '.');
    std::fprintf(FStream, "\r[%s] %3d%%  %d/%d %s\033[K", Bar.c_str(),
                 static_cast<int>(Share * 100), FPosition, FMax, FUnit.c_str());
    std::fflush(FStream);
    FVisible = true;
    FDrawnAt = std::chrono::steady_clock::now();
}

} // namespace quorvin
