// The settings by name, for the batch runner's "set" and the tests.
#pragma once

#include <string>
#include <vector>

#include "app/program.h"

namespace velk {

enum class SetResult { Ok, UnknownName, BadValue };

// Sets a setting from its text form: booleans "true"/"false", symbols one character, numbers in
// decimal, file names the text as it stands.
SetResult SetSetting(Program& p, const std::string& name, const std::string& value);
// The text form of a setting's current value; empty for an unknown name.
std::string GetSetting(const Program& p, const std::string& name);
std::vector<std::string> SettingNames();

}  // namespace velk
