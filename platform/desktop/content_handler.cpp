#include "platform/desktop/content_handler.h"

#include <gio/gio.h>

#include <memory>

namespace fotarium::platform::desktop {

std::expected<std::string, ContentHandlerFailure> start_content_handler(std::string_view content_type) {
  std::string type(content_type);
  std::unique_ptr<GAppInfo, decltype(&g_object_unref)> app(g_app_info_get_default_for_type(type.c_str(), FALSE),
                                                           &g_object_unref);
  if (!app) return std::unexpected(ContentHandlerFailure{});
  const char* name = g_app_info_get_display_name(app.get());
  std::string shown = name != nullptr ? name : "";
  GError* error = nullptr;
  if (!g_app_info_launch(app.get(), nullptr, nullptr, &error)) {
    ContentHandlerFailure failure{true, error != nullptr && error->message != nullptr ? error->message : ""};
    g_clear_error(&error);
    return std::unexpected(std::move(failure));
  }
  return shown;
}

}  // namespace fotarium::platform::desktop
