#pragma once

// An open file descriptor that closes itself. Default-constructed or moved-from, it holds none.

#include <utility>

namespace quorvin {

class TFileHandle {
public:
    TFileHandle() = default;
    explicit TFileHandle(int Fd) noexcept : FFd(Fd) {}
    TFileHandle(TFileHandle&& Other) noexcept : FFd(std::exchange(Other.FFd, -1)) {}
    TFileHandle& operator=(TFileHandle&& Other) noexcept {
        if (this != &Other) {
            Close();
            FFd = std::exchange(Other.FFd, -1);
        }
        return *this;
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    ~TFileHandle() { Close(); }

    int Get() const noexcept { return FFd; }
    explicit operator bool() const noexcept { return FFd >= 0; }

    // Closes the descriptor; 0, or the error number of a failed close (the descriptor is gone
    // either way).
    int Close() noexcept;

private:
    int FFd = -1;
};

} // namespace quorvin
