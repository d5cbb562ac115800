// The X server's resource database (RESOURCE_MANAGER on the root window, what xrdb writes),
// read on a connection of its own so that a watcher thread can follow its changes.
#pragma once

#include <optional>

namespace fotarium::app {

class XResources {
 public:
  // Connects to $DISPLAY and asks to hear of changes; none when there is no X display.
  static std::optional<XResources> open();
  XResources(XResources&& other) noexcept;
  XResources& operator=(XResources&& other) noexcept;
  ~XResources();

  // The connection's file descriptor: readable when the server has news.
  int fd() const;
  // Reads what the server sent; true when the resource database changed.
  bool take_changes();
  // Xft.dpi from the current database, when it is set to a number.
  std::optional<double> xft_dpi() const;

 private:
  explicit XResources(void* display) : display_(display) {}
  void* display_ = nullptr;
};

}  // namespace fotarium::app
