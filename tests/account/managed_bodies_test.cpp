// Response bodies of the managed service as it sends them, decoded whole.
#include <gtest/gtest.h>

#include "account/auth_session_record.h"
#include "account/community/tutorial_video_record.h"
#include "account/managed/capabilities_record.h"
#include "account/support/support_ticket_record.h"
#include "records/codec.h"

namespace parlune::account {
namespace {

// Decoding has to accept keys that the record does not hold, such as phone and identities.
// Refusing them would break sign-in as soon as the service added a field.
TEST(ManagedBodies, TokenAnswer) {
  const auto session = records::from_json_text<AuthSession>(R"({
    "access_token": "eyJhbGciOiJIUzI1NiJ9.e30.c2ln",
    "token_type": "bearer",
    "expires_in": 3600,
    "expires_at": 1764637200,
    "refresh_token": "v1.rt-9f8e7d",
    "user": {
      "id": "1f6a1d2e-3b4c-4d5e-8f90-a1b2c3d4e5f6",
      "aud": "authenticated",
      "role": "authenticated",
      "email": "ayu@example.com",
      "email_confirmed_at": "2025-11-30T08:15:00.123456Z",
      "phone": "",
      "app_metadata": {"provider": "google", "providers": ["google"]},
      "user_metadata": {"full_name": "Ayu Lestari", "picture": "https://lh3.example/p.png", "email_verified": true},
      "identities": [{"provider": "google", "identity_data": {"sub": "1234"}}],
      "created_at": "2025-11-30T08:14:00Z"
    }
  })");
  // The decoder's message is printed on failure, since the assertion alone would say only that
  // there is no value.
  ASSERT_TRUE(session) << session.error().message;
  EXPECT_EQ(session->access_token, "eyJhbGciOiJIUzI1NiJ9.e30.c2ln");
  EXPECT_EQ(session->refresh_token, "v1.rt-9f8e7d");
  EXPECT_EQ(session->expires_in, 3600u);
  EXPECT_EQ(session->token_type, "bearer");
  // Compares the whole user in the order of its fields. The confirmation time stays text with all
  // six decimals. The false and the empty first metadata field are defaults for values that the
  // body does not supply; full_name does not fill that metadata field.
  EXPECT_EQ(session->user,
            (AuthUser{"1f6a1d2e-3b4c-4d5e-8f90-a1b2c3d4e5f6", "ayu@example.com", "2025-11-30T08:15:00.123456Z",
                      "authenticated", false, UserMetadata{std::nullopt, "https://lh3.example/p.png"}}));
}

TEST(ManagedBodies, FeatureSwitches) {
  // The body names three switches and the record has four. The missing one decodes to false, so a
  // feature that the service does not mention stays off, and the extra minVersion is ignored.
  EXPECT_EQ(records::from_json_text<Capabilities>(
                R"({"authEnabled":true,"aiEnabled":true,"visionEnabled":true,"minVersion":"0.9.0"})")
                .value(),
            (Capabilities{true, true, true, false}));
}

TEST(ManagedBodies, SupportDetail) {
  // Optional values come in two forms here: queuePosition as an explicit null, and event as a key
  // that the first message lacks. Both decode to an empty optional.
  const auto detail = records::from_json_text<SupportDetail>(R"({
    "ticket": {
      "id": "8d3f0c2a-5b6e-4f71-9a80-1b2c3d4e5f60", "number": "PL-000123", "subject": "No sound in session",
      "category": "audio", "status": "active", "contact": "+62 812 0000 0000",
      "createdAt": "2025-12-01T09:00:00.000Z", "updatedAt": "2025-12-01T09:30:00.000Z",
      "queuePosition": null, "unread": 1, "revision": 4, "assignee": "support-2"
    },
    "messages": [
      {"id": "m-1", "author": "user", "body": "The overlay shows no transcript.", "createdAt": "2025-12-01T09:00:00.000Z"},
      {"id": "m-2", "author": "admin", "body": "", "createdAt": "2025-12-01T09:30:00.000Z", "event": "active",
       "attachments": []}
    ],
    "requestId": "r-1"
  })");
  ASSERT_TRUE(detail) << detail.error().message;
  EXPECT_EQ(detail->ticket.number, "PL-000123");
  EXPECT_EQ(detail->ticket.contact, "+62 812 0000 0000");
  EXPECT_FALSE(detail->ticket.queuePosition);
  EXPECT_EQ(detail->ticket.revision, 4u);
  ASSERT_EQ(detail->messages.size(), 2u);
  EXPECT_FALSE(detail->messages[0].event);
  EXPECT_EQ(detail->messages[1].event, "active");
  // Passed on to the page with every key and nothing the service added.
  EXPECT_EQ(records::to_json_text(*detail),
            R"({"ticket":{"id":"8d3f0c2a-5b6e-4f71-9a80-1b2c3d4e5f60","number":"PL-000123",)"
            R"("subject":"No sound in session","category":"audio","status":"active","contact":"+62 812 0000 0000",)"
            R"("createdAt":"2025-12-01T09:00:00.000Z","updatedAt":"2025-12-01T09:30:00.000Z","queuePosition":null,)"
            R"("unread":1,"revision":4},"messages":[{"id":"m-1","author":"user",)"
            R"("body":"The overlay shows no transcript.","createdAt":"2025-12-01T09:00:00.000Z","event":null},)"
            R"({"id":"m-2","author":"admin","body":"","createdAt":"2025-12-01T09:30:00.000Z","event":"active"}]})");
}

TEST(ManagedBodies, TutorialList) {
  // The sort_order values run 3, 1, 2, so a decoder that sorted the list would be noticed. The
  // first and third entries each carry an unknown key, one a number and one a nested object, and
  // neither may stop the list from decoding.
  const auto videos = records::from_json_text<std::vector<TutorialVideo>>(R"([
    {"id": "a1", "category": "interview", "title_id": "Latihan", "title_en": "Practice", "description_id": "",
     "description_en": "", "asset_id": "as-3", "locale": "en-US", "sort_order": 3, "duration_seconds": 95},
    {"id": "a2", "category": "start", "title_id": "Mulai", "title_en": "Start", "description_id": "Langkah awal",
     "description_en": "First steps", "asset_id": "as-1", "locale": "id-ID", "sort_order": 1},
    {"id": "a3", "category": "script", "title_id": "Naskah", "title_en": "Scripts", "description_id": "",
     "description_en": "", "asset_id": "as-2", "locale": "id-ID", "sort_order": 2, "thumbnail": {"w": 320}}
  ])");
  ASSERT_TRUE(videos) << videos.error().message;
  ASSERT_EQ(videos->size(), 3u);
  EXPECT_EQ((*videos)[0].sort_order, 3u);  // the body's order, never sorted
  EXPECT_EQ((*videos)[1].sort_order, 1u);
  EXPECT_EQ((*videos)[2].sort_order, 2u);
  EXPECT_EQ((*videos)[1].description_en, "First steps");
  // Writing the list back shows that the unknown keys were dropped while decoding and do not
  // travel on with the record.
  const std::string written = records::to_json_text(*videos);
  EXPECT_EQ(written.find("duration_seconds"), std::string::npos);
  EXPECT_EQ(written.find("thumbnail"), std::string::npos);
  // Pins the snake_case names and the order of the first fields for whoever reads the written
  // text.
  EXPECT_TRUE(written.starts_with(R"([{"id":"a1","category":"interview","title_id":"Latihan",)"));
}

}  // namespace
}  // namespace parlune::account
