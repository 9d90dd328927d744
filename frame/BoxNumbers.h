#pragma once
// The number a text box holds, as every page and control reads it: in the
// system's notation (QLocale()), then in C notation, so "0.5" works everywhere.

#include <QString>

#include <optional>

namespace tolvane {

// Empty when the text is no finite number.
std::optional<double> numberInBox(const QString& text);

}   // namespace tolvane
