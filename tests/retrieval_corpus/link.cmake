# Renders about 400 manual pages: tens of seconds, kept out of the sanitizer pass.
set(extra_test_labels corpus)
