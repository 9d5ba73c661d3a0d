/*
 * Tests the one-time permission to read a dropped file: a drop stores a path in the grant, and an
 * attempt to take it uses the grant up. Times are passed in, so expiry is tested without waiting.
 */
#include "profile/cv_file_grant.h"

#include <gtest/gtest.h>

namespace parlune::profile {
namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

const std::filesystem::path kCv = "/home/u/cv.pdf";
const std::filesystem::path kOther = "/home/u/other.pdf";

TEST(CvFileGrant, OnlyADropOfOneFileGrantsIt) {
  CvFileGrant grant;
  const auto t0 = steady_clock::now();
  grant_dropped_file(grant, {kCv}, t0);
  EXPECT_EQ(grant.path, kCv);

  // The grant still holds kCv here, so a drop of two files must also clear the older grant.
  grant_dropped_file(grant, {kCv, kOther}, t0);
  EXPECT_FALSE(grant.path.has_value());

  grant_dropped_file(grant, {kOther}, t0);
  grant_dropped_file(grant, {}, t0);
  EXPECT_FALSE(grant.path.has_value());
}

TEST(CvFileGrant, IsTakenOnceForTheSamePathWithinItsLifetime) {
  const auto t0 = steady_clock::now();
  // The lifetime ends at exactly 15 seconds: 14 is accepted, 15 is not.
  const struct {
    std::filesystem::path requested;
    steady_clock::duration after_drop;
    bool accepted;
  } cases[] = {
      {kCv, seconds(0), true},
      {kCv, seconds(14), true},
      {kCv, seconds(15), false},
      {kOther, seconds(1), false},
  };
  for (const auto& c : cases) {
    CvFileGrant grant;
    grant_dropped_file(grant, {kCv}, t0);
    EXPECT_EQ(take_granted_file(grant, c.requested, t0 + c.after_drop), c.accepted) << c.requested;
    // Asks with the granted path at drop time, so only the first attempt can explain the refusal.
    EXPECT_FALSE(take_granted_file(grant, kCv, t0)) << "a grant is taken once, whatever the outcome";
  }
}

}  // namespace
}  // namespace parlune::profile
