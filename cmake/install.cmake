# What `cmake --install` puts under its prefix: the platform a tweak builds against and the device
# it runs on, so that a project of its own, outside this tree, builds a tweak and tests it.
#
#   include/orlet/objc/, UIKit/…  the public face a plug-in builds against (platform/public): the
#                                runtime, the proxies, CoreFoundation/, dispatch/, substrate.h…
#   include/orlet/platform/…     the stand-in's own headers, at the spelling the tree uses
#   lib/orlet/                   the device: the platform library, orlet-sim and the programs and
#                                packages it finds beside itself (its own folder, as in the build)
#   bin/orlet-sim                a link to the device's orlet-sim
#   lib/cmake/OrletPlatform/     find_package(OrletPlatform) and orlet_add_tweak
#   lib/pkgconfig/orlet-platform.pc
#
# The device keeps to one folder because a confined process reads only its own folder and the
# system's libraries: the platform library must lie beside orlet-process.
include(CMakePackageConfigHelpers)
set(ORLET_INSTALL_DEVICE_DIR lib/orlet)
set(ORLET_INSTALL_CMAKE_DIR lib/cmake/OrletPlatform)

# The platform's layers a tweak may use; not the device's levers (platform/control), which no
# plug-in links.
install(DIRECTORY platform/public/ DESTINATION include/orlet FILES_MATCHING PATTERN "*.h")
foreach(folder runtime foundation uikit frameworks)
  install(DIRECTORY platform/${folder}/ DESTINATION include/orlet/platform/${folder}
          FILES_MATCHING PATTERN "*.h")
endforeach()

# Installed programs find the platform beside themselves, as the build's find it through their
# build run path (the registry tool links nothing of it).
set_target_properties(orlet-sim orlet-process orlet-live orlet-painter
                      PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS orlet_platform orlet-sim orlet-process orlet-live ioreg orlet-painter
        LIBRARY DESTINATION ${ORLET_INSTALL_DEVICE_DIR}
        RUNTIME DESTINATION ${ORLET_INSTALL_DEVICE_DIR})
# What a device installs and draws from beside its programs (sim/device/device.cpp): the built
# package and ColorBanners', each with the unpacked copy a temporary device links from, and the
# system's images.
foreach(package ${ORLET_PACKAGE_FILE} ${ORLET_COLORBANNERS_PACKAGE_FILE})
  install(FILES ${ORLET_BIN_DIR}/${package} DESTINATION ${ORLET_INSTALL_DEVICE_DIR})
  get_filename_component(stem ${package} NAME_WLE)
  install(DIRECTORY ${ORLET_BIN_DIR}/${stem}.unpacked DESTINATION ${ORLET_INSTALL_DEVICE_DIR}
          USE_SOURCE_PERMISSIONS)
endforeach()
install(DIRECTORY ${ORLET_SYSTEM_ASSETS_DIR} DESTINATION ${ORLET_INSTALL_DEVICE_DIR})
# orlet-sim finds its parts by the file it runs from, which a link resolves to.
install(CODE "
  file(MAKE_DIRECTORY \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin)
  file(CREATE_LINK ../${ORLET_INSTALL_DEVICE_DIR}/orlet-sim
       \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/orlet-sim SYMBOLIC)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/orlet-sim\")")

configure_file(cmake/OrletPlatformConfig.cmake.in
               ${CMAKE_BINARY_DIR}/cmake/OrletPlatformConfig.cmake @ONLY)
# A tweak built against another major version than the device's would not load on it.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/OrletPlatformConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/OrletPlatformConfig.cmake
              ${CMAKE_BINARY_DIR}/cmake/OrletPlatformConfigVersion.cmake
        DESTINATION ${ORLET_INSTALL_CMAKE_DIR})
install(PROGRAMS cmake/orlet-tweak-deb DESTINATION ${ORLET_INSTALL_CMAKE_DIR})
configure_file(cmake/orlet-platform.pc.in ${CMAKE_BINARY_DIR}/cmake/orlet-platform.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cmake/orlet-platform.pc DESTINATION lib/pkgconfig)
