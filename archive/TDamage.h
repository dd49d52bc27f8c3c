#pragma once

// What an archive's header and table promise but its file does not hold, as a run meets it and as
// a survey of the table foresees it: the one record of damage every front end reads.

#include <cstdint>

namespace quorvin {

struct TDamage {
    // Files written short of their record's size, or empty for an offset outside the archive.
    std::int32_t IncompleteFiles = 0;
    // The table ended before its count: the records it held whole. -1 while it did not.
    std::int32_t TableEndsAfter = -1;
    // The header's entry count where it is negative, 0 otherwise. Such a count passes the header
    // test, but no progress display takes it: a run ends there, before anything is made.
    std::int32_t NegativeCount = 0;

    bool Any() const { return IncompleteFiles > 0 || TableEndsAfter >= 0 || NegativeCount < 0; }
};

} // namespace quorvin
