// Error catalogue: symbolic names and localized messages of error codes.
#ifndef ZEBERROR_ZEBERRORCATALOGUE_H
#define ZEBERROR_ZEBERRORCATALOGUE_H

#include <ZEBError/ZEBErrorTypes.h>

extern "C" {

// The symbolic name of a catalogued code (valid while the library is loaded),
// else the value as lower-case hexadecimal ("%x"). Never null. The hexadecimal
// text lives in a buffer of the calling thread, replaced by that thread's next
// lookup of an uncatalogued value.
ZEBERROR_API unsigned short *ZEBGetErrorCode(ZEB_ULONG code);

// The message of the code in the system default language, else exactly
// ZEBGetErrorCode(code). Never null. A message stays valid until the calling
// thread's next ZEBGetErrorString or ZEBGetFormattedError.
ZEBERROR_API unsigned short *ZEBGetErrorString(ZEB_ULONG code);

// The same operation as ZEBGetErrorString under a second name.
ZEBERROR_API unsigned short *ZEBGetFormattedError(ZEB_ULONG code);
}

#endif
