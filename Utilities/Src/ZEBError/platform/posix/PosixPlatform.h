// Linux stand-ins for the Windows calls the library uses. Each area has its
// own header; this one gathers them.
#pragma once

#include "CodePages.h"
#include "FiberStorage.h"
#include "Files.h"
#include "Kernel.h"
#include "LastError.h"
#include "Locale.h"
#include "Process.h"
#include "Runtime.h"
#include "System.h"
#include "Types.h"
#include "WideFormat.h"
#include "com/Com.h"
