// Timing: the timer log writer, nesting step timers and id timers.
#ifndef ZEBERROR_ZEBTIMER_H
#define ZEBERROR_ZEBTIMER_H

#include <ZEBError/ZEBErrorTypes.h>

extern "C" {
// Formats a narrow printf-style text (cut to 255 characters) and writes it to
// the timer log "Tarvo_Temp/BurnLogs/TarvoTimer.log" under the user's
// temporary folder (when that folder exists) and to the debugger output.
ZEBERROR_API void PrintTimer(char *fmt, ...);

// Starts (or restarts) the id timer `id`; writes nothing.
ZEBERROR_API void ZEBIdTimerStart(ZEB_LONG id, char *text);
// Ends the id timer `id` and logs its start text and elapsed seconds, or logs
// that no timer with that id is running.
ZEBERROR_API void ZEIIdTimerEnd(ZEB_LONG id, char *text);
}

class CTimerContext;

// A scope-bound step timer. Timers with the same key (by default the calling
// thread) nest in one context; when the outermost one ends, the context's
// table of steps is written through PrintTimer.
class ZEBERROR_API CZEBTimer {
public:
  // Opens a timer named `name` in the context of `key` (0: the calling thread).
  CZEBTimer(char *name, int key = 0);
  // A copy stands for the same context and opens nothing; the destruction of
  // either closes the innermost open timer of that context, as long as it has
  // not been reported yet.
  CZEBTimer(const CZEBTimer &other);
  // Records a step of the innermost open timer of the context.
  void AddEntry(char *text);
  // Closes the innermost open timer of the context; the last one writes the report.
  ~CZEBTimer();
  // Takes over the key and context of `other`; opens and closes nothing.
  CZEBTimer &operator=(const CZEBTimer &other);

private:
  int m_Key;
  CTimerContext *m_Context;
};

#endif
