// Codes of FFmpeg's errors (see failures.h).
#include "platform/av/failures.h"

namespace fotarium::platform::av {

FailureCode failure_code_from_averror(int averror) {
  // AVERROR(e) is -e for a system error number; FFmpeg's own errors are negated tags far
  // outside the range of error numbers.
  if (averror < 0 && averror > -4096) return failure_code_from_errno(-averror);
  return kLibraryFailureCode;
}

}  // namespace fotarium::platform::av
