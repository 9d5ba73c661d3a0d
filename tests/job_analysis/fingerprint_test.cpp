/*
 * Pins the fingerprint of an analysis snapshot to a fixed digest of its compact JSON text and
 * checks that small changes alter it.
 */
#include "job_analysis/fingerprint.h"

#include <gtest/gtest.h>

#include "records/codec.h"

namespace parlune::job_analysis {
namespace {

// The texts contain quotes, a line break, an ampersand and a dash beyond ASCII, so the escaping is
// covered too.
AnalysisSnapshot snapshot() {
  return AnalysisSnapshot{1,
                          "plan-1",
                          "prof-1",
                          "Ayu Lestari",
                          "Data Engineer",
                          "User interview",
                          "id-ID",
                          {{"p0", "Membangun pipeline \"ETL\" di Spark.\nTim 4 orang."}},
                          {{"v0", "Pengalaman Spark & Airflow \xE2\x80\x93 wajib."}}};
}

// Stored analyses keep their fingerprint: the digest of this snapshot must not
// change, or every stored analysis would read as stale.
TEST(AnalysisFingerprint, IsTheDigestOfTheCompactSnapshot) {
  // Field order, missing spaces and escapes all count, as the digest is taken over exactly these
  // bytes. The last piece is not a raw literal because it needs its hex escapes.
  EXPECT_EQ(records::to_json_text(snapshot()),
            R"({"ruleVersion":1,"planId":"plan-1","profileId":"prof-1","profileName":"Ayu Lestari",)"
            R"("position":"Data Engineer","stage":"User interview","language":"id-ID","profile":[{"id":"p0",)"
            R"("text":"Membangun pipeline \"ETL\" di Spark.\nTim 4 orang."}],"vacancy":[{"id":"v0",)"
            "\"text\":\"Pengalaman Spark & Airflow \xE2\x80\x93 wajib.\"}]}");
  EXPECT_EQ(analysis_fingerprint(snapshot()), "440004854da8075c86a5c62d54bbb91ebb0804027eb54f676b195ab590cfb60a");
  // Hashing the text directly gives the same result.
  EXPECT_EQ(analysis_fingerprint(records::to_json_text(snapshot())), analysis_fingerprint(snapshot()));
}

TEST(AnalysisFingerprint, ChangesWithAnyField) {
  AnalysisSnapshot changed = snapshot();
  changed.vacancy[0].text += " ";
  EXPECT_NE(analysis_fingerprint(changed), analysis_fingerprint(snapshot()));
  // Starts afresh, so the rule version is the one difference.
  changed = snapshot();
  changed.ruleVersion = 2;
  EXPECT_NE(analysis_fingerprint(changed), analysis_fingerprint(snapshot()));
}

}  // namespace
}  // namespace parlune::job_analysis
