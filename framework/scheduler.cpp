/*
 * Keeps one process-wide current scheduler as a plain pointer; Current throws until SetCurrent
 * installs one, and SetCurrent(nullptr) removes it again.
 */
#include "framework/scheduler.h"

#include "framework/exception.h"

namespace framework {

namespace {
Scheduler* g_current = nullptr;
}

Scheduler& Scheduler::Current() {
  if (!g_current) throw Exception("No scheduler: create the Application or install a virtual scheduler first");
  return *g_current;
}

void Scheduler::SetCurrent(Scheduler* scheduler) { g_current = scheduler; }

bool Scheduler::HasCurrent() { return g_current != nullptr; }

}  // namespace framework
