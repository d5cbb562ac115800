#include "app/fileops/job_runners.h"

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>


#include "core/scan/kinds.h"
#include "core/text/numbered_names.h"
#include "platform/shell/copy_or_move.h"
#include "platform/shell/file_errors.h"
#include "platform/shell/path_identity.h"
#include "platform/shell/raw_sidecar.h"
#include "platform/shell/rename.h"
#include "platform/shell/trash.h"

namespace fotarium::app {

namespace fs = std::filesystem;
namespace shell = platform::shell;

namespace {

constexpr std::uint32_t kNameCandidates = 10000;

std::string stem_of(const fs::path& path) { return std::string(core::file_stem_of(path.filename().native())); }

// The name a RAW file's sidecar takes beside the RAW file's new name: its stem and ".xmp".
std::string sidecar_name_for(const std::string& stem, const fs::path& sidecar) {
  return stem + core::file_extension_lower(sidecar.filename().native());
}

bool name_exists(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// One transfer job's working sets.
class Transfer {
 public:
  Transfer(JobRecord& job, const TransferRequest& request) : job_(job), request_(request) {
    const std::size_t count = request.sources.size();
    sidecars_.resize(count);
    carrier_.resize(count);
    fate_.resize(count, SidecarFate::NotYet);
    for (std::size_t i = 0; i < count; ++i) {
      groups_[shell::stem_group_key(request.sources[i])].push_back(i);
      sidecars_[i] = shell::raw_sidecar_path(request.sources[i]);
      if (sidecars_[i]) carried_.try_emplace(sidecars_[i]->native(), i);
    }
    listed_sidecars_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      auto found = carried_.find(request.sources[i].native());
      if (found == carried_.end() || found->second == i) continue;
      carrier_[i] = found->second;
      listed_sidecars_[found->second].push_back(i);
    }
  }

  void run() {
    const std::vector<fs::path>& sources = request_.sources;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (job_.stopped()) return;
      if (carrier_[i]) {
        // A sidecar of a RAW file of this request is the RAW file's to carry; one listed
        // before its RAW file waits for the RAW file's outcome.
        if (*carrier_[i] < i) settle_listed_sidecar(i);
        continue;
      }
      transfer_one(i, /*carry_sidecar=*/true);
      for (std::size_t j : listed_sidecars_[i]) {
        if (j < i && !job_.stopped()) settle_listed_sidecar(j);
      }
    }
  }

 private:
  enum class SidecarFate : std::uint8_t { NotYet, Followed, Left };

  // Handled without a copy of its own when it went with its RAW file; else it goes on
  // its own, so that what the user chose is never silently left out.
  void settle_listed_sidecar(std::size_t i) {
    if (fate_[*carrier_[i]] == SidecarFate::Followed) {
      job_.record_handled(file_size_for_job(request_.sources[i]));
      return;
    }
    transfer_one(i, /*carry_sidecar=*/false);
  }

  // The name to ask for: the stem the group's first file arrived under; else, for a group
  // of several files or a RAW file with its sidecar, the first number under which every
  // name of the group and every sidecar it brings along is free; else the own name.
  std::string preferred_name(std::size_t i) const {
    const fs::path& source = request_.sources[i];
    const std::string name = source.filename().native();
    const std::string key = shell::stem_group_key(source);
    if (auto chosen = chosen_stems_.find(key); chosen != chosen_stems_.end()) {
      return chosen->second + name.substr(core::file_stem_of(name).size());
    }
    const std::vector<std::size_t>& group = groups_.at(key);
    if (group.size() < 2 && !sidecars_[i]) return name;
    std::vector<std::string> names;
    for (std::size_t member : group) names.push_back(request_.sources[member].filename().native());
    for (std::size_t member : group) {
      if (sidecars_[member]) names.push_back(sidecar_name_for(stem_of(request_.sources[member]), *sidecars_[member]));
    }
    for (std::uint32_t n = 0; n < kNameCandidates; ++n) {
      bool all_free = true;
      for (const std::string& each : names) {
        if (name_exists(request_.destination / core::numbered_file_name(each, n))) {
          all_free = false;
          break;
        }
      }
      if (all_free) return core::numbered_file_name(name, n);
    }
    return name;
  }

  void transfer_one(std::size_t i, bool carry_sidecar) {
    const fs::path& source = request_.sources[i];
    const bool move = !request_.copy;
    const std::string name = shell::file_name_text(source);
    const std::uint64_t size = file_size_for_job(source);
    job_.set_detail(name);
    job_.current_file_bytes().store(0);

    std::expected<fs::path, std::string> moved = shell::copy_or_move_one(
        source, request_.destination, preferred_name(i), move, &job_.stop_flag(), &job_.current_file_bytes());
    job_.current_file_bytes().store(0);
    if (!moved) {
      fate_[i] = SidecarFate::Left;
      if (moved.error() == "Stopped.") return;
      job_.record_failure({name, moved.error()}, size);
      return;
    }

    const std::string new_stem = stem_of(*moved);
    chosen_stems_.try_emplace(shell::stem_group_key(source), new_stem);
    FileJobItem item{source, *moved, std::nullopt, std::nullopt};
    std::optional<FileJobFailure> sidecar_failure;
    fate_[i] = SidecarFate::Left;
    if (carry_sidecar && sidecars_[i]) {
      const fs::path& sidecar = *sidecars_[i];
      item.sidecar_from = sidecar;
      std::expected<fs::path, std::string> followed =
          shell::copy_or_move_one(sidecar, request_.destination, sidecar_name_for(new_stem, sidecar), move);
      if (followed) {
        item.sidecar_to = *followed;
        fate_[i] = SidecarFate::Followed;
      } else if (listed_sidecars_[i].empty()) {
        // A listed sidecar gets its own turn instead, with its own outcome.
        sidecar_failure = FileJobFailure{shell::file_name_text(sidecar), followed.error()};
      }
    }
    job_.record_done(std::move(item), size);
    if (sidecar_failure) job_.add_failure(std::move(*sidecar_failure));
  }

  JobRecord& job_;
  const TransferRequest& request_;
  std::unordered_map<std::string, std::vector<std::size_t>> groups_;
  std::vector<std::optional<fs::path>> sidecars_;
  // Sidecar path → the first source that is a RAW file carrying it.
  std::unordered_map<std::string, std::size_t> carried_;
  // For a source that is such a sidecar: its RAW file's position; for a RAW file: the
  // positions of its sidecar in the request.
  std::vector<std::optional<std::size_t>> carrier_;
  std::vector<std::vector<std::size_t>> listed_sidecars_;
  std::vector<SidecarFate> fate_;
  std::unordered_map<std::string, std::string> chosen_stems_;
};

}  // namespace

void run_transfer_job(JobRecord& job, const TransferRequest& request) { Transfer(job, request).run(); }

void run_rename_job(JobRecord& job, const RenameRequest& request) {
  const std::string name = shell::file_name_text(request.path);
  job.set_detail(name);
  const std::optional<fs::path> sidecar = shell::raw_sidecar_path(request.path);
  std::expected<fs::path, std::string> renamed = shell::rename_path(request.path, request.new_name);
  if (!renamed) {
    job.add_failure({name, renamed.error()});
    job.set_done_files(1);
    return;
  }
  FileJobItem item{request.path, *renamed, sidecar, std::nullopt};
  std::optional<FileJobFailure> sidecar_failure;
  if (sidecar) {
    const std::string target_name = sidecar_name_for(std::string(core::file_stem_of(request.new_name)), *sidecar);
    const fs::path target = sidecar->parent_path() / target_name;
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || shell::same_file(*sidecar, target)) {
      std::expected<void, int> moved = shell::move_file(*sidecar, target);
      if (moved) {
        item.sidecar_to = target;
      } else {
        sidecar_failure = FileJobFailure{shell::file_name_text(*sidecar), shell::rename_failed_sentence(moved.error())};
      }
    } else {
      sidecar_failure = FileJobFailure{shell::file_name_text(*sidecar), shell::name_taken_sentence(target_name)};
    }
  }
  job.record_done(std::move(item), 0);
  if (sidecar_failure) job.add_failure(std::move(*sidecar_failure));
  job.set_done_files(1);
}

void run_recycle_job(JobRecord& job, const RecycleRequest& request) {
  // Sidecars that went with their RAW file: listed again, they are already in the Trash.
  std::unordered_set<std::string> gone_with_raw;
  for (const fs::path& path : request.paths) {
    if (job.stopped()) return;
    const std::string name = shell::file_name_text(path);
    const std::uint64_t size = file_size_for_job(path);
    job.set_detail(name);
    if (gone_with_raw.contains(path.native())) {
      job.record_handled(size);
      continue;
    }
    const std::optional<fs::path> sidecar = shell::raw_sidecar_path(path);
    std::expected<shell::Recycled, std::string> recycled = shell::recycle_path(path);
    if (!recycled) {
      job.record_failure({name, recycled.error()}, size);
      continue;
    }
    FileJobItem item{path, recycled->recycled_to, sidecar, std::nullopt};
    std::optional<FileJobFailure> sidecar_failure;
    if (sidecar) {
      std::expected<shell::Recycled, std::string> followed = shell::recycle_path(*sidecar);
      if (followed) {
        item.sidecar_to = followed->recycled_to;
        gone_with_raw.insert(sidecar->native());
      } else {
        sidecar_failure = FileJobFailure{shell::file_name_text(*sidecar), followed.error()};
      }
    }
    job.record_done(std::move(item), size);
    if (sidecar_failure) job.add_failure(std::move(*sidecar_failure));
  }
}

}  // namespace fotarium::app
