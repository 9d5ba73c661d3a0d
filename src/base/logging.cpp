/*
 * Builds one standard-output sink and makes a logger around it spdlog's default.
 */
#include "base/logging.h"

#include <cstdlib>
#include <memory>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace parlune::base {

spdlog::color_mode log_color_mode(const char* no_color) {
  return no_color != nullptr && *no_color != '\0' ? spdlog::color_mode::never : spdlog::color_mode::always;
}

void install_logger() {
  auto sink = std::make_shared<spdlog::sinks::stdout_color_sink_mt>(log_color_mode(std::getenv("NO_COLOR")));
  auto logger = std::make_shared<spdlog::logger>("parlune", std::move(sink));
  logger->set_level(spdlog::level::info);
  // The literal Z claims UTC, which holds only because the formatter is given the utc time type;
  // its default is local time.
  logger->set_pattern("%Y-%m-%dT%H:%M:%S.%eZ %^%l%$ %v", spdlog::pattern_time_type::utc);
  spdlog::set_default_logger(std::move(logger));
}

}  // namespace parlune::base
