/*
 * Shows message boxes and file choosers from calls that may come from other threads. A message box
 * runs its own nested loop on the UI thread. File choosers go through run_chooser: it posts the
 * building of the dialog to the UI thread, then blocks on a oneshot until on_chooser_response
 * sends the user's choice. save_file and open_file differ in the action and in the configure step
 * that sets up names, folders and filters.
 */
#include "platform/linux/gtk_dialogs.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "platform/linux/gtk_page_window.h"
#include "rt/oneshot.h"

namespace parlune::platform::linux_desktop {

void GtkDialogs::show_message(MessageKind kind, std::string_view title, std::string_view text) {
  const GtkMessageType type = kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                              : kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                             : GTK_MESSAGE_INFO;
  // Copied because GTK wants terminated strings, which a string_view does not promise.
  const std::string title_text(title);
  const std::string body(text);
  rt::run_on_ui(windows_.ui(), [&] {
    // The text goes in as an argument of "%s", so a percent sign in it is not read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", body.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title_text.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    // Spins a nested main loop until the box is answered, so other posted work can run meanwhile.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  });
}

namespace {

// Lives from the dialog's showing to its response, which sends the reply and frees both.
struct ChooserJob {
  GtkFileChooserNative* chooser = nullptr;
  rt::OneshotSender<FileChoice> reply;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* job = static_cast<ChooserJob*>(data);
  FileChoice choice;
  // Other responses, such as cancel or closing the dialog, leave the choice at its default.
  if (response == GTK_RESPONSE_ACCEPT) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
    char* path = file != nullptr ? g_file_get_path(file) : nullptr;
    // A chosen place without a local path, such as some remote locations, has no path to give and
    // is reported as NotAPath.
    choice.outcome = path != nullptr ? FileChoice::Outcome::Path : FileChoice::Outcome::NotAPath;
    if (path != nullptr) choice.path = path;
    g_free(path);
    if (file != nullptr) g_object_unref(file);
  }
  job->reply.send(std::move(choice));
  // No parent widget owns a native chooser, so this reference is what kept it alive until now.
  g_object_unref(job->chooser);
  delete job;
}

// GTK 3 matches patterns case-sensitively: "pdf" becomes "*.[pP][dD][fF]".
std::string any_case_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const char lower = g_ascii_tolower(c);
    const char upper = g_ascii_toupper(c);
    // Digits and signs have no second case and stay plain: "mp3" becomes "*.[mM][pP]3".
    if (lower == upper) {
      pattern += c;
    } else {
      pattern += {'[', lower, upper, ']'};
    }
  }
  return pattern;
}

// An empty text leaves the desktop's own word in its place.
const char* or_default(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// Where a saved file goes unless the user picks another folder: the XDG
// documents folder, else the home folder (never the folder the program ran in).
std::string documents_folder() {
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  // The configured folder may be unset or no longer exist, so both are checked.
  if (documents != nullptr && g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
  return g_get_home_dir();
}

// Builds the chooser on the UI thread (GTK dialogs cannot run elsewhere) and
// waits on the calling thread for the user's answer.
template <typename Configure>
FileChoice run_chooser(GtkWindowHost& windows, const std::string& window_label, const FileDialogTexts& texts,
                       GtkFileChooserAction action, Configure configure) {
  // The caller blocks on this answer, so it must not be the UI thread: the loop that has to show
  // the dialog would be waiting for it.
  auto [reply, answer] = rt::oneshot<FileChoice>();
  // std::function takes copyable callables, so the posted job shares the sender through a pointer
  // and moves it out when it runs.
  auto shared_reply = std::make_shared<rt::OneshotSender<FileChoice>>(std::move(reply));
  windows.ui().post([&windows, window_label, texts, action, configure, shared_reply] {
    GtkWindow* parent = nullptr;
    // An unknown label or a window of another type leaves the chooser without a parent, and then
    // it is not modal either.
    if (auto window = std::dynamic_pointer_cast<GtkPageWindow>(windows.window(window_label))) {
      parent = window->gtk_window();
    }
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(or_default(texts.title), parent, action,
                                                                or_default(texts.accept), or_default(texts.cancel));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), parent != nullptr);
    configure(chooser);
    auto* job = new ChooserJob{chooser, std::move(*shared_reply)};
    g_signal_connect(chooser, "response", G_CALLBACK(on_chooser_response), job);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
  // A dialog that never answers (the loop ended) counts as cancelled.
  auto choice = answer.recv();
  return choice ? std::move(*choice) : FileChoice{};
}

}  // namespace

FileChoice GtkDialogs::save_file(const SaveFileRequest& request) {
  return run_chooser(windows_, request.window, request.texts, GTK_FILE_CHOOSER_ACTION_SAVE,
                     [request](GtkFileChooserNative* chooser) {
                       // GTK asks before an existing file is picked, so the caller gets a path the
                       // user has already confirmed.
                       gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
                       gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), documents_folder().c_str());
                       gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), request.proposed_name.c_str());
                       for (const auto& filter : request.filters) {
                         GtkFileFilter* gtk_filter = gtk_file_filter_new();
                         gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
                         for (const auto& extension : filter.extensions)
                           gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
                         // The chooser takes over the new filter's floating reference, so nothing
                         // is released here.
                         gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), gtk_filter);
                       }
                     });
}

FileChoice GtkDialogs::open_file(const OpenFileRequest& request) {
  return run_chooser(windows_, request.window, request.texts, GTK_FILE_CHOOSER_ACTION_OPEN,
                     [request](GtkFileChooserNative* chooser) {
                       GtkFileFilter* filter = gtk_file_filter_new();
                       gtk_file_filter_set_name(filter, request.filter.name.c_str());
                       for (const auto& extension : request.filter.extensions) {
                         gtk_file_filter_add_pattern(filter, any_case_pattern(extension).c_str());
                       }
                       gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
                     });
}

}  // namespace parlune::platform::linux_desktop
