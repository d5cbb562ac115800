// The Make a Reel and Make Smaller to Send sheets' own checks, as the self-test and the
// "sheet-checks" automation command run them: the rules the sheets compute without a
// window (layout sizes, subtitles and titles, labels, the thumbnail crop). The reel and
// send jobs are not part of this program yet, so their checks are not among these.
#pragma once

#include <string>
#include <vector>

namespace fotarium::app {

struct SelfTestCheck {
  std::string name;
  bool passed = false;
  std::string detail;
};

std::vector<SelfTestCheck> selftest_reel_and_send();

}  // namespace fotarium::app
