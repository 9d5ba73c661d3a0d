#include "lib/app_error.h"

#include <gtest/gtest.h>

#include <string>

namespace parlune::lib {
namespace {

struct Written {
  AppError error;
  std::string json;
  std::string display;
};

TEST(AppError, JsonAndDisplayForms) {
  const Written cases[] = {
      {app_error_plain("Window", "error.window"), R"({"code":"Window","messageId":"error.window"})",
       "Window: error.window"},
      {app_error("Validation", "error.internal", "Preset tidak valid."),
       R"({"code":"Validation","messageId":"error.internal","details":"Preset tidak valid."})",
       "Validation: error.internal (Preset tidak valid.)"},
      {app_error("Network", "error.network", "say \"hi\"\\\nnext"),
       R"({"code":"Network","messageId":"error.network","details":"say \"hi\"\\\nnext"})",
       "Network: error.network (say \"hi\"\\\nnext)"},
      {app_error("Internal", "error.internal", ""),
       R"({"code":"Internal","messageId":"error.internal","details":""})",
       "Internal: error.internal ()"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app_error_json(c.error).dump(), c.json);
    json::Writer writer;
    write_app_error(writer, c.error);
    EXPECT_EQ(writer.text(), c.json);
    EXPECT_EQ(app_error_text(c.error), c.display);
  }
}

TEST(AppError, SitsInsideAnOrderedPayload) {
  nlohmann::ordered_json payload;
  payload["requestId"] = "r1";
  payload["error"] = app_error_plain("Timeout", "error.timeout");
  EXPECT_EQ(payload.dump(), R"({"requestId":"r1","error":{"code":"Timeout","messageId":"error.timeout"}})");
}

TEST(AppError, ConstructorsAndFamilies) {
  const struct {
    AppError built;
    AppError expected;
  } cases[] = {
      {app_error_with_details("NotSaved", "error.session_not_saved", "x"),
       {"NotSaved", "error.session_not_saved", "x"}},
      {app_error_owned("LocalModel", "error.internal", std::nullopt), {"LocalModel", "error.internal", {}}},
      {app_error_coded("VoiceFollow", "error.voiceFollow.busy"), {"VoiceFollow", "error.voiceFollow.busy", {}}},
      {account_error("Storage"), {"Storage", "error.account.Storage", {}}},
      {account_error("GoogleCancelled"), {"GoogleCancelled", "error.account.GoogleCancelled", {}}},
      {practice_error("runMissing"), {"Practice", "error.practice.runMissing", {}}},
      {voice_follow_error("microphone"), {"VoiceFollow", "error.voiceFollow.microphone", {}}},
      {analysis_error("stale"), {"JobAnalysis", "error.analysis.stale", "analysis.stale"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.built, c.expected) << app_error_text(c.built);
  }
}

struct Shown {
  std::string text;
};
std::string display(const Shown& shown) { return "shown: " + shown.text; }

TEST(AppError, FromDisplayTakesTheValuesText) {
  EXPECT_EQ(app_error_from_display("Window", "error.window", Shown{"gone"}),
            (AppError{"Window", "error.window", "shown: gone"}));
}

}  // namespace
}  // namespace parlune::lib
