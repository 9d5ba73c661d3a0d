// The retrieval evaluation on a realistic corpus: the section 2 and 7 manual
// pages Debian installs, each a document, its NAME description the query that
// should find it. The floors sit a little under what the ranking scores here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "knowledge/retrieval_evaluation_record.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace parlune::knowledge {
namespace {

// Regular files only: the links are other names of pages already listed.
std::vector<std::filesystem::path> installed_pages() {
  std::vector<std::filesystem::path> pages;
  const auto listing = test::program_output({"dpkg", "-L", "manpages", "manpages-dev"});
  if (!listing) return pages;
  std::istringstream lines(*listing);
  for (std::string line; std::getline(lines, line);) {
    const std::filesystem::path path(line);
    const auto section = path.parent_path().filename();
    if ((section == "man2" || section == "man7") &&
        std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) {
      pages.push_back(path);
    }
  }
  return pages;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The page as a document and the query made of its NAME description; none
// when the NAME line has no " - ".
std::optional<std::pair<EvaluationDocument, EvaluationQuery>> page_case(const std::string& id,
                                                                        const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  while (!lines.empty() && trimmed(lines.back()).empty()) lines.pop_back();
  if (lines.size() < 3) return std::nullopt;
  lines.erase(lines.begin());  // header
  lines.pop_back();            // footer

  std::string name, content;
  bool in_name = false;
  for (const auto& line : lines) {
    const bool heading = !line.empty() && line.front() != ' ';
    if (heading) in_name = line == "NAME";
    if (in_name) {
      if (!heading) name += " " + trimmed(line);
    } else {
      content += line + "\n";
    }
  }
  name = trimmed(name);
  const auto dash = name.find(" - ");
  if (dash == std::string::npos) return std::nullopt;
  const auto title = name.substr(0, name.find_first_of(", "));
  return std::pair{EvaluationDocument{id, title, content}, EvaluationQuery{id, trimmed(name.substr(dash + 3)), {id}}};
}

TEST(ManPageCorpus, RetrievalFindsEachPageFromItsDescription) {
  const auto pages = installed_pages();
  if (pages.size() < 100) GTEST_SKIP() << "the section 2 and 7 manual pages are not installed (dpkg dropped them?)";

  // Rendered three at a time into a folder, one file per page.
  test::TempDir rendered;
  std::string list;
  for (const auto& page : pages) list += page.string() + '\n';
  const auto list_file = rendered.path() / ".pages";
  std::ofstream(list_file) << list;
  ASSERT_TRUE(test::run_program(
      {"sh", "-c",
       "xargs -d '\\n' -P 3 -I{} sh -c 'LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l \"$1\" 2>/dev/null | col -bx > "
       "\"$2/$(basename \"$1\" .gz)\"' _ {} \"$1\" < \"$1/.pages\"",
       "_", rendered.path().string()}));

  EvaluationFixture fixture;
  for (const auto& page : pages) {
    const auto id = page.stem().string();  // "accept.2.gz" -> "accept.2"
    std::ifstream file(rendered.path() / id);
    std::stringstream text;
    text << file.rdbuf();
    if (auto made = page_case(id, text.str())) {
      fixture.documents.push_back(std::move(made->first));
      fixture.queries.push_back(std::move(made->second));
    }
  }
  ASSERT_GT(fixture.queries.size(), 300u);

  const auto evaluation = evaluate_retrieval(fixture);
  const auto top1 = static_cast<double>(evaluation.top1Correct) / static_cast<double>(evaluation.relevantQueries);
  std::cout << fixture.queries.size() << " pages: recall@3 " << evaluation.recallAt3 << ", recall@6 "
            << evaluation.recallAt6 << ", top-1 " << top1 << "\n";
  EXPECT_GE(evaluation.recallAt3, 0.62);
  EXPECT_GE(evaluation.recallAt6, 0.71);
  EXPECT_GE(top1, 0.46);
}

}  // namespace
}  // namespace parlune::knowledge
