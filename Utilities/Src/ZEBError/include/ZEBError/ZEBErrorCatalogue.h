// Error catalogue: symbolic names and localized messages of error codes.
#ifndef ZEBERROR_ZEBERRORCATALOGUE_H
#define ZEBERROR_ZEBERRORCATALOGUE_H

#include <ZEBError/ZEBErrorTypes.h>

// Lifetime of the returned texts. A symbolic name is constant: valid while the
// library is loaded. A hexadecimal text or a message lives in a buffer that
// the calling thread uses for texts of that kind (one for hexadecimal texts,
// one for messages); the next such lookup on that thread writes over it. The
// buffers are not freed when the thread ends: a text handed to another thread
// stays readable after its thread has ended, until a thread started later,
// which may take over the ended thread's buffers, makes a lookup of the same
// kind. Copy a text that must live longer. The library keeps one set of
// buffers per thread that uses them, at most as many as the most such threads
// that ever ran at once, and frees them when it is unloaded.

extern "C" {

// The symbolic name of a catalogued code, else the value as lower-case
// hexadecimal ("%x"). Never null. The hexadecimal text is replaced by the
// calling thread's next lookup of an uncatalogued value (see above).
ZEBERROR_API unsigned short *ZEBGetErrorCode(ZEB_ULONG code);

// The message of the code in the system default language, else exactly
// ZEBGetErrorCode(code). Never null. A message stays valid until the calling
// thread's next ZEBGetErrorString or ZEBGetFormattedError (see above for after
// the thread has ended). Messages exist in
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
