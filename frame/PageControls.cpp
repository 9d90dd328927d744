/*
 * Builds Qt controls as children of the given parent, which then owns and deletes them, so a
 * caller keeps the returned pointer without freeing it. Every builder passes its new control
 * through named() with the name it was given. The bold labels start from makeLabel and the answer
 * button from makeButton, so a change to either of those reaches them too. Widths and heights are
 * measured from the font and style at the time of building and are not worked out again later.
 */
#include "PageControls.h"

#include "ControlNames.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>

namespace tolvane {

namespace {

QLabel* makeBoldLabel(QWidget* parent, const QString& name, const QString& caption, double scale)
{
    QLabel* label = makeLabel(parent, name, caption);
    QFont font = label->font();
    font.setBold(true);
    // Relative to the label's own font: at 1.4 a 10-point font becomes 14 points, while 1.0 leaves
    // the size untouched.
    if (scale != 1.0) font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

}   // namespace

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = named(new QLabel(caption, parent), name);
    label->setWordWrap(true);
    // Plain text shows a caption holding something like <b> as typed; by default QLabel would
    // guess and might treat it as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* makeHeading(QWidget* parent, const QString& name, const QString& caption)
{
    QLabel* heading = makeBoldLabel(parent, name, caption, 1.4);
    heading->setAlignment(Qt::AlignCenter);
    return heading;
}

QLabel* makeTitle(QWidget* parent, const QString& name, const QString& caption)
{
    return makeBoldLabel(parent, name, caption, 1.0);
}

QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& caption)
{
    return named(new QGroupBox(caption, parent), name);
}

QRadioButton* makeOption(QWidget* parent, const QString& name, const QString& caption, bool selected)
{
    auto* option = named(new QRadioButton(caption, parent), name);
    // Radio buttons under one parent exclude each other, so of several built as selected the last
    // stays checked; independent groups need parents of their own.
    option->setChecked(selected);
    return option;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = named(new QPushButton(caption, parent), name);
    // Enter in a number box must not press a button behind the user's back.
    button->setAutoDefault(false);
    // Some room around the caption, so a button reads as one at a glance.
    const QSize hint = button->sizeHint();
    // A hint of 60 by 24 gives a minimum of 108 by 28; a layout may still make the button larger.
    button->setMinimumSize(hint.width() + 2 * hint.height(), hint.height() + 4);
    return button;
}

QPushButton* makeAnswerButton(QWidget* parent, const QString& name, const QString& caption)
{
    QPushButton* button = makeButton(parent, name, caption);
    // Overrides the false that makeButton has set; the minimum size stays as measured there.
    button->setAutoDefault(true);
    return button;
}

QLineEdit* makeNumberBox(QWidget* parent, const QString& name, const QString& text, int digits)
{
    auto* box = named(new QLineEdit(text, parent), name);
    const QFontMetrics metrics(box->font());
    const int frame = 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    // Room for one zero more than asked: 4 digits of 8 pixels with a 2-pixel frame give 40 + 4 + 8
    // = 52.
    box->setFixedWidth(metrics.horizontalAdvance(QString(digits + 1, QLatin1Char('0'))) + frame + 8);
    return box;
}

SpinButtons* makeSpinButtons(QWidget* parent, const QString& name, QLineEdit* box, SpinRange range)
{
    auto* buttons = named(new SpinButtons(box, range, parent), name);
    // The box must not be null here, though SpinButtons itself accepts that. Its hint is read
    // because height() means little before the first layout.
    buttons->setFixedHeight(box->sizeHint().height());
    return buttons;
}

QSlider* makeSlider(QWidget* parent, const QString& name, int maximum, int smallStep, int largeStep)
{
    auto* slider = named(new QSlider(Qt::Horizontal, parent), name);
    // A negative maximum leaves the range at 0..0, as setRange never puts the upper end below the
    // lower.
    slider->setRange(0, maximum);
    slider->setSingleStep(smallStep);
    slider->setPageStep(largeStep);
    return slider;
}

QFrame* makeLine(QWidget* parent, const QString& name, Qt::Orientation orientation)
{
    auto* line = named(new QFrame(parent), name);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void keepRoomWhenHidden(QWidget* control)
{
    // sizePolicy() returns a copy, so the changed policy has to be set back to take effect.
    QSizePolicy policy = control->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    control->setSizePolicy(policy);
}

}   // namespace tolvane
