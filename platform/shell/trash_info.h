// The ".trashinfo" record that the desktop's Trash keeps beside every trashed item, in
// the form the freedesktop.org Trash specification gives: the group "[Trash Info]", the
// original path percent-encoded as in a URI, and the local date and time of deletion.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace fotarium::platform::shell {


// The whole record: "[Trash Info]\nPath={encoded}\nDeletionDate={YYYY-MM-DDThh:mm:ss}\n",
// the date in the process's local time zone. `path` is absolute, or relative to the
// top folder of the file system whose own Trash holds the item.
std::string trash_info_text(std::string_view path, std::time_t deleted_at);

}  // namespace fotarium::platform::shell
