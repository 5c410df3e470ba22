// The desktop's dialog for choosing files to open, several at a time; modal
// over the program's window and kept above it.
//
// `pick` blocks until the user answers, so it is called from a worker
// thread (never the event-loop thread, which shows the dialog).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"

namespace zarvel {

class FilePicker {
 public:
  virtual ~FilePicker() = default;
  // The chosen paths in the dialog's order (raw file-name bytes); empty when
  // the user cancelled or no dialog could be shown. Fails with the system's
  // error text only when the dialog cannot be asked for at all.
  virtual Result<std::vector<std::string>> pick(const std::string& title) = 0;
};

// The desktop's dialog (platform/gtk); `main` owns it.
std::unique_ptr<FilePicker> make_gtk_file_picker();

}  // namespace zarvel
