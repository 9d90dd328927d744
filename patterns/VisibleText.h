#pragma once
// Text quoted in a message for the user, with every character that cannot be
// seen shown by its code, so that a message says what is really there.

#include <string>
#include <string_view>

namespace tolvane {

// text with every character that cannot be seen shown by its code, so that a
// message quoting it says what is really there: a control character, a
// no-break space or another invisible or blank code point as <U+00A0>, and
// each byte that is not part of well-formed UTF-8 as <0xFF>.
std::string VisibleText(std::string_view text);

namespace patterns {

// text between double quotes, as it is.
std::string Quoted(std::string_view text);

// The offending text as the user wrote it, shortened and made visible, so that
// even a binary file gives a readable message.
std::string ShownText(std::string_view text);

}   // namespace patterns
}   // namespace tolvane
