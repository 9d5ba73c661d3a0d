// The desktop program. It takes no command-line options; started again by
// itself with the PDF child's one argument, it reads a PDF's text and ends.
#include <gtk/gtk.h>

#include <iostream>
#include <memory>
#include <utility>

#include "db/database_location.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"
#include "profile/import_cv/pdf_text_child.h"
#include "rt/detached_threads.h"
#include "rt/task_pool.h"

int main(int argc, char** argv) {
  using namespace parlune::platform;
  if (argc == 2 && argv[1] == parlune::profile::kPdfTextChildArgument) return parlune::profile::serve_pdf_text_child();
  // A later start hands over before the toolkit, its display connection or
  // the GL probe start: the running instance does all it asks.
  auto instance = std::make_unique<linux_desktop::UnixSingleInstance>(linux_desktop::kInstanceFolder);
  const auto role = instance->take();
  if (!role) {
    std::cerr << "Parlune startup failed: " << role.error() << "\n";
    return 1;
  }
  if (*role == InstanceRole::Second) return 0;
  gtk_init(nullptr, nullptr);
  auto data_folder = parlune::db::app_data_folder();
  if (!data_folder) {
    std::cerr << "Parlune startup failed: " << data_folder.error() << "\n";
    return 1;
  }
  linux_desktop::LinuxDesktop desktop(*data_folder, std::move(instance));
  const int code = parlune::lifecycle::run(desktop.desktop(), std::cerr);
  if (!parlune::rt::join_detached_threads(std::chrono::seconds(5))) {
    std::cerr << "Parlune: a session task still runs at exit\n";
  }
  parlune::rt::join_pools();
  return code;
}
