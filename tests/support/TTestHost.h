#pragma once

// A host for unpacking runs in tests: it records every call the run makes of it, and can ask
// for a stop from inside ShowProgress the way a press of the stop button does.

#include "archive/TPakUnpacker.h"
#include "runtime/ProgressRange.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvin::test {

class TTestHost : public TPakUnpacker {
public:
    TTestHost() { FStopped = false; }

    std::vector<std::string> Errors;
    std::vector<std::int32_t> Resets;
    std::vector<std::pair<std::int32_t, std::string>> Progress;
    // The entries reported complete, with what the archive held of each.
    std::vector<TWrittenEntry> Written;
    // Each report of a table cut short: the whole records, and the count.
    std::vector<std::pair<std::int32_t, std::int32_t>> TableCuts;

    // ShowProgress for this index asks the run to stop.
    std::optional<std::int32_t> StopAt;
    // Runs in ShowProgress, with the index shown: where another program may act during a run.
    std::function<void(std::int32_t)> WhileShown;

    // For each call of LetEventsRun, the index of the entry being copied.
    std::vector<std::int32_t> EventRuns;
    // This call of LetEventsRun (counted from 0) asks the run to stop.
    std::optional<std::size_t> StopAtEventRun;

    std::int32_t FileCount() const { return FFileCount; }
    std::int32_t Digits() const { return FDigits; }
    bool Stopped() const { return FStopped; }

protected:
    void ShowError(const std::string& Msg) override { Errors.push_back(Msg); }

    void ResetProgress(std::int32_t Max) override {
        CheckProgressRange(0, Max);
        Resets.push_back(Max);
    }

    void ShowProgress(std::int32_t Index, const std::string& Path) override {
        Progress.emplace_back(Index, Path);
        if (StopAt == Index) {
            FStopped = true;
        }
        if (WhileShown) {
            WhileShown(Index);
        }
    }

    void ShowWritten(const TWrittenEntry& Entry) override { Written.push_back(Entry); }

    void ShowTableCut(std::int32_t Records, std::int32_t Count) override {
        TableCuts.emplace_back(Records, Count);
    }

    void LetEventsRun() override {
        if (StopAtEventRun == EventRuns.size()) {
            FStopped = true;
        }
        EventRuns.push_back(Progress.empty() ? -1 : Progress.back().first);
    }
};

} // namespace quorvin::test
