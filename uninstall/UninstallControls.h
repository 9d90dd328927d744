#pragma once
// The few controls the uninstaller's pages place, named and sized alike.

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace tolvane::uninstall {

// A label whose caption wraps onto further lines rather than being cut.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption);
// A label in 12 point bold, for the question a page asks.
QLabel* makeQuestion(QWidget* parent, const QString& name, const QString& caption);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption);

}   // namespace tolvane::uninstall
