// Shared definitions of the public headers: the export macro and the
// fixed-width types of the exported signatures. Compiles as C++11.
#ifndef ZEBERROR_ZEBERRORTYPES_H
#define ZEBERROR_ZEBERRORTYPES_H

#if defined(_WIN32)
#if defined(ZEBERROR_BUILDING)
// The DLL's exports are those of the library's export list (exports.txt).
#define ZEBERROR_API
#else
#define ZEBERROR_API __declspec(dllimport)
#endif
// Windows builds keep the exact types of the exported signatures.
typedef unsigned long ZEB_ULONG;
typedef long ZEB_LONG;
#else
#include <stdint.h>
#define ZEBERROR_API __attribute__((visibility("default")))
// On Linux `long` is 64 bits; codes and HRESULTs stay 32-bit quantities.
typedef uint32_t ZEB_ULONG;
typedef int32_t ZEB_LONG;
#endif

#endif
