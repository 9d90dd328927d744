/*
 * Builds the one name under which an indexed control is both set and found.
 */
#include "ControlNames.h"

namespace tolvane {

QString indexedName(const QString& name, int index) { return QStringLiteral("%1(%2)").arg(name).arg(index); }

}   // namespace tolvane
