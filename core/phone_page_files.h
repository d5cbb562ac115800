// The list of files that this computer offers to a phone on the phone transfer page,
// as the page's script reads it: the "files" member of the page server's answer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/persist/json.h"

namespace fotarium::core {

// A file offered for download, as far as the page lists it.
struct PhonePageFile {
  std::string name;
  std::uint64_t size = 0;  // bytes
};

// One object per offered file, in offer order: "index" (its place, from 0), "kind"
// ("photo", "video" or "file", by the name's extension), "name" and "size".
std::vector<Json> phone_page_file_list(std::span<const PhonePageFile> offered);

}  // namespace fotarium::core
