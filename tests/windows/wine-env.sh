# The Wine environment of the Windows test suite (sourced with PREFIX set).
# A prefix of its own under the build folder: 32-bit (win32) or 64-bit
# (win64), as an existing prefix is, else as ZEB_WINEARCH asks (default
# win32); no debugger on crashes, no .NET or HTML engine installs; Wine's own
# messages off unless WINEDEBUG says otherwise; English unless the test sets
# its locale.
export WINEPREFIX="$PREFIX"
if [ -d "$PREFIX/drive_c/windows/syswow64" ]; then
  WINEARCH=win64
elif [ -d "$PREFIX/drive_c/windows/system32" ]; then
  WINEARCH=win32
else
  WINEARCH="${ZEB_WINEARCH:-win32}"
fi
export WINEARCH
# The loader of the prefix's own width, so that a name such as regsvr32 runs
# the 64-bit program in a 64-bit prefix.
ZEB_WINE=wine
if [ "$WINEARCH" = win64 ]; then
  ZEB_WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY LANGUAGE
if [ -z "$LC_ALL$LC_MESSAGES$LC_CTYPE$LANG" ]; then
  export LC_ALL=en_US.UTF-8
fi

# Wine takes the system language and code page from the name of the LC_CTYPE
# locale and the thread locale from LC_MESSAGES; glibc only has to accept the
# names. Each name asked for becomes a link to the C.UTF-8 data in a locale
# folder of the suite, so no locale needs generating.
locales="$PREFIX-locales"
for name in "$LC_ALL" "$LC_CTYPE" "$LC_MESSAGES" "$LANG"; do
  case "$name" in
  "" | C | C.* | POSIX | */*) ;;
  *)
    [ -e "$locales/$name" ] ||
      { mkdir -p "$locales" && ln -sfn /usr/lib/locale/C.utf8 "$locales/$name"; } 2>/dev/null
    ;;
  esac
done
export LOCPATH="$locales"
