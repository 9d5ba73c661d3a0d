// The desktop program. It takes no command-line options; started again by
// itself with the PDF child's one argument, it reads a PDF's text and ends.
#include <gtk/gtk.h>

#include <iostream>

#include "db/database_location.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"
#include "profile/import_cv/pdf_text_child.h"
#include "rt/detached_threads.h"
#include "rt/task_pool.h"

int main(int argc, char** argv) {
  if (argc == 2 && argv[1] == parlune::profile::kPdfTextChildArgument) return parlune::profile::serve_pdf_text_child();
  gtk_init(nullptr, nullptr);
  auto data_folder = parlune::db::app_data_folder();
  if (!data_folder) {
    std::cerr << "Parlune startup failed: " << data_folder.error() << "\n";
    return 1;
  }
  parlune::platform::linux_desktop::LinuxDesktop desktop(*data_folder);
  const int code = parlune::lifecycle::run(desktop.desktop(), std::cerr);
  if (!parlune::rt::join_detached_threads(std::chrono::seconds(5))) {
    std::cerr << "Parlune: a session task still runs at exit\n";
  }
  parlune::rt::join_pools();
  return code;
}
