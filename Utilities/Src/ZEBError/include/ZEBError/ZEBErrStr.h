// ZEBErrStr: an owned, printf-style formatted wide error text.
#ifndef ZEBERROR_ZEBERRSTR_H
#define ZEBERROR_ZEBERRSTR_H

#include <ZEBError/ZEBErrorTypes.h>

// Formats use the Windows wide conventions: %s takes a wide (16-bit) string,
// %S a narrow one, in all three constructors.
class ZEBERROR_API ZEBErrStr {
public:
  // The wide format applied to the further arguments.
  ZEBErrStr(unsigned short *format, ...);
  // ZEBGetErrorString(code) used as the format for the further arguments.
  ZEBErrStr(ZEB_ULONG code, ...);
  // The narrow format widened, then applied to the further arguments.
  ZEBErrStr(char *format, ...);
  ZEBErrStr(const ZEBErrStr &other);
  ~ZEBErrStr();
  // The target yields the same text as `other`; each object owns its buffer.
  ZEBErrStr &operator=(const ZEBErrStr &other);
  // The owned text; valid until the object is destroyed or assigned to.
  operator unsigned short *();

private:
  unsigned short *m_pText;
};

#endif
