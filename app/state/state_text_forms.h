// Text forms (core/text/text_form.h) of the application state's records.
#pragma once

#include <string>

#include "app/state/projects.h"
#include "app/state/view_cache.h"
#include "core/text/text_form.h"

namespace fotarium::app {

// A file that automation hands to the window's input: AutomationFile("/path").
struct AutomationFile {
  std::string path;
};

// ViewQuery { filters: ProjectFilters { … }, search: "", …, nearby_radius: 250.0 }; sets
// print in byte order, so that equal queries print alike.
void write_text_form(std::string& out, const ViewQuery& query);
void write_text_form(std::string& out, ViewMode mode);
void write_text_form(std::string& out, const AutomationFile& file);

}  // namespace fotarium::app
