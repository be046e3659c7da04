#pragma once

// The look every program that shows the designer's windows shares: the
// icon theme their tool buttons name, and Portuguese texts on the
// standard buttons of message boxes and dialogs. Once, after the
// application exists.
void UseDesignerLook();
