/*
 * Builds, runs and destroys the dialog inside one job on the UI thread, then hands back the typed
 * text or a PromptError. The caller waits for that job, so it can capture the request by
 * reference.
 */
#include "platform/linux/gtk_secret_prompt.h"

#include <gtk/gtk.h>

namespace parlune::platform {

Result<std::string, PromptError> GtkSecretPrompt::ask_secret(const SecretPromptRequest& request) {
  return rt::run_on_ui(ui_, [&]() -> Result<std::string, PromptError> {
    GtkWidget* dialog =
        gtk_dialog_new_with_buttons(request.caption.c_str(), nullptr, GTK_DIALOG_MODAL, request.cancel_label.c_str(),
                                    GTK_RESPONSE_CANCEL, request.ok_label.c_str(), GTK_RESPONSE_OK, nullptr);
    if (dialog == nullptr) return unexpected(PromptError{PromptError::Kind::Failed, "the dialog could not be created"});
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(content), 12);
    gtk_box_set_spacing(GTK_BOX(content), 8);
    GtkWidget* label = gtk_label_new(request.message.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
    // Enter in the entry triggers the default response, which was set to OK above.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_container_add(GTK_CONTAINER(content), label);
    gtk_container_add(GTK_CONTAINER(content), entry);
    gtk_widget_show_all(dialog);

    // Runs a nested main loop until the user answers. Closing the window is not OK either, so it
    // ends as Cancelled; OK with nothing typed succeeds with an empty string.
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    // The entry owns the returned text, so it is copied before the entry is cleared and destroyed.
    std::string text = response == GTK_RESPONSE_OK ? gtk_entry_get_text(GTK_ENTRY(entry)) : "";
    gtk_entry_set_text(GTK_ENTRY(entry), "");  // leave no copy of the key in the widget
    gtk_widget_destroy(dialog);
    if (response != GTK_RESPONSE_OK) return unexpected(PromptError{PromptError::Kind::Cancelled});
    return text;
  });
}

}  // namespace parlune::platform
