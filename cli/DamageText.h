#pragma once

// The command line's words for damage: what a run, a listing or a test of an archive says about a
// record that promises more than the archive holds, and about a table cut short; and for an entry
// whose header could not be cut off.

#include "archive/ArchiveHeader.h"
#include "archive/EntryExtent.h"
#include "archive/PakFormat.h"

#include <cstdint>
#include <string>

namespace quorvin {

// "0.wav holds 5 of 2147483647 bytes: the archive ends first", or "3.wav is empty: its data
// offset -5 lies outside the archive". Only for a damaged extent.
std::string DamageText(const std::string& Name, const TEntryRecord& Record,
                       const TEntryExtent& Extent);

// "the table ends after record 17 of 250: the archive is cut short".
std::string TableCutText(std::int32_t Records, std::int32_t Count);

// "3.10 holds no TGA image: written whole", for an entry whose header could not be cut off.
std::string NoPayloadText(const std::string& Name, TArchiveKind Kind);

// "entry 3 was not converted: a colour map index 300 lies past the map's 256 entries; written as
// 3.tga", for a payload written as it is because it could not be converted.
std::string NotConvertedText(std::int32_t Index, const std::string& Name, TArchiveKind Kind,
                             const std::string& Reason);

// "the archive's entry count is negative (-1)".
std::string NegativeCountText(std::int32_t Count);

} // namespace quorvin
