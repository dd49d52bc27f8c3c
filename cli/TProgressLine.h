#pragma once

// A progress bar drawn on one line of a terminal, redrawn at most ten times a second while it
// stays on the screen.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quorvin {

class TProgressLine {
public:
    // Draws nothing at all unless Enabled (the stream is a terminal).
    TProgressLine(std::FILE* Stream, bool Enabled) : FStream(Stream), FEnabled(Enabled) {}

    // Unit names what is counted, in the words of the count's end ("entries", "MiB").
    void Reset(std::int32_t Max, std::string Unit);
    // The run stands at entry Index of Max.
    void Show(std::int32_t Index);
    // Takes the bar off the screen, so that other text can use the line.
    void Hide();
    // Draws the bar now, whatever the time since the last drawing.
    void Redraw();

    bool Visible() const noexcept { return FVisible; }

private:
    std::FILE* FStream;
    bool FEnabled;
    bool FVisible = false;
    std::int32_t FMax = 0;
    std::int32_t FPosition = 0;
    std::string FUnit;
    std::chrono::steady_clock::time_point FDrawnAt;
};

} // namespace quorvin
