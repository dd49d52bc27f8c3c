/*
 * Prints the survey of an archive's table as rows of text, aligned for a reader or tab-separated
 * for a script. PrintListing turns each record into an array of fields with FieldsOf, measures
 * them for the aligned form, then makes the rows again and gathers them in a buffer that goes out
 * in blocks. The numbers of TColumn index the headings, the alignment flags, the widths and the
 * fields alike, so a new column has to be added to each in the same place.
 */
#include "cli/Listing.h"

#include "archive/TableSurvey.h"
#include "cli/DamageText.h"
#include "runtime/NumberText.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <array>
#include <string>

namespace quorvin {

namespace {

enum TColumn { kIndex, kName, kType, kRecord, kOffset, kSize, kState, kColumns };

constexpr std::array<const char*, kColumns> kHeadings = {
    TrNoop("Index"),   TrNoop("Name"), TrNoop("Type"), TrNoop("Record"),
    TrNoop("Data at"), TrNoop("Size"), TrNoop("State")};
// Names and states are text, read from the left; numbers line up on the right.
constexpr std::array<bool, kColumns> kLeftAligned = {false, true, false, false, false, false, true};

// The tab-separated form is read by scripts, and keeps these words in English whatever the
// user's language; the aligned one is read by people, in theirs.
const char* StateWord(TEntryState State) {
    switch (State) {
    case TEntryState::Ok:
        return TrNoop("ok");
    case TEntryState::Empty:
        return TrNoop("empty");
    case TEntryState::NoData:
        return TrNoop("no data");
    case TEntryState::Cut:
        return TrNoop("cut");
    case TEntryState::BadOffset:
        return TrNoop("bad offset");
    }
    return "";
}

// The columns a field takes on a terminal: one for each character, whatever its UTF-8 length.
std::size_t Width(const std::string& Field) {
    return static_cast<std::size_t>(std::count_if(Field.begin(), Field.end(), [](char Byte) {
        // Bytes of the form 10xxxxxx continue a character and are not counted: the two bytes C3 A9
        // of an accented e give a width of 1.
        return (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
    }));
}

using TFields = std::array<std::string, kColumns>;

TFields FieldsOf(const TTableSurvey& Survey, const TRecordView& View, TListForm Form,
                 const std::vector<std::string>* Names) {
    // Names is indexed by the record's index, so it has to hold an element for every record shown,
    // the empty ones too.
    const std::string Name = Names != nullptr ? (*Names)[static_cast<std::size_t>(View.Index)]
                                              : OutputName(Survey, View);
    const char* Word = StateWord(View.Extent.State);
    std::string State = Form == TListForm::Aligned ? Tr(Word) : Word;
    // Only the aligned form gives the stored bytes here; the tab-separated one has them for every
    // record in a last field of its own.
    if (View.Extent.State == TEntryState::Cut && Form == TListForm::Aligned) {
        State += " " + FormatText(Tr("(holds {0})"), {IntToStr(View.Extent.Stored)});
    }
    // In the order of TColumn. A record without a name gets a dash, so that the column is not
    // blank.
    return {IntToStr(View.Index),
            Name.empty() ? "-" : Name,
            IntToHex(static_cast<std::uint32_t>(View.Record.Code), 2),
            IntToStr(View.RecordOffset),
            IntToStr(View.Record.Offset),
            IntToStr(View.Record.Size),
            State};
}

void AppendAligned(std::string& Line, const TFields& Fields,
                   const std::array<std::size_t, kColumns>& Widths) {
    for (int Column = 0; Column < kColumns; ++Column) {
        const std::string& Field = Fields[Column];
        // The min keeps the unsigned difference from wrapping should a field be wider than its
        // column. "42" in a column of 5 gets 3 blanks.
        const std::size_t Pad = Widths[Column] - std::min(Widths[Column], Width(Field));
        if (Column > 0) {
            Line += "  ";
        }
        if (!kLeftAligned[Column]) {
            Line.append(Pad, ' ');
        }
        Line += Field;
        // The last column is not padded, so that no blanks are added at the end of a line.
        if (kLeftAligned[Column] && Column + 1 < kColumns) {
            Line.append(Pad, ' ');
        }
    }
    Line += '\n';
}

std::string KindText(TArchiveKind Kind) {
    switch (Kind) {
    case TArchiveKind::Sound:
        return Tr("sound archive");
    case TArchiveKind::Texture:
        return Tr("texture archive");
    case TArchiveKind::Model:
        return Tr("model archive");
    }
    return "";
}

// Pattern, chosen by Count, with the number in it.
std::string Counted(const std::string& Pattern, std::int64_t Count) {
    return FormatText(Pattern, {IntToStr(Count)});
}

std::string SummaryLine(const TTableSurvey& Survey) {
    // Each count is worded by itself because each needs its own plural form: 1 and 3 give "1 live
    // entry" and "3 empty records". The outer pattern then only joins the finished parts.
    std::string Line = FormatText(
        Tr("{0}: {1}, {2}, {3}, {4}"),
        {KindText(Survey.Header.Kind),
         Counted(TrN("{0} live entry", "{0} live entries", Survey.Live), Survey.Live),
         Counted(TrN("{0} empty record", "{0} empty records", Survey.Empty), Survey.Empty),
         Counted(Tr("{0} damaged"), Survey.Damaged),
         Counted(TrN("{0} byte", "{0} bytes", Survey.Bytes), Survey.Bytes)});
    const TDamage Damage = Survey.Damage();
    // At most one note is added, and a negative count goes first. For TableEndsAfter 0 is a real
    // value, a table that ends after record 0; only a negative one adds nothing.
    if (Damage.NegativeCount < 0) {
        Line += "; " + NegativeCountText(Damage.NegativeCount);
    } else if (Damage.TableEndsAfter >= 0) {
        Line += "; " + TableCutText(Damage.TableEndsAfter, Survey.Header.Count);
    }
    return Line + "\n";
}

// The text goes out in blocks of this size or a little more.
constexpr std::size_t kBlock = 64 * 1024;

void Flush(std::FILE* Out, std::string& Text) {
    // The result is not looked at: a failed write sets the stream's error flag, which stays set
    // for the caller to test, as FinishOutput does for standard output.
    std::fwrite(Text.data(), 1, Text.size(), Out);
    Text.clear();
}

} // namespace

void PrintListing(std::FILE* Out, const TTableSurvey& Survey, TListForm Form,
                  const std::vector<std::string>* Names) {
    // Every row is made twice, once to measure and once to print, rather than held: a table of
    // a million records would otherwise cost hundreds of megabytes.
    std::array<std::size_t, kColumns> Widths{};
    if (Form == TListForm::Aligned) {
        for (int Column = 0; Column < kColumns; ++Column) {
            // The translated headings are measured, as those are what is printed; a column of
            // short numbers stays as wide as its title.
            Widths[Column] = Width(Tr(kHeadings[Column]));
        }
        for (const TRecordView& View : Survey.Records) {
            // The arguments have to match those of the printing loop below, or the widths would
            // belong to other texts.
            const TFields Fields = FieldsOf(Survey, View, Form, Names);
            for (int Column = 0; Column < kColumns; ++Column) {
                Widths[Column] = std::max(Widths[Column], Width(Fields[Column]));
            }
        }
    }

    std::string Text;
    if (Form == TListForm::Aligned) {
        TFields Headings;
        std::transform(kHeadings.begin(), kHeadings.end(), Headings.begin(),
                       [](const char* Heading) { return Tr(Heading); });
        AppendAligned(Text, Headings, Widths);
    }
    for (const TRecordView& View : Survey.Records) {
        const TFields Fields = FieldsOf(Survey, View, Form, Names);
        if (Form == TListForm::Aligned) {
            AppendAligned(Text, Fields, Widths);
        } else {
            // A tab follows each of the seven fields, so the stored byte count added after them is
            // the eighth.
            for (const std::string& Field : Fields) {
                Text += Field;
                Text += '\t';
            }
            Text += IntToStr(View.Extent.Stored);
            Text += '\n';
        }
        // Tested after a whole row, so a block exceeds kBlock by less than one row.
        if (Text.size() >= kBlock) {
            Flush(Out, Text);
        }
    }
    if (Form == TListForm::Aligned) {
        Text += SummaryLine(Survey);
    }
    // Sends what is left. Without records that is the headings and the summary in the aligned
    // form, and nothing in the other.
    Flush(Out, Text);
}

} // namespace quorvin
