// Per-thread COM membership and the per-process class registry.
#include "Apartment.h"
#include "ComInternal.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace zeb::platform {

namespace {

// Threads in the multithreaded apartment, each counted once however often it
// joined. While there is one, a thread that has not joined COM uses that
// apartment implicitly, as on Windows.
std::atomic<long> g_MtaThreads{0};

struct ThreadMembership {
  unsigned long count = 0; // counted CoInitializeEx calls not yet undone
  DWORD model = 0;         // COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED

  void Leave() {
    count = 0;
    if (model == COINIT_MULTITHREADED)
      g_MtaThreads.fetch_sub(1, std::memory_order_acq_rel);
  }
  // A thread that ends inside COM leaves it, so that the multithreaded
  // apartment ends with its last thread.
  ~ThreadMembership() {
    if (count > 0)
      Leave();
  }
};
thread_local ThreadMembership t_Membership;

struct Registration {
  CLSID clsid;
  IClassFactory *factory;
  DWORD context;
  DWORD cookie;
};

struct ClassRegistry {
  std::mutex lock;
  std::vector<Registration> entries; // later registrations after earlier ones
  DWORD nextCookie = 1;
};

// Constant-initialised, so that servers can register from their own load-time
// constructors whatever the order in which libraries start; never destroyed,
// so that threads that create objects while the process exits find it whole
// (the class objects it holds go with the process).
union LastingRegistry {
  ClassRegistry value;
  constexpr LastingRegistry() : value() {}
  ~LastingRegistry() {}
};
constinit LastingRegistry g_LastingRegistry;
ClassRegistry &g_Registry = g_LastingRegistry.value;

// fork() copies only the calling thread: the registry's lock is held across
// the copy so that the child gets a whole registry and a free lock, and the
// child's multithreaded apartment holds at most the thread that forked.
void BeforeProcessCopy() { g_Registry.lock.lock(); }
void AfterProcessCopyInParent() { g_Registry.lock.unlock(); }
void AfterProcessCopyInChild() {
  g_Registry.lock.unlock();
  const ThreadMembership &m = t_Membership;
  g_MtaThreads.store(m.count > 0 && m.model == COINIT_MULTITHREADED ? 1 : 0);
}
[[maybe_unused]] const int g_ProcessCopyHandlers =
    pthread_atfork(BeforeProcessCopy, AfterProcessCopyInParent, AfterProcessCopyInChild);

// The factory of the latest registration of `clsid` in one of `context`,
// with a reference for the caller; null when there is none.
IClassFactory *RegisteredFactory(REFCLSID clsid, DWORD context) {
  std::lock_guard lock(g_Registry.lock);
  auto &entries = g_Registry.entries;
  auto found = std::find_if(entries.rbegin(), entries.rend(), [&](const Registration &r) {
    return r.clsid == clsid && (r.context & context) != 0;
  });
  if (found == entries.rend())
    return nullptr;
  found->factory->AddRef();
  return found->factory;
}

} // namespace

HRESULT CoInitializeEx(LPVOID reserved, DWORD model) {
  if (reserved)
    return E_INVALIDARG;
  DWORD apartment = model & COINIT_APARTMENTTHREADED;
  ThreadMembership &m = t_Membership;
  if (m.count == 0) {
    m.model = apartment;
    m.count = 1;
    if (apartment == COINIT_MULTITHREADED)
      g_MtaThreads.fetch_add(1, std::memory_order_acq_rel);
    return S_OK;
  }
  if (m.model != apartment)
    return RPC_E_CHANGED_MODE;
  ++m.count;
  return S_FALSE;
}

void CoUninitialize() {
  ThreadMembership &m = t_Membership;
  if (m.count > 1)
    --m.count;
  else if (m.count == 1)
    m.Leave();
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID riid, LPVOID *object) {
  if (!object)
    return E_POINTER;
  *object = nullptr;
  IClassFactory *factory = RegisteredFactory(clsid, context);
  if (!factory)
    return REGDB_E_CLASSNOTREG;
  HRESULT hr = factory->QueryInterface(riid, object);
  factory->Release();
  if (FAILED(hr))
    *object = nullptr;
  return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID riid,
                         LPVOID *object) {
  if (!object)
    return E_POINTER;
  *object = nullptr;
  if (t_Membership.count == 0 && g_MtaThreads.load(std::memory_order_acquire) == 0)
    return CO_E_NOTINITIALIZED;
  IClassFactory *factory = RegisteredFactory(clsid, context);
  if (!factory)
    return REGDB_E_CLASSNOTREG;
  HRESULT hr = factory->CreateInstance(outer, riid, object);
  factory->Release();
  if (FAILED(hr))
    *object = nullptr;
  return hr;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown *classObject, DWORD context, DWORD,
                              DWORD *cookie) {
  if (!classObject || !cookie)
    return E_INVALIDARG;
  *cookie = 0;
  IClassFactory *factory = nullptr;
  HRESULT hr = classObject->QueryInterface(IID_IClassFactory, reinterpret_cast<void **>(&factory));
  if (FAILED(hr))
    return hr;
  std::lock_guard lock(g_Registry.lock);
  DWORD assigned = g_Registry.nextCookie++;
  try {
    g_Registry.entries.push_back({clsid, factory, context, assigned});
  } catch (const std::bad_alloc &) {
    factory->Release();
    return E_OUTOFMEMORY;
  }
  *cookie = assigned;
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  IClassFactory *factory = nullptr;
  {
    std::lock_guard lock(g_Registry.lock);
    auto &entries = g_Registry.entries;
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const Registration &r) { return r.cookie == cookie; });
    if (found == entries.end())
      return CO_E_OBJNOTREG;
    factory = found->factory;
    entries.erase(found);
  }
  // Released outside the lock: the last release may run any code of the server.
  factory->Release();
  return S_OK;
}

} // namespace zeb::platform
