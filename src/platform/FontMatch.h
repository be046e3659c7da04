#pragma once

// Font families as this machine's font configuration resolves them.

#include <QString>

namespace plat {

// The installed family that fontconfig picks for `family`: the family
// itself when it is installed, else its configured substitute. The name
// comes back unchanged when fontconfig finds nothing.
QString installedFontFamily(const QString& family);

} // namespace plat
