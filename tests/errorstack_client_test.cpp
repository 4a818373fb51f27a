// The error-stack client against fake servers and against none: what it
// pushes and in which order, how it reads what a faulty server gives, the
// pending clear, and that it gives back every string and reference.
#include "ErrorStackTesting.h"
#include "FakeErrorStack.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <unistd.h>
#endif

namespace {

using namespace comtest;
using ATL::CAtlException;

class ErrorStackClient : public ErrorStackTest {
protected:
  void SetUp() override {
    // A clear left pending by an earlier test goes to a throwaway server.
    {
      FakeServer drain;
      ZEBReportError(W(u""));
    }
    ErrorStackTest::SetUp();
  }
};

TEST_F(ErrorStackClient, WithoutServerAReadGivesOneFixedEntry) {
  std::vector<CComBSTR> entries;
  entries.emplace_back(Ole(u"earlier"));
  CaptureDebugger();
  ZEBGetErrorStack(entries);
  EXPECT_EQ(GetCapturedDebugger(), ".\\ZEBError(227): Could not create error stack.\n");
  EXPECT_EQ(Texts(entries), (std::vector<std::string>{"earlier", "Could not create error stack."}));
  CaptureDebugger();
  EXPECT_EQ(StackString(), "Could not create error stack.");
  GetCapturedDebugger();
}

TEST_F(ErrorStackClient, AThreadOutsideComReachesNoServer) {
  FakeServer server;
  std::thread([] {
    CaptureDebugger();
    ZEBReportError(W(u"lost"));
    std::vector<CComBSTR> entries;
    ZEBGetErrorStack(entries);
    EXPECT_EQ(GetCapturedDebugger(), "lost.\\ZEBError(227): Could not create error stack.\n");
    EXPECT_EQ(Texts(entries), std::vector<std::string>{"Could not create error stack."});
  }).join();
  EXPECT_TRUE(server.state->Calls().empty());
}

TEST_F(ErrorStackClient, AReportWritesTheMessageAsItIsAndPushesIt) {
  FakeServer server;
  CaptureDebugger();
  ZEBReportError(W(u"Datei: <%s> fehlt\n"));
  ZEBReportError(nullptr);
  EXPECT_EQ(GetCapturedDebugger(), "Datei: <%s> fehlt\n");
  EXPECT_EQ(server.state->Calls(),
            (std::vector<std::string>{"Push:Datei: <%s> fehlt\n", "Push:<null>"}));
}

TEST_F(ErrorStackClient, APendingClearGoesJustBeforeTheNextPush) {
  FakeServer server;
  ZEBReportError(W(u"old"));
  ZEBClearErrorStack();
  EXPECT_EQ(StackString(), "old") << "a request alone clears nothing";
  ZEBReportError(W(u"A"));
  ZEBReportError(W(u"B"));
  EXPECT_EQ(server.state->Calls(),
            (std::vector<std::string>{"Push:old", "Clear", "Push:A", "Push:B"}));
  EXPECT_EQ(StackString(), "AB");
}

TEST_F(ErrorStackClient, APendingClearOutlivesAReportThatFoundNoServer) {
  ZEBClearErrorStack();
  CaptureDebugger();
  ZEBReportError(W(u"dropped"));
  std::thread([] { ZEBReportError(W(u" also dropped")); }).join();
  EXPECT_EQ(GetCapturedDebugger(), "dropped also dropped");
  FakeServer server;
  ZEBReportError(W(u"B"));
  EXPECT_EQ(server.state->Calls(), (std::vector<std::string>{"Clear", "Push:B"}));
}

TEST_F(ErrorStackClient, AClearRequestedWhileAClearIsSentIsKept) {
  FakeServer server;
  int requests = 0;
  server.state->onClear = [&requests] {
    if (requests++ == 0)
      ZEBClearErrorStack(); // as if another thread asked right now
  };
  ZEBClearErrorStack();
  ZEBReportError(W(u"A"));
  ZEBReportError(W(u"B"));
  ZEBReportError(W(u"C"));
  EXPECT_EQ(server.state->Calls(),
            (std::vector<std::string>{"Clear", "Push:A", "Clear", "Push:B", "Push:C"}));
}

TEST_F(ErrorStackClient, AReportAfterAClearRequestIsNotWipedByThatClear) {
  FakeServer server;
  auto &state = *server.state;
  std::mutex gate;
  std::condition_variable inClear;
  bool clearing = false;
  // The clear lingers until a push arrives (or 300 ms pass), so that a push
  // that is let through during the clear would be wiped by it.
  state.onClear = [&] {
    {
      std::lock_guard guard(gate);
      clearing = true;
    }
    inClear.notify_all();
    std::unique_lock wait(state.lock);
    state.changed.wait_for(wait, std::chrono::milliseconds(300),
                           [&] { return state.calls.size() > 0; });
  };
  std::thread first([] {
    ComThread com;
    ZEBClearErrorStack();
    ZEBReportError(W(u"1"));
  });
  {
    std::unique_lock wait(gate);
    inClear.wait(wait, [&] { return clearing; });
  }
  std::thread second([] {
    ComThread com;
    ZEBReportError(W(u"2"));
  });
  first.join();
  second.join();
  state.onClear = nullptr;
  EXPECT_EQ(state.Calls(), (std::vector<std::string>{"Clear", "Push:1", "Push:2"}));
}

TEST_F(ErrorStackClient, EntriesKeepTheArrayOrderAndTheDebuggerGetsDecoratedLines) {
  FakeServer server;
  ZEBReportError(W(u"A"));
  ZEBReportError(W(u"B"));
  std::vector<CComBSTR> entries;
  entries.emplace_back(Ole(u"x"));
  CaptureDebugger();
  ZEBGetErrorStack(entries);
  EXPECT_EQ(GetCapturedDebugger(), ".\\ZEBError(214): ***  ERRROR STACK: *** A \n"
                                   ".\\ZEBError(214): ***  ERRROR STACK: *** B \n");
  EXPECT_EQ(Texts(entries), (std::vector<std::string>{"x", "A", "B"}));
  CaptureDebugger();
  EXPECT_EQ(StackString(), "AB");
  GetCapturedDebugger();
}

TEST_F(ErrorStackClient, ElementsWithoutADescriptionAreSkipped) {
  FakeServer server;
  ComPtr<IUnknown> plain = ComPtr<IUnknown>::Adopt(new PlainObject);
  ComPtr<IErrorInfo> failing = ComPtr<IErrorInfo>::Adopt(new ScriptedErrorInfo(E_FAIL, u"no"));
  ComPtr<IErrorInfo> null = ComPtr<IErrorInfo>::Adopt(new ScriptedErrorInfo(S_OK, nullptr));
  ComPtr<IErrorInfo> empty = ComPtr<IErrorInfo>::Adopt(new ScriptedErrorInfo(S_OK, u""));
  ComPtr<IErrorInfo> directives = MakeErrorInfo(u"%s%d%n%%");
  ComPtr<IErrorInfo> ok = MakeErrorInfo(u"ok");
  std::vector<IUnknown *> elements = {nullptr,     plain.Get(),      failing.Get(), null.Get(),
                                      empty.Get(), directives.Get(), ok.Get()};
  server.state->getErrors = [&elements](VARIANT *v) {
    v->vt = VT_ARRAY | VT_UNKNOWN;
    v->parray = MakeArray(VT_UNKNOWN, 0, elements);
    return S_OK;
  };
  std::vector<CComBSTR> entries;
  CaptureDebugger();
  ZEBGetErrorStack(entries);
  EXPECT_EQ(GetCapturedDebugger(), ".\\ZEBError(214): ***  ERRROR STACK: ***  \n"
                                   ".\\ZEBError(214): ***  ERRROR STACK: *** %s%d%n%% \n"
                                   ".\\ZEBError(214): ***  ERRROR STACK: *** ok \n");
  EXPECT_EQ(Texts(entries), (std::vector<std::string>{"", "%s%d%n%%", "ok"}));
  ASSERT_NE(entries[0].m_str, nullptr);

  elements = {nullptr, plain.Get()};
  CaptureDebugger();
  CComBSTR text(Ole(u"previous"));
  ZEBGetErrorStackString(text);
  EXPECT_EQ(GetCapturedDebugger(), "");
  ASSERT_NE(text.m_str, nullptr) << "nothing readable is an empty string, not null";
  EXPECT_EQ(text.Length(), 0u);
}

TEST_F(ErrorStackClient, AnythingButAnArrayOfInterfacesReadsAsTheEmptyStack) {
  FakeServer server;
  ComPtr<IErrorInfo> a = MakeErrorInfo(u"A");
  using Answer = std::function<HRESULT(VARIANT *)>;
  const std::pair<const char *, Answer> answers[] = {
    {"failure, nothing filled", [](VARIANT *) { return E_FAIL; }},
    {"failure with an array",
     [&a](VARIANT *v) {
       v->vt = VT_ARRAY | VT_UNKNOWN;
       v->parray = MakeArray(VT_UNKNOWN, 0, {a.Get()});
       return E_FAIL;
     }},
    {"success, nothing filled", [](VARIANT *) { return S_OK; }},
    {"a number",
     [](VARIANT *v) {
       v->vt = VT_I4;
       v->lVal = 3;
       return S_OK;
     }},
    {"a null array",
     [](VARIANT *v) {
       v->vt = VT_ARRAY | VT_UNKNOWN;
       v->parray = nullptr;
       return S_OK;
     }},
    {"no elements",
     [](VARIANT *v) {
       v->vt = VT_ARRAY | VT_UNKNOWN;
       v->parray = MakeArray(VT_UNKNOWN, 0, {});
       return S_OK;
     }},
#if defined(_WIN32)
    // Arrays that a server outside this project might give; the Linux COM
    // stand-in makes vectors of interface pointers only.
    {"strings",
     [](VARIANT *v) {
       v->vt = VT_ARRAY | VT_BSTR;
       v->parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
       LONG i = 0;
       CComBSTR x(Ole(u"x"));
       SafeArrayPutElement(v->parray, &i, x.m_str);
       return S_OK;
     }},
    {"strings that claim to be interfaces",
     [](VARIANT *v) {
       v->vt = VT_ARRAY | VT_UNKNOWN;
       v->parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
       return S_OK;
     }},
    {"two dimensions",
     [&a](VARIANT *v) {
       SAFEARRAYBOUND bounds[2] = {{1, 0}, {1, 0}};
       v->vt = VT_ARRAY | VT_UNKNOWN;
       v->parray = ::SafeArrayCreate(VT_UNKNOWN, 2, bounds);
       LONG at[2] = {0, 0};
       SafeArrayPutElement(v->parray, at, a.Get());
       return S_OK;
     }},
#endif
  };
  for (const auto &[name, answer] : answers) {
    server.state->getErrors = answer;
    std::vector<CComBSTR> entries;
    CaptureDebugger();
    ZEBGetErrorStack(entries);
    EXPECT_EQ(GetCapturedDebugger(), ".\\ZEBError(221): Error stack empty.\n") << name;
    EXPECT_EQ(Texts(entries), std::vector<std::string>{"Error stack empty."}) << name;
  }
}

TEST_F(ErrorStackClient, TheArrayIsReadFromItsOwnLowerBound) {
  FakeServer server;
  ComPtr<IErrorInfo> a = MakeErrorInfo(u"A");
  ComPtr<IErrorInfo> b = MakeErrorInfo(u"B");
#if defined(_WIN32)
  const VARTYPE types[] = {VT_UNKNOWN, VT_DISPATCH};
#else
  const VARTYPE types[] = {VT_UNKNOWN}; // the only arrays the Linux stand-in makes
#endif
  for (VARTYPE type : types) {
    for (LONG lower : {0, 1, 7, -3}) {
      server.state->getErrors = [&](VARIANT *v) {
        v->vt = VT_ARRAY | type;
        v->parray = MakeArray(type, lower, {a.Get(), b.Get()});
        return S_OK;
      };
      CaptureDebugger();
      EXPECT_EQ(StackString(), "AB") << "lower bound " << lower << ", type " << type;
      GetCapturedDebugger();
    }
  }
}

TEST_F(ErrorStackClient, StringsThatCannotBeAllocatedThrowAndLeakNothing) {
#if defined(_WIN32)
  GTEST_SKIP() << "OLE Automation's string allocation cannot be made to fail";
#endif
  FakeServer server;
  ZEBReportError(W(u"A"));
  ZEBReportError(W(u"B"));
  int thrown = 0;
  bool completed = false;
  for (long successes = 0; successes < 40 && !completed; ++successes) {
    ComFailStringAllocationsAfter(-1);
    CComBSTR text(Ole(u"kept"));
    ComFailStringAllocationsAfter(successes);
    CaptureDebugger();
    try {
      ZEBGetErrorStackString(text);
      ComFailStringAllocationsAfter(-1);
      // Descriptions that the server could not copy are skipped, not thrown.
      completed = U8(text.m_str) == "AB";
    } catch (const CAtlException &e) {
      ComFailStringAllocationsAfter(-1);
      EXPECT_EQ(static_cast<std::uint32_t>(e.m_hr), 0x8007000Eu);
      EXPECT_EQ(U8(text.m_str), "kept") << "the caller's text stays until the new one exists";
      ++thrown;
    }
    GetCapturedDebugger();
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(thrown, 0);

  ComFailStringAllocationsAfter(0);
  EXPECT_THROW(ZEBReportError(W(u"C")), CAtlException);
  ComFailStringAllocationsAfter(-1);
  EXPECT_EQ(server.state->Calls(), (std::vector<std::string>{"Push:A", "Push:B"}));
}

#if !defined(_WIN32)
// The real server is loaded only in child processes (gtest's threadsafe
// death-test style starts a fresh one), so that every other test of this
// program still runs without it.

// Loads the server, takes an instance and unloads the server again; 0 when
// the instance and the stack outlive the dlclose, else the step that failed.
int UseTheServerAfterUnloadingIt() {
  ComThread com;
  void *library = dlopen(ZEB_ERRORSTACK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library)
    return 1;
  ComPtr<IErrorStack> held;
  CoCreateInstance(CLSID_ErrorStack, nullptr, CLSCTX_ALL, IID_IErrorStack, held.ReceiveVoid());
  ZEBReportError(W(u"before"));
  if (!held || dlclose(library) != 0)
    return 2;
  if (!dlopen(ZEB_ERRORSTACK_LIBRARY, RTLD_NOW | RTLD_NOLOAD))
    return 3; // gone from the process
  ZEBReportError(W(u"after"));
  if (ClientEntries() != std::vector<std::string>{"before", "after"})
    return 4; // the stack was lost
  if (held->Clear() != S_OK || ClientEntries() != std::vector<std::string>{"Error stack empty."})
    return 5;
  return 0;
}

TEST(ErrorStackServerLifetime, StaysLoadedWhileAnInstancePointsIntoIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(UseTheServerAfterUnloadingIt()), ::testing::ExitedWithCode(0), "");
}

// Loads the server, reports, then loads a copy of the server from another
// path (as two plug-in folders that each bring one would) and reports again;
// 0 when one stack holds both reports, else the step that failed.
int ReportAcrossASecondCopyOfTheServer(const std::string &copy) {
  ComThread com;
  if (!dlopen(ZEB_ERRORSTACK_LIBRARY, RTLD_NOW | RTLD_LOCAL))
    return 1;
  ZEBReportError(W(u"first"));
  void *second = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!second || second == dlopen(ZEB_ERRORSTACK_LIBRARY, RTLD_NOW | RTLD_NOLOAD))
    return 2; // not a second copy
  ZEBReportError(W(u"second"));
  if (ClientEntries() != std::vector<std::string>{"first", "second"})
    return 3; // the copy hid the stack
  return 0;
}

TEST(ErrorStackServerLifetime, ASecondCopyLeavesTheStackToTheFirst) {
  char folder[] = "/tmp/zeb-errorstack-copy-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string copy = std::string(folder) + "/libErrorStack.so";
  {
    std::ifstream in(ZEB_ERRORSTACK_LIBRARY, std::ios::binary);
    std::ofstream out(copy, std::ios::binary);
    out << in.rdbuf();
    ASSERT_TRUE(out.good());
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(ReportAcrossASecondCopyOfTheServer(copy)), ::testing::ExitedWithCode(0),
              "");
  std::remove(copy.c_str());
  rmdir(folder);
}

// Other threads report and read while the process exits, and an exit handler
// that runs after the server's own static objects would be gone (it is
// registered before the server is loaded) reports and reads back its report;
// exit status 0 on success, else the step that failed.
// What the threads of ReportAndReadWhileExiting share; never destroyed, as
// they still use it while the process exits.
struct ExitHandshake {
  std::mutex lock;
  std::condition_variable changed;
  int running = 0;
  bool pauseReporter = false;
  bool reporterPaused = false;
};
ExitHandshake &g_Exit = *new ExitHandshake;

void ReportAndReadWhileExiting() {
  std::atexit([] {
    // The reporter stops first, so that it cannot push the report out of the
    // newest entries before it is read; the readers go on.
    {
      std::unique_lock guard(g_Exit.lock);
      g_Exit.pauseReporter = true;
      g_Exit.changed.wait(guard, [] { return g_Exit.reporterPaused; });
    }
    ZEBReportError(W(u"at exit"));
    std::vector<std::string> entries = ClientEntries();
    if (std::find(entries.begin(), entries.end(), "at exit") == entries.end())
      std::_Exit(2);
  });
  if (!dlopen(ZEB_ERRORSTACK_LIBRARY, RTLD_NOW | RTLD_LOCAL))
    std::_Exit(1);
  constexpr int kThreads = 3;
  for (int t = 0; t < kThreads; ++t)
    std::thread([t] {
      // The threads never end, so the multithreaded apartment stays open
      // for the main thread's exit handlers (the main thread leaves COM as
      // exit() starts, like any thread that ends).
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      {
        std::lock_guard guard(g_Exit.lock);
        ++g_Exit.running;
      }
      g_Exit.changed.notify_all();
      bool reporting = t == 0;
      for (;;) {
        if (!reporting) {
          std::vector<CComBSTR> entries;
          ZEBGetErrorStack(entries);
          continue;
        }
        ZEBReportError(nullptr); // an entry that reads as none
        std::lock_guard guard(g_Exit.lock);
        if (g_Exit.pauseReporter) {
          g_Exit.reporterPaused = true;
          g_Exit.changed.notify_all();
          reporting = false;
        }
      }
    }).detach();
  {
    std::unique_lock guard(g_Exit.lock);
    g_Exit.changed.wait(guard, [] { return g_Exit.running == kThreads; });
  }
  std::exit(0);
}

TEST(ErrorStackServerLifetime, ThreadsAndExitHandlersUseTheStackWhileTheProcessExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int i = 0; i < 10; ++i)
    EXPECT_EXIT(ReportAndReadWhileExiting(), ::testing::ExitedWithCode(0),
                ::testing::Not(::testing::HasSubstr("Sanitizer")));
}
#endif

} // namespace
