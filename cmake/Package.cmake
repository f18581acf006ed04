# The package another project uses: `cmake --install` puts the libraries of
# the layers, their headers (under include/aligning, in their folders), a
# CMake package configuration with the targets aligning::base ...
# aligning::alpanel, aligning::backend_headless, aligning::backend_sdl (when
# built) and aligning::backend_platform (the build's own choice), and a
# pkg-config file, aligning.pc, for the panel on the build's own backend.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

get_property(ALIGN_PACKAGE_TARGETS GLOBAL PROPERTY ALIGN_PACKAGE_TARGETS)
get_property(ALIGN_PACKAGE_FOLDERS GLOBAL PROPERTY ALIGN_PACKAGE_FOLDERS)
list(REMOVE_DUPLICATES ALIGN_PACKAGE_FOLDERS)

install(TARGETS ${ALIGN_PACKAGE_TARGETS} EXPORT aligningTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(folder ${ALIGN_PACKAGE_FOLDERS})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder}/
          DESTINATION ${ALIGN_INSTALL_INCLUDEDIR}/${folder} FILES_MATCHING PATTERN "*.h")
endforeach()

set(ALIGN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/aligning)
install(EXPORT aligningTargets NAMESPACE aligning:: DESTINATION ${ALIGN_CMAKE_DIR})

# The configuration looks for what the libraries link, as this build did;
# SDL2, X11 (with its authority library, Xau, and its extension libraries,
# Xext and Xi) and wayland-client only where the SDL backend was built.
if(TARGET backend_sdl)
  set(ALIGN_PACKAGE_HAS_SDL ON)
else()
  set(ALIGN_PACKAGE_HAS_SDL OFF)
endif()
# libdbus-1 and threads only where the AT-SPI bridge was built.
if(TARGET a11y_atspi)
  set(ALIGN_PACKAGE_HAS_ATSPI ON)
else()
  set(ALIGN_PACKAGE_HAS_ATSPI OFF)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/aligningConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/aligningConfig.cmake
                              INSTALL_DESTINATION ${ALIGN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/aligningConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/aligningConfig.cmake
              ${PROJECT_BINARY_DIR}/aligningConfigVersion.cmake
        DESTINATION ${ALIGN_CMAKE_DIR})

# pkg-config: the panel and everything under it, on the build's own
# backend. The libraries are static, so what they link is in Requires; the
# first option asks the linker for the backend's factory (src/backends).
set(ALIGN_PC_REQUIRES "freetype2 libpng fontconfig icu-uc harfbuzz")
set(ALIGN_PC_TEXT " -ltext")
get_target_property(ALIGN_PC_BACKEND backend_platform INTERFACE_LINK_LIBRARIES)
if(ALIGN_PC_BACKEND STREQUAL "backend_sdl")
  string(APPEND ALIGN_PC_REQUIRES " sdl2 x11 xau xext xi wayland-client")
  set(ALIGN_PC_BACKEND backend_sdl)
endif()
# The prefix is found from the file's own place, so that an install moved
# or made with `cmake --install --prefix` elsewhere still names its files.
file(RELATIVE_PATH ALIGN_PC_UP /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ALIGN_PC_UP "${ALIGN_PC_UP}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/aligning.pc.in ${PROJECT_BINARY_DIR}/aligning.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/aligning.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
