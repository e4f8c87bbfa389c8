#include "app/help_document.h"

#include <system_error>

// The documentation folder relative to the folder of the executables, set by the build from the
// install layout; the usual layout when built some other way.
#ifndef VELK_DOCDIR_FROM_BINDIR
#define VELK_DOCDIR_FROM_BINDIR "../share/doc/velk"
#endif

namespace velk {

std::vector<std::filesystem::path> HelpDocumentPlaces(const std::filesystem::path& program_dir) {
  std::vector<std::filesystem::path> places = {kHelpDocumentName};
  if (program_dir.empty()) return places;
  places.push_back(program_dir / kHelpDocumentName);
  places.push_back((program_dir / VELK_DOCDIR_FROM_BINDIR / kHelpDocumentName).lexically_normal());
  return places;
}

std::optional<std::filesystem::path> FindHelpDocument(
    const std::vector<std::filesystem::path>& places,
    const std::function<bool(const std::filesystem::path&)>& exists) {
  for (const auto& place : places)
    if (exists(place)) return place;
  return std::nullopt;
}

std::filesystem::path ProgramDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

}  // namespace velk
