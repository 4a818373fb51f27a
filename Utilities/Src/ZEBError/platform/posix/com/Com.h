// The least COM that the error-stack client and server need, as the COM
// stand-in library libZEBCom gives it on Linux: one instance per process,
// shared by every library that links it.
#pragma once

#include "Apartment.h"
#include "ComDiagnostics.h"
#include "ComTypes.h"
#include "ErrorInfo.h"
#include "OleAuto.h"
