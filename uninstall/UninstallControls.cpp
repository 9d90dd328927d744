#include "UninstallControls.h"

#include "ControlNames.h"

#include <QLabel>
#include <QPushButton>

namespace tolvane::uninstall {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = named(new QLabel(caption, parent), name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* makeQuestion(QWidget* parent, const QString& name, const QString& caption)
{
    QLabel* label = makeLabel(parent, name, caption);
    QFont font = label->font();
    font.setPointSize(12);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = named(new QPushButton(caption, parent), name);
    button->setAutoDefault(true);
    return button;
}

}   // namespace tolvane::uninstall
