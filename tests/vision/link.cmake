# The encoders' files are decoded back with libpng and libjpeg in the tests.
target_link_libraries(test_vision PRIVATE PkgConfig::PNG PkgConfig::JPEG)
