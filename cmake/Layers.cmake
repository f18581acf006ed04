# Each folder of src/ is one library target, and a target sees only the
# headers of the targets it links. Headers are included by their folder
# ("base/SysUtils.h", "backends/headless/HeadlessBackend.h"); pointing every
# target at src/ itself would let any file include any header and leave the
# layers to habit. So each target gets an include root of its own in the
# build tree that holds one link, to its own folder; the include roots of
# the targets it links come with them. An include of a layer the target may
# not use then fails to compile, whatever the layer check says.
#
#   align_layer_includes(TARGET FOLDER [INSTALL])
#
# FOLDER is the path below src/. Installed, the headers of every layer sit
# under one include root, include/aligning, in the same folders. With
# INSTALL the target is a library of the package (cmake/Package.cmake):
# it gets the name aligning::TARGET here too, so that a project that adds
# this tree with add_subdirectory uses the names an installed one does.
set(ALIGN_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include-roots)
set(ALIGN_INSTALL_INCLUDEDIR include/aligning)

function(align_layer_includes target folder)
  set(root ${ALIGN_INCLUDE_ROOTS}/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>
                                              $<INSTALL_INTERFACE:${ALIGN_INSTALL_INCLUDEDIR}>)
  if("INSTALL" IN_LIST ARGN)
    add_library(aligning::${target} ALIAS ${target})
    set_property(GLOBAL APPEND PROPERTY ALIGN_PACKAGE_TARGETS ${target})
    set_property(GLOBAL APPEND PROPERTY ALIGN_PACKAGE_FOLDERS ${folder})
  endif()
endfunction()
