/*
 * Adjusts a copy of the shared builder's label font, so everything but its size and weight stays
 * as built.
 */
#include "UninstallControls.h"

#include "PageControls.h"

#include <QLabel>

namespace tolvane::uninstall {

QLabel* makeQuestion(QWidget* parent, const QString& name, const QString& caption)
{
    QLabel* label = makeLabel(parent, name, caption);
    QFont font = label->font();
    font.setPointSize(12);
    font.setBold(true);
    label->setFont(font);
    return label;
}

}   // namespace tolvane::uninstall
