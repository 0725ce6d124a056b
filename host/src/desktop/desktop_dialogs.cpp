/*
 * Shows GTK file choosers and message dialogs without blocking the main loop. Each call checks for
 * a display, builds the dialog, attaches the answer as heap data of the "response" signal and
 * returns at once. The response handler later takes that data back, releases the dialog and then
 * calls the answer. Everything here belongs on the main thread, as GTK requires.
 */
#include "desktop/desktop_dialogs.h"

#include <gtk/gtk.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include "desktop/program_window.h"

namespace plicora::host {

namespace {

// Called before any widget is created, so the exception leaves nothing behind to release.
void requireDisplay() {
  if (gdk_display_get_default() == nullptr) {
    throw std::runtime_error("there is no display to show the dialog on");
  }
}

// GTK 3 compares patterns with letter case, so both spellings of the extension are spelled out.
GtkFileFilter* pdfFilter() {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "PDF");
  gtk_file_filter_add_pattern(filter, "*.[pP][dD][fF]");
  return filter;
}

// Takes ownership of the answer that runChooser allocated, so it is freed when this returns. Any
// response but accept leaves the path empty.
void pathChosen(GtkNativeDialog* chooser, int response, gpointer data) {
  std::unique_ptr<PathAnswer> answer(static_cast<PathAnswer*>(data));
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    g_autofree char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    // GTK gives null when the choice has no local path; the caller then gets the same answer as
    // for a cancelled dialog.
    if (chosen != nullptr) {
      path = chosen;
    }
  }
  // Drops the reference held since the chooser was created; the chosen path has already been
  // copied.
  g_object_unref(chooser);
  (*answer)(std::move(path));
}

// The chooser keeps itself alive until it has answered.
void runChooser(GtkFileChooserNative* chooser, PathAnswer answer) {
  // The chooser takes over the new filter's floating reference, so it is not released here.
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), pdfFilter());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  g_signal_connect(chooser, "response", G_CALLBACK(pathChosen), new PathAnswer(std::move(answer)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

GtkMessageType messageType(const std::string& kind) {
  if (kind == "warning") {
    return GTK_MESSAGE_WARNING;
  }
  if (kind == "error") {
    return GTK_MESSAGE_ERROR;
  }
  // Any other kind, not just "info", shows as information.
  return GTK_MESSAGE_INFO;
}

using ConfirmAnswer = std::function<void(bool)>;

// Only the OK button confirms; Cancel, Escape and closing the window all answer false.
void questionAnswered(GtkDialog* dialog, int response, gpointer data) {
  std::unique_ptr<ConfirmAnswer> answer(static_cast<ConfirmAnswer*>(data));
  // Destroyed before the answer runs, so a callback that opens another dialog does not stack it on
  // this one.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  (*answer)(response == GTK_RESPONSE_OK);
}

}  // namespace

void DesktopDialogs::showOpenDialog(PathAnswer answer) {
  requireDisplay();
  runChooser(gtk_file_chooser_native_new("Open PDF", programWindow(), GTK_FILE_CHOOSER_ACTION_OPEN,
                                         "_Open", "_Cancel"),
             std::move(answer));
}

void DesktopDialogs::showSaveDialog(const std::string& defaultName, PathAnswer answer) {
  requireDisplay();
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      "Export PDF", programWindow(), GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), defaultName.c_str());
  // GTK itself asks before accepting the name of an existing file.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  runChooser(chooser, std::move(answer));
}

void DesktopDialogs::showQuestion(const Question& question,
                                  std::function<void(bool confirmed)> answer) {
  requireDisplay();
  // The message is passed as an argument to "%s", so a percent sign in it, as in "50% done", is
  // shown as text and not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      programWindow(), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      messageType(question.kind), GTK_BUTTONS_NONE, "%s", question.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), question.title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), question.cancelLabel.c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), question.okLabel.c_str(), GTK_RESPONSE_OK);
  // Pressing Enter confirms.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_signal_connect(dialog, "response", G_CALLBACK(questionAnswered),
                   new ConfirmAnswer(std::move(answer)));
  gtk_widget_show(dialog);
}

}  // namespace plicora::host
