# ASan and UBSan for every target of the build, when TAROT_SANITIZE is on.
if(TAROT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
