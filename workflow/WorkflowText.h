#pragma once
// Every text of the training workflow: the status boxes' lines, the settings
// check's messages and the number a refused box shows again, and the run-time
// error report. The run and the check decide the numbers; only this formats.

#include "NumberText.h"
#include "SettingsCheck.h"
#include "TrainingRun.h"

#include <array>
#include <string>
#include <string_view>

namespace tolvane {

// The status boxes' lines, index 1 epochs, 2 total SSE, 3 change in SSE, 4
// hits, 5 misses (index 0 unused); an empty line leaves its box empty. A
// network left unmeasured by a fault shows "Total SSE: not measured".
using StatusLines = std::array<std::string, 6>;
StatusLines StatusText(const RunStatus& status, const NumberSeparators& separators);

// What a run that met a fault says: the epoch it stopped at and the fault,
// then the advice of a smaller learning rate where the rate may be to blame,
// or else where the trouble lies; arrays that do not fit the network's sizes
// get no advice.
std::string RunFaultMessage(const RunFault& fault);

// The maintainers' address the error report names, as the build set it.
std::string_view MaintainersContact();

// A message of the settings check. A refusal is shown with an exclamation
// icon and its title; a run-time error is the error report, shown with OK and
// the program's title. Text is empty when the check accepted the settings.
struct SettingsMessage {
    bool RunTimeError = false;
    std::string Text;   // lines separated by a carriage return
    std::string Title;
};
SettingsMessage SettingsMessageOf(const SettingsResult& result, const SettingsInput& input,
                                  std::string_view contact);

// A network or problem that memory cannot hold: TooLarge says how much it
// needs and how much there is (exclamation, titled "Not Enough Memory");
// OutOfMemory is the out-of-memory report. what names the thing being built.
SettingsMessage MemoryProblemMessage(const DimensionOutcome& outcome, const std::string& what);

// The text a refused number box is set back to: whole numbers plainly, the
// learning rate with two decimals ("0.10").
std::string SetBackText(const SettingsResult& result, const NumberSeparators& separators);

// The run-time error report in its two fixed forms.
std::string OutOfMemoryReport();
std::string RunTimeErrorReport(std::string_view description, std::string_view contact);

}   // namespace tolvane
