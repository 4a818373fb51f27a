// ZEBGetErrorString (lookup plus conversion to UTF-16) against GNU gettext's
// dgettext of the same texts from a .mo catalogue made from our sources: the
// way a Linux program would otherwise look up a translated message.
//
// The library takes the machine's language from the environment once per
// process, so the program runs itself once per language, German and then
// Simplified Chinese, each run timing both sides.
#include <ZEBError/ZEBError.h>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libintl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

struct Entry {
  ZEB_ULONG code;
  const char *name;
};
const Entry kCatalogue[] = {
#define ZEB_ERROR(code, name) {code, #name},
#include "catalogue/ZEBErrorNames.inc"
#undef ZEB_ERROR
};
constexpr std::size_t kCount = std::size(kCatalogue);
constexpr ZEB_ULONG kNoDisc = 0xC2010160; // E_TQBURNER_NO_DISC
constexpr const char *kDomain = "zeberror";

void BM_ZEBGetErrorString_Repeated(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(ZEBGetErrorString(kNoDisc));
}

void BM_ZEBGetErrorString_AllCodes(benchmark::State &state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZEBGetErrorString(kCatalogue[i].code));
    i = i + 1 == kCount ? 0 : i + 1;
  }
}

void BM_Peer_dgettext_Repeated(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(dgettext(kDomain, "E_TQBURNER_NO_DISC"));
}

void BM_Peer_dgettext_AllCodes(benchmark::State &state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dgettext(kDomain, kCatalogue[i].name));
    i = i + 1 == kCount ? 0 : i + 1;
  }
}

struct Language {
  const char *locale;   // the library's language
  const char *language; // gettext's catalogue
  const char *label;
};
const Language kLanguages[] = {
    {"de_DE.UTF-8", "de", "German"},
    {"zh_CN.UTF-8", "zh_CN", "Simplified Chinese"},
};

// Runs this program again with the language's locale environment.
int RunIn(const Language &language, char **argv) {
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e)
    if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG", 4) != 0)
      env.emplace_back(*e);
  env.push_back(std::string("LC_ALL=") + language.locale);
  env.push_back(std::string("LANGUAGE=") + language.language);
  std::vector<char *> envp;
  for (std::string &e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::printf("=== %s\n", language.label);
  std::fflush(stdout);
  pid_t pid;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0)
    return 1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char **argv) {
  const char *language = std::getenv("LANGUAGE");
  const char *locale = std::getenv("LC_ALL");
  bool child = false;
  for (const Language &l : kLanguages)
    child |= language && locale && std::strcmp(language, l.language) == 0 &&
             std::strcmp(locale, l.locale) == 0;
  if (!child) {
    for (const Language &l : kLanguages)
      if (int rc = RunIn(l, argv))
        return rc;
    return 0;
  }

  // gettext translates only outside the "C" locale; C.UTF-8 needs no
  // generated locale, and LANGUAGE then chooses the catalogue.
  if (!std::setlocale(LC_ALL, "C.UTF-8") || !bindtextdomain(kDomain, ZEB_BENCH_LOCALE_DIR) ||
      !bind_textdomain_codeset(kDomain, "UTF-8")) {
    std::fprintf(stderr, "messages_bench: cannot set up gettext\n");
    return 1;
  }
  // Both sides must really find the message, not fall back to the name.
  const unsigned short *ours = ZEBGetErrorString(kNoDisc);
  const char *theirs = dgettext(kDomain, "E_TQBURNER_NO_DISC");
  if (ours[0] == 'E' || std::strcmp(theirs, "E_TQBURNER_NO_DISC") == 0) {
    std::fprintf(stderr, "messages_bench: a side found no message\n");
    return 1;
  }

  benchmark::RegisterBenchmark("ZEBGetErrorString/repeated", BM_ZEBGetErrorString_Repeated);
  benchmark::RegisterBenchmark("Peer_dgettext/repeated", BM_Peer_dgettext_Repeated);
  benchmark::RegisterBenchmark("ZEBGetErrorString/all_codes", BM_ZEBGetErrorString_AllCodes);
  benchmark::RegisterBenchmark("Peer_dgettext/all_codes", BM_Peer_dgettext_AllCodes);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
