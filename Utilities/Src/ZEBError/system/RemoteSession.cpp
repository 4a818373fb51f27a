// The remote-session query: asked of the system on every call, nothing cached.
#include <ZEBError/ZEBSystemState.h>

#include "../platform/Platform.h"

using namespace zeb::platform;

extern "C" int ZEBIsRemoteSession() { return GetSystemMetrics(SM_REMOTESESSION); }
