/*
 * Records one key's timer events in growable vectors. OpenTimer pushes a name and a "Start" entry,
 * RecordEntry adds steps, and CloseTimer adds "End" and steps back to the parent timer. Texts sit
 * in one character store addressed by offset. Reset frees it all, and ReleaseTimerContext deletes
 * the context on its last reference.
 */
#include "TimerContext.h"

#include "TimerClock.h"

#include <algorithm>
#include <cstring>

namespace {

// Grows `list` so that it holds `count` elements without another allocation;
// the growth stays geometric.
template <typename List> void Reserve(List &list, std::size_t count) {
  // A capacity of 4 and a need of 5 reserves 8, not 5.
  if (list.capacity() < count)
    list.reserve(std::max(count, list.capacity() * 2));
}

// Swapping with an empty list gives back the capacity, which clear() would keep.
template <typename List> void Free(List &list) { List().swap(list); }

} // namespace

std::size_t CTimerContext::KeepText(const char *text) {
  // An offset, not a pointer, because later inserts may move the store; "ab" into an empty store
  // fills 0 to 2 and returns 0.
  std::size_t at = m_TextStore.size();
  m_TextStore.insert(m_TextStore.end(), text, text + std::strlen(text) + 1);
  return at;
}

const char *CTimerContext::TextOf(const CTimerEntry &entry) const {
  switch (entry.m_Text) {
  case CTimerEntry::kNoText:
    return nullptr;
  case CTimerEntry::kStartText:
    return "Start";
  case CTimerEntry::kEndText:
    return "End";
  default:
    return m_TextStore.data() + entry.m_Text;
  }
}

const char *CTimerContext::NameOf(std::int32_t timer) const {
  return m_TextStore.data() + m_Names[static_cast<std::size_t>(timer)];
}

void CTimerContext::OpenTimer(const char *name) {
  // Everything that can fail comes first and changes nothing that is seen.
  const std::size_t depth = static_cast<std::size_t>(m_Depth) + 1;
  // depth counts the new timer: with two open, opening a third reserves one "Start" plus three
  // "End" entries.
  Reserve(m_Entries, m_Entries.size() + 1 + depth); // "Start" now, an "End" per open timer
  Reserve(m_Names, m_Names.size() + 1);
  Reserve(m_Parents, depth);
  Reserve(m_SavedOpen, depth);
  Reserve(m_SavedPrevious, depth);
  // The last step that can throw; after it every push fits the room reserved above.
  const std::size_t nameAt = KeepText(name);

  // Only a nested timer has a parent, so m_Parents holds depth - 1 indices.
  if (m_Current != -1)
    m_Parents.push_back(m_Current);
  m_Names.push_back(nameAt);
  m_Current = static_cast<std::int32_t>(m_Names.size() - 1);
  ++m_Depth;
  m_Entries.push_back({CTimerEntry::kStartText, m_Depth, m_Current, zeb::timing::TimerTick()});
}

void CTimerContext::RecordEntry(const char *text) {
  if (m_Depth == 0)
    return;
  Reserve(m_Entries, m_Entries.size() + 1 + static_cast<std::size_t>(m_Depth));
  const std::size_t at = text ? KeepText(text) : CTimerEntry::kNoText;
  m_Entries.push_back({at, m_Depth, m_Current, zeb::timing::TimerTick()});
}

void CTimerContext::CloseTimer() {
  if (m_Depth == 0)
    return;
  // Within the reserve kept since the timer opened: no allocation.
  m_Entries.push_back({CTimerEntry::kEndText, m_Depth, m_Current, zeb::timing::TimerTick()});
  --m_Depth;
  // No parents left means the outermost timer closed.
  if (m_Parents.empty()) {
    m_Current = -1;
  } else {
    m_Current = m_Parents.back();
    m_Parents.pop_back();
  }
}

void CTimerContext::Reset() {
  Free(m_Entries);
  Free(m_Names);
  Free(m_Parents);
  Free(m_TextStore);
  Free(m_SavedOpen);
  Free(m_SavedPrevious);
  m_Depth = 0;
  m_Current = -1;
}

void ReleaseTimerContext(CTimerContext *context) {
  if (context && --context->m_References == 0)
    delete context;
}
