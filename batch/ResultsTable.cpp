/*
 * Turns run records into CSV lines and reads a results file back into checked rows. One column
 * list, built once, gives the header line, the number of fields a row must have and the lookup by
 * name. Reading goes from ReadResults, which loads the whole file, to ReadResultsText, which
 * compares the header and then passes one line at a time through SplitCsvLine. It stops at the
 * first damaged line and says so in Problem, while a last line without its line end is left out
 * quietly.
 */
#include "ResultsTable.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace tolvane::batch {

namespace {

std::string Joined(const std::vector<std::string>& fields) { return CsvLine(fields); }

// Only a name with something before the ending loses it: "out.csv" gives "out", while ".csv" alone
// and "OUT.CSV" come back unchanged.
std::string WithoutCsv(const std::string& path)
{
    const std::string suffix = ".csv";
    if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        return path.substr(0, path.size() - suffix.size());
    return path;
}

template <typename Number>
std::optional<Number> WholeNumber(const std::string& text)
{
    Number value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The text must be the number and nothing else: "12x" stops early at the x, while " 12", "+12"
    // and an empty text do not start with a digit. A value too large for Number is refused through
    // ec.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text.empty()) return {};
    return value;
}

}   // namespace

const std::vector<std::string>& ResultColumns()
{
    // Run and condition, the 18 names of ConditionKeys, then eight outcome columns: 28 in all.
    // ResultLine pushes its fields in this same order, so a change here needs the same change
    // there, and files written with the former columns then fail the header test in
    // ReadResultsText.
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names{"run", "condition"};
        for (const std::string& key : ConditionKeys()) names.push_back(key);
        for (const char* name :
             {"seed", "epochs", "stopped", "fault", "final_sse", "hits", "misses", "study"})
            names.emplace_back(name);
        return names;
    }();
    return columns;
}

// An unknown name gives the number of columns, one past the last index, so compare the result
// before using it on a row's Fields.
std::size_t ColumnIndex(const std::string& name)
{
    const auto& columns = ResultColumns();
    return std::size_t(std::find(columns.begin(), columns.end(), name) - columns.begin());
}

std::string ResultHeaderLine() { return Joined(ResultColumns()); }

std::string ResultLine(const Study& study, const RunRecord& record)
{
    std::vector<std::string> fields{std::to_string(record.Id), std::to_string(record.Condition)};
    for (std::string& value : ConditionValues(study, study.Conditions[std::size_t(record.Condition - 1)]))
        fields.push_back(std::move(value));
    fields.push_back(std::to_string(record.RunSeed));
    fields.push_back(std::to_string(record.Epochs));
    fields.push_back(StopReasonText(record.Stopped));
    fields.push_back(record.Fault);
    fields.push_back(record.FinalSSE ? ExactText(*record.FinalSSE) : std::string());
    fields.push_back(std::to_string(record.Hits));
    fields.push_back(std::to_string(record.Misses));
    fields.push_back(ChecksumText(study.Checksum));
    return Joined(fields);
}

std::string TimesHeaderLine() { return "run,seconds\n"; }

std::string TimesLine(const RunRecord& record)
{
    return std::to_string(record.Id) + "," + ExactText(record.Seconds) + "\n";
}

std::string TimesPath(const std::string& resultsPath) { return WithoutCsv(resultsPath) + ".times.csv"; }
std::string SummaryPath(const std::string& resultsPath) { return WithoutCsv(resultsPath) + ".summary.csv"; }

std::string CsvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += CsvField(fields[i]);
    }
    line += '\n';
    return line;
}

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::optional<std::vector<std::string>> SplitCsvLine(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    // Remembers that the current field was opened by a quote. After "" the field is still empty,
    // and only this flag tells it from a fresh one, so that a comma may follow but ""x is refused.
    bool wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == ',') {
            fields.emplace_back();
            wasQuoted = false;
        } else if (c == '"' && fields.back().empty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
        } else if (c == '"' || wasQuoted) {
            return {};   // a quote inside a bare field, or text after a closing quote
        } else {
            fields.back() += c;
        }
    }
    if (quoted) return {};
    return fields;
}

std::string ChecksumText(std::uint64_t checksum)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Fills from the last digit back, four bits a step: 0x2f puts f at index 15, 2 at index 14 and
    // leaves zeros in front.
    for (int i = 15; i >= 0; --i, checksum >>= 4) text[std::size_t(i)] = digits[checksum & 0xf];
    return text;
}

ResultsFile ReadResults(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return {};
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    // A directory exists too, and may even open as a stream, so the kind of file is asked as well.
    // Exists stays true here to tell an unreadable file from a missing one.
    if (!file || !std::filesystem::is_regular_file(path, error)) {
        ResultsFile unreadable;
        unreadable.Exists = true;
        unreadable.Problem = path + ": the results file cannot be read";
        return unreadable;
    }
    return ReadResultsText(text.str(), path);
}

ResultsFile ReadResultsText(const std::string& text, const std::string& name)
{
    ResultsFile read;
    read.Exists = true;
    const std::string header = ResultHeaderLine();
    // Nothing, or a header cut short by a crash before any row: an empty file.
    if (text.size() < header.size() && header.compare(0, text.size(), text) == 0) return read;
    if (text.compare(0, header.size(), header) != 0) {
        read.Problem =
            name + ": not a results file of this version of tolvane-batch (its first line differs)";
        return read;
    }
    std::set<std::int64_t> seen;
    std::size_t start = header.size();
    std::int64_t lineNumber = 1;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) break;   // a line cut short: not a row
        ++lineNumber;
        const std::string line = text.substr(start, end - start);
        const auto fields = SplitCsvLine(line);
        const auto damaged = [&](const std::string& what) {
            read.Problem = name + ", line " + std::to_string(lineNumber) + ": " + what;
            return read;
        };
        if (!fields || fields->size() != ResultColumns().size()) return damaged("not a row of results");
        ResultRow row;
        const auto id = WholeNumber<std::int64_t>((*fields)[0]);
        const auto condition = WholeNumber<int>((*fields)[1]);
        if (!id || *id < 1 || !condition || *condition < 1)
            return damaged("the run or condition number is not one");
        if (!seen.insert(*id).second) return damaged("run " + std::to_string(*id) + " is there twice");
        row.Id = *id;
        row.Condition = *condition;
        // Copied before the next line moves the fields away.
        row.StudyChecksum = fields->back();
        row.Fields = std::move(*fields);
        row.Line = text.substr(start, end + 1 - start);
        read.Rows.push_back(std::move(row));
        start = end + 1;
    }
    // Reached only when no line was damaged; start is then just past the last line end. With a
    // 300-byte header, a 100-byte row and 40 bytes of a torn row, it is 400.
    read.WholeBytes = start;
    return read;
}

}   // namespace tolvane::batch
