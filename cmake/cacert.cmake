# Builds the public root certificates into the program: HTTPS peers are verified
# against this bundle (from the ca-certificates package at build time), never
# against the system store at run time.
set(QUELVAR_CA_BUNDLE "/etc/ssl/certs/ca-certificates.crt" CACHE FILEPATH
    "PEM bundle of root certificates built into the HTTP client")
if(NOT EXISTS "${QUELVAR_CA_BUNDLE}")
  message(FATAL_ERROR "Root certificate bundle ${QUELVAR_CA_BUNDLE} not found (install ca-certificates)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUELVAR_CA_BUNDLE}")

file(READ "${QUELVAR_CA_BUNDLE}" _quelvar_ca_hex HEX)
string(LENGTH "${_quelvar_ca_hex}" _quelvar_ca_hex_len)
if(_quelvar_ca_hex_len EQUAL 0)
  message(FATAL_ERROR "Root certificate bundle ${QUELVAR_CA_BUNDLE} is empty")
endif()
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
