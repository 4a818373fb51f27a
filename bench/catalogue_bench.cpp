// Code to symbolic name: ZEBGetErrorCode against glibc's strerrorname_np,
// which does the same job for errno values; for a value outside the
// catalogue, its hexadecimal text against strerror_r's "Unknown error N".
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

void BM_Peer_strerror_r_Unknown(benchmark::State &state) {
  int codes[] = {-5, 4000, 123456, -2147483647};
  char buffer[64];
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(strerror_r(codes[i++ & 3], buffer, sizeof buffer));
}
BENCHMARK(BM_Peer_strerror_r_Unknown);

} // namespace
