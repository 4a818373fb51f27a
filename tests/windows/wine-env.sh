# The Wine environment of the Windows test suite (sourced with PREFIX set).
# A 32-bit prefix of its own under the build folder; no debugger on crashes,
# no .NET or HTML engine installs; Wine's own messages off unless WINEDEBUG
# says otherwise; English unless the test sets its locale.
export WINEPREFIX="$PREFIX"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree,mshtml="
export LC_ALL="${LC_ALL:-en_US.UTF-8}"
unset DISPLAY WAYLAND_DISPLAY
