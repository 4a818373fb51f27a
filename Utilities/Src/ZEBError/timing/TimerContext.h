// The timing context that all step timers of one key share: every event with
// its nesting level and tick, and the names of the timers opened in it.
#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One recorded event of a context.
class CTimerEntry {
public:
  // Where the entry's text is: an offset into the context's text store, or one
  // of the marks below for the texts that need no copy.
  std::size_t m_Text;
  // The context's depth when the entry was recorded (1 or more).
  std::int32_t m_Level;
  // The innermost open timer when the entry was recorded (its timer index).
  std::int32_t m_Timer;
  // Milliseconds since system start, read after the text was copied.
  zeb::platform::DWORD m_Tick;

  static constexpr std::size_t kNoText = SIZE_MAX;
  static constexpr std::size_t kStartText = SIZE_MAX - 1;
  static constexpr std::size_t kEndText = SIZE_MAX - 2;
};

// The record of one key's timers, owned by the registry until its last open
// timer closes and the report is written.
class CTimerContext {
public:
  // Every entry, in recording order. Room for one more entry per open timer
  // is kept in reserve, so that closing a timer never has to allocate.
  std::vector<CTimerEntry> m_Entries;
  // Number of timers of the context that are open.
  std::int32_t m_Depth = 0;
  // Every timer opened in the context, by timer index: its name's offset in
  // the text store.
  std::vector<std::size_t> m_Names;
  // Timer indices of the timers enclosing the innermost open one.
  std::vector<std::int32_t> m_Parents;
  // Timer index of the innermost open timer; -1 when none is open.
  std::int32_t m_Current = -1;

  // Timer objects and the registry that refer to this context. It is freed
  // when the last of them lets go, so that a copied timer object that
  // outlives the report never touches freed memory.
  int m_References = 1;
  // Set once the report has been written and the context left the registry.
  bool m_Discarded = false;

  // All names and step texts, each zero-terminated, one after another.
  std::vector<char> m_TextStore;
  // The report's two stacks, kept as deep as the context ever got.
  std::vector<std::size_t> m_SavedOpen;
  std::vector<std::size_t> m_SavedPrevious;

  // Opens a timer: the name is copied and a "Start" entry recorded at the new
  // depth. On a failed allocation the context is left as it was.
  void OpenTimer(const char *name);
  // Records a step of the innermost open timer; nothing when none is open.
  void RecordEntry(const char *text);
  // Records "End" for the innermost open timer and closes it; never allocates.
  void CloseTimer();
  // Writes the table of the recorded entries through PrintTimer.
  void WriteReport();
  // Frees every entry, name and text.
  void Reset();

  const char *TextOf(const CTimerEntry &entry) const;
  const char *NameOf(std::int32_t timer) const;

private:
  std::size_t KeepText(const char *text);
};

// Lets go of one reference; the last one frees the context.
void ReleaseTimerContext(CTimerContext *context);
