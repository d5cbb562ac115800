#include "platform/desktop/run_program.h"

#include <errno.h>
#include <glib.h>
#include <sys/wait.h>

namespace fotarium::platform::desktop {

std::expected<ProgramRun, int> run_program(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::unexpected(EINVAL);
  std::vector<char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  gchar* output = nullptr;
  gint wait_status = 0;
  GError* error = nullptr;
  auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL);
  if (!g_spawn_sync(nullptr, pointers.data(), nullptr, flags, nullptr, nullptr, &output, nullptr, &wait_status,
                    &error)) {
    // GLib names its own reasons; the ones that matter here are a missing or unusable program.
    int number = error->domain == G_SPAWN_ERROR && error->code == G_SPAWN_ERROR_NOENT ? ENOENT : EACCES;
    g_error_free(error);
    return std::unexpected(number);
  }
  ProgramRun run;
  if (output) run.output.assign(output);
  g_free(output);
  if (WIFEXITED(wait_status)) run.exit_status = WEXITSTATUS(wait_status);
  return run;
}

}  // namespace fotarium::platform::desktop
