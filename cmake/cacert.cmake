# Builds the public root certificates into the program: HTTPS peers are verified
# against this bundle (from the ca-certificates package at build time), never
# against the system store at run time.
# The public roots exactly as the ca-certificates package ships them, not the
# machine's /etc/ssl/certs bundle, which may carry locally added authorities.
set(QUELVAR_CA_DIR "/usr/share/ca-certificates/mozilla" CACHE PATH
    "Folder of PEM root certificates built into the HTTP client")
file(GLOB _quelvar_ca_files "${QUELVAR_CA_DIR}/*.crt")
list(SORT _quelvar_ca_files)
if(NOT _quelvar_ca_files)
  message(FATAL_ERROR "No root certificates in ${QUELVAR_CA_DIR} (install ca-certificates)")
endif()
set(_quelvar_ca_hex "")
foreach(_quelvar_ca_file ${_quelvar_ca_files})
  file(READ "${_quelvar_ca_file}" _quelvar_one HEX)
  string(APPEND _quelvar_ca_hex "${_quelvar_one}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_quelvar_ca_file}")
endforeach()
set(QUELVAR_CA_BUNDLE "${QUELVAR_CA_DIR}")
# One line per 32 bytes keeps the generated source readable by tools.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _quelvar_ca_bytes "${_quelvar_ca_hex}")
string(REPEAT "0x..," 32 _quelvar_ca_line)
string(REGEX REPLACE "(${_quelvar_ca_line})" "\\1\n" _quelvar_ca_bytes "${_quelvar_ca_bytes}")

set(_quelvar_ca_source "${CMAKE_BINARY_DIR}/generated/root_certificates.cpp")
file(WRITE "${_quelvar_ca_source}.tmp"
"// Generated from ${QUELVAR_CA_BUNDLE} by cmake/cacert.cmake; do not edit.
#include \"backend/http/root_certificates.hpp\"

namespace quelvar::http {
namespace {
const unsigned char kRootCertificates[] = {
${_quelvar_ca_bytes}
};
}  // namespace

std::string_view root_certificates() {
    return {reinterpret_cast<const char*>(kRootCertificates), sizeof kRootCertificates};
}

}  // namespace quelvar::http
")
file(COPY_FILE "${_quelvar_ca_source}.tmp" "${_quelvar_ca_source}" ONLY_IF_DIFFERENT)
file(REMOVE "${_quelvar_ca_source}.tmp")
list(APPEND QUELVAR_GENERATED_CORE_SOURCES "${_quelvar_ca_source}")
unset(_quelvar_ca_hex)
unset(_quelvar_ca_bytes)
unset(_quelvar_ca_line)
