#pragma once
// The number a page's choice box (a pattern or a hidden unit) holds, when it
// is a whole number from 1 to the largest allowed; empty for anything else,
// so nothing is presented or drawn with it.

#include <QString>

#include <optional>

namespace tolvane {

std::optional<int> chosenNumber(const QString& text, int largest);

}   // namespace tolvane
