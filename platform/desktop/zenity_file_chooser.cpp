#include "platform/desktop/zenity_file_chooser.h"

#include "platform/desktop/run_program.h"

namespace fotarium::platform::desktop {

std::vector<std::string> zenity_arguments(const OpenDialog& dialog) {
  std::vector<std::string> arguments{"zenity", "--file-selection", "--modal", "--title=" + dialog.title};
  if (dialog.owner) arguments.push_back("--attach=" + std::to_string(*dialog.owner));
  if (dialog.folders) arguments.emplace_back("--directory");
  if (dialog.multiple) {
    arguments.emplace_back("--multiple");
    arguments.push_back(std::string("--separator=") + kZenitySeparator);
  }
  for (const FileType& type : dialog.types) {
    std::string filter = "--file-filter=" + type.name + " |";
    for (const std::string& glob : chooser_globs(type.pattern)) filter += " " + glob;
    arguments.push_back(std::move(filter));
  }
  // A trailing separator opens the dialog inside the folder rather than on it.
  if (dialog.start_folder) arguments.push_back("--filename=" + dialog.start_folder->string() + "/");
  return arguments;
}

ChooserAnswer zenity_open_file(const OpenDialog& dialog) {
  auto run = run_program(zenity_arguments(dialog));
  // 1 is a cancel; anything else but 0 a failure.
  if (!run || run->exit_status != 0) return std::nullopt;
  std::string_view output = run->output;
  if (output.ends_with('\n')) output.remove_suffix(1);
  if (output.empty()) return std::nullopt;
  std::vector<std::filesystem::path> paths;
  if (!dialog.multiple) {
    paths.emplace_back(output);
    return paths;
  }
  std::size_t start = 0;
  while (start <= output.size()) {
    std::size_t end = output.find(kZenitySeparator, start);
    if (end == std::string_view::npos) end = output.size();
    if (end > start) paths.emplace_back(output.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

}  // namespace fotarium::platform::desktop
