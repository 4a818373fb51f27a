# ZEBErrStr against glibc's swprintf plus a UTF-32 to UTF-16 conversion.
zeb_add_bench(format)
