// Random sequences of timer operations through the exported interface: step
// timers opened, stepped, copied, assigned and destroyed in any order, on
// several keys (the thread's own among them), id timers started and ended,
// PrintTimer, and a clock that jumps, wrap included. A model follows every
// operation; after each input the timer log must hold exactly the model's
// text. Every timer is closed and every id ended at the end of an input, so
// that no state carries over to the next one.
//
// The debugger output (standard error) repeats the log; run with
// -close_fd_mask=2 to keep it quiet.
#include <ZEBError/ZEBTimer.h>

#include "timing/TimerClock.h"

#include "FuzzCheck.h"
#include "TimerModel.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

timer_model::Model g_Model;
fs::path g_LogPath;

ZEB_ULONG FakeTick() { return g_Model.now; }
void FakeStamp(char *date, char *time) {
  std::strcpy(date, "06/14/10");
  std::strcpy(time, "14:05:09");
}

struct Timer {
  std::unique_ptr<CZEBTimer> object;
  int key; // resolved: the thread's id for key 0
  timer_model::ContextRef context;
};

char *C(const std::string &text) { return const_cast<char *>(text.c_str()); }

std::string PickText(FuzzedDataProvider &input) {
  std::string text = input.ConsumeRandomLengthString(300);
  return text.c_str(); // C strings end at their first zero byte
}

int PickKey(FuzzedDataProvider &input) {
  const int keys[] = {0, 0, 1, 2, -1, INT_MIN, INT_MAX, static_cast<int>(gettid())};
  return input.ConsumeBool() ? input.PickValueInArray(keys) : input.ConsumeIntegral<int>();
}

std::int32_t PickId(FuzzedDataProvider &input) {
  const std::int32_t ids[] = {0, 1, 2, -1, INT_MIN, INT_MAX};
  return input.ConsumeBool() ? input.PickValueInArray(ids) : input.ConsumeIntegral<std::int32_t>();
}

std::string TakeLog() {
  std::fflush(nullptr); // the library's log stream too
  std::ifstream in(g_LogPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  fs::resize_file(g_LogPath, 0); // the library appends: its next text starts the file again
  return text.str();
}

void Step(FuzzedDataProvider &input, std::vector<Timer> &timers) {
  auto pick = [&] { return input.ConsumeIntegralInRange<std::size_t>(0, timers.size() - 1); };
  switch (input.ConsumeIntegralInRange(0, 8)) {
  case 0: { // open
    int key = PickKey(input);
    bool nullName = input.ConsumeIntegralInRange(0, 15) == 0;
    std::string name = nullName ? "" : PickText(input);
    auto object = std::make_unique<CZEBTimer>(nullName ? nullptr : C(name), key);
    int resolved = key ? key : static_cast<int>(gettid());
    timers.push_back({std::move(object), resolved, g_Model.Open(resolved, name)});
    break;
  }
  case 1: // step
    if (!timers.empty()) {
      Timer &timer = timers[pick()];
      if (input.ConsumeIntegralInRange(0, 7) == 0) {
        timer.object->AddEntry(nullptr);
        g_Model.AddEntry(timer.context, std::nullopt);
      } else {
        std::string text = input.ConsumeBool() ? "End" : PickText(input);
        timer.object->AddEntry(C(text));
        g_Model.AddEntry(timer.context, text);
      }
    }
    break;
  case 2: // destroy, in any order
    if (!timers.empty()) {
      std::size_t at = pick();
      timers[at].object.reset();
      g_Model.Destroy(timers[at].key, timers[at].context);
      timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(at));
    }
    break;
  case 3: // copy
    if (!timers.empty()) {
      Timer &original = timers[pick()];
      ++original.context->objects;
      Timer copy{std::make_unique<CZEBTimer>(*original.object), original.key, original.context};
      timers.push_back(std::move(copy));
    }
    break;
  case 4: // assign
    if (!timers.empty()) {
      Timer &target = timers[pick()];
      Timer &source = timers[pick()];
      if (&target != &source && !timer_model::Model::CanLetGo(target.context))
        break;
      *target.object = *source.object;
      ++source.context->objects;
      --target.context->objects;
      target.key = source.key;
      target.context = source.context;
    }
    break;
  case 5: { // id start
    std::int32_t id = PickId(input);
    std::string text = PickText(input);
    bool null = input.ConsumeIntegralInRange(0, 15) == 0;
    ZEBIdTimerStart(id, null ? nullptr : C(text));
    g_Model.IdStart(id, null ? "" : text);
    break;
  }
  case 6: { // id end
    std::int32_t id = PickId(input);
    std::string text = PickText(input);
    bool null = input.ConsumeIntegralInRange(0, 15) == 0;
    ZEIIdTimerEnd(id, null ? nullptr : C(text));
    g_Model.IdEnd(id, null ? "" : text);
    break;
  }
  case 7: // time passes, or the clock jumps anywhere
    if (input.ConsumeIntegralInRange(0, 7) == 0)
      g_Model.now = input.ConsumeIntegral<std::uint32_t>();
    else
      g_Model.now += input.ConsumeIntegralInRange<std::uint32_t>(0, 2000);
    break;
  case 8: { // a line of another component
    std::string text = PickText(input);
    PrintTimer(C("%s"), text.c_str());
    g_Model.log += timer_model::Cut(text);
    break;
  }
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  std::string pattern = (fs::temp_directory_path() / "zebfuzz-XXXXXX").string();
  fs::path root = mkdtemp(pattern.data());
  fs::create_directories(root / "Tarvo_Temp" / "BurnLogs");
  setenv("TMPDIR", root.c_str(), 1);
  g_LogPath = root / "Tarvo_Temp" / "BurnLogs" / "TarvoTimer.log";
  ZEBInternal_SetTimerClock(FakeTick, FakeStamp);
  PrintTimer(C("")); // opens the log
  static struct Cleanup {
    fs::path root;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(root, ignored);
    }
  } cleanup{root};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<Timer> timers;
  for (int steps = 0; steps < 400 && input.remaining_bytes() > 0; ++steps)
    Step(input, timers);
  // Everything still open ends, the newest first.
  while (!timers.empty()) {
    timers.back().object.reset();
    g_Model.Destroy(timers.back().key, timers.back().context);
    timers.pop_back();
  }
  for (std::int32_t id : g_Model.RunningIds()) {
    ZEIIdTimerEnd(id, C("end"));
    g_Model.IdEnd(id, "end");
  }
  FUZZ_CHECK(g_Model.Idle());

  std::string log = TakeLog();
  if (log != g_Model.log) {
    std::size_t at = 0;
    while (at < log.size() && at < g_Model.log.size() && log[at] == g_Model.log[at])
      ++at;
    std::size_t from = at > 200 ? at - 200 : 0;
    FuzzReport("log differs at byte " + std::to_string(at) + "\n--- log:\n" +
               log.substr(from, 400) + "\n--- model:\n" + g_Model.log.substr(from, 400));
    FUZZ_CHECK(log == g_Model.log);
  }
  g_Model.log.clear();
  return 0;
}
