// System state: counted holds on the screen saver and on system sleep, and the
// remote-session query.
#ifndef ZEBERROR_ZEBSYSTEMSTATE_H
#define ZEBERROR_ZEBSYSTEMSTATE_H

#include <ZEBError/ZEBErrorTypes.h>

class ZEBERROR_API CZEBSystemState {
public:
  enum E_STATE { STATE_SCREENSAVER = 0, STATE_SLEEP = 1 };

  // One more request to hold the state off; the first one switches it off.
  static void Disable(E_STATE state);
  // Releases one request; true only when this call undid the first Disable's change.
  static bool Enable(E_STATE state);
  // Applies the setting that the current count calls for, changing no counter.
  static void Force(E_STATE state);

  // Copies are inert: the static operations act on the one instance alone.
  CZEBSystemState(const CZEBSystemState &other);
  CZEBSystemState &operator=(const CZEBSystemState &other);

private:
  // constexpr, so that m_Singleton is constant-initialized: its counters are
  // valid before any start-up code of the library has run.
  constexpr CZEBSystemState();
  virtual ~CZEBSystemState();
  static bool EnableScreenSaver(bool enable);
  static bool EnableSleep_thread(bool enable);

  // Indexed by E_STATE; changed only by atomic increment and decrement.
  ZEB_LONG m_DisableCount[2]; // Disable calls minus Enable calls; below 0 after surplus Enables
  ZEB_LONG m_RestoreCount[2]; // restores owed by the first Disable of the current run
  static CZEBSystemState m_Singleton;
};

extern "C" {
// Nonzero when the process runs in a remote desktop session, 0 at the console.
ZEBERROR_API int ZEBIsRemoteSession();
}

#endif
