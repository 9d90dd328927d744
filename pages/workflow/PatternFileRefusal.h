#pragma once
// What a workflow page says when the pattern-file reader refuses a file.

#include "MessageService.h"
#include "PatternFile.h"

namespace tolvane {

// An allocation that failed although the file was costed gets the program's
// out-of-memory form; every other refusal says what is wrong, with the icon
// and buttons of the asking page's messages.
void showPatternFileRefusal(MessageService& messages, const PatternFileError& error, MessageIcon icon,
                            MessageButtons buttons = MessageButtons::Ok);

}   // namespace tolvane
