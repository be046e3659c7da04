#pragma once

// The engine as a program starts it, for a test program: the fixed file
// formats and resolutions, the object classes registered, and a per-user
// folder of the test process's own, so nothing a test writes reaches the
// user's. Safe to call more than once.

#include "TestSupport.h"
#include "UBasicObjs.h"
#include "UConst.h"

#include <cstdlib>

namespace testsupport {

inline void startEngine()
{
    static TempDir home;
    setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
    InitializeProgramValues();
    RegisterObjectClasses();
}

} // namespace testsupport
