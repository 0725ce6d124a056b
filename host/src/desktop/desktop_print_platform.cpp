#include "desktop/desktop_print_platform.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <utility>

#include "desktop/print_presets.h"
#include "desktop/print_setup.h"
#include "desktop/program_window.h"

namespace plicora::host {

namespace {

// A print system whose service does not answer (CUPS installed, its daemon not running) never
// ends the search: without a printer by this time, the system counts as one without printing.
constexpr guint kPrinterSearchSeconds = 3;

// The search for a real printer; "Print to File" and the like are virtual and do not count. It
// answers once: at the first real printer, at the end of the search or at the deadline.
struct PrinterSearch {
  bool found = false;
  bool answered = false;
  guint deadline = 0;
  std::function<void(bool)> answer;

  void settle() {
    if (deadline != 0) {
      g_source_remove(std::exchange(deadline, 0));
    }
    if (!std::exchange(answered, true)) {
      answer(found);
    }
  }
};

// The enumeration and the deadline each hold a share of the search.
using SearchShare = std::shared_ptr<PrinterSearch>;

gboolean notePrinter(GtkPrinter* printer, gpointer data) {
  auto& search = *static_cast<SearchShare*>(data);
  if (gtk_printer_is_virtual(printer)) {
    return FALSE;
  }
  search->found = true;
  search->settle();
  return TRUE;
}

// GTK calls this once the search has ended, whether it stopped early or ran through.
void finishPrinterSearch(gpointer data) {
  std::unique_ptr<SearchShare> search(static_cast<SearchShare*>(data));
  (*search)->settle();
}

gboolean printerSearchTimedOut(gpointer data) {
  auto& search = *static_cast<SearchShare*>(data);
  search->deadline = 0;
  search->settle();
  return G_SOURCE_REMOVE;
}

void forgetSearchShare(gpointer data) {
  delete static_cast<SearchShare*>(data);
}

// GTK drops the print server's answer to a job, so a job that the server refused looks sent; its
// state tells them apart. GTK follows a job that the server made, which is pending (or further)
// right after it was sent; a refused one has no job to follow and is finished at once. A virtual
// printer, which prints to a file, finishes at once too.
constexpr const char* kJobRefused = "the print server refused the job";

struct PrintRequest {
  std::string path;
  std::function<void(PrintDialogOutcome)> answer;
};

// One answer for a sent job, from the first of GTK's reports that tells how it went.
struct JobWatch {
  std::function<void(PrintDialogOutcome)> answer;
  bool sent = false;
  bool answered = false;

  void settle(PrintDialogOutcome outcome) {
    if (!std::exchange(answered, true)) {
      answer(std::move(outcome));
    }
  }
};

// The send callback and the job's state reports each hold a share of the watch.
using JobShare = std::shared_ptr<JobWatch>;

void forgetJobShare(gpointer data) {
  delete static_cast<JobShare*>(data);
}

void forgetSignalJobShare(gpointer data, GClosure*) {
  forgetJobShare(data);
}

// The print system's own message tells why it could not take or lost the job.
void jobSent(GtkPrintJob* job, gpointer data, const GError* error) {
  auto& watch = *static_cast<JobShare*>(data);
  if (error != nullptr) {
    watch->settle({PrintDialogResult::failed, error->message});
  } else if (gtk_printer_is_virtual(gtk_print_job_get_printer(job))) {
    watch->settle({PrintDialogResult::sent, {}});
  } else {
    watch->sent = true;
  }
}

void jobStatusChanged(GtkPrintJob* job, gpointer data) {
  auto& watch = *static_cast<JobShare*>(data);
  if (!watch->sent) {
    return;
  }
  if (gtk_print_job_get_status(job) == GTK_PRINT_STATUS_FINISHED) {
    watch->settle({PrintDialogResult::failed, kJobRefused});
  } else {
    watch->settle({PrintDialogResult::sent, {}});
  }
}

// Sends the job and follows its state until it tells whether the print server took it.
void sendJob(GtkPrintJob* job, std::function<void(PrintDialogOutcome)> answer) {
  auto watch = std::make_shared<JobWatch>();
  watch->answer = std::move(answer);
  gtk_print_job_set_track_print_status(job, TRUE);
  g_signal_connect_data(job, "status-changed", G_CALLBACK(jobStatusChanged), new JobShare(watch),
                        forgetSignalJobShare, GConnectFlags{});
  gtk_print_job_send(job, jobSent, new JobShare(watch), forgetJobShare);
}

// The dialog starts from what the file asks for: its sheet, its sides, actual size.
void presetFor(GtkPrintUnixDialog* dialog, const std::string& path) {
  std::optional<PrintPresets> presets = readPrintPresets(path);
  if (!presets) {
    return;
  }
  PrintSetup setup = printSetupFor(*presets);
  gtk_print_unix_dialog_set_settings(dialog, setup.settings.get());
  gtk_print_unix_dialog_set_page_setup(dialog, setup.pageSetup.get());
}

// The file is already a finished PDF, so only a printer that takes PDF jobs can print it as is.
bool sendToPrinter(GtkPrintUnixDialog* dialog, const PrintRequest& request) {
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
  if (printer == nullptr || !gtk_printer_accepts_pdf(printer)) {
    return false;
  }
  g_autoptr(GtkPrintSettings) settings = gtk_print_unix_dialog_get_settings(dialog);
  GtkPageSetup* pageSetup = gtk_print_unix_dialog_get_page_setup(dialog);
  completeJobOptions(settings, pageSetup);
  g_autofree char* title = g_path_get_basename(request.path.c_str());
  g_autoptr(GtkPrintJob) job = gtk_print_job_new(title, printer, settings, pageSetup);
  if (!gtk_print_job_set_source_file(job, request.path.c_str(), nullptr)) {
    return false;
  }
  sendJob(job, request.answer);
  return true;
}

void dialogAnswered(GtkDialog* dialog, int response, gpointer data) {
  std::unique_ptr<PrintRequest> request(static_cast<PrintRequest*>(data));
  if (response != GTK_RESPONSE_OK) {
    request->answer({PrintDialogResult::cancelled, {}});
  } else if (!sendToPrinter(GTK_PRINT_UNIX_DIALOG(dialog), *request)) {
    request->answer({PrintDialogResult::notSent, {}});
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

bool DesktopPrintPlatform::isReadableFile(const std::string& path) {
  return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR) && access(path.c_str(), R_OK) == 0;
}

void DesktopPrintPlatform::findPrinters(std::function<void(bool canPrint)> answer) {
  if (gdk_display_get_default() == nullptr) {
    answer(false);
    return;
  }
  auto search = std::make_shared<PrinterSearch>();
  search->answer = std::move(answer);
  search->deadline =
      g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, kPrinterSearchSeconds, printerSearchTimedOut,
                                 new SearchShare(search), forgetSearchShare);
  gtk_enumerate_printers(notePrinter, new SearchShare(search), finishPrinterSearch, FALSE);
}

void DesktopPrintPlatform::showPrintDialog(const std::string& path,
                                           std::function<void(PrintDialogOutcome)> answer) {
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, programWindow());
  // The program hands over a finished PDF: copies, ranges and the like are left to the printer,
  // and printing to a file can only produce PDF.
  gtk_print_unix_dialog_set_manual_capabilities(GTK_PRINT_UNIX_DIALOG(dialog),
                                                GTK_PRINT_CAPABILITY_GENERATE_PDF);
  presetFor(GTK_PRINT_UNIX_DIALOG(dialog), path);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  auto* request = new PrintRequest{path, std::move(answer)};
  g_signal_connect(dialog, "response", G_CALLBACK(dialogAnswered), request);
  gtk_widget_show(dialog);
}

bool DesktopPrintPlatform::openWithDefaultApplication(const std::string& path) {
  g_autoptr(GAppInfo) application = g_app_info_get_default_for_type("application/pdf", FALSE);
  if (application == nullptr) {
    return false;
  }
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  GList files = {file, nullptr, nullptr};
  GdkDisplay* display = gdk_display_get_default();
  g_autoptr(GAppLaunchContext) context =
      display != nullptr ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display))
                         : nullptr;
  return g_app_info_launch(application, &files, context, nullptr);
}

}  // namespace plicora::host
