/*
 * Checks how DeviceId creates, stores, reuses and refuses the device identifier kept in a
 * credential store. The tests build their own in-memory store, seed it or make it fail, call get,
 * and then look both at the answer and at what the store holds. A second DeviceId over the same
 * store stands for the next run of the program, since the two share nothing but the store.
 */
#include "account/device/device_id.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

#include "account/account_error.h"
#include "platform/memory/memory_credential_store.h"

namespace parlune::account {
namespace {

using Operation = platform::MemoryCredentialStore::Operation;

// Counts the calls that reach the store.
class CountingStore final : public platform::CredentialStore {
 public:
  Result<std::optional<std::string>, platform::CredentialStoreError> read(std::string_view s,
                                                                          std::string_view u) override {
    ++reads;
    return inner.read(s, u);
  }
  Result<void, platform::CredentialStoreError> write(std::string_view s, std::string_view u,
                                                     std::string_view secret) override {
    ++writes;
    return inner.write(s, u, secret);
  }
  Result<void, platform::CredentialStoreError> remove(std::string_view s, std::string_view u) override {
    return inner.remove(s, u);
  }
  platform::MemoryCredentialStore inner;
  // Atomic, because the concurrency test may reach the store from several threads at once.
  std::atomic<int> reads = 0;
  std::atomic<int> writes = 0;
};

TEST(DeviceId, AMissingEntryGetsALowerCaseVersionFourThatTheNextRunReads) {
  auto store = std::make_shared<CountingStore>();
  const auto created = DeviceId(store).get().value();
  EXPECT_TRUE(
      std::regex_match(created, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(store->inner.stored(kDeviceIdService, kDeviceIdUser), created);
  // This new DeviceId has no earlier answer to reuse, so it must read the entry. One write in
  // total shows that it did not create a second id.
  EXPECT_EQ(DeviceId(store).get().value(), created);
  EXPECT_EQ(store->writes, 1);
}

TEST(DeviceId, StoredUuidsInAnyFormAreSentAsStoredAndANonUuidIsKept) {
  // One UUID in upper case, in braces, without hyphens and as a URN. It must come back byte for
  // byte, not normalised.
  for (const std::string stored :
       {"6F1C2A9E-3B4D-4E5F-8A7B-9C0D1E2F3A4B", "{6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b}",
        "6f1c2a9e3b4d4e5f8a7b9c0d1e2f3a4b", "urn:uuid:6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b"}) {
    auto store = std::make_shared<platform::MemoryCredentialStore>();
    ASSERT_TRUE(store->write(kDeviceIdService, kDeviceIdUser, stored));
    EXPECT_EQ(DeviceId(store).get().value(), stored);
  }
  auto store = std::make_shared<platform::MemoryCredentialStore>();
  ASSERT_TRUE(store->write(kDeviceIdService, kDeviceIdUser, "my-laptop"));
  DeviceId id(store);
  EXPECT_EQ(id.get().error(), account_error(AccountErrorKind::Storage));
  // Asked again because a first refusal that replaced the entry with a new id would let this call
  // succeed.
  EXPECT_EQ(id.get().error(), account_error(AccountErrorKind::Storage));
  EXPECT_EQ(store->stored(kDeviceIdService, kDeviceIdUser), "my-laptop");
}

TEST(DeviceId, ConcurrentFirstCallersShareOneReadAndOneWrite) {
  auto store = std::make_shared<CountingStore>();
  DeviceId id(store);
  std::vector<std::string> seen(16);
  {
    // The threads join when this vector leaves the block, so seen is complete before it is read
    // below. Each thread writes only its own element.
    std::vector<std::jthread> callers;
    for (auto& each : seen) callers.emplace_back([&] { each = id.get().value_or("failed"); });
  }
  EXPECT_EQ(store->reads, 1);
  EXPECT_EQ(store->writes, 1);
  for (const auto& each : seen) EXPECT_EQ(each, seen.front());
}

TEST(DeviceId, AStoreFailureIsNotKept) {
  auto store = std::make_shared<platform::MemoryCredentialStore>();
  store->fail(Operation::Write, kDeviceIdService, kDeviceIdUser, "locked");
  DeviceId id(store);
  EXPECT_EQ(id.get().error(), account_error(AccountErrorKind::Storage));
  store->stop_failing(Operation::Write, kDeviceIdService, kDeviceIdUser);
  // The same object succeeds once the store recovers, so an error is not remembered the way a good
  // id is.
  EXPECT_TRUE(id.get());
}

}  // namespace
}  // namespace parlune::account
