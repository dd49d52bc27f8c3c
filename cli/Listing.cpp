#include "cli/Listing.h"

#include "archive/TableSurvey.h"
#include "cli/DamageText.h"
#include "runtime/NumberText.h"

#include <algorithm>
#include <array>
#include <string>

namespace quorvin {

namespace {

enum TColumn { kIndex, kName, kType, kRecord, kOffset, kSize, kState, kColumns };

constexpr std::array<const char*, kColumns> kHeadings = {"Index",   "Name", "Type", "Record",
                                                         "Data at", "Size", "State"};
// Names and states are text, read from the left; numbers line up on the right.
constexpr std::array<bool, kColumns> kLeftAligned = {false, true, false, false, false, false, true};

const char* StateWord(TEntryState State) {
    switch (State) {
    case TEntryState::Ok:
        return "ok";
    case TEntryState::Empty:
        return "empty";
    case TEntryState::NoData:
        return "no data";
    case TEntryState::Cut:
        return "cut";
    case TEntryState::BadOffset:
        return "bad offset";
    }
    return "";
}

using TFields = std::array<std::string, kColumns>;

TFields FieldsOf(const TTableSurvey& Survey, const TRecordView& View, TListForm Form) {
    const std::string Name = OutputName(Survey, View);
    std::string State = StateWord(View.Extent.State);
    if (View.Extent.State == TEntryState::Cut && Form == TListForm::Aligned) {
        State += " (holds " + IntToStr(View.Extent.Stored) + ")";
    }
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
        const std::size_t Pad = Widths[Column] - std::min(Widths[Column], Field.size());
        if (Column > 0) {
            Line += "  ";
        }
        if (!kLeftAligned[Column]) {
            Line.append(Pad, ' ');
        }
        Line += Field;
        if (kLeftAligned[Column] && Column + 1 < kColumns) {
            Line.append(Pad, ' ');
        }
    }
    Line += '\n';
}

std::string Counted(std::int64_t Count, const char* One, const char* Many) {
    return IntToStr(Count) + " " + (Count == 1 ? One : Many);
}

std::string SummaryLine(const TTableSurvey& Survey) {
    std::string Line = std::string(KindName(Survey.Header.Kind)) +
                       " archive: " + Counted(Survey.Live, "live entry", "live entries") + ", " +
                       Counted(Survey.Empty, "empty record", "empty records") + ", " +
                       IntToStr(Survey.Damaged) + " damaged, " +
                       Counted(Survey.Bytes, "byte", "bytes");
    const TDamage Damage = Survey.Damage();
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
    std::fwrite(Text.data(), 1, Text.size(), Out);
    Text.clear();
}

} // namespace

void PrintListing(std::FILE* Out, const TTableSurvey& Survey, TListForm Form) {
    // Every row is made twice, once to measure and once to print, rather than held: a table of
    // a million records would otherwise cost hundreds of megabytes.
    std::array<std::size_t, kColumns> Widths{};
    if (Form == TListForm::Aligned) {
        for (int Column = 0; Column < kColumns; ++Column) {
            Widths[Column] = std::string(kHeadings[Column]).size();
        }
        for (const TRecordView& View : Survey.Records) {
            const TFields Fields = FieldsOf(Survey, View, Form);
            for (int Column = 0; Column < kColumns; ++Column) {
                Widths[Column] = std::max(Widths[Column], Fields[Column].size());
            }
        }
    }

    std::string Text;
    if (Form == TListForm::Aligned) {
        TFields Headings;
        std::copy(kHeadings.begin(), kHeadings.end(), Headings.begin());
        AppendAligned(Text, Headings, Widths);
    }
    for (const TRecordView& View : Survey.Records) {
        const TFields Fields = FieldsOf(Survey, View, Form);
        if (Form == TListForm::Aligned) {
            AppendAligned(Text, Fields, Widths);
        } else {
            for (const std::string& Field : Fields) {
                Text += Field;
                Text += '\t';
            }
            Text += IntToStr(View.Extent.Stored);
            Text += '\n';
        }
        if (Text.size() >= kBlock) {
            Flush(Out, Text);
        }
    }
    if (Form == TListForm::Aligned) {
        Text += SummaryLine(Survey);
    }
    Flush(Out, Text);
}

} // namespace quorvin
