/*
 * Turns numbers into page text and slider positions, asking QLocale at each call so that a changed
 * default locale shows in the next text.
 */
#include "PageNumbers.h"

#include "NumberText.h"

#include <QLocale>

#include <cmath>

namespace tolvane {

namespace {

std::string decimalSeparator() { return QLocale().decimalPoint().toStdString(); }

std::string groupSeparator() { return QLocale().groupSeparator().toStdString(); }

}   // namespace

NumberSeparators systemSeparators() { return {decimalSeparator(), groupSeparator()}; }

QString generalText(double value) { return QString::fromStdString(FormatGeneral(value, decimalSeparator())); }

QString standardText(double value)
{
    return QString::fromStdString(FormatStandard(value, decimalSeparator(), groupSeparator()));
}

QString designNumber(const char* cText)
{
    return QString::fromLatin1(cText).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// Rounds rather than cuts because value * 100 can fall just short: 0.29 * 100 gives
// 28.999999999999996, which a bare cast would turn into 28.
int sliderPosition(double value) { return static_cast<int>(std::lround(value * 100)); }

QString sliderText(int position) { return generalText(position / 100.0); }

}   // namespace tolvane
