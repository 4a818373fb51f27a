// The process around the library: start-up order of static objects, the
// debugger channel's nature, and what happens when the process is copied.
#pragma once

// Static objects of the library are built in the order of these priorities
// (lower first) and destroyed in reverse.
#define ZEB_INIT_PRIORITY(n) __attribute__((init_priority(n)))

namespace zeb::platform {

// The debugger channel is a byte stream (standard error): texts written one
// after another arrive as one text, so a writer may gather them first.
constexpr bool kDebuggerOutputIsStream = true;

// Handlers around fork(): `prepare` runs in the forking thread before the
// copy, `parent` after it in the parent, `child` in the child's only thread.
// They stay registered until the library is unloaded.
void AtProcessCopy(void (*prepare)(), void (*parent)(), void (*child)());

} // namespace zeb::platform
