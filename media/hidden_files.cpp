#include "media/hidden_files.h"

namespace fotarium::media {

void set_file_hidden(const std::filesystem::path&, bool) {}

}  // namespace fotarium::media
