/*
 * Turns the survey of an archive's table into the text of a check. Problems come first: a negative
 * count, then the damaged records in survey order, then a table that is cut short. Quiet ends
 * there; the other levels go on to the overlap notes and close with the verdict. Overlaps change
 * the text but never the result, which rests on the survey's damage alone.
 */
#include "cli/CheckReport.h"

#include "archive/TableSurvey.h"
#include "cli/DamageText.h"
#include "runtime/NumberText.h"
#include "runtime/Translation.h"

#include <string>
#include <vector>

namespace quorvin {

namespace {

void PrintLine(std::FILE* Out, const std::string& Line) {
    std::fputs(Line.c_str(), Out);
    std::fputc('\n', Out);
}

// Index is used unchecked, so it has to be a position in Survey.Records, not a count of live
// entries.
std::string NameOf(const TTableSurvey& Survey, std::int32_t Index) {
    return OutputName(Survey, Survey.Records[static_cast<std::size_t>(Index)]);
}

std::string Verdict(const TTableSurvey& Survey, const TDamage& Damage, std::int64_t Overlaps) {
    std::string Text;
    if (!Damage.Any()) {
        Text = FormatText(TrN("no damage found: {0} live entry",
                              "no damage found: {0} live entries", Survey.Live),
                          {IntToStr(Survey.Live)});
    } else {
        // Holds two parts at most, since the negative count and the early end exclude each other
        // below; joining front and back therefore loses nothing. With 2 incomplete files among 5
        // live entries and a cut table the text is "damaged: 2 of 5 live entries, the table ends
        // early". Parts.front() needs at least one part, so whatever makes Any() true must also
        // show in one of these three fields.
        std::vector<std::string> Parts;
        if (Damage.IncompleteFiles > 0) {
            Parts.push_back(
                FormatText(TrN("{0} of {1} live entry", "{0} of {1} live entries", Survey.Live),
                           {IntToStr(Damage.IncompleteFiles), IntToStr(Survey.Live)}));
        }
        if (Damage.NegativeCount < 0) {
            Parts.push_back(Tr("the entry count is negative"));
        } else if (Damage.TableEndsAfter >= 0) {
            // Zero counts as an early end too: the table may stop before its first record, and
            // only a negative value means that it was not cut.
            Parts.push_back(Tr("the table ends early"));
        }
        Text = FormatText(Tr("damaged: {0}"),
                          {Parts.front() + (Parts.size() > 1 ? ", " + Parts.back() : "")});
    }
    if (Overlaps > 0) {
        Text += " " + FormatText(TrN("({0} overlapping pair noted)",
                                     "({0} overlapping pairs noted)", Overlaps),
                                 {IntToStr(Overlaps)});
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
    // Leaves before FindOverlaps, so a quiet check does not spend time on a search whose result it
    // would not print.
    if (Detail == TReportDetail::Quiet) {
        return Damage.Any();
    }

    // Record indexes are positions in the survey's list: the walk keeps every record it reads.
    const TOverlapReport Overlaps =
        FindOverlaps(Survey, Detail == TReportDetail::Verbose ? kListedOverlaps : 0);
    for (const TOverlap& Pair : Overlaps.Listed) {
        PrintLine(Out,
                  FormatText(TrN("note: {0} and {1} share {2} byte from offset {3}",
                                 "note: {0} and {1} share {2} bytes from offset {3}", Pair.Bytes),
                             {NameOf(Survey, Pair.First), NameOf(Survey, Pair.Second),
                              IntToStr(Pair.Bytes), IntToStr(Pair.Start)}));
    }
    // Pairs counts the listed ones as well: with 250 pairs and 100 of them listed, 150 are left
    // for the closing note.
    const std::int64_t Unlisted =
        Overlaps.Pairs - static_cast<std::int64_t>(Overlaps.Listed.size());
    if (Detail == TReportDetail::Verbose && Unlisted > 0) {
        // The English words count alike for one and many; other languages need not.
        PrintLine(Out, FormatText(TrN("note: {0} more overlapping pair",
                                      "note: {0} more overlapping pairs", Unlisted),
                                  {IntToStr(Unlisted)}));
    } else if (Detail == TReportDetail::Normal && Overlaps.Pairs > 0) {
        PrintLine(Out, FormatText(TrN("note: {0} pair of entries shares bytes, which is no damage "
                                      "(-v lists them)",
                                      "note: {0} pairs of entries share bytes, which is no damage "
                                      "(-v lists them)",
                                      Overlaps.Pairs),
                                  {IntToStr(Overlaps.Pairs)}));
    }

    PrintLine(Out, Verdict(Survey, Damage, Overlaps.Pairs));
    return Damage.Any();
}

} // namespace quorvin
