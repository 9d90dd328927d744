/*
 * Turns a failed file operation into a fault, and a fault into the message for the user. The kind
 * that FileFailure picks from the error number later decides which of the two messages
 * SummaryFailureText gives.
 */
#include "SummaryText.h"

#include <cerrno>
#include <cstring>

namespace tolvane {

namespace {

// The system's reason for a failed file operation, as the end of a sentence.
std::string SystemReason(int error)
{
    switch (error) {
    case ENOSPC:
        return "the disk is full";
    case EDQUOT:
        return "the disk quota is used up";
    case EFBIG:
        return "the file would be larger than this system allows";
    case EROFS:
        return "the disk is read-only";
    case EACCES:
    case EPERM:
        return "permission was denied";
    case EIO:
        return "the disk reported an input/output error";
    default:
        return std::strerror(error);
    }
}

}   // namespace

std::string SummaryFailureText(const WorkbookFault& fault, std::string_view contact)
{
    // This message uses neither the description nor the contact.
    if (fault.Kind == WorkbookFaultKind::OutOfMemory)
        return "Out of memory error: \rPlease try closing some applications and retrying.\r";
    std::string text = "This version of the code has encountered an error with excel.\r";
    text += "It would be helpful if you could report this error to ";
    text += contact;
    text += "\rPlease include the following error message as well as\r";
    text += "where the error occured and what version of windows you are using:\r";
    // The description, then the name of a help file; the library names none.
    text += fault.Description;
    return text;
}

WorkbookFault FileFailure(const std::string& what, int error)
{
    // The kind carries the cause here, so the system's reason is left out of the sentence.
    if (error == ENOMEM) return {WorkbookFaultKind::OutOfMemory, what + "."};
    // Zero means no error was recorded; strerror would still return a text for it, which would
    // mislead as a reason.
    if (error == 0) return {WorkbookFaultKind::General, what + "."};
    return {WorkbookFaultKind::General, what + ": " + SystemReason(error) + "."};
}

}   // namespace tolvane
