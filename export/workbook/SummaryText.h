#pragma once
// The messages of a failed summary: one for a lack of memory, one general form
// asking the user to report the error. Lines are separated by a carriage return.

#include "ExcelStuff.h"

#include <string>
#include <string_view>

namespace tolvane {

std::string SummaryFailureText(const WorkbookFault& fault, std::string_view contact);

}   // namespace tolvane
