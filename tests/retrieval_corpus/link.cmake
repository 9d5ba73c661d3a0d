# Renders about 400 manual pages: about a minute, so ctest starts it first
# (its cost in seconds); kept out of the sanitizer pass.
set(extra_test_labels corpus)
set(extra_test_cost 60)
