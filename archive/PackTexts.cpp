/*
 * Builds the packer's messages as strings and returns them; nothing is printed or kept here. Tr or
 * TrN fetches a sentence in the user's language and FormatText then fills its numbered places, so
 * the order of the arguments must match the numbers in the template. The functions whose names end
 * in Reason give only the part that stands behind a file's name, which EntryFileRefusedText puts
 * in front. The others return a whole message, except ModelsGoBackAsText, which is itself a
 * reason, and ReencodedText, which is the tail of a summary.
 */
#include "archive/PackTexts.h"

#include "archive/ExtractLog.h"
#include "archive/PackPlan.h"
#include "archive/PackProvenance.h"
#include "runtime/NumberText.h"

namespace quorvin {

// Only the frame is translated here. Reason goes in as it is, so a constant marked with TrNoop,
// such as kNotAnEntryName, has to pass through Tr before the call.
std::string PassedOverText(const std::string& File, const std::string& Reason) {
    return FormatText(Tr("{0}: passed over: {1}"), {File, Reason});
}

std::string ModelsGoBackAsText(const std::string& CutName) {
    return FormatText(Tr("models are put back as {0}, a 3D Studio model"), {CutName});
}

// Has no words of its own to translate; Reason must arrive already translated.
std::string EntryFileRefusedText(const std::string& File, const std::string& Reason) {
    return File + ": " + Reason;
}

// Records is used twice: as a number it picks the singular or plural sentence, as text it fills
// {0}. With 1 the text ends in "holds 1 record", with 12 in "holds 12 records".
std::string PastCountReason(std::int32_t Records) {
    return FormatText(TrN("the archive has no such entry (its table holds {0} record)",
                          "the archive has no such entry (its table holds {0} records)", Records),
                      {IntToStr(Records)});
}

std::string EmptyRecordReason(std::int32_t Index) {
    return FormatText(Tr("entry {0} is an empty record"), {IntToStr(Index)});
}

std::string WrongNameReason(std::int32_t Index, const std::string& Names) {
    return FormatText(Tr("entry {0} is unpacked as {1}"), {IntToStr(Index), Names});
}

std::string NoPayloadReason(std::int32_t Index, const std::string& Whole) {
    return FormatText(Tr("no payload was found behind the game's header of entry {0}: it is "
                         "unpacked whole, as {1}"),
                      {IntToStr(Index), Whole});
}

// "This file" has a meaning only behind the name of the file refused; Other is the second file
// that claims the entry.
std::string TwoFilesReason(const std::string& Other) {
    return FormatText(Tr("both this file and {0} differ from the same entry"), {Other});
}

// Size is 64 bits wide because the sizes reported here no longer fit a signed 32-bit number. The
// limit is spelled out in both sentences and must stay equal to kOffsetLimit, 1 << 31 =
// 2147483648.
std::string TooLargeText(const std::string& NewPak, std::int64_t Size) {
    return FormatText(TrN("{0}: the archive would be {1} byte long, past the format's limit of "
                          "2 GiB (2147483648 bytes)",
                          "{0}: the archive would be {1} bytes long, past the format's limit of "
                          "2 GiB (2147483648 bytes)",
                          Size),
                      {NewPak, IntToStr(Size)});
}

std::string TableCutShortText(const std::string& NewPak) {
    return FormatText(Tr("{0}: the original's table runs past its end; entries that do not fit "
                         "in place cannot be appended, which would lengthen the table"),
                      {NewPak});
}

// Index is the entry of the original that stands in the way of appending, not the one that was to
// be appended.
std::string EntryPastTheEndText(const std::string& Name, std::int32_t Index) {
    return FormatText(Tr("{0}: entry {1} runs past the end of the original: what is appended "
                         "there would become part of it, so entries that do not fit in place "
                         "cannot be appended"),
                      {Name, IntToStr(Index)});
}

std::string RecordInsideEntryText(const std::string& File, std::int32_t Index,
                                  const std::string& KeptName, std::int32_t Kept) {
    // The places take the kept entry's number before its name, the reverse of the parameters. File
    // "03.tga", Index 3, KeptName "05.wav" and Kept 5 give "03.tga: the record of entry 3 lies
    // inside the data of entry 5 (05.wav), ...".
    return FormatText(Tr("{0}: the record of entry {1} lies inside the data of entry {2} ({3}), "
                         "which would change with it"),
                      {File, IntToStr(Index), IntToStr(Kept), KeptName});
}

std::string ForeignFolderText(const std::string& Folder, const std::string& Original,
                              const TForeignEntry& Entry) {
    const std::string Log = Folder + PathDelim + kLogName;
    // An empty TableLine means that the table has no record at the logged offset, so there is
    // nothing to quote against the log's line.
    return Entry.TableLine.empty()
               ? FormatText(Tr("{0} was unpacked from another archive than {1}: its log has "
                               "\"{2}\", a record {1} does not have (--any-folder packs it all "
                               "the same)"),
                            {Log, Original, Entry.LogLine})
               : FormatText(Tr("{0} was unpacked from another archive than {1}: its log has "
                               "\"{2}\", where {1} holds \"{3}\" (--any-folder packs it all "
                               "the same)"),
                            {Log, Original, Entry.LogLine, Entry.TableLine});
}

// Both names are shown, since the same file can be reached under two different ones.
std::string SameFileText(const std::string& NewPak, const std::string& Original) {
    return FormatText(Tr("{0}: it is the original archive {1}: give another name"),
                      {NewPak, Original});
}

std::string NewIsInputText(const std::string& NewPak, const std::string& File) {
    return FormatText(Tr("{0}: it is {1}, a file the pack reads: give another name"),
                      {NewPak, File});
}

std::string NewIsFolderText(const std::string& NewPak, const std::string& Folder) {
    return FormatText(Tr("{0}: it is the folder {1}: give another name"), {NewPak, Folder});
}

// Picks a whole sentence for each kind, with and without a link, so that a translation never has
// to be joined from pieces. Text is translated inside the switch and its one place is filled at
// the end.
std::string NewNotAFileText(const std::string& NewPak, TFileKind Kind, bool Linked) {
    std::string Text;
    switch (Kind) {
    case TFileKind::Folder:
        Text = Linked ? Tr("{0}: is a link to a folder, not to a file: give a file name for the "
                           "new archive")
                      : Tr("{0}: is a folder, not a file: give a file name for the new archive");
        break;
    case TFileKind::Device:
        Text = Linked ? Tr("{0}: is a link to a device, not to a file: give a file name for the "
                           "new archive")
                      : Tr("{0}: is a device, not a file: give a file name for the new archive");
        break;
    case TFileKind::Pipe:
        Text = Linked ? Tr("{0}: is a link to a named pipe, not to a file: give a file name for "
                           "the new archive")
                      : Tr("{0}: is a named pipe, not a file: give a file name for the new "
                           "archive");
        break;
    case TFileKind::Socket:
        Text = Linked ? Tr("{0}: is a link to a socket, not to a file: give a file name for the "
                           "new archive")
                      : Tr("{0}: is a socket, not a file: give a file name for the new archive");
        break;
    // Takes every kind not listed above, an ordinary file included, and would call that "not a
    // file" too: the caller must have ruled it out.
    default:
        Text = Linked ? Tr("{0}: is a link to something that is not a file: give a file name "
                           "for the new archive")
                      : Tr("{0}: is not a file: give a file name for the new archive");
        break;
    }
    return FormatText(Text, {NewPak});
}

// Size is that of the record in the result, not FileSize, which leaves out the game's header kept
// in front of a cut file.
std::string ReplacementText(const TReplacement& Replacement) {
    const std::string Index = IntToStr(Replacement.Index);
    const std::string Size = IntToStr(Replacement.Size);
    if (Replacement.Placement == TPlacement::InPlace) {
        return FormatText(TrN("{0}: entry {1}, {2} byte, in place",
                              "{0}: entry {1}, {2} bytes, in place", Replacement.Size),
                          {Replacement.Path, Index, Size});
    }
    // The offset is shown only here, as an entry put in place keeps its old one. It is written in
    // decimal, unlike in the log: 8000, not 00001F40.
    return FormatText(TrN("{0}: entry {1}, {2} byte, appended at {3}",
                          "{0}: entry {1}, {2} bytes, appended at {3}", Replacement.Size),
                      {Replacement.Path, Index, Size, IntToStr(Replacement.Offset)});
}

std::string PackSummaryText(std::int32_t InPlace, std::int32_t Appended, bool DryRun) {
    const std::int32_t Replaced = InPlace + Appended;
    // With nothing to replace, a real run still makes a new archive, a plain copy, and the text
    // says so; a dry run makes none.
    if (Replaced == 0) {
        return DryRun ? Tr("no file differs from its entry: nothing would be replaced")
                      : Tr("no file differs from its entry: the new archive is a copy of the "
                           "original");
    }
    // Filled first and set into the sentence as {1}, so the plural there depends on the total
    // alone. InPlace 2 and Appended 1 give "3 entries replaced (2 in place, 1 appended)".
    const std::string Places =
        FormatText(Tr("{0} in place, {1} appended"), {IntToStr(InPlace), IntToStr(Appended)});
    return DryRun
               ? FormatText(TrN("{0} entry would be replaced ({1}); nothing written",
                                "{0} entries would be replaced ({1}); nothing written", Replaced),
                            {IntToStr(Replaced), Places})
               : FormatText(TrN("{0} entry replaced ({1})", "{0} entries replaced ({1})", Replaced),
                            {IntToStr(Replaced), Places});
}

} // namespace quorvin

namespace quorvin {

// Starts with "; " because it is added behind the summary, and is empty for no files, so it can be
// added in either case.
std::string ReencodedText(const std::vector<std::string>& Files) {
    if (Files.empty()) {
        return "";
    }
    std::string Names;
    for (const std::string& File : Files) {
        // The separator goes in front of each name but the first: "3.tga" and "5.tga" become
        // "3.tga, 5.tga".
        Names += (Names.empty() ? "" : ", ") + File;
    }
    // The count only chooses between "its entry's" and "their entries'"; the text shows the names,
    // not the number.
    const auto Count = static_cast<std::int64_t>(Files.size());
    return FormatText(TrN("; {0} written in its entry's own kind",
                          "; {0} written in their entries' own kind", Count),
                      {Names});
}

} // namespace quorvin
