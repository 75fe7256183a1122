# The updater: its portable logic in the core, its network and install glue in
# the application, and its tests. Included at the end of host/CMakeLists.txt.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
find_package(Threads REQUIRED)

set(KERNWELL_UPDATE_AUTHORITY "" CACHE FILEPATH
    "Test builds only: a certificate authority file the updater trusts instead of the system's")

target_sources(kernwell_core PRIVATE
  core/update/version.cpp
  core/update/manifest.cpp
  core/update/minisign.cpp
  core/update/updater.cpp
  core/update/posix_files.cpp)
target_link_libraries(kernwell_core PUBLIC PkgConfig::SODIUM Threads::Threads)

target_sources(kernwell PRIVATE gtk/update_fetch.cpp)
if(KERNWELL_UPDATE_AUTHORITY)
  set_source_files_properties(gtk/updater.cpp PROPERTIES
    COMPILE_DEFINITIONS "KERNWELL_UPDATE_AUTHORITY=\"${KERNWELL_UPDATE_AUTHORITY}\"")
endif()

if(TARGET host_tests)
  find_program(MINISIGN_PROGRAM minisign)
  target_sources(host_tests PRIVATE
    tests/update_version_test.cpp
    tests/update_signature_test.cpp
    tests/update_service_test.cpp
    tests/update_https_test.cpp
    gtk/update_fetch.cpp)
  target_link_libraries(host_tests PRIVATE PkgConfig::SOUP)
  target_compile_definitions(host_tests PRIVATE MINISIGN_PROGRAM="${MINISIGN_PROGRAM}")
endif()

# A 200 MB package's signature check against the minisign program.
if(KERNWELL_BENCH)
  find_package(benchmark REQUIRED)
  find_program(MINISIGN_PROGRAM minisign)
  add_executable(bench_update ${PROJECT_SOURCE_DIR}/bench/host/bench_update.cpp)
  target_link_libraries(bench_update PRIVATE kernwell_core benchmark::benchmark)
  target_include_directories(bench_update PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_definitions(bench_update PRIVATE MINISIGN_PROGRAM="${MINISIGN_PROGRAM}")
  set_target_properties(bench_update PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
