# Cloud account settings of the build, passed to the code as compile definitions.
#
#   TESSIL_CLOUD_URL       the cloud project URL (https://…). Default empty: a build without cloud
#                          sign-in, whose account features are absent exactly as after a failed
#                          initialisation.
#   TESSIL_CLOUD_ANON_KEY  the cloud project's public anonymous API key. Default empty. A key is a
#                          setting of the build, never written into the sources.
#   TESSIL_ACCOUNT_ORIGIN  the account website's origin. Default: the placeholder origin the
#                          demo service hands out in its connect links; release builds set the
#                          real one.
#   TESSIL_CLAUDE_WEB_URL  Claude's web address, whose /settings/connectors page the app opens.
#
# At run time the environment variables TESSIL_CLOUD_URL and TESSIL_CLOUD_ANON_KEY, when set and
# not empty, replace the first two, for development against a stand-in cloud and for tests.

set(TESSIL_CLOUD_URL "" CACHE STRING "Cloud project URL; empty: a build without cloud sign-in")
set(TESSIL_CLOUD_ANON_KEY "" CACHE STRING "The cloud project's public anonymous API key")
set(TESSIL_ACCOUNT_ORIGIN "https://account.tessil.example" CACHE STRING
    "Origin of the account website")
set(TESSIL_CLAUDE_WEB_URL "https://claude.ai" CACHE STRING "Claude's web address")

# Gives `target` the settings above; call it for tessil_auth.
function(tessil_cloud_settings target)
  target_compile_definitions(${target} PRIVATE
    TESSIL_BUILD_CLOUD_URL="${TESSIL_CLOUD_URL}"
    TESSIL_BUILD_CLOUD_ANON_KEY="${TESSIL_CLOUD_ANON_KEY}"
    TESSIL_BUILD_ACCOUNT_ORIGIN="${TESSIL_ACCOUNT_ORIGIN}"
    TESSIL_BUILD_CLAUDE_WEB_URL="${TESSIL_CLAUDE_WEB_URL}")
endfunction()
