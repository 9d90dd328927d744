#pragma once
// The one control of its own the uninstaller's pages place; the rest come from
// the builders every page shares (PageControls.h).

#include <QString>

class QLabel;
class QWidget;

namespace tolvane::uninstall {

// A label in 12 point bold, for the question a page asks.
QLabel* makeQuestion(QWidget* parent, const QString& name, const QString& caption);

}   // namespace tolvane::uninstall
