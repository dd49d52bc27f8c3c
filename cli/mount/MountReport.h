#pragma once

// What the mount says while it runs, each thing once: on standard error in the foreground, in the
// system log once the program has gone to the background, where standard error is gone.

#include <mutex>
#include <set>
#include <string>

namespace quorvin {

class TMountReport {
public:
    // Says Text, unless it was said before.
    void Once(const std::string& Text);

    // From now on, what is said goes to the system log.
    void ToSystemLog();

private:
    std::mutex FLock;
    std::set<std::string> FSaid;
    bool FToSystemLog = false;
};

} // namespace quorvin
