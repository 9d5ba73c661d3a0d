# The console tools' goldens: parlune_cli_golden(TOOL CASE [SETUP script] ARGS ...)
# runs the real program with LC_ALL=C and compares stdout, stderr and the exit
# code with tests/console/goldens/TOOL/CASE.{stdout,stderr,code}. SETUP scripts
# find the committed fixtures in $FIXTURES.
function(parlune_cli_golden tool case)
  cmake_parse_arguments(PARSE_ARGV 2 golden "" "SETUP" "ARGS")
  add_test(NAME "Golden.${tool}.${case}"
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/console/run_golden.sh"
                   "${CMAKE_CURRENT_SOURCE_DIR}/console/goldens/${tool}/${case}" "$<TARGET_FILE:${tool}>" ${golden_ARGS})
  set_tests_properties("Golden.${tool}.${case}" PROPERTIES LABELS "console"
                       ENVIRONMENT "SETUP=${golden_SETUP};KEYS=${CMAKE_BINARY_DIR}/update-keys;FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/console/fixtures")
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

# The latency report over the committed fixture database (relative paths, so the
# goldens hold no folder name).
set(tamsel_db "sqlite3 app.db < \"$FIXTURES/tamsel.sql\"")
function(tamsel_golden case session)
  parlune_cli_golden(tamsel ${case} SETUP "${tamsel_db}" ARGS --database app.db --session ${session} --output ${ARGN})
endfunction()
parlune_cli_golden(tamsel help ARGS --help)
parlune_cli_golden(tamsel no-argument)
parlune_cli_golden(tamsel help-with-more ARGS --help --database)
parlune_cli_golden(tamsel session-first ARGS --session timed --database app.db --output out.recorded.csv)
parlune_cli_golden(tamsel five-arguments ARGS --database app.db --session timed --output)
tamsel_golden(report timed out.recorded.csv)
tamsel_golden(one-metric speech-only out.recorded.csv)
tamsel_golden(largest-value largest out.recorded.csv)
tamsel_golden(upper-case-suffix timed out.RECORDED.csv)
tamsel_golden(plain-csv timed out.csv)
tamsel_golden(bare-suffix timed .recorded.cs)
tamsel_golden(unsaved unsaved out.recorded.csv)
tamsel_golden(unknown-session nobody out.recorded.csv)
tamsel_golden(flag-not-integer flag-text out.recorded.csv)
tamsel_golden(no-samples untimed out.recorded.csv)
tamsel_golden(negative-value negative out.recorded.csv)
tamsel_golden(value-too-large too-large out.recorded.csv)
tamsel_golden(fractional-value fraction out.recorded.csv)
tamsel_golden(role-not-text null-role out.recorded.csv)
parlune_cli_golden(tamsel output-exists SETUP "${tamsel_db} && echo kept > out.recorded.csv"
                   ARGS --database app.db --session timed --output out.recorded.csv)
tamsel_golden(output-folder-missing timed missing/out.recorded.csv)
parlune_cli_golden(tamsel missing-database ARGS --database app.db --session timed --output out.recorded.csv)
parlune_cli_golden(tamsel database-is-folder SETUP "mkdir app.db" ARGS --database app.db --session timed --output out.recorded.csv)
parlune_cli_golden(tamsel not-a-database SETUP "echo text > app.db" ARGS --database app.db --session timed --output out.recorded.csv)
# A relative name beginning "file:" is that file, not a URI naming another.
parlune_cli_golden(tamsel uri-like-name SETUP "sqlite3 plain.db < \"$FIXTURES/tamsel.sql\" && mv plain.db file:app.db"
                   ARGS --database file:app.db --session timed --output out.recorded.csv)

# The retrieval evaluation on its built-in fixture.
parlune_cli_golden(brivon synthetic ARGS --synthetic)
parlune_cli_golden(brivon no-argument)
parlune_cli_golden(brivon synthetic-twice ARGS --synthetic --synthetic)
parlune_cli_golden(brivon help ARGS --help)
# A report that cannot be written is a failure, not a silent success.
add_test(NAME Golden.brivon.full-output COMMAND sh -c "\"$0\" --synthetic > /dev/full" "$<TARGET_FILE:brivon>")
set_tests_properties(Golden.brivon.full-output PROPERTIES LABELS "console" WILL_FAIL TRUE)
