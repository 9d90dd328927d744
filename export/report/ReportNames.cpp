#include "ReportNames.h"

#include <algorithm>

namespace tolvane {

namespace {

// Longest name most Linux file systems hold, in bytes.
constexpr std::size_t LongestName = 255;

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}   // namespace

std::optional<std::string> NameProblem(std::string_view name)
{
    if (name.empty()) return "The name is empty.";
    // Both separators: a name typed as a Windows path must not become a file
    // whose name holds backslashes either.
    if (name.find_first_of("/\\") != std::string_view::npos)
        return "A name may not hold a directory separator (/ or \\): type a name, not a path.";
    if (name == "." || name == "..") return "\".\" and \"..\" name directories that exist already.";
    if (name.find('\0') != std::string_view::npos) return "A name may not hold a NUL character.";
    if (std::any_of(name.begin(), name.end(), IsControl))
        return "A name may not hold a control character (a tab, a line end or the like).";
    if (name.size() > LongestName)
        return "The name is longer than the file system allows (" + std::to_string(LongestName) + " bytes).";
    return std::nullopt;
}

std::string ReportFileName(std::string_view typed)
{
    std::string name(typed);
    if (!name.ends_with(".txt")) name += ".txt";
    return name;
}

}   // namespace tolvane
