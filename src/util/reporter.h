// The narrow channel through which computation code tells the user something and carries on.
// The app layer connects it to the message boxes.
#pragma once

#include <string>

namespace velk {

enum class Buttons { OK, YesNo, OKCancel };
enum class Answer { OK, Yes, No, Cancel };

class Reporter {
 public:
  virtual ~Reporter() = default;
  // A box with caption "Error" and an OK button.
  virtual void Error(const std::string& text) = 0;
  virtual Answer Ask(const std::string& text, const std::string& caption, Buttons buttons) = 0;
};

}  // namespace velk
