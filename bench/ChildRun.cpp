/*
 * Runs a program as a child process and measures it, and reads this process's own figures from
 * getrusage and /proc. RunChild blocks until the child has ended and takes its usage from the same
 * wait4 call that collects its status. CpuSeconds turns that usage, and this process's own, into
 * seconds.
 */
#include "bench/ChildRun.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace quorvin {

namespace {

double CpuSeconds(const struct rusage& Usage) {
    // tv_usec counts millionths: 2 s and 500000 make 2.5.
    const auto Seconds = [](const timeval& Time) { return Time.tv_sec + Time.tv_usec * 1e-6; };
    return Seconds(Usage.ru_utime) + Seconds(Usage.ru_stime);
}

} // namespace

TChildUsage RunChild(const std::string& Program, const std::vector<std::string>& Args) {
    // Everything the child needs is made before the fork: it only redirects and execs.
    std::vector<char*> Argv;
    // The casts only satisfy execv's signature, which leaves the strings unchanged. The pointers
    // borrow from Program and Args, which outlive the call.
    Argv.push_back(const_cast<char*>(Program.c_str()));
    for (const std::string& Arg : Args) {
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    }
    // execv finds the end of the arguments by this null.
    Argv.push_back(nullptr);

    // Taken before the fork, so Seconds includes starting the program.
    const auto Start = std::chrono::steady_clock::now();
    const pid_t Child = ::fork();
    if (Child < 0) {
        throw std::system_error(errno, std::generic_category(), "Cannot fork");
    }
    if (Child == 0) {
        const int Null = ::open("/dev/null", O_WRONLY);
        if (Null >= 0) {
            ::dup2(Null, STDOUT_FILENO);
        }
        ::execv(Program.c_str(), Argv.data());
        ::_exit(127);
    }

    int WaitStatus = 0;
    struct rusage Usage {};
    // A signal handled here may interrupt the wait while the child still runs, so EINTR waits
    // again.
    while (::wait4(Child, &WaitStatus, 0, &Usage) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "Cannot wait for " + Program);
        }
    }
    TChildUsage Result;
    Result.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    // A child killed by signal 9 gives 137; one whose exec failed gives 127, from the _exit above.
    Result.Status = WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : 128 + WTERMSIG(WaitStatus);
    Result.PeakKiB = Usage.ru_maxrss;
    Result.CpuSeconds = CpuSeconds(Usage);
    return Result;
}

double OwnCpuSeconds() {
    struct rusage Usage {};
    ::getrusage(RUSAGE_SELF, &Usage);
    return CpuSeconds(Usage);
}

std::string ProgramFolder() {
    char Path[PATH_MAX];
    // readlink adds no terminating null, so the string is built from Length.
    const ssize_t Length = ::readlink("/proc/self/exe", Path, sizeof Path - 1);
    if (Length <= 0) {
        return ".";
    }
    const std::string Exe(Path, static_cast<std::size_t>(Length));
    const auto Slash = Exe.rfind('/');
    return Slash == std::string::npos ? "." : Exe.substr(0, Slash);
}

long AnonymousKiB() {
    std::ifstream Status("/proc/self/status");
    std::string Key;
    while (Status >> Key) {
        if (Key == "RssAnon:") {
            long KiB = 0;
            Status >> KiB;
            return KiB;
        }
        // Skips the rest of the line, so that Key is always a line's first word and never a value.
        Status.ignore(INT_MAX, '\n');
    }
    return 0;
}

} // namespace quorvin
