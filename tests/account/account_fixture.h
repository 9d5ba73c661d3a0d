// An account state facing the fake managed service, over an in-memory
// credential store and a wall clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "account/account_error.h"
#include "account/account_session.h"
#include "account/account_state.h"
#include "platform/memory/memory_credential_store.h"
#include "records/codec.h"
#include "support/fake_managed_service.h"
#include "support/manual_clock.h"

namespace parlune::account {

class AccountTest : public ::testing::Test {
 protected:
  std::shared_ptr<AccountState> make_state(AccountLimits limits = {}) {
    return std::make_shared<AccountState>(test::managed_settings(service_, credentials_, clock_, limits));
  }

  AccountLock lock() {
    auto held = lock_account(*state_);
    EXPECT_TRUE(held.has_value());
    return std::move(*held);
  }

  // Signs in as the service's user through a token answer, as a sign-in would.
  void sign_in(std::string_view email = "user@example.com") {
    auto held = lock();
    auto answer = records::from_value<AuthSession>(service_.auth_session(email));
    ASSERT_TRUE(answer);
    ASSERT_TRUE(accept_auth_session(*held, *answer));
  }

  std::optional<std::string> stored_session() const { return credentials_->stored(kSessionService, kSessionUser); }

  test::FakeManagedService service_;
  std::shared_ptr<platform::MemoryCredentialStore> credentials_ = std::make_shared<platform::MemoryCredentialStore>();
  std::shared_ptr<testing::ManualWallClock> clock_ = std::make_shared<testing::ManualWallClock>();
  std::shared_ptr<AccountState> state_ = make_state();
};

}  // namespace parlune::account
