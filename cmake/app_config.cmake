# The application configuration document: src/lib/app_config.json.in filled in
# with the version, the updater key and the update origin, then compiled into the
# core as bytes (generated/lib/app_config.json.inc), the same for every program.

set(PARLUNE_UPDATE_ORIGIN "https://updates.parlune.app" CACHE STRING
  "Origin of the update site: https:// and host[:port], no path")
if(NOT PARLUNE_UPDATE_ORIGIN MATCHES "^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?$")
  message(FATAL_ERROR "PARLUNE_UPDATE_ORIGIN must be https:// and a host[:port], without a path or a trailing /: "
                      "'${PARLUNE_UPDATE_ORIGIN}'")
endif()

# A test build trusts a pair made here, kept across configures and never committed.
if(PARLUNE_TESTING)
  set(parlune_test_keys "${CMAKE_BINARY_DIR}/update-keys")
  if(NOT EXISTS "${parlune_test_keys}/test.pub" OR NOT EXISTS "${parlune_test_keys}/test.key")
    find_program(MINISIGN minisign REQUIRED)
    file(MAKE_DIRECTORY "${parlune_test_keys}")
    file(REMOVE "${parlune_test_keys}/test.pub" "${parlune_test_keys}/test.key")
    execute_process(COMMAND "${MINISIGN}" -G -W -p "${parlune_test_keys}/test.pub" -s "${parlune_test_keys}/test.key"
                    RESULT_VARIABLE made OUTPUT_QUIET ERROR_VARIABLE made_error)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "minisign could not make the test update key: ${made_error}")
    endif()
  endif()
  set(parlune_default_pubkey "${parlune_test_keys}/test.pub")
else()
  set(parlune_default_pubkey "${CMAKE_SOURCE_DIR}/packaging/updater.pub")
endif()
set(PARLUNE_UPDATER_PUBKEY_FILE "${parlune_default_pubkey}" CACHE FILEPATH
  "minisign public-key file whose Base64 the updater trusts")

# The two lines minisign writes: an untrusted comment, then the key record, the
# 56 Base64 characters of an Ed25519 key with its id. The comment's length varies:
# minisign writes the key id there without its leading zeros.
file(READ "${PARLUNE_UPDATER_PUBKEY_FILE}" parlune_pubkey_text)
if(NOT parlune_pubkey_text MATCHES "^untrusted comment: [^\n]*\n(RW[A-Za-z0-9+/]+)\n$")
  message(FATAL_ERROR "${PARLUNE_UPDATER_PUBKEY_FILE} is not a minisign public-key file of two lines")
endif()
string(LENGTH "${CMAKE_MATCH_1}" parlune_key_record_length)
if(NOT parlune_key_record_length EQUAL 56)
  message(FATAL_ERROR "${PARLUNE_UPDATER_PUBKEY_FILE} does not hold the 56 Base64 characters of a minisign key")
endif()
execute_process(COMMAND base64 -w0 "${PARLUNE_UPDATER_PUBKEY_FILE}" OUTPUT_VARIABLE PARLUNE_UPDATER_PUBKEY
                RESULT_VARIABLE encoded)
if(NOT encoded EQUAL 0)
  message(FATAL_ERROR "${PARLUNE_UPDATER_PUBKEY_FILE} could not be Base64-encoded")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PARLUNE_UPDATER_PUBKEY_FILE}")

configure_file("${CMAKE_SOURCE_DIR}/src/lib/app_config.json.in" "${CMAKE_BINARY_DIR}/generated/lib/app_config.json"
               @ONLY)
file(READ "${CMAKE_BINARY_DIR}/generated/lib/app_config.json" parlune_config_bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," parlune_config_bytes "${parlune_config_bytes}")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/lib/app_config.json.inc" CONTENT "${parlune_config_bytes}\n")

# The console tools know the version they are built with.
set_property(SOURCE "${CMAKE_SOURCE_DIR}/src/tools/quedra.cpp" APPEND PROPERTY
  COMPILE_DEFINITIONS "PARLUNE_VERSION=\"${PROJECT_VERSION}\"")
