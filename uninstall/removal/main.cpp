// The removal tool: removes what an installation log lists, and nothing else.
//
//   <tool> -n <log>
//
// It prints what it removed, what it kept and what it could not remove, and
// ends with 0 when all went, 1 when something was refused or could not be
// removed, 2 when it was started wrongly or the log cannot be read.

#include "InstallLog.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

namespace {

constexpr int AllRemoved = 0;
constexpr int SomethingLeft = 1;
constexpr int CannotStart = 2;

bool readWhole(const char* path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return !file.bad();
}

}   // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 || std::string_view(argv[1]) != "-n") {
        std::cerr << "Usage: " << (argc > 0 ? argv[0] : "remove") << " -n <installation log>\n";
        return CannotStart;
    }
    std::string text;
    if (!readWhole(argv[2], text)) {
        std::cerr << "The installation log " << argv[2] << " cannot be read.\n";
        return CannotStart;
    }
    // The whole log is read before anything is removed, the log among it.
    const auto log = tolvane::removal::ParseInstallLog(text);
    if (log.prefix.empty()) {
        std::cerr << "The installation log " << argv[2] << " names no prefix; nothing was removed.\n";
        return CannotStart;
    }
    const auto report = tolvane::removal::RemoveInstallation(log);
    for (const std::string& line : tolvane::removal::ReportLines(report)) std::cout << line << '\n';
    if (!report.complete()) {
        std::cout << "Some of the installation was left in place; see above.\n";
        return SomethingLeft;
    }
    std::cout << "Tolvane has been removed.\n";
    return AllRemoved;
}
