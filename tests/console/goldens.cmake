# The console tools' goldens: parlune_cli_golden(TOOL CASE [SETUP script] ARGS ...)
# runs the real program with LC_ALL=C and compares stdout, stderr and the exit
# code with tests/console/goldens/TOOL/CASE.{stdout,stderr,code}.
function(parlune_cli_golden tool case)
  cmake_parse_arguments(PARSE_ARGV 2 golden "" "SETUP" "ARGS")
  add_test(NAME "Golden.${tool}.${case}"
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/console/run_golden.sh"
                   "${CMAKE_CURRENT_SOURCE_DIR}/console/goldens/${tool}/${case}" "$<TARGET_FILE:${tool}>" ${golden_ARGS})
  set_tests_properties("Golden.${tool}.${case}" PROPERTIES LABELS "console"
                       ENVIRONMENT "SETUP=${golden_SETUP};KEYS=${CMAKE_BINARY_DIR}/update-keys")
endfunction()

# A release of the built version signed with the test key; $1 the trusted comment's version field.
set(quedra_release
  "head -c 4096 /dev/urandom > Parlune_0.2.51_x64-setup.exe && minisign -S -s \"$KEYS/test.key\" -m Parlune_0.2.51_x64-setup.exe -t \"timestamp:1\tfile:Parlune_0.2.51_x64-setup.exe\tVERSION\" >/dev/null && base64 -w0 Parlune_0.2.51_x64-setup.exe.minisig > Parlune_0.2.51_x64-setup.exe.sig")
string(REPLACE "VERSION" "version:0.2.51" quedra_signed "${quedra_release}")
string(REPLACE "VERSION" "version:v0.2.51" quedra_v_signed "${quedra_release}")
string(REPLACE "VERSION" "version:0.2.50" quedra_other_version "${quedra_release}")
string(REPLACE "VERSION" "note:none" quedra_unversioned "${quedra_release}")
set(installer "@WORK@/Parlune_0.2.51_x64-setup.exe")

parlune_cli_golden(quedra no-argument)
parlune_cli_golden(quedra two-arguments ARGS a b)
parlune_cli_golden(quedra verified SETUP "${quedra_signed}" ARGS "${installer}")
parlune_cli_golden(quedra v-prefixed-version SETUP "${quedra_v_signed}" ARGS "${installer}")
parlune_cli_golden(quedra other-version SETUP "${quedra_other_version}" ARGS "${installer}")
parlune_cli_golden(quedra no-version-field SETUP "${quedra_unversioned}" ARGS "${installer}")
parlune_cli_golden(quedra missing-signature SETUP "${quedra_signed} && rm Parlune_0.2.51_x64-setup.exe.sig" ARGS "${installer}")
parlune_cli_golden(quedra oversized-signature SETUP "${quedra_signed} && head -c 8193 /dev/zero | tr '\\0' ' ' > Parlune_0.2.51_x64-setup.exe.sig" ARGS "${installer}")
parlune_cli_golden(quedra changed-installer SETUP "${quedra_signed} && printf x >> Parlune_0.2.51_x64-setup.exe" ARGS "${installer}")
parlune_cli_golden(quedra other-name ARGS "@WORK@/Parlune_0.2.52_x64-setup.exe")
parlune_cli_golden(quedra oversized-installer SETUP "truncate -s 26214401 Parlune_0.2.51_x64-setup.exe" ARGS "${installer}")
