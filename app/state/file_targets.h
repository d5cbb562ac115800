// Which files an action, a job or a file tool works on: the marked files, the selected
// files, or, when both exist and differ, the user's answer to a question. File tools
// are handed to the window as requests to open their sheets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fotarium::app {

struct AppState;

struct OnlyMarked {
  std::vector<std::string> ids;
  friend bool operator==(const OnlyMarked&, const OnlyMarked&) = default;
};
struct OnlySelected {
  std::vector<std::string> ids;
  friend bool operator==(const OnlySelected&, const OnlySelected&) = default;
};
struct MarkedAndSelected {
  std::vector<std::string> marked;
  std::vector<std::string> selected;
  friend bool operator==(const MarkedAndSelected&, const MarkedAndSelected&) = default;
};
using ActionTargets = std::variant<OnlyMarked, OnlySelected, MarkedAndSelected>;

struct ViewContext {
  std::string project_id;             // empty without a current project
  std::vector<std::string> selected;  // in view order
  std::vector<std::string> marked;    // in the order of `marked_files`
  std::vector<std::string> view;      // in view order
  friend bool operator==(const ViewContext&, const ViewContext&) = default;
};

struct JobRequest {
  std::string project_id;  // empty without a current project
  std::vector<std::string> ids;
  std::optional<std::string> name;
  friend bool operator==(const JobRequest&, const JobRequest&) = default;
};

// The Make Smaller to Send tool, with its optional size choice.
struct SendTool {
  std::optional<std::string> argument;
  friend bool operator==(const SendTool&, const SendTool&) = default;
};
// A tool that opens the sheet of this automation id ("watermark", "private-info").
struct OpenSheetTool {
  std::string sheet;
  friend bool operator==(const OpenSheetTool&, const OpenSheetTool&) = default;
};
using FileTool = std::variant<SendTool, OpenSheetTool>;

// What a file tool is handed to run: the Make Smaller to Send tool or a tool's sheet.
using FilesAction = FileTool;

// The pending question which files a tool should use, when marked and selected files differ.
struct MarkedQuestion {
  FilesAction action;
  std::string title;  // the tool's name as the question shows it
  std::vector<std::string> marked;
  std::vector<std::string> selected;
  friend bool operator==(const MarkedQuestion&, const MarkedQuestion&) = default;
};

// The answers to the question, as the question sheet and the remembered answer give them;
// `none` stands for no answer yet within a frame.
enum class MarkedAnswer : std::uint8_t { marked = 0, selected = 1, cancel = 2, none = 255 };

struct ToolRequest {
  std::string sheet;
  std::vector<std::string> ids;
  friend bool operator==(const ToolRequest&, const ToolRequest&) = default;
};

// What the Make Smaller to Send sheet opens with.
struct SendRequest {
  std::string project_id;
  std::vector<std::string> files;
  std::optional<std::string> destination;
  friend bool operator==(const SendRequest&, const SendRequest&) = default;
};

// The sheet id under which the Make Smaller to Send sheet is open.
inline constexpr std::string_view send_sheet_id = "send";

ActionTargets files_for_action(AppState& state);
// Jobs never ask: the marked files whenever there are any, else the selected ones.
JobRequest files_for_job(AppState& state, std::optional<std::string> name);
ViewContext view_context(AppState& state);
// Starts the tool on the files it should work on, or leaves the question which files
// those are for the question sheet (answered at once with a remembered answer).
void run_file_tool(AppState& state, const std::string& label, const FileTool& tool);
// Takes the pending question out of the state and runs its tool on the marked or the
// selected files, or drops it on cancel; nothing without a question or without an answer.
void answer_marked_question(AppState& state, MarkedAnswer answer);
void start_file_tool(AppState& state, const FileTool& tool, std::vector<std::string> ids);

}  // namespace fotarium::app
