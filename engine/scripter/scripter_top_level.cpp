// Top-level runs of the scripter: the host's floating-point environment is kept across them,
// and run-end handlers release what a run left behind.
#include "engine/scripter/scripter.h"

#include "platform/rtl/fpenv.h"

#include <algorithm>

void TwsCustomScripter::AddRunEndHandler(const void* owner, std::function<void()> handler) {
  FRunEndHandlers.emplace_back(owner, std::move(handler));
}

void TwsCustomScripter::RemoveRunEndHandler(const void* owner) {
  std::erase_if(FRunEndHandlers, [owner](const auto& h) { return h.first == owner; });
}

Variant TwsCustomScripter::RunTopLevel(const std::function<Variant()>& run) {
  if (Running()) return run();
  struct RunEnd {
    TwsCustomScripter& Scripter;
    FpEnvSaver Environment;
    ~RunEnd() {
      // A copy: a handler may remove itself.
      const auto handlers = Scripter.FRunEndHandlers;
      for (const auto& h : handlers) {
        try {
          h.second();
        } catch (...) {
          // Releasing what a run left must not replace the run's own outcome.
        }
      }
    }
  } end{*this, {}};
  return run();
}
