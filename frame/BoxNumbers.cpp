/*
 * Turns trimmed text into a finite double, trying the default locale first and the C locale only
 * if that fails.
 */
#include "BoxNumbers.h"

#include <QLocale>

#include <cmath>

namespace tolvane {

std::optional<double> numberInBox(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok) value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}   // namespace tolvane
