#pragma once
// Control names. Every control's objectName is its name on the page; a control
// of an indexed group is named with its index in parentheses, "Picture1(5)",
// so tests and pages find any control by one name.

#include <QObject>
#include <QString>

namespace tolvane {

QString indexedName(const QString& name, int index);

// Names the control and returns it, so a page can write
//   picture_[5] = named(new TextDisplay(content()), "Picture1", 5);
template <typename Control>
Control* named(Control* control, const QString& name)
{
    control->setObjectName(name);
    return control;
}

template <typename Control>
Control* named(Control* control, const QString& name, int index)
{
    return named(control, indexedName(name, index));
}

// The control of that name below parent; null when there is none.
template <typename Control>
Control* findControl(const QObject* parent, const QString& name)
{
    return parent->findChild<Control*>(name);
}

template <typename Control>
Control* findControl(const QObject* parent, const QString& name, int index)
{
    return findControl<Control>(parent, indexedName(name, index));
}

}   // namespace tolvane
