/*
 * Keeps the process's error entries as referenced IErrorInfo pointers in a mutex-guarded deque,
 * reached through Process(). Push adds a reference and trims the deque to kMaxEntries. Clear swaps
 * every entry out, and GetErrors copies the entries into a SAFEARRAY. Each releases references
 * only after leaving the lock.
 */
#include "ErrorStackStore.h"

#include <new>
#include <vector>

namespace zeb::errorstack {

using namespace platform;

namespace {

// References are given back outside the stack's lock: the last Release of an
// object may run any code, including code that uses the stack.
void ReleaseAll(const std::deque<IErrorInfo *> &entries) {
  for (IErrorInfo *e : entries)
    e->Release();
}

} // namespace

ErrorStackStore &ErrorStackStore::Process() {
  alignas(ErrorStackStore) static unsigned char storage[sizeof(ErrorStackStore)];
  // Placement-new into static storage means no destructor is registered, so the store survives
  // process exit.
  static ErrorStackStore *store = new (storage) ErrorStackStore;
  return *store;
}

ErrorStackStore::~ErrorStackStore() { ReleaseAll(m_Entries); }

void ErrorStackStore::Clear() {
  std::deque<IErrorInfo *> dropped;
  {
    std::lock_guard lock(m_Lock);
    dropped.swap(m_Entries);
  }
  ReleaseAll(dropped);
}

HRESULT ErrorStackStore::Push(IErrorInfo *error) {
  if (!error)
    return E_POINTER;
  // The reference is taken before locking, so the bad_alloc path can undo it.
  error->AddRef();
  IErrorInfo *dropped = nullptr;
  try {
    std::lock_guard lock(m_Lock);
    m_Entries.push_back(error);
    // At 1000 entries, a push makes 1001, so the oldest is removed; it is released after
    // unlocking.
    if (m_Entries.size() > kMaxEntries) {
      dropped = m_Entries.front();
      m_Entries.pop_front();
    }
  } catch (const std::bad_alloc &) {
    error->Release();
    return E_OUTOFMEMORY;
  }
  if (dropped)
    dropped->Release();
  return S_OK;
}

HRESULT ErrorStackStore::GetErrors(VARIANT *errors) {
  if (!errors)
    return E_POINTER;
  VariantClear(errors);
  std::vector<IErrorInfo *> snapshot;
  try {
    std::lock_guard lock(m_Lock);
    snapshot.assign(m_Entries.begin(), m_Entries.end());
    // Referenced under the lock, so a concurrent Clear cannot free them while the array is built.
    for (IErrorInfo *e : snapshot)
      e->AddRef();
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
  SAFEARRAY *array = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(snapshot.size()));
  if (array) {
    for (LONG i = 0; i < static_cast<LONG>(snapshot.size()); ++i)
      SafeArrayPutElement(array, &i, snapshot[i]);
  }
  for (IErrorInfo *e : snapshot)
    e->Release();
  if (!array)
    return E_OUTOFMEMORY;
  errors->vt = VT_ARRAY | VT_UNKNOWN;
  errors->parray = array;
  return S_OK;
}

} // namespace zeb::errorstack
