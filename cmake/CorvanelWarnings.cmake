# Strict warnings per target. Protocol code (bytes, CRCs, lengths) also gets -Wconversion,
# where a silent narrowing is a wrong frame; the Qt layers do without it, since Qt's int and
# qsizetype mix would drown them in casts.
option(CORVANEL_WERROR "Treat warnings as errors" ON)

function(corvanel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
    if(CORVANEL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

function(corvanel_protocol_warnings target)
    corvanel_warnings(${target})
    target_compile_options(${target} PRIVATE -Wconversion)
endfunction()
