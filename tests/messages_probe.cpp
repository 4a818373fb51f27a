// Looks up messages through the library in the locale environment it is
// started with, for the message tests (which start it under many locales).
//
//   messages_probe CODE...        one line per code (hexadecimal):
//                                 CODE<TAB>UTF-16 units in hex<TAB>same|differs
//                                 ("same": ZEBGetFormattedError gave the same text)
//   messages_probe --all          the same for every catalogued code and a few
//                                 values outside the catalogue
//   messages_probe --threads A B  two threads look up A and B at the same time,
//                                 many times; prints "ok" when each thread always
//                                 read its own complete text
//   messages_probe --handed-on A  a thread looks up A and hands the text on; read
//                                 after that thread (and a later one) ended, it
//                                 must still be A's text: prints "ok"
#include <ZEBError/ZEBError.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::u16string Text(const unsigned short *text) {
  std::u16string out;
  for (; *text; ++text)
    out += static_cast<char16_t>(*text);
  return out;
}

void PrintLine(ZEB_ULONG code) {
  std::u16string message = Text(ZEBGetErrorString(code));
  std::u16string formatted = Text(ZEBGetFormattedError(code));
  std::printf("%08X\t", static_cast<unsigned>(code));
  for (std::size_t i = 0; i < message.size(); ++i)
    std::printf(i ? " %04X" : "%04X", static_cast<unsigned>(message[i]));
  std::printf("\t%s\n", message == formatted ? "same" : "differs");
}

int Threads(ZEB_ULONG a, ZEB_ULONG b) {
  std::atomic<bool> go{false};
  std::atomic<int> failures{0};
  auto work = [&](ZEB_ULONG code) {
    const std::u16string expected = Text(ZEBGetErrorString(code));
    while (!go.load())
      std::this_thread::yield();
    for (int i = 0; i < 20000; ++i) {
      const unsigned short *text = i % 2 ? ZEBGetFormattedError(code) : ZEBGetErrorString(code);
      std::this_thread::yield(); // let the other thread look up in between
      if (Text(text) != expected)
        ++failures;
    }
  };
  std::thread first(work, a), second(work, b);
  go = true;
  first.join();
  second.join();
  std::printf(failures ? "mismatch %d\n" : "ok\n", failures.load());
  return failures ? 1 : 0;
}

int HandedOn(ZEB_ULONG code) {
  const std::u16string expected = Text(ZEBGetErrorString(code));
  const unsigned short *handed = nullptr;
  std::thread([&] { handed = ZEBGetErrorString(code); }).join();
  // A thread started later that looks up only a name leaves the text alone.
  std::thread([] { ZEBGetErrorCode(0xC201001B); }).join();
  const std::u16string got = Text(handed);
  std::printf(got == expected && handed != ZEBGetErrorString(code) ? "ok\n" : "lost\n");
  return got == expected ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--threads")
    return Threads(std::strtoul(args[1].c_str(), nullptr, 16),
                   std::strtoul(args[2].c_str(), nullptr, 16));
  if (args.size() == 2 && args[0] == "--handed-on")
    return HandedOn(std::strtoul(args[1].c_str(), nullptr, 16));
  if (args.size() == 1 && args[0] == "--all") {
    args.clear();
    for (ZEB_ULONG code : {
#define ZEB_ERROR(code, name) code,
#include "catalogue/ZEBErrorNames.inc"
#undef ZEB_ERROR
             0x0u, 0x1Bu, 0x80004005u, 0x8201001Bu, 0xC2010025u, 0xC201016Fu, 0xFFFFFFFFu})
      PrintLine(code);
    return 0;
  }
  for (const std::string &arg : args)
    PrintLine(std::strtoul(arg.c_str(), nullptr, 16));
  return 0;
}
