// Code to symbolic name: ZEBGetErrorCode against glibc's strerrorname_np,
// which does the same job for errno values.
#include <ZEBError/ZEBError.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstring>

namespace {

void BM_ZEBGetErrorCode_Catalogued(benchmark::State &state) {
  ZEB_ULONG codes[] = {0xC201001B, 0xC20100C6, 0xC201016E, 0xC2010060};
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(ZEBGetErrorCode(codes[i++ & 3]));
}
BENCHMARK(BM_ZEBGetErrorCode_Catalogued);

void BM_ZEBGetErrorCode_Uncatalogued(benchmark::State &state) {
  ZEB_ULONG codes[] = {0x80004005, 0xC2010025, 0x1B, 0xFFFFFFFF};
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(ZEBGetErrorCode(codes[i++ & 3]));
}
BENCHMARK(BM_ZEBGetErrorCode_Uncatalogued);

void BM_Peer_strerrorname_np(benchmark::State &state) {
  int codes[] = {ENOENT, EACCES, ENOSPC, EINVAL};
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(strerrorname_np(codes[i++ & 3]));
}
BENCHMARK(BM_Peer_strerrorname_np);

} // namespace
