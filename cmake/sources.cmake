# The core library is every source under src/ except the Linux platform layer and
# the program entries; new modules are picked up without editing this file.
file(GLOB_RECURSE parlune_core_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*.cpp")
list(FILTER parlune_core_sources EXCLUDE REGEX "/src/(platform/linux|bin)/")
# Under ASan and UBSan the instrumented core is about 300 MB, and a copy of it in
# each of some forty test programs filled more disk than a CI machine has: that
# build links one shared core instead.
if(PARLUNE_SANITIZE)
  add_library(parlune_core SHARED ${parlune_core_sources})
  set_target_properties(parlune_core whisper ggml ggml-base ggml-cpu PROPERTIES POSITION_INDEPENDENT_CODE ON)
else()
  add_library(parlune_core STATIC ${parlune_core_sources})
endif()
target_include_directories(parlune_core PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(parlune_core
  PUBLIC nlohmann_json::nlohmann_json spdlog::spdlog tl::expected Boost::headers Threads::Threads
  PRIVATE parlune_warnings CURL::libcurl OpenSSL::Crypto PkgConfig::SOXR PkgConfig::BROTLI onnxruntime)
target_compile_definitions(parlune_core PUBLIC SPDLOG_FMT_EXTERNAL)
# The local database and the Unicode rules of its texts.
target_link_libraries(parlune_core PUBLIC SQLite::SQLite3 PkgConfig::ICU)
# The AI clients: the model configuration (TOML) and the local Whisper engine.
target_link_libraries(parlune_core PRIVATE PkgConfig::TOMLPP whisper)

# The voice-activity model travels inside the program image.
set_source_files_properties("${CMAKE_SOURCE_DIR}/src/audio/silero_model.cpp" PROPERTIES
  COMPILE_DEFINITIONS "PARLUNE_SILERO_MODEL_PATH=\"${PARLUNE_SILERO_MODEL}\""
  OBJECT_DEPENDS "${PARLUNE_SILERO_MODEL}")

# The real Linux implementations of the platform interfaces.
file(GLOB_RECURSE parlune_linux_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/platform/linux/*.cpp")
if(parlune_linux_sources)
  add_library(parlune_platform_linux STATIC ${parlune_linux_sources})
  target_link_libraries(parlune_platform_linux
    PUBLIC parlune_core PkgConfig::GTK3 PkgConfig::WEBKIT
    PRIVATE parlune_warnings PkgConfig::PULSE PkgConfig::APPINDICATOR PkgConfig::LIBNOTIFY PkgConfig::X11
            OpenSSL::Crypto PkgConfig::EPOXY)
else()
  add_library(parlune_platform_linux INTERFACE)
  target_link_libraries(parlune_platform_linux INTERFACE parlune_core)
endif()
# The screen grab's connection holds types private to its file, which GCC
# refuses once the file is merged into a unity batch.
set_source_files_properties("${CMAKE_SOURCE_DIR}/src/platform/linux/xcb_screen_capture.cpp" PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON)
# The credential store: the Secret Service through libsecret.
if(parlune_linux_sources)
  target_link_libraries(parlune_platform_linux PRIVATE PkgConfig::LIBSECRET)
endif()
# Screen grabs: XCB with MIT-SHM and RandR.
if(parlune_linux_sources)
  target_link_libraries(parlune_platform_linux PRIVATE PkgConfig::XCB)
endif()

# The programs: the desktop program and the console tools, one folder each.
if(EXISTS "${CMAKE_SOURCE_DIR}/src/bin/CMakeLists.txt")
  add_subdirectory("${CMAKE_SOURCE_DIR}/src/bin")
endif()

# Version-4 UUIDs for request and record ids.
target_link_libraries(parlune_core PRIVATE PkgConfig::UUID)

# Text files compiled into the program: every src/**/*.toml becomes
# generated/<same path>.inc, its bytes as a comma-separated list for a char array.
file(GLOB_RECURSE parlune_embedded_texts CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*.toml")
foreach(text_file ${parlune_embedded_texts})
  file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}/src" "${text_file}")
  file(READ "${text_file}" bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/${relative}.inc" CONTENT "${bytes}\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${text_file}")
endforeach()
# The platform words the pages show are the core's too: the one table under ui/
# is compiled in as it stands.
set(parlune_platform_words "${CMAKE_SOURCE_DIR}/ui/src/foundation/platform/platform-words.json")
file(READ "${parlune_platform_words}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/lib/platform_words.json.inc" CONTENT "${bytes}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${parlune_platform_words}")
target_include_directories(parlune_core PRIVATE "${CMAKE_BINARY_DIR}/generated")

# The managed service's origin is a build setting, compiled into its configuration text.
set(PARLUNE_MANAGED_API_ORIGIN "https://api.parlune.app" CACHE STRING "Origin of the managed account and AI service")
set_property(SOURCE "${CMAKE_SOURCE_DIR}/src/account/service_config.cpp" APPEND PROPERTY
  COMPILE_DEFINITIONS "PARLUNE_MANAGED_API_ORIGIN=\"${PARLUNE_MANAGED_API_ORIGIN}\"")
# Résumé import: PDF text, DOCX archives (with the zstd and xz entries libzip
# cannot inflate, checked against their CRC-32) and their XML.
target_link_libraries(parlune_core PRIVATE PkgConfig::POPPLER_CPP PkgConfig::LIBZIP PkgConfig::ZSTD PkgConfig::LZMA
                                           PkgConfig::EXPAT ZLIB::ZLIB)
# The sign-in's PKCE challenge: URL-safe Base64.
target_link_libraries(parlune_core PRIVATE PkgConfig::SODIUM)
# Screenshots as PNG and JPEG files in memory.
target_link_libraries(parlune_core PRIVATE PkgConfig::PNG PkgConfig::JPEG)
# The realtime voice's WebSocket: Boost.Beast over OpenSSL's TLS.
target_link_libraries(parlune_core PRIVATE OpenSSL::SSL)
