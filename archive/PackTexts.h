#pragma once

// Every word the packer says about a file of the folder, a refusal or an entry put back, in one
// place, in the user's language; the reasons kept as constants are marked for the catalogue and
// read through Tr where they are used.

#include "runtime/FileSystem.h"
#include "runtime/Translation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvin {

// A file of the folder that goes nowhere: "FILE: passed over: REASON".
std::string PassedOverText(const std::string& File, const std::string& Reason);
inline constexpr const char* kNotAnEntryName = TrNoop("not named after an entry");
inline constexpr const char* kNotAFile = TrNoop("not a file");
// A glTF file the unpacker made of a model: "models are put back as 07.3ds".
std::string ModelsGoBackAsText(const std::string& CutName);

// A file named after an entry that the original does not have, or cannot take: "FILE: REASON".
std::string EntryFileRefusedText(const std::string& File, const std::string& Reason);
std::string PastCountReason(std::int32_t Records);
std::string EmptyRecordReason(std::int32_t Index);
// The name has the entry's number, but not the extension or the width the unpacker gives it.
std::string WrongNameReason(std::int32_t Index, const std::string& Names);
std::string NoPayloadReason(std::int32_t Index, const std::string& Whole);
std::string TwoFilesReason(const std::string& Other);
inline constexpr const char* kEmptyFileReason =
    TrNoop("an empty file makes the record empty: the entry would be gone");

// The result would reach past what a 32-bit offset reaches.
std::string TooLargeText(const std::string& NewPak, std::int64_t Size);
// Appending to an archive whose table runs past its end would lengthen the table.
std::string TableCutShortText(const std::string& NewPak);
// An entry of the original that runs past its end, which an entry appended would lengthen.
std::string EntryPastTheEndText(const std::string& Name, std::int32_t Index);
// The record of a replaced entry lies inside the data of an entry that is kept.
std::string RecordInsideEntryText(const std::string& File, std::int32_t Index,
                                  const std::string& KeptName, std::int32_t Kept);
// FOLDER's Extract.log says its files came from another archive than ORIGINAL.
struct TForeignEntry;
std::string ForeignFolderText(const std::string& Folder, const std::string& Original,
                              const TForeignEntry& Entry);
// ORIGINAL and NEW are the same file.
std::string SameFileText(const std::string& NewPak, const std::string& Original);
// NEW is a file of the folder that the pack reads, or the folder itself.
std::string NewIsInputText(const std::string& NewPak, const std::string& File);
std::string NewIsFolderText(const std::string& NewPak, const std::string& Folder);
// NEW, or what its link leads to, is there already and is no file: a folder, a device, a pipe.
std::string NewNotAFileText(const std::string& NewPak, TFileKind Kind, bool Linked);
// An entry put back: "FILE: entry N, SIZE bytes, in place" or "..., appended at OFFSET".
struct TReplacement;
std::string ReplacementText(const TReplacement& Replacement);
// What a pack did, or would do.
std::string PackSummaryText(std::int32_t InPlace, std::int32_t Appended, bool DryRun);
// The end of the summary that names the TGA files written in their entries' own kind, not as they
// are: "; 3.tga written in its entry's own kind"; "" for none.
std::string ReencodedText(const std::vector<std::string>& Files);

// A file of the folder that changed between the look at it and the copy of it.
inline constexpr const char* kFileChangedReason =
    TrNoop("It changed while the archive was written");

} // namespace quorvin
