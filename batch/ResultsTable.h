#pragma once
// The results CSV of a study: one row per run, in run order, every setting of
// its condition beside its outcome, and the checksum of the study it belongs
// to. Everything in a row follows from the study and the seed, so the same
// study gives the same file to the byte however many threads, processes or
// machines made its runs. The wall-clock seconds of the runs, which differ
// every time, go to a file of their own beside it (TimesPath).
//
// Fields are quoted as RFC 4180 says where they hold a comma, a quote or a
// line end; lines end in LF.

#include "ConditionRun.h"
#include "Study.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::batch {

const std::vector<std::string>& ResultColumns();
std::string ResultHeaderLine();   // with its line end
std::string ResultLine(const Study& study, const RunRecord& record);

// The seconds each run took: "run,seconds".
std::string TimesHeaderLine();
std::string TimesLine(const RunRecord& record);
// OUT.csv -> OUT.times.csv, OUT.summary.csv; any other name gets the suffix added.
std::string TimesPath(const std::string& resultsPath);
std::string SummaryPath(const std::string& resultsPath);

std::string CsvField(const std::string& text);
std::string CsvLine(const std::vector<std::string>& fields);   // with its line end
// The fields of one line (without its line end); empty when it is not a
// well-formed CSV line.
std::optional<std::vector<std::string>> SplitCsvLine(const std::string& line);

std::string ChecksumText(std::uint64_t checksum);   // 16 lower-case hex digits

// A row read back.
struct ResultRow {
    std::int64_t Id = 0;
    int Condition = 0;
    std::string StudyChecksum;
    std::vector<std::string> Fields;
    std::string Line;   // as written, with its line end
};

struct ResultsFile {
    bool Exists = false;
    std::vector<ResultRow> Rows;
    // The length of the file up to the end of its last whole line: a line cut
    // short by a crash is not a row, and is cut off before anything is added.
    std::uint64_t WholeBytes = 0;
    std::optional<std::string> Problem;   // not a results file of this program, or damaged
};

// Reads a results file; a missing file is an empty one (Exists false).
ResultsFile ReadResults(const std::string& path);
// The same from text held in memory; name names it in messages.
ResultsFile ReadResultsText(const std::string& text, const std::string& name);

// Where a field of ResultColumns() is.
std::size_t ColumnIndex(const std::string& name);

}   // namespace tolvane::batch
