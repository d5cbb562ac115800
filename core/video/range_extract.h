// The part of an edit between two timeline times cut out as an edit of its own, starting
// at time 0: for exporting a marked range, and for judging whether its streams could be
// copied unchanged.
#pragma once

#include "core/video/edit.h"

namespace fotarium::core::video {

// The storyline cut to the range (every piece keeps its clip's id), the items that
// overlap it trimmed and anchored to the clip under their new start, timeline markers in
// the range shifted, and anchored markers whose clip or item survives and whose time lies
// in the range; everything else copied.
Edit edit_extract_range(const Edit& edit, double start, double end);

}  // namespace fotarium::core::video
