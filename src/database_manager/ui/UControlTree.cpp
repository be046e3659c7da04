#include "UControlTree.h"

#include <QWidget>

namespace dobrun {

void SetControlTreeEnabled(QWidget* control, bool enabled)
{
    if (!control)
        return;
    control->setEnabled(enabled);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->setEnabled(enabled);
}

} // namespace dobrun
