#include "UDesignerCallbacks.h"

namespace {
TDesignerCallbacks& headless()
{
    static TDesignerCallbacks instance;
    return instance;
}
TDesignerCallbacks* installed = nullptr;
} // namespace

TDesignerCallbacks& DesignerCallbacks() { return installed ? *installed : headless(); }

void SetDesignerCallbacks(TDesignerCallbacks* callbacks) { installed = callbacks; }
