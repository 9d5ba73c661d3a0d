// The account picture from a loopback peer that plays the image host under its
// real name and certificate: what is taken as a picture, and what gives none.
#include "account/support/avatar.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "account/account_fixture.h"

namespace parlune::account {
namespace {

// The defaults form an accepted PNG answer, so a case names only what differs from it. The body is
// just six bytes: a picture is judged by its declared type and size, not by decoding it.
struct PictureAnswer {
  int status = 200;
  std::string content_type = "image/png";
  std::string body = "\x89PNG\r\n";
  std::vector<std::pair<std::string, std::string>> headers{};
};

class Avatar : public AccountTest {
 protected:
  Avatar() {
    image_host_.get("/a/photo", [this](const test::PeerRequest&, httplib::Response& response) {
      PictureAnswer answer;
      {
        // Held only while copying. The hook below then runs without the lock, so a slow step such
        // as a sign-in does not block answer().
        std::lock_guard lock(mutex_);
        answer = next_;
      }
      if (during_download_) during_download_();
      response.status = answer.status;
      for (const auto& [name, value] : answer.headers) response.set_header(name, value);
      response.set_content(answer.body, answer.content_type);
    });
    auto settings = test::managed_settings(service_, credentials_, clock_);
    // Appended, not assigned: the account service's own certificate must stay trusted for signing
    // in.
    settings.trusted_ca_pem += image_host_.certificate_pem();
    settings.connect_to.push_back(
        net::ConnectTo{.domain = std::string(kAvatarHost), .port = "443", .peer = image_host_.origin().substr(8)});
    // Replaces the state from the base fixture, so it has to happen before a test signs in.
    state_ = std::make_shared<AccountState>(std::move(settings));
  }

  // The peer answers on its own thread, so the next answer is swapped under the mutex that the
  // handler takes.
  void answer(PictureAnswer next) {
    std::lock_guard lock(mutex_);
    next_ = std::move(next);
  }

  test::HttpPeer image_host_{test::HttpPeer::Scheme::Https, {"lh3.googleusercontent.com"}};
  std::mutex mutex_;
  PictureAnswer next_;
  // Runs in the middle of a download, on the peer's thread. The mutex does not cover it, so change
  // it only between downloads.
  std::function<void()> during_download_;
};

std::string base64(std::string_view bytes) {
  // Four characters for every started group of three bytes, plus one for the terminator that
  // EVP_EncodeBlock writes. Six bytes need 9 here; the call returns 8, and the resize drops the
  // terminator.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  out.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                                      static_cast<int>(bytes.size()))));
  return out;
}

TEST_F(Avatar, TakesOnlyAPictureOfTheThreeTypesWithinTheLimit) {
  sign_in();
  const std::string exact(kMaxAvatarBytes, 'p');
  // The type is the text before the semicolon, compared exactly: "image/png; charset=x" passes,
  // but "image/png ;x" keeps its space and fails, as does other letter case. The size limit is
  // inclusive. The redirect points to the same host and still gives no picture.
  const struct {
    const char* what;
    PictureAnswer answer;
    std::optional<std::string> type;  // none: no picture
  } cases[] = {
      {"png", {}, "image/png"},
      {"a parameter after the type", {.content_type = "image/png; charset=x"}, "image/png"},
      {"webp at the exact limit", {.content_type = "image/webp", .body = exact}, "image/webp"},
      {"one byte over", {.content_type = "image/jpeg", .body = exact + "p"}, std::nullopt},
      {"letter case differs", {.content_type = "Image/PNG"}, std::nullopt},
      {"another format", {.content_type = "image/gif"}, std::nullopt},
      {"a space before the parameter", {.content_type = "image/png ;x"}, std::nullopt},
      {"a redirect", {.status = 302, .headers = {{"Location", "https://lh3.googleusercontent.com/b"}}}, std::nullopt},
      {"not found", {.status = 404}, std::nullopt},
  };
  for (const auto& c : cases) {
    answer(c.answer);
    auto picture = account_avatar(*state_);
    // A refused picture is a success without a value, not an error, so the call itself must
    // succeed in every case.
    ASSERT_TRUE(picture) << c.what << " " << picture.error().kind;
    if (!c.type) {
      EXPECT_EQ(*picture, std::nullopt) << c.what;
      continue;
    }
    // The data address carries the bare type; a parameter sent by the host is left out.
    EXPECT_EQ(*picture, "data:" + *c.type + ";base64," + base64(c.answer.body)) << c.what;
  }
  // The image host is a separate service, so the account's token must not go along with the
  // download.
  EXPECT_TRUE(image_host_.requests().back().header("Authorization").empty());
}

TEST_F(Avatar, NoPictureForAnotherAccountOrAnAddressOffTheImageHost) {
  EXPECT_TRUE(is_account_error(account_avatar(*state_).error(), AccountErrorKind::SignedOut));
  sign_in();
  // Switches accounts while the picture is on its way. The download succeeds, yet the result is
  // empty, because the picture was requested for the user who has since been replaced.
  during_download_ = [this] {
    service_.state().user_id = "11111111-2222-4333-8444-555555555555";
    sign_in("other@example.com");
  };
  EXPECT_EQ(account_avatar(*state_).value(), std::nullopt);
  // Left in place, the hook would sign in again during the next download too.
  during_download_ = nullptr;
  ASSERT_TRUE(account_avatar(*state_).value());  // the new account's own picture

  // Near misses of the accepted address: look-alike hosts, plain http, another port, a user part,
  // and a path that brings the total to 34 + 2048 = 2082 characters. They count as "no picture";
  // only text that is no address at all is an error.
  const struct {
    std::optional<std::string> address;
    bool response_error;
  } cases[] = {
      {std::nullopt, false},
      {"https://evil.example/a/photo", false},
      {"https://googleusercontent.com.evil.example/a", false},
      {"https://xgoogleusercontent.com/a", false},
      {"http://lh3.googleusercontent.com/a/photo", false},
      {"https://lh3.googleusercontent.com:8443/a/photo", false},
      {"https://u@lh3.googleusercontent.com/a/photo", false},
      {"https://lh3.googleusercontent.com/" + std::string(2048, 'a'), false},
      {"not a url", true},
  };
  const auto downloads = image_host_.requests().size();
  for (const auto& c : cases) {
    {
      // Puts the address straight into the live session. The block ends before the call below, so
      // the account lock is free again by then.
      auto held = lock();
      held->session->stored.avatar_url = c.address;
    }
    auto picture = account_avatar(*state_);
    if (c.response_error) {
      EXPECT_TRUE(is_account_error(picture.error(), AccountErrorKind::Response));
    } else {
      ASSERT_TRUE(picture);
      EXPECT_EQ(*picture, std::nullopt) << c.address.value_or("none");
    }
  }
  // The count did not move, so these addresses were turned down before any request to the image
  // host.
  EXPECT_EQ(image_host_.requests().size(), downloads);
}

}  // namespace
}  // namespace parlune::account
