// The codes with which the video and sound layer reports failures. Errors of the system
// and of FFmpeg's libraries become codes through platform/failure_code.h; the layer's own
// conditions keep the values the program's callers test for by name.
#pragma once

#include "platform/failure_code.h"

namespace fotarium::platform::av {

// A stream index past the last stream of the file.
inline constexpr FailureCode kInvalidStreamNumber = 0xc00d36b3u;
// A media type index past the last native type of a stream.
inline constexpr FailureCode kNoMoreTypes = 0xc00d36b9u;
// A media type that the reader or writer cannot deliver or take.
inline constexpr FailureCode kInvalidMediaType = 0xc00d36b4u;
// A call that makes no sense in the object's state (e.g. reading an unselected stream).
inline constexpr FailureCode kInvalidRequest = 0xc00d36b2u;
// An attribute that is not in the store.
inline constexpr FailureCode kAttributeNotFound = 0xc00d36e6u;
// An attribute that holds a value of another type than the one asked for.
inline constexpr FailureCode kInvalidAttributeType = 0xc00d36b6u;
// No decoder or encoder for the stream's format.
inline constexpr FailureCode kCodecNotFound = 0xc00d5212u;
// A file that no demuxer recognises.
inline constexpr FailureCode kUnsupportedByteStream = 0xc00d36c4u;
// A path that names something other than a local file (a URL, a device).
inline constexpr FailureCode kInvalidArgument = 0x80070057u;
// A buffer that cannot be allocated.
inline constexpr FailureCode kOutOfMemory = 0x8007000eu;

// The code of an FFmpeg error: AVERROR(e) reads 0x8007 followed by e in four digits;
// FFmpeg's own tagged errors (invalid data, end of file, ...) are library failures.
FailureCode failure_code_from_averror(int averror);

}  // namespace fotarium::platform::av
