// The report of a context: one table of steps with totals and laps, written
// when the context's last open timer closes.
#include "TimerClock.h"
#include "TimerContext.h"
#include "TimerLog.h"

#include <cstring>

using zeb::platform::DWORD;
using zeb::timing::TimerPrint;
using zeb::timing::TimerPrintText;

void CTimerContext::WriteReport() {
  if (m_Entries.empty())
    return;
  // The whole report under the lock: no other timer output falls inside it.
  zeb::timing::TimerLockGuard lock;
  // On Linux the report goes out in one piece (see TimerOutputBatch).
  zeb::timing::TimerOutputBatch batch(lock);

  char date[16] = {};
  char time[16] = {};
  zeb::timing::TimerStamp(date, time);
  TimerPrint("------------ %s %s -----------------\n", date, time);
  // The constant pieces go out as the text their formats give
  // ("%s %-5s\t%-5s\t%s\n" of "ZEBTIMER", "Total", "Lap", "Step" here).
  TimerPrintText("ZEBTIMER Total\tLap  \tStep\n");

  // `open` is the entry at which the current level was entered; totals count
  // from it. The stacks keep the open and previous entries of the enclosing
  // levels (their room was reserved as the context grew).
  std::size_t open = 0;
  std::size_t previous = 0;
  m_SavedOpen.clear();
  m_SavedPrevious.clear();

  for (std::size_t i = 0; i < m_Entries.size(); ++i) {
    const CTimerEntry &entry = m_Entries[i];
    const CTimerEntry &before = m_Entries[previous];
    if (entry.m_Level != before.m_Level) {
      if (!m_SavedPrevious.empty() && entry.m_Level == m_Entries[m_SavedPrevious.back()].m_Level) {
        open = m_SavedOpen.back();
        m_SavedOpen.pop_back();
        m_SavedPrevious.pop_back();
      } else {
        m_SavedOpen.push_back(open);
        m_SavedPrevious.push_back(previous);
        open = i;
      }
    } else if (entry.m_Timer != before.m_Timer) {
      // A sibling opened at the level where the previous timer has just
      // ended: its totals count from its own "Start".
      open = i;
    }
    const DWORD lap = entry.m_Tick - before.m_Tick;
    const DWORD total = entry.m_Tick - m_Entries[open].m_Tick;
    previous = i;

    TimerPrintText("ZEBTIMER "); // "%s " of "ZEBTIMER"
    const char *text = TextOf(entry);
    const bool endRow = text && std::strcmp(text, "End") == 0;
    const int lapMs = static_cast<int>(lap);
    const int totalMs = static_cast<int>(total);
    if (endRow) {
      if (lap != 0)
        TimerPrint("%5d   %5d", totalMs, lapMs);
      else
        TimerPrint("%5d   %5s", totalMs, " ");
    } else {
      if (lap != 0)
        TimerPrint("%5s   %5d", " ", lapMs);
      else
        TimerPrintText("             "); // "%5s   %5s" of " ", " "
    }
    for (std::int32_t level = 0; level < entry.m_Level; ++level)
      TimerPrintText("    ");
    TimerPrint("%s - %s\n", NameOf(entry.m_Timer), text ? text : "");
  }

  const DWORD elapsed = m_Entries.back().m_Tick - m_Entries.front().m_Tick;
  TimerPrint("#%s %10.3f secs\n", "ZEBTIMER", static_cast<double>(elapsed) * 0.001);
  batch.Send();
  zeb::timing::FlushTimerLog();
}
