// Résumé import and retrieval through the real test host, as the pages' tests drive them.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "event_reader.h"
#include "host_process.h"
#include "profile/import_cv/cv_imports.h"
#include "support/resume_files.h"
#include "support/temp_dir.h"

namespace parlune::host {
namespace {

using nlohmann::json;

// Drives CV import and document retrieval over HTTP against a real host process. Files reach an
// import in two ways: a queued answer to the file dialog, or a simulated drop that grants a path.
// PDFs are read in a child process of the host, so the tests build PDFs that take very long to
// draw and look the reader up under /proc, to check its time limit, its open descriptors and its
// end when the host stops or is killed. A test that shortens or stretches that limit sets the
// variable before it starts the host.
json body_of(const httplib::Result& result) { return json::parse(result->body); }

// A small PDF whose page draws a form that draws the next one ten times, depth
// forms deep: 10^depth draws for a few kilobytes.
std::string nested_form_pdf(int depth) {
  // The same ten draws serve the page and all forms but the last. The name X can repeat because
  // each level's resources bind it to the next form.
  std::string draws;
  for (int i = 0; i < 10; ++i) draws += "/X Do\n";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /X 4 0 R >> >> "
      "/Contents 5 0 R >>"};
  const auto stream = [](const std::string& head, const std::string& body) {
    return "<< " + head + " /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream";
  };
  // Objects 4, 6, 7, ...: the forms; 5: the page's contents.
  for (int level = 0; level < depth; ++level) {
    // Object numbers follow the position in the vector, and 5 is taken by the page's contents.
    // With depth 3 the forms are 4, 6 and 7: form 4 draws 6, and 6 draws 7.
    const int next = level == 0 ? 6 : 6 + level;
    // The innermost form has no resources and just moves the current point, which ends the chain.
    const bool last = level == depth - 1;
    const std::string head =
        "/Type /XObject /Subtype /Form /BBox [0 0 612 792]" +
        (last ? std::string() : " /Resources << /XObject << /X " + std::to_string(next) + " 0 R >> >>");
    objects.push_back(stream(head, last ? "0 0 m" : draws));
    // Pushed right after the first form so that it lands at number 5, the one the page names in
    // /Contents.
    if (level == 0) objects.push_back(stream("", draws));
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, since the table needs the byte where it begins. The
    // first is 9, the length of the header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The count has one entry more than there are objects, for the free entry 0 written here.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const auto offset : offsets) {
    const std::string number = std::to_string(offset);
    // An entry must be exactly 20 bytes, so the offset is padded to ten digits and a space stands
    // before the newline: 9 becomes "0000000009 00000 n ".
    pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Sets a variable of the host's environment for one scope.
struct ScopedVariable {
  ScopedVariable(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
  // Removes the variable rather than restoring an earlier value. Declared before the host, it is
  // still set when the host starts.
  ~ScopedVariable() { unsetenv(name); }
  // The pointer is kept, not the text, so the name must outlive the object; the tests pass
  // literals.
  const char* name;
};

// What /proc/PID/stat says of a process, or none when it has gone.
struct ProcessState {
  char state;
  pid_t parent;
};
std::optional<ProcessState> process_state(pid_t pid) {
  // If the process has gone the file does not open, the text stays empty and the search below
  // finds no parenthesis.
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold anything; the fields after its last ')' do not.
  const auto name_end = text.rfind(')');
  // Searching from the end matters for a name such as "a) b": the first parenthesis would cut it
  // short and shift the fields.
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(name_end + 1));
  ProcessState state{};
  if (!(fields >> state.state >> state.parent)) return std::nullopt;
  return state;
}

// A zombie counts as ended: it runs no more, but keeps its /proc entry until its parent collects
// it.
bool ended(pid_t pid) {
  const auto state = process_state(pid);
  return !state || state->state == 'Z' || state->state == 'X';
}

// The arguments come separated by NUL bytes, so a search finds text within one argument but not
// text that spans two. A process that has gone gives an empty string.
std::string command_line(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The children of parent whose command lines hold text, looked for until count
// are running or the limit passes.
std::vector<pid_t> children_running(pid_t parent, std::string_view text, std::size_t count,
                                    std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::vector<pid_t> found;
  while (std::chrono::steady_clock::now() < deadline) {
    // Cleared on each pass, so the result comes from a single sweep and holds no process that an
    // earlier sweep saw and this one did not.
    found.clear();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const auto name = entry.path().filename().string();
      // Entries of /proc that are not all digits are not processes, and std::stoi would throw on
      // many of them.
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = std::stoi(name);
      const auto state = process_state(pid);
      if (state && state->parent == parent && command_line(pid).find(text) != std::string::npos) found.push_back(pid);
    }
    // May return more than count, and after the limit returns whatever the last sweep found, so
    // callers check the size.
    if (found.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return found;
}

// True once pid has ended, false when the limit passes first.
bool ends_within(pid_t pid, std::chrono::milliseconds limit) {
  // Polls because the process is a child of the host, not of this test, and so cannot be waited
  // for with waitpid.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ended(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Queues the file as the next dialog answer, then imports without a sourcePath so that the host
// asks its dialog. The result is handed back unchecked, as some callers stop or kill the host
// while the import runs.
httplib::Result import_chosen(httplib::Client& client, const std::filesystem::path& file) {
  const json answers = json::array({{{"path", file.string()}}});
  EXPECT_EQ(client.Post("/test/file-dialog", answers.dump(), "application/json")->status, 204);
  return client.Post("/invoke/profile_import_cv", "{}", "application/json");
}

TEST(TestHostResumeImport, AnswersTheDialogsAndTheDropsItIsGiven) {
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  test::TempDir folder;
  const auto cv = (folder.path() / "cv.md").string();
  std::ofstream(cv) << "Ana Putri\nBackend engineer\n";

  // One answer for each of the three imports below, used in this order: a file, a cancelled dialog
  // and a URI that is no local file.
  const json answers = json::array({{{"path", cv}}, {{"cancel", true}}, {{"uri", "sftp://h/cv.pdf"}}});
  EXPECT_EQ(client.Post("/test/file-dialog", answers.dump(), "application/json")->status, 204);
  // A relative path, an object where a list is due, and an entry with two outcomes. The imports
  // after this loop still get the first three answers, so a refused list leaves the queue as it
  // was.
  for (const char* bad : {R"([{"path": "cv.md"}])", R"({"cancel": true})", R"([{"cancel": true, "uri": "x"}])"}) {
    EXPECT_EQ(client.Post("/test/file-dialog", bad, "application/json")->status, 400) << bad;
  }
  const auto imported = client.Post("/invoke/profile_import_cv", "{}", "application/json");
  ASSERT_EQ(imported->status, 200) << imported->body;
  // The newline that ends the file is not part of the imported text.
  EXPECT_EQ(body_of(imported)["text"], "Ana Putri\nBackend engineer");
  EXPECT_EQ(client.Post("/invoke/profile_import_cv", {{"X-Parlune-Window", "overlay"}}, "{}", "application/json")->body,
            R"({"code":"Cancelled","messageId":"error.file_dialog_cancelled"})");
  EXPECT_EQ(client.Post("/invoke/profile_import_cv", "{}", "application/json")->body,
            R"({"code":"ParseFailed","messageId":"error.invalid_file_path"})");
  const auto asked = body_of(client.Get("/test/file-dialog"));
  // One recorded dialog for each import. The second was asked for by the overlay window, which is
  // what its record must name.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1], json::parse(R"({"title": "Choose a CV or resume", "window": "overlay",
                                      "filter": {"name": "CV / Resume", "extensions": ["pdf", "docx", "txt", "md"]}})"));

  // A drop grants the file before the page hears of it; the page then names it once.
  EventReader events(host.port(), host.token());
  // The stream must be open before the first drag event is posted, or that event could be missed.
  ASSERT_TRUE(events.connected());
  const json over{{"window", "settings"}, {"type", "over"}, {"position", {{"x", 10}, {"y", 20}}}};
  EXPECT_EQ(client.Post("/test/drag-drop", over.dump(), "application/json")->status, 204);
  EXPECT_EQ(events.next(), json::parse(R"({"event": "window:drag-drop", "target": "settings",
                                           "payload": {"type": "over", "position": {"x": 10, "y": 20}}})"));
  const json drop{{"window", "settings"}, {"type", "drop"}, {"paths", {cv}}, {"position", {{"x", 5}, {"y", 6}}}};
  EXPECT_EQ(client.Post("/test/drag-drop", drop.dump(), "application/json")->status, 204);
  EXPECT_EQ((*events.next())["payload"], json({{"type", "drop"}, {"paths", {cv}}, {"position", {{"x", 5}, {"y", 6}}}}));
  const json named{{"sourcePath", cv}};
  EXPECT_EQ(client.Post("/invoke/profile_import_cv", named.dump(), "application/json")->status, 200);
  EXPECT_EQ(client.Post("/invoke/profile_import_cv", named.dump(), "application/json")->body,
            R"({"code":"Forbidden","messageId":"error.permission_denied"})");
  EXPECT_EQ(client.Post("/test/drag-drop", R"({"window": "settings", "type": "leave"})", "application/json")->status,
            204);
  EXPECT_EQ((*events.next())["payload"], json({{"type", "leave"}}));
  // An unknown type, a missing window, paths that are not a list, and a position whose x is text.
  for (const char* bad : {R"({"window": "settings", "type": "hover"})", R"({"type": "drop"})",
                          R"({"window": "settings", "type": "drop", "paths": "/a"})",
                          R"({"window": "settings", "type": "over", "position": {"x": "1"}})"}) {
    EXPECT_EQ(client.Post("/test/drag-drop", bad, "application/json")->status, 400) << bad;
  }
  // Well formed, so the refusal is a 404 about the window and not the 400 of a malformed event.
  EXPECT_EQ(client.Post("/test/drag-drop", R"({"window": "practice", "type": "leave"})", "application/json")->status,
            404);
  EXPECT_EQ(host.stop(), 0) << host.output();
}

TEST(TestHostResumeImport, ReadsPdfsInABoundedChild) {
  const ScopedVariable limit("PARLUNE_TEST_PDF_TIME_LIMIT_MS", "1500");
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  test::TempDir folder;
  std::ofstream(folder.path() / "cv.pdf", std::ios::binary) << test::cairo_pdf_of({"Ana Putri\nBackend engineer"});
  std::ofstream(folder.path() / "bomb.pdf", std::ios::binary) << nested_form_pdf(8);
  // Opening a FIFO for reading normally blocks until a writer comes, and this test opens none.
  ASSERT_EQ(mkfifo((folder.path() / "pipe.pdf").c_str(), 0600), 0);

  const auto read = import_chosen(client, folder.path() / "cv.pdf");
  ASSERT_EQ(read->status, 200) << read->body;
  EXPECT_EQ(body_of(read)["text"], "Ana Putri\nBackend engineer");
  // Ten to the eighth draws: the child is killed at its limit, and the host still answers.
  EXPECT_EQ(import_chosen(client, folder.path() / "bomb.pdf")->body,
            R"({"code":"ParseFailed","messageId":"error.pdf_load_failed","details":"PDF took too long to read"})");
  // A FIFO named like a file never holds the import.
  EXPECT_EQ(import_chosen(client, folder.path() / "pipe.pdf")->body,
            R"({"code":"ParseFailed","messageId":"error.file_read_failed"})");
  // An ordinary command after the failed imports shows that the host outlived them.
  EXPECT_EQ(client.Post("/invoke/profile_list", "{}", "application/json")->status, 200);
  EXPECT_EQ(host.stop(), 0) << host.output();
}

TEST(TestHostResumeImport, ReadsPdfsAfterAnUpdateRemovedTheProgramFile) {
  test::TempDir folder;
  // This path is passed after the script, so the shell sees it as $0, and the real program as $1.
  // The script copies $1 to $0, drops $1 and runs the copy with the remaining arguments. Because
  // of exec the host replaces the shell and keeps its process id.
  const auto program = folder.path() / "parlune_test_host";
  // The host runs from a copy of its program, which then goes as an update would take it.
  HostProcess host(folder.path() / "data",
                   {"sh", "-c", "cp \"$1\" \"$0\" && shift && exec \"$0\" \"$@\"", program.string()});
  ASSERT_TRUE(host.started()) << host.output();
  // Linux keeps a running program's file contents after its name is removed, so the host goes on,
  // but a reader can no longer be started through this path.
  ASSERT_TRUE(std::filesystem::remove(program));
  std::ofstream(folder.path() / "cv.pdf", std::ios::binary) << test::cairo_pdf_of({"Ana Putri\nBackend engineer"});
  auto client = host.client();
  const auto read = import_chosen(client, folder.path() / "cv.pdf");
  ASSERT_EQ(read->status, 200) << read->body;
  EXPECT_EQ(body_of(read)["text"], "Ana Putri\nBackend engineer");
  EXPECT_EQ(host.stop(), 0) << host.output();
}

TEST(TestHostResumeImport, AStopSignalEndsAPdfReadInFlight) {
  // A limit far beyond the exit that the shutdown's kill allows.
  const ScopedVariable limit("PARLUNE_TEST_PDF_TIME_LIMIT_MS", "600000");
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  test::TempDir folder;
  std::ofstream(folder.path() / "bomb.pdf", std::ios::binary) << nested_form_pdf(9);
  auto client = host.client();
  // Runs on its own thread because the request does not return while the PDF is being read.
  auto import = std::async(std::launch::async, [&] { return import_chosen(client, folder.path() / "bomb.pdf"); });
  // Waits for the host to report the read, so that the stop below meets one in progress and not an
  // idle host.
  ASSERT_TRUE(host.wait_for_output("PDF text read in a child process", std::chrono::seconds(60))) << host.output();

  const auto stopping = std::chrono::steady_clock::now();
  EXPECT_EQ(host.stop(), 0) << host.output();
  // One tenth of the ten-minute reader limit, so a shutdown that waited for that limit would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(60));
  import.wait();
}

TEST(TestHostResumeImport, APdfReaderHoldsNoSocketAndEndsWithAKilledHost) {
  const ScopedVariable limit("PARLUNE_TEST_PDF_TIME_LIMIT_MS", "600000");
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  // The event stream is one of the host's sockets the reader could inherit.
  EventReader events(host.port(), host.token());
  // Connected before the import, so the socket already exists when the reader is started.
  ASSERT_TRUE(events.connected());
  test::TempDir folder;
  std::ofstream(folder.path() / "bomb.pdf", std::ios::binary) << nested_form_pdf(9);
  auto client = host.client();
  auto import = std::async(std::launch::async, [&] { return import_chosen(client, folder.path() / "bomb.pdf"); });
  // The process id is kept for the check after the kill, when the reader no longer has the host as
  // its parent and this search would miss it.
  const auto readers = children_running(host.pid(), "--pdf-text-child", 1, std::chrono::seconds(60));
  ASSERT_EQ(readers.size(), 1u) << host.output();
  const pid_t reader = readers.front();

  // Above its standard three the reader holds only what it opened itself (the
  // loader may still have a library open): no socket, pipe or file of the host's data.
  const auto descriptors = "/proc/" + std::to_string(reader) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(descriptors)) {
    // Entries are named by descriptor number; 0 to 2 are the standard three.
    if (std::stoi(entry.path().filename().string()) <= 2) continue;
    std::error_code closed;  // the loader's library may be closed meanwhile
    const auto target = std::filesystem::read_symlink(entry.path(), closed).string();
    if (closed) continue;
    EXPECT_FALSE(target.starts_with("socket:") || target.starts_with("pipe:") ||
                 target.starts_with(host.data_folder().string()))
        << entry.path().filename().string() << " " << target;
  }

  // A killed host gets no chance to clean up, so the reader has to end without its help, long
  // before its own ten-minute limit.
  host.kill();
  EXPECT_TRUE(ends_within(reader, std::chrono::seconds(2)));
  import.wait();
}

TEST(TestHostResumeImport, TextImportsDoNotWaitBehindPdfReaders) {
  const ScopedVariable limit("PARLUNE_TEST_PDF_TIME_LIMIT_MS", "600000");
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  test::TempDir folder;
  const auto bomb = folder.path() / "bomb.pdf";
  std::ofstream(bomb, std::ios::binary) << nested_form_pdf(9);
  const auto cv = (folder.path() / "cv.md").string();
  std::ofstream(cv) << "Ana Putri\nBackend engineer\n";
  // As many slow PDFs as the imports have threads, each in its reader.
  std::vector<std::future<httplib::Result>> pdfs;
  // The threads share one dialog queue, but their answers all name the same file, so it does not
  // matter which import takes which. A client is made per thread.
  for (std::size_t i = 0; i < profile::kCvImportThreads; ++i) {
    pdfs.push_back(std::async(std::launch::async, [&] {
      auto client = host.client();
      return import_chosen(client, bomb);
    }));
  }
  // Goes on only when the readers run all at once, so the import threads are known to be taken
  // before the text file is sent.
  ASSERT_EQ(
      children_running(host.pid(), "--pdf-text-child", profile::kCvImportThreads, std::chrono::seconds(60)).size(),
      profile::kCvImportThreads)
      << host.output();

  auto client = host.client();
  // The drop grants the file by path, so this import needs no dialog answer and cannot take one
  // meant for a PDF.
  const json drop{{"window", "settings"}, {"type", "drop"}, {"paths", {cv}}};
  ASSERT_EQ(client.Post("/test/drag-drop", drop.dump(), "application/json")->status, 204);
  auto text = std::async(std::launch::async, [&] {
    auto own = host.client();
    // Far above the wait below, so that wait decides the outcome and not a timeout of the client.
    own.set_read_timeout(std::chrono::minutes(10));
    return own.Post("/invoke/profile_import_cv", json{{"sourcePath", cv}}.dump(), "application/json");
  });
  // Far longer than the import takes, far shorter than the readers' limit.
  const bool answered = text.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  // Stops the host before the assertion. A future from std::async blocks in its destructor, so
  // leaving early with the readers still running would hold the test until they finished.
  EXPECT_EQ(host.stop(), 0) << host.output();
  ASSERT_TRUE(answered);
  const auto imported = text.get();
  ASSERT_TRUE(imported);
  ASSERT_EQ(imported->status, 200) << imported->body;
  EXPECT_EQ(body_of(imported)["text"], "Ana Putri\nBackend engineer");
}

TEST(TestHostRetrieval, RanksGivenOrStoredDocuments) {
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  // Given in full with the request, so ranking it needs nothing stored in the host.
  const json document{
      {"id", "d1"},         {"profileId", "p1"},
      {"title", "Billing"}, {"kind", "project"},
      {"updatedAt", 1},     {"content", "We rebuilt the billing system in Go and cut invoice errors by half."}};
  const json given{{"documents", {document}}, {"query", "How did you fix billing?"}};
  const auto ranked = client.Post("/test/retrieve", given.dump(), "application/json");
  ASSERT_EQ(ranked->status, 200) << ranked->body;
  ASSERT_EQ(body_of(ranked).size(), 1u);
  EXPECT_EQ(body_of(ranked)[0]["citation"], "D1");
  EXPECT_EQ(body_of(ranked)[0]["documentId"], "d1");

  // Names its document by id under a profile that was not saved. That is a valid request the host
  // cannot fulfil, hence 422 with a message id, while the mistyped id below is malformed and gives
  // 400.
  const json stored{{"profileId", "missing"}, {"documentIds", {"d1"}}, {"query", "billing"}};
  const auto refused = client.Post("/test/retrieve", stored.dump(), "application/json");
  EXPECT_EQ(refused->status, 422) << refused->body;
  EXPECT_TRUE(body_of(refused).contains("messageId")) << refused->body;
  EXPECT_EQ(client.Post("/test/retrieve", R"({"documents": [{"id": 1}], "query": "q"})", "application/json")->status,
            400);
  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host
