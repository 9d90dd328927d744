// The removal tool: removes what an installation log lists, and nothing else.
//
//   <tool> -n <log> [--prefix <installation prefix>]
//
// With --prefix the log must name that folder as its prefix; the uninstaller
// always gives its own. The tool writes a line for each path it removes,
// keeps, refuses or cannot remove as it goes, and closes with one line that
// says what happened on the whole: the uninstaller shows these lines in its
// window, a person at a terminal reads them there. It ends with 0 when
// everything the log lists is gone (folders kept for the user's files aside),
// 1 when something was refused or could not be removed, 2 when nothing was
// removed because it was started wrongly or the log was refused.

#include "RemoveInstallation.h"

#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int AllRemoved = 0;
constexpr int SomethingLeft = 1;
constexpr int NothingRemoved = 2;

// Each line is on its way at once, so a reader sees the removal as it goes.
void WriteLine(const std::string& line) { std::cout << line << '\n' << std::flush; }

std::optional<tolvane::removal::RemovalRequest> RequestFrom(int argc, char* argv[])
{
    tolvane::removal::RemovalRequest request;
    for (int index = 1; index < argc; index += 2) {
        const std::string_view option = argv[index];
        if (index + 1 == argc) return std::nullopt;
        auto& value = option == "-n" ? request.Log : request.InstallationPrefix;
        if ((option != "-n" && option != "--prefix") || !value.empty() || argv[index + 1][0] == '\0')
            return std::nullopt;
        value = argv[index + 1];
    }
    if (request.Log.empty()) return std::nullopt;
    return request;
}

}   // namespace

int main(int argc, char* argv[])
{
    // A reader that goes away (an uninstaller window closed) must not cut the
    // removal short: writing to it then fails quietly instead.
    std::signal(SIGPIPE, SIG_IGN);

    const auto request = RequestFrom(argc, argv);
    if (!request) {
        std::cerr << "Usage: " << (argc > 0 ? argv[0] : "remove")
                  << " -n <installation log> [--prefix <installation prefix>]\n";
        WriteLine("Nothing was removed: the removal tool was started wrongly.");
        return NothingRemoved;
    }
    tolvane::removal::RemovalListener listener;
    listener.LineRefused = [](const auto& refused) { WriteLine(tolvane::removal::RefusedLineText(refused)); };
    listener.StepTaken = [](const auto& step) { WriteLine(tolvane::removal::StepText(step)); };
    const auto summary = tolvane::removal::RemoveInstallation(*request, listener);
    WriteLine(tolvane::removal::ClosingLine(summary));
    if (!summary.LogRefusal.empty()) return NothingRemoved;
    return summary.Complete() ? AllRemoved : SomethingLeft;
}
