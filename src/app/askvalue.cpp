/*
 * Puts the caption, three text lines and starting value into a question box, shows it through the
 * given interface, and returns whether it was confirmed along with the edit field's text.
 */
#include "app/askvalue.h"

namespace velk {

AskValueResult AskValue(Ui& ui, const std::string& caption, const std::string& line1,
                        const std::string& line2, const std::string& line3,
                        const std::string& value) {
  QBoxForm form;
  form.caption = caption;
  form.Label1 = line1;
  form.Label2 = line2;
  form.Label3 = line3;
  form.Edit1 = value;
  const bool ok = ui.ShowForm(form);
  return {ok, form.Edit1};
}

}  // namespace velk
