# Timers against spdlog doing the same jobs.
find_package(spdlog REQUIRED)
zeb_add_bench(timing LIBS spdlog::spdlog)
