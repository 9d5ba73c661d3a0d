/*
 * Checks that a digest does not depend on how the input is split, empty pieces included, and that
 * no input has a digest too.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

namespace parlune::base {
namespace {

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  Sha256 empty;
  EXPECT_EQ(empty.hex_digest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  Sha256 pieces;
  pieces.update("ab");
  pieces.update("");
  pieces.update("c");
  EXPECT_EQ(pieces.hex_digest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace parlune::base
