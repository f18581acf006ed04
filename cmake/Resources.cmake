# Resources linked into a program at build time.
#
#   align_add_resources(TARGET RCDATA NAME FILE ICON NAME FILE ...)
#
# turns each FILE into a byte table in a generated source, registered under
# NAME with cl::RegisterResource when the program starts; cl::FindResource
# finds it by type and name. The generated source is rebuilt when a FILE
# changes.
set(ALIGN_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResource.cmake)

function(align_add_resources target)
  set(args ${ARGN})
  list(LENGTH args n)
  set(i 0)
  set(index 0)
  while(i LESS n)
    list(GET args ${i} type)
    math(EXPR j "${i} + 1")
    list(GET args ${j} name)
    math(EXPR k "${i} + 2")
    list(GET args ${k} file)
    if(type STREQUAL "RCDATA")
      set(cltype RCData)
    elseif(type STREQUAL "ICON")
      set(cltype Icon)
    else()
      message(FATAL_ERROR "align_add_resources: unknown resource type ${type}")
    endif()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_res_${index}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DNAME=${name} -DTYPE=${cltype}
              -DINDEX=${index} -P ${ALIGN_EMBED_SCRIPT}
      DEPENDS ${file} ${ALIGN_EMBED_SCRIPT}
      COMMENT "Embedding resource ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
    math(EXPR i "${i} + 3")
    math(EXPR index "${index} + 1")
  endwhile()
endfunction()
