#pragma once

// Faults made on purpose, disarmed however a test ends, and the text of the error an action ends
// with.

#include "runtime/Sys.h"
#include "runtime/TError.h"

#include <string>
#include <utility>
#include <vector>

namespace quorvin::test {

// Arms Faults for as long as it lives.
class TFaultGuard {
public:
    explicit TFaultGuard(std::vector<sys::TFault> Faults) { sys::InjectFaults(std::move(Faults)); }
    TFaultGuard(const TFaultGuard&) = delete;
    TFaultGuard& operator=(const TFaultGuard&) = delete;
    ~TFaultGuard() { sys::InjectFaults({}); }
};

// The text of the error Action ends with, or "(no error)".
std::string ErrorOf(const auto& Action) {
    try {
        Action();
    } catch (const TError& Error) {
        return Error.what();
    }
    return "(no error)";
}

} // namespace quorvin::test
