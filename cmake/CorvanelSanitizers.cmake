# AddressSanitizer + UndefinedBehaviorSanitizer for the whole build (tests run under them), with
# the standard library's own checks of indexes and preconditions.
option(CORVANEL_SANITIZE "Build with ASan and UBSan" OFF)
if(CORVANEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=address,undefined)
endif()
