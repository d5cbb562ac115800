// The request for one more frame of the window. Workers hold copies and call them from
// their own threads after every result, so that the window's thread wakes and takes it.
#pragma once

#include <functional>

namespace fotarium::app {

// Asks the window for another frame; safe to call from any thread, does nothing when empty.
using Repaint = std::function<void()>;

inline void request_repaint(const Repaint& repaint) {
  if (repaint) repaint();
}

}  // namespace fotarium::app
