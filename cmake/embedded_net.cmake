# The default network: the one file nets/*.nnue, built into the engine by an assembler
# .incbin in src/eval/nnue_embedded.cpp. Swapping networks is replacing that file.
function(zarn_embed_default_net target)
  get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ABSOLUTE)
  file(GLOB nets CONFIGURE_DEPENDS ${root}/nets/*.nnue)
  list(LENGTH nets count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "nets/ must hold exactly one .nnue file (the default network); it holds ${count}")
  endif()
  list(GET nets 0 net)
  get_filename_component(name ${net} NAME)
  set(source ${root}/src/eval/nnue_embedded.cpp)
  set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
    COMPILE_DEFINITIONS "ZARN_DEFAULT_NET_FILE=\"${net}\";ZARN_DEFAULT_NET_NAME=\"${name}\""
    OBJECT_DEPENDS ${net})
endfunction()
