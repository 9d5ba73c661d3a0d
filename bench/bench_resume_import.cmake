# Bare poppler, which the import is compared with.
target_link_libraries(bench_resume_import PRIVATE PkgConfig::POPPLER_CPP)
