// XMP sidecars and embedded XMP packets: a file's rating and flag are written into the
// sidecar beside a RAW file and read back from that sidecar, or from the XMP packet inside
// a JPEG, HEIF, TIFF, PNG, WebP or AVIF picture.
//
// Two properties carry the marks: `Rating` of the XMP basic namespace, where a reject is
// the rating -1, and `Tagged` of Photo Mechanic's namespace, which holds a pick. No XML
// parser is involved: the text is searched for namespace declarations, attributes and
// simple elements, and everything outside the touched properties stays byte for byte, so
// sidecars written by other programs keep all they hold.
//
// Nothing here keeps state; every function may run on several threads at once.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "core/catalogue/model.h"

namespace fotarium::core {

// The namespace names of the published definitions.
inline constexpr std::string_view xmp_meta_namespace = "adobe:ns:meta/";
inline constexpr std::string_view rdf_namespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view xmp_basic_namespace = "http://ns.adobe.com/xap/1.0/";
inline constexpr std::string_view photo_mechanic_namespace = "http://ns.camerabits.com/photomechanic/1.0/";

// The mark that the texts of `Rating` and `Tagged` stand for. A rating below zero is a
// reject (and no rating), whatever `Tagged` says; otherwise the rating rounded half away
// from zero counts when it is 1 to 5. `Tagged` of "1", "yes" or "true" (any case, white
// space around) is a pick. Neither a rating nor a flag: nothing.
std::optional<FileMark> xmp_marks_from_values(std::optional<std::string_view> rating,
                                             std::optional<std::string_view> tagged);

// --- Text operations on one XMP text --------------------------------------------------

// The prefix that the text declares (xmlns:prefix="...") for this namespace name; a
// default namespace declaration never counts.
std::optional<std::string> xmp_namespace_prefix(std::string_view text, std::string_view namespace_name);

enum class XmpPropertyForm { Attribute, Element };

// Where a property stands in the text, as byte offsets. An attribute's span starts at
// the ASCII white space before its name and ends after its closing quote; an element's
// span runs from its '<' to the end of its closing tag (or of a self-closing tag, whose
// value range is empty).
struct XmpPropertyMatch {
  XmpPropertyForm form = XmpPropertyForm::Attribute;
  std::size_t span_start = 0;
  std::size_t span_end = 0;
  std::size_t value_start = 0;
  std::size_t value_end = 0;
};

// The first occurrence of the qualified name (prefix:local) as an attribute or as a
// simple element; names that merely contain it (xmp:RatingX, myxmp:Rating) are passed over.
std::optional<XmpPropertyMatch> xmp_find_property(std::string_view text, std::string_view qualified_name);

// The value of a property named by namespace and local name: trimmed of white space, with
// the five predefined entities replaced (numeric references stay as they are).
std::optional<std::string> xmp_read_property(std::string_view text, std::string_view namespace_name,
                                             std::string_view local_name);

// The first rdf:Description start tag: where its '<' is, and where new attributes go
// (at its closing '>', or at the '/' of "/>").
struct XmpDescriptionTag {
  std::size_t start = 0;
  std::size_t insertion_point = 0;
};
std::optional<XmpDescriptionTag> xmp_description_tag(std::string_view text);

// Sets a property in place: an attribute keeps its quotes, an element is rewritten whole,
// and a missing property (and, when needed, its namespace declaration, under the default
// prefix) is added as an attribute of an rdf:Description start tag where the namespace is
// declared. False when the text has no rdf:Description start tag to add to, or when the
// property does not read back (`xmp_read_property`) as exactly the value: a text that is
// no well-formed XMP, which is then left unusable and should not be written.
bool xmp_set_property(std::string& text, std::string_view namespace_name, std::string_view default_prefix,
                      std::string_view local_name, std::string_view value);

// The sidecar text to write for a mark: a new sidecar when there is no existing text,
// otherwise the existing text (leading byte-order marks dropped) with `Rating` set and
// `Tagged` set or removed. Nothing when the existing text has no rdf:Description start tag,
// or when the text made does not read back with exactly the values written.
std::optional<std::string> build_sidecar_text(std::optional<std::string_view> existing, const FileMark& mark);

// The mark that an XMP text holds, or nothing.
std::optional<FileMark> xmp_text_mark(std::string_view text);

// --- Files ----------------------------------------------------------------------------

// The names of all entries of a folder (files and folders) in the order the system lists
// them, but those that are not valid UTF-8; an unreadable folder gives an empty list.
std::vector<std::string> list_folder_names(const std::filesystem::path& folder);

// The sidecars among a folder's entry names, looked up by letter case ignored; made once
// per folder, so that finding the sidecars of many RAW files costs one pass.
class SidecarNames {
 public:
  SidecarNames() = default;
  explicit SidecarNames(std::span<const std::string> entry_names);
  // As `match_sidecar_name`.
  std::optional<std::string> match(std::string_view media_name) const;

 private:
  std::unordered_map<std::string, std::string> by_lower_name_;  // lower-cased name to name
};

// The sidecar among the entry names for a media file named N with stem S: "S.xmp" first,
// then "N.xmp", letter case ignored (full Unicode lower-casing); spelled as in the list.
std::optional<std::string> match_sidecar_name(std::string_view name, std::span<const std::string> entry_names);

// The full path of the media file's existing sidecar (the folder is listed on each call).
std::optional<std::filesystem::path> find_xmp_sidecar(const std::filesystem::path& media_path);

// The mark that a sidecar file holds (nothing when it holds none or is gone); an error when
// it can't be read: no regular file (a FIFO would block), larger than any sidecar, unreadable.
std::expected<std::optional<FileMark>, std::error_code> read_sidecar_mark(const std::filesystem::path& sidecar_path);

// The XMP packet ("<x:xmpmeta" to "</x:xmpmeta>") inside the first 8 MiB of a picture.
std::optional<std::string> read_embedded_xmp(const std::filesystem::path& picture_path);

// The mark of a media file: from its sidecar for a RAW file (found among the folder's
// sidecar names, which the caller makes once per folder), from its embedded packet for
// JPEG, HEIF, TIFF, PNG, WebP and AVIF files, otherwise nothing.
std::expected<std::optional<FileMark>, std::error_code> read_xmp_mark(const std::filesystem::path& media_path,
                                                                      const SidecarNames& sidecars);

// Writes the mark into the sidecar of a RAW file, creating "S.xmp" when there is none
// (and nothing when the mark is empty); the RAW file itself is never touched. Fails with
// a sentence for the user.
std::expected<void, std::string> write_xmp_sidecar(const std::filesystem::path& raw_path, const FileMark& mark);

}  // namespace fotarium::core
