# The update service's build settings: the host that serves release manifests and files, and the
# public key that release signatures are checked with. A build without them has no update check.
set(PLICORA_UPDATE_HOST "" CACHE STRING
  "Host name (and optional :port) serving /dl/linux/latest.json; empty for no update check")
set(PLICORA_UPDATE_PUBKEY "" CACHE STRING
  "Base64 of the minisign public-key file whose secret half signs the releases")
if(NOT PLICORA_UPDATE_HOST MATCHES "^[A-Za-z0-9.:-]*$")
  message(FATAL_ERROR "PLICORA_UPDATE_HOST must be a bare host name, optionally with :port")
endif()
if(NOT PLICORA_UPDATE_PUBKEY MATCHES "^[A-Za-z0-9+/=]*$")
  message(FATAL_ERROR "PLICORA_UPDATE_PUBKEY must be Base64 text")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/update_build_settings.h.in
  ${CMAKE_CURRENT_BINARY_DIR}/generated/update/update_build_settings.h @ONLY)
target_include_directories(plicora_host PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The update tests' loopback HTTPS server joins the host's test program once it is defined.
cmake_language(DEFER CALL target_sources plicora_host_tests PRIVATE
  ${PROJECT_SOURCE_DIR}/host/tests/update/loopback_https_server.cpp
  ${PROJECT_SOURCE_DIR}/host/tests/update/release_fixtures.cpp)
