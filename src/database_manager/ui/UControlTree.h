#pragma once

class QWidget;

namespace dobrun {

// Enables or disables a widget and every widget inside it.
void SetControlTreeEnabled(QWidget* control, bool enabled);

} // namespace dobrun
