// Native message and file dialogs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parlune::platform {

enum class MessageKind { Info, Warning, Error };

struct FileFilter {
  std::string name;                     // shown to the user, e.g. "Markdown"
  std::vector<std::string> extensions;  // without the dot
};

// What the user chose in a file dialog.
struct FileChoice {
  enum class Outcome { Path, Cancelled, NotAPath };
  Outcome outcome = Outcome::Cancelled;
  std::string path;  // absolute, only with Outcome::Path
};

// The dialog's own words, in the interface language; "_" marks an access key.
struct FileDialogTexts {
  std::string title;
  std::string accept;  // the button that saves or opens
  std::string cancel;
};

struct SaveFileRequest {
  std::string window;  // label of the window the dialog belongs to
  std::vector<FileFilter> filters;
  std::string proposed_name;
  FileDialogTexts texts;
};

struct OpenFileRequest {
  std::string window;  // label of the window the dialog belongs to
  FileFilter filter;
  FileDialogTexts texts;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the dialog on the UI thread and returns once the user has closed it.
  virtual void show_message(MessageKind kind, std::string_view title, std::string_view text) = 0;
  // The native save dialog, asking before an existing file is replaced. Blocks
  // the calling thread (never the UI thread) until the user has chosen.
  virtual FileChoice save_file(const SaveFileRequest& request) = 0;
  // The native open dialog for one existing file, blocking the same way.
  virtual FileChoice open_file(const OpenFileRequest& request) = 0;
};

}  // namespace parlune::platform
