# One place for the compiler strictness every target of ours links.
add_library(morvatek_strict INTERFACE)
target_compile_options(morvatek_strict INTERFACE -Wall -Wextra -Wold-style-cast)
target_compile_definitions(morvatek_strict INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
if(MORVATEK_WERROR)
  target_compile_options(morvatek_strict INTERFACE -Werror)
endif()
if(MORVATEK_ASAN)
  target_compile_options(morvatek_strict INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(morvatek_strict INTERFACE -fsanitize=address,undefined)
endif()
