#pragma once
// Up-down spin buttons bound to a text box. A click takes the whole number in
// the box, adds or subtracts the step, keeps the result within the range and
// writes it back as plain decimal text. The box stays free text: the buttons
// never check or correct what the user types, so a page's own checks see it
// as typed. The Up and Down arrow keys in the box step as the buttons do.
//
// Reading the box: a number with decimals counts as the nearest whole number
// (12.6 as 13); a number out of range is stepped and then brought into range;
// text that is no number at all (empty, letters) counts as the minimum, so Up
// gives the minimum plus the step and Down the minimum. Numbers are read in the
// default locale, then in the C locale.

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace tolvane {

struct SpinRange {
    int step = 1;
    int minimum = 0;
    int maximum = 100;
};

class SpinButtons : public QWidget {
    Q_OBJECT

public:
    SpinButtons(QLineEdit* box, SpinRange range, QWidget* parent = nullptr);

    QLineEdit* box() const { return box_; }
    SpinRange range() const { return range_; }
    void setMaximum(int maximum);

    QSize sizeHint() const override;

public slots:
    void stepUp();
    void stepDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createButtons();
    void createLayout();
    void connectSignals();
    void stepBy(int steps);

    QPointer<QLineEdit> box_;
    SpinRange range_;
    QToolButton* upButton_ = nullptr;
    QToolButton* downButton_ = nullptr;
};

}   // namespace tolvane
