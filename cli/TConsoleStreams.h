#pragma once

// The standard streams as the command line needs them: bytes in, bytes out (no translation of
// line ends anywhere), and what each stream is attached to. On a Windows console the text is
// UTF-8 and the progress bar's escape sequences are understood while the program runs; the
// console gets its own settings back at the end. Platform sides: posix/ and win32/.

#include <cerrno>

namespace quorvin {

class TConsoleStreams {
public:
    TConsoleStreams();
    TConsoleStreams(const TConsoleStreams&) = delete;
    TConsoleStreams& operator=(const TConsoleStreams&) = delete;
    ~TConsoleStreams();

    // Standard output is a terminal.
    bool OutIsTerminal() const noexcept { return FOutIsTerminal; }
    // Standard error is a terminal that can draw the progress bar.
    bool ErrShowsProgress() const noexcept { return FErrShowsProgress; }

    // From here on a stream whose reader has gone (a pipe into `head`, closed after the lines it
    // wanted) makes its writes fail instead of ending the process: a run goes on to its end.
    static void OutliveClosedReaders() noexcept;

    // Whether a write to a stream failed, with Errno, because its reader has gone.
    static bool ReaderHasGone(int Errno) noexcept;

    // Whether a write to standard output failed, with Errno, because the output has nowhere to go:
    // its reader has gone, or the program was started without it (`>&-`). Asked right after the
    // write, as ReaderHasGone is.
    static bool OutputHasGone(int Errno) noexcept { return ReaderHasGone(Errno) || Errno == EBADF; }

private:
    bool FOutIsTerminal = false;
    bool FErrShowsProgress = false;
#ifdef _WIN32
    // What the console had before, to give back.
    unsigned FSavedCodePage = 0;
    unsigned long FSavedErrMode = 0;
    bool FErrModeChanged = false;
#endif
};

} // namespace quorvin
