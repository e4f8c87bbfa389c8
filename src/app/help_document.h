// Where "&Help" looks for the user guide: the working folder first (a guide placed there wins,
// as it always has), then beside the program (the build tree), then the installed documentation
// folder, found relative to the program so that any install prefix works.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace velk {

inline constexpr const char* kHelpDocumentName = "velkhelp.pdf";

// The places to try, in order, for a program that lives in `program_dir` (empty when unknown:
// then only the working folder is tried). The first place is the plain relative name.
std::vector<std::filesystem::path> HelpDocumentPlaces(const std::filesystem::path& program_dir);

// The first of `places` that `exists` accepts; none when no place holds the document.
std::optional<std::filesystem::path> FindHelpDocument(
    const std::vector<std::filesystem::path>& places,
    const std::function<bool(const std::filesystem::path&)>& exists);

// The folder of the running executable; empty when the system does not tell.
std::filesystem::path ProgramDir();

}  // namespace velk
