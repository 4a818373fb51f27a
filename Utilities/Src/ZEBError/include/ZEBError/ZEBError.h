// ZEBError: one vocabulary of failures and a few process-wide services for the
// modules of the product. Include this header to get every export.
#ifndef ZEBERROR_ZEBERROR_H
#define ZEBERROR_ZEBERROR_H

#include <ZEBError/ZEBErrStr.h>
#include <ZEBError/ZEBErrorCatalogue.h>
#include <ZEBError/ZEBErrorStack.h>
#include <ZEBError/ZEBErrorTypes.h>
#include <ZEBError/ZEBSystemState.h>
#include <ZEBError/ZEBTimer.h>

#endif
