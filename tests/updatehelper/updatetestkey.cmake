# A 3,072-bit key pair for signing test manifests, made once at configure time in the build folder (never in
# the source tree). Tests read "private.pem", "public.der" and "public.b64" from ORVEX_UPDATE_TEST_KEY_DIR.
include_guard(GLOBAL)

set(ORVEX_UPDATE_TEST_KEY_DIR ${CMAKE_BINARY_DIR}/update-test-key CACHE INTERNAL "")
if(NOT EXISTS ${ORVEX_UPDATE_TEST_KEY_DIR}/public.b64)
  find_program(ORVEX_OPENSSL_PROGRAM openssl REQUIRED)
  file(MAKE_DIRECTORY ${ORVEX_UPDATE_TEST_KEY_DIR})
  execute_process(
    COMMAND ${ORVEX_OPENSSL_PROGRAM} genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:3072 -out private.pem
    COMMAND_ERROR_IS_FATAL ANY
    WORKING_DIRECTORY ${ORVEX_UPDATE_TEST_KEY_DIR} OUTPUT_QUIET ERROR_QUIET)
  execute_process(
    COMMAND ${ORVEX_OPENSSL_PROGRAM} rsa -in private.pem -RSAPublicKey_out -outform DER -out public.der
    COMMAND_ERROR_IS_FATAL ANY
    WORKING_DIRECTORY ${ORVEX_UPDATE_TEST_KEY_DIR} OUTPUT_QUIET ERROR_QUIET)
  execute_process(
    COMMAND ${ORVEX_OPENSSL_PROGRAM} base64 -A -in public.der -out public.b64
    COMMAND_ERROR_IS_FATAL ANY
    WORKING_DIRECTORY ${ORVEX_UPDATE_TEST_KEY_DIR} OUTPUT_QUIET ERROR_QUIET)
endif()

function(orvex_use_update_test_key target)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE ORVEX_UPDATE_TEST_KEY_DIR="${ORVEX_UPDATE_TEST_KEY_DIR}")
  endif()
endfunction()
