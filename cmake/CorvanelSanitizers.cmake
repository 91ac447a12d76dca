# AddressSanitizer + UndefinedBehaviorSanitizer for the whole build (tests run under them), with
# the standard library's own checks of indexes and preconditions.
option(CORVANEL_SANITIZE "Build with ASan and UBSan" OFF)
if(CORVANEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer, for the tests that start threads (scripts/tsan); it cannot share a build with
# AddressSanitizer.
option(CORVANEL_TSAN "Build with ThreadSanitizer" OFF)
if(CORVANEL_TSAN)
    if(CORVANEL_SANITIZE)
        message(FATAL_ERROR "CORVANEL_TSAN and CORVANEL_SANITIZE exclude each other")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
