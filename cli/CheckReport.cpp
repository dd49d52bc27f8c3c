#include "cli/CheckReport.h"

#include "archive/TableSurvey.h"
#include "cli/DamageText.h"
#include "runtime/NumberText.h"

#include <string>
#include <vector>

namespace quorvin {

namespace {

void PrintLine(std::FILE* Out, const std::string& Line) {
    std::fputs(Line.c_str(), Out);
    std::fputc('\n', Out);
}

std::string Counted(std::int64_t Count, const char* One, const char* Many) {
    return IntToStr(Count) + " " + (Count == 1 ? One : Many);
}

std::string NameOf(const TTableSurvey& Survey, std::int32_t Index) {
    return OutputName(Survey, Survey.Records[static_cast<std::size_t>(Index)]);
}

std::string Verdict(const TTableSurvey& Survey, const TDamage& Damage, std::int64_t Overlaps) {
    std::string Text;
    if (!Damage.Any()) {
        Text = "no damage found: " + Counted(Survey.Live, "live entry", "live entries");
    } else {
        std::vector<std::string> Parts;
        if (Damage.IncompleteFiles > 0) {
            Parts.push_back(IntToStr(Damage.IncompleteFiles) + " of " +
                            Counted(Survey.Live, "live entry", "live entries"));
        }
        if (Damage.NegativeCount < 0) {
            Parts.push_back("the entry count is negative");
        } else if (Damage.TableEndsAfter >= 0) {
            Parts.push_back("the table ends early");
        }
        Text = "damaged: " + Parts.front() + (Parts.size() > 1 ? ", " + Parts.back() : "");
    }
    if (Overlaps > 0) {
        Text += " (" + Counted(Overlaps, "overlapping pair", "overlapping pairs") + " noted)";
    }
    return Text;
}

} // namespace

bool PrintCheckReport(std::FILE* Out, const TTableSurvey& Survey, TReportDetail Detail) {
    const TDamage Damage = Survey.Damage();
    if (Damage.NegativeCount < 0) {
        PrintLine(Out, NegativeCountText(Damage.NegativeCount));
    }
    for (const TRecordView& View : Survey.Records) {
        if (View.Extent.IsDamaged()) {
            PrintLine(Out, DamageText(OutputName(Survey, View), View.Record, View.Extent));
        }
    }
    if (Damage.TableEndsAfter >= 0) {
        PrintLine(Out, TableCutText(Damage.TableEndsAfter, Survey.Header.Count));
    }
    if (Detail == TReportDetail::Quiet) {
        return Damage.Any();
    }

    // Record indexes are positions in the survey's list: the walk keeps every record it reads.
    const TOverlapReport Overlaps =
        FindOverlaps(Survey, Detail == TReportDetail::Verbose ? kListedOverlaps : 0);
    for (const TOverlap& Pair : Overlaps.Listed) {
        PrintLine(Out, "note: " + NameOf(Survey, Pair.First) + " and " +
                           NameOf(Survey, Pair.Second) + " share " +
                           Counted(Pair.Bytes, "byte", "bytes") + " from offset " +
                           IntToStr(Pair.Start));
    }
    const std::int64_t Unlisted =
        Overlaps.Pairs - static_cast<std::int64_t>(Overlaps.Listed.size());
    if (Detail == TReportDetail::Verbose && Unlisted > 0) {
        PrintLine(Out, "note: " + IntToStr(Unlisted) + " more overlapping pairs");
    } else if (Detail == TReportDetail::Normal && Overlaps.Pairs > 0) {
        PrintLine(
            Out,
            "note: " + Counted(Overlaps.Pairs, "pair of entries shares", "pairs of entries share") +
                " bytes, which is no damage (-v lists them)");
    }

    PrintLine(Out, Verdict(Survey, Damage, Overlaps.Pairs));
    return Damage.Any();
}

} // namespace quorvin
