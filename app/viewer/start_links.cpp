#include "app/viewer/start_links.h"

#include <cstdio>
#include <mutex>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/program_links.h"
#include "app/state/threads.h"
#include "app/ui/sheets/import_link.h"
#include "app/viewer/viewer_mode.h"
#include "platform/ipc/link_listener.h"
#include "platform/ipc/link_socket.h"

namespace fotarium::app {

namespace {

struct OwnLink {
  std::mutex mutex;
  std::optional<std::string> link;
};

OwnLink& own_link() {
  static OwnLink own;
  return own;
}

// The links handed over by later instances, waiting for the next frame.
struct HandedOver {
  std::mutex mutex;
  std::vector<std::string> links;
  std::unique_ptr<platform::ipc::LinkListener> listener;  // window's thread only
};

HandedOver& handed_over() {
  static HandedOver handed;
  return handed;
}

}  // namespace

void note_own_viewer_link(std::string link) {
  std::lock_guard lock(own_link().mutex);
  own_link().link = std::move(link);
}

bool is_own_viewer_link(std::string_view link) {
  std::lock_guard lock(own_link().mutex);
  return own_link().link && *own_link().link == link;
}

bool take_up_pending_link(AppState& state) {
  bool import_arrived = false;
  // An import link only offers its files: the sheet copies nothing before the user's "Add".
  auto arrived = [&](const std::string& link, LinkOrigin origin) {
    if (std::optional<ImportUrl> import = parse_import_url(link)) {
      ui::open_import_link_sheet(state, import->source, import->paths);
      import_arrived = true;
    } else {
      viewer_link_arrived(state, link, origin);
    }
  };
  if (std::optional<std::string> link = take_pending_link()) {
    arrived(*link, is_own_viewer_link(*link) ? LinkOrigin::own_arguments : LinkOrigin::outside);
  }
  std::vector<std::string> links;
  {
    std::lock_guard lock(handed_over().mutex);
    links.swap(handed_over().links);
  }
  // A later instance's link may have been given to it as text by anyone (a web page
  // starts the program with one): the user decides.
  for (const std::string& link : links) arrived(link, LinkOrigin::outside);
  return import_arrived;
}

bool start_link_listener(std::function<void()> wake) {
  std::optional<std::filesystem::path> socket = platform::ipc::link_socket_path();
  if (!socket) return false;
  auto listener = platform::ipc::LinkListener::start(*socket, [wake = std::move(wake)](std::string link) {
    {
      std::lock_guard lock(handed_over().mutex);
      handed_over().links.push_back(std::move(link));
    }
    if (wake) wake();
  });
  if (!listener) return false;
  handed_over().listener = std::move(*listener);
  return true;
}

void stop_link_listener() { handed_over().listener.reset(); }

bool register_with_desktop_at_start(ThreadSet& threads, bool automation, Registrar registrar) {
  if (automation || !registrar) return false;
  return threads.start("desktop-entry", [registrar = std::move(registrar)] {
    auto registered = registrar();
    if (!registered) std::fprintf(stderr, "Velporas Fotarium: %s\n", registered.error().c_str());
  });
}

}  // namespace fotarium::app
