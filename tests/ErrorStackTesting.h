// What the tests of the error-stack client and server share: wide arguments,
// the entries read through the client, a thread that holds the multithreaded
// apartment open, and a fixture whose own thread is in a single-threaded
// apartment, so that a thread that never joined COM reaches a server only
// while a test holds the multithreaded apartment open.
#pragma once

#include "ComTestSupport.h"
#include "TestPlatform.h"

#include <ZEBError/ZEBError.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace comtest {

using ATL::CComBSTR;
using test_platform::CaptureDebugger;
using test_platform::GetCapturedDebugger;

inline unsigned short *W(const char16_t *text) {
  return reinterpret_cast<unsigned short *>(const_cast<char16_t *>(text));
}

inline std::vector<std::string> Texts(const std::vector<CComBSTR> &entries) {
  std::vector<std::string> texts;
  for (const CComBSTR &e : entries)
    texts.push_back(U8(e.m_str));
  return texts;
}

// The entries that ZEBGetErrorStack gives, its debugger lines left out.
inline std::vector<std::string> ClientEntries() {
  std::vector<CComBSTR> entries;
  CaptureDebugger();
  ZEBGetErrorStack(entries);
  GetCapturedDebugger();
  return Texts(entries);
}

// ZEBGetErrorStackString into a text that held something before (its
// debugger lines are not captured here).
inline std::string StackString() {
  CComBSTR text(Ole(u"previous"));
  ZEBGetErrorStackString(text);
  EXPECT_NE(text.m_str, nullptr);
  return U8(text.m_str);
}

// A thread that is in the multithreaded apartment while the object lives.
class MultithreadedApartment {
public:
  MultithreadedApartment()
      : m_Thread([this] {
          ComThread com(COINIT_MULTITHREADED);
          std::unique_lock lock(m_Lock);
          m_Joined = true;
          m_Changed.notify_all();
          m_Changed.wait(lock, [this] { return m_Leave; });
        }) {
    std::unique_lock lock(m_Lock);
    m_Changed.wait(lock, [this] { return m_Joined; });
  }
  ~MultithreadedApartment() {
    {
      std::lock_guard lock(m_Lock);
      m_Leave = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
  }
  MultithreadedApartment(const MultithreadedApartment &) = delete;
  MultithreadedApartment &operator=(const MultithreadedApartment &) = delete;

private:
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  bool m_Joined = false;
  bool m_Leave = false;
  std::thread m_Thread;
};

class ErrorStackTest : public LeakCheckedTest {
protected:
  ComThread m_Com{COINIT_APARTMENTTHREADED};
};

} // namespace comtest
