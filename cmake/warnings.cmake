# Project-wide warning and sanitizer flags; third-party targets are added as SYSTEM.
add_library(parlune_warnings INTERFACE)
target_compile_options(parlune_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(PARLUNE_WERROR)
  target_compile_options(parlune_warnings INTERFACE -Werror)
endif()
if(PARLUNE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PARLUNE_TSAN)
  if(PARLUNE_SANITIZE)
    message(FATAL_ERROR "PARLUNE_TSAN and PARLUNE_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # Asio completes its handlers inside fenced blocks, which ThreadSanitizer does
  # not model, and GCC warns at each one. The WebSocket client runs its
  # io_context on one thread, so nothing there relies on those fences.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(src/net/wss_client.cpp PROPERTIES COMPILE_OPTIONS -Wno-tsan)
  endif()
endif()
set(parlune_sanitized OFF)
if(PARLUNE_SANITIZE OR PARLUNE_TSAN)
  set(parlune_sanitized ON)
  # Position-dependent programs start faster: every test runs in a process of
  # its own, and a sanitized PIE program of this size spends about 0.2 s on its
  # relocations before main.
  # A target that asks for position-independent code (the shared core of the
  # ASan build, below) keeps it.
  set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
  add_compile_options($<$<NOT:$<BOOL:$<TARGET_PROPERTY:POSITION_INDEPENDENT_CODE>>>:-fno-pie>)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
if(PARLUNE_TESTING)
  add_compile_definitions(PARLUNE_TESTING=1)
endif()
# GCC 12 reports overlaps that cannot happen in `"text" + std::string&&` under
# optimisation (its bug 105651); the warning names no fault of ours there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(parlune_warnings INTERFACE -Wno-restrict)
endif()
