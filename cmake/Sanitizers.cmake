# VORK_SANITIZE=address,undefined or thread: instruments everything built in this tree.
if(VORK_SANITIZE)
  add_compile_options(-fsanitize=${VORK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VORK_SANITIZE})
endif()
