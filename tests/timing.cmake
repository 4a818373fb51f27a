# Timing: step timers, id timers and the timer log.
zeb_add_test(timing_report)
