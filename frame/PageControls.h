#pragma once
// Small builders for the controls of every page, the trainer's and the
// uninstaller's, so every page names them, wraps their text and sizes them the
// same way.

#include "SpinButtons.h"

#include <QString>
#include <Qt>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;

namespace tolvane {

// A label whose caption wraps onto further lines rather than being cut.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption);
// The page's title line: larger and bold.
QLabel* makeHeading(QWidget* parent, const QString& name, const QString& caption);
// A label that heads a group of labels: bold.
QLabel* makeTitle(QWidget* parent, const QString& name, const QString& caption);

QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& caption);
QRadioButton* makeOption(QWidget* parent, const QString& name, const QString& caption, bool selected = false);
// A button that Enter does not press: on a page with number boxes, Enter
// typed into a box must not press a button behind the user's back.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption);
// A button that Enter presses while it has the focus, for a page that asks a
// question and has no number box to type into.
QPushButton* makeAnswerButton(QWidget* parent, const QString& name, const QString& caption);
// A short text box for a number, wide enough for about `digits` digits.
QLineEdit* makeNumberBox(QWidget* parent, const QString& name, const QString& text, int digits);
// Spin buttons beside a number box, exactly as tall as the box.
SpinButtons* makeSpinButtons(QWidget* parent, const QString& name, QLineEdit* box, SpinRange range);
// A horizontal slider over whole-number positions 0..maximum.
QSlider* makeSlider(QWidget* parent, const QString& name, int maximum, int smallStep, int largeStep);
// A thin etched line separating groups.
QFrame* makeLine(QWidget* parent, const QString& name, Qt::Orientation orientation);

// Keeps a control's room in the layout while it is hidden, so that showing it
// later moves nothing else on the page.
void keepRoomWhenHidden(QWidget* control);

}   // namespace tolvane
