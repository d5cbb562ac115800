// What a file is, from its name alone: extensions, media kinds, format names, camera RAW
// formats, and the RAW+JPEG pairs that cameras write. No file is opened here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/catalogue/model.h"
#include "core/view/filters.h"

namespace fotarium::core {

// The camera RAW formats of the catalogue, lower case. Their files are images; a RAW
// file keeps its rating and flag in an XMP sidecar and pairs with the picture that the
// camera wrote beside it.
inline constexpr std::array<std::string_view, 27> RAW_EXTENSIONS = {
    "dng", "raw", "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "raf", "rw2", "orf", "pef",
    "ptx", "srw", "rwl", "3fr", "fff", "iiq", "mos", "mrw", "erf", "kdc", "dcr", "mef", "x3f"};

// "." and the fully lower-cased text after the name's last "."; empty when the name has
// no ".", when its only "." is its first character (".bashrc"), or when "." ends it.
std::string file_extension_lower(std::string_view name);
// The name before its last "."; the whole name when it has no "." or only a leading one
// ("a.b.c" gives "a.b", "name." gives "name", ".bashrc" stays).
std::string_view file_stem_of(std::string_view name);
// Trimmed of Unicode white space, fully lower-cased, one leading "." removed.
std::string normalize_extension(std::string_view extension);
// The kind of files with this extension (normalised first); unknown ones are Other.
MediaKind media_kind_for_extension(std::string_view extension);
// Whether the extension (with or without a leading ".") names one of the 27 camera RAW
// formats: ASCII case ignored, at most 15 bytes after trimming.
bool is_raw_extension(std::string_view extension);

// "{maker} RAW ({EXTENSION})", the extension fully upper-cased: Nikon and nef give
// "Nikon RAW (NEF)".
std::string raw_format_label(std::string_view extension, std::string_view maker);

// The format's name for people, from the extension (normalised first): "JPEG", "HEIC",
// "Canon RAW (CR3)", "RAW (MOS)", "No Extension", or else the extension upper-cased.
std::string file_format_label(std::string_view extension);

// --- RAW+JPEG pairs ------------------------------------------------------------------
//
// A camera that writes RAW+JPEG puts two files of the same stem side by side. The pair
// shows as its picture file; the RAW file goes along with whatever is done to it.

// The text that both files of a pair share: the folder of the file's path (before its
// last "/", empty when there is none or it is the first character) exactly as it is,
// "/" and the stem of its name fully lower-cased. The stem's case is ignored because
// cameras and card readers disagree on it: IMG_0042.CR3 and img_0042.jpg of one folder
// are a pair. The folder's is not: May/IMG_1.heic and may/IMG_1.cr2 lie in two folders.
std::string raw_pair_key(const MediaFile& file);

// The first file of the list that pairs with `file`: another id, an image, the opposite
// RAW-ness (by `extension`) and the same pair key. Nothing when none does.
const MediaFile* find_raw_pair_partner(const MediaFile& file, std::span<const MediaFile> files);

// Ids of kept (non-RAW) pictures to the ids of the RAW files they hide.
using RawPartners = std::unordered_map<std::string, std::string>;

struct RawPairStack {
  std::vector<std::size_t> visible;  // positions into the stacked list, in list order
  RawPartners partners;
};

// Hides the RAW half of each pair. The first non-RAW image to claim a pair key keeps
// it; in list order, the first RAW file with that key is hidden behind it and any later
// one stays visible, so each picture hides at most one RAW file. Linear in the number
// of files: the view runs it on every rebuild.
// Its working lists come from `scratch`.
RawPairStack stack_raw_pairs(std::span<const MediaFile* const> files,
                             std::pmr::memory_resource* scratch = std::pmr::get_default_resource());

// The ids of a selection with the RAW files hidden behind its pictures: the given ids as
// they are (repeats kept), then, in the order of the ids that hide them, each hidden RAW
// id that is not yet among them. Every action on selected files goes through this, so
// that acting on the shown picture of a pair acts on its RAW file too.
std::vector<std::string> resolve_ids_to_files(std::span<const std::string> ids, const RawPartners& partners);

// A count of files: all of them, and how many of each kind (a kind with no files may
// be missing from the map).
struct KindCounts {
  std::uint64_t total = 0;
  std::map<MediaKind, std::uint64_t> by_kind;
  friend bool operator==(const KindCounts&, const KindCounts&) = default;
};

// The count a kind filter refers to: the total for All, the images or the videos
// otherwise (0 when the map has no entry for the kind).
std::uint64_t kind_count(const KindCounts& counts, KindFilter filter);

struct PhoneEntry;
// Whether an entry of a phone's listing is a video, or a photo or a video, by its
// name's extension; a folder never is. The phones pane picks the entry's icon so.
bool device_entry_is_video(const PhoneEntry& entry);
bool device_entry_is_photo_or_video(const PhoneEntry& entry);

}  // namespace fotarium::core
