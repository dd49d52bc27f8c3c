#pragma once

// Another program run to its end, with what the system says it cost.

#include <string>
#include <vector>

namespace quorvin {

struct TChildUsage {
    // The exit status, or 128 + the signal that ended it.
    int Status = 0;
    double Seconds = 0;
    // The processor time it took, user and system.
    double CpuSeconds = 0;
    // The child's peak resident set (ru_maxrss of wait4).
    long PeakKiB = 0;
};

// Runs Program with Args (fork, exec, wait4), standard output thrown away.
TChildUsage RunChild(const std::string& Program, const std::vector<std::string>& Args);

// The processor time this process has taken so far, user and system, all its threads.
double OwnCpuSeconds();

// The folder of the running program.
std::string ProgramFolder();

// The anonymous resident memory of this process. A forked child starts out holding it, so a
// child's ru_maxrss is never below this figure.
long AnonymousKiB();

} // namespace quorvin
