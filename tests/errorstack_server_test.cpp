// The error-stack server, and the client and the sample error path with it.
#include "ErrorStackTesting.h"

#include "ErrorStack.h"

#include <atomic>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace comtest;
using zeb::CLSID_ErrorStack;
using zeb::IErrorStack;
using zeb::IID_IErrorStack;

// The instance comes back through an out pointer; a failed creation is recorded as a test failure
// without ending the test.
ComPtr<IErrorStack> NewInstance() {
  ComPtr<IErrorStack> stack;
  EXPECT_EQ(
      CoCreateInstance(CLSID_ErrorStack, nullptr, CLSCTX_ALL, IID_IErrorStack, stack.ReceiveVoid()),
      S_OK);
  return stack;
}

// The descriptions of the entries, read straight from the server.
std::vector<std::string> ServerEntries(IErrorStack *stack) {
  // VariantInit leaves the VARIANT as VT_EMPTY before GetErrors fills it.
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(stack->GetErrors(&v), S_OK);
  EXPECT_EQ(v.vt, VT_ARRAY | VT_UNKNOWN);
  // The server's answer must be a one-dimensional array of VT_UNKNOWN with lower bound 0, although
  // the loop below still walks from whatever bound was read.
  EXPECT_EQ(SafeArrayGetDim(v.parray), 1u);
  VARTYPE type = VT_EMPTY;
  SafeArrayGetVartype(v.parray, &type);
  EXPECT_EQ(type, VT_UNKNOWN);
  LONG lower = -1, upper = -1;
  SafeArrayGetLBound(v.parray, 1, &lower);
  SafeArrayGetUBound(v.parray, 1, &upper);
  EXPECT_EQ(lower, 0);
  std::vector<std::string> texts;
  for (LONG i = lower; i <= upper; ++i) {
    ComPtr<IUnknown> element;
    // SafeArrayGetElement hands out the interface with a reference added, so element owns one
    // reference and gives it back when it goes out of scope.
    SafeArrayGetElement(v.parray, &i, element.ReceiveVoid());
    texts.push_back(DescriptionOf(element.Get()));
  }
  // VariantClear destroys the array and with it the references the array held, so the server's
  // entries are the only ones left.
  VariantClear(&v);
  return texts;
}

class ErrorStackServer : public ErrorStackTest {
protected:
  // ZEBClearErrorStack only marks a clear as pending, and the empty report then sends that clear
  // before its own push; the direct Clear removes the empty entry, leaving an empty stack and
  // nothing pending.
  void SetUp() override {
    // Each test starts with an empty stack and no pending clear.
    ZEBClearErrorStack();
    ZEBReportError(W(u""));
    NewInstance()->Clear();
    ErrorStackTest::SetUp();
  }
  void TearDown() override {
    // Clearing here gives back the objects the stack still holds before the next test starts.
    NewInstance()->Clear();
    ErrorStackTest::TearDown();
  }
};

TEST_F(ErrorStackServer, InstancesShareOneStackAndHoldTheirOwnReferences) {
  ComPtr<IErrorStack> first = NewInstance();
  ComPtr<IErrorStack> second = NewInstance();
  // Baseline of live objects; the temporary made by MakeErrorInfo is released at the end of its
  // statement, so a count of one more proves the server kept its own reference.
  long objects = ComGetLiveCounts().objects;
  EXPECT_EQ(first->Push(MakeErrorInfo(u"A").Get()), S_OK);
#if !defined(_WIN32)
  EXPECT_EQ(ComGetLiveCounts().objects, objects + 1) << "the server keeps the pushed object";
#endif
  EXPECT_EQ(second->Push(MakeErrorInfo(u"B").Get()), S_OK);
  EXPECT_EQ(ServerEntries(NewInstance().Get()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(second->Clear(), S_OK);
  EXPECT_EQ(ComGetLiveCounts().objects, objects) << "a clear gives the objects back";
  // Both instances see one stack, so the clear made through second also empties first.
  EXPECT_TRUE(ServerEntries(first.Get()).empty());
}

TEST_F(ErrorStackServer, RefusesWhatItCannotUse) {
  ComPtr<IErrorStack> stack = NewInstance();
  EXPECT_EQ(stack->Push(nullptr), E_POINTER);
  EXPECT_EQ(stack->GetErrors(nullptr), E_POINTER);
  ComPtr<IUnknown> other;
  EXPECT_EQ(stack->QueryInterface(IID_IClassFactory, other.ReceiveVoid()), E_NOINTERFACE);
  PlainObject outer;
  EXPECT_EQ(
      CoCreateInstance(CLSID_ErrorStack, &outer, CLSCTX_ALL, IID_IErrorStack, other.ReceiveVoid()),
      CLASS_E_NOAGGREGATION);
  // A refused aggregation leaves the out pointer null.
  EXPECT_FALSE(other);
  // What the VARIANT held before is freed, not overwritten.
  VARIANT v;
  VariantInit(&v);
  // The BSTR already in the VARIANT must be freed by GetErrors before it stores the array.
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(Ole(u"old"));
  EXPECT_EQ(stack->GetErrors(&v), S_OK);
  VariantClear(&v);
}

TEST_F(ErrorStackServer, KeepsTheNewestEntriesWhenNobodyClears) {
  ComPtr<IErrorStack> stack = NewInstance();
  // Each entry's text is its index in decimal, so with three entries too many the oldest three
  // ("0", "1", "2") drop out and the first one kept is "3".
  const std::size_t pushed = zeb::errorstack::kMaxEntries + 3;
  for (std::size_t i = 0; i < pushed; ++i) {
    std::u16string text;
    // The digits are ASCII, so each char maps straight to one char16_t.
    for (char c : std::to_string(i))
      text += static_cast<char16_t>(c);
    stack->Push(MakeErrorInfo(text.c_str()).Get());
  }
  std::vector<std::string> entries = ServerEntries(stack.Get());
  ASSERT_EQ(entries.size(), zeb::errorstack::kMaxEntries);
  EXPECT_EQ(entries.front(), "3");
  EXPECT_EQ(entries.back(), std::to_string(pushed - 1));
}

TEST_F(ErrorStackServer, ReportsReadBackInOrder) {
  ZEBReportError(W(u"A"));
  ZEBReportError(W(u"B"));
  EXPECT_EQ(ClientEntries(), (std::vector<std::string>{"A", "B"}));
  CComBSTR text;
  CaptureDebugger();
  // The string form joins the descriptions with no separator, giving "AB"; the capture swallows
  // the decorated lines that the read writes.
  ZEBGetErrorStackString(text);
  GetCapturedDebugger();
  EXPECT_EQ(U8(text.m_str), "AB");
}

TEST_F(ErrorStackServer, AClearRequestTakesEffectWithTheNextReport) {
  ZEBReportError(W(u"A"));
  ZEBClearErrorStack();
  // The request alone leaves "A" in place; the next report sends the clear and then pushes "B".
  EXPECT_EQ(ClientEntries(), std::vector<std::string>{"A"});
  ZEBReportError(W(u"B"));
  EXPECT_EQ(ClientEntries(), std::vector<std::string>{"B"});
}

TEST_F(ErrorStackServer, AnEmptyStackReadsAsOneFixedEntry) {
  std::vector<CComBSTR> entries;
  CaptureDebugger();
  ZEBGetErrorStack(entries);
  EXPECT_EQ(GetCapturedDebugger(), ".\\ZEBError(221): Error stack empty.\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(U8(entries[0].m_str), "Error stack empty.");
}

TEST_F(ErrorStackServer, FooLeavesExactlyItsReportLine) {
  // foo returns E_FAIL and leaves this line as the stack's only entry, so "old" is cleared before
  // it. The second call shows the same single entry, so each call clears again.
  const std::string line = ".\\ZEBError(176): *** Error 80004005\n";
  ZEBReportError(W(u"old"));
  CaptureDebugger();
  EXPECT_EQ(static_cast<std::uint32_t>(foo()), 0x80004005u);
  std::string debugger = GetCapturedDebugger();
  EXPECT_EQ(ClientEntries(), std::vector<std::string>{line});
  std::size_t first = debugger.find(line);
  ASSERT_NE(first, std::string::npos) << debugger;
  EXPECT_EQ(debugger.find(line, first + 1), std::string::npos) << "the line is written once";
  EXPECT_EQ(static_cast<std::uint32_t>(foo()), 0x80004005u);
  EXPECT_EQ(ClientEntries(), std::vector<std::string>{line});
}

TEST_F(ErrorStackServer, FooWithoutServerStillReportsAndLeavesTheClearPending) {
  ZEBReportError(W(u"old"));
  // This thread never joins COM, so foo still writes its line to the debugger but reaches no
  // server and its clear stays pending.
  std::thread([] {
    CaptureDebugger();
    EXPECT_EQ(static_cast<std::uint32_t>(foo()), 0x80004005u);
    EXPECT_NE(GetCapturedDebugger().find(".\\ZEBError(176): *** Error 80004005\n"),
              std::string::npos);
    EXPECT_EQ(ClientEntries(), std::vector<std::string>{"Could not create error stack."});
  }).join();
  // The pending clear takes effect with the next report on the main thread, wiping "old" and
  // keeping "new".
  EXPECT_EQ(ClientEntries(), std::vector<std::string>{"old"});
  ZEBReportError(W(u"new"));
  EXPECT_EQ(ClientEntries(), std::vector<std::string>{"new"});
}

// A thread that never joined COM uses the multithreaded apartment while some
// thread of the process is in it, and reaches no server once none is.
TEST_F(ErrorStackServer, AThreadOutsideComUsesTheMultithreadedApartmentWhileOneIsOpen) {
  const std::vector<std::string> none{"Could not create error stack."};
  ZEBReportError(W(u"A"));
  // No thread is in the multithreaded apartment yet, so the outside thread reads the fixed entry
  // and "A" stays on the stack.
  std::thread([&none] { EXPECT_EQ(ClientEntries(), none); }).join();
  {
    // While this object lives, the outside thread reaches the shared stack; its clear request and
    // its report together leave only "C".
    MultithreadedApartment open;
    std::thread([] {
      ZEBReportError(W(u"B"));
      EXPECT_EQ(ClientEntries(), (std::vector<std::string>{"A", "B"}));
      ZEBClearErrorStack();
      ZEBReportError(W(u"C"));
      EXPECT_EQ(StackString(), "C");
    }).join();
  }
  std::thread([&none] {
    ZEBReportError(W(u"lost"));
    EXPECT_EQ(ClientEntries(), none);
  }).join();
  // "lost" never arrived, and "C" outlives the apartment's closing.
  EXPECT_EQ(ClientEntries(), std::vector<std::string>{"C"});
}

TEST_F(ErrorStackServer, ThreadsReportAndReadAtOnceWithoutLosingAReport) {
  // 4 × 100 = 400 reports must all survive, which needs 400 entries to fit within kMaxEntries,
  // since beyond it only the newest are kept.
  constexpr int kThreads = 4;
  constexpr int kReports = 100;
  CaptureDebugger();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      ComThread com;
      for (int i = 0; i < kReports; ++i) {
        ZEBReportError(W(u"r"));
        // A read at i = 0, 10, …, 90 gives ten reads per thread, interleaved with the other
        // threads' pushes.
        if (i % 10 == 0) {
          std::vector<CComBSTR> entries;
          ZEBGetErrorStack(entries);
        }
      }
    });
  }
  for (std::thread &t : threads)
    t.join();
  GetCapturedDebugger();
  EXPECT_EQ(ServerEntries(NewInstance().Get()).size(), std::size_t{kThreads * kReports});
}

#if !defined(_WIN32)
// fork() copies only the calling thread, while the others may be anywhere in
// a report, a clear or a read: each child still reports and reads the stack
// it was given (a lock that another thread held would hang it until the
// alarm ends it), and the apartments of the threads it lacks are gone.
TEST_F(ErrorStackServer, AChildOfForkReportsAndReadsWhateverOtherThreadsWereDoing) {
  constexpr int kChildren = 20;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([t, &stop] {
      ComThread com;
      while (!stop) {
        if (t == 0) {
          ZEBReportError(nullptr); // an entry that reads as none
        } else if (t == 1) {
          ZEBClearErrorStack();
          ZEBReportError(nullptr);
        } else {
          std::vector<CComBSTR> entries;
          ZEBGetErrorStack(entries);
        }
      }
    });
  CaptureDebugger();
  for (int i = 0; i < kChildren; ++i) {
    pid_t child = fork();
    if (child == 0) {
      // A child that hangs on a lock copied in its held state is ended by SIGALRM and fails the
      // check below, because it did not exit normally.
      alarm(10);
      ZEBReportError(W(u"child"));
      std::vector<CComBSTR> entries;
      ZEBGetErrorStack(entries);
      // The child's own report must be the newest entry of the stack it inherited.
      bool reported = !entries.empty() && U8(entries.back().m_str) == "child";
      // The parent's threads in the multithreaded apartment did not come
      // along: once this thread leaves COM, no apartment is left to use.
      CoUninitialize();
      std::vector<CComBSTR> outside;
      ZEBGetErrorStack(outside);
      // _exit skips the exit handlers and static destructors copied from the parent.
      _exit(reported && Texts(outside) == std::vector<std::string>{"Could not create error stack."}
                ? 0
                : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "child " << i << ": status " << status;
  }
  // The threads leave their loops only once every child has been checked.
  stop = true;
  for (std::thread &t : threads)
    t.join();
  GetCapturedDebugger();
}
#endif

} // namespace
