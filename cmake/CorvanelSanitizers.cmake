# AddressSanitizer + UndefinedBehaviorSanitizer for the whole build (tests run under them).
option(CORVANEL_SANITIZE "Build with ASan and UBSan" OFF)
if(CORVANEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
