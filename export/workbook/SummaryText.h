#pragma once
// The messages of a failed summary: one for a lack of memory, one general form
// asking the user to report the error. Lines are separated by a carriage return.
// And the words for a failed file operation that go into the general form.

#include "ExcelStuff.h"

#include <string>
#include <string_view>

namespace tolvane {

std::string SummaryFailureText(const WorkbookFault& fault, std::string_view contact);

// A failed file operation as a sentence: what failed, then the system's reason
// in words when it left one (error is errno as the failing call left it, 0 for
// none): "The summary file could not be written: the disk is full." A lack of
// memory is an out-of-memory fault.
WorkbookFault FileFailure(const std::string& what, int error);

}   // namespace tolvane
