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
// thread's next ZEBGetErrorString or ZEBGetFormattedError. Messages exist in
// twelve languages, chosen by the exact language identifier (German (Germany)
// 0x0407 has them, German (Switzerland) 0x0807 does not), and are converted
// with the calling thread's ANSI code page.
//
// On Linux the system default language is that of the locale environment
// (LC_ALL, then LC_MESSAGES, then LANG: "de_DE.UTF-8" is 0x0407) and the
// thread's code page that of LC_ALL, then LC_CTYPE, then LANG. Like Windows'
// system locale they are taken once, when the library first needs them, and
// kept for the life of the process.
ZEBERROR_API unsigned short *ZEBGetErrorString(ZEB_ULONG code);

// The same operation as ZEBGetErrorString under a second name.
ZEBERROR_API unsigned short *ZEBGetFormattedError(ZEB_ULONG code);
}

#endif
