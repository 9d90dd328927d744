#include "SpinButtons.h"

#include "BoxNumbers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tolvane {

SpinButtons::SpinButtons(QLineEdit* box, SpinRange range, QWidget* parent)
    : QWidget(parent), box_(box), range_(range)
{
    createButtons();
    createLayout();
    connectSignals();
}

void SpinButtons::setMaximum(int maximum) { range_.maximum = maximum; }

QSize SpinButtons::sizeHint() const
{
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2;
    const int height = box_ ? box_->sizeHint().height() : 2 * width;
    return {width, height};
}

void SpinButtons::stepUp() { stepBy(1); }

void SpinButtons::stepDown() { stepBy(-1); }

void SpinButtons::createButtons()
{
    upButton_ = new QToolButton(this);
    upButton_->setObjectName(QStringLiteral("Up"));
    upButton_->setArrowType(Qt::UpArrow);
    downButton_ = new QToolButton(this);
    downButton_->setObjectName(QStringLiteral("Down"));
    downButton_->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {upButton_, downButton_}) {
        // The box takes the arrow keys, so the buttons need no Tab stop.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
}

void SpinButtons::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(upButton_);
    layout->addWidget(downButton_);
}

void SpinButtons::connectSignals()
{
    connect(upButton_, &QToolButton::clicked, this, &SpinButtons::stepUp);
    connect(downButton_, &QToolButton::clicked, this, &SpinButtons::stepDown);
    if (box_) box_->installEventFilter(this);
}

// The event type is tested first: a box being destroyed still sends events,
// and by then it is no longer a QLineEdit, so comparing it with the box (which
// casts to QLineEdit) would be undefined. No key reaches a box in that state.
bool SpinButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isEnabled() && watched == box_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SpinButtons::stepBy(int steps)
{
    if (!box_) return;
    const double minimum = range_.minimum;
    const double maximum = range_.maximum;
    const double current = std::round(numberInBox(box_->text()).value_or(minimum));
    const double stepped =
        std::clamp(current + steps * static_cast<double>(range_.step), minimum, std::max(minimum, maximum));
    box_->setText(QString::number(static_cast<int>(stepped)));
}

}   // namespace tolvane
