#pragma once

// The pictures and hints of the designer's commands. Every command gets
// an image of its own, so that buttons side by side (the four prints, the
// four rotations) can be told apart, and a hint whose short part is the
// button's tooltip and whose long part the status bar shows.

class TActionCatalog;

void GiveActionsTheirLooks(TActionCatalog& actions);
