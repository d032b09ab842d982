# `cmake --install build` puts the plug-in bundles where Linux hosts look for them: the user's
# ~/.vst3 and ~/.lv2, or, run as root, the system folders under the install prefix
# (/usr/local/lib/vst3, /usr/local/lib/lv2). The Standalone goes beside them when it was built.
set(ARDIX_BUNDLE_TARGETS)
foreach(format VST3 LV2)
    if(TARGET ArdixKey_${format})
        list(APPEND ARDIX_BUNDLE_TARGETS ArdixKey_${format})
    endif()
endforeach()

foreach(target IN LISTS ARDIX_BUNDLE_TARGETS)
    string(REPLACE "ArdixKey_" "" format ${target})
    string(TOLOWER ${format} folder)
    install(CODE "
        execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(uid STREQUAL \"0\")
            set(destination \"\${CMAKE_INSTALL_PREFIX}/lib/${folder}\")
        else()
            set(destination \"\$ENV{HOME}/.${folder}\")
        endif()
        file(INSTALL \"$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},JUCE_PLUGIN_ARTEFACT_FILE>>\" DESTINATION \"\${destination}\" USE_SOURCE_PERMISSIONS)
    ")
endforeach()

if(TARGET ArdixKey_Standalone)
    install(CODE "
        execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(standalone \"$<TARGET_GENEX_EVAL:ArdixKey_Standalone,$<TARGET_PROPERTY:ArdixKey_Standalone,JUCE_PLUGIN_ARTEFACT_FILE>>\")
        if(EXISTS \"\${standalone}\")
            if(uid STREQUAL \"0\")
                set(destination \"\${CMAKE_INSTALL_PREFIX}/bin\")
            else()
                set(destination \"\$ENV{HOME}/.local/bin\")
            endif()
            file(INSTALL \"\${standalone}\" DESTINATION \"\${destination}\" USE_SOURCE_PERMISSIONS)
        endif()
    ")
endif()
