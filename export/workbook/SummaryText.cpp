#include "SummaryText.h"

namespace tolvane {

std::string SummaryFailureText(const WorkbookFault& fault, std::string_view contact)
{
    if (fault.kind == WorkbookFaultKind::OutOfMemory)
        return "Out of memory error: \rPlease try closing some applications and retrying.\r";
    std::string text = "This version of the code has encountered an error with excel.\r";
    text += "It would be helpful if you could report this error to ";
    text += contact;
    text += "\rPlease include the following error message as well as\r";
    text += "where the error occured and what version of windows you are using:\r";
    // The description, then the name of a help file; the library names none.
    text += fault.description;
    return text;
}

}   // namespace tolvane
